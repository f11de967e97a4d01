#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/core/Action.h"
#include "platform/core/Math.h"

namespace platform {

// Position actions (moves, jumps, curves, splines) and RotateBy compose with other actions on the
// same node: each update adds only its own change since its previous update, so two MoveBy on one node
// add up. Every "To" form lands exactly on its end value at t = 1 when nothing else moves the node.
// Beyond 0..1 (overshooting eases) the simple actions extrapolate.

// ====================================================================== interval actions

// Moves the node by a fixed offset over the duration.
class MoveBy : public ActionInterval {
public:
    // A move by delta over duration seconds.
    static MoveBy* create(float duration, const Vec2& delta);
    // Second construction step behind create().
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    // The path point at progress t, before adding what others moved.
    virtual Vec2 pathAt(float t) const;

    Vec2 delta_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 shift_;
};

// Moves the node to an absolute position over the duration.
class MoveTo : public MoveBy {
public:
    // A move to position over duration seconds.
    static MoveTo* create(float duration, const Vec2& position);
    // Second construction step behind create().
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    // A MoveTo has no reverse.
    MoveTo* reverse() const override { return nullptr; }

protected:
    Vec2 pathAt(float t) const override;

    Vec2 end_;
};

// Moves the node by an offset while hopping: `jumps` parabolic hops of the given height.
class JumpBy : public ActionInterval {
public:
    // Hops by delta with the given hop height and number of hops.
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    // Second construction step behind create().
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    // Start position plus the offset of the hop at progress t.
    virtual Vec2 pathAt(float t) const;

    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
    Vec2 start_;
    Vec2 previous_;
    Vec2 shift_;
};

// Hops to an absolute position.
class JumpTo : public JumpBy {
public:
    // Hops to position with the given hop height and number of hops.
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    // Second construction step behind create().
    bool init(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    // A JumpTo has no reverse.
    JumpTo* reverse() const override { return nullptr; }

protected:
    Vec2 pathAt(float t) const override;

    Vec2 end_;
};

// The two control points and the end point of a cubic bezier path.
struct BezierConfig {
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
    Vec2 endPosition;
};

// Moves the node along a cubic bezier path whose points are offsets from the start position.
class BezierBy : public ActionInterval {
public:
    // A curve whose control and end points are offsets from the start position.
    static BezierBy* create(float duration, const BezierConfig& config);
    // Second construction step behind create().
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

protected:
    // The path point at progress t, before adding what others moved.
    virtual Vec2 pathAt(float t) const;

    BezierConfig config_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 shift_;
};

// Moves the node along a cubic bezier path with absolute control and end points.
class BezierTo : public BezierBy {
public:
    // A curve with absolute control and end points.
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    // A BezierTo has no reverse.
    BezierTo* reverse() const override { return nullptr; }

protected:
    Vec2 pathAt(float t) const override;
};

// Moves the node through absolute points on a cardinal spline; each segment between two points takes
// an equal share of the duration. Tangents are scaled by (1 - tension) / 2: tension 1 gives straight
// segments, smaller tensions rounder curves.
class CardinalSplineTo : public ActionInterval {
public:
    // A spline through absolute points with the given tension.
    static CardinalSplineTo* create(float duration, const std::vector<Vec2>& points, float tension);
    // Second construction step behind create().
    bool init(float duration, const std::vector<Vec2>& points, float tension);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    // The control points as given.
    const std::vector<Vec2>& getPoints() const { return points_; }
    // The tension the spline was made with.
    float getTension() const { return tension_; }

    // The point of the cardinal spline through p1..p2 (neighbours p0, p3) at local progress u.
    static Vec2 splinePoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float u);

protected:
    // The spline point of points_ at overall progress t (exactly the last point at t >= 1).
    Vec2 curveAt(float t) const;
    // Where the node goes at progress t, before adding what others moved.
    virtual Vec2 pathAt(float t) const { return curveAt(t); }

