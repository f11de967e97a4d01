/*
 * Gives menu code short calls to the settings window, the information pages and the map; a null
 * target makes each call do nothing, so callers need no check of their own.
 */
#include "menus/MainMenuWindows.h"

#include "app/GameManager.h"
#include "map/LayerMapWorld.h"
#include "menus/LayerPassiveContents.h"
#include "menus/LayerSettings.h"

void openSettingsWindow(LayerSettings* settings) {
    if (settings) settings->showTheWindow();
}

void openInformationPage(LayerPassiveContents* pages, int page, float delay) {
    if (pages) pages->showTheWindow(page, delay);
}

void showMapAtLevel(int level) {
    if (LayerMapWorld* map = GameManager::getInstance()->getMapWorld()) {
        map->moveToLevel(0, level, 1);
        map->popUpStars(-1, false);
    }
}
