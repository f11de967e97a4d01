/*
 * Turns touches, wheel steps and frames into the position and scale of one node. Touch moves shift
 * the content at once and leave a sampled speed and zoom rate behind; the scheduled frame step
 * plays these out and springs the content back once no finger is down. Both sides share a clock
 * that only the frame step advances, so taps, flings and springs run on frame time. The position
 * clamp reads the current scale, so the scale has to be set before the position.
 */
#include "map/Zoomable.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EventDispatcher.h"
#include "ui/GameButtonGroup.h"

namespace {

// A drag of finger 0 longer than this fraction of the screen width cancels a pressed button.
constexpr float kCancelFraction = 0.05f;
// Velocity and zoom rate are sampled at most this often while fingers move, in seconds.
constexpr double kSampleSeconds = 0.04;
// A finger that rested this long before lifting leaves no fling behind.
constexpr double kRestBeforeLiftSeconds = 0.1;
// Fraction of its speed a fling keeps per frame.
constexpr float kFlingDecay = 0.9f;
// Movement past an edge follows the finger at this fraction.
constexpr float kEdgeResistance = 0.1f;
// A zoom glide ends once the logarithm of its rate falls below this.
constexpr float kZoomStopLog = 0.1f;
// Frame length the wheel's glide is planned for.
constexpr float kNominalFrame = 1.f / 60.f;

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.f; }

} // namespace

Zoomable* Zoomable::create(const platform::Size& contentSize, const platform::Size& margin,
                           const platform::Size& visibleSize, float minScale, float maxScale) {
    auto* z = new Zoomable();
    if (!z->init(contentSize, margin, visibleSize, minScale, maxScale)) {
        z->release();
        return nullptr;
    }
    z->autorelease();
    return z;
}

bool Zoomable::init(const platform::Size& contentSize, const platform::Size& margin,
                    const platform::Size& visibleSize, float minScale, float maxScale) {
    if (!Node::init()) return false;
    // Written as negated comparisons so that NaN limits are refused too.
    if (!(minScale > 0) || !(maxScale >= minScale)) return false;
    content_ = contentSize;
    margin_ = margin;
    visible_ = visibleSize;
    minScale_ = minScale;
    maxScale_ = maxScale;
    // A 640 x 960 screen gives a fling limit of 8000 points per second and a tap tolerance of 19.2
    // points.
    maxSpeed_ = (visible_.width + visible_.height) * 5;
    tapTolerance_ = visible_.width * 3 / 100;
    setAnchorPoint({0, 0});
    setContentSize(contentSize);
    setScale(minScale);
    velocity_ = {0, 0};
    zoomRate_ = 1;
    ratios_.fill(1.f);
    schedule([this](float dt) { updateScrollandZoom(dt); }, "zoomable.update");
    return true;
}

bool Zoomable::isInBounds() const {
    const float minX = visible_.width - content_.width * getScaleX();
    const float minY = visible_.height - content_.height * getScaleY();
    const platform::Vec2 p = getPosition();
    return p.x >= minX && p.x <= 0 && p.y >= minY && p.y <= 0;
}

void Zoomable::checkAndSetPosition(const platform::Vec2& p) {
    const float loX = visible_.width - content_.width * getScaleX() - margin_.width;
    const float loY = visible_.height - content_.height * getScaleY() - margin_.height;
    // With content 1000 wide at scale 1, a screen 640 wide and a margin of 50, x stays between
    // -410 and 50. If small content makes the limits cross, the lower one wins because it is
    // applied last.
    const float x = std::max(loX, std::min(p.x, margin_.width));
    const float y = std::max(loY, std::min(p.y, margin_.height));
    setPosition(x, y);
}

int Zoomable::fingersDown() const { return int(fingers_[0].down) + int(fingers_[1].down); }

