#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "RenderFixture.h"
#include "platform/nodes/Sprite.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

// A picture whose every pixel differs, with varied alpha.
Image patterned(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint32_t(x * 40) << 24 | uint32_t(y * 50) << 16 | uint32_t((x + y) * 17) << 8 |
                                   uint32_t(255 - x * 9 - y * 3));
    return img;
}

using ImageTest = RenderTest;

} // namespace

TEST(ImageBasics, FillAndPixelAccessUseRgbaByteOrder) {
    Image img(3, 2, 0x11223344);
    ASSERT_EQ(img.getData().size(), 3u * 2u * 4u);
    EXPECT_EQ(img.getData()[0], 0x11);
    EXPECT_EQ(img.getData()[1], 0x22);
    EXPECT_EQ(img.getData()[2], 0x33);
    EXPECT_EQ(img.getData()[3], 0x44);
    img.setPixel(2, 1, 0xA1B2C3D4);
    EXPECT_EQ(img.getPixel(2, 1), 0xA1B2C3D4u);
    EXPECT_EQ(img.getData()[(1 * 3 + 2) * 4], 0xA1);
    EXPECT_EQ(img.getPixel(0, 1), 0x11223344u);
    // Outside the picture reads as transparent black and writes are ignored.
    img.setPixel(5, 5, 0xFFFFFFFF);
    EXPECT_EQ(img.getPixel(5, 5), 0u);
    EXPECT_EQ(img.getPixel(-1, 0), 0u);
}

TEST_F(ImageTest, SaveAndLoadRoundTripKeepsEveryPixelAndAlpha) {
    Image src = patterned(6, 5);
    const std::string path = dir + "/round.png";
    ASSERT_TRUE(src.savePng(path));
    Image back;
    ASSERT_TRUE(back.loadFile(path));
    EXPECT_EQ(back.getWidth(), 6);
    EXPECT_EQ(back.getHeight(), 5);
    EXPECT_EQ(back.getData(), src.getData());
}

