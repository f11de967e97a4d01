/*
 * Computes the easing curves and the actions that bend an inner action's progress with them.
 * Progress enters ActionEase::update, passes through the virtual ease(t), which the concrete
 * classes forward to a tween function, and goes on to inner_->update. All curves except linear run
 * through withExactEnds, yet between the ends the back and elastic ones leave 0..1, so inner
 * actions receive such values too. A wrapper retains its inner action and takes over its duration,
 * so initWithAction has to succeed before the wrapper is started, updated or stopped. Clones wrap
 * a clone of the inner action; reverses wrap its reverse under the partner curve.
 */
#include "platform/core/Ease.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace tween {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBackOvershoot = 1.70158;
// Each half of the in-out curve is drawn at half height, which would halve the visible pull; the
// factor 1.525 makes up for part of that.
constexpr double kBackOvershootInOut = 1.70158 * 1.525;

// Curves are evaluated in double; the ends are returned exactly so eased actions land on their targets.
template <class F>
float withExactEnds(float t, F f) {
    // Some formulas miss their ends: expoEaseIn at 0 would give 2^-10, about 0.001, and
    // expoEaseOut at 1 would give about 0.999. Values outside 0..1, which an outer back or elastic
    // ease can pass in, match neither test and go into the formula.
    if (t == 0.f) return 0.f;
    if (t == 1.f) return 1.f;
    return static_cast<float>(f(double(t)));
}

double bounceOut(double t) {
    // Four parabolic arcs of decreasing height; the first one rises from 0 to 1 at t = 1 / 2.75.
    constexpr double k = 7.5625;
    if (t < 1 / 2.75) return k * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    // The last arc is centred on 2.625 / 2.75, where it dips to 0.984375, and is back at 1 when t
    // reaches 1.
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}

// Half-turn mirror of bounceOut: time and height are both flipped, so bounceIn(0.25) is 1 -
// bounceOut(0.75).
double bounceIn(double t) { return 1 - bounceOut(1 - t); }

} // namespace

float linear(float t) { return t; }

float easeIn(float t, float rate) {
    return withExactEnds(t, [rate](double x) { return std::pow(x, double(rate)); });
}

// This is the inverse function of easeIn, not its mirror image: with rate 2, t = 0.25 gives 0.5,
// while the mirror 1 - (1 - t)^2 would give 0.4375.
float easeOut(float t, float rate) {
    return withExactEnds(t, [rate](double x) { return std::pow(x, 1.0 / double(rate)); });
}

float easeInOut(float t, float rate) {
    return withExactEnds(t, [rate](double x) {
        // Doubling x gives each half its own 0..1 range. With rate 2, t = 0.25 gives 0.5 * 0.5^2 =
        // 0.125 and t = 0.75 gives 1 - 0.5 * 0.5^2 = 0.875; both branches give 0.5 at the middle.
        x *= 2;
        if (x < 1) return 0.5 * std::pow(x, double(rate));
        return 1.0 - 0.5 * std::pow(2 - x, double(rate));
    });
}

float sineEaseIn(float t) {
    return withExactEnds(t, [](double x) { return 1 - std::cos(x * kPi / 2); });
}

float sineEaseOut(float t) {
    return withExactEnds(t, [](double x) { return std::sin(x * kPi / 2); });
}

float sineEaseInOut(float t) {
    return withExactEnds(t, [](double x) { return 0.5 * (1 - std::cos(x * kPi)); });
}

float expoEaseIn(float t) {
    // Progress doubles with every tenth of t: 0.5 gives 2^-5 = 0.03125 and 0.6 gives 0.0625.
    return withExactEnds(t, [](double x) { return std::pow(2.0, 10 * (x - 1)); });
}

float expoEaseOut(float t) {
    return withExactEnds(t, [](double x) { return 1 - std::pow(2.0, -10 * x); });
}