bool Zoomable::handleTouch(platform::Touch* touch, platform::Event*, int phase) {
    if (!touch) return false;
    const int id = touch->getId();
    if (id != 0 && id != 1) return false;
    const platform::Vec2 location = touch->getLocation();
    bool tap = false;
    switch (phase) {
    case 0: touchBegan(id, location); break;
    case 1:
        if (!fingers_[std::size_t(id)].down) return false;
        touchMoved(id, location);
        break;
    case 2:
        if (!fingers_[std::size_t(id)].down) return false;
        tap = touchEnded(id, location);
        break;
    default: return false;
    }
    Finger& f = fingers_[std::size_t(id)];
    // Stored only after the phase is handled: touchMoved needs the previous location for its
    // delta, and touchEnded the previous time to tell how long the finger rested.
    f.last = location;
    f.time = clock_;
    return tap;
}

void Zoomable::touchBegan(int id, const platform::Vec2& location) {
    // Only finger 0 landing alone can become a tap; a second finger clears the candidate, so a
    // pinch does not end as one.
    tapCandidate_ = id == 0 && !fingers_[1].down;
    // A finger on the content stops a fling that is still running.
    velocity_ = {0, 0};
    Finger& f = fingers_[std::size_t(id)];
    f.down = true;
    f.start = location;
    f.last = location;
    accumMove_ = {0, 0};
    accumScale_ = 1;
    ratios_.fill(1.f);
    lastSampleTime_ = clock_;
}

void Zoomable::touchMoved(int id, const platform::Vec2& location) {
    using platform::Vec2;
    Finger& f = fingers_[std::size_t(id)];
    if (tapCandidate_ && (std::fabs(location.x - f.start.x) > tapTolerance_ ||
                          std::fabs(location.y - f.start.y) > tapTolerance_))
        tapCandidate_ = false;

    const bool pinch = fingersDown() == 2;
    const Finger& other = fingers_[std::size_t(1 - id)];
    Vec2 delta;
    Vec2 newMid;
    if (pinch) {
        // The stored locations are still the old ones, so the drag is the shift of the midpoint:
        // with fingers at x 100 and 300, moving the second to 320 takes it from 200 to 210.
        const Vec2 oldMid = (fingers_[0].last + fingers_[1].last) * 0.5f;
        newMid = (other.last + location) * 0.5f;
        delta = newMid - oldMid;
    } else {
        delta = location - f.last;
    }

    // Past an edge the content follows the finger at a tenth of its travel.
    const Vec2 pos = getPosition();
    const float minX = visible_.width - content_.width * getScaleX();
    const float minY = visible_.height - content_.height * getScaleY();
    // Tested per axis on the place the move would reach. The damped travel is also what the fling
    // speed is sampled from.
    if (pos.x + delta.x <= minX || pos.x + delta.x >= 0) delta.x *= kEdgeResistance;
    if (pos.y + delta.y <= minY || pos.y + delta.y >= 0) delta.y *= kEdgeResistance;
    accumMove_ = accumMove_ + delta;
    Vec2 target = pos + delta;

    if (pinch) {
        const float before = fingers_[0].last.distance(fingers_[1].last);
        const float after = other.last.distance(location);
        const float ratio = before > 0 ? after / before : 1.f;
        // The newest ratio enters at the front and the oldest drops out. One ratio of 1.4 among 39
        // of 1 averages to 40.4 / 40 = 1.01, which smooths jitter.
        std::copy_backward(ratios_.begin(), ratios_.end() - 1, ratios_.end());
        ratios_[0] = std::isfinite(ratio) ? ratio : 1.f;
        float sum = 0;
        for (float r : ratios_) sum += r;
        const float avg = sum / float(kRatioSamples);
        const float newScale = getScaleX() * avg;
        // A step that would leave the scale range is dropped whole, not cut to the limit; the drag
        // of the midpoint still applies.
        if (newScale > maxScale_ || newScale < minScale_) {
            accumScale_ = 1;
        } else {
            setScale(newScale);
            focus_ = newMid;
            // Scaling keeps the corner still, so the corner must move to hold the focus in place:
            // focus 300 and corner -100 make an arm of 400, and an average of 1.01 shifts the
            // target by -4.
            const Vec2 arm = focus_ - pos;
            target = target - (arm * avg - arm);
            accumScale_ *= avg;
        }
    } else {
        accumScale_ = 1;
    }

    const Vec2 lead = id == 0 ? location : fingers_[0].last;
    const float cancelDistance = visible_.width * kCancelFraction;
    if (buttons_ && fingers_[0].down &&
        (std::fabs(lead.x - fingers_[0].start.x) > cancelDistance ||
         std::fabs(lead.y - fingers_[0].start.y) > cancelDistance))
        buttons_->cancelClicked();

    const double t = clock_ - lastSampleTime_;
    // Rates come from the sum over the window, not from single moves: 8 points in 0.05 seconds
    // give 160 points per second, and a scale gain of 1.01 gives exp(log(1.01) / 0.05), about
    // 1.22.
    if (t > kSampleSeconds) {
        auto clampSpeed = [this](float v) { return std::max(-maxSpeed_, std::min(finiteOrZero(v), maxSpeed_)); };
        velocity_ = {clampSpeed(accumMove_.x / float(t)), clampSpeed(accumMove_.y / float(t))};
        if (pinch) {
            const float rate = std::exp(std::log(accumScale_) / float(t));
            // A rate that cannot be computed means no zoom rather than a collapse to nothing.
            zoomRate_ = std::isfinite(rate) && rate > 0 ? rate : 1.f;
        }
        accumMove_ = {0, 0};
        accumScale_ = 1;
        lastSampleTime_ = clock_;
    }
    checkAndSetPosition(target);
}

