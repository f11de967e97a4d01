/*
 * Renders small scenes of nine-part sprites, drawing nodes and clipping nodes and checks the
 * pixels that come back. A test adds nodes to the fixture's scene, calls frame() to draw and read
 * the picture, then probes single pixels with at() and measures areas with litIn(). An exact area
 * together with probes on both sides of an edge fixes where a shape lies and how big it is.
 * Coordinates are world points with y growing upwards, so the top row of a source picture shows up
 * at the largest y. Where an animation matters, the test steps the director's main loop itself, so
 * elapsed time does not depend on the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RenderFixture.h"
#include "platform/core/Action.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

// Colours are packed with red in the top byte and alpha in the lowest. Black therefore carries
// alpha 0xFF and is not zero, which matters because litIn() compares whole pixels with it.
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Scales its target along x from one value to another (stands in for the game's scale actions).
class ScaleBetween : public ActionInterval {
public:
    // The arguments come in the order in which clone() hands over duration_, from_ and to_, so the
    // two must change together.
    bool init(float duration, float from, float to) {
        from_ = from;
        to_ = to;
        return initWithDuration(duration);
    }
    // Linear in t: from 0 to 0.5, t = 0.5 gives 0.25. Only scale x is written, so the target keeps
    // its scale y.
    void update(float t) override { target_->setScaleX(from_ + (to_ - from_) * t); }
    ScaleBetween* clone() const override { return makeAutoreleased<ScaleBetween>(duration_, from_, to_); }

private:
    float from_ = 1, to_ = 1;
};

using ShapesTest = RenderTest;

// Counts lit (not black) pixels inside the world rectangle [x0, x1) × [y0, y1).
int litIn(const Image& img, int x0, int y0, int x1, int y1) {
    // Each comparison adds 0 or 1. The half-open ranges let a fully lit w × h rectangle count
    // exactly w * h, and even a faint pixel counts as lit. Nothing is clamped here, so callers
    // keep the rectangle inside the frame.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += RenderTest::at(img, x, y) != kBlack;
    return n;
}

} // namespace

// ---------------------------------------------------------------- nine-part sprite

TEST_F(ShapesTest, NinePartCornersKeepTheirSizeWhenStretched) {
    // 30 × 30: 10-pixel corners red, edges green, centre blue.
    Image pic(30, 30, kBlue);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // A pixel in an outer band on both axes is a corner, on one axis an edge: (5, 15) has
            // edgeX only and turns green, (15, 15) has neither and stays blue.
            const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            if (edgeX && edgeY)
                pic.setPixel(x, y, kRed);
            else if (edgeX || edgeY)
                pic.setPixel(x, y, kGreen);
        }
    writePicture("panel.png", pic);
    struct Case {
        Rect insets;
        const char* what;
    };
    // An empty rectangle selects the middle third, and 30 / 3 = 10 gives the same insets as the
    // explicit case. That is why one table of probes serves both.
    const Case cases[] = {{Rect(10, 10, 10, 10), "explicit"}, {Rect(), "middle third"}};
    for (const Case& c : cases) {
        scene->removeAllChildren();
        Scale9Sprite* s = Scale9Sprite::create("panel.png", c.insets);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
        s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        s->setPosition(5, 20);
        s->setPreferredSize(Size(90, 60));
        EXPECT_EQ(s->getContentSize(), Size(90, 60));
        scene->addChild(s);
        Image img = frame();
        // All nine parts come from one texture and so must go out in a single batch.
        EXPECT_EQ(renderer->getDrawCallCount(), 1) << c.what;
        // Node x 0..90 at world 5..95, y 0..60 at world 20..80. Corners are 10 × 10.
        struct Probe {
            int x, y;
            uint32_t colour;
        };
        // Probes sit on both sides of the part borders. The left corners cover x 5..14 and the
        // right ones 85..94, so (14, 29) is the last red pixel and its neighbours (15, 29) and
        // (14, 30) are already green. The last row lies one pixel outside each side.
        const Probe probes[] = {
            {5, 20, kRed},    {14, 29, kRed},   {15, 29, kGreen}, {14, 30, kGreen}, {94, 79, kRed},
            {85, 70, kRed},   {84, 70, kGreen}, {85, 69, kGreen}, {94, 20, kRed},   {5, 79, kRed},
            {50, 25, kGreen}, {8, 50, kGreen},  {15, 30, kBlue},  {84, 69, kBlue},  {50, 50, kBlue},
            {4, 50, kBlack},  {95, 50, kBlack}, {50, 19, kBlack}, {50, 80, kBlack},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(at(img, p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(ShapesTest, NinePartFromAFrameNameAndMissingOnesReported) {
    Image pic(9, 9, kWhite);
    Texture* tex = TextureCache::getInstance()->addImage(pic, "white9");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 9, 9)), "Box.png");
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("Box.png", Rect(3, 3, 3, 3));
    ASSERT_NE(s, nullptr);
    s->setContentSize(Size(40, 20));
    // The anchor is left at the centre, so the 40 × 20 box spans x 30..70 and y 40..60. The two
    // colour probes below are its opposite inner corners.
    s->setPosition(50, 50);
    // The node colour multiplies the texture, so white pixels become pure blue.
    s->setColor(Color3B(0, 0, 255));
    scene->addChild(s);
    Image img = frame();
    EXPECT_EQ(litIn(img, 0, 0, W, H), 40 * 20);
    EXPECT_EQ(at(img, 30, 40), kBlue);
    EXPECT_EQ(at(img, 69, 59), kBlue);
    auto* fu = FileUtils::getInstance();
    // Both factories return null and record the name they could not find; the list checked below
    // keeps the order of the calls.
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("NoBox.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::create("NoFile.png"), nullptr);
    EXPECT_EQ(fu->getMissing(), (std::vector<std::string>{"NoBox.png", "NoFile.png"}));
    // The list belongs to a shared instance, so it is emptied before the test ends.
    fu->clearMissing();
}

// ---------------------------------------------------------------- drawing node

TEST_F(ShapesTest, SolidRectangleFillsExactlyItsArea) {
    DrawNode* d = DrawNode::create();
    // The two points are opposite corners. With the node at (5, 5) the rectangle covers world x
    // 15..35 and y 25..30, and the probes take its first and last pixels.
    d->drawSolidRect(Vec2(10, 20), Vec2(30, 25), Color4F(1, 0, 0, 1));
    d->setPosition(5, 5);
    scene->addChild(d);
    Image img = frame();
    EXPECT_EQ(litIn(img, 0, 0, W, H), 20 * 5);
    EXPECT_EQ(at(img, 15, 25), kRed);
    EXPECT_EQ(at(img, 34, 29), kRed);
    EXPECT_EQ(at(img, 14, 25), kBlack);
    EXPECT_EQ(at(img, 15, 30), kBlack);
    // The bounds are in the node's own coordinates, so the position (5, 5) does not appear in
    // them.
    const Rect b = d->getDrawnBounds();
    EXPECT_EQ(b, Rect(10, 20, 20, 5));
}

TEST_F(ShapesTest, DotIsARoundDisc) {
    DrawNode* d = DrawNode::create();
    d->drawDot(Vec2(50, 50), 10, Color4F(0, 1, 0, 1));
    scene->addChild(d);
    Image img = frame();
    EXPECT_EQ(at(img, 50, 50), kGreen);
    EXPECT_EQ(at(img, 42, 50), kGreen);
    EXPECT_EQ(at(img, 50, 57), kGreen);
    // The corners of the enclosing square stay dark; the area is close to π r².
    EXPECT_EQ(at(img, 41, 41), kBlack);
    // The centre of this pixel is 8.5 away on each axis, about 12 from the middle of the disc and
    // so beyond the radius of 10.
    EXPECT_EQ(at(img, 58, 58), kBlack);
    EXPECT_EQ(at(img, 50, 61), kBlack);
    const int lit = litIn(img, 0, 0, W, H);
    EXPECT_NEAR(lit, 3.14159 * 100, 15);
    const Rect b = d->getDrawnBounds();
    // The left edge must be exact, while the top has a tolerance of 0.2, enough for a disc built
    // from straight pieces with no vertex right at the top.
    EXPECT_NEAR(b.getMinX(), 40, 1e-3);
    EXPECT_NEAR(b.getMaxY(), 60, 0.2);
}

TEST_F(ShapesTest, PolygonWithBorderAndColourOfTheNode) {
    DrawNode* d = DrawNode::create();
    const Vec2 square[4] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
    // The border width 2 reaches 2 points to each side of the outline, so the band is 4 thick. The
    // outer edge of the 20..60 square moves to 18..62, which gives the bounds of 44 × 44 below.
    d->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 2, Color4F(1, 0, 0, 1));
    scene->addChild(d);
    Image img = frame();
    EXPECT_EQ(at(img, 40, 40), kBlue);
    EXPECT_EQ(at(img, 40, 20), kRed);  // the border straddles the edge
    EXPECT_EQ(at(img, 40, 18), kRed);
    EXPECT_EQ(at(img, 40, 17), kBlack);
    EXPECT_EQ(at(img, 18, 18), kRed);  // mitred corner
    EXPECT_EQ(d->getDrawnBounds(), Rect(18, 18, 44, 44));
    d->setOpacity(128);
    img = frame();
    // Channel 2 is blue. At opacity 128 over black, 255 * 128 / 255 leaves about 128, with 2
    // allowed for rounding.
    EXPECT_NEAR(rendertest::channel(at(img, 40, 40), 2), 128, 2);
    // Clearing drops the shapes and also resets the bounds to an empty rectangle.
    d->clear();
    EXPECT_EQ(d->getDrawnBounds(), Rect());
    EXPECT_EQ(litIn(frame(), 0, 0, W, H), 0);
}

TEST_F(ShapesTest, LinesAndSegmentsHaveTheirThickness) {
    DrawNode* d = DrawNode::create();
    d->drawLine(Vec2(10, 10), Vec2(90, 10), Color4F(1, 1, 1, 1));
    // The 4 is a radius: the body covers y 46..54.
    d->drawSegment(Vec2(20, 50), Vec2(80, 50), 4, Color4F(1, 1, 1, 1));
    scene->addChild(d);
    Image img = frame();
    // A one-point line centred on y = 10 covers about one row.
    EXPECT_NEAR(litIn(img, 0, 0, W, 30), 80, 3);
    // The segment is 8 thick with round ends reaching 4 beyond its end points.
    EXPECT_EQ(at(img, 50, 53), kWhite);
    EXPECT_EQ(at(img, 50, 46), kWhite);
    EXPECT_EQ(at(img, 50, 55), kBlack);
    EXPECT_EQ(at(img, 82, 50), kWhite);
    EXPECT_EQ(at(img, 85, 50), kBlack);
    // The pixel's centre is 3.5 beyond the end point and 3.5 above the axis, nearly 5 away. A
    // square end would light it, a round one of radius 4 must not.
    EXPECT_EQ(at(img, 83, 53), kBlack);
}

// ---------------------------------------------------------------- clipping node

TEST_F(ShapesTest, ClippingNodeHidesWhatLiesOutsideItsStencil) {
    DrawNode* stencil = DrawNode::create();
    const Vec2 rect[4] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    stencil->drawPolygon(rect, 4, Color4F(1, 1, 1, 1), 0, Color4F(1, 1, 1, 1));
    stencil->setPosition(10, 5);
    // The stencil is handed over here and not added as a child, yet its position still counts from
    // the clipping node.
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(10, 20);
    scene->addChild(clip);
    clip->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    // Something outside the clipping node is not affected.
    Sprite* outside = Sprite::createWithTexture(TextureCache::getInstance()->addImage(Image(4, 4, kRed), "r"));
    // The sprite covers 88..92 on both axes, outside the 80 × 80 area counted below. It is drawn
    // after the clipping node, so seeing it also shows that the clip has been lifted again.
    outside->setPosition(90, 90);
    scene->addChild(outside);
    Image img = frame();
    // Stencil at clip (10, 20) + (10, 5): world 20..60 × 25..55. The layer is shifted by the clip node too.
    EXPECT_EQ(litIn(img, 0, 0, 80, 80), 40 * 30);
    EXPECT_EQ(at(img, 20, 25), kWhite);
    EXPECT_EQ(at(img, 59, 54), kWhite);
    EXPECT_EQ(at(img, 19, 30), kBlack);
    EXPECT_EQ(at(img, 60, 30), kBlack);
    EXPECT_EQ(at(img, 30, 55), kBlack);
    EXPECT_EQ(at(img, 90, 90), kRed);
    // The bounds come back as origin and size in world points, and match the lit area exactly.
    EXPECT_EQ(clip->stencilWorldBounds(clip->getNodeToWorldTransform()), Rect(20, 25, 40, 30));
}

TEST_F(ShapesTest, ClipsNestByIntersectionAndEmptyStencilsShowNothing) {
    auto box = [](float x0, float y0, float x1, float y1) {
        DrawNode* d = DrawNode::create();
        d->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), Color4F(1, 1, 1, 1));
        return d;
    };
    ClippingNode* outer = ClippingNode::create(box(10, 10, 50, 50));
    ClippingNode* inner = ClippingNode::create(box(0, 20, 40, 60));
    scene->addChild(outer);
    outer->addChild(inner);
    inner->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    Image img = frame();
    // Intersection: x 10..40 (left from the outer clip, right from the inner), y 20..50.
    EXPECT_EQ(litIn(img, 0, 0, W, H), 30 * 30);
    EXPECT_EQ(at(img, 10, 20), kWhite);
    EXPECT_EQ(at(img, 39, 49), kWhite);
    // Each of these four probes lies inside one clip and outside the other. (9, 30) would be lit
    // by the inner clip alone and (40, 30) by the outer one alone.
    EXPECT_EQ(at(img, 9, 30), kBlack);
    EXPECT_EQ(at(img, 40, 30), kBlack);
    EXPECT_EQ(at(img, 20, 19), kBlack);
    EXPECT_EQ(at(img, 20, 50), kBlack);

    // An empty stencil lets nothing through; no stencil clips nothing.
    scene->removeAllChildren();
    // A stencil that draws nothing has no area, which is a different case from having no stencil
    // at all.
    ClippingNode* empty = ClippingNode::create(DrawNode::create());
    empty->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    scene->addChild(empty);
    EXPECT_EQ(litIn(frame(), 0, 0, W, H), 0);
    empty->setStencil(nullptr);
    EXPECT_EQ(litIn(frame(), 0, 0, W, H), W * H);
}

TEST_F(ShapesTest, ClippingFollowsTheStencilsScaleAnimation) {
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, -5), Vec2(100, 5), Color4F(1, 1, 1, 1)); // an arm along +x
    stencil->setPosition(10, 50);
    // Scale x 0 gives the arm no width, so nothing shows at first. Its rectangle starts at x = 0,
    // so growth runs only to the right of x = 10.
    stencil->setScale(0, 1);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    scene->addChild(clip);
    // The stencil is kept alive by the clipping node alone.
    Director::getInstance()->mainLoop(1.f / 60, false);
    // The pass through the main loop lets the autorelease pool drop its reference, and the
    // clipping node's is the one left.
    EXPECT_EQ(stencil->getReferenceCount(), 1u);
    EXPECT_TRUE(stencil->isRunning());
    EXPECT_EQ(litIn(frame(), 0, 0, W, H), 0);

    auto* grow = makeAutoreleased<ScaleBetween>(1.f, 0.f, 0.5f);
    stencil->runAction(grow);
    // Thirty steps of 1/60 s make half of the one-second action. The tolerance of 10 pixels below
    // equals one column of the arm.
    for (int i = 0; i < 30; ++i) Director::getInstance()->mainLoop(1.f / 60, false);
    // Half way: scale 0.25 → 25 points long, 10 thick.
    EXPECT_NEAR(litIn(frame(), 0, 0, W, H), 25 * 10, 10);
    // Forty more steps run past the end, so the scale rests at exactly 0.5 and the count can be
    // checked without tolerance.
    for (int i = 0; i < 40; ++i) Director::getInstance()->mainLoop(1.f / 60, false);
    Image img = frame();
    EXPECT_EQ(litIn(img, 0, 0, W, H), 50 * 10);
    EXPECT_EQ(at(img, 10, 45), kWhite);
    EXPECT_EQ(at(img, 59, 54), kWhite);
    EXPECT_EQ(at(img, 60, 50), kBlack);

    // Leaving the scene stops the stencil with its clipping node.
    clip->retain();
    // The extra reference keeps the clipping node, and through it the stencil, alive for the check
    // below. Passing false skips the cleanup, so it is leaving the scene that stops the stencil.
    clip->removeFromParentAndCleanup(false);
    EXPECT_FALSE(stencil->isRunning());
    clip->release();
}

TEST_F(ShapesTest, InvertedClippingFallsBackToNoClip) {
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.5f);
    EXPECT_TRUE(clip->isInverted());
    clip->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    scene->addChild(clip);
    // Every pixel is lit, including the 10 × 10 square that an inverted stencil would cut out. The
    // alpha threshold does not change the result either.
    EXPECT_EQ(litIn(frame(), 0, 0, W, H), W * H);
}

TEST_F(ShapesTest, ClipRectanglesSplitBatches) {
    Texture* a = TextureCache::getInstance()->addImage(Image(4, 4, kWhite), "a");
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(100, 100), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    scene->addChild(Sprite::createWithTexture(a));
    scene->addChild(clip);
    clip->addChild(Sprite::createWithTexture(a));
    scene->addChild(Sprite::createWithTexture(a));
    frame();
    // The three sprites share a texture and could form one batch, but the clip goes from none to
    // the stencil's rectangle and back to none, which ends a batch twice.
    EXPECT_EQ(renderer->getDrawCallCount(), 3);
}

TEST_F(ShapesTest, UntexturedShapesKeepTheirBlendMode) {
    // A screen-aligned rectangle takes SDL's plain-rectangle path; additive must still add.
    DrawNode* base = DrawNode::create();
    base->drawSolidRect(Vec2(10, 10), Vec2(30, 30), Color4F(Color4B(0x40, 0x40, 0x40, 255)));
    DrawNode* glow = DrawNode::create();
    glow->drawSolidRect(Vec2(10, 10), Vec2(30, 30), Color4F(Color4B(0x40, 0x80, 0x20, 255)));
    glow->setBlendMode(BlendMode::Additive);
    scene->addChild(base);
    scene->addChild(glow);
    // Added per channel: 0x40 + 0x40 = 0x80, 0x40 + 0x80 = 0xC0 and 0x40 + 0x20 = 0x60. Ordinary
    // blending would leave the upper rectangle's own 0x408020.
    const uint32_t px = at(frame(), 20, 20);
    EXPECT_EQ(px, 0x80C060FFu) << std::hex << px;
}

TEST_F(ShapesTest, NinePartShrinksItsCornersWhenSmallerThanThem) {
    Image pic(30, 30, kBlue);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if ((x < 10 || x >= 20) && (y < 10 || y >= 20)) pic.setPixel(x, y, kRed);
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(
        SpriteFrame::create(TextureCache::getInstance()->addImage(pic, "p"), Rect(0, 0, 30, 30)), Rect(10, 10, 10, 10));
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(10, 10);
    // The corners need 10 + 10 = 20 points but get 10, so they are halved and the middle column
    // vanishes. The height of 40 still leaves 20 rows between the corners.
    s->setContentSize(Size(10, 40)); // narrower than the two corners
    scene->addChild(s);
    Image img = frame();
    EXPECT_EQ(litIn(img, 0, 0, W, H), 10 * 40);
    // Each corner is squeezed to 5 wide and keeps its 10 rows.
    EXPECT_EQ(at(img, 10, 10), kRed);
    EXPECT_EQ(at(img, 19, 19), kRed);
    EXPECT_EQ(at(img, 12, 25), kBlue);
    EXPECT_EQ(at(img, 17, 49), kRed);
}

TEST_F(ShapesTest, NinePartFromARotatedSheetFrame) {
    // The 30 × 30 panel stored turned clockwise: pixel (x, y) of the picture at (29 - y, x).
    Image pic(30, 30, kBlue);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (x < 10 && y < 10) pic.setPixel(x, y, kRed);   // top-left corner red
            if (x >= 20 && y < 10) pic.setPixel(x, y, kGreen); // top-right corner green
        }
    Image sheet(40, 40, 0);
    // The picture's top-left pixel (0, 0) lands at (34, 2) of the sheet and its top-right (29, 0)
    // at (34, 31). The block starts at (5, 2), so a frame origin that was ignored would show.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) sheet.setPixel(5 + 29 - y, 2 + x, pic.getPixel(x, y));
    Texture* tex = TextureCache::getInstance()->addImage(sheet, "sheet");
    SpriteFrame* f = SpriteFrame::create(tex, Rect(5, 2, 30, 30), true, Vec2::ZERO, Size(30, 30));
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(f, Rect(10, 10, 10, 10));
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(10, 10);
    s->setContentSize(Size(80, 50));
    scene->addChild(s);
    Image img = frame();
    // The panel covers x 10..90 and y 10..60, so y 55 is in its top row of parts. Red left, green
    // right and blue below show that the parts were turned back upright.
    EXPECT_EQ(at(img, 14, 55), kRed);
    EXPECT_EQ(at(img, 85, 55), kGreen);
    EXPECT_EQ(at(img, 50, 55), kBlue);
    EXPECT_EQ(at(img, 14, 14), kBlue);
    // The sheet is transparent around the block, so a part sampled from outside it would leave
    // dark pixels and lower the count.
    EXPECT_EQ(litIn(img, 0, 0, W, H), 80 * 50);
}
