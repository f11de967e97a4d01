/*
 * Checks that nodes, timers, actions, scenes and listeners can be removed or destroyed from inside
 * the very callbacks, draws and frames that are using them. The fixture runs a scene on a purged
 * Director and advances time by hand through mainLoop. MortalNode counts destructions, so a test
 * can tell a node that merely left its parent from one that has died. A new node also carries a
 * creation reference that a frame drains, so tests that need a removal to destroy at once run one
 * frame first. A last group feeds degenerate numbers to fades and easing curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/backends/NullRenderer.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

using namespace platform;

namespace {

// Counts destructions so tests can see when a node really dies.
struct MortalNode : Node {
    // One counter shared by every instance, derived nodes included, so a test compares it with the
    // total number of nodes it expects to die.
    static int destroyed;
    ~MortalNode() override { ++destroyed; }
    static MortalNode* create() { return makeAutoreleased<MortalNode>(); }
};
int MortalNode::destroyed = 0;

// A node that leaves its parent the first time it is drawn.
struct SelfRemovingNode : MortalNode {
    int draws = 0;
    static SelfRemovingNode* create() { return makeAutoreleased<SelfRemovingNode>(); }
    void draw(Renderer&, const AffineTransform&, const Color4B&) override {
        // Counted before the removal, because removeFromParent may drop the last reference and
        // destroy this object; no member may be touched after it.
        ++draws;
        removeFromParent();
    }
};

struct LifetimeTest : ::testing::Test {
    Scene* scene = nullptr;
    void SetUp() override {
        Director::getInstance()->purge();
        // Reset after the purge, so that nodes dying in the purge are not counted for the new
        // test.
        MortalNode::destroyed = 0;
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->purge(); }
    // Advances n frames of equal length without waiting for real time; at the default step 60
    // frames make one second.
    void frames(int n, float step = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(step, false);
    }
};

} // namespace

// ---------------------------------------------------------------- timers

TEST_F(LifetimeTest, ZeroIntervalTimerHonoursItsRepeatCount) {
    struct Case {
        unsigned repeat;
        int expected;
    };
    // The repeat count is the number of firings after the first one, so repeat 3 means 4 calls.
    const Case cases[] = {{0, 1}, {1, 2}, {3, 4}};
    for (const Case& c : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        int count = 0;
        // A zero interval fires once a frame, so 20 frames leave ample room for a surplus call to
        // show. Afterwards the key must be free again.
        n->schedule([&](float) { ++count; }, 0.f, c.repeat, 0.f, "t");
        frames(20);
        EXPECT_EQ(count, c.expected) << "repeat " << c.repeat;
        EXPECT_FALSE(n->isScheduled("t")) << "repeat " << c.repeat;
        n->removeFromParent();
    }
}

TEST_F(LifetimeTest, OnceTimerThatReschedulesItselfWithoutDelayWaitsForTheNextFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    int count = 0;
    // A named std::function can capture itself by reference and pass itself on. It has to stay
    // alive while frames run.
    std::function<void(float)> again = [&](float) {
        ++count;
        // The cap turns a runaway loop into a failure instead of a hang.
        if (count < 1000) n->scheduleOnce(again, 0.f, "again");
    };
    n->scheduleOnce(again, 0.f, "again");
    // One call a frame gives exactly 5; a timer added during a tick and run in that same tick
    // would push the count up to the cap.
    frames(5);
    EXPECT_EQ(count, 5);
}

TEST_F(LifetimeTest, GlobalCallThatQueuesAnotherWithoutDelayWaitsForTheNextFrame) {
    Scheduler* s = Director::getInstance()->getScheduler();
    int count = 0;
    std::function<void(float)> again = [&](float) {
        ++count;
        // The same key is queued again from inside its own call, so the entry that is just
        // finishing must not erase the new one.
        if (count < 1000) s->scheduleGlobal("g", again, 0.f);
    };
    s->scheduleGlobal("g", again, 0.f);
    frames(3);
    EXPECT_EQ(count, 3);
}

TEST_F(LifetimeTest, NodeDestroyedByAnotherTimerInTheSameTickNeverFiresAgain) {
    Node* killer = Node::create();
    scene->addChild(killer);
    MortalNode* victim = MortalNode::create();
    scene->addChild(victim);
    int victimFired = 0;
    // The victim's timer is registered first but is due later, at 0.1 s against the killer's 0.05
    // s.
    victim->schedule([&](float) { ++victimFired; }, 0.1f, "v");
    killer->scheduleOnce([&](float) { victim->removeFromParent(); }, 0.05f, "k");
    // One frame of about 0.017 s is too short for either timer to fire.
    frames(1);                                // drains the creation references
    Director::getInstance()->mainLoop(1.f, false); // both due inside this one step
    EXPECT_EQ(victimFired, 0);
    EXPECT_EQ(MortalNode::destroyed, 1);
    frames(30);
    EXPECT_EQ(victimFired, 0);
}

// ---------------------------------------------------------------- actions

TEST_F(LifetimeTest, ActionWithNonFiniteOrNegativeDurationEndsAtOnce) {
    // NaN fails every ordinary comparison, so a plain "elapsed >= duration" test would never end
    // the action; it has to behave like zero.
    const float durations[] = {std::numeric_limits<float>::quiet_NaN(), -1.f, 0.f};
    for (float d : durations) {
        Node* n = Node::create();
        scene->addChild(n);
        bool called = false;
        // The CallFunc proves that the sequence moved past the MoveTo, and the position proves
        // that the move jumped to its target rather than being skipped.
        n->runAction(Sequence::create({MoveTo::create(d, {50, 60}), CallFunc::create([&] { called = true; })}));
        frames(2);
        EXPECT_TRUE(called) << "duration " << d;
        EXPECT_EQ(n->getPosition(), Vec2(50, 60)) << "duration " << d;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "duration " << d;
        n->removeFromParent();
    }
}

// The node is removed by an action that is itself being stepped for that node, so it must outlive
// the step. The 20 frames last about 0.33 s, well past the 0.1 s delay.
TEST_F(LifetimeTest, RemoveSelfInsideASequenceDestroysTheNodeOnlyAfterTheStep) {
    MortalNode* n = MortalNode::create();
    scene->addChild(n);
    bool after = false;
    n->runAction(Sequence::create(
        {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    frames(20);
    EXPECT_EQ(MortalNode::destroyed, 1);
    EXPECT_FALSE(after); // cleanup stopped the rest of the sequence
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(LifetimeTest, ActionStoppingAnotherTargetsActionsMidFrameIsSafe) {
    MortalNode* a = MortalNode::create();
    MortalNode* b = MortalNode::create();
    scene->addChild(a);
    scene->addChild(b);
    // Drains the creation references, so that the scene holds the nodes and the removal below can
    // really destroy b.
    frames(1);
    int bSteps = 0;
    // The actions of a start first, so b is gone before its own action has had a step in that
    // frame. The manager must not go on with the entry it had for b.
    a->runAction(CallFunc::create([&] { b->removeFromParent(); }));
    // A loop of zero length would call back on its first step, so bSteps staying 0 shows that b
    // was not stepped at all.
    b->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.f), CallFunc::create([&] { ++bSteps; })})));
    frames(3);
    EXPECT_EQ(bSteps, 0);
    EXPECT_EQ(MortalNode::destroyed, 1);
}

// ---------------------------------------------------------------- drawing

TEST_F(LifetimeTest, NodeThatRemovesItselfWhileDrawnIsNotUsedAfterwards) {
    NullRenderer renderer;
    Node* holder = Node::create();
    scene->addChild(holder);
    auto* n = SelfRemovingNode::create();
    holder->addChild(n);
    // The child gives the traversal something left to visit after n's own draw has removed n.
    n->addChild(Node::create());
    frames(1); // drains the creation references: only the holder keeps n alive
    // Visited directly rather than through a frame, so the destruction is checked straight after
    // the draw.
    scene->visit(renderer, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    EXPECT_EQ(MortalNode::destroyed, 1);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(LifetimeTest, SiblingsAfterANodeRemovedWhileDrawnAreStillDrawn) {
    NullRenderer renderer;
    auto* first = SelfRemovingNode::create();
    auto* second = SelfRemovingNode::create();
    scene->addChild(first, 1);
    scene->addChild(second, 2);
    // These references keep both nodes alive after they leave the scene, so that their draw counts
    // can be read below.
    RefPtr<Node> keep1(first), keep2(second);
    // Removing the first child shifts the second one down in the child list; a loop over the live
    // list by index would then skip it.
    scene->visit(renderer, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    EXPECT_EQ(first->draws, 1);
    EXPECT_EQ(second->draws, 1);
}

// ---------------------------------------------------------------- scenes

TEST_F(LifetimeTest, SceneReplacedTwiceInOneFrameKeepsOnlyTheLast) {
    Scene* a = Scene::create();
    Scene* b = Scene::create();
    // Keeps the dropped scene alive for inspection. A reference count of 1 further down then
    // proves that the Director holds nothing of it.
    RefPtr<Scene> holdA(a);
    Director::getInstance()->replaceSceneWithFade(a);
    Director::getInstance()->replaceSceneWithFade(b);
    frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), b);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    // 70 frames last about 1.17 s, enough for the default fade to end and for input to be enabled
    // again.
    frames(70);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

TEST_F(LifetimeTest, ReplacingTheRunningSceneWithItselfKeepsItRunning) {
    // Covers the immediate switch and the faded one; 80 frames last about 1.33 s, longer than the
    // 1 s fade.
    for (float fade : {0.f, 1.f}) {
        Scene* current = Director::getInstance()->getRunningScene();
        int fired = 0;
        Node* n = Node::create();
        current->addChild(n);
        Director::getInstance()->replaceSceneWithFade(current, fade);
        frames(80);
        // Stops the test on failure, because the lines below go on using current and its child.
        ASSERT_EQ(Director::getInstance()->getRunningScene(), current) << "fade " << fade;
        EXPECT_TRUE(current->isRunning()) << "fade " << fade;
        EXPECT_TRUE(n->isRunning()) << "fade " << fade;
        // Being marked as running is not enough: a timer has to fire too, which shows that the
        // node was not left paused by an exit without a matching enter.
        n->schedule([&](float) { ++fired; }, "t");
        frames(2);
        EXPECT_GT(fired, 0) << "fade " << fade;
        n->removeFromParent();
    }
}

TEST_F(LifetimeTest, PurgeDuringAFadeReleasesBothScenes) {
    auto* next = Scene::create();
    MortalNode* oldChild = MortalNode::create();
    MortalNode* newChild = MortalNode::create();
    scene->addChild(oldChild);
    next->addChild(newChild);
    // An action is still under way on the outgoing scene's child, and the purge must drop that
    // hold on the node as well.
    oldChild->runAction(FadeOut::create(1.f));
    Director::getInstance()->replaceSceneWithFade(next);
    // About 0.17 s, so the purge falls inside the fade while both scenes are held. Each scene owns
    // one MortalNode, hence the 2 below.
    frames(10);
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    Director::getInstance()->purge();
    EXPECT_EQ(MortalNode::destroyed, 2);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled());
}

// ---------------------------------------------------------------- input

TEST_F(LifetimeTest, StoppedEndEventStillReleasesTheFingerFromEveryClaimer) {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    std::vector<std::string> log;
    bool backClaims = true;
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back, 1);
    scene->addChild(front, 2);
    auto* lb = EventListenerTouchOneByOne::create();
    lb->onTouchBegan = [&](Touch*, Event*) { return backClaims; };
    lb->onTouchMoved = [&](Touch*, Event*) { log.push_back("back:moved"); };
    lb->onTouchEnded = [&](Touch*, Event*) { log.push_back("back:ended"); };
    auto* lf = EventListenerTouchOneByOne::create();
    lf->onTouchBegan = [&](Touch*, Event*) { return true; };
    // Stops the end event at the front listener, so the back one, which also claimed the finger,
    // does not hear that it ended.
    lf->onTouchEnded = [&](Touch*, Event* e) { e->stopPropagation(); };
    input->addEventListenerWithSceneGraphPriority(lb, back);
    input->addEventListenerWithSceneGraphPriority(lf, front);
    input->touchBegan(0, {1, 1});
    input->touchEnded(0, {1, 1});
    // The back listener now declines the next finger: it must not hear about it.
    backClaims = false;
    // Finger id 0 is used again on purpose. If the back listener's old claim had survived, the
    // move would be logged as "back:moved" although it declined this time.
    input->touchBegan(0, {2, 2});
    input->touchMoved(0, {3, 3});
    input->touchEnded(0, {3, 3});
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(LifetimeTest, ListenerRemovedAndAddedAgainInsideItsCallbackStaysRegistered) {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int began = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++began;
        input->removeEventListener(l);
        // The first call has began at 1 and moves the listener to b, the second has it at 2 and
        // moves it back to a. A removal left pending until the dispatch ends must not delete the
        // new registration.
        input->addEventListenerWithSceneGraphPriority(l, began % 2 ? b : a);
        return false;
    };
    input->addEventListenerWithSceneGraphPriority(l, a);
    input->touchBegan(0, {1, 1});
    input->touchEnded(0, {1, 1});
    // One entry, neither lost nor doubled.
    EXPECT_EQ(input->getListenerCount(), 1u);
    EXPECT_EQ(l->getSceneGraphNode(), b);
    input->touchBegan(0, {1, 1});
    input->touchEnded(0, {1, 1});
    EXPECT_EQ(began, 2);
}

TEST_F(LifetimeTest, NodeDestroyedDuringTouchDispatchLosesItsListener) {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    MortalNode* n = MortalNode::create();
    scene->addChild(n);
    // Drains the creation reference, so removeFromParent in the callback destroys n in the middle
    // of the dispatch.
    frames(1);
    int began = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++began;
        n->removeFromParent();
        // The claim comes from a listener whose node has just died, so the move and end below must
        // find nobody to call.
        return true;
    };
    input->addEventListenerWithSceneGraphPriority(l, n);
    input->touchBegan(0, {1, 1});
    EXPECT_EQ(MortalNode::destroyed, 1);
    input->touchMoved(0, {2, 2});
    input->touchEnded(0, {2, 2});
    EXPECT_EQ(input->getListenerCount(), 0u);
    // A new finger shows that the listener can no longer be asked either.
    input->touchBegan(1, {1, 1});
    EXPECT_EQ(began, 1);
}

// ---------------------------------------------------------------- owners held by callbacks

TEST_F(LifetimeTest, TimerCallbackHoldingTheLastReferenceToANodeIsDroppedSafely) {
    Node* host = Node::create();
    scene->addChild(host);
    for (int round = 0; round < 3; ++round) {
        // Several kept nodes, each with a timer of its own, so that destroying one reshapes the list.
        for (int i = 0; i < 8; ++i) {
            RefPtr<Node> kept(MortalNode::create());
            kept->schedule([](float) {}, 0.5f, "own");
            // The callback's copy of kept becomes the node's last owner. Dropping the finished
            // timer destroys the node, which in turn removes the node's own timer while the
            // scheduler is still changing its lists.
            host->scheduleOnce([kept](float) {}, 0.01f * float(i + 1), "keep" + std::to_string(i));
        }
        // 30 frames last about 0.5 s, while the delays run from 0.01 to 0.08 s, so all eight
        // callbacks are released each round: 3 x 8 = 24 nodes.
        frames(30);
    }
    EXPECT_EQ(MortalNode::destroyed, 24);
    EXPECT_EQ(Director::getInstance()->getScheduler()->countForTarget(host), 0u);
}

TEST_F(LifetimeTest, ListenerHoldingTheLastReferenceToANodeIsDroppedSafely) {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    Node* host = Node::create();
    scene->addChild(host);
    std::vector<EventListenerTouchOneByOne*> ls;
    for (int i = 0; i < 8; ++i) {
        RefPtr<Node> kept(MortalNode::create());
        auto* own = EventListenerTouchOneByOne::create();
        // The kept node has a listener of its own, so its death causes a second removal inside the
        // first one.
        input->addEventListenerWithSceneGraphPriority(own, kept.get());
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [kept](Touch*, Event*) { return false; };
        input->addEventListenerWithSceneGraphPriority(l, host);
        ls.push_back(l);
    }
    // After this frame the captured references are what keeps the eight nodes alive.
    frames(1);
    for (auto* l : ls) input->removeEventListener(l);
    EXPECT_EQ(MortalNode::destroyed, 8);
    // Both kinds are gone: the eight removed here and the eight that went with their nodes.
    EXPECT_EQ(input->getListenerCount(), 0u);
}

// An action whose stop starts other actions on its target.
struct RestartingAction : ActionInterval {
    static RestartingAction* create() { return makeAutoreleased<RestartingAction>(); }
    // Ten seconds, so the action is still running whenever the test stops it.
    bool init() { return initWithDuration(10.f); }
    RestartingAction* clone() const override { return create(); }
    void stop() override {
        // Read before the base class stops the action, so that the restart does not depend on the
        // target surviving that call.
        Node* t = target_;
        ActionInterval::stop();
        if (t)
            for (int i = 0; i < 64; ++i) t->runAction(DelayTime::create(1.f));
    }
};

TEST_F(LifetimeTest, ActionThatStartsActionsWhenStoppedDoesNotBreakRemoval) {
    Node* n = Node::create();
    scene->addChild(n);
    for (int i = 0; i < 4; ++i) n->runAction(RestartingAction::create());
    // The actions started while stopping are stopped by the same call: nothing is left running.
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    for (int i = 0; i < 4; ++i) n->runAction(RestartingAction::create());
    n->removeFromParent();
    // No frame has run since n was created, so its creation reference still keeps it alive for
    // this check after leaving the scene.
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    frames(2);
}

// ---------------------------------------------------------------- curves

TEST(EaseEdges, ElasticCurvesStayFiniteForDegeneratePeriods) {
    // An elastic curve normally divides by its period, so zero is the direct danger; negative and
    // NaN periods must be caught as well.
    const float periods[] = {0.f, -0.3f, std::numeric_limits<float>::quiet_NaN()};
    for (float p : periods)
        for (float t : {0.1f, 0.5f, 0.9f}) {
            EXPECT_TRUE(std::isfinite(tween::elasticEaseIn(t, p))) << "period " << p << " t " << t;
            EXPECT_TRUE(std::isfinite(tween::elasticEaseOut(t, p))) << "period " << p << " t " << t;
            EXPECT_TRUE(std::isfinite(tween::elasticEaseInOut(t, p))) << "period " << p << " t " << t;
        }
    // A degenerate period behaves as the usual one.
    EXPECT_FLOAT_EQ(tween::elasticEaseOut(0.4f, 0.f), tween::elasticEaseOut(0.4f));
    // A negative period must give the same value as leaving the argument out.
    EXPECT_FLOAT_EQ(tween::elasticEaseInOut(0.4f, -1.f), tween::elasticEaseInOut(0.4f));
}

TEST_F(LifetimeTest, PurgeForgetsFingersThatAreStillDown) {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    input->addEventListenerWithSceneGraphPriority(l, n);
    // Neither finger gets an end event, so the purge itself has to forget them.
    input->touchBegan(0, {1, 1});
    input->touchBegan(1, {2, 2});
    ASSERT_EQ(input->getActiveTouchCount(), 2u);
    Director::getInstance()->purge();
    EXPECT_EQ(input->getActiveTouchCount(), 0u);
    EXPECT_EQ(input->getListenerCount(), 0u);
}

TEST_F(LifetimeTest, FadeOfNonFiniteLengthDoesNotLockInputForGood) {
    // An infinite or NaN length would never count as elapsed, and input is disabled during a fade.
    // All three lengths must act as an immediate switch that is over within two frames.
    const float lengths[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -2.f};
    for (float len : lengths) {
        Scene* next = Scene::create();
        Director::getInstance()->replaceSceneWithFade(next, len);
        frames(2);
        EXPECT_EQ(Director::getInstance()->getRunningScene(), next) << "length " << len;
        EXPECT_FALSE(Director::getInstance()->isInTransition()) << "length " << len;
        EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->isEnabled()) << "length " << len;
    }
}
