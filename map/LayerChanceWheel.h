#pragma once

#include <memory>
#include <string>
#include <vector>

#include "map/ChanceWheelPhysics.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

namespace platform {
class Label;
class Node;
class Sprite;
} // namespace platform

class GameButtonGroup;

// The daily prize wheel of the level map. The player flings the wheel; the hand above it bends
// over the pegs, brakes the wheel and clicks at every sector; the sector under the hand when the
// wheel stops gives its prize (coins, or extra moves for the next level), saved at once together
// with the time of the spin. Then the wheel stays locked until the countdown has run out.
class LayerChanceWheel : public platform::Layer {
public:
    // Tags of the parts.
    enum Tag { kDimmerTag = 500, kBackTag = 501, kWheelTag = 502, kMascotTag = 503, kLabelTag = 504, kHandTag = 505,
               kPrizeTag = 506 };
    // The back button's id.
    static constexpr int kBackButton = 1;
    // Seconds after showing before the wheel takes touches.
    static constexpr float kReadyDelay = 0.3f;
    // Seconds from the stop to the lamps' dance and to the prize.
    static constexpr float kLightDanceDelay = 1.3f;
    static constexpr float kPrizeDelay = 1.5f;

    static LayerChanceWheel* create();
    bool init() override;
    ~LayerChanceWheel() override;

    // Opens the wheel (touches after a short moment).
    void ShowTheWheel(float dt);
    // Closes the wheel.
    void HideTheWheel(float dt);
    // Per-frame turning while shown.
    void update(float dt) override;

    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);
    // The back key closes a shown wheel (and goes no further).
    void onKeyReleased(platform::KeyCode key, platform::Event* event);

    // The prize of the sector under the hand.
    void FindSelectedSpot(float dt);
    // Shows the prize, delivers it at once and lets the next touch dismiss the display.
    void ShowTheWonItem(float dt);
    // Adds the prize to the main user, records the spin time and saves.
    void DeliverTheWonItem();
    // Removes the prize display.
    void HideTheWonItem(float dt);
    // The lamps blink after the wheel stopped.
    void ShowTheLightDanceAfterStop(float dt);
    // The click of a sector boundary passing the hand.
    void PlayNotchSoundEffect();
    // Once a second: the countdown to the next turn, or the invitation when it has run out.
    void updateTheSpinTimer(float dt);
    // Touches are accepted from now on.
    void setReadyToTurn(float dt);
    // True once the prize display may be dismissed.
    bool TimeForUserSeeingTheRewards() const { return rewardsShown; }

    // The turning of the wheel.
    ChanceWheelPhysics& getPhysics() { return *physics; }
    // The caption under the wheel.
    platform::Label* getCaption() const { return caption; }
    // True while a prize is displayed.
    bool isPrizeShown() const { return prizeDisplay != nullptr; }
    // The prize of the last spin (kind 0 before any).
    ChanceWheelPhysics::Prize getWonPrize() const { return won; }
    // Centre and radius of the wheel on the screen.
    platform::Vec2 getCentre() const { return centre; }
    float getRadius() const { return radius; }
    // The wheel's button group.
    GameButtonGroup& getButtonGroup() const { return *group; }

private:
    // The sector with its shade, prize icon and count.
    platform::Node* makeSector(int index, float length);
    // Copies the wheel's and the hand's rotation onto their pictures.
    void syncPictures();

    std::unique_ptr<ChanceWheelPhysics> physics;
    std::unique_ptr<GameButtonGroup> group;
    platform::RefPtr<platform::EventListenerTouchOneByOne> listener;
    platform::RefPtr<platform::EventListenerKeyboard> keys;
    platform::Vec2 centre;
    float radius = 0;
    platform::Node* wheel = nullptr;
    platform::Sprite* hand = nullptr;
    platform::Sprite* dimmer = nullptr;
    platform::Label* caption = nullptr;
    platform::Node* prizeDisplay = nullptr;
    std::vector<platform::Sprite*> glows;
    bool rewardsShown = false;
    bool awaitingPrize = false;
    bool shown = false;
    ChanceWheelPhysics::Prize won{0, 0};
};
