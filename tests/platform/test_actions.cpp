/*
 * Runs actions on nodes of a live scene and checks their durations, callback order, end states and
 * paths, and what happens when an action or its node goes away midway. A test hangs nodes in a
 * fresh scene, starts actions on them and moves time by handing steps to the Director's main loop.
 * Time is simulated, so many tests repeat with a 1/60 s step and a 10 s step that must cross every
 * part at once. A logging action, a node that counts its destructions and a snapshot of node
 * properties supply the evidence. Actions needed after a frame has run are held in a RefPtr,
 * because the autorelease pool drains every frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

using namespace platform;

namespace {

// framesFor counts with a literal 60, so the two have to change together.
constexpr float kFrame = 1.f / 60.f;

// Counts destructions so tests can see when a node really dies.
struct DyingNode : Node {
    // Shared by all nodes of this type, so SetUp clears it, and so do the loops that create a new
    // node per round.
    static int destroyed;
    ~DyingNode() override { ++destroyed; }
    // Autoreleased, so once the pool has drained, the scene's reference is the only one unless a
    // test retains the node.
    static DyingNode* create() { return makeAutoreleased<DyingNode>(); }
};
int DyingNode::destroyed = 0;

// An interval action that writes what happens to it into a shared log.
struct Probe : ActionInterval {
    std::string name;
    // Not owned, and written without a null check, so it must outlive the action. A clone writes
    // to the same log.
    std::vector<std::string>* log = nullptr;
    // Optional: when set, it receives every progress value passed to update.
    std::vector<float>* ts = nullptr;
    static Probe* create(float d, std::string name, std::vector<std::string>* log, std::vector<float>* ts = nullptr) {
        auto* p = makeAutoreleased<Probe>(d);
        p->name = std::move(name);
        p->log = log;
        p->ts = ts;
        return p;
    }
    bool init(float d) { return initWithDuration(d); }
    void startWithTarget(Node* t) override {
        ActionInterval::startWithTarget(t);
        log->push_back("start " + name);
    }
    void update(float t) override {
        if (ts) ts->push_back(t);
        // Compares with exactly 1, so an "end" entry proves that the action received its final
        // value and not merely something close to it.
        if (t == 1.f) log->push_back("end " + name);
    }
    void stop() override {
        // Logged without looking at progress. An action cut short therefore leaves "stop" with no
        // "end" before it, which is how the tests tell the two apart.
        log->push_back("stop " + name);
        ActionInterval::stop();
    }
    Probe* clone() const override { return Probe::create(duration_, name, log, ts); }
};

// Everything an action may change on a node.
struct NodeState {
    Vec2 pos;
    float sx = 1, sy = 1, rot = 0, kx = 0, ky = 0;
    uint8_t opacity = 255;
    Color3B color;
    bool visible = true;

    // Reads the same properties that applyTo writes and expectState compares. A new field has to
    // be added in all three places, or a change to it goes unnoticed.
    static NodeState of(const Node* n) {
        NodeState s;
        s.pos = n->getPosition();
        s.sx = n->getScaleX();
        s.sy = n->getScaleY();
        s.rot = n->getRotation();
        s.kx = n->getSkewX();
        s.ky = n->getSkewY();
        s.opacity = n->getOpacity();
        s.color = n->getColor();
        s.visible = n->isVisible();
        return s;
    }
    void applyTo(Node* n) const {
        n->setPosition(pos);
        n->setScaleX(sx);
        n->setScaleY(sy);
        n->setRotation(rot);
        n->setSkewX(kx);
        n->setSkewY(ky);
        n->setOpacity(opacity);
        n->setColor(color);
        n->setVisible(visible);
    }
};

// The state every table case starts from.
NodeState initialState() {
    // Mostly values a new node would not have, so To and By forms end in different places:
    // MoveTo(30, -40) would end there, while MoveBy(30, -40) ends at (40, -20). Skew stays 0.
    NodeState s;
    s.pos = {10, 20};
    s.sx = s.sy = 1.5f;
    s.rot = 10;
    s.opacity = 200;
    s.color = {200, 100, 0};
    return s;
}

// A tolerance of 0 switches the geometry to exact comparison. Opacity, colour and visibility are
// compared exactly either way.
void expectState(const NodeState& got, const NodeState& want, float tol, const std::string& what) {
    SCOPED_TRACE(what);
    if (tol == 0) {
        EXPECT_EQ(got.pos.x, want.pos.x);
        EXPECT_EQ(got.pos.y, want.pos.y);
        EXPECT_EQ(got.sx, want.sx);
        EXPECT_EQ(got.sy, want.sy);
        EXPECT_EQ(got.rot, want.rot);
        EXPECT_EQ(got.kx, want.kx);
        EXPECT_EQ(got.ky, want.ky);
    } else {
        EXPECT_NEAR(got.pos.x, want.pos.x, tol);
        EXPECT_NEAR(got.pos.y, want.pos.y, tol);
        EXPECT_NEAR(got.sx, want.sx, tol);
        EXPECT_NEAR(got.sy, want.sy, tol);
        EXPECT_NEAR(got.rot, want.rot, tol);
        EXPECT_NEAR(got.kx, want.kx, tol);
        EXPECT_NEAR(got.ky, want.ky, tol);
    }
    EXPECT_EQ(got.opacity, want.opacity);
    EXPECT_EQ(got.color, want.color);
    EXPECT_EQ(got.visible, want.visible);
}

struct ActionsTest : ::testing::Test {
    Scene* scene = nullptr;
    void SetUp() override {
        // Clears whatever an earlier test left in the shared Director before the new scene goes
        // in; TearDown does the same afterwards.
        Director::getInstance()->purge();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        DyingNode::destroyed = 0;
    }
    void TearDown() override { Director::getInstance()->purge(); }
    // Advances n frames of the given length. No real time passes, so a step of 10 s costs no more
    // than one of 1/60 s.
    void frames(int n, float step = kFrame) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(step, false);
    }
    Node* addNode() {
        Node* n = Node::create();
        // The scene's reference keeps the node alive after the pool drains, so the returned
        // pointer is good for as long as the node stays in the scene.
        scene->addChild(n);
        return n;
    }
    // Frames of 1/60 s until the node has no running action (capped).
    int framesUntilIdle(Node* n, int cap = 100000) {
        int f = 0;
        // The cap ends the loop for an action that never finishes; the frame count returned then
        // fails the caller's comparison.
        while (n->getNumberOfRunningActions() > 0 && f < cap) {
            frames(1);
            ++f;
        }
        return f;
    }
};

// Frames a duration takes at 60 frames a second (a frame finishing within 1e-5 s counts).
int framesFor(float seconds) { return std::max(1, int(std::ceil(seconds * 60.f - 1e-3f))); }

} // namespace

// ---------------------------------------------------------------- durations

TEST_F(ActionsTest, CompoundDurationsAreExactAndMatchTheRunningTime) {
    // Checks each duration three ways: as reported by the action, as reported by its clone, and as
    // the number of frames it really takes to run.
    struct Case {
        std::string name;
        // A factory and not a finished action: the pool drains while earlier cases run their
        // frames, so actions built in advance would be gone before their turn.
        std::function<FiniteTimeAction*()> make;
        float expected;
    };
    std::vector<Case> cases;
    for (float h : {0.f, 0.1f, 0.25f, 0.5f, 1.5f})
        cases.push_back({"delay+scale h=" + std::to_string(h),
                         [h] { return Sequence::create(DelayTime::create(h), ScaleTo::create(0.35f, 2.f)); },
                         h + 0.35f});
    cases.push_back({"sequence of three",
                     [] {
                         // The CallFunc adds nothing to the length: 0.2 + 0 + 0.3 + 0.1 = 0.6 s.
                         return Sequence::create(MoveBy::create(0.2f, {1, 0}), CallFunc::create([] {}),
                                                 FadeTo::create(0.3f, 10), DelayTime::create(0.1f));
                     },
                     0.2f + 0.f + 0.3f + 0.1f});
    cases.push_back({"spawn is the longest",
                     [] {
                         return Spawn::create(MoveBy::create(0.2f, {1, 0}), DelayTime::create(0.75f),
                                              ScaleTo::create(0.5f, 2.f));
                     },
                     0.75f});
    cases.push_back({"repeat 4", [] { return Repeat::create(DelayTime::create(0.3f), 4); }, 0.3f * 4.f});
    cases.push_back({"repeat 0", [] { return Repeat::create(DelayTime::create(0.3f), 0); }, 0.f});
    cases.push_back({"speed 2", [] { return Speed::create(DelayTime::create(1.f), 2.f); }, 0.5f});
    cases.push_back({"speed 0.25", [] { return Speed::create(MoveBy::create(0.5f, {5, 5}), 0.25f); }, 2.f});
    cases.push_back({"ease keeps the inner duration", [] { return EaseSineIn::create(DelayTime::create(0.6f)); },
                     0.6f});
    cases.push_back({"nested",
                     [] {
                         // The spawn lasts max(0.2, 3 * 0.1) = 0.3 s and the speed wrapper 0.6 / 3
                         // = 0.2 s, so the whole takes 0.5 s.
                         return Sequence::create(
                             Spawn::create(DelayTime::create(0.2f), Repeat::create(DelayTime::create(0.1f), 3)),
                             Speed::create(DelayTime::create(0.6f), 3.f));
                     },
                     std::max(0.2f, 0.1f * 3.f) + 0.6f / 3.f});
    cases.push_back({"variadic with trailing nullptr",
                     [] { return Sequence::create(DelayTime::create(0.4f), DelayTime::create(0.1f), nullptr); },
                     0.4f + 0.1f});
    cases.push_back({"initializer list", [] { return Spawn::create({DelayTime::create(0.3f), nullptr}); }, 0.3f});
    cases.push_back({"vector",
                     [] {
                         // The vector form takes no terminator, unlike the two cases before it,
                         // where a nullptr adds no time.
                         std::vector<FiniteTimeAction*> v{DelayTime::create(0.5f), DelayTime::create(0.25f)};
                         return Sequence::create(v);
                     },
                     0.75f});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiniteTimeAction* a = c.make();
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->getDuration(), c.expected);
        EXPECT_FLOAT_EQ(a->clone()->getDuration(), c.expected);
        Node* n = addNode();
        n->runAction(a);
        // A 0.6 s action needs 36 frames. One of no length still needs a frame, since actions
        // finish inside the main loop; framesFor therefore never returns less than 1.
        EXPECT_EQ(framesUntilIdle(n), framesFor(c.expected));
        n->removeFromParent();
    }
}

// The duration is the inner one divided by the current speed: 1.2 / 2 = 0.6, then 1.2 / 0.5 = 2.4,
// and at last 1.2 / 4 = 0.3 s, which is 18 frames. The distance moved stays 60 throughout.
TEST_F(ActionsTest, SpeedDurationFollowsSetSpeed) {
    Speed* s = Speed::create(MoveBy::create(1.2f, {60, 0}), 2.f);
    EXPECT_FLOAT_EQ(s->getDuration(), 0.6f);
    EXPECT_FLOAT_EQ(s->getSpeed(), 2.f);
    s->setSpeed(0.5f);
    EXPECT_FLOAT_EQ(s->getDuration(), 2.4f);
    s->setSpeed(4.f);
    Node* n = addNode();
    n->runAction(s);
    EXPECT_EQ(framesUntilIdle(n), framesFor(0.3f));
    EXPECT_NEAR(n->getPositionX(), 60.f, 1e-4);
}

TEST_F(ActionsTest, SpeedTwoHalvesTheTimeOfAMove) {
    Node* slow = addNode();
    Node* fast = addNode();
    slow->runAction(MoveBy::create(1.f, {60, 0}));
    fast->runAction(Speed::create(MoveBy::create(1.f, {60, 0}), 2.f));
    // A quarter of a second: the plain move has done 15 of its 60 units, the doubled one 30. After
    // 15 more frames the fast action is finished and removed while the slow one still runs.
    frames(15);
    EXPECT_NEAR(slow->getPositionX(), 15.f, 1e-3);
    EXPECT_NEAR(fast->getPositionX(), 30.f, 1e-3);
    frames(15);
    EXPECT_NEAR(fast->getPositionX(), 60.f, 1e-4);
    EXPECT_EQ(fast->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(slow->getNumberOfRunningActions(), 1u);
}

// ---------------------------------------------------------------- sequence semantics

TEST_F(ActionsTest, CallFuncInSequenceFiresOnceAtTheFrameItsTimeIsReached) {
    for (float h : {0.f, 0.1f, 0.25f, 0.5f, 1.f, 2.f}) {
        SCOPED_TRACE("h=" + std::to_string(h));
        Node* n = addNode();
        std::vector<uint64_t> firedAt;
        n->runAction(Sequence::create(DelayTime::create(h), CallFunc::create([&] {
                                          // Records the frame number and not just a count, so an
                                          // early, a late and a repeated call can all be told
                                          // apart.
                                          firedAt.push_back(Director::getInstance()->getTotalFrames());
                                      }),
                                      DelayTime::create(0.5f)));
        // Read before the first frame. With h = 0.1 the callback comes in the sixth frame, when
        // the counter has moved on by 5, and adding 1 gives framesFor(0.1) = 6.
        const uint64_t first = Director::getInstance()->getTotalFrames();
        // Runs 30 frames past the end to catch a callback that fires twice.
        frames(framesFor(h + 0.5f) + 30);
        ASSERT_EQ(firedAt.size(), 1u);
        // getTotalFrames counts frames before the current one completes.
        EXPECT_EQ(int(firedAt[0] - first) + 1, framesFor(h));
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, OneHugeStepFiresEveryCallFuncOnceInOrder) {
    Node* n = addNode();
    std::vector<std::string> order;
    // Takes s by value because the parameter is gone when the callback runs, and order by
    // reference so that all callbacks write to the same list.
    auto rec = [&](std::string s) { return CallFunc::create([&order, s] { order.push_back(s); }); };
    n->runAction(Sequence::create(rec("a"), DelayTime::create(1.f), rec("b"), MoveBy::create(2.f, {10, 0}), rec("c"),
                                  Spawn::create(rec("d"), DelayTime::create(0.5f)), rec("e")));
    // The parts last 1 + 2 + 0.5 = 3.5 s together, so this one step has to pass through all of
    // them and may not skip the callbacks in between.
    frames(1, 10.f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(n->getPositionX(), 10.f, 1e-5);
    // A finished sequence must not fire again, so the list still holds five entries after more
    // frames.
    frames(5);
    EXPECT_EQ(order.size(), 5u);
}

TEST_F(ActionsTest, SequenceStartsEndsAndStopsEverySubActionInOrder) {
    for (float step : {kFrame, 0.3f, 10.f}) {
        SCOPED_TRACE("step=" + std::to_string(step));
        std::vector<std::string> log;
        Node* n = addNode();
        // B has no length, yet it must be started, brought to 1 and stopped between its neighbours
        // like the others, even when one step covers all three.
        n->runAction(Sequence::create(Probe::create(0.5f, "A", &log), Probe::create(0.f, "B", &log),
                                      Probe::create(0.5f, "C", &log)));
        // Covers 1.5 s for a sequence of 1 s, whatever the step: five frames at 0.3 s, a single
        // one at 10 s.
        frames(int(std::ceil(1.5f / step)), step);
        EXPECT_EQ(log, (std::vector<std::string>{"start A", "end A", "stop A", "start B", "end B", "stop B",
                                                 "start C", "end C", "stop C"}));
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, StoppingASequenceStopsOnlyTheRunningSubAction) {
    std::vector<std::string> log;
    Node* n = addNode();
    Action* seq = n->runAction(Sequence::create(Probe::create(0.5f, "A", &log), Probe::create(0.5f, "B", &log)));
    // 40 frames are about 0.67 s, so A is finished and B is a third of the way through.
    frames(40);
    n->stopAction(seq);
    // B gets its stop without an "end", and A, stopped when it finished, is not stopped a second
    // time.
    EXPECT_EQ(log, (std::vector<std::string>{"start A", "end A", "stop A", "start B", "stop B"}));
    frames(40);
    EXPECT_EQ(log.size(), 5u);
}

// The callback removes the sequence while the sequence is in the middle of its own update. Nothing
// after it may start, even when a 10 s step has plenty of time left over.
TEST_F(ActionsTest, CallFuncThatStopsTheWholeActionIsSafe) {
    for (float step : {kFrame, 10.f}) {
        SCOPED_TRACE("step=" + std::to_string(step));
        Node* n = addNode();
        bool after = false;
        std::vector<std::string> log;
        n->runAction(Sequence::create(DelayTime::create(0.2f), CallFuncN::create([](Node* t) { t->stopAllActions(); }),
                                      Probe::create(0.3f, "late", &log), CallFunc::create([&] { after = true; })));
        frames(60, step);
        EXPECT_FALSE(after);
        // Empty means the probe was not even started, so it did not get a stop either.
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, CallFuncCanStopItsSequenceAndRunItAgain) {
    Node* n = addNode();
    int fired = 0;
    // Declared ahead of the sequence because the callback captures this variable by reference. It
    // is assigned before the first frame, so the callback sees the finished pointer.
    Sequence* seq = nullptr;
    seq = Sequence::create(DelayTime::create(0.1f), CallFuncN::create([&](Node* t) {
                               // Only the first call restarts; without the counter each run would
                               // start the next and the move would never be reached.
                               if (++fired == 1) {
                                   t->stopAction(seq);
                                   t->runAction(seq);
                               }
                           }),
                           MoveBy::create(0.1f, {5, 0}));
    n->runAction(seq);
    frames(1, 10.f); // first run: restarted from within
    frames(1, 10.f); // second run: goes to the end
    EXPECT_EQ(fired, 2);
    // 5 and not 10: the run that was interrupted does not go on to its move with the rest of the
    // first 10 s step.
    EXPECT_NEAR(n->getPositionX(), 5.f, 1e-5);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfInASequenceRemovesTheNodeAndStopsTheRest) {
    for (float step : {kFrame, 10.f}) {
        SCOPED_TRACE("step=" + std::to_string(step));
        DyingNode::destroyed = 0;
        auto* n = DyingNode::create();
        scene->addChild(n);
        bool after = false;
        // The scene holds the last reference, so RemoveSelf gives up the node in the middle of the
        // sequence that runs on it. The callback behind it must not fire, and the node must die
        // exactly once.
        n->runAction(Sequence::create(MoveBy::create(0.2f, {10, 0}), RemoveSelf::create(),
                                      CallFunc::create([&] { after = true; })));
        frames(30, step);
        EXPECT_FALSE(after);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        EXPECT_EQ(DyingNode::destroyed, 1);
    }
}

TEST_F(ActionsTest, RemoveSelfDeepInsideWrappersIsSafe) {
    struct Case {
        std::string name;
        std::function<Action*(std::function<void()> after)> make;
    };
    // Builds the same core for each wrapper: a removal followed by a callback and a move, both of
    // which would touch the removed node if the wrapper carried on.
    auto tail = [](std::function<void()> after) {
        return Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create(after),
                                MoveBy::create(0.2f, {1, 1}));
    };
    const std::vector<Case> cases = {
        {"spawn of repeat", [tail](auto after) { return Spawn::create(Repeat::create(tail(after), 3), RotateBy::create(1, 90)); }},
        {"repeat forever", [tail](auto after) { return RepeatForever::create(tail(after)); }},
        {"speed", [tail](auto after) { return Speed::create(tail(after), 3); }},
        {"ease", [tail](auto after) { return EaseSineInOut::create(tail(after)); }},
        {"sequence in sequence", [tail](auto after) { return Sequence::create(tail(after), CallFunc::create(after)); }},
    };
    // With the 10 s step there is time left when the node goes, so a wrapper that missed the
    // removal would finish the rest or start another round within the same update.
    for (const Case& c : cases)
        for (float step : {kFrame, 10.f}) {
            SCOPED_TRACE(c.name + " step " + std::to_string(step));
            DyingNode::destroyed = 0;
            auto* n = DyingNode::create();
            scene->addChild(n);
            bool after = false;
            // The flag is declared anew in each round and captured by reference; it outlives the
            // action because all frames run before the round ends.
            n->runAction(c.make([&after] { after = true; }));
            frames(60, step);
            EXPECT_FALSE(after);
            EXPECT_EQ(scene->getChildrenCount(), 0u);
            EXPECT_EQ(DyingNode::destroyed, 1);
        }
}

// Follows one sequence through removal without cleanup, a pause outside the scene and a return to
// it.
TEST_F(ActionsTest, RemoveSelfWithoutCleanupKeepsTheActionsOfAKeptNode) {
    auto* n = DyingNode::create();
    // Without this reference the node would die when it leaves the scene, and its waiting actions
    // with it.
    n->retain(); // kept by the test
    scene->addChild(n);
    int fired = 0;
    n->runAction(Sequence::create(RemoveSelf::create(false), DelayTime::create(0.5f), CallFunc::create([&] { ++fired; })));
    frames(60);
    EXPECT_EQ(n->getParent(), nullptr);
    // Off the scene the node's time stands still: the rest of the sequence waits for it to come back.
    EXPECT_EQ(fired, 0);
    // The sequence is still attached to the node but gets no time, so one second of frames brings
    // its 0.5 s delay no further.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    scene->addChild(n);
    // The delay had its first frame before the node left.
    frames(28);
    EXPECT_EQ(fired, 0);
    // The delay takes 30 frames: one before the node left, 28 after its return, and this last one,
    // in which the callback fires.
    frames(1);
    EXPECT_EQ(fired, 1);
    // Gives up the test's reference; the scene added its own when the node came back, so the node
    // lives until it is removed below.
    n->release();
    frames(1);
    EXPECT_EQ(DyingNode::destroyed, 0); // still the scene's child
    n->removeFromParent();
    frames(1);
    EXPECT_EQ(DyingNode::destroyed, 1);
}

TEST_F(ActionsTest, RemoveSelfWithoutCleanupOfAnUnkeptNodeIsSafe) {
    auto* n = DyingNode::create();
    scene->addChild(n);
    // Nobody but the scene holds this node, so it dies on leaving although no cleanup was asked
    // for. The last delay must go with it.
    n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(false), DelayTime::create(1.f)));
    frames(30);
    EXPECT_EQ(DyingNode::destroyed, 1);
    // Further frames would reach the dropped delay if anything still tried to run it.
    frames(30);
}

TEST_F(ActionsTest, RemovingANodeWhileItsActionsRunIsSafe) {
    auto* n = DyingNode::create();
    scene->addChild(n);
    n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.2f, {1, 0}), DelayTime::create(0.1f))));
    // Due after 2 s, long after the node has gone at frame 10. The 200 frames at the end last over
    // 3 s, so a surviving action would have time to report its failure.
    n->runAction(Sequence::create(DelayTime::create(2.f), CallFunc::create([] { ADD_FAILURE() << "must not fire"; })));
    frames(10);
    n->removeFromParent();
    frames(10);
    EXPECT_EQ(DyingNode::destroyed, 1);
    frames(200);
}

TEST_F(ActionsTest, AnotherNodesActionRemovingANodeMidFrameIsSafe) {
    auto* victim = DyingNode::create();
    scene->addChild(victim);
    Node* killer = addNode();
    // Captures a bare pointer, which holds because the callback runs once, while the scene still
    // owns the victim. The removal happens during the frame in which the victim's own move is also
    // due for an update.
    killer->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([victim] { victim->removeFromParent(); })));
    victim->runAction(MoveBy::create(1.f, {100, 0}));
    frames(20);
    EXPECT_EQ(DyingNode::destroyed, 1);
    frames(60);
}

// ---------------------------------------------------------------- end states

TEST_F(ActionsTest, ToAndByFormsEndExactlyWhereTheyShould) {
    // Each case runs at three step lengths on a node that starts from the same state, so the end
    // state cannot depend on how time was cut up.
    struct Case {
        std::string name;
        std::function<FiniteTimeAction*()> make;
        // Names only the properties that should differ; the rest must equal the start.
        // TintBy(-100, 50, 300), for example, turns (200, 100, 0) into (100, 150, 255), with blue
        // held at its limit.
        std::function<void(NodeState&)> expect; // changes to the initial state
        // True where the end value is set outright or comes out without rounding. Forms that add
        // up steps along the way are allowed 1e-4.
        bool exact;                              // compare geometry with no tolerance
    };
    const NodeState s0 = initialState();
    const std::vector<Vec2> spline{{0, 0}, {50, 80}, {120, 40}, {200, 100}};
    // The last point is the end. BezierTo takes it as a position and stops at (140, -30); BezierBy
    // adds it to the start (10, 20) and stops at (150, -10).
    const BezierConfig bez{{0, 100}, {100, 150}, {140, -30}};
    std::vector<Case> cases = {
        {"MoveTo", [] { return MoveTo::create(0.5f, {100.3f, -50.7f}); }, [](NodeState& s) { s.pos = {100.3f, -50.7f}; },
         true},
        {"MoveBy", [] { return MoveBy::create(0.5f, {30, -40}); }, [](NodeState& s) { s.pos = {40, -20}; }, false},
        {"JumpTo", [] { return JumpTo::create(0.7f, {200.1f, 0.3f}, 80, 3); }, [](NodeState& s) { s.pos = {200.1f, 0.3f}; },
         true},
        {"JumpBy", [] { return JumpBy::create(0.7f, {60, 10}, 40, 2); }, [](NodeState& s) { s.pos = {70, 30}; }, false},
        {"BezierTo", [bez] { return BezierTo::create(0.6f, bez); }, [](NodeState& s) { s.pos = {140, -30}; }, true},
        {"BezierBy", [bez] { return BezierBy::create(0.6f, bez); }, [](NodeState& s) { s.pos = {150, -10}; }, false},
        {"CardinalSplineTo", [spline] { return CardinalSplineTo::create(0.9f, spline, 0.2f); },
         [](NodeState& s) { s.pos = {200, 100}; }, true},
        {"CardinalSplineBy", [spline] { return CardinalSplineBy::create(0.9f, spline, 0.2f); },
         [](NodeState& s) { s.pos = {210, 120}; }, false},
        {"CatmullRomTo", [spline] { return CatmullRomTo::create(0.9f, spline); },
         [](NodeState& s) { s.pos = {200, 100}; }, true},
        {"CatmullRomBy", [spline] { return CatmullRomBy::create(0.9f, spline); },
         [](NodeState& s) { s.pos = {210, 120}; }, false},
        {"ScaleTo", [] { return ScaleTo::create(0.3f, 2.7f); }, [](NodeState& s) { s.sx = s.sy = 2.7f; }, true},
        {"ScaleTo xy", [] { return ScaleTo::create(0.3f, 0.3f, 3.1f); },
         [](NodeState& s) {
             s.sx = 0.3f;
             s.sy = 3.1f;
         },
         true},
        {"ScaleBy", [] { return ScaleBy::create(0.3f, 2.f); }, [](NodeState& s) { s.sx = s.sy = 3.f; }, true},
        {"ScaleBy xy", [] { return ScaleBy::create(0.3f, 2.f, 0.5f); },
         [](NodeState& s) {
             // ScaleBy multiplies the starting 1.5, giving 1.5 * 2 = 3 and 1.5 * 0.5 = 0.75. Both
             // are exact in floating point, so this By form needs no tolerance.
             s.sx = 3.f;
             s.sy = 0.75f;
         },
         true},
        {"RotateTo", [] { return RotateTo::create(0.4f, 95.5f); }, [](NodeState& s) { s.rot = 95.5f; }, true},
        {"RotateTo negative", [] { return RotateTo::create(0.4f, -170.f); }, [](NodeState& s) { s.rot = -170.f; },
         true},
        {"RotateBy", [] { return RotateBy::create(0.4f, 450.f); }, [](NodeState& s) { s.rot = 460.f; }, false},
        {"SkewTo", [] { return SkewTo::create(0.2f, 15.f, -5.f); },
         [](NodeState& s) {
             s.kx = 15.f;
             s.ky = -5.f;
         },
         true},
        {"SkewBy", [] { return SkewBy::create(0.2f, 15.f, -5.f); },
         [](NodeState& s) {
             // The same end as SkewTo, because the initial skew is 0.
             s.kx = 15.f;
             s.ky = -5.f;
         },
         false},
        {"FadeTo", [] { return FadeTo::create(0.5f, 77); }, [](NodeState& s) { s.opacity = 77; }, true},
        {"FadeOut", [] { return FadeOut::create(0.5f); }, [](NodeState& s) { s.opacity = 0; }, true},
        {"FadeIn", [] { return FadeIn::create(0.5f); }, [](NodeState& s) { s.opacity = 255; }, true},
        {"TintTo rgb", [] { return TintTo::create(0.5f, 10, 200, 30); },
         [](NodeState& s) { s.color = {10, 200, 30}; }, true},
        {"TintTo colour", [] { return TintTo::create(0.5f, Color3B::MAGENTA); },
         [](NodeState& s) { s.color = Color3B::MAGENTA; }, true},
        {"TintBy clamps", [] { return TintBy::create(0.5f, -100, 50, 300); },
         [](NodeState& s) { s.color = {100, 150, 255}; }, true},
        {"Blink restores visibility", [] { return Blink::create(0.5f, 3); }, [](NodeState&) {}, true},
        {"Hide", [] { return Hide::create(); }, [](NodeState& s) { s.visible = false; }, true},
        {"ToggleVisibility", [] { return ToggleVisibility::create(); }, [](NodeState& s) { s.visible = false; }, true},
        {"Place", [] { return Place::create({-3, 4}); }, [](NodeState& s) { s.pos = {-3, 4}; }, true},
        {"Sequence of both kinds",
         [] { return Sequence::create(MoveTo::create(0.2f, {0, 0}), MoveBy::create(0.2f, {5, 6}), ScaleTo::create(0.1f, 1)); },
         [](NodeState& s) {
             // The MoveBy counts from where the MoveTo ended, (0, 0), and not from the node's
             // position when the sequence began.
             s.pos = {5, 6};
             s.sx = s.sy = 1;
         },
         false},
        {"Spawn", [] { return Spawn::create(MoveTo::create(0.4f, {7, 7}), RotateTo::create(0.2f, 30), FadeOut::create(0.3f)); },
         [](NodeState& s) {
             // The parts last 0.4, 0.2 and 0.3 s; the shorter ones must keep their final values
             // while the longest is still running.
             s.pos = {7, 7};
             s.rot = 30;
             s.opacity = 0;
         },
         true},
        {"Repeat MoveBy", [] { return Repeat::create(MoveBy::create(0.1f, {3, -1}), 5); },
         [](NodeState& s) { s.pos = {25, 15}; }, false},
    };
    for (const Case& c : cases)
        for (float step : {kFrame, 0.07f, 10.f}) {
            const std::string what = c.name + " step " + std::to_string(step);
            Node* n = addNode();
            s0.applyTo(n);
            FiniteTimeAction* a = c.make();
            n->runAction(a);
            // Ends the loop for an action that never finishes, so a failure shows as a wrong state
            // and not as a hang.
            int guard = 0;
            while (n->getNumberOfRunningActions() > 0 && guard++ < 1000) frames(1, step);
            // Starts again from the common state, since expect changes its argument.
            NodeState want = s0;
            c.expect(want);
            expectState(NodeState::of(n), want, c.exact ? 0.f : 1e-4f, what);
            n->removeFromParent();
        }
}

TEST_F(ActionsTest, PathsPassThroughTheirKnownMidPoints) {
    struct Case {
        std::string name;
        std::function<FiniteTimeAction*()> make;
        // The jump and bezier cases last 1 s, so frame 30 is t = 1/2 and frame 15 is t = 1/4.
        // "jump quarter" is then at the top of the first of two hops: 20 / 4 = 5 from the slope
        // plus the height 40.
        int atFrame;
        Vec2 expected;
    };
    // At t = 1/2 the height is (0 + 3 * 100 + 3 * 100 + 0) / 8 = 75 and x is (0 + 0 + 300 + 100) /
    // 8 = 50. The node starts at (0, 0), so the To and By forms follow the same curve.
    const BezierConfig bez{{0, 100}, {100, 100}, {100, 0}};
    // Four points make three segments, so in 1.5 s each takes 0.5 s, or 30 frames. Frame 30 is at
    // the second point, frame 60 at the third, and frame 45 halfway between them.
    const std::vector<Vec2> pts{{0, 0}, {30, 60}, {90, 60}, {120, 0}};
    const std::vector<Case> cases = {
        {"jump peak", [] { return JumpBy::create(1.f, {100, 0}, 50, 1); }, 30, {50, 50}},
        {"jump quarter", [] { return JumpBy::create(1.f, {100, 20}, 40, 2); }, 15, {25, 5 + 40}},
        {"jump lands between hops", [] { return JumpBy::create(1.f, {100, 20}, 40, 2); }, 30, {50, 10}},
        {"jump to peak", [] { return JumpTo::create(1.f, {60, 0}, 30, 1); }, 30, {30, 30}},
        // A cubic bezier at t = 1/2 is (a + 3b + 3c + d) / 8.
        {"bezier to middle", [bez] { return BezierTo::create(1.f, bez); }, 30, {50, 75}},
        {"bezier by middle", [bez] { return BezierBy::create(1.f, bez); }, 30, {50, 75}},
        {"bezier quarter", [bez] { return BezierTo::create(1.f, bez); }, 15,
         Vec2(0, 0) * (27.f / 64) + Vec2(0, 100) * (27.f / 64) + Vec2(100, 100) * (9.f / 64) + Vec2(100, 0) * (1.f / 64)},
        // Every control point is reached at its share of the duration.
        {"spline first point", [pts] { return CardinalSplineTo::create(1.5f, pts, 0.3f); }, 30, {30, 60}},
        {"spline second point", [pts] { return CardinalSplineTo::create(1.5f, pts, 0.3f); }, 60, {90, 60}},
        {"catmull-rom second point", [pts] { return CatmullRomBy::create(1.5f, pts); }, 60, {90, 60}},
        // Tension 1 gives straight segments.
        {"stiff spline mid-segment", [pts] { return CardinalSplineTo::create(1.5f, pts, 1.f); }, 45, {60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->runAction(c.make());
        frames(c.atFrame);
        EXPECT_NEAR(n->getPositionX(), c.expected.x, 0.05f);
        EXPECT_NEAR(n->getPositionY(), c.expected.y, 0.05f);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, CardinalSplinePointFollowsTheTensionFormula) {
    // Between (1,1) and (2,1) with neighbours (0,0) and (3,0), the middle is 1 + (1 - tension) / 8 high.
    struct Case {
        // u runs from 0 at the second of the four points to 1 at the third; the outer two only
        // shape the curve.
        float tension, u;
        Vec2 expected;
    };
    // Tension 0.5 gives 1 + 0.5 / 8 = 1.0625 in the middle. The rows with u at 0 and 1 check that
    // the curve meets its inner points.
    const Case cases[] = {
        {0.f, 0.5f, {1.5f, 1.125f}}, {0.5f, 0.5f, {1.5f, 1.0625f}}, {1.f, 0.5f, {1.5f, 1.f}},
        {0.5f, 0.f, {1.f, 1.f}},     {0.5f, 1.f, {2.f, 1.f}},
    };
    for (const Case& c : cases) {
        Vec2 p = CardinalSplineTo::splinePoint({0, 0}, {1, 1}, {2, 1}, {3, 0}, c.tension, c.u);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6) << c.tension << " " << c.u;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6) << c.tension << " " << c.u;
    }
}

TEST_F(ActionsTest, RotateToTurnsTheShortWay) {
    struct Case {
        // The angle expected after half the time. From 170 to -170 the short way is 20 degrees
        // forward through 180, not 340 back; from 720 to 90 the two full turns are ignored, which
        // leaves 45.
        float from, to, midway;
    };
    const Case cases[] = {{170, -170, 180}, {-170, 170, -180}, {10, 350, 0}, {350, 10, 360}, {0, 90, 45}, {720, 90, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Node* n = addNode();
        n->setRotation(c.from);
        n->runAction(RotateTo::create(1.f, c.to));
        frames(30);
        // Compare angles modulo 360.
        float d = std::fmod(n->getRotation() - c.midway, 360.f);
        // fmod leaves a value between -360 and 360. Folding it into -180 to 180 makes a result
        // just below a full turn, such as 359.99, count as -0.01.
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        EXPECT_NEAR(d, 0.f, 0.05f);
        frames(30);
        // Not compared modulo 360: a turn from 350 to 10 may pass through 360 but has to finish as
        // plain 10.
        EXPECT_EQ(n->getRotation(), c.to);
        n->removeFromParent();
    }
}

// Three actions change the position and two the rotation at the same time. Each may add only its
// own share, since one that wrote an absolute value would wipe out the others.
TEST_F(ActionsTest, ByFormsOnOneNodeAddUp) {
    Node* n = addNode();
    n->setPosition(10, 10);
    n->runAction(MoveBy::create(1.f, {100, 0}));
    n->runAction(MoveBy::create(0.5f, {0, 50}));
    n->runAction(JumpBy::create(0.8f, {0, -20}, 30, 2));
    n->runAction(RotateBy::create(1.f, 90));
    n->runAction(RotateBy::create(0.25f, -30));
    frames(30);
    // Halfway through the long move, x is 10 + 50; the other two position actions have no x part.
    EXPECT_NEAR(n->getPositionX(), 60.f, 0.01f);
    frames(40);
    EXPECT_NEAR(n->getPositionX(), 110.f, 1e-3f);
    // Everything is over by now: 10 + 50 - 20 = 40 for y, and 90 - 30 = 60 for the rotation. The
    // hops of the jump leave nothing behind.
    EXPECT_NEAR(n->getPositionY(), 40.f, 1e-3f);
    EXPECT_NEAR(n->getRotation(), 60.f, 1e-3f);
}

TEST_F(ActionsTest, AMoveByKeepsAnOffsetGivenByOtherCode) {
    Node* n = addNode();
    n->runAction(MoveBy::create(1.f, {60, 0}));
    frames(30);
    // Moves the node sideways halfway through. The running move has to build on this position and
    // not return to the line it started on.
    n->setPosition(n->getPosition() + Vec2(0, 25));
    frames(40);
    EXPECT_NEAR(n->getPositionX(), 60.f, 1e-3f);
    EXPECT_NEAR(n->getPositionY(), 25.f, 1e-3f);
}

TEST_F(ActionsTest, BlinkTogglesTheGivenNumberOfTimes) {
    for (int times : {1, 3, 5}) {
        Node* n = addNode();
        n->runAction(Blink::create(1.f, times));
        int changes = 0;
        bool last = n->isVisible();
        // 70 frames cover the 60 of the blink and a few more, in which the node must stay visible.
        for (int i = 0; i < 70; ++i) {
            frames(1);
            if (n->isVisible() != last) ++changes;
            last = n->isVisible();
        }
        // Each blink hides the node and shows it again, which makes two changes. Even with 5
        // blinks a phase lasts about 6 frames, so looking once a frame misses none.
        EXPECT_EQ(changes, 2 * times) << times;
        EXPECT_TRUE(n->isVisible());
        n->removeFromParent();
    }
}

// ---------------------------------------------------------------- repeat

TEST_F(ActionsTest, RepeatCountsAreExact) {
    struct Case {
        unsigned times;
        float delay;
        float step;
    };
    // The rows include a step that does not line up with the repeats (0.25 s at 0.1 s steps),
    // repeats of no length, and 50 rounds that all fit into a single 10 s step.
    const Case cases[] = {{1, 0.1f, kFrame}, {3, 0.1f, kFrame}, {7, 0.25f, 0.1f}, {5, 0.1f, 10.f},
                          {4, 0.f, kFrame},  {4, 0.f, 10.f},    {50, 0.02f, 10.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.times) + " x " + std::to_string(c.delay) + " step " + std::to_string(c.step));
        Node* n = addNode();
        unsigned fired = 0;
        n->runAction(Repeat::create(Sequence::create(DelayTime::create(c.delay), CallFunc::create([&] { ++fired; })),
                                    c.times));
        int guard = 0;
        while (n->getNumberOfRunningActions() > 0 && guard++ < 10000) frames(1, c.step);
        // Extra frames after the end show that no further round is started.
        frames(3, c.step);
        EXPECT_EQ(fired, c.times);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, RepeatOfAnInstantActionFiresEveryTimeInOneFrame) {
    Node* n = addNode();
    int fired = 0;
    Repeat* r = Repeat::create(CallFunc::create([&] { ++fired; }), 6);
    // Six times nothing is still 0 s, so the count cannot be worked out from the elapsed time; all
    // six calls have to come in the first frame.
    EXPECT_FLOAT_EQ(r->getDuration(), 0.f);
    n->runAction(r);
    frames(1);
    EXPECT_EQ(fired, 6);
    frames(3);
    EXPECT_EQ(fired, 6);
}

TEST_F(ActionsTest, RepeatForeverKeepsGoing) {
    for (float step : {kFrame, 10.f}) {
        SCOPED_TRACE("step " + std::to_string(step));
        Node* n = addNode();
        int fired = 0;
        n->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++fired; }))));
        // Always 10 s in total, as 600 small frames or one big one. At 0.25 s a round that makes
        // 40 calls either way, so leftover time must carry over from round to round.
        frames(int(std::lround(10.f / step)), step);
        EXPECT_EQ(fired, 40);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        // 15 frames of 1/60 s are one more round of 0.25 s. The action is still in step after the
        // single large step.
        frames(15);
        EXPECT_EQ(fired, 41);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, RepeatForeverOfAMoveByAccumulates) {
    Node* n = addNode();
    n->runAction(RepeatForever::create(MoveBy::create(0.5f, {10, 0})));
    frames(300);
    // 300 frames are 5 s, or ten rounds of 10 units, each starting from where the last one ended.
    EXPECT_NEAR(n->getPositionX(), 100.f, 0.01f);
}

// ---------------------------------------------------------------- spawn

TEST_F(ActionsTest, SpawnRunsTogetherAndStopsTheShorterPartsEarly) {
    std::vector<std::string> log;
    Node* n = addNode();
    n->runAction(Spawn::create(MoveBy::create(1.f, {60, 0}), Probe::create(0.5f, "short", &log),
                               Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { log.push_back("call"); }))));
    frames(15);
    // After 0.25 s the nested sequence has made its call, while the probe is only halfway.
    EXPECT_EQ(log, (std::vector<std::string>{"start short", "call"}));
    frames(15);
    // The probe is stopped at its own end at 0.5 s and not held until the spawn finishes at 1 s.
    EXPECT_EQ(log, (std::vector<std::string>{"start short", "call", "end short", "stop short"}));
    EXPECT_NEAR(n->getPositionX(), 30.f, 1e-3f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 60.f, 1e-4f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// ---------------------------------------------------------------- tags

TEST_F(ActionsTest, StoppingByTagStopsOnlyThatAction) {
    Node* a = addNode();
    Node* b = addNode();
    Action* move = a->runAction(MoveBy::create(1.f, {60, 0}));
    Action* turn = a->runAction(RotateBy::create(1.f, 60));
    Action* fade = a->runAction(FadeTo::create(1.f, 0));
    Action* other = b->runAction(MoveBy::create(1.f, {60, 0}));
    // Tags are set on the pointers runAction returned, after the actions were started. Two actions
    // on a share tag 7, and so does one on b, to show how far a stop by tag reaches.
    move->setTag(7);
    fade->setTag(7);
    turn->setTag(8);
    other->setTag(7);
    EXPECT_EQ(a->getActionByTag(8), turn);
    EXPECT_EQ(b->getActionByTag(7), other);
    EXPECT_EQ(a->getActionByTag(99), nullptr);
    frames(30);
    a->stopActionByTag(7); // the first one only
    // The fade is found now because the move, which was added earlier with the same tag, has gone.
    EXPECT_EQ(a->getActionByTag(7), fade);
    EXPECT_EQ(a->getNumberOfRunningActions(), 2u);
    frames(30);
    // The move stays at the half it had done, 30 of 60, while the turn, the fade and the other
    // node's move run to their ends.
    EXPECT_NEAR(a->getPositionX(), 30.f, 1e-3f);
    EXPECT_NEAR(a->getRotation(), 60.f, 1e-3f);
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_NEAR(b->getPositionX(), 60.f, 1e-3f);
}

TEST_F(ActionsTest, StopAllActionsByTagLeavesOtherTagsAndNodes) {
    Node* a = addNode();
    Node* b = addNode();
    // Three equal moves add up to 30 units a second, so x is 15 when they are stopped after half a
    // second.
    for (int i = 0; i < 3; ++i) a->runAction(MoveBy::create(1.f, {10, 0}))->setTag(5);
    a->runAction(MoveBy::create(1.f, {0, 10}))->setTag(6);
    b->runAction(MoveBy::create(1.f, {10, 0}))->setTag(5);
    frames(30);
    a->stopAllActionsByTag(5);
    EXPECT_EQ(a->getActionByTag(5), nullptr);
    // All three moves with tag 5 are gone, and the one with tag 6 goes on to its full 10 units.
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    frames(30);
    EXPECT_NEAR(a->getPositionX(), 15.f, 1e-3f);
    EXPECT_NEAR(a->getPositionY(), 10.f, 1e-3f);
    EXPECT_NEAR(b->getPositionX(), 10.f, 1e-3f);
}

// ---------------------------------------------------------------- clone and reverse

TEST_F(ActionsTest, ReverseUndoesAndCloneRepeats) {
    struct Case {
        std::string name;
        std::function<FiniteTimeAction*()> make;
    };
    // The values avoid limits that would lose information: TintBy takes (200, 100, 0) to (150,
    // 120, 0), whereas a channel cut off at 0 or 255 could not be brought back by the reverse.
    const std::vector<Case> cases = {
        {"MoveBy", [] { return MoveBy::create(0.3f, {20, -7}); }},
        {"JumpBy", [] { return JumpBy::create(0.3f, {20, 5}, 30, 2); }},
        {"BezierBy", [] { return BezierBy::create(0.3f, BezierConfig{{0, 40}, {30, 50}, {60, 10}}); }},
        {"CardinalSplineBy", [] { return CardinalSplineBy::create(0.4f, {{0, 0}, {20, 30}, {50, -10}}, 0.1f); }},
        {"CatmullRomBy", [] { return CatmullRomBy::create(0.4f, {{0, 0}, {20, 30}, {50, -10}}); }},
        {"ScaleBy", [] { return ScaleBy::create(0.3f, 2.f, 0.5f); }},
        {"RotateBy", [] { return RotateBy::create(0.3f, -75.f); }},
        {"SkewBy", [] { return SkewBy::create(0.3f, 10.f, 4.f); }},
        {"TintBy", [] { return TintBy::create(0.3f, -50, 20, 0); }},
        {"Hide", [] { return Hide::create(); }},
        {"Sequence", [] { return Sequence::create(MoveBy::create(0.2f, {5, 0}), RotateBy::create(0.1f, 10), Hide::create()); }},
        {"Spawn", [] { return Spawn::create(MoveBy::create(0.2f, {5, 0}), ScaleBy::create(0.4f, 2.f)); }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.1f, {1, 2}), 3); }},
        {"Speed", [] { return Speed::create(RotateBy::create(0.4f, 40.f), 2.f); }},
        {"Ease", [] { return EaseSineInOut::create(MoveBy::create(0.3f, {9, 9})); }},
    };
    const NodeState s0 = initialState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiniteTimeAction* a = c.make();
        // Kept across frames: the pool drains every frame.
        RefPtr<FiniteTimeAction> r(a->reverse());
        // Reverse may return null for actions that cannot be undone, so this guards the uses
        // below.
        ASSERT_TRUE(r);
        EXPECT_FLOAT_EQ(r->getDuration(), a->getDuration());
        RefPtr<FiniteTimeAction> copy(a->clone());
        // Both pointers have the base type, but typeid of a polymorphic object gives the real one,
        // so a clone that came back as a plainer class is caught.
        EXPECT_EQ(typeid(*copy), typeid(*a));

        Node* n = addNode();
        s0.applyTo(n);
        n->runAction(a);
        framesUntilIdle(n);
        // The state after the forward run serves twice: the reverse starts from it, and the clone
        // has to reach it.
        const NodeState after = NodeState::of(n);
        n->runAction(r.get());
        framesUntilIdle(n);
        expectState(NodeState::of(n), s0, 1e-3f, "reverse");

        Node* m = addNode();
        s0.applyTo(m);
        m->runAction(copy.get());
        framesUntilIdle(m);
        // Exact, because the clone does the same arithmetic from the same start. The reverse above
        // gets a tolerance, since adding and then subtracting floats need not cancel out.
        expectState(NodeState::of(m), after, 0.f, "clone");
        n->removeFromParent();
        m->removeFromParent();
    }
}

// A To form learns its starting point only when it runs, so there is nothing to build a reverse
// from beforehand. One such part makes the whole sequence irreversible.
TEST_F(ActionsTest, ToFormsWithoutAReverseSayNull) {
    EXPECT_EQ(MoveTo::create(1, {1, 1})->reverse(), nullptr);
    EXPECT_EQ(JumpTo::create(1, {1, 1}, 3, 1)->reverse(), nullptr);
    EXPECT_EQ(BezierTo::create(1, BezierConfig{})->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(MoveBy::create(1, {1, 1}), MoveTo::create(1, {1, 1}))->reverse(), nullptr);
}

TEST_F(ActionsTest, ReusedActionRestartsFromTheNewState) {
    Node* n = addNode();
    auto* seq = Sequence::create(MoveBy::create(0.2f, {10, 0}), CallFunc::create([] {}));
    // Keeps the sequence alive between the two runs, when no node holds it and the pool has been
    // drained.
    RefPtr<Sequence> keep(seq);
    n->runAction(seq);
    framesUntilIdle(n);
    n->runAction(seq);
    framesUntilIdle(n);
    // The second run starts at 10 and adds another 10; reusing the start of the first run would
    // end at 10.
    EXPECT_NEAR(n->getPositionX(), 20.f, 1e-4f);
}

TEST_F(ActionsTest, RepeatedRunsEndAtTheirOwnTimes) {
    struct Case {
        unsigned times;
        float delay;
    };
    for (const Case c : {Case{5, 0.1f}, Case{3, 0.25f}, Case{4, 0.5f}}) {
        SCOPED_TRACE(std::to_string(c.times) + " x " + std::to_string(c.delay));
        Node* n = addNode();
        std::vector<int> firedAt;
        // Declared outside the loop because the callback reads it by reference: during a frame it
        // holds that frame's number, counted from 1.
        int frame = 0;
        n->runAction(Repeat::create(
            Sequence::create(DelayTime::create(c.delay), CallFunc::create([&] { firedAt.push_back(frame); })), c.times));
        for (frame = 1; frame <= 200; ++frame) frames(1);
        std::vector<int> expected;
        // Each end is worked out from the start and not from the round before, so rounding does
        // not pile up: five rounds of 0.1 s end at frames 6, 12, 18, 24 and 30.
        for (unsigned k = 1; k <= c.times; ++k) expected.push_back(framesFor(c.delay * float(k)));
        EXPECT_EQ(firedAt, expected);
        n->removeFromParent();
    }
    // A repeated move is part-way through its second run after one and a half runs.
    Node* m = addNode();
    // 45 frames are 0.75 s: one full round of 10 units and half of the second.
    m->runAction(Repeat::create(MoveBy::create(0.5f, {10, 0}), 3));
    frames(45);
    EXPECT_NEAR(m->getPositionX(), 15.f, 1e-3f);
}

TEST_F(ActionsTest, ReversedPathsRetraceTheForwardPath) {
    struct Case {
        std::string name;
        std::function<FiniteTimeAction*()> make;
    };
    // Every case lasts 0.5 s, exactly the 30 frames recorded below. CardinalSplineTo can be
    // reversed because its list includes its first point, which is also where the new node stands.
    const std::vector<Case> cases = {
        {"MoveBy", [] { return MoveBy::create(0.5f, {40, -10}); }},
        {"JumpBy", [] { return JumpBy::create(0.5f, {40, 10}, 25, 3); }},
        {"BezierBy", [] { return BezierBy::create(0.5f, BezierConfig{{0, 60}, {10, 80}, {60, 10}}); }},
        {"CardinalSplineBy", [] { return CardinalSplineBy::create(0.5f, {{0, 0}, {10, 30}, {40, 35}, {60, -5}}, 0.2f); }},
        {"CatmullRomBy", [] { return CatmullRomBy::create(0.5f, {{0, 0}, {10, 30}, {40, 35}, {60, -5}}); }},
        {"CardinalSplineTo", [] { return CardinalSplineTo::create(0.5f, {{0, 0}, {10, 30}, {40, 35}, {60, -5}}, 0.7f); }},
        {"Sequence", [] { return Sequence::create(MoveBy::create(0.2f, {20, 0}), BezierBy::create(0.3f, {{0, 10}, {10, 20}, {5, 30}})); }},
        {"Spawn", [] { return Spawn::create(MoveBy::create(0.2f, {20, 0}), JumpBy::create(0.5f, {0, 30}, 10, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiniteTimeAction* a = c.make();
        RefPtr<FiniteTimeAction> r(a->reverse());
        ASSERT_TRUE(r);
        Node* n = addNode();
        // Begins with the starting position, so index k is the position after k frames and the
        // list ends up with 31 entries.
        std::vector<Vec2> forward{n->getPosition()};
        n->runAction(a);
        for (int i = 0; i < 30; ++i) {
            frames(1);
            forward.push_back(n->getPosition());
        }
        n->runAction(r.get());
        for (int i = 1; i <= 30; ++i) {
            frames(1);
            // Frame i of the way back matches frame 30 - i of the way out: the first is compared
            // with entry 29, the last with the start.
            EXPECT_NEAR(n->getPositionX(), forward[30 - i].x, 1e-3f) << i;
            EXPECT_NEAR(n->getPositionY(), forward[30 - i].y, 1e-3f) << i;
        }
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, StoppingAWrapperStopsTheActionInside) {
    // A stopped Blink shows its node again, however deep it is wrapped.
    struct Case {
        std::string name;
        std::function<Action*(ActionInterval*)> wrap;
        // ReverseTime plays the blink backwards, so its hidden half comes last, after frame 30;
        // hence 40 in that row.
        int hiddenAfter = 6; // frames until the blink is in its hidden half
    };
    const std::vector<Case> cases = {
        {"plain", [](ActionInterval* b) { return b; }},
        {"Sequence", [](ActionInterval* b) { return Sequence::create(CallFunc::create([] {}), b, DelayTime::create(1)); }},
        {"Spawn", [](ActionInterval* b) { return Spawn::create(DelayTime::create(0.1f), b, DelayTime::create(2)); }},
        {"Repeat", [](ActionInterval* b) { return Repeat::create(b, 3); }},
        {"RepeatForever", [](ActionInterval* b) { return RepeatForever::create(b); }},
        {"Speed", [](ActionInterval* b) { return Speed::create(b, 0.5f); }},
        {"ReverseTime", [](ActionInterval* b) { return ReverseTime::create(b); }, 40},
        {"EaseSineIn", [](ActionInterval* b) { return EaseSineIn::create(b); }},
        {"EaseIn", [](ActionInterval* b) { return EaseIn::create(b, 2); }},
        {"EaseElasticIn", [](ActionInterval* b) { return EaseElasticIn::create(b); }},
        {"nested", [](ActionInterval* b) { return RepeatForever::create(Sequence::create(EaseBackIn::create(Speed::create(b, 2)))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        // Keeps the outermost action, the only one the node knows. Stopping it has to reach the
        // blink through every layer.
        Action* a = n->runAction(c.wrap(Blink::create(1.f, 1)));
        frames(c.hiddenAfter);
        // Must hold before the stop, or the check after it would pass without the blink having
        // restored anything.
        ASSERT_FALSE(n->isVisible()); // the first half of the blink
        n->stopAction(a);
        EXPECT_TRUE(n->isVisible());
        n->removeFromParent();
    }
}
