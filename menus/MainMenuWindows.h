#pragma once

class LayerPassiveContents;
class LayerSettings;

// Drops the settings window in (nothing without one).
void openSettingsWindow(LayerSettings* settings);
// Drops an information page in after delay seconds (nothing without the pages window).
void openInformationPage(LayerPassiveContents* pages, int page, float delay);
// Positions the freshly built map on a level and lets its stars pop up.
void showMapAtLevel(int level);