float expoEaseInOut(float t) {
    return withExactEnds(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * std::pow(2.0, 10 * (x - 1));
        // After the doubling x runs from 1 to 2 here, so the exponent starts at 0 and the branch
        // begins at 0.5 * (2 - 1) = 0.5, where the first one ends.
        return 0.5 * (2 - std::pow(2.0, -10 * (x - 1)));
    });
}

float backEaseIn(float t) {
    return withExactEnds(t, [](double x) {
        const double s = kBackOvershoot;
        // Negative while x is below s / (s + 1), about 0.63, with the lowest point near -0.1. At x
        // = 0.5 it is 0.25 * (1.35079 - 1.70158), about -0.088.
        return x * x * ((s + 1) * x - s);
    });
}

float backEaseOut(float t) {
    return withExactEnds(t, [](double x) {
        const double s = kBackOvershoot;
        // Measuring from the end turns the pull-back of backEaseIn into an overshoot: t = 0.5
        // gives about 1.088.
        x -= 1;
        return x * x * ((s + 1) * x + s) + 1;
    });
}

float backEaseInOut(float t) {
    return withExactEnds(t, [](double x) {
        const double s = kBackOvershootInOut;
        x *= 2;
        if (x < 1) return 0.5 * (x * x * ((s + 1) * x - s));
        // Moves x from 1..2 to -1..0, so the branch starts at 0.5 * (-(s + 1) + s + 2) = 0.5
        // whatever s is, matching the end of the first half.
        x -= 2;
        return 0.5 * (x * x * ((s + 1) * x + s) + 2);
    });
}

float bounceEaseIn(float t) { return withExactEnds(t, bounceIn); }

float bounceEaseOut(float t) { return withExactEnds(t, bounceOut); }

float bounceEaseInOut(float t) {
    return withExactEnds(t, [](double x) {
        // Both halves meet at 0.5, since bounceIn(1) is 1 and bounceOut(0) is 0.
        if (x < 0.5) return 0.5 * bounceIn(x * 2);
        return 0.5 * bounceOut(x * 2 - 1) + 0.5;
    });
}

namespace {
// A zero, negative or NaN period would divide by zero: such springs use the usual period.
double springPeriod(float period, double usual) { return period > 0 ? double(period) : usual; }
} // namespace

float elasticEaseIn(float t, float period) {
    return withExactEnds(t, [period](double x) {
        const double p = springPeriod(period, 0.3);
        // A quarter period of shift puts the sine at -1 when x reaches 0, so the spring ends on 1
        // for any period. With period 0.3, t = 0.85 gives x = -0.15 and a result of -2^-1.5, about
        // -0.35, well below the start.
        const double s = p / 4;
        x -= 1;
        return -std::pow(2.0, 10 * x) * std::sin((x - s) * 2 * kPi / p);
    });
}

float elasticEaseOut(float t, float period) {
    return withExactEnds(t, [period](double x) {
        const double p = springPeriod(period, 0.3);
        const double s = p / 4;
        // The quarter-period shift makes the sine -1 at x = 0, so the curve leaves from 0. With
        // period 0.3, t = 0.15 puts the sine at 1 and gives 2^-1.5 + 1, about 1.35; the power then
        // damps the later swings.
        return std::pow(2.0, -10 * x) * std::sin((x - s) * 2 * kPi / p) + 1;
    });
}

float elasticEaseInOut(float t, float period) {
    return withExactEnds(t, [period](double x) {
        const double p = springPeriod(period, 0.45);
        const double s = p / 4;
        // Centres the range on 0, running -1..1. Both branches approach 0.5 there because the
        // shifted sine is -1 and the amplitude is halved.
        x = x * 2 - 1;
        if (x < 0) return -0.5 * std::pow(2.0, 10 * x) * std::sin((x - s) * 2 * kPi / p);
        return 0.5 * std::pow(2.0, -10 * x) * std::sin((x - s) * 2 * kPi / p) + 1;
    });
}

float quadraticIn(float t) {
    return withExactEnds(t, [](double x) { return x * x; });
}

float quadraticOut(float t) {
    // Equal to 1 - (1 - x)^2: t = 0.25 gives 0.4375.
    return withExactEnds(t, [](double x) { return -x * (x - 2); });
}

