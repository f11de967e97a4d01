#pragma once

#include <vector>

namespace platform {
class Event;
class Touch;
} // namespace platform

class GameButton;

// The buttons of one screen or window. The owner passes it every touch phase of its listener
// (0 began, 1 moved, 2 ended) and acts on the id that the ended phase returns. Only the first
// finger (id 0) counts; an inactive group ignores everything. Not a node: the owner keeps it
// (for example as a std::unique_ptr member); it holds a reference to each button until it dies.
//
// One press gives at most one id: the id comes back once, from the ended phase, and only when the
// finger is still on the button it pressed. Sliding off a button lets it spring back at once and
// sliding back does not press it again.
class GameButtonGroup {
public:
    // No buttons, nothing pressed, active.
    GameButtonGroup() = default;
    // Releases every button.
    ~GameButtonGroup();
    GameButtonGroup(const GameButtonGroup&) = delete;
    GameButtonGroup& operator=(const GameButtonGroup&) = delete;

    // Appends and retains a button; of two overlapping buttons the one added first is pressed.
    void addButton(GameButton* button);
    // The buttons in order of addition.
    const std::vector<GameButton*>& getButtons() const { return buttons_; }
    // An inactive group ignores every touch (GameWindow turns its group off while hidden or leaving).
    void setActive(bool active) { active_ = active; }
    bool getActive() const { return active_; }
    // The button held down now, or null.
    GameButton* getPressedButton() const { return pressed_; }
    // Forgets the pressed button and puts every button in its idle state; call once after adding.
    void reset();
    // Springs the pressed button back without a click (a touch that turned into a scroll).
    void cancelClicked();
    // One touch phase: began presses the first active button under the finger and returns its id;
    // moved lets a button the finger left spring back (returns -1); ended returns the id of the
    // pressed button when the finger is still on it, else -1, and springs it back.
    int handleTouch(platform::Touch* touch, platform::Event* event, int phase);

private:
    std::vector<GameButton*> buttons_;
    GameButton* pressed_ = nullptr;
    bool active_ = true;
};
