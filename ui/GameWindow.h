#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Ref.h"

namespace platform {
class Sprite;
} // namespace platform

class GameButtonGroup;
class WindowContent;

// The game's pop-up window. It draws a frame of any size from one picture holding the top-left
// quarter of a frame (mirrored for the other corners and edges), darkens the screen behind it with
// a tint (kept to the screen's size every frame: a far larger one costs a software renderer dearly), drops in from above with an elastic bounce and a squash, leaves upwards, scrolls its
// content under the first finger with inertia and a spring back at either end, and closes on the
// back key.
//
// Window coordinates: the origin is the middle of the frame's bottom edge; the frame covers x from
// -W/2 to W/2 and y from 0 to H. Owners add their buttons and texts at z 100 (kOwnerZ).
//
// A window is driven by its owner, a layer that follows one protocol (WindowLayer implements it;
// derive from that rather than repeating it):
//   - the layer owns the window, one GameButtonGroup (given with setButtonGroup) and one one-by-one
//     touch listener (given with setTouchListener) that swallows touches only while shown;
//   - every touch phase goes first to the group, then to handleTouch (0 began, 1 moved, 2 ended);
//   - a released button id >= 0 closes the window (swallowing off, disappear()) before its action.
// The window turns its group off while hidden and while leaving, so a leaving window takes no
// more presses; it hears touches and the back key only while active (from appear to disappear).
class GameWindow : public platform::Node {
public:
    // Depth of the owner's buttons and texts, over the frame.
    static constexpr int kOwnerZ = 100;
    // Depth of the frame's corners and edges.
    static constexpr int kFrameZ = 10;
    // Depth of the holder of the contents.
    static constexpr int kContentZ = 2;
    // Depth of the tint, under everything.
    static constexpr int kTintZ = -10;

    // A hidden, inactive window above the screen. picture: the corner picture's file; pictureCorner:
    // the corner's size in the picture's pixels; margin: the corner's size on screen (also the
    // frame's border widths); windowSize: W x H; restingY: the y of the window's origin when shown;
    // screenSize: the visible screen size. Null when the corner picture cannot be loaded.
    static GameWindow* create(const std::string& picture, const platform::Size& pictureCorner,
                              const platform::Size& margin, const platform::Size& windowSize, float restingY,
                              const platform::Size& screenSize);
    // Second phase of construction.
    bool initWithFrame(const std::string& picture, const platform::Size& pictureCorner, const platform::Size& margin,
                       const platform::Size& windowSize, float restingY, const platform::Size& screenSize);

    // Appends a content (retained), adds it to the content holder and lays it out.
    void addContent(WindowContent* content);
    // Lays a content out for this window's size and scrolls it to its top.
    void resetContentSize(WindowContent* content);
    // Lays the active content out again: call it after its scroll node changed height.
    void resetActiveContentSize();
    // The content that scrolls and takes touches (the first added), or null.
    WindowContent* getActiveContent() const;

    // Stores the owner's group and turns it off until appear().
    void setButtonGroup(GameButtonGroup* group);
    GameButtonGroup* getButtonGroup() const { return buttonGroup_; }
    // Stores the owner's touch listener; the back key turns its swallowing off when it closes the window.
    void setTouchListener(platform::EventListenerTouchOneByOne* listener) { touchListener_ = listener; }
    platform::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_.get(); }
    // When false the back key is consumed but does not close the window (during an operation).
    void setBackKeyCloses(bool closes) { backKeyCloses_ = closes; }
    bool getBackKeyCloses() const { return backKeyCloses_; }
    // Runs after the back key closed the window.
    void setBackKeyCallback(std::function<void()> callback) { backKeyCallback_ = std::move(callback); }

    // Shows the window after delay seconds, its animations played at speed (1 = normal). The first
    // appear after creation or after disappear shows the top of the content.
    void appear(float delay = 0, float speed = 1);
    // Starts the leave: inactive at once (no more presses), invisible when the move up ends.
    void disappear();
    // Hides the node (the end of the leave).
    void goInvisible();
    // One touch phase (0 began, 1 moved, 2 ended) of the first finger: drags the active content.
    void handleTouch(platform::Touch* touch, platform::Event* event, int phase);
    // Per-frame inertia and spring back of the active content (scheduled at creation).
    void updateScroll(float dt);
    // Registers the keyboard listener (the topmost window hears keys first).
    void initKeys();
    // The back key on an active window: consumed; closes the window unless back key closes is off.
    void onKeyReleased(platform::KeyCode key, platform::Event* event);
    // True from appear() until disappear().
    bool getIsActive() const { return active_; }

    // The screen-darkening sprite.
    platform::Sprite* getTint() const { return tint_; }
    // Parent of every content.
    platform::Node* getContentHolder() const { return contentHolder_; }
    // W x H.
    const platform::Size& getWindowSize() const { return windowSize_; }
    // The on-screen corner size.
    const platform::Size& getMargin() const { return margin_; }
    // The visible screen size given at creation.
    const platform::Size& getScreenSize() const { return screenSize_; }
    // The y of the origin while shown.
    float getRestingY() const { return restingY_; }
    // True while the finger drags the content.
    bool isDragging() const { return dragging_; }
    // Scroll velocity in points per second.
    float getVelocity() const { return velocity_; }
    // Highest scroll speed in points per second (twice the visible height).
    int getMaximumSpeed() const { return maximumSpeed_; }

    // Prefer create().
    GameWindow() = default;
    // Releases the contents.
    ~GameWindow() override;

private:
    // Keeps the tint over the whole screen, whatever the window's place and squash.
    void placeTint();
    // Seconds on the game clock, for the velocity samples.
    static float clockNow();

    platform::RefPtr<platform::EventListenerTouchOneByOne> touchListener_;
    bool backKeyCloses_ = true;
    std::function<void()> backKeyCallback_;
    platform::Sprite* tint_ = nullptr;
    bool active_ = false;
    bool dragging_ = false;
    platform::Size screenSize_;
    float restingY_ = 0;
    platform::Node* contentHolder_ = nullptr;
    std::vector<WindowContent*> contents_;
    platform::Size windowSize_;
    platform::Size margin_;
    int activeContentIndex_ = 0;
    GameButtonGroup* buttonGroup_ = nullptr;
    float velocity_ = 0;
    float touchStartY_ = 0;
    float lastSamplePosition_ = 0;
    float scrollPosition_ = 0;
    float springCubic_ = 0;
    float springSquare_ = 0;
    float springStartVelocity_ = 0;
    float springStartPosition_ = 0;
    bool springing_ = false;
    float springStartTime_ = 0;
    float lastSampleTime_ = 0;
    float elapsedTime_ = 0;
    int maximumSpeed_ = 0;
};
