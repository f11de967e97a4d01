// Falls of every piece kind: the duration the kernel waits for, the squash and bounce, and the end state.
#include <algorithm>
#include <cmath>

#include "PiecesFixture.h"
#include "board/GameKernel.h"
#include "scene/BubbleObject.h"
#include "scene/PearlObject.h"
#include "scene/TimeBombObject.h"

using namespace platform;

namespace {

struct DropCase {
    int toRow;
    int fromRow;
};

const DropCase kDrops[] = {{1, 0}, {8, 0}, {8, 1}, {5, -3}, {2, -6}, {4, 3}, {6, 6}};

using DropTest = PiecesTest;

// Duration of a fall as the kernel relies on: sqrt(dy) x 20 ms with +-20 % jitter, plus 0.2 s of bounce.
float expectedDrop(float dy, long jitterDraw) {
    return std::sqrt(dy) * 0.02f * (1.f + float(jitterDraw - 20) / 100.f) + 0.2f;
}

TEST_F(DropTest, DurationFollowsTheSquareRootOfTheDistanceWithCosmeticJitter) {
    for (const DropCase& c : kDrops) {
        SCOPED_TRACE(testing::Message() << "to " << c.toRow << " from " << c.fromRow);
        auto* bubble = BubbleObject::create(2, 1);
        pieces->addChild(bubble);
        Random next = peekCosmetic();
        const long draw = next.mod(40);
        const float dy = cell(c.fromRow, 3).y - cell(c.toRow, 3).y;
        const float d = bubble->Drop(c.toRow, 3, c.fromRow);
        EXPECT_NEAR(d, expectedDrop(dy, draw), 1e-5f);
        EXPECT_GE(d, std::sqrt(dy) * 0.02f * 0.8f + 0.2f - 1e-5f);
        EXPECT_LE(d, std::sqrt(dy) * 0.02f * 1.2f + 0.2f + 1e-5f);
        // The piece starts in the cell it falls from and belongs to the target cell.
        EXPECT_NEAR(bubble->getPositionY(), cell(c.fromRow, 3).y, 1e-3f);
        EXPECT_EQ(bubble->getUnActivatedPosition(), cell(c.toRow, 3));
    }
}

TEST_F(DropTest, JitterVariesBetweenPiecesButStaysWithinTwentyPercent) {
    const float dy = cell(0, 1).y - cell(8, 1).y;
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 60; ++i) {
        auto* pearl = PearlObject::create();
        ASSERT_NE(pearl, nullptr);
        pieces->addChild(pearl);
        const float d = pearl->Drop(8, 1, 0);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_GE(lo, std::sqrt(dy) * 0.02f * 0.8f + 0.2f - 1e-5f);
    EXPECT_LE(hi, std::sqrt(dy) * 0.02f * 1.2f + 0.2f + 1e-5f);
    EXPECT_GT(hi - lo, 0.1f * std::sqrt(dy) * 0.02f);
}

TEST_F(DropTest, EachKindSquashesBouncesAndRestsAtTheCellCentre) {
    for (const DropCase& c : kDrops) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " to " << c.toRow << " from " << c.fromRow);
            PiecesObject* piece = nullptr;
            if (kind == 0) piece = BubbleObject::create(4, 1);
            if (kind == 1) piece = PearlObject::create();
            if (kind == 2) piece = TimeBombObject::create(3);
            ASSERT_NE(piece, nullptr);
            pieces->addChild(piece);
            const Vec2 target = cell(c.toRow, 5);
            const float dy = cell(c.fromRow, 5).y - target.y;
            const float squash = 1.f - float(std::max(0, c.toRow - c.fromRow)) * 0.18f * 0.125f;
            const float d = piece->Drop(c.toRow, 5, c.fromRow);
            float minScaleY = 10, maxY = -1e9f;
            const double start = now();
            while (now() - start < d + 3 * kFrame) {
                advance(kFrame);
                minScaleY = std::min(minScaleY, piece->getScaleY());
                maxY = std::max(maxY, piece->getPositionY());
                // Never below the target cell.
                ASSERT_GE(piece->getPositionY(), target.y - 1e-2f);
            }
            EXPECT_NEAR(piece->getPositionX(), target.x, 1e-3f);
            EXPECT_NEAR(piece->getPositionY(), target.y, 1e-2f);
            EXPECT_NEAR(piece->getScaleY(), piece->getScaleX(), 1e-4f);
            EXPECT_EQ(piece->getActionByTag(PiecesObject::kDropActionTag), nullptr);
            EXPECT_NEAR(minScaleY, squash * piece->getScaleX(), 0.01f);
            // The landing bounce lifts the piece by 3 % of the fall (frames sample it, so allow a little less).
            if (dy > 0) {
                EXPECT_GT(maxY, target.y + 0.5f * dy * 0.03f);
                EXPECT_LT(maxY, std::max(cell(c.fromRow, 5).y, target.y + dy * 0.03f) + 1e-2f);
            }
            piece->removeFromParent();
        }
    }
}

