#pragma once

#include "ui/WindowLayer.h"

namespace platform {
class Label;
class Node;
class Sprite;
} // namespace platform

class GameButton;

// The window of the main user's lives: how many there are, the countdown to the next one and a
// button that refills them all for coins; with full lives it says so and offers OK.
class LayerLives : public WindowLayer {
public:
    // Button ids.
    static constexpr int kCloseButton = 1;
    static constexpr int kOkButton = 10;
    static constexpr int kRefillButton = 20;
    // Coins a full set of lives costs.
    static constexpr int kRefillPrice = 180;

    // A hidden lives window.
    static LayerLives* create();
    bool init() override;

    // Refreshes the content and shows the window.
    void showTheWindow();
    // Shows the groups that fit the lives now and the countdown (also every second).
    void updateLivesContent(float dt);
    // Buys a full set of lives when the balance allows it; true when it did.
    bool refillLivesIfFundSuffice();

    // The groups of the content: no lives, lives, waiting for a life, full.
    platform::Node* getNoLivesGroup() const { return noLives_; }
    platform::Node* getLivesGroup() const { return lives_; }
    platform::Node* getWaitingGroup() const { return waiting_; }
    platform::Node* getFullGroup() const { return full_; }
    // The number of lives on the heart, and the countdown text.
    platform::Label* getLivesLabel() const { return livesLabel_; }
    platform::Label* getTimeLabel() const { return timeLabel_; }
    GameButton* getRefillButton() const { return refill_; }

protected:
    void onButtonReleased(int id) override;
    bool staysOpenFor(int id) const override { return id == kRefillButton; }

private:
    platform::Node* noLives_ = nullptr;
    platform::Node* lives_ = nullptr;
    platform::Node* waiting_ = nullptr;
    platform::Node* full_ = nullptr;
    platform::Sprite* heart_ = nullptr;
    platform::Label* livesLabel_ = nullptr;
    platform::Label* timeLabel_ = nullptr;
    GameButton* refill_ = nullptr;
    GameButton* ok_ = nullptr;
};
