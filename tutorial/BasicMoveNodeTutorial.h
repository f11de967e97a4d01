#pragma once

#include <array>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Ref.h"

namespace platform {
class Label;
class Scale9Sprite;
class Sprite;
} // namespace platform

class BubbleObject;
class Laser;

// A small self-playing demonstration of a move: five bubbles in a row (or a column), a finger that
// swipes over them, the laser lighting the three that match, the three popping and coming back,
// over and over until Remove(). Optionally on a panel that drops in with a title.
class BasicMoveNodeTutorial : public platform::Node {
public:
    // Child z-orders and the tag of the finger.
    static constexpr int kPanelZ = 0;
    static constexpr int kLaserZ = 1;
    static constexpr int kBubbleZ = 2;
    static constexpr int kTextZ = 3;
    static constexpr int kFingerZ = 5;
    static constexpr int kFingerTag = 5;
    // Directions of the demonstration.
    enum Direction { kHorizontal = 1, kVertical = 2 };
    // Seconds of one loop of the finger, and of the laser, the pop and the reload.
    static constexpr float kPeriod = 3.3f;
    // First firings of the steps, in seconds after Show.
    static constexpr float kFingerStart = 0.6f;
    static constexpr float kLaserStart = 1.2f;
    static constexpr float kExplodeStart = 2.0f;
    static constexpr float kReloadStart = 3.6f;
    // Repetitions of each step after its first firing.
    static constexpr unsigned kRepeats = 100;
    // The finger's opacity.
    static constexpr int kFingerOpacity = 150;

    // An empty demonstration; Show starts it. Null on failure.
    static BasicMoveNodeTutorial* create();
    bool init() override;

    // Starts the demonstration resting at centre, size points wide (the panel's width), along a row
    // when horizontal, on a dropping panel when withPanel.
    void Show(const platform::Vec2& centre, float size, bool horizontal, bool withPanel);
    // Adds the red line "Touch anywhere to continue" under the bubbles.
    void ShowTouchToBeginText();
    // Stops the loop and flies the node up off the screen, then removes it.
    void Remove();

    // The steps of Show and of the loop.
    void ShowDialogBoxBackground();
    void ShowInstruction();
    void BringInAction();
    void ShowInitialBubbles();
    void InitLaser();
    void ShowFingerSwipe(float dt = 0);
    void SwipeFinger(const platform::Vec2& from, const platform::Vec2& to);
    void ShowLaser(float dt = 0);
    void ExplodeBubbles(float dt = 0);
    void ReloadExplodedBubbles(float dt = 0);

    // Panel width and height, bubble spacing, direction (1 horizontal, 2 vertical) and resting centre.
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getUnit() const { return unit; }
    int getDirection() const { return direction; }
    const platform::Vec2& getCentre() const { return centre; }
    // The laser, the bubble at place 1 to 5 (null while popped), the panel, the finger and the texts.
    Laser* getLaser() const { return laser; }
    BubbleObject* getBubble(int place) const;
    platform::Scale9Sprite* getPanel() const { return panel_; }
    platform::Sprite* getFinger() const { return finger_; }
    platform::Label* getInstruction() const { return instruction_; }
    platform::Label* getTouchToBeginText() const { return touchText_; }
    // The box, in the node's own coordinates, that the bubbles and the pressing finger cover (for
    // callers that fit the demonstration between other things).
    platform::Rect getShownBox() const;
    // Where the bubble of place 1 to 5 stands.
    platform::Vec2 placeOf(int place) const;
    // The colour of the bubble at place 1 to 5.
    int colourOf(int place) const;

    // Prefer create().
    BasicMoveNodeTutorial() = default;

private:
    // A plain bubble of the place's colour at the place.
    void addBubble(int place);
    // The finger's start and end points and its offset beside the path.
    void fingerPath(platform::Vec2& from, platform::Vec2& to, platform::Vec2& side) const;
    // The finger's scale at rest.
    float fingerScale(const platform::Sprite* finger) const;
    // Logs a direction that is neither horizontal nor vertical; true when it is one of them.
    bool knownDirection(const char* step) const;

    float width = 0;
    float height = 0;
    float unit = 0;
    int direction = 0;
    Laser* laser = nullptr;
    std::array<platform::RefPtr<BubbleObject>, 5> bubbles;
    platform::Vec2 centre;

    platform::Scale9Sprite* panel_ = nullptr;
    platform::Sprite* finger_ = nullptr;
    platform::Label* instruction_ = nullptr;
    platform::Label* touchText_ = nullptr;
};
