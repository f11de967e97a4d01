#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "MapFixture.h"
#include "map/MapWaves.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Image.h"
#include "platform/nodes/TextureCache.h"

namespace {

// The map drawn by the software renderer, with the waves mixed into one picture per stage and
// with every wave drawn as its own sprite.
struct MapWavesPixelTest : MapTest {
    // A quarter of the design size: the software renderer maps textures onto very large triangles
    // wrongly (its fixed-point sums overflow), and at this size the waves drawn one by one are right.
    static constexpr int kOutW = 135, kOutH = 240;
    std::unique_ptr<platform::SdlRenderer> soft;
    void SetUp() override {
        MapTest::SetUp();
        soft = platform::SdlRenderer::createSoftware(kOutW, kOutH);
        ASSERT_TRUE(soft);
        platform::Director::getInstance()->setRenderer(soft.get());
        // Pictures loaded for the counting renderer are loaded again for this one.
        platform::SpriteFrameCache::getInstance()->removeSpriteFrames();
        platform::TextureCache::getInstance()->removeAllTextures();
        platform::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    }
    void TearDown() override {
        MapWaves::setMixing(true);
        platform::Director::getInstance()->purge();
        platform::SpriteFrameCache::getInstance()->removeSpriteFrames();
        platform::TextureCache::getInstance()->removeAllTextures();
        platform::Director::getInstance()->setRenderer(nullptr);
        soft.reset();
        MapTest::TearDown();
    }
    platform::Image shot(bool mixing) {
        MapWaves::setMixing(mixing);
        platform::Director::getInstance()->drawScene();
        platform::Image img;
        EXPECT_TRUE(soft->readPixels(img));
        return img;
    }
    // Mean difference of two pictures over their colour channels, and the share of pixels
    // differing by more than a few levels.
    struct Difference {
        double mean = 0, sharpShare = 0;
    };
    static Difference compare(const platform::Image& a, const platform::Image& b) {
        Difference d;
        const auto& x = a.getData();
        const auto& y = b.getData();
        EXPECT_EQ(x.size(), y.size());
        long total = 0, sharp = 0;
        for (std::size_t i = 0; i + 3 < x.size() && i + 3 < y.size(); i += 4) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int e = std::abs(int(x[i + c]) - int(y[i + c]));
                total += e;
                worst = std::max(worst, e);
            }
            sharp += worst > 6;
        }
        d.mean = double(total) / double(x.size() / 4 * 3);
        d.sharpShare = double(sharp) / double(x.size() / 4);
        return d;
    }
};

TEST_F(MapWavesPixelTest, MixedWavesLookLikeTheWavesDrawnOneByOne) {
    // Open stages up to the third and closed ones above, at the opening scale and fully zoomed out,
    // with the waves turned part of the way.
    build(20);
    struct Case {
        float zoom;
        int level;
    };
    for (const Case& c : {Case{1.9f, 20}, Case{1.9f, 5}, Case{1.f, 20}, Case{1.f, 40}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " level " << c.level);
        Zoomable* zoom = map->getZoomable();
        zoom->setScale(zoom->getMinScale() * c.zoom);
        centreOn(c.level);
        advance(1.3f);
        const platform::Image mixed = shot(true);
        const platform::Image single = shot(false);
        const Difference d = compare(mixed, single);
        EXPECT_LT(d.mean, 0.8);
        EXPECT_LT(d.sharpShare, 0.05);
        // The waves do show: without them the picture is plainly different.
        std::vector<platform::Node*> all;
        collect(map, all);
        for (platform::Node* n : all)
            if (dynamic_cast<MapWaves*>(n)) n->setVisible(false);
        const Difference bare = compare(shot(true), single);
        for (platform::Node* n : all)
            if (dynamic_cast<MapWaves*>(n)) n->setVisible(true);
        EXPECT_GT(bare.mean, 4 * d.mean);
    }
}

} // namespace
