#pragma once

#include "menus/SmallWindow.h"

// Invites the player to rate the game, for coins paid at once. The level map shows it after some
// levels while the player has not rated.
class LayerAskToRate : public SmallWindow {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kRate = 2, kNo = 3 };
    // Coins a rating pays (once).
    static constexpr int kRatingCoins = 55;

    // The latest instance, through which the level map shows it.
    static LayerAskToRate* pInstance;

    // A hidden window for the running scene (null when its pictures cannot be loaded).
    static LayerAskToRate* create();
    bool init() override;
    ~LayerAskToRate() override;

    // Marks the main user as having rated, pays the coins the first time, saves and opens the store page.
    static void rateTheGame();

protected:
    void onButtonReleased(int id) override;
};
