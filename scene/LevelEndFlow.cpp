/*
 * Switches scene through the GameManager first and only then asks it for the map or the play
 * window, leaving out a step when the lookup gives null. The next-level path runs the whole win
 * path before it adds its own window, so both show the same map celebration.
 */
#include "scene/LevelEndFlow.h"

#include "app/GameManager.h"
#include "map/LayerLives.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "menus/LayerNoMoreLevel.h"

namespace LevelEndFlow {

namespace {

// Index of the last level that has a next level to offer.
constexpr int kLastLevelWithNext = 60;

} // namespace

void showMapAfterWin(int level, bool newLevel, int starsGained) {
    GameManager* gm = GameManager::getInstance();
    gm->runScene(GameManager::kSceneMap);
    if (LayerMapWorld* map = gm->getMapWorld()) {
        map->setNewStarsCount(starsGained);
        map->moveToLevel(level, level + 1, newLevel ? 3.f : 2.f);
        map->popUpStars(level, newLevel);
    }
}

void showMapAfterLoss(int level) {
    GameManager* gm = GameManager::getInstance();
    gm->runScene(GameManager::kSceneMap);
    if (LayerMapWorld* map = gm->getMapWorld()) {
        // The same level as start and goal, and -1 in place of a level number for the stars.
        map->moveToLevel(level, level, 1.f);
        map->popUpStars(-1, false);
    }
}

void offerNextLevel(int level, bool newLevel, int starsGained) {
    showMapAfterWin(level, newLevel, starsGained);
    // Two seconds more than the camera delay of 3 or 2 passed in showMapAfterWin.
    const float delay = newLevel ? 5.f : 4.f;
    // Winning level 60 still offers 61; winning 61 brings the notice.
    if (level > kLastLevelWithNext) {
        if (LayerNoMoreLevel::pInstance) LayerNoMoreLevel::pInstance->showTheWindow(delay);
        return;
    }
    if (LayerPlayWindow* play = GameManager::getInstance()->getPlayWindow()) {
        play->setLevelNumber(level + 1);
        play->showTheWindow(delay);
    }
}

void restartLevel() { GameManager::getInstance()->runScene(GameManager::kSceneGame); }

void showLivesWindow(LayerLives* lives) {
    if (lives) lives->showTheWindow();
}

} // namespace LevelEndFlow
