#pragma once

#include "platform/core/Ref.h"

namespace platform {

class Node;

// Base of everything a node can run over time. Actions are reference counted: runAction retains
// the action until it finishes or is stopped.
class Action : public Ref {
public:
    // The tag of an untagged action.
    static constexpr int INVALID_TAG = -1;

    // Binds the action to the node it will change and resets its progress.
    virtual void startWithTarget(Node* target);
    // Called once when the action is removed, finished or not.
    virtual void stop();
    // True once the action has nothing left to do.
    virtual bool isDone() const;
    // Advances the action by dt seconds.
    virtual void step(float dt) = 0;
    // Applies the state at normalised progress t (0..1).
    virtual void update(float t);

    // The node the action is changing (null when not running).
    Node* getTarget() const { return target_; }
    // Rebinds the target (used by actions that drive a different node).
    void setTarget(Node* t) { target_ = t; }
    // The node the action was first started on.
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action that ends after a known duration (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    // Duration in seconds.
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // A fresh copy of the action with the same parameters, not started.
    virtual FiniteTimeAction* clone() const = 0;
    // The action that undoes this one, not started (null when the action has no reverse).
    virtual FiniteTimeAction* reverse() const { return nullptr; }

protected:
    float duration_ = 0;
};

// A finite action spread over its duration: step() accumulates time and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    // Seconds since the action started.
    float getElapsed() const { return elapsed_; }

protected:
    float elapsed_ = 0;
};

// A finite action with no duration: it applies itself on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    bool done_ = false;
};

} // namespace platform
