/*
 * Draws the still picture under the pieces from a matrix of cell codes, as sprites added to one
 * node. initForBoard stores the matrix, its size and the tile width first, because isOpen and
 * cellCentre read those fields and the drawing passes depend on both. The tile, frame and star
 * passes walk the cells and ask isOpen about neighbours, so the frame follows holes as well as the
 * outer border. Depth, not call order, stacks the result: tiles at 0, frame at 1, target regions
 * at 2, stars at 3.
 */
#include "scene/LayerBackGround.h"

#include "board/BoardGeometry.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/nodes/Sprite.h"

namespace {

// Codes of cells that are not part of the playing area.
constexpr int kHoleCode = 10;
constexpr int kBelowFootCode = 20;

} // namespace

LayerBackGround* LayerBackGround::create() {
    auto* b = new LayerBackGround();
    if (!b->init()) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

// A failed build is released at once and gives null. A good one is autoreleased, so the caller has
// to add it to a parent or retain it to keep it.
LayerBackGround* LayerBackGround::createForBoard(const std::vector<int>& matrix, int rows, int columns) {
    auto* b = new LayerBackGround();
    if (!b->initForBoard(matrix, rows, columns)) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool LayerBackGround::init() {
    GameKernel* kernel = GameKernel::getInstance();
    return initForBoard(kernel->getVisibleMatrix(), kernel->getRows(), kernel->getColumns());
}

// Positions off the board count as closed, which lets the frame passes ask about row 0 or column
// columns_ + 1 without checks of their own. Rows and columns start at 1: on a board 9 columns
// wide, row 2, column 3 reads index 1 * 9 + 2 = 11. A matrix shorter than rows times columns
// leaves the cells past its end closed.
bool LayerBackGround::isOpen(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return false;
    const std::size_t index = std::size_t((row - 1) * columns_ + (column - 1));
    if (index >= matrix_.size()) return false;
    const int code = matrix_[index];
    return code != kHoleCode && code != kBelowFootCode;
}

// The geometry is worked out again from the current visible size on each call, while tileWidth_
// keeps the value from the build. Note the argument order: the board size goes in as columns,
// rows, but the cell as row, column.
platform::Vec2 LayerBackGround::cellCentre(int row, int column) const {
    const platform::Size vs = platform::Director::getInstance()->getVisibleSize();
    return getPositionForCell(BoardGeometry::fromVisibleSize(vs.width, vs.height), columns_, rows_, row, column);
}

// Meant to run once per node: it adds children and raises the counters without clearing earlier
// ones.
bool LayerBackGround::initForBoard(const std::vector<int>& matrix, int rows, int columns) {
    using platform::Sprite;
    using platform::Vec2;
    if (!Node::init()) return false;
    matrix_ = matrix;
    rows_ = rows;
    columns_ = columns;
    const platform::Size vs = platform::Director::getInstance()->getVisibleSize();
    tileWidth_ = BoardGeometry::fromVisibleSize(vs.width, vs.height).tileWidth;
    const float T = tileWidth_;

    float A = 1;
    // The height of this picture is the common measure of the frame: corners are scaled by T / A,
    // so they match the thickness of the edges. A stays 1 when the picture is missing or has no
    // height, which keeps the divisions below valid.
    if (auto* probe = Sprite::create("BackgroundBoard/edgeb.png")) A = probe->getContentSize().height;
    if (A <= 0) A = 1;

    // Places one frame piece at a cell centre.
    auto piece = [&](const char* file, int i, int j, Vec2 anchor, float sx, float sy, float rotation, bool flipX,
                     bool flipY, int z, int& counter) {
        // A picture that can't be loaded is skipped before the counter, so the counters tell how
        // many sprites were really added. Pieces sit on the centre of an open cell, and the anchor
        // alone shifts them towards its border.
        auto* s = Sprite::create(file);
        if (!s) return;
        s->setAnchorPoint(anchor);
        s->setPosition(cellCentre(i, j));
        s->setScale(sx, sy);
        s->setRotation(rotation);
        s->setFlippedX(flipX);
        s->setFlippedY(flipY);
        addChild(s, z);
        ++counter;
    };
    // Scale that makes a picture's height (or width) one tile.
    auto byHeight = [&](const char* file) {
        // This sprite only serves to measure the picture and is never added. With T = 64 and a
        // height of 128 the scale is 0.5; a missing picture gives 1.
        auto* s = Sprite::create(file);
        return (s && s->getContentSize().height > 0) ? T / s->getContentSize().height : 1.f;
    };
    auto byWidth = [&](const char* file) {
        auto* s = Sprite::create(file);
        return (s && s->getContentSize().width > 0) ? T / s->getContentSize().width : 1.f;
    };

    // Tiles.
    const float tileScale = byWidth("BackgroundBoard/center.png");
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j)
            if (isOpen(i, j)) piece("BackgroundBoard/center.png", i, j, {0.5f, 0.5f}, tileScale, tileScale, 0, false, false, 0, tileCount_);

    // Straight edges: below, above, left, right.
    const float edgeB = byHeight("BackgroundBoard/edgeb.png");
    // The width is fitted to one tile so that neighbouring edges join up, while the height keeps
    // the common frame scale.
    const float edgeWx = byWidth("BackgroundBoard/edgew.png");
    const float edgeWy = T / A;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
            if (!isOpen(i, j)) continue;
            // Unrotated, the anchor at 0.3 leaves 70 percent of the picture to the right of the
            // cell centre, as the right edge needs; the turn by 90 brings the same picture below
            // the cell. The upper and left edges share the other picture in the same way.
            if (!isOpen(i + 1, j)) piece("BackgroundBoard/edgeb.png", i, j, {0.3f, 0.5f}, edgeB, edgeB, 90, false, false, 1, edgeCount_);
            if (!isOpen(i - 1, j)) piece("BackgroundBoard/edgew.png", i, j, {0.5f, 0.3f}, edgeWx, edgeWy, 0, false, false, 1, edgeCount_);
            if (!isOpen(i, j - 1)) piece("BackgroundBoard/edgew.png", i, j, {0.5f, 0.3f}, edgeWx, edgeWy, -90, false, false, 1, edgeCount_);
            if (!isOpen(i, j + 1)) piece("BackgroundBoard/edgeb.png", i, j, {0.3f, 0.5f}, edgeB, edgeB, 0, false, false, 1, edgeCount_);
        }

    // Outer corners: lower right, upper left, upper right, lower left.
    const float c = T / A;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
            if (!isOpen(i, j)) continue;
            // An outer corner needs the diagonal cell and both cells beside it closed. A board of
            // one open cell therefore gets 1 tile, 4 straight edges and 4 outer corners. Where two
            // open cells touch only diagonally, no corner is drawn at that point.
            if (!isOpen(i + 1, j + 1) && !isOpen(i + 1, j) && !isOpen(i, j + 1))
                piece("BackgroundBoard/bbo.png", i, j, {0.29f, 0.72f}, c, c, 0, false, false, 1, outerCornerCount_);
            if (!isOpen(i - 1, j - 1) && !isOpen(i - 1, j) && !isOpen(i, j - 1))
                piece("BackgroundBoard/wwo.png", i, j, {0.703f, 0.3f}, c, c, 0, false, false, 1, outerCornerCount_);
            if (!isOpen(i - 1, j + 1) && !isOpen(i - 1, j) && !isOpen(i, j + 1))
                piece("BackgroundBoard/wbo.png", i, j, {0.3f, 0.29f}, c, c, 0, false, false, 1, outerCornerCount_);
            // The lower left corner reuses the upper right picture, turned and flipped; the anchor
            // is mirrored to match, 0.708 being about 1 - 0.29.
            if (!isOpen(i + 1, j - 1) && !isOpen(i + 1, j) && !isOpen(i, j - 1))
                piece("BackgroundBoard/wbo.png", i, j, {0.3f, 0.708f}, c, c, 90, false, true, 1, outerCornerCount_);
        }

    // Inner corners: upper right, lower left, lower right, upper left.
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
            if (!isOpen(i, j)) continue;
            // An inner corner is the reverse case: both side cells are open and only the diagonal
            // one is closed. The open cell diagonal to the hole draws it, so a single hole in the
            // middle of an open 3 by 3 board gets 4 inner corners, one from each corner cell.
            if (!isOpen(i - 1, j + 1) && isOpen(i - 1, j) && isOpen(i, j + 1))
                piece("BackgroundBoard/wbi.png", i, j, {0.22f, 0.24f}, c, c, 0, false, false, 1, innerCornerCount_);
            if (!isOpen(i + 1, j - 1) && isOpen(i + 1, j) && isOpen(i, j - 1))
                piece("BackgroundBoard/wbi.png", i, j, {0.78f, 0.24f}, c, c, -90, true, false, 1, innerCornerCount_);
            if (!isOpen(i + 1, j + 1) && isOpen(i + 1, j) && isOpen(i, j + 1))
                piece("BackgroundBoard/bbi.png", i, j, {0.225f, 0.77f}, c, c, 0, false, false, 1, innerCornerCount_);
            if (!isOpen(i - 1, j - 1) && isOpen(i - 1, j) && isOpen(i, j - 1))
                piece("BackgroundBoard/wwi.png", i, j, {0.74f, 0.265f}, c, c, 0, false, false, 1, innerCornerCount_);
        }

    DrawCenterStars(matrix_, rows, columns);
    DrawTargetRegion();
    return true;
}

