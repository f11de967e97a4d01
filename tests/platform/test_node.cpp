/*
 * Checks the scene tree itself: child order, lookup, coordinate conversion, inherited opacity and
 * colour, and the running state. Most tests build a small tree of loose nodes and compare results
 * worked out by hand, without any frame being run. Only the enter and exit test needs a running
 * scene, but the fixture purges the Director around each test all the same. Positions are in a
 * space where y grows upwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Director.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {
struct NodeTest : ::testing::Test {
    void SetUp() override { Director::getInstance()->purge(); }
    void TearDown() override { Director::getInstance()->purge(); }
};

// Compares with a tolerance, because rotation and the inverse transform leave rounding errors in
// floats.
void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << "x";
    EXPECT_NEAR(a.y, b.y, 1e-3) << "y";
}
} // namespace

TEST_F(NodeTest, ChildrenKeepZOrderAndArrivalOrderForEqualZ) {
    Node* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* e = Node::create();
    p->addChild(a, 2);
    p->addChild(b, 1);
    p->addChild(c, 2);
    p->addChild(e, -1);
    // Sorted by z (-1, 1, 2, 2); a stands before c because it was added first.
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{e, b, a, c}));
    // Reordering to the same z is not a no-op: it counts as a new arrival.
    p->reorderChild(a, 2); // goes after c now
    EXPECT_EQ(p->getChildren(), (std::vector<Node*>{e, b, c, a}));
    // Setting z on the child must also re-sort the parent's list, here from 1 to 5, which moves b
    // to the end.
    b->setLocalZOrder(5);
    EXPECT_EQ(p->getChildren().back(), b);
}

TEST_F(NodeTest, TagsAndNames) {
    Node* p = Node::create();
    Node* a = Node::create();
    p->addChild(a, 0, 7);
    Node* b = Node::create();
    p->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(p->getChildByTag(7), a);
    EXPECT_EQ(p->getChildByName("bee"), b);
    EXPECT_EQ(p->getChildByTag(8), nullptr);
    p->removeChildByTag(7);
    EXPECT_EQ(p->getChildrenCount(), 1u);
}

// In the third case the local point (10, 20) lies (5, 10) from the anchor point; scaled by 2 and 3
// that is (10, 30), and adding the position gives (110, 80).
TEST_F(NodeTest, TransformsFollowAnchorScaleAndClockwiseRotation) {
    struct Case {
        Vec2 pos, anchor;
        Size size;
        float sx, sy, rot;
        Vec2 local, world;
    };
    const Case cases[] = {
        {{100, 50}, {0, 0}, {10, 10}, 1, 1, 0, {0, 0}, {100, 50}},
        {{100, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, {5, 10}, {100, 50}},
        {{100, 50}, {0.5f, 0.5f}, {10, 20}, 2, 3, 0, {10, 20}, {110, 80}},
        // 90 degrees clockwise: +x of the node points down on screen.
        {{0, 0}, {0, 0}, {0, 0}, 1, 1, 90, {10, 0}, {0, -10}},
        {{0, 0}, {0, 0}, {0, 0}, 1, 1, 90, {0, 10}, {10, 0}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.pos);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        expectNear(n->convertToWorldSpace(c.local), c.world);
        // The way back must undo the same transform, so each case checks both directions.
        expectNear(n->convertToNodeSpace(c.world), c.local);
    }
}

TEST_F(NodeTest, NestedConversionAndBoundingBox) {
    Node* parent = Node::create();
    parent->setPosition(200, 300);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);
    // The anchor point lies at (10, 10) in the parent, which gives 200 + 10 * 2 = 220 and 300 + 10
    // * 2 = 320.
    expectNear(child->convertToWorldSpaceAR(Vec2::ZERO), Vec2(220, 320));
    Rect bb = child->getBoundingBox();
    // The box is in the parent's space, so the parent's scale plays no part: 10 - 40 / 2 = -10 and
    // 10 - 20 / 2 = 0.
    EXPECT_EQ(bb, Rect(-10, 0, 40, 20));
}

// A Layer ignores its anchor point for placement, so local (0, 0) lands exactly on its position
// whatever its size.
TEST_F(NodeTest, IgnoredAnchorPlacesTheBottomLeftCorner) {
    Layer* l = Layer::create();
    l->setPosition(10, 20);
    expectNear(l->convertToWorldSpace(Vec2::ZERO), Vec2(10, 20));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereEnabled) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setOpacity(128);
    mid->setOpacity(255);
    leaf->setOpacity(200);
    // The flag belongs to the parent that passes its value down. Nothing is enabled yet, so the
    // leaf shows its own 200.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 200);
    mid->setCascadeOpacityEnabled(true);
    mid->setOpacity(102);
    // Integer division: 200 * 102 / 255 = 80.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 200 * 102 / 255);
    root->setCascadeOpacityEnabled(true);
    // The products are truncated level by level, from the leaf upwards: 80 * 128 / 255 = 40.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 200 * 102 / 255 * 128 / 255);
    mid->setCascadeColorEnabled(true);
    mid->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    Scene* s = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    a->addChild(b);
    s->addChild(a);
    EXPECT_FALSE(b->isRunning());
    Director::getInstance()->runWithScene(s);
    EXPECT_TRUE(b->isRunning());
    // Removal drops the parent's reference, so a is held here until the scene owns it again.
    a->retain();
    a->removeFromParentAndCleanup(false);
    EXPECT_FALSE(b->isRunning());
    // Adding to a scene that already runs must start the whole subtree at once, including b, which
    // was not touched itself.
    s->addChild(a);
    a->release();
    EXPECT_TRUE(b->isRunning());
}

TEST_F(NodeTest, AnAncestorCannotBecomeAChild) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    // Would close a cycle in which each node owns the next, so the call must leave both nodes as
    // they were.
    leaf->addChild(root);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(leaf->getChildrenCount(), 0u);
    // An unrelated node still can be added.
    Node* other = Node::create();
    leaf->addChild(other);
    EXPECT_EQ(other->getParent(), leaf);
}
