/*
 * Turns progress t into changes on a node: position, scale, rotation, skew, opacity, colour,
 * visibility and callbacks, plus wrappers that play other actions. Parameters are stored by init,
 * the node's current state is read in startWithTarget, and update works from that state, so an
 * action must be started before it is updated. Wrappers retain their inner actions and pass start,
 * update and stop down to them. Since an inner call may run user code that stops or restarts the
 * wrapper, Sequence, Spawn, Repeat and RepeatForever count starts and stops in run_ and give up
 * when it changes.
 */
#include "platform/core/Actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Node.h"

namespace platform {

namespace {

// Time tolerance, in seconds, when deciding that a sub-action's end has been reached; matches the
// tolerance of ActionInterval::isDone so a sub-action ends on the same frame it would on its own.
constexpr float kEndTolerance = 1e-5f;

// a..b at progress t, exactly b at t = 1 (beyond 0..1 it extrapolates, for overshooting eases).
float lerpTo(float a, float b, float t) { return t == 1.f ? b : a + (b - a) * t; }
Vec2 lerpTo(const Vec2& a, const Vec2& b, float t) { return t == 1.f ? b : a + (b - a) * t; }

// Adds to shift whatever moved the node since our previous update, then places the node on the path.
void placeComposed(Node* target, const Vec2& path, Vec2& previous, Vec2& shift) {
    // Comparing with our own last write lets several moves on one node add up. If we wrote x = 10
    // and another action then moved the node to 15, shift becomes 5, and a path value of 20 is
    // placed at 25.
    Vec2 now = target->getPosition();
    if (now != previous) shift += now - previous;
    Vec2 p = (shift == Vec2::ZERO) ? path : path + shift;
    target->setPosition(p);
    // Remember the shifted position, not the bare path value, or the same shift would be counted
    // again on the next update.
    previous = p;
}

// Clamp before the cast, since a value outside 0..255 would not fit the channel. Rounding rather
// than truncating makes 127.5 become 128.
uint8_t toChannel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))); }

// Creates T through new + init(args) + autorelease.
template <class T, class... Args>
T* build(Args&&... args) {
    return makeAutoreleased<T>(std::forward<Args>(args)...);
}

// Retains every non-null action of the list and returns them.
std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& list) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(list.size());
    for (FiniteTimeAction* a : list)
        if (a) {
            // The list holds one reference for each entry, so an action listed twice is retained
            // twice and releaseAll gives back both.
            a->retain();
            out.push_back(a);
        }
    return out;
}

// A fresh copy of an interval action, typed as one.
ActionInterval* cloneInterval(const ActionInterval* a) { return dynamic_cast<ActionInterval*>(a->clone()); }

void releaseAll(std::vector<FiniteTimeAction*>& list) {
    for (FiniteTimeAction* a : list) a->release();
    // Clearing the list drops the pointers whose references were just given up, so a second call
    // does nothing.
    list.clear();
}

} // namespace

// ====================================================================== MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return build<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The start is read here rather than in init, so a move that comes later in a Sequence begins
    // wherever the earlier parts left the node.
    start_ = previous_ = target->getPosition();
    shift_ = Vec2::ZERO;
}

Vec2 MoveBy::pathAt(float t) const { return start_ + delta_ * t; }

void MoveBy::update(float t) {
    if (target_) placeComposed(target_, pathAt(t), previous_, shift_);
}

// Copies are built from the parameters alone; start_, previous_ and shift_ belong to a run and are
// filled in when the copy starts.
MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) { return build<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The base call must come first because it reads start_, which the distance is measured from.
    delta_ = end_ - start_;
}

// Interpolating towards end_ itself gives exactly that point at t = 1, where start_ + delta_ could
// be off by a rounding error.
Vec2 MoveTo::pathAt(float t) const { return lerpTo(start_, end_, t); }

MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

// ====================================================================== JumpBy / JumpTo

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return build<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    // A negative count becomes 0, which leaves hop at 0 and turns the path into a straight line.
    jumps_ = std::max(jumps, 0);
    return initWithDuration(duration);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
    shift_ = Vec2::ZERO;
}