float quadraticInOut(float t) {
    return withExactEnds(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x;
        // Here the shift is 1, not 2 as in the other polynomial in-out curves, because the formula
        // reuses the x * (x - 2) form of quadraticOut. t = 0.75 gives x = 0.5 and -0.5 * (-0.75 -
        // 1) = 0.875.
        x -= 1;
        return -0.5 * (x * (x - 2) - 1);
    });
}

float cubicIn(float t) {
    return withExactEnds(t, [](double x) { return x * x * x; });
}

float cubicOut(float t) {
    return withExactEnds(t, [](double x) {
        // x becomes negative and an odd power keeps the sign, so 1 is added: t = 0.5 gives -0.125
        // + 1 = 0.875.
        x -= 1;
        return x * x * x + 1;
    });
}

float cubicInOut(float t) {
    return withExactEnds(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x * x;
        x -= 2;
        return 0.5 * (x * x * x + 2);
    });
}

float quartIn(float t) {
    return withExactEnds(t, [](double x) { return x * x * x * x; });
}

float quartOut(float t) {
    return withExactEnds(t, [](double x) {
        x -= 1;
        // An even power loses the sign of x - 1, so the term is subtracted, unlike in cubicOut and
        // quintOut: t = 0.5 gives 1 - 0.0625 = 0.9375.
        return 1 - x * x * x * x;
    });
}

float quartInOut(float t) {
    return withExactEnds(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x * x * x;
        x -= 2;
        return 1 - 0.5 * x * x * x * x;
    });
}

float quintIn(float t) {
    return withExactEnds(t, [](double x) { return x * x * x * x * x; });
}

float quintOut(float t) {
    return withExactEnds(t, [](double x) {
        x -= 1;
        return x * x * x * x * x + 1;
    });
}

float quintInOut(float t) {
    return withExactEnds(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * x * x * x * x * x;
        // x is now in -1..0; its fifth power is -1 at the middle, giving 0.5 * (-1 + 2) = 0.5, and
        // 0 at the end, giving 1.
        x -= 2;
        return 0.5 * (x * x * x * x * x + 2);
    });
}

float circIn(float t) {
    // The clamp keeps the root real when progress lies outside 0..1. An EaseBackOut around this
    // curve can pass 1.088, for which 1 - x * x is negative and the root would be NaN; clamped,
    // the result is 1. Inside the range, t = 0.6 gives 1 - 0.8 = 0.2.
    return withExactEnds(t, [](double x) { return 1 - std::sqrt(std::max(0.0, 1 - x * x)); });
}

float circOut(float t) {
    return withExactEnds(t, [](double x) {
        x -= 1;
        return std::sqrt(std::max(0.0, 1 - x * x));
    });
}

float circInOut(float t) {
    return withExactEnds(t, [](double x) {
        x *= 2;
        if (x < 1) return 0.5 * (1 - std::sqrt(std::max(0.0, 1 - x * x)));
        x -= 2;
        return 0.5 * (std::sqrt(std::max(0.0, 1 - x * x)) + 1);
    });
}

} // namespace tween

// ====================================================================== ActionEase

namespace {
// A fresh copy of an interval action, typed as one.
ActionInterval* cloneInterval(const ActionInterval* a) { return dynamic_cast<ActionInterval*>(a->clone()); }
} // namespace

// A null action is refused and leaves the current inner action in place. The new action is
// retained before the old one is released, so passing the same action again cannot destroy it in
// between. The duration is read once, here.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    return initWithDuration(action->getDuration());
}

// inner_ is still null when initWithAction was not called or refused its action.
ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action is stopped just when it has a target, so a wrapper that is stopped without
    // having been started does not stop an inner action that never ran.
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The inner action gets its progress from here, not from its own clock. ease() is virtual, so
    // the concrete class picks the curve; without a target the call does nothing.
    if (target_) inner_->update(ease(t));
}

