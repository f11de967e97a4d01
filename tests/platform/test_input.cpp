/*
 * Feeds touches, keys and typed text straight into the Director's EventDispatcher and checks which
 * listeners are called, in what order and with what data. The fixture starts each test from a
 * purged Director running one empty scene, and the tests attach listeners to nodes and play a
 * short gesture. The listen helper writes entries such as "high:began0" into a shared log, so one
 * vector comparison proves both who was called and who was left out. A finger's begin has to come
 * before its moves and end, since the answer to the begin decides who hears the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

struct InputTest : ::testing::Test {
    Scene* scene = nullptr;
    EventDispatcher* input = nullptr;
    std::vector<std::string> log;
    // The Director is a process-wide singleton, so it is purged before the new scene starts as
    // well as after the test; state left by an earlier test cannot leak in.
    void SetUp() override {
        Director::getInstance()->purge();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        input = Director::getInstance()->getEventDispatcher();
    }
    void TearDown() override { Director::getInstance()->purge(); }

    // A node at z with a listener that records its phases and claims when asked.
    EventListenerTouchOneByOne* listen(Node* parent, int z, const std::string& name, bool claim, bool swallow) {
        Node* n = Node::create();
        parent->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Name and claim are captured by value because the callback outlives this call. The
        // returned claim decides whether this listener gets the later moves and the end of that
        // finger.
        l->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            log.push_back(name + ":began" + std::to_string(t->getId()));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) { log.push_back(name + ":moved" + std::to_string(t->getId())); };
        l->onTouchEnded = [this, name](Touch* t, Event*) { log.push_back(name + ":ended" + std::to_string(t->getId())); };
        // Priority comes from the node's place in the scene, not from the order of registration,
        // which is why tests can call listen in any z order.
        input->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }
};

} // namespace

// The z values 5, 3, 1 give the asking order high, mid, low. High claims and swallows finger 0, so
// mid and low do not even see the begin.
TEST_F(InputTest, FrontmostNodeIsAskedFirstAndSwallowingStopsTheRest) {
    listen(scene, 1, "low", true, false);
    listen(scene, 5, "high", true, true);
    listen(scene, 3, "mid", false, false);
    input->touchBegan(0, {10, 10});
    input->touchMoved(0, {12, 10});
    input->touchEnded(0, {14, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"high:began0", "high:moved0", "high:ended0"}));
}

// Same z values, but nobody swallows: all three are asked, mid declines, and only high and low get
// the move and the end, still front to back.
TEST_F(InputTest, WithoutSwallowingEveryListenerIsAskedAndOnlyClaimersFollowTheFinger) {
    listen(scene, 1, "low", true, false);
    listen(scene, 5, "high", true, false);
    listen(scene, 3, "mid", false, false);
    input->touchBegan(0, {10, 10});
    input->touchMoved(0, {12, 10});
    input->touchEnded(0, {14, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"high:began0", "mid:began0", "low:began0", "high:moved0", "low:moved0",
                                             "high:ended0", "low:ended0"}));
}

// Asking order is the reverse of drawing order. Cover (3) comes before the whole subtree at z 2,
// and inside that subtree the child at 1 comes first, then the parent itself, then the child at
// -1, which is drawn behind its parent.
TEST_F(InputTest, OrderFollowsTheSceneGraphIncludingNegativeZChildren) {
    // A parent at z 2 with a child below it (z -1) and one above (z 1); a sibling at z 3 covers all.
    Node* parent = Node::create();
    scene->addChild(parent, 2);
    listen(parent, -1, "below", false, false);
    listen(parent, 1, "above", false, false);
    auto* self = EventListenerTouchOneByOne::create();
    self->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("parent");
        return false;
    };
    input->addEventListenerWithSceneGraphPriority(self, parent);
    listen(scene, 3, "cover", false, false);
    input->touchBegan(0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"cover:began0", "above:began0", "parent", "below:began0"}));
}

// The first tap reaches window and board; after the switch the same tap stops at the window.
TEST_F(InputTest, SwallowingCanBeSwitchedWhileAWindowIsShown) {
    listen(scene, 1, "board", true, false);
    auto* window = listen(scene, 9, "window", true, false);
    input->touchBegan(0, {1, 1});
    input->touchEnded(0, {1, 1});
    // Changed between two gestures on a listener that is already registered: the next begin must
    // read the new value without registering again.
    window->setSwallowTouches(true);
    input->touchBegan(0, {1, 1});
    input->touchEnded(0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"window:began0", "board:began0", "window:ended0", "board:ended0",
                                             "window:began0", "window:ended0"}));
}

// Two fingers overlap, and each event carries the id of its own finger. Finger 0 ends while finger
// 1 is still down, and the count returns to zero only if both claims are dropped.
TEST_F(InputTest, FingersAreTrackedSeparately) {
    listen(scene, 1, "a", true, false);
    input->touchBegan(0, {1, 1});
    input->touchBegan(1, {5, 5});
    input->touchMoved(1, {6, 6});
    input->touchEnded(0, {1, 1});
    input->touchEnded(1, {6, 6});
    EXPECT_EQ(log, (std::vector<std::string>{"a:began0", "a:began1", "a:moved1", "a:ended0", "a:ended1"}));
    EXPECT_EQ(input->getActiveTouchCount(), 0u);
}

TEST_F(InputTest, TouchReportsLocationsInScreenAndNodeSpace) {
    Node* n = Node::create();
    n->setPosition(100, 200);
    n->setScale(2);
    scene->addChild(n);
    // Written by the move callback and read after the dispatch, so the checks below see the values
    // of the last move.
    Vec2 world, local, view, start, delta;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        world = t->getLocation();
        local = n->convertToNodeSpace(t->getLocation());
        view = t->getLocationInView();
        start = t->getStartLocation();
        delta = t->getDelta();
    };
    input->addEventListenerWithSceneGraphPriority(l, n);
    input->touchBegan(0, {110, 220});
    input->touchMoved(0, {120, 240});
    EXPECT_EQ(world, Vec2(120, 240));
    // Node space undoes position, then scale: (120 - 100, 240 - 200) / 2 = (10, 20).
    EXPECT_EQ(local, Vec2(10, 20));
    // View coordinates count y from the top, so y is the visible height minus 240 while x stays
    // the same.
    EXPECT_EQ(view, Vec2(120, Director::getInstance()->getVisibleSize().height - 240));
    EXPECT_EQ(start, Vec2(110, 220));
    // Delta is the step from the previous point: (120 - 110, 240 - 220).
    EXPECT_EQ(delta, Vec2(10, 20));
}

// Both listeners would claim the finger if asked. One sits on a node that was never added to the
// scene, the other on a node in the scene that is paused.
TEST_F(InputTest, ListenersOfNodesOutsideTheRunningSceneOrPausedGetNothing) {
    Node* detached = Node::create();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("detached");
        return true;
    };
    input->addEventListenerWithSceneGraphPriority(l, detached);
    auto* paused = listen(scene, 1, "paused", true, false);
    paused->getSceneGraphNode()->pause();
    input->touchBegan(0, {1, 1});
    input->touchEnded(0, {1, 1});
    EXPECT_TRUE(log.empty());
}

// The front listener removes its own node and still claims the finger. The dispatcher must go on
// to the listener at z -5, and the later end must cope with a claimer whose node is gone.
TEST_F(InputTest, RemovingTheListenerNodeDuringDispatchIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        n->removeFromParent();
        return true;
    };
    input->addEventListenerWithSceneGraphPriority(l, n);
    listen(scene, -5, "under", true, false);
    input->touchBegan(0, {1, 1});
    Director::getInstance()->mainLoop(1.f / 60, false); // the removed node dies here
    input->touchEnded(0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"under:began0", "under:ended0"}));
}

TEST_F(InputTest, BackKeyReachesKeyboardListeners) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<KeyCode> released;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode c, Event*) { released.push_back(c); };
    input->addEventListenerWithSceneGraphPriority(k, n);
    // The listener has no press callback, so this also checks that an unset callback is passed
    // over.
    input->keyPressed(KeyCode::Back);
    input->keyReleased(KeyCode::Back);
    EXPECT_EQ(released, std::vector<KeyCode>{KeyCode::Back});
}

TEST_F(InputTest, TypedTextGoesFrontToBackUntilAListenerStopsIt) {
    Node* under = Node::create();
    Node* over = Node::create();
    scene->addChild(under, 1);
    scene->addChild(over, 2);
    std::vector<std::string> got;
    bool stop = false;
    auto* low = EventListenerKeyboard::create();
    low->onTextInput = [&](const std::string& t, Event*) { got.push_back("under:" + t); };
    auto* high = EventListenerKeyboard::create();
    high->onTextInput = [&](const std::string& t, Event* e) {
        got.push_back("over:" + t);
        if (stop) e->stopPropagation();
    };
    input->addEventListenerWithSceneGraphPriority(low, under);
    input->addEventListenerWithSceneGraphPriority(high, over);
    // The two escaped bytes form one UTF-8 character, and the text must arrive whole in a single
    // call.
    input->textInput("a\xC3\xA9");
    // Empty text must not reach the listeners: it leaves no entry in the expected list.
    input->textInput("");
    stop = true;
    // With stop set, the front listener ends the dispatch after logging, so there is no "under:b".
    input->textInput("b");
    EXPECT_EQ(got, (std::vector<std::string>{"over:a\xC3\xA9", "under:a\xC3\xA9", "over:b"}));
    EXPECT_FALSE(input->isTextEditing());
    input->setTextEditing(true);
    EXPECT_TRUE(input->isTextEditing());
    input->setTextEditing(false);
}
