// The frame cache of the software renderer draws the same pictures as drawing every frame in full:
// a level is played twice from the same seeds, once with the cache and once without, and every
// frame's pixels are compared.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "SceneFixture.h"
#include "board/GameKernel.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Image.h"
#include "platform/core/Random.h"
#include "scene/BubbleObject.h"
#include "scene/GameNotes.h"
#include "scene/GameScene.h"

namespace {

using namespace platform;

constexpr int kW = 270, kH = 480;

// What one play of the level showed.
struct Play {
    std::vector<uint64_t> sums; // checksum of every frame's pixels
    std::vector<Image> shots;   // every 20th frame, to tell where a difference lies
    int skipped = 0;            // frames the cache found unchanged
    int fromCache = 0;          // frames drawn on a cached picture
};

uint64_t checksum(const Image& img) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : img.getData()) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Board cell of a bubble.
int cellOf(BubbleObject* b) { return GameKernel::getInstance()->getRowAndColumnForLocation(b->getPosition()); }

struct FrameCacheTest : SceneTest {
    std::unique_ptr<SdlRenderer> sw;

    void TearDown() override {
        GameKernel::setSeed(std::nullopt);
        SceneTest::TearDown();
        sw.reset();
    }

    // Swipes along the hinted move: from its first cell towards the others, one tile.
    static void swipeTheHint() {
        GameKernel* k = GameKernel::getInstance();
        const auto& hint = k->getSuggestionList();
        if (hint.size() < 2) return;
        std::vector<int> cells;
        for (BubbleObject* b : hint) cells.push_back(cellOf(b));
        std::sort(cells.begin(), cells.end());
        const int r0 = cells.front() / 100, c0 = cells.front() % 100;
        const bool row = cells.back() / 100 == r0;
        const Vec2 from = k->getPositionForCell(r0, c0);
        const Vec2 to = from + (row ? Vec2(k->getTileWidth(), 0) : Vec2(0, -k->getTileWidth()));
        EventDispatcher* input = Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, from);
        input->touchMoved(0, (from + to) * 0.5f);
        input->touchMoved(0, to);
        input->touchEnded(0, to);
    }

    // Plays the level from the same seeds: the board slides in and fills, a move is made, the board
    // settles and idles with its dances.
    Play play(int level, bool cache) {
        Director* d = Director::getInstance();
        d->purge();
        sw = SdlRenderer::createSoftware(kW, kH);
        sw->setFrameCacheEnabled(cache);
        d->setVisibleSize(Size(kW, kH));
        d->setRenderer(sw.get());
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
        scene = Scene::create();
        d->runWithScene(scene);
        Random::cosmetic().seed(11);
        GameManager::getInstance()->setActiveLevel(level);
        GameKernel::setSeed(5);
        scene->addChild(GameScene::create(), 10);
        scene->addChild(GameNotes::create(), 11);
        Play out;
        bool moved = false;
        for (int frame = 0; frame < 240; ++frame) {
            if (!moved && frame > 60 && GameKernel::getInstance()->isReadyForInput() &&
                !GameKernel::getInstance()->getSuggestionList().empty()) {
                swipeTheHint();
                moved = true;
            }
            d->mainLoop(1.f / 30, true);
            Image img;
            EXPECT_TRUE(sw->readPixels(img));
            out.sums.push_back(checksum(img));
            if (frame % 30 == 0) out.shots.push_back(std::move(img));
            out.skipped += sw->wasLastFrameSkipped();
            out.fromCache += sw->getCachedDrawCallCount() > 0;
        }
        EXPECT_TRUE(moved) << "no hint to play";
        d->purge();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        d->setRenderer(&renderer);
        return out;
    }
};

int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) n += a.getPixel(x, y) != b.getPixel(x, y);
    return n;
}

TEST_F(FrameCacheTest, CachedFramesAreThePicturesOfFullDrawing) {
    for (int level : {6}) {
        const Play full = play(level, false);
        const Play cached = play(level, true);
        ASSERT_EQ(full.sums.size(), cached.sums.size());
        int first = -1, count = 0;
        for (std::size_t i = 0; i < full.sums.size(); ++i)
            if (full.sums[i] != cached.sums[i]) {
                if (first < 0) first = int(i);
                ++count;
            }
        EXPECT_EQ(count, 0) << "level " << level << ": " << count << " frames differ, the first is frame " << first;
        for (std::size_t i = 0; i < full.shots.size(); ++i)
            EXPECT_EQ(differingPixels(full.shots[i], cached.shots[i]), 0) << "level " << level << " frame " << i * 30;
        // The cache did its work: idle frames were skipped, moving ones drawn on the cached picture.
        EXPECT_GT(cached.skipped, 20) << "level " << level;
        EXPECT_GT(cached.fromCache, 20) << "level " << level;
        EXPECT_EQ(full.skipped + full.fromCache, 0);
    }
}

} // namespace
