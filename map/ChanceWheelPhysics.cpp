/*
 * Turns a prize wheel as plain numbers: a drag feeds the rotation and a smoothed velocity, letting
 * go may turn that velocity into a free spin, and each update bends the hand over the pegs and
 * uses the bend as the brake. A spin that gets too slow locks the wheel, and if the hand is still
 * bent the rotation is eased onto a sector's middle over the following frames. Braking, clicks and
 * easing advance only in update, so it has to run every frame.
 */
#include "map/ChanceWheelPhysics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Ease.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kDegreesPerRadian = 57.29577951308232f;
// Added before dividing so that negative rotations fall into the same notches and sectors.
constexpr float kTurnOffset = 360000.f;

const ChanceWheelPhysics::Prize kPrizes[ChanceWheelPhysics::kSectors] = {
    {2, 1}, {1, 2}, {2, 1}, {1, 3}, {2, 1}, {1, 1}, {2, 2}, {1, 1}, {1, 2}, {2, 1}, {1, 2}, {1, 5},
};

} // namespace

// The second modulo brings negative indexes into range: -1 % 12 is -1, plus 12 is 11, which picks
// the last entry.
ChanceWheelPhysics::Prize ChanceWheelPhysics::prizeForSector(int sector) {
    const int i = ((sector % kSectors) + kSectors) % kSectors;
    return kPrizes[i];
}

ChanceWheelPhysics::ChanceWheelPhysics(float radius, float handLength, const platform::Vec2& centre)
    : radius(radius), handLength(handLength), centre(centre), pegAngle(pegHalfAngle(radius, handLength)) {}

// Law of cosines in the triangle of wheel centre, peg and pivot, the pivot lying 0.6 hand lengths
// above the rim. For radius 1 and hand 0.252 the pivot is at 1.1512, the cosine about 0.982 and
// the result about 10.8 degrees.
float ChanceWheelPhysics::pegHalfAngle(float radius, float handLength) {
    const double r = radius;
    const double pivot = radius + 0.6 * handLength;
    const double c = (r * r + pivot * pivot - double(handLength) * handLength) / (2 * r * pivot);
    return float(std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / kPi);
}

float ChanceWheelPhysics::rotatedAngle(const platform::Vec2& c, const platform::Vec2& from, const platform::Vec2& to) {
    const double ax = from.x - c.x, ay = from.y - c.y;
    const double bx = to.x - c.x, by = to.y - c.y;
    // Counter-clockwise angle from a to b; the wheel's rotation runs clockwise.
    const double signedAngle = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    return float(-signedAngle * 180.0 / kPi);
}

// The start rotation 15 leaves 345 after the modulo, and 345 / 30 = 11.5 gives sector 11.
int ChanceWheelPhysics::sectorAtRotation(float rotation) {
    const float turned = std::fmod(kTurnOffset - rotation, 360.f);
    const int sector = int(std::floor((turned < 0 ? turned + 360.f : turned) / kSectorAngle));
    return std::clamp(sector, 0, kSectors - 1);
}

int ChanceWheelPhysics::notchAt(float r) const { return int(std::floor((r + kTurnOffset) / kSectorAngle)); }

bool ChanceWheelPhysics::beginDrag(const platform::Vec2& p, double clockTicks) {
    if (!readyToTurn || spinning || locked) return false;
    if (p.distance(centre) > radius) return false;
    dragging = true;
    velocity = 0;
    lastTouch = p;
    lastClock = clockTicks;
    return true;
}

void ChanceWheelPhysics::dragTo(const platform::Vec2& p, double clockTicks) {
    if (!dragging) return;
    const float a = rotatedAngle(centre, lastTouch, p);
    rotation += a;
    // Two events on the same tick would divide by zero, hence the floor. The new speed counts
    // half: from rest, 10 degrees in 10000 ticks measure 1, so velocity becomes 0.5, and 0.75
    // after a second such move.
    double dt = clockTicks - lastClock;
    if (dt <= 0) dt = 10;
    velocity = float(0.5 * (a * kDragSpeedScale / dt) + 0.5 * velocity);
    lastTouch = p;
    lastClock = clockTicks;
}

