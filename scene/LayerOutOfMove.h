#pragma once

#include "scene/GameScene.h"
#include "ui/WindowLayer.h"

namespace platform {
class Node;
}

// The window that opens when the moves run out before the goals are met. From level index 8 on it
// offers five more moves for 135 coins ("Keep Going!") or ends the level ("End Game", the close
// button, the back key); on the first eight levels the level is lost at once.
class LayerOutOfMove : public WindowLayer {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kKeepGoing = 2, kEndGame = 3 };
    // Price of the extra moves in coins, and how many moves they are.
    static constexpr int kPrice = 135;
    static constexpr int kExtraMoves = 5;
    // The first level index that offers moves for coins.
    static constexpr int kFirstLevelWithOffer = GameScene::kFirstLevelWithOffer;

    // A hidden window (null when its pictures cannot be loaded).
    static LayerOutOfMove* create();
    bool init() override;

    // Shows the offer with the goals, or loses the level at once on level indexes 0 to 7.
    void showTheWindow();
    // True when the main user's balance covers the extra moves.
    bool isFundEnoughForMoreMoves() const;
    // Pays for the extra moves and gives them to the game.
    void addExtraMoves();
    // Hides the window and stops swallowing touches.
    void disappearAndStopTouch();
    // Loses the level.
    void showLoseGameWindow();
    // The back key while shown: the level is lost.
    void onBackButtonPressed();

    // The holder of the goal lines.
    platform::Node* getGoalLines() const { return goalLines_; }

    // Prefer create().
    LayerOutOfMove() = default;

protected:
    void onButtonReleased(int id) override;
    bool staysOpenFor(int id) const override;
    void onBackKeyClosed() override { onBackButtonPressed(); }

private:
    // Tells the player that the balance does not cover the moves.
    void showNoMoreCoins();

    platform::Node* goalLines_ = nullptr;
};
