#pragma once

#include "platform/core/Ref.h"
#include "ui/WindowLayer.h"

namespace platform {
class EventListenerKeyboard;
class Node;
} // namespace platform

// The window that asks whether to leave the level: "Quit" goes back to the level map (the life
// spent on the level stays spent), "Keep Going!" and the close button return to the game.
// Until the in-game menu bar takes the back key, the back key during play opens this window.
class LayerQuitGame : public WindowLayer {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kQuit = 2, kKeepGoing = 3 };

    // A hidden window (null when its pictures cannot be loaded).
    static LayerQuitGame* create();
    bool init() override;
    // Removes the back-key listener.
    ~LayerQuitGame() override;

    // Shows the window with the goals of the level.
    void showTheWindow();
    // The holder of the goal lines.
    platform::Node* getGoalLines() const { return goalLines_; }

    // Prefer create().
    LayerQuitGame() = default;

protected:
    void onButtonReleased(int id) override;

private:
    // The back key that reached no window: opens this one while the level is being played (true).
    bool onBackKeyDuringPlay();
    // Leaves the level for the level map, positioned on the level that was left.
    void quitToMap();

    platform::Node* goalLines_ = nullptr;
    platform::RefPtr<platform::EventListenerKeyboard> backKey_;
};