bool ChanceWheelPhysics::release() {
    if (!dragging) return false;
    dragging = false;
    if (std::fabs(velocity) <= kStopSpeed) return false;
    spinning = true;
    velocity = std::clamp(velocity * 10, -kMaxSpinSpeed, kMaxSpinSpeed);
    return true;
}

void ChanceWheelPhysics::halt() {
    spinning = false;
    dragging = false;
    velocity = 0;
}

float ChanceWheelPhysics::UpdateHandAngle() {
    const float turned = rotation + kTurnOffset;
    const float a = std::fmod(turned, kSectorAngle);
    const int notch = notchAt(rotation);
    // lastNotch starts at 0 while real notches lie near 12000 because of the offset, so the first
    // call records the notch without a click.
    if (notch != lastNotch && lastNotch != 0) notchPassed = true;
    lastNotch = notch;

    const float f = velocity < 0 ? kSectorAngle - a : a;
    const bool moving = spinning || dragging;
    if (f < pegAngle && notch != reversalNotch && moving) {
        const double l = f * kPi / 180.0;
        const double r = radius;
        const double tip = radius + handLength;
        const double m = std::sqrt(r * r + tip * tip - 2 * r * tip * std::cos(l));
        // The sign opposes the motion, which is what makes the returned value a brake. For radius
        // 1, hand 0.252 and a peg 5 degrees past, the bend is about 18.8 degrees, taking about
        // 0.094 off the velocity in that frame.
        double deflection = std::asin(std::clamp(std::sin(l) * r / m, -1.0, 1.0)) * 180.0 / kPi;
        if (velocity > 0) deflection = -deflection;
        handRotation = float(deflection);
        return handRotation;
    }
    if (std::fabs(handRotation) > 0.5f) handRotation *= moving ? 0.9f : 0.97f;
    return 0;
}

ChanceWheelPhysics::FrameResult ChanceWheelPhysics::update(float dt) {
    FrameResult result;
    if (isSettling()) {
        settleElapsed = std::min(settleElapsed + dt, settleDuration);
        rotation = settleFrom + settleBy * platform::tween::sineEaseInOut(settleElapsed / settleDuration);
    }

    // When the direction flips, the peg of the current notch is ignored until another notch is
    // recorded here, so it does not bend the hand the other way at once.
    if (velocity * previousVelocity < 0) reversalNotch = notchAt(rotation);
    notchPassed = false;
    const float deflection = UpdateHandAngle();
    result.notch = notchPassed;
    float handRot = handRotation;
    if (std::fabs(handRot) <= kHandFreeAngle) handRot = 0;
    previousVelocity = velocity;

    if (!spinning || locked) return result;

    rotation += velocity * kDegreesPerRadian * dt;
    velocity += deflection * kBrakeFactor;

    if (std::fabs(velocity) < kStopSpeed) {
        spinning = false;
        locked = true;
        result.stopped = true;
        handAtStop = handRotation;
        if (std::fabs(handRot) > kHandFreeAngle) {
            // The hand rests on a peg: the wheel is eased onto the middle of the next sector in the
            // hand's direction.
            const float e = std::fmod(rotation + kTurnOffset, kSectorAngle);
            settleFrom = rotation;
            // With e = 6 the turn is +39 or -21, ending 15 degrees into the next or the previous
            // sector.
            settleBy = handRot > 0 ? 45.f - e : -(e + 15.f);
            settleElapsed = 0;
            settleDuration = kSettleDuration;
        }
    }
    return result;
}

std::string chanceWheelCaption(const std::string& timeRemained) {
    if (timeRemained == "0") return "Turn the wheel!";
    return timeRemained + "\nto your next turn";
}
