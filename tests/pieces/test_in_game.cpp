// Pieces on a real level: they stand on the kernel's cells, and a popped bubble's creature and burst
// go to the game scene and its dashboard.
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameManager.h"
#include "board/GameKernel.h"
#include "bridges/SoundManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "scene/BubbleObject.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"

using namespace platform;

namespace {

struct InGameTest : ::testing::Test {
    static constexpr float kFrame = 1.f / 60.f;
    NullRenderer renderer;
    Scene* scene = nullptr;
    GameScene* game = nullptr;
    GameKernel* kernel = nullptr;

    void SetUp() override {
        AudioEngine::useSilentEngine();
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(&renderer);
        Director::getInstance()->setVisibleSize(Size(540, 960));
        FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        FileUtils::getInstance()->setStrict(true);
        FileUtils::getInstance()->clearMissing();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
        GameKernel::setSeed(5);
        GameKernel::setBoardOverride(nullptr);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        GameManager::getInstance()->setActiveLevel(6);
        kernel = GameKernel::getInstance();
        kernel->removeFromParentAndCleanup(true);
        game = GameScene::create();
        ASSERT_NE(game, nullptr);
        scene->addChild(game, 10);
        for (int i = 0; i < 60 * 30 && !kernel->isReadyForInput(); ++i) advance(kFrame);
        ASSERT_TRUE(kernel->isReadyForInput());
    }
    void TearDown() override {
        for (const std::string& m : FileUtils::getInstance()->getMissing()) ADD_FAILURE() << "missing asset " << m;
        GameKernel::setSeed(std::nullopt);
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::getInstance()->clearMissing();
        FileUtils::getInstance()->setStrict(false);
    }
    static void advance(float seconds) {
        const int n = int(std::ceil(seconds / kFrame - 1e-4f));
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(kFrame, false);
    }
    // Bursts on the game scene.
    int bursts() const {
        int n = 0;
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
    RefPtr<Node> hold(b);
    RefPtr<Sprite> creature(b->getCreature());
    const Vec2 counter = kernel->getDashboardNode()->getScoreCounterLabelPosition();
    const int burstsBefore = bursts();
    const float d = b->RemoveBubble(0.4f);
    advance(d - 0.05f + kFrame);
    EXPECT_EQ(creature->getParent(), game);
    EXPECT_EQ(creature->getLocalZOrder(), 15);
    advance(0.05f + kFrame);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(bursts(), burstsBefore + 1) << "the plain bubble asked the scene for its burst";
    float closest = 1e9f;
    for (int i = 0; i < 90 && creature->getParent(); ++i) {
        closest = (creature->getPosition() - counter).length();
        advance(kFrame);
    }
    EXPECT_EQ(creature->getParent(), nullptr);
    EXPECT_LT(closest, 1.05f * GameKernel::getTileWidth());
}

} // namespace
