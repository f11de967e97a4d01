/*
 * Builds board backgrounds from catalogue levels and from small hand-made matrices, then compares
 * the counts and positions of tiles, frame pieces, stars and region markers with values worked out
 * from the matrix. loadLevel selects the level in the shared LevelsRepository, so a matrix and the
 * row, column and region queries used with it must come from the same selection. The pictures are
 * told apart by their depth: 0 for tiles, 2 for region markers and 3 for stars.
 */
#include <vector>

#include "SceneFixture.h"
#include "platform/nodes/Sprite.h"
#include "scene/LayerBackGround.h"

namespace {

// Codes 10 and 20 stand for cells without a tile and every other code counts, so a 5 x 5 matrix
// holding a single 10 gives 24.
int openCells(const std::vector<int>& m) {
    int n = 0;
    for (int code : m)
        if (code != 10 && code != 20) ++n;
    return n;
}

} // namespace

using BackgroundTest = SceneTest;

TEST_F(BackgroundTest, OneTilePerPlayableCellOnEveryLevel) {
    for (int level : LevelsRepository::getCatalogueLevels()) {
        const std::vector<int> m = loadLevel(level);
        LevelsRepository* levels = LevelsRepository::getInstance();
        auto* bg = LayerBackGround::createForBoard(m, levels->getNumberOfRows(), levels->getNumberOfColumns());
        ASSERT_NE(bg, nullptr) << level;
        EXPECT_EQ(bg->getTileCount(), openCells(m)) << level;
        // Counting the children at depth 0 checks the tiles really attached, independently of the
        // number getTileCount reports.
        int zeroDepth = 0;
        for (platform::Node* c : bg->getChildren())
            if (c->getLocalZOrder() == 0) ++zeroDepth;
        EXPECT_EQ(zeroDepth, openCells(m)) << level;
    }
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(BackgroundTest, FrameCountsFollowTheOutline) {
    struct Case {
        const char* name;
        int rows, columns;
        std::vector<int> matrix;
        int edges, outer, inner, stars;
    };
    std::vector<int> plain(6 * 7, 1);
    std::vector<int> hole(5 * 5, 2);
    // Matrices are stored row by row from index 0, so 2 * 5 + 2 = 12 is the middle cell.
    hole[2 * 5 + 2] = 10;
    // Ragged foot: column 1 ends one row higher, column 4 two rows higher.
    std::vector<int> feet(5 * 4, 3);
    feet[4 * 4 + 0] = 20;
    feet[3 * 4 + 3] = 20;
    feet[4 * 4 + 3] = 20;
    // Cutting cells from a corner keeps the outline's length, so the ragged foot still has 18
    // edges, while the hole adds its own 4 sides to 20. A star needs four tiles around a grid
    // point: the foot has 4 * 3 = 12 such points, loses 1 on the left and 2 on the right, and
    // keeps 9.
    const Case cases[] = {
        {"rectangle", 6, 7, plain, 2 * (6 + 7), 4, 0, 5 * 6},
        {"hole in the middle", 5, 5, hole, 2 * (5 + 5) + 4, 4, 4, 16 - 4},
        {"ragged foot", 5, 4, feet, 2 * (5 + 4), 6, 2, 12 - 1 - 2},
    };
    for (const Case& c : cases) {
        auto* bg = LayerBackGround::createForBoard(c.matrix, c.rows, c.columns);
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->getTileCount(), openCells(c.matrix)) << c.name;
        EXPECT_EQ(bg->getEdgeCount(), c.edges) << c.name;
        EXPECT_EQ(bg->getOuterCornerCount(), c.outer) << c.name;
        EXPECT_EQ(bg->getInnerCornerCount(), c.inner) << c.name;
        EXPECT_EQ(bg->getStarCount(), c.stars) << c.name;
    }
}