// Defines an ease action with a fixed curve; Mirror is the ease used by reverse().
#define FIZZ_DEFINE_EASE(Name, Mirror, curve)                                                                    \
    Name* Name::create(ActionInterval* action) { return makeAutoreleased<Name>(action); }                        \
    Name* Name::clone() const { return Name::create(cloneInterval(inner_)); }                                          \
    ActionEase* Name::reverse() const {                                                                          \
        auto* r = dynamic_cast<ActionInterval*>(inner_->reverse());                                              \
        return r ? static_cast<ActionEase*>(Mirror::create(r)) : nullptr;                                        \
    }                                                                                                            \
    float Name::ease(float t) const { return curve(t); }

// In and Out curves name each other as Mirror, and InOut curves name themselves. This works
// because Out(u) = 1 - In(1 - u), so reversing both the inner action and the curve retraces the
// motion: sineEaseOut(1/3) is 0.5 and so is 1 - sineEaseIn(2/3). A wrong pairing would still
// compile but change the speed profile of the way back. reverse() gives null if the inner reverse
// is not an interval action.
FIZZ_DEFINE_EASE(EaseSineIn, EaseSineOut, tween::sineEaseIn)
FIZZ_DEFINE_EASE(EaseSineOut, EaseSineIn, tween::sineEaseOut)
FIZZ_DEFINE_EASE(EaseSineInOut, EaseSineInOut, tween::sineEaseInOut)
FIZZ_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, tween::expoEaseIn)
FIZZ_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, tween::expoEaseOut)
FIZZ_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut, tween::expoEaseInOut)
FIZZ_DEFINE_EASE(EaseBackIn, EaseBackOut, tween::backEaseIn)
FIZZ_DEFINE_EASE(EaseBackOut, EaseBackIn, tween::backEaseOut)
FIZZ_DEFINE_EASE(EaseBackInOut, EaseBackInOut, tween::backEaseInOut)
FIZZ_DEFINE_EASE(EaseBounceIn, EaseBounceOut, tween::bounceEaseIn)
FIZZ_DEFINE_EASE(EaseBounceOut, EaseBounceIn, tween::bounceEaseOut)
FIZZ_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut, tween::bounceEaseInOut)
FIZZ_DEFINE_EASE(EaseQuadraticActionIn, EaseQuadraticActionOut, tween::quadraticIn)
FIZZ_DEFINE_EASE(EaseQuadraticActionOut, EaseQuadraticActionIn, tween::quadraticOut)
FIZZ_DEFINE_EASE(EaseQuadraticActionInOut, EaseQuadraticActionInOut, tween::quadraticInOut)
FIZZ_DEFINE_EASE(EaseCubicActionIn, EaseCubicActionOut, tween::cubicIn)
FIZZ_DEFINE_EASE(EaseCubicActionOut, EaseCubicActionIn, tween::cubicOut)
FIZZ_DEFINE_EASE(EaseCubicActionInOut, EaseCubicActionInOut, tween::cubicInOut)
FIZZ_DEFINE_EASE(EaseQuarticActionIn, EaseQuarticActionOut, tween::quartIn)
FIZZ_DEFINE_EASE(EaseQuarticActionOut, EaseQuarticActionIn, tween::quartOut)
FIZZ_DEFINE_EASE(EaseQuarticActionInOut, EaseQuarticActionInOut, tween::quartInOut)
FIZZ_DEFINE_EASE(EaseQuinticActionIn, EaseQuinticActionOut, tween::quintIn)
FIZZ_DEFINE_EASE(EaseQuinticActionOut, EaseQuinticActionIn, tween::quintOut)
FIZZ_DEFINE_EASE(EaseQuinticActionInOut, EaseQuinticActionInOut, tween::quintInOut)
FIZZ_DEFINE_EASE(EaseCircleActionIn, EaseCircleActionOut, tween::circIn)
FIZZ_DEFINE_EASE(EaseCircleActionOut, EaseCircleActionIn, tween::circOut)
FIZZ_DEFINE_EASE(EaseCircleActionInOut, EaseCircleActionInOut, tween::circInOut)

#undef FIZZ_DEFINE_EASE