Vec2 JumpBy::pathAt(float t) const {
    if (t == 1.f) return start_ + delta_;
    // Each hop is a parabola 4h·u·(1 - u) over its share u of the progress.
    float hop = t * float(jumps_);
    // The fraction of hop is the place within the current jump. With 2 jumps, t = 0.25 gives hop =
    // 0.5 and y = height_, the top of the first jump; t = 0.5 gives hop = 1, so u = 0 and the node
    // is back on the line.
    float u = hop - std::floor(hop);
    float y = height_ * 4.f * u * (1.f - u);
    return start_ + Vec2(delta_.x * t, delta_.y * t + y);
}

void JumpBy::update(float t) {
    if (target_) placeComposed(target_, pathAt(t), previous_, shift_);
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }
// Only the travel is negated. The height keeps its sign, so the way back hops to the same side.
JumpBy* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return build<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    end_ = position;
    // The travel is not known until the node's position is read, so zero stands in until
    // startWithTarget computes delta_.
    return JumpBy::init(duration, Vec2::ZERO, height, jumps);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// The end point is returned directly so the node lands on it without the rounding of start_ +
// delta_.
Vec2 JumpTo::pathAt(float t) const { return t == 1.f ? end_ : JumpBy::pathAt(t); }

JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

// ====================================================================== BezierBy / BezierTo

namespace {
// Cubic bezier through a (t = 0) and d (t = 1) with control points b and c.
Vec2 bezierPoint(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float t) {
    float u = 1.f - t;
    // The four weights add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so the curve is
    // pulled towards b and c without generally passing through them.
    return a * (u * u * u) + b * (3.f * t * u * u) + c * (3.f * t * t * u) + d * (t * t * t);
}
} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) { return build<BezierBy>(duration, config); }

bool BezierBy::init(float duration, const BezierConfig& config) {
    config_ = config;
    return initWithDuration(duration);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
    shift_ = Vec2::ZERO;
}

Vec2 BezierBy::pathAt(float t) const {
    if (t == 1.f) return start_ + config_.endPosition;
    // The config holds offsets from the start, so the curve is computed from the origin and then
    // moved to start_.
    return start_ + bezierPoint(Vec2::ZERO, config_.controlPoint_1, config_.controlPoint_2, config_.endPosition, t);
}

void BezierBy::update(float t) {
    if (target_) placeComposed(target_, pathAt(t), previous_, shift_);
}

BezierBy* BezierBy::clone() const { return BezierBy::create(duration_, config_); }

BezierBy* BezierBy::reverse() const {
    // The same curve walked from its end: offsets are taken from the end point.
    BezierConfig r;
    // The control points swap places because the curve is walked the other way. With points (2,5)
    // and (8,5) and end (10,0), the reverse gets (-2,5), (-8,5) and end (-10,0).
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return BezierBy::create(duration_, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) { return build<BezierTo>(duration, config); }

// Here the config points are positions in the node's parent space rather than offsets, so start_
// is used as the first curve point and is not added to the result.
Vec2 BezierTo::pathAt(float t) const {
    if (t == 1.f) return config_.endPosition;
    return bezierPoint(start_, config_.controlPoint_1, config_.controlPoint_2, config_.endPosition, t);
}

BezierTo* BezierTo::clone() const { return BezierTo::create(duration_, config_); }

// ====================================================================== cardinal splines

Vec2 CardinalSplineTo::splinePoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                                   float u) {
    // Cubic Hermite segment from p1 to p2 with tangents s·(p2 - p0) and s·(p3 - p1).
    const float s = (1.f - tension) * 0.5f;
    // Tension scales both tangents: 0 gives s = 0.5, while 1 gives s = 0 and makes each segment a
    // straight line between its points.
    const Vec2 m1 = (p2 - p0) * s;
    const Vec2 m2 = (p3 - p1) * s;
    const float u2 = u * u, u3 = u2 * u;
    // At u = 0 only h00 is non-zero and the result is p1; at u = 1 only h01 is and the result is
    // p2. Neighbouring segments therefore meet at their shared point.
    const float h00 = 2.f * u3 - 3.f * u2 + 1.f;
    const float h10 = u3 - 2.f * u2 + u;
    const float h01 = -2.f * u3 + 3.f * u2;
    const float h11 = u3 - u2;
    return p1 * h00 + m1 * h10 + p2 * h01 + m2 * h11;
}

