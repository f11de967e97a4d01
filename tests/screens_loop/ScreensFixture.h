/*
 * Sets up a repeatable world for picture tests: silent audio, a software renderer, strict asset
 * lookup, a fixed time source and seeded random streams. A test builds its scene, moves time
 * forward with advance, whose last frame is drawn, and then calls expectScreen, which reads that
 * frame back from the renderer. Much of this state lives in process-wide singletons, so TearDown
 * has to put it back before the next test begins. A derived fixture that overrides SetUp or
 * TearDown must call the base method as well.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../app/AppTestSupport.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "board/GameKernel.h"
#include "platform/services/KeyValueStore.h"

// Renders the game's screens with the software renderer at 540 x 960 on the virtual clock and
// compares them with the reference pictures kept beside the tests. With FIZZ_UPDATE_SCREENS=1 the
// references are rewritten instead; every rendered picture is also left in the build tree.
class ScreensTest : public ::testing::Test {
public:
    static constexpr int W = 540, H = 960;

protected:
    void SetUp() override {
        using namespace platform;
        AudioEngine::useSilentEngine();
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director* d = Director::getInstance();
        d->purge();
        d->setVisibleSize(Size(W, H));
        renderer = SdlRenderer::createSoftware(W, H);
        ASSERT_TRUE(renderer);
        // The fixture owns the renderer and the director gets a raw pointer to it, so the director
        // must let go before the renderer is destroyed.
        d->setRenderer(renderer.get());
        FileUtils* fu = FileUtils::getInstance();
        fu->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        fu->setStrict(true);
        fu->clearMissing();
        fu->setWritablePath(dir.path());
        KeyValueStore::resetInstance();
        GameManager::getInstance()->resetForTests();
        GameManager::setTimeSourceForTests([] { return 800000000.0; });
        // The cosmetic stream, the kernel and the game stream are seeded separately; one left
        // unseeded could change the pictures from run to run.
        Random::cosmetic().seed(7);
        GameKernel::setSeed(7);
        Random::game().seed(7);
    }
    void TearDown() override {
        using namespace platform;
        FileUtils* fu = FileUtils::getInstance();
        // Read before clearMissing below empties the list. The message shows the first missing
        // name and guards against an empty list, on which front() is not allowed.
        EXPECT_TRUE(fu->getMissing().empty()) << "missing asset: " << (fu->getMissing().empty() ? "" : fu->getMissing().front());
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director::getInstance()->purge();
        GameManager::getInstance()->resetForTests();
        GameManager::setTimeSourceForTests({});
        GameKernel::setSeed(std::nullopt);
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        // Cleared before renderer.reset() so that the director does not hold a pointer to a
        // destroyed renderer.
        Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
        KeyValueStore::resetInstance();
        fu->clearMissing();
        fu->setStrict(false);
    }
    // Advances the virtual clock in 1/60 s frames, drawing only the last one.
    static void advance(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 1.5 s gives 90 frames. A time under half a frame
        // gives none, and then nothing is drawn.
        const int frames = int(seconds * 60 + 0.5f);
        for (int i = 0; i < frames; ++i) platform::Director::getInstance()->mainLoop(1.f / 60, i == frames - 1);
    }
    // The last drawn frame compared with reference NAME.png: at most 1% of the pixels may differ
    // by more than 48 in a channel, and the mean difference must stay below 2.
    void expectScreen(const std::string& name) {
        platform::Image shot;
        // A failed ASSERT leaves just this function; the calling test goes on with its next step.
        ASSERT_TRUE(renderer->readPixels(shot));
        const std::filesystem::path outDir = std::filesystem::path(FIZZ_BINARY_DIR) / "screens_loop";
        std::filesystem::create_directories(outDir);
        ASSERT_TRUE(shot.savePng((outDir / (name + ".png")).string()));
        const std::string ref = std::string(FIZZ_SOURCE_DIR) + "/tests/screens_loop/reference/" + name + ".png";
        const char* update = std::getenv("FIZZ_UPDATE_SCREENS");
        if (update && std::string(update) == "1") {
            ASSERT_TRUE(shot.savePng(ref));
            return;
        }
        platform::Image expected;
        ASSERT_TRUE(expected.loadFile(ref)) << "no reference picture " << ref;
        ASSERT_EQ(expected.getWidth(), shot.getWidth());
        ASSERT_EQ(expected.getHeight(), shot.getHeight());
        long bad = 0;
        double sum = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x) {
                const uint32_t a = shot.getPixel(x, y), b = expected.getPixel(x, y);
                int worst = 0;
                for (int c = 0; c < 32; c += 8) {
                    // Both pixels are unpacked one byte at a time. A channel of 200 against 150
                    // differs by 50, which adds 50 to the sum and, being over 48, makes the whole
                    // pixel bad.
                    const int d = std::abs(int((a >> c) & 255) - int((b >> c) & 255));
                    worst = std::max(worst, d);
                    sum += d;
                }
                if (worst > 48) ++bad;
            }
        const double pixels = double(shot.getWidth()) * shot.getHeight();
        // At 540 x 960 there are 518400 pixels, so up to 5184 may be bad.
        EXPECT_LE(double(bad) / pixels, 0.01) << name << ": " << bad << " pixels differ (see " << (outDir / name).string() << ".png)";
        EXPECT_LT(sum / (pixels * 4), 2.0) << name;
    }

    TempDir dir;
    std::unique_ptr<platform::SdlRenderer> renderer;
};