TEST_F(ImageTest, DecodesFromMemory) {
    Image src = patterned(4, 7);
    const std::string path = dir + "/mem.png";
    ASSERT_TRUE(src.savePng(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    Image back;
    ASSERT_TRUE(back.loadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(back.getWidth(), 4);
    EXPECT_EQ(back.getHeight(), 7);
    EXPECT_EQ(back.getData(), src.getData());
}

TEST_F(ImageTest, RejectsMissingFilesAndGarbage) {
    Image img(2, 2, 0xFF0000FF);
    EXPECT_FALSE(img.loadFile(dir + "/does-not-exist.png"));
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_FALSE(img.loadFromMemory(junk, sizeof junk));
    EXPECT_FALSE(img.loadFromMemory(nullptr, 0));
    // A failed load leaves the picture as it was.
    EXPECT_EQ(img.getWidth(), 2);
    EXPECT_EQ(img.getPixel(1, 1), 0xFF0000FFu);
    EXPECT_FALSE(Image().savePng(dir + "/empty.png"));
}

TEST_F(ImageTest, ReadPixelsReturnsWhatWasDrawn) {
    // An opaque pattern drawn 1:1 at an integer place reads back unchanged.
    Image pattern(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) pattern.setPixel(x, y, uint32_t(x * 60) << 24 | uint32_t(y * 80) << 16 | 0x4000FFu);
    Texture* tex = TextureCache::getInstance()->addImage(pattern, "pattern");
    ASSERT_NE(tex, nullptr);
    Sprite* s = Sprite::createWithTexture(tex);
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(10, 20);
    scene->addChild(s);
    Image img = frame();
    ASSERT_EQ(img.getWidth(), W);
    ASSERT_EQ(img.getHeight(), H);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            // Picture row 0 is the top: world y = 20 + 3 - row.
            EXPECT_EQ(at(img, 10 + x, 23 - y), pattern.getPixel(x, y)) << x << "," << y;
    EXPECT_EQ(at(img, 9, 20), 0x000000FFu);
    EXPECT_EQ(at(img, 15, 20), 0x000000FFu);
    EXPECT_EQ(at(img, 10, 24), 0x000000FFu);
}

TEST_F(ImageTest, ClearColourFillsTheFrame) {
    Director::getInstance()->setClearColor(Color4B(10, 20, 30, 255));
    Image img = frame();
    EXPECT_EQ(img.getPixel(0, 0), 0x0A141EFFu);
    EXPECT_EQ(img.getPixel(W - 1, H - 1), 0x0A141EFFu);
}

// Window pixels to world points for several output sizes of a 100 × 100 point design.
TEST(SdlRendererMapping, ScalesLetterboxesAndFlipsY) {
    struct Case {
        int outW, outH;
        float px, py;
        Vec2 world;
        float scale;
    };
    const Case cases[] = {
        {100, 100, 0, 0, {0, 100}, 1},     // top-left pixel corner is the top of the world
        {100, 100, 25, 75, {25, 25}, 1},
        {200, 200, 50, 150, {25, 25}, 2},  // HiDPI: two pixels per point
        {200, 100, 50, 0, {0, 100}, 1},    // pillarbox: 50 pixels of border on the left
        {200, 100, 150, 100, {100, 0}, 1},
        {100, 300, 0, 100, {0, 100}, 1},   // letterbox: 100 pixels of border on top
        {100, 300, 100, 200, {100, 0}, 1},
    };
    for (const Case& c : cases) {
        auto r = SdlRenderer::createSoftware(c.outW, c.outH);
        ASSERT_TRUE(r);
        r->setDesignSize(Size(100, 100));
        r->beginFrame(Color4B(0, 0, 0, 255));
        r->endFrame();
        const Vec2 w = r->windowPixelToWorld(c.px, c.py);
        EXPECT_NEAR(w.x, c.world.x, 1e-4) << c.outW << "x" << c.outH;
        EXPECT_NEAR(w.y, c.world.y, 1e-4) << c.outW << "x" << c.outH;
        EXPECT_FLOAT_EQ(r->getPixelScale(), c.scale);
        const Vec2 back = r->worldToPixel(w);
        EXPECT_NEAR(back.x, c.px, 1e-3);
        EXPECT_NEAR(back.y, c.py, 1e-3);
        // Window coordinates of a window half the output's size (a HiDPI screen) land on the same point.
        const Vec2 fromWindow = r->windowCoordsToWorld(c.px / 2, c.py / 2, c.outW / 2, c.outH / 2);
        EXPECT_NEAR(fromWindow.x, c.world.x, 1e-3);
        EXPECT_NEAR(fromWindow.y, c.world.y, 1e-3);
    }
}

TEST_F(ImageTest, DoubleResolutionOutputDrawsEachPointAsTwoPixels) {
    auto big = SdlRenderer::createSoftware(2 * W, 2 * H);
    ASSERT_TRUE(big);
    Director::getInstance()->setRenderer(big.get());
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    layer->setPosition(30, 40);
    scene->addChild(layer);
    Director::getInstance()->drawScene();
    Image img;
    ASSERT_TRUE(big->readPixels(img));
    ASSERT_EQ(img.getWidth(), 2 * W);
    // World (30..40, 40..50) → pixels x 60..80, rows (200 - 100)..(200 - 80).
    EXPECT_EQ(img.getPixel(60, 119), 0xFF0000FFu);
    EXPECT_EQ(img.getPixel(79, 100), 0xFF0000FFu);
    EXPECT_EQ(img.getPixel(59, 110), 0x000000FFu);
    EXPECT_EQ(img.getPixel(80, 110), 0x000000FFu);
    EXPECT_EQ(img.getPixel(70, 99), 0x000000FFu);
    EXPECT_EQ(img.getPixel(70, 120), 0x000000FFu);
    Director::getInstance()->setRenderer(renderer.get());
}

TEST_F(ImageTest, LetterboxBarsStayBlackAndUndrawn) {
    // A 200 × 100 output shows the 100 × 100 design area in the middle, with 50-pixel bars.
    auto wide = SdlRenderer::createSoftware(2 * W, H);
    ASSERT_TRUE(wide);
    Director::getInstance()->setRenderer(wide.get());
    Director::getInstance()->setClearColor(Color4B(0, 0, 255, 255));
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 255), 40, 40);
    layer->setPosition(-20, 30); // half outside the design area, over the left bar
    scene->addChild(layer);
    Director::getInstance()->drawScene();
    Image img;
    ASSERT_TRUE(wide->readPixels(img));
    ASSERT_EQ(img.getWidth(), 2 * W);
    EXPECT_EQ(img.getPixel(10, 10), 0x000000FFu);  // left bar
    EXPECT_EQ(img.getPixel(40, 50), 0x000000FFu);  // left bar, where the layer would reach
    EXPECT_EQ(img.getPixel(190, 50), 0x000000FFu); // right bar
    EXPECT_EQ(img.getPixel(60, 10), 0x0000FFFFu);  // design area: clear colour
    EXPECT_EQ(img.getPixel(55, 50), 0xFF0000FFu);  // the part of the layer inside
    EXPECT_EQ(img.getPixel(75, 50), 0x0000FFFFu);
    // An inner clip cannot reach into the bars either.
    wide->beginFrame(Color4B(0, 0, 255, 255));
    wide->pushClipRect(Rect(-50, 0, 200, 100));
    const Vertex v[4] = {{{-50, 0}, Color4B(255, 255, 255, 255)}, {{150, 0}, Color4B(255, 255, 255, 255)},
                         {{150, 100}, Color4B(255, 255, 255, 255)}, {{-50, 100}, Color4B(255, 255, 255, 255)}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    wide->drawTriangles(nullptr, v, 4, idx, 6, BlendMode::Alpha);
    wide->popClipRect();
    wide->endFrame();
    ASSERT_TRUE(wide->readPixels(img));
    EXPECT_EQ(img.getPixel(10, 50), 0x000000FFu);
    EXPECT_EQ(img.getPixel(100, 50), 0xFFFFFFFFu);
    Director::getInstance()->setRenderer(renderer.get());
}