CardinalSplineTo* CardinalSplineTo::create(float duration, const std::vector<Vec2>& points, float tension) {
    return build<CardinalSplineTo>(duration, points, tension);
}

bool CardinalSplineTo::init(float duration, const std::vector<Vec2>& points, float tension) {
    points_ = points;
    tension_ = tension;
    return initWithDuration(duration);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
    shift_ = Vec2::ZERO;
}

// Progress is split evenly between segments whatever their length, so the node moves faster over
// long ones. With 5 points and t = 0.6, x = 2.4, which selects segment 2 at u = 0.4 and uses
// points 1 to 4.
Vec2 CardinalSplineTo::curveAt(float t) const {
    const std::size_t n = points_.size();
    if (n == 0) return Vec2::ZERO;
    // A single point has no segment, and last would be -1, an invalid upper bound for the clamp
    // below.
    if (n == 1 || t == 1.f) return points_.back();
    const float segments = float(n - 1);
    const float x = t * segments;
    const long last = long(n) - 2;
    // The clamp keeps progress outside 0..1, as an overshooting ease may give, on the first or
    // last segment, where u then extrapolates. With 5 points, t = 1.1 gives x = 4.4, segment 3 and
    // u = 1.4.
    const long seg = std::clamp(long(std::floor(x)), 0L, last);
    const float u = x - float(seg);
    // The first and last points are repeated where a segment has no neighbour, so the end tangents
    // come from one side only.
    auto at = [&](long i) { return points_[std::size_t(std::clamp(i, 0L, long(n) - 1))]; };
    return splinePoint(at(seg - 1), at(seg), at(seg + 1), at(seg + 2), tension_, u);
}

void CardinalSplineTo::update(float t) {
    // With no points the node is left where it is; placing it would use the zero vector that
    // curveAt returns for an empty list.
    if (!target_ || points_.empty()) return;
    placeComposed(target_, pathAt(t), previous_, shift_);
}

CardinalSplineTo* CardinalSplineTo::clone() const { return CardinalSplineTo::create(duration_, points_, tension_); }

CardinalSplineTo* CardinalSplineTo::reverse() const {
    // These points are used as they stand, so reversing their order is enough; the offset variants
    // also need rebasing, which reversedOffsets does.
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    return CardinalSplineTo::create(duration_, r, tension_);
}

CardinalSplineBy* CardinalSplineBy::create(float duration, const std::vector<Vec2>& points, float tension) {
    return build<CardinalSplineBy>(duration, points, tension);
}

CardinalSplineBy* CardinalSplineBy::clone() const { return CardinalSplineBy::create(duration_, points_, tension_); }

namespace {
// Offsets of the same path walked backwards, relative to its old end point.
std::vector<Vec2> reversedOffsets(const std::vector<Vec2>& points) {
    std::vector<Vec2> r;
    if (points.empty()) return r;
    const Vec2 end = points.back();
    // The old end becomes the new origin. Offsets 0, 5 and 12 along x turn into 0, -7 and -12.
    for (auto it = points.rbegin(); it != points.rend(); ++it) r.push_back(*it - end);
    return r;
}
} // namespace

CardinalSplineBy* CardinalSplineBy::reverse() const {
    return CardinalSplineBy::create(duration_, reversedOffsets(points_), tension_);
}

