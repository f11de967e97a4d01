#pragma once

#include <memory>

#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

namespace platform {
class Label;
class Node;
class Sprite;
} // namespace platform

class GameButton;
class GameButtonGroup;
class LayerChanceWheel;
class LayerLives;
class LayerPassiveContents;

// The fixed overlay above the level map: the lives board with its countdown, the coin box, the
// chance-wheel icon and a fold-out menu with back, sound, music and help. It flies the coins of a
// won level's new stars into the coin box, and keeps touches on its own parts away from the map.
class LayerMapButtons : public platform::Layer {
public:
    // Button ids.
    enum ButtonId { kToggle = 3, kBack = 4, kSound = 5, kMusic = 6, kHelp = 7, kLives = 20, kCoins = 21, kWheel = 22 };
    // Seconds between two coins of the reward.
    static constexpr float kCoinInterval = 0.5f;

    // The overlay, handed the scene's information pages, lives window and chance wheel (any may be null).
    static LayerMapButtons* create(LayerPassiveContents* pages, LayerLives* lives, LayerChanceWheel* wheel);
    bool init(LayerPassiveContents* pages, LayerLives* lives, LayerChanceWheel* wheel);
    ~LayerMapButtons() override;

    // Refreshes the lives and coin labels (only while the map is the running scene).
    void updateTexts(float dt);
    // Opens and closes the menu.
    void goUp();
    void goDown();
    // Hides a menu button after it shrank.
    void scaleDownDone(platform::Node* node);
    // The reward for count new stars: count coins fly from the celebrated level into the box,
    // the first after delay + 1 s, then one every 0.5 s, each adding one coin.
    void showCoinAnimation(int count, float delay);
    // Adds one coin to the balance and shows it.
    void addOneCoin();
    // One coin flying from the celebrated level into the coin box.
    void ShootACoin();
    // Stops the event when the touch lies on the lives board or the coin box or presses a button.
    void setPropagationToMap(platform::Touch* touch, platform::Event* event);

    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);
    void onTouchCancelled(platform::Touch* touch, platform::Event* event);
    // The back key leaves for the main menu.
    void onKeyReleased(platform::KeyCode key, platform::Event* event);

    // True while the menu is open.
    bool isMenuOpen() const { return menuOpen; }
    // The button with an id, or null.
    GameButton* getButton(int id) const;
    // The lives and coin labels.
    platform::Label* getLivesLabel() const { return livesLabel; }
    platform::Label* getCoinLabel() const { return coinLabel; }
    // The coin box's centre on the screen.
    platform::Vec2 getCoinBoxPosition() const;

private:
    // Shows the sound and music pictures that match the mute settings.
    void refreshMuteButtons();
    // True when the point lies on the lives board or the coin box.
    bool onBoards(const platform::Vec2& p) const;

    LayerPassiveContents* informationPages = nullptr;
    LayerLives* livesWindow = nullptr;
    LayerChanceWheel* chanceWheel = nullptr;
    std::unique_ptr<GameButtonGroup> group;
    platform::Node* livesBoard = nullptr;
    platform::Node* menuHolder = nullptr;
    platform::Node* toggleHolder = nullptr;
    // The menu's buttons in the order they open: back, sound, music, help.
    GameButton* menuItems[4] = {};
    platform::Label* livesLabel = nullptr;
    platform::Label* coinLabel = nullptr;
    float menuClosedY = 0;
    float menuOpenY = 0;
    bool menuOpen = false;
    platform::RefPtr<platform::EventListenerTouchOneByOne> touchListener;
    platform::RefPtr<platform::EventListenerKeyboard> keyListener;
};
