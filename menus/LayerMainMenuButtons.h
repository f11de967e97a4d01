#pragma once

#include <memory>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "ui/FoldOutMenu.h"

namespace platform {
class Node;
class Sprite;
} // namespace platform

class GameButton;
class GameButtonGroup;
class LayerFacebook;
class LayerPassiveContents;
class LayerSettings;

// The main menu on top of its animated background: the large Play button, the Connect button and
// the fold-out bar with settings, sound, music and help. Play leaves for the map (or straight
// into the first level for a new player); the back key saves and ends the game.
class LayerMainMenuButtons : public platform::Layer {
public:
    // Button ids.
    enum ButtonId { kPlay = 1, kConnect = 2, kToggle = 3, kSettings = 4, kSound = 5, kMusic = 6, kHelp = 7 };
    // Seconds from pressing Play to leaving the menu.
    static constexpr float kLeaveDelay = 1.4f;

    // The menu, handed the scene's information pages, settings window and social overlay (any may be null).
    static LayerMainMenuButtons* create(LayerPassiveContents* pages, LayerSettings* settings, LayerFacebook* facebook);
    bool init(LayerPassiveContents* pages, LayerSettings* settings, LayerFacebook* facebook);
    ~LayerMainMenuButtons() override;

    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);
    // The back key saves the game and ends it.
    void onKeyReleased(platform::KeyCode key, platform::Event* event);

    // Opens and closes the fold-out bar.
    void goUp();
    void goDown();
    // Hides a bar button at the end of its closing animation.
    void scaleDownDone(platform::Node* node);
    // Leaves the menu: the map at the highest level reached, or level 1 for a new player.
    void runMapScene(float dt);
    // The Connect button: the invitation dialog when connected, else a connection attempt.
    void onFacebookClicked();
    // The result of a connection started here (1 connected, -1 not).
    void onFacebookDone(int state);
    // Forgets the social connection and its data, and saves.
    void disconnectFacebook();

    // True while the fold-out bar is open.
    bool isBarOpen() const { return barOpen; }
    // The button with an id, or null.
    GameButton* getButton(int id) const;
    // The menu's button group.
    GameButtonGroup& getButtonGroup() const { return *group; }

private:
    // Shows the picture of the sound and music buttons that matches the mute settings.
    void refreshMuteButtons();

    LayerSettings* settingsWindow = nullptr;
    LayerFacebook* socialWindow = nullptr;
    LayerPassiveContents* informationPages = nullptr;
    FoldOutMenu::BottomBar menu;
    GameButton* toggleButton = nullptr;
    GameButton* settingsButton = nullptr;
    GameButton* soundButton = nullptr;
    GameButton* musicButton = nullptr;
    GameButton* helpButton = nullptr;
    platform::Sprite* overlay = nullptr;
    GameButton* playButton = nullptr;
    GameButton* connectButton = nullptr;
    std::unique_ptr<GameButtonGroup> group;
    bool barOpen = false;
    platform::RefPtr<platform::EventListenerTouchOneByOne> touchListener;
    platform::RefPtr<platform::EventListenerKeyboard> keyListener;
};