CatmullRomTo* CatmullRomTo::create(float duration, const std::vector<Vec2>& points) {
    // A tension of 0.5 gives s = 0.25 in splinePoint.
    return build<CatmullRomTo>(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const { return CatmullRomTo::create(duration_, points_); }

CatmullRomTo* CatmullRomTo::reverse() const {
    return CatmullRomTo::create(duration_, std::vector<Vec2>(points_.rbegin(), points_.rend()));
}

CatmullRomBy* CatmullRomBy::create(float duration, const std::vector<Vec2>& points) {
    return build<CatmullRomBy>(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const { return CatmullRomBy::create(duration_, points_); }

CatmullRomBy* CatmullRomBy::reverse() const { return CatmullRomBy::create(duration_, reversedOffsets(points_)); }

// ====================================================================== ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float scale) { return build<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return build<ScaleTo>(duration, sx, sy); }

bool ScaleTo::init(float duration, float sx, float sy) {
    toX_ = sx;
    toY_ = sy;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // toX_ and toY_ stay as given so that clone passes on the original parameters; the end values
    // of this run are kept apart because ScaleBy derives them from the node.
    endX_ = toX_;
    endY_ = toY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(lerpTo(startX_, endX_, t));
    target_->setScaleY(lerpTo(startY_, endY_, t));
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, toX_, toY_); }

ScaleBy* ScaleBy::create(float duration, float scale) { return build<ScaleBy>(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return build<ScaleBy>(duration, sx, sy); }

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Here toX_ and toY_ are factors: a node at scale 2 with factor 1.5 ends at 3. The base call
    // must come first because it reads the start scale and also writes endX_ and endY_.
    endX_ = startX_ * toX_;
    endY_ = startY_ * toY_;
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, toX_, toY_); }
ScaleBy* ScaleBy::reverse() const { return ScaleBy::create(duration_, 1.f / toX_, 1.f / toY_); }

// ====================================================================== RotateTo / RotateBy

RotateTo* RotateTo::create(float duration, float degrees) { return build<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    to_ = degrees;
    return initWithDuration(duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The turn, normalised into -180..180, then the start is the equivalent angle that far from the end.
    float diff = std::fmod(to_ - target->getRotation(), 360.f);
    // fmod keeps the sign and stays within -360..360, so one correction is enough. From 350 to 10
    // the difference is -340, which becomes 20; from_ is then -10 and the node turns 20 degrees
    // forward instead of 340 back. Exactly 180 either way is left alone.
    if (diff > 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    from_ = to_ - diff;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(lerpTo(from_, to_, t));
}

RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, to_); }

RotateBy* RotateBy::create(float duration, float degrees) { return build<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    angle_ = degrees;
    return initWithDuration(duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlike RotateTo, the angle is not normalised, so 720 makes two full turns.
    start_ = previous_ = target->getRotation();
    shift_ = 0;
}

void RotateBy::update(float t) {
    if (!target_) return;
    float now = target_->getRotation();
    // The same composition as placeComposed, for a single number: rotation added by others since
    // our last write is kept and carried along.
    if (now != previous_) shift_ += now - previous_;
    float r = start_ + angle_ * t + shift_;
    target_->setRotation(r);
    previous_ = r;
}

RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, angle_); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -angle_); }

// ====================================================================== SkewTo / SkewBy

SkewTo* SkewTo::create(float duration, float sx, float sy) { return build<SkewTo>(duration, sx, sy); }

bool SkewTo::init(float duration, float sx, float sy) {
    toX_ = sx;
    toY_ = sy;
    return initWithDuration(duration);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Skew is interpolated as plain numbers, without the shortest-way adjustment that RotateTo
    // makes.
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    endX_ = toX_;
    endY_ = toY_;
}

void SkewTo::update(float t) {
    if (!target_) return;
    target_->setSkewX(lerpTo(startX_, endX_, t));
    target_->setSkewY(lerpTo(startY_, endY_, t));
}

SkewTo* SkewTo::clone() const { return SkewTo::create(duration_, toX_, toY_); }

SkewBy* SkewBy::create(float duration, float sx, float sy) { return build<SkewBy>(duration, sx, sy); }

