// Every level of the catalogue is started through the game's own scene flow, with strict asset
// checks: nothing it opens may be missing, and everything it opens must be in the asset manifest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../assets/Manifest.h"
#include "app/GameManager.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "bridges/SoundManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"

using namespace platform;

namespace {

std::vector<int> catalogueLevels() {
    std::vector<int> levels;
    for (int i = 0; i <= 74; ++i) levels.push_back(i);
    levels.push_back(100);
    return levels;
}

struct EveryLevel : ::testing::TestWithParam<int> {
    NullRenderer renderer;
    void SetUp() override {
        AudioEngine::useSilentEngine();
        Director::getInstance()->purge();
        Director::getInstance()->setVisibleSize(Size(540, 960));
        Director::getInstance()->setRenderer(&renderer);
        FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        FileUtils::getInstance()->setStrict(true);
        FileUtils::getInstance()->clearMissing();
    }
    void TearDown() override {
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::getInstance()->setStrict(false);
    }
};

} // namespace

TEST_P(EveryLevel, StartsSettlesAndOpensOnlyListedAssets) {
    const int level = GetParam();
    GameManager* gm = GameManager::getInstance();
    gm->setActiveLevel(level);
    gm->runScene(3);
    // Level start: the board slides in and fills; give it time to settle and draw every frame once.
    for (int i = 0; i < 6 * 60; ++i) Director::getInstance()->mainLoop(1.f / 60, i % 30 == 0);
    GameKernel* kernel = GameKernel::getInstance();
    EXPECT_FALSE(kernel->isActionInProcess()) << "input should be open once level " << level << " has settled";
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), LevelsRepository::getInstance()->getNumberOfAllowedTouches());
    std::string missing;
    for (const std::string& m : FileUtils::getInstance()->getMissing()) missing += m + "\n";
    EXPECT_TRUE(missing.empty()) << "level " << level << " opened missing assets:\n" << missing;
    std::string unlisted;
    for (const std::string& n : fizztest::unlistedAssets(FileUtils::getInstance()->getOpened())) unlisted += n + "\n";
    EXPECT_TRUE(unlisted.empty()) << "level " << level << " opened assets the manifest lacks:\n" << unlisted;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryLevel, ::testing::ValuesIn(catalogueLevels()));