// ====================================================================== rate and elastic eases

bool EaseRateAction::init(ActionInterval* action, float rate) {
    // Stored before the action is checked, so the rate is set even when initWithAction returns
    // false.
    rate_ = rate;
    return initWithAction(action);
}

namespace {
// The reversed inner action as an interval action (null when it has none).
ActionInterval* reversedInner(const ActionInterval* inner) {
    // A null result from reverse() also passes through the cast as null, and the callers below
    // then return null in place of a wrapper.
    return dynamic_cast<ActionInterval*>(inner->reverse());
}
} // namespace

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return makeAutoreleased<EaseIn>(action, rate); }
// The copy takes the current rate_, including one changed by setRate, and gets its own inner
// action, so both can run at the same time.
EaseIn* EaseIn::clone() const { return EaseIn::create(cloneInterval(inner_), rate_); }
// The partner is the inverse power curve at the same rate. With rate 2, a quarter into the
// reversed run covers 0.25^(1/2) = 0.5 of the way back.
ActionEase* EaseIn::reverse() const {
    ActionInterval* r = reversedInner(inner_);
    return r ? EaseOut::create(r, rate_) : nullptr;
}
float EaseIn::ease(float t) const { return tween::easeIn(t, rate_); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return makeAutoreleased<EaseOut>(action, rate); }
EaseOut* EaseOut::clone() const { return EaseOut::create(cloneInterval(inner_), rate_); }
ActionEase* EaseOut::reverse() const {
    ActionInterval* r = reversedInner(inner_);
    return r ? EaseIn::create(r, rate_) : nullptr;
}
float EaseOut::ease(float t) const { return tween::easeOut(t, rate_); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return makeAutoreleased<EaseInOut>(action, rate);
}
EaseInOut* EaseInOut::clone() const { return EaseInOut::create(cloneInterval(inner_), rate_); }
// The curve is symmetric about its middle, so it serves as its own partner.
ActionEase* EaseInOut::reverse() const {
    ActionInterval* r = reversedInner(inner_);
    return r ? EaseInOut::create(r, rate_) : nullptr;
}
float EaseInOut::ease(float t) const { return tween::easeInOut(t, rate_); }

// The period is kept as given, even if zero or negative; springPeriod replaces such values each
// time the curve is evaluated, which also covers later setPeriod calls.
bool EaseElastic::init(ActionInterval* action, float period) {
    period_ = period;
    return initWithAction(action);
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    return makeAutoreleased<EaseElasticIn>(action, period);
}
EaseElasticIn* EaseElasticIn::clone() const { return EaseElasticIn::create(cloneInterval(inner_), period_); }
// elasticEaseIn and elasticEaseOut are half-turn mirrors for equal periods, so period_ must be
// handed on for the reverse to retrace the motion.
ActionEase* EaseElasticIn::reverse() const {
    ActionInterval* r = reversedInner(inner_);
    return r ? EaseElasticOut::create(r, period_) : nullptr;
}
float EaseElasticIn::ease(float t) const { return tween::elasticEaseIn(t, period_); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return makeAutoreleased<EaseElasticOut>(action, period);
}
EaseElasticOut* EaseElasticOut::clone() const { return EaseElasticOut::create(cloneInterval(inner_), period_); }
ActionEase* EaseElasticOut::reverse() const {
    ActionInterval* r = reversedInner(inner_);
    return r ? EaseElasticIn::create(r, period_) : nullptr;
}
float EaseElasticOut::ease(float t) const { return tween::elasticEaseOut(t, period_); }

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    return makeAutoreleased<EaseElasticInOut>(action, period);
}
EaseElasticInOut* EaseElasticInOut::clone() const { return EaseElasticInOut::create(cloneInterval(inner_), period_); }
ActionEase* EaseElasticInOut::reverse() const {
    ActionInterval* r = reversedInner(inner_);
    return r ? EaseElasticInOut::create(r, period_) : nullptr;
}
float EaseElasticInOut::ease(float t) const { return tween::elasticEaseInOut(t, period_); }

} // namespace platform
