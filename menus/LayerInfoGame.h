#pragma once

#include "ui/WindowLayer.h"

namespace platform {
class Node;
} // namespace platform

// The goals window of the game screen: the level's goal lines, each with a passed or failed
// sign, and an OK button.
class LayerInfoGame : public WindowLayer {
public:
    // Button ids: the hidden close button and OK.
    enum ButtonId { kClose = 1, kOk = 2 };

    static LayerInfoGame* create();
    bool init() override;

    // Lists the active level's goals with the ones reached so far ticked, and drops the window in.
    void showTheWindow();
    // The node that holds the goal lines (a sign and a label per line).
    platform::Node* getGoalLinesNode() const { return goalLines; }

protected:
    void onButtonReleased(int id) override {}

private:
    platform::Node* goalLines = nullptr;
};
