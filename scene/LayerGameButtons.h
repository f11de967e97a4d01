#pragma once

#include <memory>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "ui/FoldOutMenu.h"

class GameButton;
class GameButtonGroup;
class LayerInfoGame;
class LayerQuitGame;
class LayerSpecialButtons;

// The menu of the game screen: a toggle in the lower-left corner that unfolds a bar with quit,
// sound on/off, music on/off and the level's goals. The back key opens the quit window. Its touch
// listener does not swallow, so the board below still gets every touch.
class LayerGameButtons : public platform::Layer {
public:
    // Button ids (repeated as the buttons' tags).
    enum ButtonId { kToggle = 3, kQuit = 4, kSound = 5, kMusic = 6, kGoals = 7 };

    static LayerGameButtons* create();
    bool init() override;
    // Removes the touch and key listeners.
    ~LayerGameButtons() override;

    // The windows and the shop of the game screen, handed over by the scene builder.
    void setInfoWindow(LayerInfoGame* window) { infoWindow_ = window; }
    void setQuitWindow(LayerQuitGame* window) { quitWindow_ = window; }
    void setSpecialButtons(LayerSpecialButtons* shop) { shop_ = shop; }

    // Opens the bar (the shop is disabled while it is open).
    void goUp();
    // Closes the bar and enables the shop again.
    void goDown();
    // Hides a bar button at the end of its closing animation.
    void scaleDownDone(platform::Node* node);

    // Touch handlers: began always claims; cancelled releases a button without acting on it.
    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);
    void onTouchCancelled(platform::Touch* touch, platform::Event* event);
    // The back key opens the quit window while the level is being played.
    void onKeyReleased(platform::KeyCode key, platform::Event* event);

    // True while the bar is open.
    bool isBarOpen() const { return open_; }
    // The button of an id, or null.
    GameButton* getButton(int id) const;
    // The node holding the bar's buttons, and its y while closed.
    platform::Node* getBar() const { return menu_.bar; }
    float getBarHiddenY() const { return menu_.closedY; }
    // The menu's buttons.
    GameButtonGroup& getButtonGroup() const { return *group_; }

    // Prefer create().
    LayerGameButtons();

private:
    // Shows the quit window, unless it is already up or the level is over (false then).
    bool showQuitWindow();

    LayerInfoGame* infoWindow_ = nullptr;
    LayerQuitGame* quitWindow_ = nullptr;
    LayerSpecialButtons* shop_ = nullptr;
    FoldOutMenu::BottomBar menu_;
    std::unique_ptr<GameButtonGroup> group_;
    bool open_ = false;
    platform::RefPtr<platform::EventListenerTouchOneByOne> touchListener_;
    platform::RefPtr<platform::EventListenerKeyboard> keyListener_;
};
