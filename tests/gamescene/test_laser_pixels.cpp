#include <memory>

#include "SceneFixture.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Image.h"
#include "platform/nodes/DrawNode.h"
#include "scene/Laser.h"

namespace {

// Red, green and blue of a 0xRRGGBBAA pixel summed.
int brightness(uint32_t px) { return int((px >> 24) & 0xFF) + int((px >> 16) & 0xFF) + int((px >> 8) & 0xFF); }

} // namespace

// The beam drawn by the software renderer: only the stretched arm lights up, inside its stencil.
struct LaserPixelTest : SceneTest {
    std::unique_ptr<platform::SdlRenderer> soft;
    static constexpr int W = 200, H = 200;
    void SetUp() override {
        SceneTest::SetUp();
        platform::Director::getInstance()->setVisibleSize(platform::Size(W, H));
        soft = platform::SdlRenderer::createSoftware(W, H);
        ASSERT_TRUE(soft);
        platform::Director::getInstance()->setRenderer(soft.get());
        platform::Director::getInstance()->setClearColor(platform::Color4B(0, 0, 0, 255));
        // Pictures loaded for the counting renderer are loaded again for this one.
        platform::SpriteFrameCache::getInstance()->removeSpriteFrames();
        platform::TextureCache::getInstance()->removeAllTextures();
        platform::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    }
    void TearDown() override {
        platform::Director::getInstance()->purge();
        platform::SpriteFrameCache::getInstance()->removeSpriteFrames();
        platform::TextureCache::getInstance()->removeAllTextures();
        platform::Director::getInstance()->setRenderer(nullptr);
        soft.reset();
        SceneTest::TearDown();
    }
    uint32_t at(const platform::Image& img, int x, int y) const { return img.getPixel(x, img.getHeight() - 1 - y); }
};

TEST_F(LaserPixelTest, OnlyTheShownArmIsDrawnAndOnlyAsFarAsItReaches) {
    const float tile = 20;
    Laser* laser = Laser::create(0.5f * tile, 2, tile);
    ASSERT_NE(laser, nullptr);
    laser->setPosition(100, 100);
    scene->addChild(laser);
    advance(3.5f);  // both texture rows are under way
    laser->showLaser(3, 0, 0, 0);
    advance(0.4f);
    // Freeze the pulsing stubs at nothing, leaving the right arm alone.
    for (int a = 0; a < 4; ++a) laser->getStencil(Laser::Arm(a))->stopAllActions();
    laser->getStencil(Laser::kArmUp)->setScale(1, 0);
    laser->getStencil(Laser::kArmDown)->setScale(1, 0);
    laser->getStencil(Laser::kArmLeft)->setScale(0, 1);
    EXPECT_NEAR(laser->getArmLengthInTiles(Laser::kArmRight), 3.f, 1e-3f);
    platform::Director::getInstance()->drawScene();
    platform::Image img;
    ASSERT_TRUE(soft->readPixels(img));
    int lit = 0;
    for (int x = 102; x < 158; x += 4) lit += brightness(at(img, x, 100)) > 60 ? 1 : 0;
    EXPECT_GE(lit, 12) << "the right arm should show the beam along three tiles";
    // Beyond the arm's end, off its axis and on the other side nothing is drawn.
    EXPECT_LT(brightness(at(img, 166, 100)), 30);
    EXPECT_LT(brightness(at(img, 130, 112)), 30);
    EXPECT_LT(brightness(at(img, 80, 100)), 30);
    EXPECT_LT(brightness(at(img, 100, 130)), 30);
    EXPECT_TRUE(missingList().empty()) << missingList();
}
