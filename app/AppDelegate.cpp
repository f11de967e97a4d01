#include "app/AppDelegate.h"

#include <cstdio>

#include "app/GameManager.h"
#include "board/BoardText.h"
#include "board/GameKernel.h"
#include "bridges/AdsManager.h"
#include "bridges/NativeExports.h"
#include "menus/DesktopSocial.h"
#include "menus/LayerMainMenuBackground.h"
#include "platform/core/Director.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "tutorial/TutorialNode.h"

namespace {

// Reads the board given with --board; false (with a message on stderr) when it cannot be used.
bool loadBoardOption(const std::string& path) {
    std::string text, error;
    if (!platform::FileUtils::readInputFile(path, boardtext::kMaxFileBytes, text, error)) {
        std::fprintf(stderr, "the board file '%s' %s\n", path.c_str(), error.c_str());
        return false;
    }
    static GameKernel::BoardOverride board;
    if (!boardtext::parse(text, board, error)) {
        std::fprintf(stderr, "board '%s': %s\n", path.c_str(), error.c_str());
        return false;
    }
    GameKernel::setBoardOverride(&board);
    return true;
}

} // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    platform::Director* director = platform::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    registerNativeExports();
    installDesktopSocial();
    GameManager* game = GameManager::getInstance();
    const int startLevel = options_.level;
    const auto board = options_.extra.find("board");
    if (board != options_.extra.end() && !loadBoardOption(board->second)) return false;
    // The run's seed decides every board and the menu's decoration; without one they take the clock's.
    GameKernel::setSeed(options_.hasSeed ? std::optional<uint64_t>(options_.seed) : std::nullopt);
    LayerMainMenuBackground::setDecorationSeed(options_.hasSeed ? std::optional<unsigned long long>(options_.seed)
                                                                : std::nullopt);
    const auto lessons = options_.extra.find("lessons");
    TutorialNode::setLessonsEnabled(lessons == options_.extra.end() || lessons->second != "off");
    if (startLevel >= 0) {
        // Straight into a level: the saved state is loaded as the splash would, then the game scene.
        if (!game->getMainUser()) game->loadLocalData();
        game->setActiveLevel(startLevel);
        game->runScene(GameManager::kSceneGame);
        return true;
    }
    game->setActiveLevel(0);
    game->runScene(GameManager::kSceneSplash);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    AdsManager::getInstance()->onAppStop();
    platform::Director::getInstance()->stopAnimation();
    platform::AudioEngine::getInstance()->pauseBackgroundMusic();
    GameManager::getInstance()->saveData();
}

void AppDelegate::applicationWillEnterForeground() {
    AdsManager::getInstance()->onAppResume();
    platform::Director::getInstance()->startAnimation();
}

int AppDelegate::applicationWillTerminate(bool inBackground) {
    GameManager* game = GameManager::getInstance();
    // The game's own quit (the main menu's back key) saves in the frame that ends the run.
    const long long frames = (long long)platform::Director::getInstance()->getTotalFrames();
    const long long savedAt = game->getLastStoredSaveFrame();
    const bool savedOnTheWayOut = game->isLastSaveStored() && savedAt >= 0 && frames - savedAt <= 1;
    if (!inBackground && !savedOnTheWayOut) applicationDidEnterBackground();
    return game->isLastSaveStored() ? 0 : 1;
}
