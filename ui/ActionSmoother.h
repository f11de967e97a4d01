#pragma once

#include "platform/core/Ease.h"

// Drives an interval action in fixed 1/60 s steps when a frame took longer, advancing the
// target streak's ribbon in the same steps so fast curves keep a smooth trail.
class ActionSmoother : public platform::EaseSineIn {
public:
    // The fixed sub-step in seconds.
    static constexpr float kStep = 1.0f / 60.0f;

    // An autoreleased wrapper around the action; with smoothStreak the target's ribbon follows the sub-steps.
    static ActionSmoother* create(platform::ActionInterval* action, bool smoothStreak);
    // Second phase of construction.
    bool init(platform::ActionInterval* action, bool smoothStreak);
    // Remembers the target and restarts the step clock.
    void startWithTarget(platform::Node* target) override;
    // Advances the inner action to normalised time t, in sub-steps when the frame was long.
    void update(float t) override;
    // A fresh copy of the wrapper and its inner action.
    ActionSmoother* clone() const override;

    // True when the target's ribbon is advanced per sub-step.
    bool isSmoothingStreak() const { return smoothStreak_; }
    // Elapsed seconds at the previous update.
    float getLastTime() const { return lastTime_; }

private:
    bool smoothStreak_ = false;
    float lastTime_ = 0;
    float duration_ = 0;
};
