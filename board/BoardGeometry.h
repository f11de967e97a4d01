#pragma once

#include "platform/core/Math.h"

// Where the board sits on the screen: sizes derived once from the visible size, in points.
struct BoardGeometry {
    // Visible screen width.
    float screenWidth = 0.f;
    // Visible screen height.
    float screenHeight = 0.f;
    // The y of the board frame's top edge; the strip above belongs to the dashboard.
    float restrictedHeight = 0.f;
    // Width (and height) of one board cell.
    float tileWidth = 0.f;
    // The screen width measured in tiles.
    float normalizedWidthRatio = 8.5f;

    // Lays the board out for a visible area of width x height points.
    static BoardGeometry fromVisibleSize(float width, float height) {
        BoardGeometry g;
        g.screenWidth = width;
        g.screenHeight = height;
        g.restrictedHeight = height - 0.26f * width;
        if (height > 1.5f * width) {
            g.tileWidth = width / 8.5f;
            g.normalizedWidthRatio = 8.5f;
        } else {
            // Short screens: shrink the tiles so that the board still fits under the dashboard.
            float d = 0.98f * height / (1.5f * width);
            g.tileWidth = d * width / 8.5f;
            g.normalizedWidthRatio = 8.5f / d;
        }
        return g;
    }
};

// Centre of cell (row, column) on a board of columns x rows, centred in a 10-row frame under the dashboard.
inline platform::Vec2 getPositionForCell(const BoardGeometry& g, int columns, int rows, int row, int column) {
    float x = (float(column) + (g.normalizedWidthRatio - float(columns)) * 0.5f - 0.5f) * g.tileWidth;
    float y = g.restrictedHeight - float(10 - rows) * 0.5f * g.tileWidth - float(row - 1) * g.tileWidth +
              0.2f * g.tileWidth;
    return {x, y};
}

// Truncates toward zero, keeping far-away values in a safe integer range.
inline int truncateToCellIndex(double v) {
    if (!(v > -1000.0)) return -1000;
    if (v > 1000.0) return 1000;
    return int(v);
}

// Cell key (row * 100 + column) under a point, or 0 outside the grid; a cell's hit band runs from
// 0.3 tile above its drawn centre to 0.7 tile below it.
inline int getRowAndColumnForLocation(const BoardGeometry& g, int columns, int rows, const platform::Vec2& p) {
    if (g.tileWidth <= 0.f) return 0;
    float left = (g.normalizedWidthRatio - float(columns)) * 0.5f * g.tileWidth;
    // Truncation toward zero after adding 1, so up to one tile left of the board gives 0, not column 1.
    int column = truncateToCellIndex(double((p.x - left) / g.tileWidth) + 1.0);
    if (column < 1 || column > columns) return 0;
    float top = float(10 - rows) * 0.5f * g.tileWidth - 0.5f * g.tileWidth;
    int row = truncateToCellIndex(double((g.restrictedHeight - p.y - top) / g.tileWidth) + 1.0);
    if (row < 1 || row > rows) return 0;
    return row * 100 + column;
}

// Cell key under a mouse pointer. The finger's hit band sits 0.2 tile low because a fingertip hides
// the bubble and lands under it; a pointer hides nothing, so its band is centred on the drawn cell.
inline int getRowAndColumnForMouse(const BoardGeometry& g, int columns, int rows, const platform::Vec2& p) {
    return getRowAndColumnForLocation(g, columns, rows, {p.x, p.y - 0.2f * g.tileWidth});
}
