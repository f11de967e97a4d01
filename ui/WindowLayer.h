#pragma once

#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

class GameButton;
class GameButtonGroup;
class GameWindow;
class WindowContent;

// Base of every modal window layer. It owns one GameWindow, one GameButtonGroup and one one-by-one
// touch listener and follows the window owner protocol, so a window layer only builds its content
// and says what its buttons do:
//
//   bool LayerQuitGame::init() {
//       if (!Layer::init()) return false;
//       if (!initWindow("window/box_corner_top_left_3d_khaki.png", {130, 130}, {sw / 32, sw / 32},
//                       {0.9f * sw, 0.4f * sh}, 0.3f * sh)) return false;
//       addCloseButton();                                   // id 1, top right
//       GameButton* quit = addButton("buttons/btn_quit.png", 2, {-0.2f * w, 0.2f * h});
//       quit->fitHeight(...); quit->AddTextToGameButton(...);
//       getWindow()->addChild(someText, GameWindow::kOwnerZ);
//       addContent(header, scrollNode);                     // optional scrolling part
//       finishButtons();                                    // group reset, handed to the window
//       return true;
//   }
//   void LayerQuitGame::showTheWindow() { rebuild texts...; showWindow(0, 1); }
//   void LayerQuitGame::onButtonReleased(int id) { if (id == 2) ...; }   // window already leaving
//
// Guarantees: the listener claims and swallows touches only while the window is shown, so the game
// below gets none and two shown windows never share a touch (the topmost takes it); a button's
// action runs once per press, from the release, after the window started leaving (unless
// staysOpenFor says otherwise), and a leaving window takes no more presses; a cancelled touch
// clicks nothing; the back key closes the window and then calls onBackKeyClosed().
class WindowLayer : public platform::Layer {
public:
    // The window (null before initWindow).
    GameWindow* getWindow() const { return window_; }
    // The window's buttons.
    GameButtonGroup& getButtonGroup() const { return *group_; }
    // The layer's touch listener.
    platform::EventListenerTouchOneByOne* getTouchListener() const { return listener_.get(); }
    // True while the window is shown (from showWindow until it starts leaving).
    bool isWindowShown() const;
    // Swallows touches, then drops the window in after delay seconds at the given animation speed.
    void showWindow(float delay = 0, float speed = 1);
    // Stops swallowing touches and lets the window leave.
    void closeWindow();

    // The listener's handlers: every phase goes to the group, then to the window.
    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);
    void onTouchCancelled(platform::Touch* touch, platform::Event* event);

    // Releases the group and its buttons.
    ~WindowLayer() override;

protected:
    WindowLayer();

    // Builds the window (frame picture, its corner in picture pixels, the corner on screen, the
    // window size, the y it rests at) for the visible screen, adds it to the layer and registers the
    // listener. Call once from init() after Layer::init(); false when the picture cannot be loaded.
    bool initWindow(const std::string& picture, const platform::Size& pictureCorner, const platform::Size& margin,
                    const platform::Size& windowSize, float restingY);
    // A button of a picture at a point in window coordinates, added to the window at z 100 and to
    // the group (null when the picture cannot be loaded). Size it with fitWidth / fitHeight.
    GameButton* addButton(const std::string& picture, int id, const platform::Vec2& position, bool idleAnimation = true);
    // The usual close button: id 1, "window/close_button_margined.png", at the top-right corner,
    // 0.15 of the screen width wide.
    GameButton* addCloseButton(int id = 1);
    // Wraps a header and a scroll node in a content and hands it to the window.
    WindowContent* addContent(platform::Node* header, platform::Node* scrollNode);
    // A content that does not scroll (an empty 10 x 10 header and 10 x 1 scroll node), for windows
    // whose texts and buttons sit on the frame.
    WindowContent* addStillContent();
    // Call once after the last addButton: resets the group and hands it to the window.
    void finishButtons();

    // The action of a released button; the window is already leaving unless staysOpenFor(id).
    virtual void onButtonReleased(int id) = 0;
    // True when a released id leaves the window open (for example a purchase the balance does not cover).
    virtual bool staysOpenFor(int id) const { return false; }
    // Runs after the back key closed the window.
    virtual void onBackKeyClosed() {}

    // The visible screen size.
    platform::Size screen() const;

private:
    GameWindow* window_ = nullptr;
    std::unique_ptr<GameButtonGroup> group_;
    platform::RefPtr<platform::EventListenerTouchOneByOne> listener_;
};