void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    // For the relative form toX_ and toY_ are amounts to add: a skew of 10 with 5 added ends at
    // 15. The base call has just set the ends to the bare amounts, so this must follow it.
    endX_ = startX_ + toX_;
    endY_ = startY_ + toY_;
}

SkewBy* SkewBy::clone() const { return SkewBy::create(duration_, toX_, toY_); }
SkewBy* SkewBy::reverse() const { return SkewBy::create(duration_, -toX_, -toY_); }

// ====================================================================== fades

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return build<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // The difference is taken in float because it is negative when fading out. At t = 1 the stored
    // byte is used as is; half way from 0 to 255 gives 127.5, which rounds to 128.
    target_->setOpacity(t == 1.f ? to_ : toChannel(float(from_) + (float(to_) - float(from_)) * t));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

// Only the end opacity is fixed. The fade begins at whatever opacity the node has when started, so
// a node that is already opaque shows no change.
FadeIn* FadeIn::create(float duration) { return build<FadeIn>(duration, uint8_t(255)); }
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }
// The reverse is of another class, hence the general return type. It fades to 0, not to the
// opacity the node had before the fade in.
FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) { return build<FadeOut>(duration, uint8_t(0)); }
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }
FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(duration_); }

// ====================================================================== tints

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return build<TintTo>(duration, Color3B(r, g, b));
}
TintTo* TintTo::create(float duration, const Color3B& color) { return build<TintTo>(duration, color); }

bool TintTo::init(float duration, const Color3B& color) {
    to_ = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t == 1.f) {
        target_->setColor(to_);
        return;
    }
    // Each channel is mixed separately from the colour read at the start, so rounding in one frame
    // does not build up in the next.
    auto mix = [t](uint8_t a, uint8_t b) { return toChannel(float(a) + (float(b) - float(a)) * t); };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

TintTo* TintTo::clone() const { return TintTo::create(duration_, to_); }

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return build<TintBy>(duration, dr, dg, db);
}

bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The sum is clamped per channel. A channel at 200 with a change of 100 reaches 255 at t =
    // 0.55 and stays there for the rest of the run.
    auto add = [t](uint8_t a, int16_t d) { return toChannel(float(a) + float(d) * t); };
    target_->setColor(Color3B(add(from_.r, dr_), add(from_.g, dg_), add(from_.b, db_)));
}

TintBy* TintBy::clone() const { return TintBy::create(duration_, dr_, dg_, db_); }
TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, so each value is cast back to the parameter type.
    return TintBy::create(duration_, int16_t(-dr_), int16_t(-dg_), int16_t(-db_));
}

// ====================================================================== Blink, DelayTime

Blink* Blink::create(float duration, int times) { return build<Blink>(duration, times); }

bool Blink::init(float duration, int times) {
    // At least one blink is needed because update divides by times_.
    times_ = std::max(times, 1);
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Visibility is restored before the base call clears target_. Without this, a blink stopped
    // during a hidden half would leave the node hidden.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        // The end state is the visibility found at the start, so a node that was hidden before
        // blinking is hidden again.
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink is hidden for the first half of its slice and shown for the second.
    const float slice = 1.f / float(times_);
    // m is the position within the current blink. With 2 blinks the slice is 0.5: t = 0.3 gives m
    // = 0.3, past the half at 0.25, so the node shows; t = 0.6 gives m = 0.1, so it is hidden.
    const float m = std::fmod(std::max(t, 0.f), slice);
    target_->setVisible(m > slice * 0.5f);
}

Blink* Blink::clone() const { return Blink::create(duration_, times_); }

