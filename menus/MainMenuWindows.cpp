#include "menus/MainMenuWindows.h"

#include "menus/LayerPassiveContents.h"
#include "menus/LayerSettings.h"

void openSettingsWindow(LayerSettings* settings) {
    if (settings) settings->showTheWindow();
}

void openInformationPage(LayerPassiveContents* pages, int page, float delay) {
    if (pages) pages->showTheWindow(page, delay);
}

void showMapAtLevel(int) {}