bool Zoomable::touchEnded(int id, const platform::Vec2& location) {
    Finger& f = fingers_[std::size_t(id)];
    f.down = false;
    // A finger that stopped before lifting leaves the content where it is.
    if (clock_ - f.time > kRestBeforeLiftSeconds) velocity_ = {0, 0};
    // The springs are planned anew from where the content now stands; an old plan would start from
    // an earlier place and time.
    if (!fingers_[0].down) {
        springX_.started = false;
        springY_.started = false;
    }
    if (!tapCandidate_) return false;
    tapCandidate_ = false;
    // With limits 0.5 and 1.5, a second tap in time zooms in below scale 1 and out otherwise. At
    // 60 frames per second the rate 80 fades after about doubling the scale, and 0.005 after
    // shrinking it to about 0.42, unless a limit ends the glide sooner.
    if (tapPending_ && clock_ - lastTapTime_ < kDoubleTapSeconds) {
        const float middle = (minScale_ + maxScale_) / 2;
        zoomRate_ = getScaleX() < middle ? 80.f : 0.005f;
        focus_ = location;
        tapPending_ = false;
    } else {
        lastTapTime_ = clock_;
        tapPending_ = true;
    }
    return true;
}

void Zoomable::zoomAround(const platform::Vec2& focus, float factor) {
    if (!(factor > 0) || !std::isfinite(factor) || factor == 1.f) return;
    // The glide multiplies the scale by about exp(frame * 10 * (log rate - stop)) before it fades out.
    const float wanted = std::log(factor);
    // Doubling needs log 2 = 0.693, so the glide starts at 0.693 * 6 + 0.1 = 4.26, a rate of about
    // 71. Adding the current logarithm lets quick wheel steps build on each other.
    const float start = wanted / (kNominalFrame * 10.f) + (wanted > 0 ? kZoomStopLog : -kZoomStopLog);
    const float current = zoomRate_ != 1.f ? std::log(zoomRate_) : 0.f;
    zoomRate_ = std::exp(current + start);
    focus_ = focus;
}