DelayTime* DelayTime::create(float duration) { return build<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

// ====================================================================== instant actions

Show* Show::create() { return build<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Show* Show::clone() const { return Show::create(); }
FiniteTimeAction* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return build<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
Hide* Hide::clone() const { return Hide::create(); }
FiniteTimeAction* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return build<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    // The result depends on the current state, so running this twice cancels out. Sequence and
    // Spawn give an instant part a single update(1) in each run.
    if (target_) target_->setVisible(!target_->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }

Place* Place::create(const Vec2& position) { return build<Place>(position); }
bool Place::init(const Vec2& position) {
    position_ = position;
    return true;
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}
Place* Place::clone() const { return Place::create(position_); }

RemoveSelf* RemoveSelf::create(bool cleanup) { return build<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}
void RemoveSelf::update(float) {
    // With cleanup this stops the running actions, this one included: touch nothing afterwards.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }

CallFunc* CallFunc::create(std::function<void()> fn) { return build<CallFunc>(std::move(fn)); }
bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFunc::update(float) {
    // An empty function is skipped. The callback may stop or restart the wrapper this action runs
    // in, which is why wrappers check run_ after an update.
    if (fn_) fn_();
}
// The copy gets its own std::function, so values captured by copy are duplicated while captured
// pointers and references still lead to the same objects.
CallFunc* CallFunc::clone() const { return CallFunc::create(fn_); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return build<CallFuncN>(std::move(fn)); }
bool CallFuncN::init(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
}
void CallFuncN::update(float) {
    if (fn_) fn_(target_);
}
CallFuncN* CallFuncN::clone() const { return CallFuncN::create(fn_); }

// ====================================================================== Sequence

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return build<Sequence>(actions); }

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    releaseAll(actions_);
    actions_ = retainAll(actions);
    ends_.clear();
    float end = 0;
    for (FiniteTimeAction* a : actions_) {
        end += a->getDuration();
        // ends_ holds the time at which each part finishes: durations 1, 0 and 2 give 1, 1 and 3.
        // The parts' durations must stay unchanged after this, because update combines ends_ with
        // their current values.
        ends_.push_back(end);
    }
    return initWithDuration(end);
}

Sequence::~Sequence() { releaseAll(actions_); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A new number tells an update that is still on the call stack that its run is over. No part
    // is started here; update does that, so each part reads the node's state when its turn comes.
    ++run_;
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    ++run_;
    if (currentStarted_ && current_ < actions_.size()) {
        // The flag is cleared before the call so that a nested stop does not stop the same part
        // twice. Parts that have finished or not yet begun get no stop here.
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

// The loop lets one long step pass through several parts in order. With durations 1, 0 and 2 and t
// = 0.5, now is 1.5: the first part gets update(1) and stop, the second is started, applied and
// stopped, and the third is started and updated at (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    if (!target_) return;
    const unsigned run = run_;
    const bool finished = t >= 1.f;
    const float now = t * duration_;
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        const float end = ends_[current_];
        const float begin = end - a->getDuration();
        if (!currentStarted_) {
            // Sub-actions start only when their time has come.
            if (!finished && current_ > 0 && now < begin - kEndTolerance) return;
            // Set before the call so that if starting the part stops the sequence, stop() sees it
            // as running and stops it too.
            currentStarted_ = true;
            a->startWithTarget(target_);
            if (run != run_) return;
        }
        // At t = 1 every remaining part is completed whatever its end time, so rounding in now
        // cannot leave one unplayed.
        if (finished || now >= end - kEndTolerance) {
            a->update(1.f);
            if (run != run_) return;
            // Cleared before stopping the part, for the same reason as in stop(); current_ moves
            // on only if the run is still the same.
            currentStarted_ = false;
            a->stop();
            if (run != run_) return;
            ++current_;
            continue;
        }
        // Before its time (an easing may start below 0) a sub-action is left alone: instant ones
        // must fire only once their time is reached.
        const float d = a->getDuration();
        // begin is found by subtraction, so the quotient is capped at 1 in case rounding carries
        // it slightly over.
        if (d > 0 && now >= begin) a->update(std::min((now - begin) / d, 1.f));
        return;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return Sequence::create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One part without a reverse makes the whole sequence irreversible; skipping it would give
        // a different length and result.
        if (!r) return nullptr;
        copies.push_back(r);
    }
    return Sequence::create(copies);
}

// ====================================================================== Spawn

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return build<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    releaseAll(actions_);
    actions_ = retainAll(actions);
    running_.assign(actions_.size(), 0);
    float longest = 0;
    // The longest part sets the duration. An empty list gives 0.
    for (FiniteTimeAction* a : actions_) longest = std::max(longest, a->getDuration());
    return initWithDuration(longest);
}

