#pragma once

#include <vector>

#include "platform/core/Node.h"

// What lies under the pieces: the tiles, the frame around the playing area, the stars where
// four tiles meet and the coloured target regions.
class LayerBackGround : public platform::Node {
public:
    // Tag offset of a target region (tag = row * 100 + column + this).
    static constexpr int kRegionTagOffset = 888;

    // The background of the kernel's current board.
    static LayerBackGround* create();
    // The background of a given board matrix (row by row, row 1 first).
    static LayerBackGround* createForBoard(const std::vector<int>& matrix, int rows, int columns);
    // Builds the tiles, frame, stars and target regions of the kernel's board.
    bool init() override;
    // Builds everything for a given board.
    bool initForBoard(const std::vector<int>& matrix, int rows, int columns);

    // The stars where four open tiles meet.
    void DrawCenterStars(const std::vector<int>& matrix, int rows, int columns);
    // One star at a point.
    void DrawCoronerStar(const platform::Vec2& point);
    // The level's target regions.
    void DrawTargetRegion();

    // True when (row, column) lies on the board and is neither a hole nor below a column's foot.
    bool isOpen(int row, int column) const;
    // Tile width the background was built with.
    float getTileWidth() const { return tileWidth_; }
    // Number of tiles drawn.
    int getTileCount() const { return tileCount_; }
    // Number of straight edges drawn.
    int getEdgeCount() const { return edgeCount_; }
    // Number of outer corners drawn.
    int getOuterCornerCount() const { return outerCornerCount_; }
    // Number of inner corners drawn.
    int getInnerCornerCount() const { return innerCornerCount_; }
    // Number of corner stars drawn.
    int getStarCount() const { return starCount_; }
    // Number of target regions drawn.
    int getRegionCount() const { return regionCount_; }

    // Prefer create().
    LayerBackGround() = default;

private:
    platform::Vec2 cellCentre(int row, int column) const;

    float tileWidth_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<int> matrix_;
    int tileCount_ = 0;
    int edgeCount_ = 0;
    int outerCornerCount_ = 0;
    int innerCornerCount_ = 0;
    int starCount_ = 0;
    int regionCount_ = 0;
};
