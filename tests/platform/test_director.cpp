/*
 * Drives the Director singleton frame by frame with fixed time steps and checks scene changes, the
 * main-thread queue and the lifetime of autoreleased objects. Every test goes through one fixture
 * that purges the shared director before and after, so no scene carries over from one test to the
 * next. A counting node type shows when scenes really free their children.
 */
#include <gtest/gtest.h>

#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

// The count is shared by the whole test binary, so each test that reads it sets it to 0 before
// creating its nodes.
struct Tracked : Node {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    static Tracked* create() { return makeAutoreleased<Tracked>(); }
};
int Tracked::alive = 0;

struct DirectorTest : ::testing::Test {
    Director* d = Director::getInstance();
    void SetUp() override { d->purge(); }
    void TearDown() override { d->purge(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) d->mainLoop(1.f / 60, false);
    }
};

} // namespace

TEST_F(DirectorTest, FirstSceneRunsAtOnceWithoutTransition) {
    Scene* s = Scene::create();
    d->runWithScene(s);
    EXPECT_EQ(d->getRunningScene(), s);
    EXPECT_TRUE(s->isRunning());
    EXPECT_FALSE(d->isInTransition());
}

TEST_F(DirectorTest, FadeLastsOneSecondAndDestroysTheOldSceneExceptAMovedNode) {
    Tracked::alive = 0;
    Scene* first = Scene::create();
    d->runWithScene(first);
    first->addChild(Tracked::create());
    first->addChild(Tracked::create());
    Node* keeper = Tracked::create();
    first->addChild(keeper);
    int ticks = 0;
    keeper->schedule([&](float) { ++ticks; }, 0.1f, "music");
    frames(30);
    const int ticksBefore = ticks;
    // Thirty frames are half a second, or about five ticks of a 0.1 s timer; the bound of 4 leaves
    // room for rounding.
    EXPECT_GE(ticksBefore, 4);

    Scene* second = Scene::create();
    d->replaceSceneWithFade(second, 1.0f);
    // Move the keeper without stopping its timers, as a sound node would be.
    keeper->retain();
    // Leaving the parent gives up its reference, so the retain above must come first and the
    // release only after the new scene has taken the node.
    keeper->removeFromParentAndCleanup(false);
    second->addChild(keeper);
    keeper->release();

    frames(1);
    EXPECT_TRUE(d->isInTransition());
    EXPECT_EQ(d->getRunningScene(), second);
    EXPECT_FALSE(d->getEventDispatcher()->isEnabled()) << "no input during the fade";
    frames(58); // 59 frames: just under one second since the fade began
    EXPECT_TRUE(d->isInTransition());
    EXPECT_EQ(Tracked::alive, 3);
    frames(1);
    EXPECT_FALSE(d->isInTransition());
    EXPECT_TRUE(d->getEventDispatcher()->isEnabled());
    EXPECT_EQ(Tracked::alive, 1) << "only the moved node survives";
    EXPECT_EQ(keeper->getParent(), second);
    frames(60);
    // 120 frames have passed since ticksBefore, about 20 ticks. A timer that had stood still
    // during the one-second fade would give only about 10.
    EXPECT_GE(ticks - ticksBefore, 15) << "the moved node's timer kept running across the change";
}

TEST_F(DirectorTest, FadeDrawsOldSceneThenNewSceneUnderAnOverlay) {
    NullRenderer r;
    d->setRenderer(&r);
    Scene* first = Scene::create();
    d->runWithScene(first);
    Scene* second = Scene::create();
    second->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    d->replaceSceneWithFade(second, 1.0f);
    d->mainLoop(0.25f, true);
    // Old (empty) scene plus the overlay: one call.
    EXPECT_EQ(r.getTriangleCount(), 2);
    EXPECT_NEAR(d->getTransitionProgress(), 0.25f, 1e-4);
    d->mainLoop(0.5f, true);
    // New scene's layer plus the overlay.
    EXPECT_EQ(r.getTriangleCount(), 4);
    d->mainLoop(0.25f, true);
    EXPECT_FALSE(d->isInTransition());
    EXPECT_EQ(r.getTriangleCount(), 2);
    // The renderer is a local, so the director must let go of it before this body returns, ahead
    // of TearDown.
    d->setRenderer(nullptr);
}

TEST_F(DirectorTest, InstantReplaceHappensAtTheNextFrame) {
    Tracked::alive = 0;
    Scene* first = Scene::create();
    d->runWithScene(first);
    first->addChild(Tracked::create());
    Scene* second = Scene::create();
    d->replaceScene(second);
    EXPECT_EQ(d->getRunningScene(), first) << "the caller may still be a node of the old scene";
    frames(1);
    EXPECT_EQ(d->getRunningScene(), second);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(DirectorTest, StoppedFrameLoopAndMainThreadQueue) {
    d->runWithScene(Scene::create());
    int calls = 0;
    d->runOnMainThread([&] { ++calls; });
    d->stopAnimation();
    EXPECT_FALSE(d->isAnimating());
    // The queue is drained by a direct call, with no frame run while the loop is stopped.
    d->runMainThreadQueue();
    EXPECT_EQ(calls, 1);
    d->startAnimation();
    d->end();
    EXPECT_TRUE(d->isEnded());
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    Tracked::alive = 0;
    d->runWithScene(Scene::create());
    Tracked::create();
    EXPECT_EQ(Tracked::alive, 1);
    frames(1);
    EXPECT_EQ(Tracked::alive, 0);
    RefPtr<Tracked> kept = Tracked::create();
    frames(1);
    EXPECT_EQ(Tracked::alive, 1);
    // The end of the frame dropped the pool's reference, so this was the last one and the object
    // dies at once.
    kept.reset();
    EXPECT_EQ(Tracked::alive, 0);
}
