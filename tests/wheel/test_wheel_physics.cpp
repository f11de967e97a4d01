#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "app/Player.h"
#include "map/ChanceWheelPhysics.h"

namespace {

using platform::Vec2;

constexpr float kRadius = 205.2f;              // 0.38 of a 540-point screen
constexpr float kHand = 0.84f * 0.3f * kRadius; // pivot to tip
const Vec2 kCentre(270, 480);

// A point on a circle of radius 0.8 R around the centre, clockwise degrees from straight up.
Vec2 onWheel(float degrees) {
    const float r = degrees * 3.14159265f / 180.f;
    return kCentre + Vec2(std::sin(r), std::cos(r)) * (0.8f * kRadius);
}

float pegDistance(float rotation) {
    float a = std::fmod(rotation + 360000.f, 30.f);
    return std::min(a, 30.f - a);
}

// A wheel that accepts touches.
ChanceWheelPhysics readyWheel() {
    ChanceWheelPhysics wheel(kRadius, kHand, kCentre);
    wheel.setReadyToTurn(true);
    return wheel;
}

// Clock ticks of the drag clock in a millisecond.
constexpr double kTicksPerMs = ChanceWheelPhysics::kClockTicksPerSecond / 1000.0;

// Drags from one angle to another in equal steps of stepMs each and releases.
bool drag(ChanceWheelPhysics& wheel, float fromDeg, float toDeg, int steps, double stepMs, double startMs = 1000) {
    EXPECT_TRUE(wheel.beginDrag(onWheel(fromDeg), startMs * kTicksPerMs));
    for (int i = 1; i <= steps; ++i) {
        wheel.dragTo(onWheel(fromDeg + (toDeg - fromDeg) * float(i) / float(steps)), (startMs + i * stepMs) * kTicksPerMs);
        wheel.update(float(stepMs / 1000.0));
    }
    return wheel.release();
}

// What a spin did from release to rest.
struct SpinTrace {
    int frames = 0;
    int notches = 0;
    int crossings = 0;
    bool stopped = false;
};

// Runs frames of 1/60 s until the wheel has stopped and settled (or a minute has passed).
SpinTrace runToRest(ChanceWheelPhysics& wheel) {
    SpinTrace t;
    int notch = int(std::floor((wheel.getRotation() + 360000.f) / 30.f));
    for (; t.frames < 3600; ++t.frames) {
        ChanceWheelPhysics::FrameResult r = wheel.update(1.f / 60);
        if (r.notch) ++t.notches;
        if (r.stopped) t.stopped = true;
        const int now = int(std::floor((wheel.getRotation() + 360000.f) / 30.f));
        t.crossings += std::abs(now - notch);
        notch = now;
        if (t.stopped && !wheel.isSettling()) break;
    }
    // The hand swings back while the wheel rests.
    for (int i = 0; i < 90; ++i) wheel.update(1.f / 60);
    return t;
}

TEST(WheelPhysics, PegHalfAngleIsWhereTheHandTipMeetsTheRim) {
    const float p = ChanceWheelPhysics::pegHalfAngle(kRadius, kHand) * 3.14159265f / 180.f;
    const Vec2 pivot(0, kRadius + 0.6f * kHand);
    const Vec2 rim(kRadius * std::sin(p), kRadius * std::cos(p));
    EXPECT_NEAR(pivot.distance(rim), kHand, 1e-2f);
    EXPECT_GT(ChanceWheelPhysics::pegHalfAngle(kRadius, kHand), 5.f);
    EXPECT_LT(ChanceWheelPhysics::pegHalfAngle(kRadius, kHand), 15.f);
}

TEST(WheelPhysics, DragTurnsTheWheelWithTheFinger) {
    ChanceWheelPhysics wheel = readyWheel();
    const float start = wheel.getRotation();
    ASSERT_TRUE(wheel.beginDrag(onWheel(90), 0));
    wheel.dragTo(onWheel(180), 100); // from the right side down to the bottom: clockwise
    EXPECT_NEAR(wheel.getRotation() - start, 90.f, 1e-3f);
    wheel.dragTo(onWheel(150), 200);
    EXPECT_NEAR(wheel.getRotation() - start, 60.f, 1e-3f);
}

TEST(WheelPhysics, TouchesOutsideTheWheelOrBeforeItIsReadyStartNoDrag) {
    ChanceWheelPhysics wheel(kRadius, kHand, kCentre);
    EXPECT_FALSE(wheel.beginDrag(kCentre, 0)); // not ready yet
    wheel.setReadyToTurn(true);
    EXPECT_FALSE(wheel.beginDrag(kCentre + Vec2(kRadius + 1, 0), 0));
    EXPECT_TRUE(wheel.beginDrag(kCentre + Vec2(kRadius - 1, 0), 0));
    wheel.release();
    wheel.setLocked(true);
    EXPECT_FALSE(wheel.beginDrag(kCentre, 0));
}

TEST(WheelPhysics, SlowReleaseSpinsNothingAndTheWheelCanBeDraggedAgain) {
    ChanceWheelPhysics wheel = readyWheel();
    // A tenth of a degree per half second: 0.2 degrees per second.
    EXPECT_FALSE(drag(wheel, 40, 40.4f, 4, 500));
    EXPECT_FALSE(wheel.isSpinning());
    const float rest = wheel.getRotation();
    for (int i = 0; i < 60; ++i) wheel.update(1.f / 60);
    EXPECT_FLOAT_EQ(wheel.getRotation(), rest);
    EXPECT_FALSE(wheel.isLocked());
    EXPECT_TRUE(wheel.beginDrag(onWheel(10), 5000));
}

TEST(WheelPhysics, AFlingSpinsFasterTheFasterTheFingerUpToTheTopSpeed) {
    struct Case {
        float degreesPerFrame; // finger speed over six frames of 16 ms
        float speed;           // expected spin speed (radians per second)
    };
    // Ten times the blended drag speed: 0.5 v + 0.5 previous over six samples of d * 1000 / 16000.
    const auto blended = [](float d) {
        float v = 0;
        for (int i = 0; i < 6; ++i) v = 0.5f * (d * 1000.f / 16000.f) + 0.5f * v;
        return 10 * v;
    };
    const Case cases[] = {
        {10.f, blended(10.f)},                     // a gentle flick
        {20.f, blended(20.f)},                     // a brisk one
        {40.f, ChanceWheelPhysics::kMaxSpinSpeed}, // faster than the wheel may start
    };
    float previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("degrees per frame " + std::to_string(c.degreesPerFrame));
        ChanceWheelPhysics clockwise = readyWheel();
        ASSERT_TRUE(drag(clockwise, 0, 6 * c.degreesPerFrame, 6, 16));
        EXPECT_TRUE(clockwise.isSpinning());
        EXPECT_NEAR(clockwise.getVelocity(), c.speed, 1e-3f);
        EXPECT_GT(clockwise.getVelocity(), previous);
        previous = clockwise.getVelocity();

        ChanceWheelPhysics back = readyWheel();
        ASSERT_TRUE(drag(back, 6 * c.degreesPerFrame, 0, 6, 16));
        EXPECT_NEAR(back.getVelocity(), -c.speed, 1e-3f);
        const float before = back.getRotation();
        back.update(1.f / 60);
        EXPECT_LT(back.getRotation(), before);
    }
}