// Openness is read from the stored matrix_ through isOpen, so the board must be set before this
// call. The loops stop one short because each cell looks to its right and below; an open 3 by 3
// board gets 2 * 2 = 4 stars. The star goes half a tile right and half a tile down from the
// centre, y growing upwards.
void LayerBackGround::DrawCenterStars(const std::vector<int>&, int rows, int columns) {
    for (int i = 1; i < rows; ++i)
        for (int j = 1; j < columns; ++j)
            if (isOpen(i, j) && isOpen(i, j + 1) && isOpen(i + 1, j) && isOpen(i + 1, j + 1))
                DrawCoronerStar(cellCentre(i, j) + platform::Vec2(0.5f * tileWidth_, -0.5f * tileWidth_));
}

void LayerBackGround::DrawCoronerStar(const platform::Vec2& point) {
    auto* star = platform::Sprite::createWithSpriteFrameName("cell divider.png");
    if (!star) return;
    const float w = star->getContentSize().width;
    if (w > 0) star->setScale(0.6f * tileWidth_ / w);
    star->setPosition(point);
    addChild(star, 3);
    ++starCount_;
}

// The regions come from LevelsRepository even when the board was passed to createForBoard, so the
// repository must describe the same level.
void LayerBackGround::DrawTargetRegion() {
    LevelsRepository* levels = LevelsRepository::getInstance();
    const int count = levels->getNumberOfTargetColorRegions();
    if (count <= 0) return;
    for (int k = 0; k < count; ++k) {
        const int color = levels->getColorForTargetRegion(k);
        const int row = levels->getRowForTargetRegion(k);
        const int column = levels->getColForTargetRegion(k);
        auto* region = platform::Sprite::create("AuxiliarySprites/WhiteBorder.png");
        if (!region) continue;
        const float w = region->getContentSize().width;
        if (w > 0) region->setScale(tileWidth_ / w);
        region->setPosition(cellCentre(row, column));
        // These colour codes differ from the beam tags of Laser: here 1 is blue, 2 green, 3
        // magenta and 4 red. An unknown code is logged, but its region is still drawn, in black.
        switch (color) {
        case 1: region->setColor(platform::Color3B(0, 0, 255)); break;
        case 2: region->setColor(platform::Color3B(0, 255, 0)); break;
        case 3: region->setColor(platform::Color3B(255, 0, 255)); break;
        case 4: region->setColor(platform::Color3B(255, 0, 0)); break;
        default:
            region->setColor(platform::Color3B(0, 0, 0));
            platform::log::print("No known color found for the target region");
            platform::log::print("The color is:%d", color);
            break;
        }
        region->setOpacity(200);
        // Row 3, column 4 gets tag 300 + 4 + 888 = 1192. Tags stay distinct per cell as long as
        // columns are below 100.
        addChild(region, 2, row * 100 + column + kRegionTagOffset);
        ++regionCount_;
    }
    platform::log::print("\n%d target regions were drawn\n", regionCount_);
}
