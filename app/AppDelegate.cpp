#include "app/AppDelegate.h"

#include "app/GameManager.h"
#include "bridges/AdsManager.h"
#include "bridges/NativeExports.h"
#include "platform/core/Director.h"
#include "platform/services/AudioEngine.h"

bool AppDelegate::applicationDidFinishLaunching() {
    platform::Director* director = platform::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    registerNativeExports();
    GameManager* game = GameManager::getInstance();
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
