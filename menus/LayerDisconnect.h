#pragma once

#include "menus/SmallWindow.h"

class LayerMainMenuButtons;

// Asks whether to disconnect from the social network; Disconnect forgets the connection and the
// friends, while the player keeps the ID and the progress. Opened from the settings.
class LayerDisconnect : public SmallWindow {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kDisconnect = 2, kNo = 3 };
    // Seconds the window waits so that the settings have left first.
    static constexpr float kShowDelay = 0.75f;

    // A hidden window that disconnects through the main menu (which may be set later).
    static LayerDisconnect* create(LayerMainMenuButtons* menu);
    bool init(LayerMainMenuButtons* menu);

    // The main menu that carries out the disconnect.
    void setMainMenuButtons(LayerMainMenuButtons* menu) { mainMenu_ = menu; }
    // Drops the window in after kShowDelay.
    void showTheWindow();

protected:
    void onButtonReleased(int id) override;

private:
    LayerMainMenuButtons* mainMenu_ = nullptr;
};
