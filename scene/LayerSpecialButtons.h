#pragma once

#include <memory>
#include <string>

#include "board/SpecialShop.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

namespace platform {
class ParticleSystem;
class Sprite;
} // namespace platform

class GameButton;
class GameButtonGroup;

// The special-bubble shop under the board: five buttons, one per special kind, each with its price
// tag. A press the coins cover asks the kernel to let the player turn a bubble of their choice
// into that special bubble; the price is taken only when the player has placed it. Hidden before
// level index 7, free on index 7 (the level that teaches it), charged from index 8 on.
class LayerSpecialButtons : public platform::Layer {
public:
    // Button tags, left to right on the holder: area blast, the two lines, cross, colour killer.
    enum Tag { kHorizontal = 1, kVertical = 2, kCross = 3, kAreaBlast = 4, kColorKiller = 5 };
    // First level index on which the shop shows (free there), and the first that charges.
    static constexpr int kFreeLevel = specialshop::kFreeLevel;
    static constexpr int kFirstChargedLevel = specialshop::kFirstChargedLevel;

    // The latest shop built (null once it is gone).
    static LayerSpecialButtons* pInstance;

    // The shop of the active level; it becomes the kernel's shop.
    static LayerSpecialButtons* create();
    bool init() override;
    // Removes the touch listener and, when it is still the kernel's shop, unhooks it.
    ~LayerSpecialButtons() override;

    // The price in coins of a button tag (0 for an unknown tag).
    static int priceOf(int tag);
    // The special bubble type a button tag asks the kernel for (0 for an unknown tag).
    static int specialKindOf(int tag);

    // A shop button of a picture with its price tag ("Free" in free mode).
    GameButton* createSpecialCellButton(const std::string& picture, int price, int tag);
    // Starts (true) or ends (false) the sparkle on the selected button; the shop waits while it runs.
    void setSpakle(bool on);
    // The kernel: the player placed the special bubble; the price is charged.
    void onSpecialCompleted();
    // The kernel: the request was cancelled; nothing is charged.
    void onSpecialCanceled();
    // Enables or disables the shop (the menu bar disables it while it is open).
    void setActive(bool active);
    // True once a shop button was pressed on this game screen.
    bool isActivated() const { return selectedKind_ > 0; }
    // The screen position of the colour-killer button.
    platform::Vec2 GetLocationOfTutorialBubble() const;

    // Touch handlers of the non-swallowing listener (also called by the shop lesson).
    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);

    // True on the level where nothing is charged.
    bool isFree() const { return free_; }
    // True while a request is open with the kernel.
    bool isWaiting() const { return waiting_; }
    // The tag of the last pressed button (0 before any).
    int getSelectedKind() const { return selectedKind_; }
    // The button of a tag, or null.
    GameButton* getButton(int tag) const;
    // The holder picture the buttons stand on.
    platform::Sprite* getHolder() const { return holder_; }
    // The running sparkle, or null.
    platform::ParticleSystem* getSparkle() const { return sparkle_; }
    // The shop's buttons.
    GameButtonGroup& getButtonGroup() const { return *group_; }

    // Prefer create().
    LayerSpecialButtons();

private:
    // True when the kernel may take a request now (no move running, level still on).
    static bool kernelTakesRequests();

    int selectedKind_ = 0;
    platform::ParticleSystem* sparkle_ = nullptr;
    bool free_ = false;
    bool waiting_ = false;
    platform::Sprite* holder_ = nullptr;
    float slideOffset_ = 0;
    std::unique_ptr<GameButtonGroup> group_;
    platform::RefPtr<platform::EventListenerTouchOneByOne> listener_;
};