// Updates velocity and spring in place. A step in bounds may carry past the edge; the next frame
// then starts a spring with the speed that is left. The caller clamps the result.
float Zoomable::stepAxis(float pos, float minPos, float& velocity, Spring& spring, float dt) const {
    if (pos >= minPos && pos <= 0) {
        spring.started = false;
        const float next = pos + velocity * dt;
        velocity *= kFlingDecay;
        // Ends the decay, which alone would only creep towards zero. On a screen 640 wide, 19.9
        // truncates to 19 and stops, being under 19.2.
        if (std::trunc(std::fabs(velocity)) < visible_.width * 3 / 100) velocity = 0;
        return next;
    }
    // The edges move while a zoom glide runs, so the spring waits for it to end.
    if (zoomRate_ != 1.f) return pos;
    if (!spring.started) {
        spring.started = true;
        spring.u = velocity;
        spring.x0 = pos;
        const float edge = pos > 0 ? 0.f : minPos;
        // The coefficients make the cubic reach the edge with speed zero after 0.3 seconds. That
        // duration is built into them (0.0081 is 0.3 to the fourth power), so kSpringSeconds
        // cannot change alone. From 30 at rest, d is -30, a2 is -1000 and a3 about 2222, which
        // puts the content at 15 halfway.
        const float d = edge - (spring.x0 + kSpringSeconds * spring.u);
        spring.startTime = clock_;
        spring.a3 = -(0.6f * d + 0.09f * spring.u) / 0.0081f;
        spring.a2 = (0.27f * d + 0.027f * spring.u) / 0.0081f;
    }
    const float t = float(clock_ - spring.startTime);
    const float value = spring.x0 + spring.u * t + spring.a2 * t * t + spring.a3 * t * t * t;
    if (t >= kSpringSeconds) {
        velocity = 0;
        // Lands exactly on the nearer edge, so rounding cannot leave the axis out of bounds and
        // start another spring.
        return value < minPos / 2 ? minPos : 0.f;
    }
    return value;
}

void Zoomable::updateScrollandZoom(float dt) {
    // Advances before the early returns, because touches are timed by this clock even while the
    // content rests.
    clock_ += dt;
    // A camera travel owns the content while it runs.
    if (getNumberOfRunningActions() > 0) return;
    const float s = getScaleX();
    const float minX = visible_.width - content_.width * s;
    const float minY = visible_.height - content_.height * s;
    const platform::Vec2 pos = getPosition();
    const bool inX = pos.x >= minX && pos.x <= 0;
    const bool inY = pos.y >= minY && pos.y <= 0;
    const bool scaleOK = s >= minScale_ && s <= maxScale_;

    const int down = fingersDown();
    if (down == 2) return;
    if (velocity_.x == 0 && velocity_.y == 0 && zoomRate_ == 1.f && inX && inY && scaleOK) return;

    platform::Vec2 target = pos;
    if (zoomRate_ != 1.f || !scaleOK) {
        float newScale = s;
        if (scaleOK && zoomRate_ != 1.f) {
            // The rate is per second, so a frame applies its power dt: 80 over 1/60 second scales
            // by about 1.076. The logarithm then loses a tenth per frame.
            newScale = s * std::pow(zoomRate_, dt);
            const float l = std::log(zoomRate_);
            zoomRate_ = std::fabs(l) < kZoomStopLog ? 1.f : std::exp(0.9f * l);
        }
        if (newScale > maxScale_) {
            newScale = maxScale_;
            zoomRate_ = 1;
        }
        if (newScale < minScale_) {
            newScale = minScale_;
            zoomRate_ = 1;
        }
        // A scale pushed out of range by other means comes back around the screen centre.
        const platform::Vec2 focus = scaleOK ? focus_ : platform::Vec2(visible_.width / 2, visible_.height / 2);
        const platform::Vec2 arm = focus - pos;
        setScale(newScale);
        target = focus - arm * (newScale / s);
        checkAndSetPosition(target);
        // Read back after the clamp, so the fling or spring continues from where the content
        // really stands.
        target = getPosition();
    }
    if (down == 0) {
        const float sNow = getScaleX();
        const float minXNow = visible_.width - content_.width * sNow;
        const float minYNow = visible_.height - content_.height * sNow;
        target.x = stepAxis(target.x, minXNow, velocity_.x, springX_, dt);
        target.y = stepAxis(target.y, minYNow, velocity_.y, springY_, dt);
    }
    checkAndSetPosition(target);
}