TEST(WheelPhysics, DragSpeedIsAThousandTimesDegreesPerTickBlendedWithThePrevious) {
    ChanceWheelPhysics wheel = readyWheel();
    ASSERT_TRUE(wheel.beginDrag(onWheel(0), 0));
    wheel.dragTo(onWheel(10), 10 * kTicksPerMs); // 10 degrees in 10 ms
    EXPECT_NEAR(wheel.getVelocity(), 0.5f * 1.f, 1e-4f);
    wheel.dragTo(onWheel(30), 20 * kTicksPerMs); // 20 degrees in the next 10 ms
    EXPECT_NEAR(wheel.getVelocity(), 0.5f * 2.f + 0.5f * 0.5f, 1e-4f);
    // Two readings at the same tick count as 10 ticks apart.
    wheel.dragTo(onWheel(31), 20 * kTicksPerMs);
    EXPECT_NEAR(wheel.getVelocity(), 0.5f * (1.f * 1000 / 10) + 0.5f * 1.25f, 1e-2f);
}

TEST(WheelPhysics, EverySpinStopsLockedWithTheHandOffThePegs) {
    struct Case {
        float speed;  // release speed (radians per second, signed)
        float start;  // rotation at release
    };
    std::vector<Case> cases;
    for (int i = 0; i < 24; ++i) cases.push_back({(i % 2 ? -1.f : 1.f) * (1.f + 0.6f * float(i)), 3.7f * float(i)});
    int eased = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " start " + std::to_string(c.start));
        ChanceWheelPhysics wheel = readyWheel();
        ASSERT_TRUE(drag(wheel, 0, 20, 1, 10)); // a release that spins, then the chosen start
        wheel.setRotation(c.start);
        wheel.setVelocity(c.speed);
        wheel.update(0); // the hand takes the new place before the clicks are counted
        SpinTrace t = runToRest(wheel);
        ASSERT_TRUE(t.stopped);
        EXPECT_TRUE(wheel.isLocked());
        EXPECT_FALSE(wheel.isSpinning());
        EXPECT_LE(std::fabs(wheel.getHandRotation()), ChanceWheelPhysics::kHandFreeAngle);
        if (std::fabs(wheel.getHandAtStop()) > ChanceWheelPhysics::kHandFreeAngle) {
            // Stopped with the hand bent over a peg: eased onto a sector's middle.
            ++eased;
            EXPECT_NEAR(pegDistance(wheel.getRotation()), 15.f, 1e-2f);
        } else {
            // Otherwise the hand hardly touched the peg when the wheel stopped.
            EXPECT_LT(pegDistance(wheel.getRotation()), wheel.getPegHalfAngle());
        }
        // Every click is a sector boundary passed (the first frame sets the reference).
        EXPECT_EQ(t.notches, t.crossings);
        // A locked wheel takes no drag.
        EXPECT_FALSE(wheel.beginDrag(onWheel(0), 1e6));
    }
    EXPECT_GT(eased, 0);
}

