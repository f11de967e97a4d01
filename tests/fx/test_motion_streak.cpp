#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FxFixture.h"
#include "platform/core/Image.h"
#include "platform/nodes/MotionStreak.h"

using namespace platform;

namespace {

struct StreakTest : FxTest {
    std::string texturePath;
    void SetUp() override {
        FxTest::SetUp();
        texturePath = dir + "/tail.png";
        Image img(4, 16, 0xFFFFFFFFu);
        ASSERT_TRUE(img.savePng(texturePath));
    }
    MotionStreak* make(float fade, float minSeg, float stroke = 10) {
        MotionStreak* s = MotionStreak::create(fade, minSeg, stroke, Color3B::WHITE, texturePath);
        EXPECT_NE(s, nullptr);
        if (s) scene->addChild(s);
        return s;
    }
};

// Drives the base update in several smaller steps per frame, like a smoothing wrapper does.
class SubSteppedStreak : public MotionStreak {
public:
    static SubSteppedStreak* create(float fade, float minSeg, float stroke, Texture* tex, int steps) {
        auto* s = new SubSteppedStreak();
        s->steps_ = steps;
        if (!s->init(fade, minSeg, stroke, Color3B::WHITE, tex)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void setSteps(int steps) { steps_ = steps; }
    void update(float dt) override {
        for (int i = 0; i < steps_; ++i) MotionStreak::update(dt / float(steps_));
    }

private:
    int steps_ = 1;
};

} // namespace

TEST_F(StreakTest, AddsAPointOnlyAfterMovingTheMinimumSegment) {
    struct Case {
        std::vector<Vec2> heads; // one head per frame
        std::size_t points;
    };
    const Case cases[] = {
        {{{0, 0}}, 1},
        {{{0, 0}, {3, 0}, {6, 0}, {9, 0}}, 1},            // never 10 from the last point
        {{{0, 0}, {6, 0}, {12, 0}}, 2},                   // 12 from the first point
        {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 4},         // exactly the minimum each time
        {{{0, 0}, {0, 11}, {0, 12}, {0, 22}, {8, 22}}, 3}, // 11, then 1, then 11 from (0, 11)
    };
    for (const Case& c : cases) {
        MotionStreak* s = make(5, 10);
        for (const Vec2& h : c.heads) {
            s->setPosition(h);
            advance(1.f / 60);
        }
        EXPECT_EQ(s->getPointCount(), c.points) << c.heads.size();
        s->removeFromParent();
    }
}

TEST_F(StreakTest, PointsVanishAfterTheFadeTime) {
    MotionStreak* s = make(0.5f, 1);
    for (int i = 0; i < 10; ++i) {
        s->setPosition(float(i * 10), 0);
        advance(0.1f, 0.1f);
    }
    // Heads given at t = 0.1 .. 1.0; points younger than 0.5 s remain.
    ASSERT_EQ(s->getPointCount(), 5u);
    EXPECT_EQ(s->getPoint(0), Vec2(50, 0));
    EXPECT_NEAR(s->getPointAge(0), 0.4f, 1e-4);
    EXPECT_NEAR(s->getPointAge(4), 0.f, 1e-6);
    advance(0.45f, 0.05f);
    EXPECT_EQ(s->getPointCount(), 1u); // only the still head's point, 0.45 s old
    advance(0.1f, 0.05f);
    // The head has not moved: its old point is gone and a fresh one is added at once.
    ASSERT_EQ(s->getPointCount(), 1u);
    EXPECT_LT(s->getPointAge(0), 0.06f);
}

TEST_F(StreakTest, SetPositionMovesTheHeadNotTheNode) {
    MotionStreak* s = make(1, 1);
    Node* child = Node::create();
    child->setPosition(5, 5);
    s->addChild(child);
    const Vec2 childWorld = child->convertToWorldSpace(Vec2::ZERO);
    EXPECT_FALSE(s->isStartingPositionInitialized());

    struct Move {
        int kind; // 0 point, 1 x/y pair, 2 x only, 3 y only
        float x, y;
        Vec2 head;
    };
    const Move moves[] = {{0, 40, 60, {40, 60}}, {1, 70, 80, {70, 80}}, {2, 90, 0, {90, 80}}, {3, 0, 15, {90, 15}}};
    for (const Move& m : moves) {
        Node* asNode = s;
        switch (m.kind) {
        case 0: asNode->setPosition(Vec2(m.x, m.y)); break;
        case 1: asNode->setPosition(m.x, m.y); break;
        case 2: asNode->setPositionX(m.x); break;
        case 3: asNode->setPositionY(m.y); break;
        }
        EXPECT_TRUE(s->isStartingPositionInitialized());
        EXPECT_EQ(asNode->getPosition(), m.head);
        EXPECT_EQ(s->getHeadPosition(), m.head);
        advance(1.f / 60);
        EXPECT_EQ(s->getPoint(s->getPointCount() - 1), m.head);
    }

    // The node keeps the place it had at creation: its child is still where it was, and is drawn there.
    EXPECT_EQ(child->convertToWorldSpace(Vec2::ZERO), childWorld);
    renderer.beginFrame({});
    s->visit(renderer, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    renderer.endFrame();
    EXPECT_EQ(renderer.getTriangleCount(), 2 * 3);
    struct Probe : Node {
        Vec2 drawnAt;
        void draw(Renderer&, const AffineTransform& t, const Color4B&) override { drawnAt = t.apply(Vec2::ZERO); }
    };
    auto* probe = new Probe();
    probe->autorelease();
    probe->setPosition(5, 5);
    s->addChild(probe);
    s->visit(renderer, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    EXPECT_EQ(probe->drawnAt, childWorld);
}

TEST_F(StreakTest, SeveralSmallStepsAgeLikeOneLargeStep) {
    Texture* tex = TextureCache::getInstance()->addImage(texturePath);
    ASSERT_NE(tex, nullptr);
    // Two streaks with the same history, one frame update each; then one keeps whole frames and
    // the other splits every frame into three sub-steps.
    SubSteppedStreak* whole = SubSteppedStreak::create(0.23f, 1, 8, tex, 1);
    SubSteppedStreak* split = SubSteppedStreak::create(0.23f, 1, 8, tex, 1);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(split, nullptr);
    scene->addChild(whole);
    scene->addChild(split);
    for (int frame = 0; frame < 6; ++frame) {
        for (MotionStreak* s : {static_cast<MotionStreak*>(whole), static_cast<MotionStreak*>(split)})
            s->setPosition(float(frame * 5), float(frame % 3));
        advance(1.f / 20, 1.f / 20);
    }
    ASSERT_EQ(whole->getPointCount(), 5u); // ages 0, 0.05 .. 0.2
    split->setSteps(3);
    auto ages = [](const MotionStreak* s) {
        std::vector<float> a;
        for (std::size_t i = 0; i < s->getPointCount(); ++i) a.push_back(s->getPointAge(i));
        return a;
    };
    for (int frame = 0; frame < 3; ++frame) {
        advance(1.f / 20, 1.f / 20);
        const std::vector<float> a = ages(whole), b = ages(split);
        ASSERT_EQ(a.size(), b.size()) << frame;
        ASSERT_EQ(a.size(), 4u - frame) << frame; // the oldest point passes the fade time each frame
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5) << frame << " " << i;
    }
}

TEST_F(StreakTest, MissingTextureGivesNoStreakAndIsReported) {
    EXPECT_EQ(MotionStreak::create(0.2f, 1, 10, Color3B::WHITE, "Motion Streak/no_such_tail.png"), nullptr);
    EXPECT_TRUE(reported("Motion Streak/no_such_tail.png"));
    EXPECT_EQ(MotionStreak::create(0.2f, 1, 10, Color3B::WHITE, static_cast<Texture*>(nullptr)), nullptr);
}

TEST_F(StreakTest, RibbonFadesWithAgeAndFollowsTheNodeColour) {
    MotionStreak* s = make(1, 1, 10);
    s->setColor(Color3B(255, 0, 0));
    for (int i = 0; i < 4; ++i) {
        s->setPosition(float(i * 20), 0);
        advance(0.25f, 0.25f);
    }
    ASSERT_EQ(s->getPointCount(), 4u);
    struct Capture : NullRenderer {
        std::vector<Vertex> verts;
        BlendMode blend = BlendMode::None;
        Texture* tex = nullptr;
        void drawTriangles(Texture* t, const Vertex* v, int n, const int* i, int ni, BlendMode b) override {
            verts.assign(v, v + n);
            tex = t;
            blend = b;
            NullRenderer::drawTriangles(t, v, n, i, ni, b);
        }
    } cap;
    s->setOpacity(128);
    s->visit(cap, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    ASSERT_EQ(cap.verts.size(), 8u);
    EXPECT_EQ(cap.tex, s->getTexture());
    EXPECT_EQ(cap.blend, BlendMode::Alpha);
    // Oldest point 0.75 s old of 1 s: a quarter of the opacity left; the newest keeps it all.
    EXPECT_NEAR(cap.verts[0].color.a, 32, 1);
    EXPECT_NEAR(cap.verts[7].color.a, 128, 1);
    EXPECT_EQ(cap.verts[0].color.r, 255);
    EXPECT_EQ(cap.verts[0].color.g, 0);
    // Ribbon width is the stroke, across a horizontal path.
    EXPECT_NEAR(cap.verts[2].pos.distance(cap.verts[3].pos), 10, 1e-3);
    EXPECT_NEAR(cap.verts[2].pos.x, 20, 1e-3);
    // u runs across the ribbon.
    EXPECT_EQ(cap.verts[2].u, 0.f);
    EXPECT_EQ(cap.verts[3].u, 1.f);

    s->reset();
    EXPECT_EQ(s->getPointCount(), 0u);
    cap.verts.clear();
    s->visit(cap, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
    EXPECT_TRUE(cap.verts.empty());
}
