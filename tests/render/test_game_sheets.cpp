// The game's generated sprite sheets load through the frame cache and every frame lies inside
// its picture and draws something.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"

using namespace platform;

namespace {

// Sets up a 256 × 256 software renderer and points FileUtils at the game's assets folder. The list
// of missing files starts empty and must still be empty in TearDown, so a sheet whose picture
// cannot be found also fails there.
struct GameSheetsTest : ::testing::Test {
    std::unique_ptr<SdlRenderer> renderer;
    std::string oldAssets;
    Size oldVisible;
    void SetUp() override {
        Director* d = Director::getInstance();
        d->purge();
        oldVisible = d->getVisibleSize();
        d->setVisibleSize(Size(256, 256));
        renderer = SdlRenderer::createSoftware(256, 256);
        d->setRenderer(renderer.get());
        auto* fu = FileUtils::getInstance();
        oldAssets = fu->getAssetsPath();
        fu->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        fu->setStrict(true);
        fu->clearMissing();
    }
    void TearDown() override {
        auto* fu = FileUtils::getInstance();
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(fu->getMissing().empty()) << fu->getMissing().front();
        fu->clearMissing();
        fu->setStrict(false);
        fu->setAssetsPath(oldAssets);
        Director* d = Director::getInstance();
        d->purge();
        // Frames and textures are dropped while the renderer they were drawn with still exists.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        d->setRenderer(nullptr);
        renderer.reset();
        d->setVisibleSize(oldVisible);
    }
};

} // namespace

TEST_F(GameSheetsTest, EverySheetLoadsAndEveryFrameDraws) {
    const std::filesystem::path dir = std::filesystem::path(FIZZ_TEST_ASSETS_DIR) / "SpriteSheets";
    // Must come first, as directory_iterator throws when the folder is missing.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    std::vector<std::string> sheets;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".plist") sheets.push_back("SpriteSheets/" + e.path().filename().string());
    // Without this an empty folder would pass with nothing checked.
    ASSERT_FALSE(sheets.empty());
    auto* cache = SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets) {
        // Empties the cache so that the names below belong to this sheet alone.
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFile(sheet);
        ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded(sheet)) << sheet;
        const std::vector<std::string> names = cache->getFrameNames();
        EXPECT_FALSE(names.empty()) << sheet;
        for (const std::string& name : names) {
            SpriteFrame* f = cache->getSpriteFrameByName(name);
            ASSERT_NE(f, nullptr);
            const Rect r = f->getRect();
            // A rotated frame lies on its side in the sheet while its rect keeps the upright size.
            // A 30 × 50 frame then covers 50 × 30 pixels, so the sides are swapped before the
            // bounds checks.
            const float w = f->isRotated() ? r.size.height : r.size.width;
            const float h = f->isRotated() ? r.size.width : r.size.height;
            EXPECT_GE(r.getMinX(), 0) << sheet << " " << name;
            EXPECT_GE(r.getMinY(), 0) << sheet << " " << name;
            EXPECT_LE(r.getMinX() + w, float(f->getTexture()->getPixelsWide())) << sheet << " " << name;
            EXPECT_LE(r.getMinY() + h, float(f->getTexture()->getPixelsHigh())) << sheet << " " << name;

            // Fitted into the frame, the picture lights some pixels.
            Scene* scene = Scene::create();
            Sprite* s = Sprite::createWithSpriteFrame(f);
            const Size cs = s->getContentSize();
            // Scales the longer side to 200 points: a 400 × 100 picture gets 0.5 and becomes 200 ×
            // 50. Centred at 128, it leaves a margin of at least 28 points on each side.
            s->setScale(200.f / std::max(cs.width, cs.height));
            s->setPosition(128, 128);
            scene->addChild(s);
            // Clears to zero in every channel, so any colour found later came from the sprite.
            Director::getInstance()->setClearColor(Color4B(0, 0, 0, 0));
            Director::getInstance()->runWithScene(scene);
            Director::getInstance()->drawScene();
            Image img;
            ASSERT_TRUE(renderer->readPixels(img));
            int lit = 0;
            // Each pixel is four bytes, and it counts as lit when red, green or blue is not zero.
            // Alpha is left out, so a purely black picture counts as drawing nothing.
            for (std::size_t i = 0; i < img.getData().size(); i += 4)
                lit += img.getData()[i] | img.getData()[i + 1] | img.getData()[i + 2] ? 1 : 0;
            EXPECT_GT(lit, 0) << sheet << " " << name << " draws nothing";
            // Drops this scene so that the next frame starts with an empty Director.
            Director::getInstance()->purge();
        }
    }
}