    std::vector<Vec2> points_;
    float tension_ = 0;
    Vec2 start_;
    Vec2 previous_;
    Vec2 shift_;
};

// Moves the node through points given as offsets from its start position on a cardinal spline.
class CardinalSplineBy : public CardinalSplineTo {
public:
    // A spline through offsets from the start position with the given tension.
    static CardinalSplineBy* create(float duration, const std::vector<Vec2>& points, float tension);
    CardinalSplineBy* clone() const override;
    CardinalSplineBy* reverse() const override;

protected:
    Vec2 pathAt(float t) const override { return start_ + curveAt(t); }
};

// A cardinal spline through absolute points with tension 0.5.
class CatmullRomTo : public CardinalSplineTo {
public:
    // A Catmull-Rom spline through absolute points.
    static CatmullRomTo* create(float duration, const std::vector<Vec2>& points);
    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;
};

// A cardinal spline through offsets from the start position with tension 0.5.
class CatmullRomBy : public CardinalSplineBy {
public:
    // A Catmull-Rom spline through offsets from the start position.
    static CatmullRomBy* create(float duration, const std::vector<Vec2>& points);
    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;
};

// Scales the node to absolute x and y factors.
class ScaleTo : public ActionInterval {
public:
    // Scales both axes to one factor.
    static ScaleTo* create(float duration, float scale);
    // Scales each axis to its own factor.
    static ScaleTo* create(float duration, float sx, float sy);
    // Second construction step behind create().
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float toX_ = 1, toY_ = 1;
    float startX_ = 1, startY_ = 1;
    float endX_ = 1, endY_ = 1;
};

// Multiplies the node's scale by x and y factors.
class ScaleBy : public ScaleTo {
public:
    // Multiplies both axes by one factor.
    static ScaleBy* create(float duration, float scale);
    // Multiplies each axis by its own factor.
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
};

// Turns the node to an absolute angle (degrees, clockwise) the short way round; ends exactly on the
// given angle, starting from the equivalent of the current angle within 180 degrees of it.
class RotateTo : public ActionInterval {
public:
    // Turns to degrees over duration seconds.
    static RotateTo* create(float duration, float degrees);
    // Second construction step behind create().
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

protected:
    float to_ = 0;
    float from_ = 0;
};

// Turns the node by an angle (degrees, clockwise); composes with other rotations like MoveBy.
class RotateBy : public ActionInterval {
public:
    // Turns by degrees over duration seconds.
    static RotateBy* create(float duration, float degrees);
    // Second construction step behind create().
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    float angle_ = 0;
    float start_ = 0;
    float previous_ = 0;
    float shift_ = 0;
};

// Skews the node to absolute angles in degrees.
class SkewTo : public ActionInterval {
public:
    // Skews to sx and sy degrees.
    static SkewTo* create(float duration, float sx, float sy);
    // Second construction step behind create().
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    SkewTo* clone() const override;

protected:
    float toX_ = 0, toY_ = 0;
    float startX_ = 0, startY_ = 0;
    float endX_ = 0, endY_ = 0;
};

// Skews the node by angles in degrees.
class SkewBy : public SkewTo {
public:
    // Skews by sx and sy degrees.
    static SkewBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
};

// Changes the node's opacity to a value.
class FadeTo : public ActionInterval {
public:
    // Fades to opacity (0..255).
    static FadeTo* create(float duration, uint8_t opacity);
    // Second construction step behind create().
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t to_ = 255;
    uint8_t from_ = 255;
};

// Fades the node to full opacity.
class FadeIn : public FadeTo {
public:
    // Fades in over duration seconds.
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FiniteTimeAction* reverse() const override;
};

// Fades the node to full transparency.
class FadeOut : public FadeTo {
public:
    // Fades out over duration seconds.
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FiniteTimeAction* reverse() const override;
};

// Changes the node's colour to an absolute colour.
class TintTo : public ActionInterval {
public:
    // Tints to the channels r, g, b.
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    // Tints to a colour.
    static TintTo* create(float duration, const Color3B& color);
    // Second construction step behind create().
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

protected:
    Color3B to_;
    Color3B from_;
};

// Shifts the node's colour channels by signed amounts (results clamped to 0..255).
class TintBy : public ActionInterval {
public:
    // Shifts the channels by dr, dg, db.
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    // Second construction step behind create().
    bool init(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

protected:
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
    Color3B from_;
};

// Toggles the node's visibility `times` times over the duration; restores it when stopped.
class Blink : public ActionInterval {
public:
    // Blinks `times` times over duration seconds.
    static Blink* create(float duration, int times);
    // Second construction step behind create().
    bool init(float duration, int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override { return clone(); }

protected:
    int times_ = 1;
    bool originalVisible_ = true;
};

// Does nothing for its duration (a pause inside a Sequence).
class DelayTime : public ActionInterval {
public:
    // Waits duration seconds.
    static DelayTime* create(float duration);
    // Second construction step behind create().
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
    DelayTime* reverse() const override { return clone(); }
};

// ====================================================================== instant actions

// Makes the node visible.
class Show : public ActionInstant {
public:
    // Shows the node.
    static Show* create();
    // Second construction step behind create().
    bool init() { return true; }
    void update(float t) override;
    Show* clone() const override;
    FiniteTimeAction* reverse() const override;
};

// Makes the node invisible.
class Hide : public ActionInstant {
public:
    // Hides the node.
    static Hide* create();
    // Second construction step behind create().
    bool init() { return true; }
    void update(float t) override;
    Hide* clone() const override;
    FiniteTimeAction* reverse() const override;
};

// Flips the node's visibility.
class ToggleVisibility : public ActionInstant {
public:
    // Flips visibility.
    static ToggleVisibility* create();
    // Second construction step behind create().
    bool init() { return true; }
    void update(float t) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override { return clone(); }
};

// Puts the node at a position.
class Place : public ActionInstant {
public:
    // Places the node at position.
    static Place* create(const Vec2& position);
    // Second construction step behind create().
    bool init(const Vec2& position);
    void update(float t) override;
    Place* clone() const override;
    Place* reverse() const override { return clone(); }

protected:
    Vec2 position_;
};

// Removes the node from its parent (with cleanup by default, which also stops this action).
class RemoveSelf : public ActionInstant {
public:
    // Removes the node; cleanup also stops its actions and timers.
    static RemoveSelf* create(bool cleanup = true);
    // Second construction step behind create().
    bool init(bool cleanup);
    void update(float t) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override { return clone(); }

protected:
    bool cleanup_ = true;
};

// Calls a function.
class CallFunc : public ActionInstant {
public:
    // Calls fn once.
    static CallFunc* create(std::function<void()> fn);
    // Second construction step behind create().
    bool init(std::function<void()> fn);
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }

protected:
    std::function<void()> fn_;
};

// Calls a function with the node that runs the action.
class CallFuncN : public ActionInstant {
public:
    // Calls fn once with the node.
    static CallFuncN* create(std::function<void(Node*)> fn);
    // Second construction step behind create().
    bool init(std::function<void(Node*)> fn);
    void update(float t) override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }

protected:
    std::function<void(Node*)> fn_;
};

// ====================================================================== compound actions

// Runs actions one after another. Each sub-action is started, brought to its end (update(1)) and
// stopped in order, even when one large step crosses several of them; instant sub-actions fire exactly
// once. Null entries are skipped. Progress does not run backwards across sub-action boundaries, and
// progress below 0 (from an easing) leaves the first sub-action untouched.
class Sequence : public ActionInterval {
public:
    // A sequence from a braced list.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    // A sequence from a vector.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    // Variadic form: Sequence::create(a, b, c) (a trailing nullptr is tolerated).
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    // Second construction step behind create().
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    // The sub-actions in order.
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    std::vector<FiniteTimeAction*> actions_; // retained
    std::vector<float> ends_;                // end time of each sub-action
    std::size_t current_ = 0;
    bool currentStarted_ = false;
    unsigned run_ = 0; // bumped by start and stop, so a callback that stops us is noticed
};

// Runs actions together; lasts as long as the longest, the shorter ones stop when they end.
class Spawn : public ActionInterval {
public:
    // A spawn from a braced list.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    // A spawn from a vector.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    // Variadic form: Spawn::create(a, b, c) (a trailing nullptr is tolerated).
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return create(std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    // Second construction step behind create().
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;
    // The sub-actions.
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    std::vector<FiniteTimeAction*> actions_; // retained
    std::vector<char> running_;              // started and not yet stopped
    unsigned run_ = 0;
};

// Runs an action a fixed number of times; every run is started, finished and stopped, so a CallFunc
// inside fires exactly `times` times whatever the frame steps.
class Repeat : public ActionInterval {
public:
    // Runs action `times` times (0 runs it never).
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    // Second construction step behind create().
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    // The repeated action.
    FiniteTimeAction* getInnerAction() const { return inner_; }
    // Runs completed so far.
    unsigned getCompletedRuns() const { return completed_; }

protected:
    FiniteTimeAction* inner_ = nullptr; // retained
    unsigned times_ = 1;
    unsigned completed_ = 0;
    bool innerRunning_ = false;
    unsigned run_ = 0;
};

// Runs an interval action again and again until stopped. Its duration is 0 and it is never done; one
// large step runs through as many whole runs as it covers (up to a cap, beyond which whole runs are
// skipped).
class RepeatForever : public ActionInterval {
public:
    // Repeats action until stopped.
    static RepeatForever* create(ActionInterval* action);
    // Second construction step behind create().
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    // The wrapped action.
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr; // retained
    unsigned run_ = 0;
};

// Runs an interval action faster or slower. Derives from ActionInterval: getDuration() is the inner
// duration divided by the speed (kept current by setSpeed; infinite for a speed of 0 or less). Driven
// by steps it advances the inner action by dt x speed; driven by update(t) (inside a Sequence) it
// forwards t unchanged.
class Speed : public ActionInterval {
public:
    // Runs action at speed times its normal pace.
    static Speed* create(ActionInterval* action, float speed);
    // Second construction step behind create().
    bool init(ActionInterval* action, float speed);
    ~Speed() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;
    Speed* clone() const override;
    Speed* reverse() const override;
    // The pace factor.
    float getSpeed() const { return speed_; }
    // Changes the pace; also updates the duration.
    void setSpeed(float speed);
    // The wrapped action.
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr; // retained
    float speed_ = 1;
};

// Plays a simple action backwards in time (update(t) drives it with 1 - t); compound actions cannot
// run backwards this way, use their reverse() instead.
class ReverseTime : public ActionInterval {
public:
    // Plays action backwards.
    static ReverseTime* create(FiniteTimeAction* action);
    // Second construction step behind create().
    bool init(FiniteTimeAction* action);
    ~ReverseTime() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ReverseTime* clone() const override;
    FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction* inner_ = nullptr; // retained
};

} // namespace platform
