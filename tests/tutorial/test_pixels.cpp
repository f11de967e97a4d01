#include <filesystem>
#include <memory>

#include "TutorialFixture.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Image.h"
#include "platform/nodes/TextureCache.h"
#include "tutorial/BasicMoveNodeTutorial.h"
#include "tutorial/TutorialInfoDialogBox.h"

using namespace platform;

namespace {

// The lessons' pieces drawn by the software renderer; each frame checked is also written to
// build/tutorial-shots/ to be looked at.
struct TutorialPixelTest : TutorialTest {
    std::unique_ptr<SdlRenderer> soft;
    static constexpr int W = 540, H = 960;

    void SetUp() override {
        TutorialTest::SetUp();
        soft = SdlRenderer::createSoftware(W, H);
        ASSERT_TRUE(soft);
        Director::getInstance()->setRenderer(soft.get());
        Director::getInstance()->setClearColor(Color4B(30, 60, 90, 255));
        // Pictures loaded for the counting renderer are loaded again for this one.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
    }
    void TearDown() override {
        Director::getInstance()->purge();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        Director::getInstance()->setRenderer(nullptr);
        soft.reset();
        TutorialTest::TearDown();
    }
    // Draws the scene, writes it as name.png and returns it.
    Image shot(const std::string& name) {
        Director::getInstance()->drawScene();
        Image img;
        EXPECT_TRUE(soft->readPixels(img));
        const std::filesystem::path dir = std::filesystem::path(FIZZ_BINARY_DIR) / "tutorial-shots";
        std::filesystem::create_directories(dir);
        img.savePng((dir / (name + ".png")).string());
        return img;
    }
    // The pixel at a point (origin at the bottom left).
    static uint32_t at(const Image& img, Vec2 p) { return img.getPixel(int(p.x), img.getHeight() - 1 - int(p.y)); }
    // Sum of the channel differences of two 0xRRGGBBAA pixels.
    static int distance(uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift : {24, 16, 8}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return d;
    }
};

TEST_F(TutorialPixelTest, DemonstrationPopsAndRefillsItsMatchingBubbles) {
    const Vec2 centre(W / 2.f, H / 2.f);
    auto* demo = keep(BasicMoveNodeTutorial::create());
    scene->addChild(demo);
    demo->Show(centre, 6 * tile(), true, true);
    demo->ShowTouchToBeginText();
    // A spot of bare panel, left of the bubbles and under the title.
    const Vec2 panelSpot = centre + Vec2(-2.7f * tile(), 0.6f * tile());
    const Vec2 place3 = centre + demo->placeOf(3);
    const Vec2 place2 = centre + demo->placeOf(2);
    advance(1.3f);
    const Image pressed = shot("basic_move_pressed");
    advance(1.3f);
    const Image popped = shot("basic_move_popped");
    advance(1.1f);
    const Image back = shot("basic_move_back");
    const uint32_t panel = at(popped, panelSpot);
    EXPECT_GT(distance(panel, 0x1e3c5aff), 60) << "the panel covers the background";
    EXPECT_GT(distance(at(pressed, place3), panel), 60) << "a bubble at place 3";
    EXPECT_LT(distance(at(popped, place3), panel), 30) << "place 3 is bare panel once popped";
    EXPECT_GT(distance(at(popped, place2), panel), 60) << "place 2 keeps its bubble";
    EXPECT_GT(distance(at(back, place3), panel), 60) << "the bubble is back";
}

TEST_F(TutorialPixelTest, DialogBoxWithMascotAndTexts) {
    const Rect r(0.175f * W, H / 2.f - 0.1f * W, 0.65f * W, 0.2f * W);
    auto* box = keep(TutorialInfoDialogBox::create());
    scene->addChild(box);
    box->PopDialogBoxOut(r, 0);
    box->ShowTheFishAtCorner(TutorialInfoDialogBox::kTopLeft, 0.2f * W, TutorialInfoDialogBox::kHappy);
    box->WriteInstructionText("Let me show you a trick!\nTap this!", TutorialInfoDialogBox::kAlignTop);
    box->WriteTrtItText();
    advance(0.6f);
    const Image img = shot("dialog_box");
    // The panel's middle is lighter than the background; the mascot covers the corner.
    const uint32_t middle = at(img, Vec2(r.getMidX() + 0.3f * r.size.width, r.getMidY()));
    EXPECT_GT(distance(middle, 0x1e3c5aff), 60);
    EXPECT_GT(distance(at(img, Vec2(r.getMinX() - 0.05f * W, r.getMaxY())), 0x1e3c5aff), 30) << "mascot outside the panel";
}

} // namespace