Spawn::~Spawn() { releaseAll(actions_); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlike a Sequence, every part starts at once, so each reads the node before any of them has
    // been updated.
    const unsigned run = ++run_;
    running_.assign(actions_.size(), 0);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        running_[i] = 1;
        actions_[i]->startWithTarget(target);
        // If a part's start stopped or restarted this action, going on would start parts again or
        // leave them running after the stop.
        if (run != run_) return;
    }
}

void Spawn::stop() {
    ++run_;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (running_[i]) {
            running_[i] = 0;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!target_) return;
    const unsigned run = run_;
    const bool finished = t >= 1.f;
    const float now = t * duration_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!running_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        const float d = a->getDuration();
        // Each part runs on its own clock. With durations 1 and 3 and t = 0.5, now is 1.5: the
        // first part is completed and stopped, the second is updated at 0.5. A part of zero length
        // completes on the first update that is not before time 0.
        if (finished || now >= d - kEndTolerance) {
            a->update(1.f);
            if (run != run_) return;
            running_[i] = 0;
            a->stop();
            if (run != run_) return;
        } else if (d > 0 && now >= 0) {
            a->update(now / d);
            if (run != run_) return;
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(a->clone());
    return Spawn::create(copies);
}

Spawn* Spawn::reverse() const {
    // Reversed parts must also end together: the shorter ones wait first.
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        // With durations 1 and 3, the short part ended 2 seconds before the whole, so its reverse
        // waits 2 seconds before it begins.
        float wait = duration_ - a->getDuration();
        copies.push_back(wait > 0 ? Sequence::create(DelayTime::create(wait), r) : r);
    }
    return Spawn::create(copies);
}

// ====================================================================== Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return build<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    // Retain the new action before releasing the old one; if both are the same object, the other
    // order could destroy it.
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    times_ = times;
    return initWithDuration(action->getDuration() * float(times));
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++run_;
    completed_ = 0;
    innerRunning_ = false;
    // With no runs to play the inner action is never started, and innerRunning_ stays false so
    // stop() leaves it alone too.
    if (times_ == 0) return;
    innerRunning_ = true;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    ++run_;
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!target_) return;
    const unsigned run = run_;
    const bool finished = t >= 1.f;
    const float d = inner_->getDuration();
    const float now = t * duration_;
    while (completed_ < times_) {
        if (!innerRunning_) {
            innerRunning_ = true;
            // Every run starts the inner action afresh, so a relative one such as MoveBy continues
            // from where the previous run left the node.
            inner_->startWithTarget(target_);
            if (run != run_) return;
        }
        const float end = d * float(completed_ + 1);
        // With an inner duration of 2 and 3 runs, t = 0.75 gives now = 4.5: the runs ending at 2
        // and 4 are completed and the third is updated at 0.25. A zero-length inner action has
        // every end at 0, so its runs are all played in one update.
        if (finished || now >= end - kEndTolerance) {
            inner_->update(1.f);
            if (run != run_) return;
            innerRunning_ = false;
            inner_->stop();
            if (run != run_) return;
            ++completed_;
            continue;
        }
        const float begin = d * float(completed_);
        if (d > 0 && now >= begin) inner_->update(std::min((now - begin) / d, 1.f));
        return;
    }
}

Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    // The runs are identical, so reversing the inner action and keeping the count is enough.
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