TEST(WheelPhysics, TheSectorUnderThePointerIsTheOneTheFormulaGives) {
    // Sector i is drawn with its axis at i * 30 + 15 degrees clockwise in the wheel's frame.
    for (float rotation = -725.f; rotation < 725.f; rotation += 7.3f) {
        int under = -1;
        for (int i = 0; i < ChanceWheelPhysics::kSectors; ++i) {
            float axis = std::fmod(float(i) * 30.f + 15.f + rotation + 3600.f, 360.f);
            if (axis > 180.f) axis -= 360.f;
            if (std::fabs(axis) < 15.f) under = i;
        }
        EXPECT_EQ(ChanceWheelPhysics::sectorAtRotation(rotation), under) << "rotation " << rotation;
    }
    EXPECT_EQ(ChanceWheelPhysics::sectorAtRotation(ChanceWheelPhysics::kStartRotation), 11);
}

TEST(WheelPhysics, PrizesByTheSectorTable) {
    const int kinds[12] = {2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 1};
    const int counts[12] = {1, 2, 1, 3, 1, 1, 2, 1, 2, 1, 2, 5};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(ChanceWheelPhysics::prizeForSector(i).kind, kinds[i]) << i;
        EXPECT_EQ(ChanceWheelPhysics::prizeForSector(i).count, counts[i]) << i;
    }
    EXPECT_EQ(ChanceWheelPhysics::prizeForSector(12).count, 1);
    EXPECT_EQ(ChanceWheelPhysics::prizeForSector(-1).count, 5);
}

TEST(WheelPhysics, CaptionCountsDownEachSecondAndInvitesAtZero) {
    double now = 500000000.0;
    GameManager::setTimeSourceForTests([&now] { return now; });
    Player player;
    player.setLastChanceWheelSpin(now);
    struct Row {
        double after;
        std::string caption;
    };
    const Row rows[] = {
        {1, "23:59:59\nto your next turn"}, {2, "23:59:58\nto your next turn"},
        {3, "23:59:57\nto your next turn"}, {86399, "00:00:01\nto your next turn"},
        {86400, "Turn the wheel!"},          {90000, "Turn the wheel!"},
    };
    const double spin = now;
    for (const Row& r : rows) {
        now = spin + r.after;
        EXPECT_EQ(chanceWheelCaption(player.getStringTimeRemainedNextSpin()), r.caption) << r.after;
    }
    GameManager::setTimeSourceForTests({});
}

} // namespace
