#pragma once

#include <string>

#include "platform/core/Math.h"

// The chance wheel's turning without any drawing: the finger drag, the free spin braked by the
// hand over the pegs, the clicks at the sector boundaries, the easing onto a sector's middle when
// the wheel stops with the hand bent over a peg, and the lock between two spins.
class ChanceWheelPhysics {
public:
    // Number of sectors; the pegs between them lie at multiples of kSectorAngle degrees.
    static constexpr int kSectors = 12;
    static constexpr float kSectorAngle = 30.f;
    // The wheel's rotation in degrees when it is built.
    static constexpr float kStartRotation = 15.f;
    // How much of the hand's deflection (degrees) each frame takes off the velocity.
    static constexpr float kBrakeFactor = 0.005f;
    // Below this speed a release does not spin and a spinning wheel stops.
    static constexpr float kStopSpeed = 0.5f;
    // A spin never starts faster than this.
    static constexpr float kMaxSpinSpeed = 15.f;
    // Clock readings of the drag are ticks of the platform's monotonic clock, counted a million to
    // the second as a processor clock counts them, so that the drag speed formula keeps its scale.
    static constexpr double kClockTicksPerSecond = 1e6;
    // The drag speed is this many times the degrees turned per clock tick.
    static constexpr double kDragSpeedScale = 1000.0;
    // A hand deflection up to this many degrees counts as resting free of the pegs.
    static constexpr float kHandFreeAngle = 5.f;
    // Seconds of the eased turn onto a sector's middle.
    static constexpr float kSettleDuration = 1.2f;

    // Prize kinds of the sectors.
    enum PrizeKind { kPrizeCoins = 1, kPrizeMoves = 2 };
    // A sector's prize.
    struct Prize {
        int kind;
        int count;
    };
    // The prize of sector 0 to 11 (sector indexes are taken modulo 12).
    static Prize prizeForSector(int sector);

    // What one frame did.
    struct FrameResult {
        // The wheel passed a sector boundary (the notch click).
        bool notch = false;
        // A free spin has just come to rest (the wheel is locked from now on).
        bool stopped = false;
    };

    // A wheel of the given radius turning around centre, with a hand of the given length
    // (pivot to tip) hanging above it.
    ChanceWheelPhysics(float radius, float handLength, const platform::Vec2& centre);

    // The angle (degrees) at the centre at which the hand's tip just touches a peg on the rim.
    static float pegHalfAngle(float radius, float handLength);
    // Clockwise angle in degrees that turns (from - centre) onto (to - centre).
    static float rotatedAngle(const platform::Vec2& centre, const platform::Vec2& from, const platform::Vec2& to);
    // Index of the sector under the pointer for a wheel rotation.
    static int sectorAtRotation(float rotation);

    // A finger went down at p; starts a drag when the wheel is free and p lies on it.
    // Returns whether a drag started.
    bool beginDrag(const platform::Vec2& p, double clockTicks);
    // The finger moved while dragging: turns the wheel along and updates the velocity.
    void dragTo(const platform::Vec2& p, double clockTicks);
    // The finger went up; returns whether the wheel now spins on its own.
    bool release();
    // One frame of dt seconds: the hand, the clicks, the free spin and its braking, the settling.
    FrameResult update(float dt);

    // Touches are accepted.
    void setReadyToTurn(bool ready) { readyToTurn = ready; }
    bool isReadyToTurn() const { return readyToTurn; }
    // The wheel may not be spun.
    void setLocked(bool lock) { locked = lock; }
    bool isLocked() const { return locked; }
    bool isDragging() const { return dragging; }
    bool isSpinning() const { return spinning; }
    // True while the wheel eases onto a sector's middle after a stop.
    bool isSettling() const { return settleElapsed < settleDuration; }
    // Stops a spin or a drag at once (the wheel is closed).
    void halt();

    // Wheel rotation in degrees, clockwise.
    float getRotation() const { return rotation; }
    void setRotation(float degrees) { rotation = degrees; }
    // The hand's rotation in degrees.
    float getHandRotation() const { return handRotation; }
    // Angular speed; radians per second while spinning free.
    float getVelocity() const { return velocity; }
    void setVelocity(float v) { velocity = v; }
    // The peg contact half-angle of this wheel.
    float getPegHalfAngle() const { return pegAngle; }
    // The hand's deflection at the moment the last spin stopped (0 before any stop).
    float getHandAtStop() const { return handAtStop; }
    // The sector under the pointer now.
    int getSelectedSector() const { return sectorAtRotation(rotation); }

private:
    // Bends the hand over the peg it climbs, clicks at new sectors; returns the deflection.
    float UpdateHandAngle();
    // Index of the sector boundary below the rotation.
    int notchAt(float r) const;

    float radius;
    float handLength;
    platform::Vec2 centre;
    float pegAngle;

    bool readyToTurn = false;
    bool dragging = false;
    bool spinning = false;
    bool locked = false;
    float rotation = kStartRotation;
    float handRotation = 0.01f;
    float velocity = 0;
    float previousVelocity = 0;
    platform::Vec2 lastTouch;
    double lastClock = 0;
    int lastNotch = 0;
    int reversalNotch = 0;
    bool notchPassed = false;
    float handAtStop = 0;

    // The eased turn after a stop.
    float settleFrom = 0;
    float settleBy = 0;
    float settleElapsed = 0;
    float settleDuration = 0;
};

// The wheel's caption: the time left before the next turn, or the invitation to turn it.
std::string chanceWheelCaption(const std::string& timeRemained);
