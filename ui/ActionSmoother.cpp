/*
 * Splits long frames of a wrapped action into short steps. The sine easing of the base class is
 * not applied: update passes the time on unchanged, and the base serves to hold and start the
 * inner action.
 */
#include "ui/ActionSmoother.h"

#include <cmath>

#include "platform/core/Log.h"
#include "ui/ZentoroMotion.h"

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
    if (!action || !initWithAction(action)) return false;
    smoothStreak_ = smoothStreak;
    duration_ = action->getDuration();
    lastTime_ = 0;
    return true;
}

void ActionSmoother::startWithTarget(platform::Node* target) {
    EaseSineIn::startWithTarget(target);
    // A repeated run begins at time 0 again; the old value would make the first elapsed time
    // negative and leave that frame unsplit.
    lastTime_ = 0;
}

void ActionSmoother::update(float t) {
    const float now = t * duration_;
    const float elapsed = now - lastTime_;
    const float previous = lastTime_;
    lastTime_ = now;
    // A zero duration also takes this path, since the steps below divide by it.
    if (t == 0.f || elapsed <= kStep || duration_ <= 0.f) {
        inner_->update(t);
        return;
    }
    // A long frame: drive the inner action (and the streak) in fixed steps so curves stay smooth.
    auto* streak = smoothStreak_ ? dynamic_cast<ZentoroMotion*>(getTarget()) : nullptr;
    if (streak) streak->setOneIgnoreThis();
    // With a 1 s action going from 0.10 to 0.14, n is 2: the inner action gets 0.1167 and 0.1333,
    // then t itself for the remaining 0.0067 s.
    const int n = int(elapsed * 60.f);
    for (int i = 1; i <= n; ++i) {
        inner_->update((previous + float(i) * kStep) / duration_);
        if (streak) streak->updateSmooth(kStep);
    }
    const float reached = previous + float(n) * kStep;
    if (reached / duration_ < t) {
        inner_->update(t);
        if (streak) streak->updateSmooth(now - reached);
    } else {
        platform::log::print("ERROR__");
    }
}

ActionSmoother* ActionSmoother::clone() const {
    return ActionSmoother::create(static_cast<platform::ActionInterval*>(inner_->clone()), smoothStreak_);
}
