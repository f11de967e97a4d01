#pragma once

#include "ui/WindowLayer.h"

namespace platform {
class Node;
} // namespace platform

// The window that asks whether to leave the level: "Quit" goes back to the level map (the life
// spent on the level stays spent), "Keep Going!" and the close button return to the game.
class LayerQuitGame : public WindowLayer {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kQuit = 2, kKeepGoing = 3 };

    // A hidden window (null when its pictures cannot be loaded).
    static LayerQuitGame* create();
    bool init() override;

    // Shows the window with the goals of the level.
    void showTheWindow();
    // The holder of the goal lines.
    platform::Node* getGoalLines() const { return goalLines_; }

    // Prefer create().
    LayerQuitGame() = default;

protected:
    void onButtonReleased(int id) override;

private:
    // Leaves the level for the level map, positioned on the level that was left.
    void quitToMap();

    platform::Node* goalLines_ = nullptr;
};