TEST_F(BackgroundTest, TilesSitOnTheCellCentresAndStarsWhereFourMeet) {
    std::vector<int> m(2 * 2, 1);
    auto* bg = LayerBackGround::createForBoard(m, 2, 2);
    ASSERT_NE(bg, nullptr);
    const float T = bg->getTileWidth();
    EXPECT_FLOAT_EQ(T, 540.f / 8.5f);
    std::vector<platform::Vec2> tiles;
    platform::Vec2 star;
    int stars = 0;
    for (platform::Node* c : bg->getChildren()) {
        if (c->getLocalZOrder() == 0) tiles.push_back(c->getPosition());
        if (c->getLocalZOrder() == 3) {
            star = c->getPosition();
            ++stars;
        }
    }
    // Tiles 0 and 3 are read below as diagonal neighbours, which relies on four tiles being added
    // row by row.
    ASSERT_EQ(tiles.size(), 4u);
    // Row 1, column 1 of a 2 x 2 board: x = (1 + 3.25 - 0.5) T, y = restricted - 4 T + 0.2 T.
    const float restricted = 960 - 0.26f * 540;
    EXPECT_NEAR(tiles[0].x, 3.75f * T, 1e-3f);
    EXPECT_NEAR(tiles[0].y, restricted - 4 * T + 0.2f * T, 1e-3f);
    EXPECT_NEAR(tiles[3].x - tiles[0].x, T, 1e-3f);
    EXPECT_NEAR(tiles[0].y - tiles[3].y, T, 1e-3f);
    ASSERT_EQ(stars, 1);
    // This is 4.25 T = 270, the middle of the 540 wide screen.
    EXPECT_NEAR(star.x, tiles[0].x + 0.5f * T, 1e-3f);
    EXPECT_NEAR(star.y, tiles[0].y - 0.5f * T, 1e-3f);
}

TEST_F(BackgroundTest, RegionMarkersCarryTheirCellTagsAndColours) {
    int level = -1;
    for (int l : LevelsRepository::getCatalogueLevels()) {
        loadLevel(l);
        if (LevelsRepository::getInstance()->getNumberOfTargetColorRegions() > 0) {
            level = l;
            break;
        }
    }
    // Without a level that has regions, the marker loop would have nothing to check.
    ASSERT_GE(level, 0);
    // The search discarded its matrices, so the chosen level is loaded again to get one.
    const std::vector<int> m = loadLevel(level);
    LevelsRepository* levels = LevelsRepository::getInstance();
    platform::log::startCapture();
    auto* bg = LayerBackGround::createForBoard(m, levels->getNumberOfRows(), levels->getNumberOfColumns());
    const std::string log = platform::log::stopCapture();
    ASSERT_NE(bg, nullptr);
    const int n = levels->getNumberOfTargetColorRegions();
    EXPECT_EQ(bg->getRegionCount(), n);
    EXPECT_NE(log.find(std::to_string(n) + " target regions were drawn"), std::string::npos) << log;
    // Region colours count from 1: colour 1 is the first entry and colour 4 the last, hence the -
    // 1 below.
    const platform::Color3B tints[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}};
    for (int i = 0; i < n; ++i) {
        const int row = levels->getRowForTargetRegion(i), col = levels->getColForTargetRegion(i);
        // The tag encodes the cell: row 2, column 3 gives 200 + 3 + 888 = 1091.
        platform::Node* marker = bg->getChildByTag(row * 100 + col + 888);
        ASSERT_NE(marker, nullptr) << i;
        EXPECT_EQ(marker->getLocalZOrder(), 2);
        EXPECT_EQ(marker->getOpacity(), 200);
        const platform::Color3B want = tints[levels->getColorForTargetRegion(i) - 1];
        EXPECT_EQ(marker->getColor().r, want.r);
        EXPECT_EQ(marker->getColor().g, want.g);
        EXPECT_EQ(marker->getColor().b, want.b);
        EXPECT_NEAR(marker->getContentSize().width * marker->getScaleX(), bg->getTileWidth(), 1e-3f);
    }
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(BackgroundTest, NoRegionsNoMarkersNoLog) {
    const std::vector<int> m = loadLevel(0);
    ASSERT_EQ(LevelsRepository::getInstance()->getNumberOfTargetColorRegions(), 0);
    platform::log::startCapture();
    auto* bg = LayerBackGround::createForBoard(m, LevelsRepository::getInstance()->getNumberOfRows(),
                                               LevelsRepository::getInstance()->getNumberOfColumns());
    const std::string log = platform::log::stopCapture();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getRegionCount(), 0);
    // The phrase is searched without a number, so a message reporting zero regions would fail too.
    EXPECT_EQ(log.find("target regions"), std::string::npos);
}
