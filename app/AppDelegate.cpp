#include "app/AppDelegate.h"

#include "app/GameManager.h"
#include "bridges/AdsManager.h"
#include "bridges/NativeExports.h"
#include "platform/backends/Runner.h"
#include "platform/core/Director.h"
#include "platform/services/AudioEngine.h"

bool AppDelegate::applicationDidFinishLaunching() {
    platform::Director* director = platform::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    registerNativeExports();
    GameManager* game = GameManager::getInstance();
    const int startLevel = platform::currentRunOptions().level;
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