// ====================================================================== RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) { return build<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    return initWithDuration(0);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++run_;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    ++run_;
    // The inner target serves as the running flag here, since Action::stop sets it to null.
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    elapsed_ += dt;
    const unsigned run = run_;
    const float d = inner_->getDuration();
    // Whole runs covered by this step are played one by one, up to a cap; beyond it they are skipped.
    constexpr int kMaxRunsPerStep = 1000;
    // Skipping whole runs keeps the place within the current one. With d = 1 and dt = 2500.25, dt
    // becomes 0.25 + 999 = 999.25.
    if (d > 0 && dt > d * float(kMaxRunsPerStep)) dt = std::fmod(dt, d) + d * float(kMaxRunsPerStep - 1);
    float left = dt;
    for (int runs = 0; runs <= kMaxRunsPerStep; ++runs) {
        inner_->step(left);
        if (run != run_) return;
        if (!inner_->isDone()) return;
        // Time beyond the end is carried into the next run so the loop does not drift: with d = 1,
        // a step from 0.9 to 1.2 leaves 0.2. It must be read before the restart resets the elapsed
        // time. The lower bound of 0 is needed because isDone may be true slightly before d.
        left = std::max(0.f, inner_->getElapsed() - d);
        inner_->stop();
        if (run != run_) return;
        inner_->startWithTarget(target_);
        if (run != run_) return;
        // A zero-length inner action runs once per frame.
        if (left <= 0 || d <= 0) return;
    }
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(cloneInterval(inner_)); }

RepeatForever* RepeatForever::reverse() const {
    // The cast gives null both when there is no reverse and when the reverse is not an interval
    // action.
    auto* r = dynamic_cast<ActionInterval*>(inner_->reverse());
    return r ? RepeatForever::create(r) : nullptr;
}

// ====================================================================== Speed

Speed* Speed::create(ActionInterval* action, float speed) { return build<Speed>(action, speed); }

bool Speed::init(ActionInterval* action, float speed) {
    if (!action) return false;
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    initWithDuration(0);
    // Must follow the assignment of inner_, whose duration is read there, and initWithDuration,
    // which would overwrite the result.
    setSpeed(speed);
    return true;
}

Speed::~Speed() {
    if (inner_) inner_->release();
}

void Speed::setSpeed(float speed) {
    speed_ = speed;
    // At speed 2 an inner action of 3 seconds takes 1.5. At zero or negative speed the end is not
    // reached by moving forward, so the duration is infinite.
    duration_ = speed > 0 ? inner_->getDuration() / speed : std::numeric_limits<float>::infinity();
}

void Speed::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void Speed::step(float dt) {
    if (!target_) return;
    elapsed_ += dt;
    // The inner action gets scaled time while elapsed_ counts real time, so a speed changed during
    // the run takes effect from the next step.
    inner_->step(dt * speed_);
}

void Speed::update(float t) {
    // Used when a wrapper drives this action by progress. The speed is already part of duration_,
    // so t is passed on unscaled.
    if (target_) inner_->update(t);
}

// The inner action decides, because after a change of speed elapsed_ and duration_ no longer tell
// how far it has got.
bool Speed::isDone() const { return inner_->isDone(); }

Speed* Speed::clone() const { return Speed::create(cloneInterval(inner_), speed_); }

Speed* Speed::reverse() const {
    auto* r = dynamic_cast<ActionInterval*>(inner_->reverse());
    return r ? Speed::create(r, speed_) : nullptr;
}

// ====================================================================== ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action) { return build<ReverseTime>(action); }

bool ReverseTime::init(FiniteTimeAction* action) {
    if (!action) return false;
    action->retain();
    if (inner_) inner_->release();
    inner_ = action;
    return initWithDuration(action->getDuration());
}

ReverseTime::~ReverseTime() {
    if (inner_) inner_->release();
}

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action starts normally from the node's current state, and that state is its t = 0,
    // which is reached last here.
    inner_->startWithTarget(target);
}

void ReverseTime::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    // For an inner MoveBy of 10 from x = 0, t = 0 places the node at 10, t = 0.25 at 7.5 and t = 1
    // back at 0. The inner action does not need a reverse of its own.
    if (target_) inner_->update(1.f - t);
}

ReverseTime* ReverseTime::clone() const { return ReverseTime::create(inner_->clone()); }
// Playing backwards twice is playing forwards, so a plain copy of the inner action is enough.
FiniteTimeAction* ReverseTime::reverse() const { return inner_->clone(); }

} // namespace platform
