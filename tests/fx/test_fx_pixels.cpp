/*
 * Draws labels, a particle and a motion streak through the software renderer and checks the pixels
 * that come out. Each test builds nodes, adds them to the running scene, calls frame() to draw and
 * read back one picture, then samples it with at() or counts bright pixels with litIn(). One point
 * is one pixel, so node positions serve directly as pixel positions, counted from the bottom left.
 * The Director, texture cache and file utilities are shared singletons, so SetUp resets them and
 * TearDown undoes the settings in a fixed order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/MotionStreak.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"

using namespace platform;

namespace {

// A system font named by absolute path, so these tests need none of the game's assets.
const char* kLato = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";

// A 200 × 100 point scene drawn by the software renderer at one pixel per point, on black.
struct FxPixelTest : ::testing::Test {
    static constexpr int W = 200, H = 100;
    std::unique_ptr<SdlRenderer> renderer;
    Scene* scene = nullptr;
    Size oldVisible;
    std::string dir;

    void SetUp() override {
        auto* d = Director::getInstance();
        d->purge();
        // Kept so TearDown can hand the next test the size it found.
        oldVisible = d->getVisibleSize();
        d->setVisibleSize(Size(W, H));
        d->setClearColor(Color4B(0, 0, 0, 255));
        renderer = SdlRenderer::createSoftware(W, H);
        // A fatal failure here skips the test body, which would otherwise use a null renderer;
        // TearDown still runs.
        ASSERT_TRUE(renderer);
        d->setRenderer(renderer.get());
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setStrict(true);
        FileUtils::getInstance()->clearMissing();
        dir = (std::filesystem::temp_directory_path() /
               (std::string("fizz_fxpx_") + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                  .string();
        std::filesystem::create_directories(dir);
        scene = Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override {
        auto* d = Director::getInstance();
        // Checked before anything is torn down, so a test that asked for a missing asset fails
        // even if its pixels look right.
        EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
        // The scene and cached textures go first, then the Director lets go of the renderer, and
        // only then is it destroyed. Resetting it earlier would leave the Director with a dangling
        // pointer.
        d->purge();
        TextureCache::getInstance()->removeAllTextures();
        d->setRenderer(nullptr);
        renderer.reset();
        d->setVisibleSize(oldVisible);
        FileUtils::getInstance()->setStrict(false);
        std::filesystem::remove_all(dir);
    }
    Image frame() {
        Director::getInstance()->drawScene();
        Image img;
        EXPECT_TRUE(renderer->readPixels(img));
        return img;
    }
    // The pixel covering world cell (x, y), origin bottom-left.
    static uint32_t at(const Image& img, int x, int y) { return img.getPixel(x, img.getHeight() - 1 - y); }
    // Pixels are packed as red, green, blue, alpha from the top byte down, so 0xFF0000FF is opaque
    // red.
    static int red(uint32_t p) { return int(p >> 24); }
    static int green(uint32_t p) { return int((p >> 16) & 0xFF); }
    static int blue(uint32_t p) { return int((p >> 8) & 0xFF); }
    static bool lit(uint32_t p, int threshold = 40) {
        return red(p) > threshold || green(p) > threshold || blue(p) > threshold;
    }
    // Lit pixels inside a world rectangle [x0, x1) × [y0, y1).
    static int litIn(const Image& img, int x0, int y0, int x1, int y1) {
        int n = 0;
        // Clamped to the picture, so callers may pass rectangles that reach past its edges.
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x)
                if (lit(at(img, x, y))) ++n;
        return n;
    }
};

} // namespace

TEST_F(FxPixelTest, LabelDrawsInsideItsBoxWithTheTint) {
    Label* l = Label::createWithTTF("HHHH", kLato, 40);
    l->setPosition(100, 50);
    l->setColor(Color3B(255, 0, 0));
    scene->addChild(l);
    const Rect box = l->getBoundingBox();
    Image img = frame();
    // The upper bounds are exclusive and int() cuts off the fraction, hence the + 1: a right edge
    // at 149.4 gives 150, and column 149 is still counted.
    const int inside = litIn(img, int(box.getMinX()), int(box.getMinY()), int(box.getMaxX()) + 1,
                             int(box.getMaxY()) + 1);
    EXPECT_GT(inside, 200);
    EXPECT_EQ(litIn(img, 0, 0, W, H), inside); // nothing outside the box
    // White glyphs tinted red: no green or blue anywhere.
    int reddest = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = at(img, x, y);
            EXPECT_LT(green(p), 8);
            reddest = std::max(reddest, red(p));
        }
    // Glyph edges are blended with the black background, but somewhere inside a stroke the tint
    // has to arrive at nearly full strength.
    EXPECT_GT(reddest, 240);
}

TEST_F(FxPixelTest, OutlineAndShadowShowAroundTheGlyphs) {
    Label* plain = Label::createWithTTF("HHHH", kLato, 40);
    plain->setPosition(100, 50);
    scene->addChild(plain);
    Image base = frame();
    // Removed so that the second picture holds only the decorated label and the two can be
    // compared.
    plain->removeFromParent();

    Label* l = Label::createWithTTF("HHHH", kLato, 40);
    l->setPosition(100, 50);
    l->enableOutline(Color4B(0, 0, 255, 255), 3);
    // Y points up, so (6, -6) moves the shadow right and down. With no blur it keeps its full
    // colour, which the strict green count below needs.
    l->enableShadow(Color4B(0, 255, 0, 255), Size(6, -6), 0);
    scene->addChild(l);
    Image img = frame();
    int blueOnly = 0, greenOnly = 0, white = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = at(img, x, y);
            if (blue(p) > 200 && red(p) < 40 && green(p) < 40) ++blueOnly;
            if (green(p) > 200 && red(p) < 40 && blue(p) < 40) ++greenOnly;
            if (red(p) > 230 && green(p) > 230 && blue(p) > 230) ++white;
        }
    EXPECT_GT(blueOnly, 50);
    EXPECT_GT(greenOnly, 50);
    EXPECT_GT(white, 50);
    EXPECT_GT(litIn(img, 0, 0, W, H), litIn(base, 0, 0, W, H));
    // The shadow falls to the lower right of the outlined box.
    const Rect box = l->getBoundingBox();
    // A strip 6 wide just right of the box, reaching 6 below it, must catch some shadow. The strip
    // on the left must stay black, which shows the direction of the offset.
    EXPECT_GT(litIn(img, int(box.getMaxX()), int(box.getMinY()) - 6, int(box.getMaxX()) + 6, int(box.getMaxY())), 0);
    EXPECT_EQ(litIn(img, int(box.getMinX()) - 6, int(box.getMinY()), int(box.getMinX()), int(box.getMaxY())), 0);
}

TEST_F(FxPixelTest, ParticlesDrawTheirColourAtTheirPlace) {
    // With room for one particle and the speed, accelerations and variations used here set to
    // zero, the dot stays at the emitter and its look is predictable.
    ParticleSystem* ps = ParticleFlower::createWithTotalParticles(1);
    ps->setSpeed(0);
    ps->setSpeedVar(0);
    ps->setRadialAccel(0);
    ps->setTangentialAccel(0);
    ps->setStartSize(24);
    ps->setStartSizeVar(0);
    ps->setLifeVar(0);
    ps->setStartColor({1, 0, 0, 1});
    ps->setStartColorVar({0, 0, 0, 0});
    ps->setEndColor({1, 0, 0, 1});
    ps->setEndColorVar({0, 0, 0, 0});
    ps->setEmissionRate(100);
    ps->setPosition(50, 50);
    scene->addChild(ps);
    // At 100 particles a second, a quarter of a second would allow 25; the total of 1 holds it to
    // a single dot.
    Director::getInstance()->mainLoop(0.25f, false);
    ASSERT_EQ(ps->getParticleCount(), 1);
    Image img = frame();
    // The soft dot: bright red in the middle, dark at its rim and beyond.
    EXPECT_GT(red(at(img, 50, 50)), 200);
    EXPECT_LT(green(at(img, 50, 50)), 10);
    // A dot of size 24 has a radius of 12, so 11 pixels above the centre is close to the rim.
    EXPECT_LT(red(at(img, 50, 61)), red(at(img, 50, 50)) / 2);
    // The dot spans x from 38 to 62. The areas checked here and below begin well outside that.
    EXPECT_EQ(litIn(img, 70, 0, W, H), 0);
    EXPECT_EQ(litIn(img, 0, 0, 30, H), 0);
}

TEST_F(FxPixelTest, StreakRibbonFadesTowardsItsTail) {
    // A plain white texture, so differences in brightness along the ribbon come from the fade
    // alone.
    Image white(4, 4, 0xFFFFFFFFu);
    Texture* tex = TextureCache::getInstance()->addImage(white, "fx_white");
    ASSERT_NE(tex, nullptr);
    // A fade time of 1 second, points at least 2 apart and a ribbon 12 wide.
    MotionStreak* s = MotionStreak::create(1.f, 2, 12, Color3B::WHITE, tex);
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    // Sixteen steps of 1/16 second move the head from x = 20 to 170, so the oldest part of the
    // trail is about as old as the fade time. Each step of 10 is longer than the minimum distance
    // of 2.
    for (int i = 0; i <= 15; ++i) {
        s->setPosition(20.f + i * 10.f, 50.f);
        Director::getInstance()->mainLoop(1.f / 16, false);
    }
    Image img = frame();
    // Bright near the head (170, 50), dim near the tail (20, 50), nothing off the ribbon.
    EXPECT_GT(red(at(img, 165, 50)), 200);
    EXPECT_LT(red(at(img, 30, 50)), 100);
    EXPECT_GT(red(at(img, 100, 50)), red(at(img, 40, 50)));
    // The ribbon covers y from about 44 to 56, which leaves a small margin before the rows tested
    // here and below.
    EXPECT_EQ(litIn(img, 0, 60, W, H), 0);
    EXPECT_EQ(litIn(img, 0, 0, W, 40), 0);
}