TEST_F(DropTest, ANewFallReplacesARunningOneAndEndsUnsquashed) {
    auto* bubble = BubbleObject::create(1, 1);
    pieces->addChild(bubble);
    const float first = bubble->Drop(8, 2, -4);
    advance(first * 0.9f);
    const float second = bubble->Drop(3, 2, 0);
    advance(second + 3 * kFrame);
    EXPECT_NEAR(bubble->getPositionY(), cell(3, 2).y, 1e-2f);
    EXPECT_NEAR(bubble->getScaleY(), 1.f, 1e-4f);
    EXPECT_EQ(bubble->getNumberOfRunningActions(), 0u);
}

TEST_F(DropTest, SetUnActivatedPositionMovesTheRestPositionOnly) {
    auto* bubble = BubbleObject::create(3, 1);
    pieces->addChild(bubble);
    bubble->setPosition(cell(2, 2));
    bubble->setUnActivatedPosition(cell(4, 6));
    EXPECT_EQ(bubble->getUnActivatedPosition(), cell(4, 6));
    EXPECT_EQ(bubble->getPosition(), cell(2, 2));
    // A vibration returns to the rest position when it stops.
    bubble->Vibrate();
    advance(0.3f);
    bubble->StopVibration();
    advance(0.1f);
    EXPECT_NEAR(bubble->getPositionX(), cell(4, 6).x, 1e-3f);
    EXPECT_NEAR(bubble->getPositionY(), cell(4, 6).y, 1e-3f);
}

TEST_F(DropTest, PiecesFollowTheBoardGeometryOfSmallerBoards) {
    board.columns = 5;
    board.rows = 6;
    applyBoard();
    auto* bubble = BubbleObject::create(1, 1);
    pieces->addChild(bubble);
    const float d = bubble->Drop(6, 5, 1);
    advance(d + 3 * kFrame);
    // Row 1 of a 6-row board hangs 1.8 tiles below the board's top edge; row 6 five tiles lower.
    EXPECT_NEAR(bubble->getPositionY(), board.geometry.restrictedHeight - 6.8f * tile(), 1e-2f);
    EXPECT_NEAR(bubble->getPositionX(), (5 + (board.geometry.normalizedWidthRatio - 5) * 0.5f - 0.5f) * tile(), 1e-3f);
}

} // namespace

namespace {

// Without a board of their own the pieces stand on the kernel's board.
TEST_F(DropTest, WithoutAnOverrideThePiecesUseTheKernelsLayout) {
    PiecesObject::setBoardOverride(nullptr);
    GameKernel* kernel = GameKernel::getInstance();
    EXPECT_FLOAT_EQ(PiecesObject::boardTileWidth(), GameKernel::getTileWidth());
    EXPECT_FLOAT_EQ(PiecesObject::boardTileWidth(), BoardGeometry::fromVisibleSize(kScreenW, kScreenH).tileWidth);
    for (int key : {101, 304, 808}) {
        const Vec2 p = PiecesObject::boardCellCentre(key / 100, key % 100);
        EXPECT_EQ(p, kernel->getPositionForCell(key / 100, key % 100)) << key;
    }
    EXPECT_EQ(PiecesObject::boardDashboard(), kernel->getDashboardNode());
}

} // namespace

namespace {

// The kernel may advance the clock in big steps (headless runs): the pieces still end where they belong.
TEST_F(DropTest, LargeClockStepsEndInTheSameState) {
    for (float step : {0.25f, 0.5f, 1.f}) {
        SCOPED_TRACE(step);
        auto* falling = BubbleObject::create(1, 1);
        falling->setBubbleType(1);
        pieces->addChild(falling);
        auto* popped = keep(BubbleObject::create(2, 1));
        popped->setBubbleType(1);
        pieces->addChild(popped);
        const float fall = falling->Drop(7, 3, -2);
        const float pop = popped->RemoveBubble(0.3f);
        advance(std::max(fall, pop) + step, step);
        EXPECT_NEAR(falling->getPositionY(), cell(7, 3).y, 1e-2f);
        EXPECT_NEAR(falling->getScaleY(), 1.f, 1e-4f);
        EXPECT_EQ(popped->getParent(), nullptr);
        falling->removeFromParent();
    }
}

} // namespace
