#include "platform/core/Action.h"

#include <algorithm>

namespace platform {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    // Negative and NaN durations count as zero, so the action ends on its first step.
    duration_ = d > 0 ? d : 0.f;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

// A small tolerance keeps float accumulation of 1/60 s frames from adding a frame to the duration.
bool ActionInterval::isDone() const { return elapsed_ >= duration_ - 1e-5f; }

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = duration_ > 0 ? std::clamp(elapsed_ / duration_, 0.f, 1.f) : 1.f;
    if (isDone()) t = 1.f;
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1);
}

} // namespace platform
