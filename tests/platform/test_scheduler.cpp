/*
 * Steps Director::mainLoop by chosen amounts of time and checks when node callbacks fire, how
 * often and in what order. Each test puts nodes in the fixture's scene, schedules lambdas that
 * write to local variables, runs frames and compares what was recorded. The Director is shared by
 * the whole process, so the fixture purges it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

using namespace platform;

namespace {

// Counts destructions so tests can see when a node really dies.
struct CountedNode : Node {
    // Shared by all tests and not reset by the fixture, so a test that reads it sets it to 0
    // first.
    static int destroyed;
    ~CountedNode() override { ++destroyed; }
    static CountedNode* create() { return makeAutoreleased<CountedNode>(); }
};
int CountedNode::destroyed = 0;

struct SchedulerTest : ::testing::Test {
    Scene* scene = nullptr;
    void SetUp() override {
        Director::getInstance()->purge();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { Director::getInstance()->purge(); }
    // Runs n main loop passes of equal length; with the default step, 15 passes make 0.25 s.
    void frames(int n, float step = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(step, false);
    }
};

} // namespace

TEST_F(SchedulerTest, TimersFireInTimeOrderEvenInOneLargeStep) {
    std::vector<std::string> fired;
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->scheduleOnce([&](float) { fired.push_back("a0.5"); }, 0.5f, "x");
    b->scheduleOnce([&](float) { fired.push_back("b0.2"); }, 0.2f, "y");
    // With no delay the first call comes after one interval, so this fires at 0.3 and 0.6. Merged
    // with the one-shots at 0.2 and 0.5, that gives the expected order although all four fall in a
    // single 1 s step.
    a->schedule([&](float) { fired.push_back("a-rep"); }, 0.3f, 1, 0, "r");
    frames(1, 1.0f);
    EXPECT_EQ(fired, (std::vector<std::string>{"b0.2", "a-rep", "a0.5", "a-rep"}));
}

TEST_F(SchedulerTest, TimerScheduledInsideACallbackCountsFromItsOwnFiringTime) {
    std::vector<double> at;
    Node* n = Node::create();
    scene->addChild(n);
    n->scheduleOnce(
        [&](float) {
            at.push_back(Director::getInstance()->getScheduler()->getTime());
            // The new timer counts from 0.5, the due time of the callback now running, not from
            // the end of the 2 s step. It is therefore due at 0.75 and still fires within the same
            // frame.
            n->scheduleOnce([&](float) { at.push_back(Director::getInstance()->getScheduler()->getTime()); }, 0.25f,
                            "second");
        },
        0.5f, "first");
    frames(1, 2.0f);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 0.5, 1e-6);
    EXPECT_NEAR(at[1], 0.75, 1e-6);
}

TEST_F(SchedulerTest, RepeatCountsAreExact) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        float run;
        int expected;
    };
    const Case cases[] = {
        {0.2f, 5, 0, 3.f, 6},    // one call and five repeats
        {0.2f, 5, 0, 0.5f, 2},   // at 0.2 and 0.4
        {0.1f, 0, 1.f, 3.f, 1},  // once, after the delay
        {0.5f, 2, 0.25f, 3.f, 3} // 0.25, 0.75, 1.25
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        int count = 0;
        n->schedule([&](float) { ++count; }, c.interval, c.repeat, c.delay, "t");
        // Adding 0.5 rounds to the nearest whole frame: a run of 0.5 s gives 30 frames, which ends
        // before a third call at 0.6.
        frames(int(c.run * 60 + 0.5f));
        EXPECT_EQ(count, c.expected) << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay;
        // The second case still has repeats left here. Its callback holds a reference to count,
        // which dies with this pass of the loop, so the node must go before the next case runs
        // frames.
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, PerFrameCallbackRunsOncePerFrameWithTheFrameTime) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<float> dts;
    n->schedule([&](float dt) { dts.push_back(dt); }, "every");
    frames(3, 0.02f);
    frames(1, 0.5f);
    // The long frame arrives as one call with 0.5, not as several shorter ones.
    EXPECT_EQ(dts, (std::vector<float>{0.02f, 0.02f, 0.02f, 0.5f}));
    n->unschedule("every");
    frames(2);
    EXPECT_EQ(dts.size(), 4u);
}

TEST_F(SchedulerTest, TimerOnARemovedNodeNeverFires) {
    int fired = 0;
    Node* n = CountedNode::create();
    scene->addChild(n);
    n->scheduleOnce([&](float) { ++fired; }, 0.1f, "x");
    n->schedule([&](float) { ++fired; }, 0.05f, "y");
    n->removeFromParent();
    // 30 frames last 0.5 s, well past both due times.
    frames(30);
    EXPECT_EQ(fired, 0);
}

TEST_F(SchedulerTest, PausedOrDetachedNodeKeepsItsRemainingTime) {
    int fired = 0;
    Node* n = Node::create();
    scene->addChild(n);
    n->scheduleOnce([&](float) { ++fired; }, 0.5f, "x");
    frames(15); // 0.25 s
    n->pause();
    frames(60);
    EXPECT_EQ(fired, 0);
    n->resume();
    // The paused second did not count: 15 + 14 frames reach 0.483 s, just short of 0.5, and two
    // more reach 0.517.
    frames(14);
    EXPECT_EQ(fired, 0);
    frames(2);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, CallbackThatRemovesItsOwnNodeIsSafe) {
    CountedNode::destroyed = 0;
    int fired = 0;
    {
        Node* n = CountedNode::create();
        scene->addChild(n);
        n->schedule(
            [n, &fired](float) {
                ++fired;
                n->removeFromParent();
            },
            0.1f, "self");
        n->schedule([&fired](float) { ++fired; }, 0.1f, "other");
    }
    frames(60);
    EXPECT_EQ(fired, 1) << "the second timer of the removed node must not fire";
    EXPECT_EQ(CountedNode::destroyed, 1);
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesTheTimer) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<int> fired;
    n->scheduleOnce([&](float) { fired.push_back(1); }, 0.1f, "k");
    n->scheduleOnce([&](float) { fired.push_back(2); }, 0.2f, "k");
    EXPECT_TRUE(n->isScheduled("k"));
    frames(30);
    EXPECT_EQ(fired, std::vector<int>{2});
    EXPECT_FALSE(n->isScheduled("k"));
}

TEST_F(SchedulerTest, UnscheduleAllCancelsEveryTimerOfTheNodeOnly) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int fa = 0, fb = 0;
    a->schedule([&](float) { ++fa; }, 0.1f, "1");
    a->scheduleOnce([&](float) { ++fa; }, 0.1f, "2");
    // Uses the same key as one of a's timers, which shows that cancelling goes by node and not by
    // key alone.
    b->scheduleOnce([&](float) { ++fb; }, 0.1f, "1");
    a->unscheduleAllCallbacks();
    frames(20);
    EXPECT_EQ(fa, 0);
    EXPECT_EQ(fb, 1);
}
