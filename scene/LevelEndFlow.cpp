#include "scene/LevelEndFlow.h"

#include "app/GameManager.h"
#include "menus/LayerNoMoreLevel.h"
#include "platform/core/Log.h"

#if __has_include("map/LayerMapWorld.h")
#include "map/LayerMapWorld.h"
#include "map/LayerLives.h"
#include "map/LayerPlayWindow.h"
#define FIZZ_HAVE_LEVEL_MAP 1
#endif

namespace LevelEndFlow {

namespace {

// Index of the last level that has a next level to offer.
constexpr int kLastLevelWithNext = 60;

} // namespace

void showMapAfterWin(int level, bool newLevel, int starsGained) {
    GameManager* gm = GameManager::getInstance();
    gm->runScene(GameManager::kSceneMap);
#ifdef FIZZ_HAVE_LEVEL_MAP
    if (LayerMapWorld* map = gm->getMapWorld()) {
        map->setNewStarsCount(starsGained);
        map->moveToLevel(level, level + 1, newLevel ? 3.f : 2.f);
        map->popUpStars(level, newLevel);
    }
#else
    platform::log::print("__ no level map in this build: level %d won (new %d, %d new stars)", level, int(newLevel),
                         starsGained);
#endif
}

void showMapAfterLoss(int level) {
    GameManager* gm = GameManager::getInstance();
    gm->runScene(GameManager::kSceneMap);
#ifdef FIZZ_HAVE_LEVEL_MAP
    if (LayerMapWorld* map = gm->getMapWorld()) {
        map->moveToLevel(level, level, 1.f);
        map->popUpStars(-1, false);
    }
#else
    platform::log::print("__ no level map in this build: back from level %d", level);
#endif
}

void offerNextLevel(int level, bool newLevel, int starsGained) {
    showMapAfterWin(level, newLevel, starsGained);
    const float delay = newLevel ? 5.f : 4.f;
    if (level > kLastLevelWithNext) {
        if (LayerNoMoreLevel::pInstance) LayerNoMoreLevel::pInstance->showTheWindow(delay);
        return;
    }
#ifdef FIZZ_HAVE_LEVEL_MAP
    if (LayerPlayWindow* play = GameManager::getInstance()->getPlayWindow()) {
        play->setLevelNumber(level + 1);
        play->showTheWindow(delay);
    }
#endif
}

void restartLevel() { GameManager::getInstance()->runScene(GameManager::kSceneGame); }

void showLivesWindow(LayerLives* lives) {
#ifdef FIZZ_HAVE_LEVEL_MAP
    if (lives) lives->showTheWindow();
#else
    platform::log::print("__ no lives window in this build (%p)", static_cast<void*>(lives));
#endif
}

} // namespace LevelEndFlow
