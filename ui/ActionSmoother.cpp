#include "ui/ActionSmoother.h"

ActionSmoother* ActionSmoother::create(platform::ActionInterval* action, bool smoothStreak) {
    auto* a = new ActionSmoother();
    if (!a->init(action, smoothStreak)) {
        a->release();
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool ActionSmoother::init(platform::ActionInterval* action, bool smoothStreak) {
    if (!initWithAction(action)) return false;
    smoothStreak_ = smoothStreak;
    duration_ = action->getDuration();
    return true;
}

void ActionSmoother::startWithTarget(platform::Node* target) {
    EaseSineIn::startWithTarget(target);
    lastTime_ = 0;
}

void ActionSmoother::update(float t) { inner_->update(t); }

ActionSmoother* ActionSmoother::clone() const {
    return ActionSmoother::create(static_cast<platform::ActionInterval*>(inner_->clone()), smoothStreak_);
}
