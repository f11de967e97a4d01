// Pieces on a real level: they stand on the kernel's cells, and a popped bubble's creature and burst
// go to the game scene and its dashboard.
#include <gtest/gtest.h>

#include <cmath>

#include "board/GameKernel.h"
#include "harness/LevelHarness.h"
#include "platform/core/Director.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/services/FileUtils.h"
#include "scene/BubbleObject.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"

using namespace platform;

namespace {

// SetUp drives the harness until the kernel takes input, so each test starts on a settled board.
// The game and kernel pointers are null until the harness has started and SetUp fills them.
struct InGameTest : ::testing::Test {
    static constexpr float kFrame = harness::LevelHarness::kFrame;
    harness::LevelHarness h{FIZZ_TEST_ASSETS_DIR};
    GameScene* game = nullptr;
    GameKernel* kernel = nullptr;

    void SetUp() override {
        h.start(6, 5);
        game = h.game();
        kernel = h.kernel();
        ASSERT_NE(game, nullptr);
        // Runs at most 60 * 30 = 1800 frames, so a level that never becomes ready fails the next
        // assertion instead of hanging the run.
        for (int i = 0; i < 60 * 30 && !kernel->isReadyForInput(); ++i) advance(kFrame);
        ASSERT_TRUE(kernel->isReadyForInput());
    }
    void TearDown() override {
        for (const std::string& m : FileUtils::getInstance()->getMissing()) ADD_FAILURE() << "missing asset " << m;
    }
    void advance(float seconds) { h.advance(seconds); }
    // Bursts on the game scene.
    int bursts() const {
        int n = 0;
        // The cast yields null for other node kinds, so the comparison adds 0 or 1. Bursts nested
        // deeper than the scene's direct children are not counted.
        for (Node* child : game->getChildren()) n += dynamic_cast<ParticleSystem*>(child) != nullptr;
        return n;
    }
};

TEST_F(InGameTest, SettledPiecesRestOnTheirCellCentresAtTheBoardsTileSize) {
    int bubbles = 0;
    for (int r = 1; r <= kernel->getRows(); ++r) {
        for (int c = 1; c <= kernel->getColumns(); ++c) {
            auto* b = dynamic_cast<BubbleObject*>(kernel->GetBubbleFromMatrix(r, c));
            if (!b) continue;
            ++bubbles;
            const Vec2 centre = kernel->getPositionForCell(r, c);
            EXPECT_NEAR(b->getPositionX(), centre.x, 1e-2f) << r << "," << c;
            EXPECT_NEAR(b->getPositionY(), centre.y, 1e-2f) << r << "," << c;
            EXPECT_EQ(b->getUnActivatedPosition(), centre);
            EXPECT_NEAR(b->getMainPicture()->getBoundingBox().size.width, 0.95f * GameKernel::getTileWidth(), 1e-3f);
        }
    }
    // Without this bound a board with no bubbles would pass, since the loop skips every cell that
    // does not hold a BubbleObject.
    EXPECT_GT(bubbles, 20);
}

TEST_F(InGameTest, APoppedBubblesCreatureAndBurstGoToTheGameScene) {
    BubbleObject* b = nullptr;
    for (int r = 1; r <= kernel->getRows() && !b; ++r)
        for (int c = 1; c <= kernel->getColumns() && !b; ++c)
            if (auto* candidate = dynamic_cast<BubbleObject*>(kernel->GetBubbleFromMatrix(r, c));
                candidate && candidate->getBubbleType() == 1 && !candidate->isBubbleLocked()) {
                b = candidate;
            }
    ASSERT_NE(b, nullptr);
    // Both nodes leave their parents during the test, so these references keep them alive for the
    // checks that follow.
    RefPtr<Node> hold(b);
    RefPtr<Sprite> creature(b->getCreature());
    const Vec2 counter = kernel->getDashboardNode()->getScoreCounterLabelPosition();
    const int burstsBefore = bursts();
    const float d = b->RemoveBubble(0.4f);
    // Stops one frame past the point 0.05 s before the returned duration ends. The creature must
    // have changed parent by then; the bubble's own removal is checked 0.05 s later.
    advance(d - 0.05f + kFrame);
    EXPECT_EQ(creature->getParent(), game);
    EXPECT_EQ(creature->getLocalZOrder(), 15);
    advance(0.05f + kFrame);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(bursts(), burstsBefore + 1) << "the plain bubble asked the scene for its burst";
    float closest = 1e9f;
    for (int i = 0; i < 90 && creature->getParent(); ++i) {
        // Overwritten on each pass, so it ends as the last distance sampled before the creature
        // left the scene, within the 90-frame limit.
        closest = (creature->getPosition() - counter).length();
        advance(kFrame);
    }
    EXPECT_EQ(creature->getParent(), nullptr);
    EXPECT_LT(closest, 1.05f * GameKernel::getTileWidth());
}

} // namespace
