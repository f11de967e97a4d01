#include "menus/MainMenuWindows.h"

void openSettingsWindow(LayerSettings*) {}

void openInformationPage(LayerPassiveContents*, int, float) {}

void showMapAtLevel(int) {}
