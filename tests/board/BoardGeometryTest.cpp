/*
 * Checks the conversion between board cells and screen points in both directions. The first tests
 * pin down how a visible size becomes a tile width and a ratio. The later ones place cell centres
 * with that geometry and feed points, often shifted by a fraction of a tile, into the two hit
 * tests. A hit comes back as row * 100 + column, both counted from 1, and a miss as 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/BoardGeometry.h"

namespace {

// Left edge of the board as the hit test measures it.
float leftEdge(const BoardGeometry& g, int columns) {
    // The ratio is the screen width in tiles, so half of what the columns leave over is the margin
    // on one side. At 640 x 1136 with 7 columns that is (8.5 - 7) / 2 = 0.75 tiles, about 56.5
    // units.
    return (g.normalizedWidthRatio - float(columns)) * 0.5f * g.tileWidth;
}

TEST(BoardGeometry, TallScreenUsesEightAndAHalfTiles) {
    BoardGeometry g = BoardGeometry::fromVisibleSize(640.f, 1136.f);
    EXPECT_FLOAT_EQ(640.f, g.screenWidth);
    EXPECT_FLOAT_EQ(1136.f, g.screenHeight);
    EXPECT_FLOAT_EQ(1136.f - 0.26f * 640.f, g.restrictedHeight);
    EXPECT_FLOAT_EQ(640.f / 8.5f, g.tileWidth);
    EXPECT_FLOAT_EQ(8.5f, g.normalizedWidthRatio);
}

TEST(BoardGeometry, ShortScreensShrinkTheTiles) {
    struct SizeCase {
        float w, h;
    };
    // 640 x 960 is exactly 1.5 times as high as wide: it already takes the short-screen branch.
    const SizeCase sizes[] = {{768.f, 1024.f}, {640.f, 960.f}, {1024.f, 768.f}, {480.f, 720.f}};
    for (const SizeCase& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        BoardGeometry g = BoardGeometry::fromVisibleSize(s.w, s.h);
        // The tile shrinks by d and the ratio grows by the same factor. For 768 x 1024, d is 0.98
        // * 1024 / 1152, about 0.871, which gives tiles of about 78.7 and a ratio of about 9.76.
        float d = 0.98f * s.h / (1.5f * s.w);
        EXPECT_FLOAT_EQ(d * s.w / 8.5f, g.tileWidth);
        EXPECT_FLOAT_EQ(8.5f / d, g.normalizedWidthRatio);
        EXPECT_FLOAT_EQ(s.h - 0.26f * s.w, g.restrictedHeight);
        // The ratio is the screen width measured in tiles.
        EXPECT_NEAR(s.w, g.normalizedWidthRatio * g.tileWidth, 1e-3);
        // On this branch the height is at most 1.5 times the width, so d never exceeds 0.98 and
        // the tile is smaller even at the boundary size.
        EXPECT_LT(g.tileWidth, s.w / 8.5f);
    }
}

TEST(BoardGeometry, FirstRowCentreBelowTheDashboard) {
    BoardGeometry g = BoardGeometry::fromVisibleSize(640.f, 1136.f);
    struct RowCase {
        int rows;
        float tilesBelow;
    };
    // Each missing row moves the first one down by half a tile, which keeps the middle of the
    // board at the same height: 0.8 + (8 - 6) * 0.5 = 1.8.
    const RowCase cases[] = {{8, 0.8f}, {7, 1.3f}, {6, 1.8f}};
    for (const RowCase& c : cases) {
        platform::Vec2 p = getPositionForCell(g, 7, c.rows, 1, 1);
        EXPECT_NEAR(g.restrictedHeight - c.tilesBelow * g.tileWidth, p.y, 1e-3) << c.rows;
        // Each row lies one tile under the one above.
        platform::Vec2 q = getPositionForCell(g, 7, c.rows, 2, 1);
        EXPECT_NEAR(g.tileWidth, p.y - q.y, 1e-3);
    }
}

TEST(BoardGeometry, BoardIsCentredHorizontally) {
    BoardGeometry g = BoardGeometry::fromVisibleSize(768.f, 1024.f);
    for (int columns = 5; columns <= 8; ++columns) {
        platform::Vec2 first = getPositionForCell(g, columns, 8, 1, 1);
        platform::Vec2 last = getPositionForCell(g, columns, 8, 1, columns);
        EXPECT_NEAR(g.screenWidth * 0.5f, (first.x + last.x) * 0.5f, 1e-3) << columns;
        EXPECT_NEAR(float(columns - 1) * g.tileWidth, last.x - first.x, 1e-3);
    }
}

TEST(BoardGeometry, LeftEdgeGivesColumnOneAndUpToATileLeftGivesNothing) {
    const BoardGeometry screens[] = {BoardGeometry::fromVisibleSize(640.f, 1136.f),
                                     BoardGeometry::fromVisibleSize(768.f, 1024.f)};
    for (const BoardGeometry& g : screens) {
        for (int columns = 5; columns <= 8; ++columns) {
            // Staying at the height of row 3 leaves the column alone to decide between a hit and
            // 0.
            float y = getPositionForCell(g, columns, 8, 3, 1).y;
            float left = leftEdge(g, columns);
            EXPECT_EQ(301, getRowAndColumnForLocation(g, columns, 8, {left, y})) << columns;
            // Plain truncation without the added 1 would turn all of these into column 1.
            for (float tiles : {0.01f, 0.5f, 0.99f, 1.0f}) {
                EXPECT_EQ(0, getRowAndColumnForLocation(g, columns, 8, {left - tiles * g.tileWidth, y}))
                    << columns << " " << tiles;
            }
            EXPECT_EQ(0, getRowAndColumnForLocation(g, columns, 8, {left - 3.f * g.tileWidth, y}));
            // The right edge closes the last column.
            float right = left + float(columns) * g.tileWidth;
            EXPECT_EQ(300 + columns, getRowAndColumnForLocation(g, columns, 8, {right - 0.01f * g.tileWidth, y}));
            EXPECT_EQ(0, getRowAndColumnForLocation(g, columns, 8, {right + 0.01f * g.tileWidth, y}));
        }
    }
}

TEST(BoardGeometry, EveryCentreHitsItsOwnCell) {
    BoardGeometry g = BoardGeometry::fromVisibleSize(768.f, 1024.f);
    for (int columns = 5; columns <= 8; ++columns) {
        for (int rows = 6; rows <= 8; ++rows) {
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= columns; ++c) {
                    platform::Vec2 p = getPositionForCell(g, columns, rows, r, c);
                    ASSERT_EQ(r * 100 + c, getRowAndColumnForLocation(g, columns, rows, p))
                        << columns << "x" << rows << " cell " << r << "," << c;
                }
            }
        }
    }
}

TEST(BoardGeometry, HitBandRunsFromAboveTheCentreToFurtherBelow) {
    BoardGeometry g = BoardGeometry::fromVisibleSize(640.f, 1136.f);
    const int columns = 7, rows = 8;
    struct BandCase {
        float tilesUp;  // offset from the drawn centre, up positive
        int rowShift;   // which row the point hits relative to the cell
    };
    // The band reaches 0.3 tiles above the centre and 0.7 below, one whole tile, so neighbouring
    // bands meet without a gap. Each edge is probed 0.01 tiles to either side.
    const BandCase band[] = {{0.29f, 0}, {0.31f, -1}, {-0.69f, 0}, {-0.71f, 1}, {0.f, 0}};
    for (int r = 1; r <= rows; ++r) {
        platform::Vec2 centre = getPositionForCell(g, columns, rows, r, 4);
        for (const BandCase& b : band) {
            int expectedRow = r + b.rowShift;
            // Past the outer rows there is no neighbour to hit: 0.71 tiles below the centre of row
            // 8 would be row 9, so the answer is 0 and not 904.
            int expected = (expectedRow < 1 || expectedRow > rows) ? 0 : expectedRow * 100 + 4;
            platform::Vec2 p{centre.x, centre.y + b.tilesUp * g.tileWidth};
            EXPECT_EQ(expected, getRowAndColumnForLocation(g, columns, rows, p)) << "row " << r << " " << b.tilesUp;
        }
    }
}

TEST(BoardGeometry, MouseBandIsCentredOnTheDrawnCellAndTheFingersSitsLower) {
    const int columns = 7;
    struct PointerCase {
        float tilesUp; // offset from the drawn centre, up positive
        int fingerShift, mouseShift;
    };
    // At 0.4 up the finger has passed its edge at 0.3 and hits the row above, while the mouse
    // keeps the cell up to 0.5. At 0.6 down it is the mouse that has moved on, to the row below.
    const PointerCase cases[] = {{0.4f, -1, 0},  {0.49f, -1, 0}, {0.51f, -1, -1}, {0.25f, 0, 0},
                                 {-0.45f, 0, 0}, {-0.6f, 0, 1},  {-0.49f, 0, 0},  {0.f, 0, 0}};
    // The first size is tall enough for the full tile width, the second takes the short-screen
    // branch, so both bands are shown to scale with the tile.
    for (const auto& [w, h] : {std::pair{540.f, 960.f}, std::pair{768.f, 1024.f}}) {
        BoardGeometry g = BoardGeometry::fromVisibleSize(w, h);
        for (int rows = 6; rows <= 8; ++rows)
            for (int r = 1; r <= rows; ++r) {
                const platform::Vec2 centre = getPositionForCell(g, columns, rows, r, 2);
                for (const PointerCase& k : cases) {
                    const platform::Vec2 p{centre.x, centre.y + k.tilesUp * g.tileWidth};
                    auto key = [&](int shift) {
                        const int row = r + shift;
                        return row < 1 || row > rows ? 0 : row * 100 + 2;
                    };
                    EXPECT_EQ(key(k.fingerShift), getRowAndColumnForLocation(g, columns, rows, p))
                        << w << "x" << h << " rows " << rows << " row " << r << " up " << k.tilesUp;
                    EXPECT_EQ(key(k.mouseShift), getRowAndColumnForMouse(g, columns, rows, p))
                        << w << "x" << h << " rows " << rows << " row " << r << " up " << k.tilesUp;
                }
            }
    }
}

// Converting NaN or a float beyond the range of int to an int is undefined in C++, so such points
// have to be turned away before a row or column is computed. NaN also fails every ordered
// comparison, so a check that only looks for too small or too large values lets it through.
TEST(BoardGeometry, FarAwayPointsMissTheBoard) {
    BoardGeometry g = BoardGeometry::fromVisibleSize(640.f, 1136.f);
    EXPECT_EQ(0, getRowAndColumnForLocation(g, 8, 8, {1e30f, 500.f}));
    EXPECT_EQ(0, getRowAndColumnForLocation(g, 8, 8, {-1e30f, 500.f}));
    EXPECT_EQ(0, getRowAndColumnForLocation(g, 8, 8, {320.f, 1e30f}));
    EXPECT_EQ(0, getRowAndColumnForLocation(g, 8, 8, {320.f, std::nanf("")}));
    EXPECT_EQ(0, getRowAndColumnForLocation(BoardGeometry{}, 8, 8, {320.f, 500.f}));
    EXPECT_EQ(0, getRowAndColumnForMouse(g, 8, 8, {320.f, 1e30f}));
    EXPECT_EQ(0, getRowAndColumnForMouse(g, 8, 8, {320.f, std::nanf("")}));
}

} // namespace
