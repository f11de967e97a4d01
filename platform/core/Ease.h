#pragma once

#include "platform/core/Action.h"

namespace platform {

// Easing curves: each maps progress t in 0..1 to eased progress, 0 at 0 and 1 at 1 (exactly).
namespace tween {

// No easing.
float linear(float t);
// t to the power rate.
float easeIn(float t, float rate);
// t to the power 1 / rate.
float easeOut(float t, float rate);
// easeIn for the first half, its mirror for the second.
float easeInOut(float t, float rate);

// Quarter sine wave, slow start.
float sineEaseIn(float t);
// Quarter sine wave, slow end.
float sineEaseOut(float t);
// Half cosine wave, slow at both ends.
float sineEaseInOut(float t);

// Powers of two, very slow start.
float expoEaseIn(float t);
// Powers of two, very slow end.
float expoEaseOut(float t);
// Powers of two at both ends.
float expoEaseInOut(float t);

// Pulls back a little before moving (overshoot 1.70158).
float backEaseIn(float t);
// Overshoots the end a little and settles.
float backEaseOut(float t);
// Pulls back and overshoots (overshoot 1.70158 x 1.525).
float backEaseInOut(float t);

// Bounces that grow towards the end.
float bounceEaseIn(float t);
// Bounces against the end like a dropped ball.
float bounceEaseOut(float t);
// Growing bounces, then settling bounces.
float bounceEaseInOut(float t);

// A spring winding up (amplitude 1, period in units of progress).
float elasticEaseIn(float t, float period = 0.3f);
// A spring released past the end.
float elasticEaseOut(float t, float period = 0.3f);
// A spring at both ends.
float elasticEaseInOut(float t, float period = 0.45f);

// t squared.
float quadraticIn(float t);
// Mirror of quadraticIn.
float quadraticOut(float t);
// quadraticIn, then quadraticOut.
float quadraticInOut(float t);
// t cubed.
float cubicIn(float t);
// Mirror of cubicIn.
float cubicOut(float t);
// cubicIn, then cubicOut.
float cubicInOut(float t);
// t to the fourth.
float quartIn(float t);
// Mirror of quartIn.
float quartOut(float t);
// quartIn, then quartOut.
float quartInOut(float t);
// t to the fifth.
float quintIn(float t);
// Mirror of quintIn.
float quintOut(float t);
// quintIn, then quintOut.
float quintInOut(float t);
// Quarter circle, slow start.
float circIn(float t);
// Quarter circle, slow end.
float circOut(float t);
// circIn, then circOut.
float circInOut(float t);

} // namespace tween

// Wraps an interval action and drives it through an easing curve: update(t) calls
// inner_->update(curve(t)). Subclasses may override update(t) and drive inner_ themselves, any number
// of times per frame with increasing t.
class ActionEase : public ActionInterval {
public:
    // Takes the inner action (retained); the duration becomes the inner action's.
    bool initWithAction(ActionInterval* action);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The wrapped action.
    ActionInterval* getInnerAction() const { return inner_; }
    // The eased progress for t (the curve of the concrete class).
    virtual float ease(float t) const { return t; }

protected:
    ActionInterval* inner_ = nullptr; // retained
};

// Declares an ease action with a fixed curve: create(action), clone(), reverse() and ease(t).
#define FIZZ_DECLARE_EASE(Name)                                                                                  \
    class Name : public ActionEase {                                                                             \
    public:                                                                                                      \
        static Name* create(ActionInterval* action);                                                             \
        bool init(ActionInterval* action) { return initWithAction(action); }                                     \
        Name* clone() const override;                                                                            \
        ActionEase* reverse() const override;                                                                    \
        float ease(float t) const override;                                                                      \
    }

// Sine ease, slow start.
FIZZ_DECLARE_EASE(EaseSineIn);
// Sine ease, slow end.
FIZZ_DECLARE_EASE(EaseSineOut);
// Sine ease at both ends.
FIZZ_DECLARE_EASE(EaseSineInOut);
// Exponential ease, slow start.
FIZZ_DECLARE_EASE(EaseExponentialIn);
// Exponential ease, slow end.
FIZZ_DECLARE_EASE(EaseExponentialOut);
// Exponential ease at both ends.
FIZZ_DECLARE_EASE(EaseExponentialInOut);
// Pull back, then go.
FIZZ_DECLARE_EASE(EaseBackIn);
// Overshoot, then settle.
FIZZ_DECLARE_EASE(EaseBackOut);
// Pull back and overshoot.
FIZZ_DECLARE_EASE(EaseBackInOut);
// Bounces at the start.
FIZZ_DECLARE_EASE(EaseBounceIn);
// Bounces at the end.
FIZZ_DECLARE_EASE(EaseBounceOut);
// Bounces at both ends.
FIZZ_DECLARE_EASE(EaseBounceInOut);
// Quadratic ease, slow start.
FIZZ_DECLARE_EASE(EaseQuadraticActionIn);
// Quadratic ease, slow end.
FIZZ_DECLARE_EASE(EaseQuadraticActionOut);
// Quadratic ease at both ends.
FIZZ_DECLARE_EASE(EaseQuadraticActionInOut);
// Cubic ease, slow start.
FIZZ_DECLARE_EASE(EaseCubicActionIn);
// Cubic ease, slow end.
FIZZ_DECLARE_EASE(EaseCubicActionOut);
// Cubic ease at both ends.
FIZZ_DECLARE_EASE(EaseCubicActionInOut);
// Quartic ease, slow start.
FIZZ_DECLARE_EASE(EaseQuarticActionIn);
// Quartic ease, slow end.
FIZZ_DECLARE_EASE(EaseQuarticActionOut);
// Quartic ease at both ends.
FIZZ_DECLARE_EASE(EaseQuarticActionInOut);
// Quintic ease, slow start.
FIZZ_DECLARE_EASE(EaseQuinticActionIn);
// Quintic ease, slow end.
FIZZ_DECLARE_EASE(EaseQuinticActionOut);
// Quintic ease at both ends.
FIZZ_DECLARE_EASE(EaseQuinticActionInOut);
// Circular ease, slow start.
FIZZ_DECLARE_EASE(EaseCircleActionIn);
// Circular ease, slow end.
FIZZ_DECLARE_EASE(EaseCircleActionOut);
// Circular ease at both ends.
FIZZ_DECLARE_EASE(EaseCircleActionInOut);

#undef FIZZ_DECLARE_EASE

// Base of the ease actions with a rate (the exponent of the power curve).
class EaseRateAction : public ActionEase {
public:
    // Second construction step behind create(): the inner action and the exponent.
    bool init(ActionInterval* action, float rate);
    // The exponent of the curve.
    float getRate() const { return rate_; }
    // Changes the exponent.
    void setRate(float rate) { rate_ = rate; }

protected:
    float rate_ = 2;
};

// Power ease t^rate, slow start.
class EaseIn : public EaseRateAction {
public:
    // Eases action with exponent rate.
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;
};

// Power ease t^(1/rate), slow end.
class EaseOut : public EaseRateAction {
public:
    // Eases action with exponent 1 / rate.
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;
};

// Power ease at both ends.
class EaseInOut : public EaseRateAction {
public:
    // Eases action with exponent rate at both ends.
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;
};

// Base of the elastic ease actions (period in units of progress).
class EaseElastic : public ActionEase {
public:
    // Second construction step behind create(): the inner action and the period.
    bool init(ActionInterval* action, float period);
    // The spring period in units of progress.
    float getPeriod() const { return period_; }
    // Changes the period.
    void setPeriod(float period) { period_ = period; }

protected:
    float period_ = 0.3f;
};

// Elastic ease, winding up at the start.
class EaseElasticIn : public EaseElastic {
public:
    // Eases action with a spring of the given period.
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;
};

// Elastic ease, springing past the end.
class EaseElasticOut : public EaseElastic {
public:
    // Eases action with a spring of the given period.
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;
};

// Elastic ease at both ends.
class EaseElasticInOut : public EaseElastic {
public:
    // Eases action with a spring of the given period.
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.45f);
    EaseElasticInOut* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;
};

} // namespace platform
