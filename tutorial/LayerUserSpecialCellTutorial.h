#pragma once

#include "platform/core/EventDispatcher.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

class TutorialInfoDialogBox;

// The lesson of the special-bubble shop, on the level that gives the specials away: it points at
// the colour-killer button until the player taps it, then at a bubble of the board until the
// player taps that one, which becomes the special bubble. Until both are done it takes every
// touch and passes on only those on the spot it shows.
class LayerUserSpecialCellTutorial : public platform::Layer {
public:
    // The level index that teaches the shop, and the depth of the lesson in the game scene.
    static constexpr int kLevel = 7;
    static constexpr int kZOrder = 100;
    // Steps: none takes touches, the button, the bubble.
    enum Step { kNoStep = 0, kButtonStep = 200, kBubbleStep = 201 };
    // The cell (row, column) the second step points at.
    static constexpr int kCellRow = 4;
    static constexpr int kCellColumn = 4;
    // Sides, in tiles, of the square left bright and of the square that takes the touch.
    static constexpr float kShownSide = 1.3f;
    static constexpr float kTouchSide = 0.9f;
    // Seconds: the first step after creation, touches after the first step, the second step after
    // the first has gone, the fades of both.
    static constexpr float kFirstStepDelay = 0.4f;
    static constexpr float kActivateDelay = 0.2f;
    static constexpr float kSecondStepDelay = 0.3f;
    static constexpr float kFadeSeconds = 0.2f;
    // Depths of the darkening, the arrow and the speech box.
    static constexpr int kCoverZ = 0;
    static constexpr int kArrowZ = 1;
    static constexpr int kDialogZ = 2;

    // The lesson, waiting for its first step; null on failure.
    static LayerUserSpecialCellTutorial* create();
    bool init() override;
    // Takes the touch listener away with the layer.
    ~LayerUserSpecialCellTutorial() override;

    // The two steps: what they show and the spot they accept.
    void ShowTheFirstStep(float dt = 0);
    void ShowTheSecondStep(float dt = 0);
    // The button step starts taking touches.
    void ActivateTheTutorial(float dt = 0);
    // The button was tapped: the first step fades away and the second follows.
    void RetractTheFirstStep();
    // The bubble was tapped: the lesson fades away and is gone.
    void RetractTheSeconeStep();
    // Darkens the screen outside the rectangle.
    void CoverRegion(const platform::Rect& region);

    // The touch handlers of the swallowing listener.
    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);

    // The step that takes touches now, and whether a touch that began on the spot is running.
    int getStep() const { return step; }
    bool isTouching() const { return touching; }
    // The bright square and the square that takes the touch.
    const platform::Rect& getShownRegion() const { return shownRegion; }
    const platform::Rect& getTouchRegion() const { return touchRegion; }
    // The speech box of the current step (null between the steps).
    TutorialInfoDialogBox* getDialogBox() const { return dialog_; }
    // The swallowing listener.
    platform::EventListenerTouchOneByOne* getListener() const { return listener_.get(); }

    // Prefer create().
    LayerUserSpecialCellTutorial() = default;

private:
    // Sets both squares around a point.
    void setRegions(const platform::Vec2& centre);
    // The layer's own coordinates of a touch.
    platform::Vec2 pointOf(const platform::Touch* touch) const;
    // Drops the touch listener.
    void removeListener();

    platform::Rect shownRegion;
    platform::Rect touchRegion;
    int step = kNoStep;
    bool touching = false;

    TutorialInfoDialogBox* dialog_ = nullptr;
    platform::RefPtr<platform::EventListenerTouchOneByOne> listener_;
};
