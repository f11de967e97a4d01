/*
 * Draws small sprites with the software renderer and compares pixels, then checks the texture and
 * frame caches, the list of missing files and the renderer's draw counters. In the drawing tests a
 * picture goes into TextureCache under a file name or key, a Sprite made from it is placed in the
 * fixture's scene, frame() renders that scene into an Image, and at() reads it in world
 * coordinates, with y pointing up. A changed property shows only in a frame drawn afterwards, so
 * those tests call frame() again after a change. Director, TextureCache and FileUtils are
 * singletons, so a test that swaps the renderer has to put a working one back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/backends/NullRenderer.h"
#include "platform/nodes/Sprite.h"

using namespace platform;
using rendertest::channel;
using rendertest::RenderTest;

namespace {

// Packed as 0xRRGGBBAA: the lowest byte is alpha, so 0xFF0000FF is opaque red and 0xFFFFFF80 would
// be half-transparent white.
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct SpriteTest : RenderTest {
    // A solid picture registered in the cache under key.
    Texture* solid(const std::string& key, int w, int h, uint32_t rgba) {
        return TextureCache::getInstance()->addImage(Image(w, h, rgba), key);
    }
    // The sprite ends up centred on pos, because sprites are anchored in the middle by default. A
    // gtest ASSERT cannot be used in a function that returns a value, so a failed creation is only
    // recorded here, and the caller receives null.
    Sprite* solidSprite(const std::string& key, int w, int h, uint32_t rgba, Vec2 pos) {
        Sprite* s = Sprite::createWithTexture(solid(key, w, h, rgba));
        EXPECT_NE(s, nullptr);
        if (s) s->setPosition(pos);
        return s;
    }
};

// Compares red, green and blue and ignores alpha. The tolerance of 2 absorbs the rounding of 8-bit
// blending, where 200 * 128 / 255 gives 100.4 and may land on either side.
bool near(uint32_t px, int r, int g, int b, int tol = 2) {
    return std::abs(channel(px, 0) - r) <= tol && std::abs(channel(px, 1) - g) <= tol &&
           std::abs(channel(px, 2) - b) <= tol;
}

} // namespace

TEST_F(SpriteTest, SpriteFromFileLightsExactlyItsPixels) {
    writePicture("red.png", Image(10, 10, kRed));
    Sprite* s = Sprite::create("red.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    s->setPosition(20, 30);
    scene->addChild(s);
    Image img = frame();
    // Anchored at its centre: covers world x 15..25, y 25..35.
    int lit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The ranges are half-open: a 10 pixel sprite centred on x = 20 covers columns 15 to
            // 24, and column 25 is already background.
            const bool inside = x >= 15 && x < 25 && y >= 25 && y < 35;
            const uint32_t px = at(img, x, y);
            EXPECT_EQ(px, inside ? kRed : kBlack) << x << "," << y;
            lit += px == kRed;
        }
    // Counts the red pixels without using the rectangle above: 10 * 10 = 100.
    EXPECT_EQ(lit, 100);
    // In raw image rows (y down) the sprite sits at rows 65..74.
    EXPECT_EQ(img.getPixel(15, 65), kRed);
    // World row y is image row 99 - y, so the sprite's highest row, 34, is image row 65 and row 64
    // lies just above it.
    EXPECT_EQ(img.getPixel(15, 64), kBlack);
    const auto& opened = FileUtils::getInstance()->getOpened();
    EXPECT_NE(std::find(opened.begin(), opened.end(), "red.png"), opened.end());
}

TEST_F(SpriteTest, RotationIsClockwise) {
    // A bar red on its left half and green on its right half, turned by +90 degrees.
    Image bar(20, 4, kRed);
    // Columns 10 to 19 are the right half. Two different ends are needed, since a bar of one
    // colour would look the same turned either way.
    for (int y = 0; y < 4; ++y)
        for (int x = 10; x < 20; ++x) bar.setPixel(x, y, kGreen);
    Sprite* s = Sprite::createWithTexture(TextureCache::getInstance()->addImage(bar, "bar"));
    s->setPosition(50, 50);
    s->setRotation(90);
    scene->addChild(s);
    Image img = frame();
    // Clockwise: the right end points down, the left end up.
    EXPECT_EQ(at(img, 50, 42), kGreen);
    EXPECT_EQ(at(img, 50, 57), kRed);
    // The unturned bar covers x 40 to 59, so this pixel and the next would be lit if the rotation
    // were ignored.
    EXPECT_EQ(at(img, 42, 50), kBlack);
    EXPECT_EQ(at(img, 57, 50), kBlack);
    s->setRotation(-90);
    img = frame();
    EXPECT_EQ(at(img, 50, 42), kRed);
    EXPECT_EQ(at(img, 50, 57), kGreen);
}

TEST_F(SpriteTest, TintAndOpacityMultiplyThePicture) {
    struct Case {
        uint32_t picture;
        Color3B tint;
        uint8_t opacity;
        int r, g, b; // over a black background
    };
    // Each expected channel is picture * tint * opacity with 255 counting as 1. In the third case
    // 200, 100 and 50 at opacity 128 become about 100, 50 and 25. The fourth tints a coloured
    // picture: red 255 * 128 / 255 = 128, and green stays 128.
    const Case cases[] = {
        {kWhite, Color3B(255, 128, 0), 255, 255, 128, 0},
        {kWhite, Color3B(255, 255, 255), 128, 128, 128, 128},
        {kWhite, Color3B(200, 100, 50), 128, 100, 50, 25},
        {0xFF8000FFu, Color3B(128, 255, 255), 255, 128, 128, 0},
        {0xFFFFFF80u, Color3B(255, 255, 255), 255, 128, 128, 128}, // picture's own alpha
        {kWhite, Color3B(255, 255, 255), 0, 0, 0, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A key of its own for each case, because the pictures differ and the test should not
        // depend on what the cache does with a key already taken.
        Sprite* s = solidSprite("tint" + std::to_string(i++), 8, 8, c.picture, {50, 50});
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        scene->addChild(s);
        Image img = frame();
        const uint32_t px = at(img, 50, 50);
        EXPECT_TRUE(near(px, c.r, c.g, c.b)) << "case " << i << ": got " << std::hex << px;
        // Leaves the scene empty, so a half-transparent sprite in the next case blends with the
        // black background and not with this one.
        s->removeFromParent();
    }
}

TEST_F(SpriteTest, ZOrderThenOrderOfArrivalDecideWhatIsOnTop) {
    struct Case {
        int zRed, zGreen, zBlue;
        uint32_t top;
    };
    // The highest z wins, and among equals the later arrival. With -1, -1, -2 blue is lowest
    // although added last, and green beats red because it came after it.
    const Case cases[] = {
        {0, 0, 0, kBlue},   // equal z: the last added is drawn last
        {2, 1, 0, kRed},
        {0, 5, -3, kGreen},
        {-1, -1, -2, kGreen},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        scene->addChild(solidSprite("r", 10, 10, kRed, {50, 50}), c.zRed);
        scene->addChild(solidSprite("g", 10, 10, kGreen, {50, 50}), c.zGreen);
        scene->addChild(solidSprite("b", 10, 10, kBlue, {50, 50}), c.zBlue);
        EXPECT_EQ(at(frame(), 50, 50), c.top) << c.zRed << " " << c.zGreen << " " << c.zBlue;
    }
    // Moving a child to the z of another puts it after that one.
    scene->removeAllChildren();
    Sprite* r = solidSprite("r", 10, 10, kRed, {50, 50});
    scene->addChild(r, 1);
    scene->addChild(solidSprite("g", 10, 10, kGreen, {50, 50}), 1);
    EXPECT_EQ(at(frame(), 50, 50), kGreen);
    // The z is already 1, so the value does not change; the call alone moves red behind green in
    // order of arrival, which draws it on top.
    r->setLocalZOrder(1);
    EXPECT_EQ(at(frame(), 50, 50), kRed);
}

TEST_F(SpriteTest, ChildrenBelowZeroAreDrawnBehindTheirParent) {
    Sprite* parent = solidSprite("r", 10, 10, kRed, {50, 50});
    // A child's position counts from its parent's bottom left corner, so (5, 5) in a 10 by 10
    // parent is the parent's centre, world (50, 50).
    Sprite* behind = solidSprite("g", 4, 4, kGreen, {5, 5});
    Sprite* front = solidSprite("b", 4, 4, kBlue, {5, 5});
    scene->addChild(parent);
    parent->addChild(behind, -1);
    Image img = frame();
    // The green child overlaps this pixel, yet red shows: with z -1 it was drawn before its
    // parent.
    EXPECT_EQ(at(img, 50, 50), kRed);
    parent->addChild(front, 0);
    EXPECT_EQ(at(frame(), 50, 50), kBlue);
}

TEST_F(SpriteTest, CascadeOpacityReachesChildrenOnlyWhenEnabled) {
    Node* holder = Node::create();
    holder->setOpacity(128);
    scene->addChild(holder);
    Sprite* s = solidSprite("w", 10, 10, kWhite, {50, 50});
    holder->addChild(s);
    EXPECT_TRUE(near(at(frame(), 50, 50), 255, 255, 255));
    // Until this flag is set, the holder's own opacity of 128 has no effect on the child.
    holder->setCascadeOpacityEnabled(true);
    EXPECT_TRUE(near(at(frame(), 50, 50), 128, 128, 128));
    s->setOpacity(128);
    // The two opacities multiply: 128 * 128 / 255 is about 64.
    EXPECT_TRUE(near(at(frame(), 50, 50), 64, 64, 64));
    // Colour cascades the same way.
    holder->setColor(Color3B(255, 0, 0));
    s->setOpacity(255);
    EXPECT_TRUE(near(at(frame(), 50, 50), 128, 128, 128));
    holder->setCascadeColorEnabled(true);
    // White tinted by the holder's red keeps only the red channel, and the holder's opacity halves
    // it to 128.
    EXPECT_TRUE(near(at(frame(), 50, 50), 128, 0, 0));
}

TEST_F(SpriteTest, FlippingMirrorsThePicture) {
    Image bar(10, 10, kRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x) bar.setPixel(x, y, kGreen);
    // Picture row 0 is the top row, so on screen it shows at the highest world y, 54. The blue row
    // makes a vertical flip visible, as the red and green halves do for a horizontal one.
    for (int x = 0; x < 10; ++x) bar.setPixel(x, 0, kBlue); // top row
    Sprite* s = Sprite::createWithTexture(TextureCache::getInstance()->addImage(bar, "bar"));
    s->setPosition(50, 50);
    scene->addChild(s);
    Image img = frame();
    EXPECT_EQ(at(img, 46, 48), kRed);
    EXPECT_EQ(at(img, 53, 48), kGreen);
    EXPECT_EQ(at(img, 48, 54), kBlue);
    s->setFlippedX(true);
    img = frame();
    EXPECT_EQ(at(img, 46, 48), kGreen);
    EXPECT_EQ(at(img, 53, 48), kRed);
    s->setFlippedY(true);
    img = frame();
    EXPECT_EQ(at(img, 48, 45), kBlue);
    // The horizontal flip is still on: column 48 now shows the picture's column 6, which is green.
    EXPECT_EQ(at(img, 48, 54), kGreen);
}

TEST_F(SpriteTest, TextureRectShowsPartOfThePicture) {
    Image quads(20, 20, kRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) quads.setPixel(x, y, kGreen); // top right quarter
    // The rectangle is in picture coordinates with y pointing down, so (10, 0) starts the top
    // right quarter, the green one.
    Sprite* s = Sprite::createWithTexture(TextureCache::getInstance()->addImage(quads, "q"), Rect(10, 0, 10, 10));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(10, 10));
    s->setPosition(50, 50);
    scene->addChild(s);
    Image img = frame();
    EXPECT_EQ(at(img, 45, 45), kGreen);
    EXPECT_EQ(at(img, 54, 54), kGreen);
    EXPECT_EQ(at(img, 44, 50), kBlack);
    // The lower half of the picture, red throughout. The content size follows the new rectangle,
    // so the sprite now spans x 40 to 59 around the same centre.
    s->setTextureRect(Rect(0, 10, 20, 10));
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    img = frame();
    EXPECT_EQ(at(img, 41, 50), kRed);
    EXPECT_EQ(at(img, 58, 50), kRed);
}

TEST_F(SpriteTest, SpriteWithoutTextureDrawsItsRectangleInItsColour) {
    Sprite* s = Sprite::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    s->setPosition(50, 50);
    scene->addChild(s);
    // With no texture and no rectangle set, the sprite has nothing to draw.
    EXPECT_EQ(at(frame(), 50, 50), kBlack);
    s->setTextureRect(Rect(0, 0, 6, 6));
    s->setColor(Color3B(0, 0, 255));
    Image img = frame();
    EXPECT_EQ(at(img, 50, 50), kBlue);
    // A 6 pixel square centred on 50 covers 47 to 52, so 53 is the first column outside.
    EXPECT_EQ(at(img, 53, 50), kBlack);
}

TEST_F(SpriteTest, AdditiveBlendingAddsLight) {
    Sprite* base = solidSprite("base", 10, 10, 0x404040FFu, {50, 50});
    Sprite* glow = solidSprite("glow", 10, 10, 0x408020FFu, {50, 50});
    scene->addChild(base);
    scene->addChild(glow);
    // The glow is opaque, so under normal blending it simply covers the base.
    EXPECT_TRUE(near(at(frame(), 50, 50), 0x40, 0x80, 0x20));
    glow->setBlendMode(BlendMode::Additive);
    // Channel by channel: 0x40 + 0x40 = 0x80, 0x40 + 0x80 = 0xC0 and 0x40 + 0x20 = 0x60.
    EXPECT_TRUE(near(at(frame(), 50, 50), 0x80, 0xC0, 0x60));
}

TEST_F(SpriteTest, MissingPictureAndFrameAreReportedByName) {
    auto* fu = FileUtils::getInstance();
    EXPECT_EQ(Sprite::create("nowhere.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-frame.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("also-missing.png"), nullptr);
    writeText("broken.png", "this is not a picture");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    // Names are kept in the order of the failed requests. A file that exists but cannot be decoded
    // is listed like an absent one.
    EXPECT_EQ(fu->getMissing(),
              (std::vector<std::string>{"nowhere.png", "no-frame.png", "also-missing.png", "broken.png"}));
    // Emptied so that the check at the end sees only what the frame cache lookup adds.
    fu->clearMissing();
    // Asking for an unknown frame from the cache itself is not a report: callers decide.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("quiet.png"), nullptr);
    EXPECT_TRUE(fu->getMissing().empty());
}

TEST_F(SpriteTest, TextureCacheLoadsEachPictureOnce) {
    writePicture("a.png", Image(4, 4, kRed));
    writePicture("b.png", Image(4, 4, kGreen));
    auto* tc = TextureCache::getInstance();
    Texture* a1 = tc->addImage("a.png");
    Texture* a2 = tc->addImage("a.png");
    Texture* b = tc->addImage("b.png");
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, b);
    EXPECT_EQ(tc->getTextureForKey("a.png"), a1);
    EXPECT_EQ(a1->getPath(), "a.png");
    EXPECT_EQ(a1->getPixelsWide(), 4);
    // A sprite made from a file goes through the same cache and shares its texture.
    EXPECT_EQ(Sprite::create("a.png")->getTexture(), a1);
    tc->removeTextureForKey("a.png");
    EXPECT_EQ(tc->getTextureForKey("a.png"), nullptr);
    EXPECT_NE(tc->addImage("a.png"), nullptr);
}

TEST_F(SpriteTest, TextureCacheStartsOverWithANewRenderer) {
    writePicture("a.png", Image(4, 4, kRed));
    auto* tc = TextureCache::getInstance();
    // Holding a reference keeps the old texture alive, so its address cannot be reused and the
    // comparisons with later textures mean something.
    RefPtr<Texture> old = tc->addImage("a.png");
    ASSERT_TRUE(old);
    EXPECT_NE(old->getHandle(), nullptr);
    {
        NullRenderer other;
        Director::getInstance()->setRenderer(&other);
        Texture* fresh = tc->addImage("a.png");
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old.get());
        EXPECT_EQ(fresh->getHandle(), nullptr); // the null renderer's kind of texture
        // The fixture's renderer goes back before the local one is destroyed at the end of the
        // block, so Director is not left pointing at a dead object.
        Director::getInstance()->setRenderer(renderer.get());
    }
    Texture* again = tc->addImage("a.png");
    EXPECT_NE(again, old.get());
    EXPECT_NE(again->getHandle(), nullptr);
    // A renderer that goes away takes its pictures with it; textures held elsewhere stay safe.
    RefPtr<Texture> held = again;
    // Director lets go of the renderer before it is destroyed.
    Director::getInstance()->setRenderer(nullptr);
    renderer.reset();
    // The Texture object survives through held, but its handle is cleared with the renderer that
    // made it.
    EXPECT_EQ(held->getHandle(), nullptr);
    EXPECT_EQ(tc->getTextureCount(), 0u);
    // The fixture's renderer was destroyed above, so a new one takes its place and the file can be
    // loaded again.
    renderer = SdlRenderer::createSoftware(W, H);
    Director::getInstance()->setRenderer(renderer.get());
    EXPECT_NE(tc->addImage("a.png")->getHandle(), nullptr);
}

TEST_F(SpriteTest, ConsecutiveSpritesOfOneTextureShareADrawCall) {
    Texture* a = solid("A", 4, 4, kRed);
    Texture* b = solid("B", 4, 4, kGreen);
    struct Case {
        std::string textures; // one letter per sprite, in drawing order; lowercase = additive
        int drawCalls;
    };
    // Drawing order is kept, so only neighbours with the same texture and blend mode merge. "ABA"
    // needs 3 calls although A appears twice, and "AaA" needs 3 because the middle sprite blends
    // differently.
    const Case cases[] = {
        {"A", 1}, {"AAA", 1}, {"AAB", 2}, {"ABA", 3}, {"AABBAA", 3}, {"AaA", 3}, {"aab", 2},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        float x = 10;
        for (char ch : c.textures) {
            Sprite* s = Sprite::createWithTexture(std::toupper(ch) == 'A' ? a : b);
            s->setPosition(x, 50);
            s->setRotation(x); // rotation does not break batching
            if (std::islower(ch)) s->setBlendMode(BlendMode::Additive);
            scene->addChild(s);
            x += 10;
        }
        Director::getInstance()->drawScene();
        // The counter covers one drawn frame: it does not add up over the cases.
        EXPECT_EQ(renderer->getDrawCallCount(), c.drawCalls) << c.textures;
        // Merging saves calls, not geometry. Each sprite is still two triangles, so "AABBAA" gives
        // 12.
        EXPECT_EQ(renderer->getTriangleCount(), 2 * int(c.textures.size())) << c.textures;
    }
}

TEST_F(SpriteTest, ABatchStillDrawsEverySprite) {
    Texture* a = solid("A", 2, 2, kWhite);
    for (int i = 0; i < 40; ++i) {
        Sprite* s = Sprite::createWithTexture(a);
        s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        // The 2 by 2 squares step up a diagonal without overlapping, the last one ending at 79, so
        // a sprite dropped from the batch leaves its own pixel black.
        s->setPosition(float(i * 2), float(i * 2));
        scene->addChild(s);
    }
    Image img = frame();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(at(img, i * 2, i * 2 + 1), kWhite) << i;
}

TEST_F(SpriteTest, QuarterTurnsPutEachCornerWhereItBelongs) {
    // 10 × 10 picture: top-left red, top-right green, bottom-left blue, bottom-right white.
    Image pic(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pic.setPixel(x, y, y < 5 ? (x < 5 ? kRed : kGreen) : (x < 5 ? kBlue : kWhite));
    Sprite* s = Sprite::createWithTexture(TextureCache::getInstance()->addImage(pic, "corners"));
    s->setPosition(50, 50);
    scene->addChild(s);
    struct Case {
        float degrees;
        uint32_t topLeft, topRight, bottomLeft, bottomRight; // on screen
    };
    // At 90 degrees clockwise the picture's bottom left corner, blue, arrives at the top left. 270
    // and -90 must agree, and 450 must equal 90.
    const Case cases[] = {
        {0, kRed, kGreen, kBlue, kWhite},   {90, kBlue, kRed, kWhite, kGreen},
        {180, kWhite, kBlue, kGreen, kRed}, {270, kGreen, kWhite, kRed, kBlue},
        {-90, kGreen, kWhite, kRed, kBlue}, {450, kBlue, kRed, kWhite, kGreen},
    };
    for (const Case& c : cases) {
        s->setRotation(c.degrees);
        Image img = frame();
        // The sprite covers 45 to 54 both ways, so 47 and 52 lie well inside opposite halves. The
        // larger y is the upper one.
        EXPECT_EQ(at(img, 47, 52), c.topLeft) << c.degrees;
        EXPECT_EQ(at(img, 52, 52), c.topRight) << c.degrees;
        EXPECT_EQ(at(img, 47, 47), c.bottomLeft) << c.degrees;
        EXPECT_EQ(at(img, 52, 47), c.bottomRight) << c.degrees;
    }
}

TEST_F(SpriteTest, SpriteFrameOfAPlainSpriteDescribesWhatItShows) {
    Texture* tex = solid("t", 20, 10, kRed);
    Sprite* s = Sprite::create();
    // Giving a texture to a sprite that had none also sets its rectangle to the whole picture.
    s->setTexture(tex);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 20, 10));
    s->setTextureRect(Rect(5, 0, 10, 10));
    // The frame carries the sprite's current texture and rectangle, enough to build a second
    // sprite that shows the same part.
    SpriteFrame* f = s->getSpriteFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getTexture(), tex);
    EXPECT_EQ(f->getRect(), Rect(5, 0, 10, 10));
    EXPECT_TRUE(s->isFrameDisplayed(f));
    Sprite* copy = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(copy->getContentSize(), Size(10, 10));
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}
