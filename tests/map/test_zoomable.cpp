/*
 * Feeds scripted touches straight into a map-sized zoomable container and checks how it scrolls,
 * flings, springs back and zooms. A gesture is a down, one or more moves a frame apart, and an up;
 * the frames between them matter because the release speed comes from movement over time. After
 * the up, advance lets the container move by itself until it rests. A position is where the map's
 * lower left corner lies on the screen, so y = 0 shows the bottom of the map and scrolling up the
 * map makes y negative.
 */
#include <cmath>
#include <memory>

#include "../gamescene/SceneFixture.h"
#include "map/Zoomable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Ref.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

namespace {

// The map is 1024 wide and the screen 540 by 960. kMin, about 0.527, is the scale at which the map
// exactly fills the screen's width.
constexpr float kW = 1024;
constexpr float kVW = 540;
constexpr float kVH = 960;
constexpr float kMin = kVW / kW;

// A map-sized container in the running scene, with scripted fingers.
struct ZoomableTest : SceneTest {
    Zoomable* zoom = nullptr;
    platform::RefPtr<platform::Touch> fingers[2];

    void SetUp() override {
        SceneTest::SetUp();
        // The second argument is how far the map may be pulled past its edges, 5 % of the width or
        // 27 points; the last two are the limits of the scale.
        zoom = Zoomable::create({kW, 6 * kW}, {kVW * 0.05f, kVW * 0.05f}, {kVW, kVH}, kMin, 2 * kMin);
        ASSERT_NE(zoom, nullptr);
        scene->addChild(zoom);
    }
    void TearDown() override {
        fingers[0] = nullptr;
        fingers[1] = nullptr;
        SceneTest::TearDown();
    }
    // A new Touch already carries one reference. adopt takes that one over without adding another,
    // so clearing the finger frees it. The last argument of handleTouch is the phase: 0 down, 1
    // moved, 2 lifted.
    void down(int id, platform::Vec2 p) {
        fingers[id] = platform::RefPtr<platform::Touch>::adopt(new platform::Touch(id, p, kVH));
        zoom->handleTouch(fingers[id].get(), nullptr, 0);
    }
    void move(int id, platform::Vec2 p) {
        fingers[id]->moveTo(p);
        zoom->handleTouch(fingers[id].get(), nullptr, 1);
    }
    // True when the whole touch counted as a tap.
    bool up(int id) { return zoom->handleTouch(fingers[id].get(), nullptr, 2); }
    // A drag of finger 0 in steps of one frame each.
    void drag(platform::Vec2 from, platform::Vec2 by, int steps) {
        // Leaves the finger down, so a test can let it rest or check the pulled position before
        // calling up.
        down(0, from);
        for (int i = 1; i <= steps; ++i) {
            advance(1.f / 60);
            move(0, from + by * (float(i) / float(steps)));
        }
    }
    // The lowest y at which the map still reaches the top of the screen. At kMin the map is 6144 *
    // 0.527 = 3240 high, which gives 960 - 3240 = -2280.
    float minY() const { return kVH - 6 * kW * zoom->getScaleY(); }
};

TEST_F(ZoomableTest, DragPastTheTopFollowsAtATenthAndSpringsBackInAFewTenths) {
    zoom->setPosition(0, 0);
    drag({270, 400}, {0, 100}, 10);
    EXPECT_NEAR(zoom->getPositionY(), 10.f, 0.01f);
    // A longer pull stops at the margin.
    drag({270, 500}, {0, 800}, 10);
    // A tenth of 800 would be 80 points; the margin holds it at 27.
    EXPECT_NEAR(zoom->getPositionY(), kVW * 0.05f, 0.01f);
    up(0);
    // The spring carries the release speed on for a moment, then turns back to the edge.
    advance(0.25f);
    EXPECT_GT(zoom->getPositionY(), 0.f);
    EXPECT_LT(zoom->getPositionY(), kVW * 0.05f);
    // 0.35 s after the release the map sits on the edge exactly and its speed is zero, so no
    // remainder is left to drift on.
    advance(0.1f);
    EXPECT_EQ(zoom->getPositionY(), 0.f);
    EXPECT_EQ(zoom->getVelocity().y, 0.f);
    // Back in bounds and at rest, nothing moves it any more.
    advance(0.5f);
    EXPECT_EQ(zoom->getPositionY(), 0.f);
}

TEST_F(ZoomableTest, DragPastTheBottomSpringsBackToTheLowerEdge) {
    zoom->setPosition(0, minY());
    // A tenth of 200 is 20 points, still inside the 27-point margin.
    drag({270, 500}, {0, -200}, 10);
    EXPECT_NEAR(zoom->getPositionY(), minY() - 20.f, 0.01f);
    up(0);
    advance(0.4f);
    EXPECT_EQ(zoom->getPositionY(), minY());
}

TEST_F(ZoomableTest, FlingSlowsByATenthPerFrameAndStopsBelowThreePercentOfTheWidthPerSecond) {
    zoom->setPosition(0, -1200);
    // 240 points in 12 frames is 20 a frame, or about 1200 points a second.
    drag({270, 300}, {0, 240}, 12);
    up(0);
    const float v0 = zoom->getVelocity().y;
    ASSERT_GT(v0, 500.f);
    advance(1.f / 60);
    EXPECT_NEAR(zoom->getVelocity().y, v0 * 0.9f, 0.01f * v0);
    float previous = zoom->getVelocity().y;
    int frames = 0;
    // The frame limit ends the loop after ten seconds if the speed should not reach zero.
    while (zoom->getVelocity().y != 0 && frames < 600) {
        advance(1.f / 60);
        ++frames;
        if (zoom->getVelocity().y != 0) {
            EXPECT_NEAR(zoom->getVelocity().y, previous * 0.9f, 0.01f * previous);
            previous = zoom->getVelocity().y;
        }
    }
    EXPECT_EQ(zoom->getVelocity().y, 0.f);
    // The last speed kept was at least the stop threshold, the next one would have been below it.
    EXPECT_GE(std::trunc(previous), kVW * 3 / 100);
    // The threshold is 16.2 and speeds are compared without their fraction: 17.5 counts as 17 and
    // is kept, its successor 15.75 counts as 15 and becomes zero.
    EXPECT_LT(std::trunc(previous * 0.9f), kVW * 3 / 100);
    const float restY = zoom->getPositionY();
    // The drag alone ends at -960. Losing a tenth per frame, a fling covers nearly ten frames'
    // worth of its first speed, so a good 100 points more are expected.
    EXPECT_GT(restY, -1200 + 240 + 100);
    advance(0.5f);
    EXPECT_EQ(zoom->getPositionY(), restY);
}

TEST_F(ZoomableTest, AFingerThatRestedBeforeLiftingLeavesNoFling) {
    zoom->setPosition(0, -1200);
    drag({270, 300}, {0, 240}, 12);
    // The pause wipes out the speed gathered in the drag, though the finger has not been lifted.
    advance(0.3f);
    up(0);
    EXPECT_EQ(zoom->getVelocity().y, 0.f);
    const float y = zoom->getPositionY();
    advance(0.5f);
    EXPECT_EQ(zoom->getPositionY(), y);
}

TEST_F(ZoomableTest, ATouchMovingMoreThanThreePercentOfTheWidthIsNoTap) {
    struct Case {
        float dx;
        bool tap;
    };
    // 3 % of 540 is 16.2 points, so 15.2 is a tap and 17.2 is not.
    const Case cases[] = {{0, true}, {kVW * 0.03f - 1, true}, {kVW * 0.03f + 1, false}, {60, false}};
    for (const Case& c : cases) {
        zoom->setPosition(0, -1000);
        // Keeps the taps of neighbouring cases too far apart to count as a double tap.
        advance(0.5f);
        down(0, {200, 400});
        advance(1.f / 60);
        move(0, {200 + c.dx, 400});
        EXPECT_EQ(up(0), c.tap) << "moved " << c.dx;
    }
}

TEST_F(ZoomableTest, DoubleTapZoomsInAroundTheTapAndAThirdTapDoesNotCountAgain) {
    zoom->setPosition(0, -1000);
    const platform::Vec2 tap(270, 480);
    const platform::Vec2 contentPoint = zoom->convertToNodeSpace(tap);
    down(0, tap);
    EXPECT_TRUE(up(0));
    advance(0.1f);
    down(0, tap);
    EXPECT_TRUE(up(0));
    // A rate above 1 enlarges and one below 1 shrinks. It fades back to 1, which means no zooming.
    EXPECT_EQ(zoom->getZoomRate(), 80.f);
    advance(0.1f);
    // Third tap within the double-tap time: the zoom keeps fading out as before.
    const float fading = zoom->getZoomRate();
    down(0, tap);
    up(0);
    // The second tap used up the pair, so the third begins a new one. Counting it again would set
    // the rate back to 80.
    EXPECT_EQ(zoom->getZoomRate(), fading);
    advance(1.5f);
    EXPECT_EQ(zoom->getZoomRate(), 1.f);
    EXPECT_GT(zoom->getScaleX(), 1.5f * kMin);
    EXPECT_LE(zoom->getScaleX(), 2 * kMin);
    const platform::Vec2 after = zoom->convertToWorldSpace(contentPoint);
    EXPECT_NEAR(after.x, tap.x, 1.f);
    EXPECT_NEAR(after.y, tap.y, 1.f);
}

TEST_F(ZoomableTest, DoubleTapInTheUpperHalfOfTheRangeZoomsOutToTheMinimum) {
    // The range runs from kMin to twice kMin with its middle at 1.5, so 1.9 lies in the upper half
    // and a double tap goes outwards.
    zoom->setScale(1.9f * kMin);
    zoom->setPosition(-300, -2000);
    advance(0.1f);
    down(0, {270, 480});
    up(0);
    advance(0.2f);
    down(0, {270, 480});
    up(0);
    EXPECT_EQ(zoom->getZoomRate(), 0.005f);
    advance(2.f);
    EXPECT_EQ(zoom->getScaleX(), kMin);
    // Shrinking around the tap can uncover space beside the map, so the position has to be
    // corrected as well.
    EXPECT_TRUE(zoom->isInBounds());
}

TEST_F(ZoomableTest, TapsFurtherApartThanTheDoubleTapTimeDoNotZoom) {
    zoom->setPosition(0, -1000);
    down(0, {270, 480});
    up(0);
    // Longer than the double-tap time, while the 0.2 s of the test before lies within it.
    advance(0.35f);
    down(0, {270, 480});
    up(0);
    EXPECT_EQ(zoom->getZoomRate(), 1.f);
    advance(0.5f);
    EXPECT_EQ(zoom->getScaleX(), kMin);
}

TEST_F(ZoomableTest, PinchZoomsAroundTheMidpointAndStopsAtTheLimits) {
    struct Case {
        float startScale;
        float spread; // points each finger moves outwards per frame (negative: inwards)
        bool changes;
    };
    // Both directions from the middle of the range, then a pinch against each limit, where the
    // scale must not change at all.
    const Case cases[] = {{1.5f * kMin, 3, true}, {1.5f * kMin, -2, true}, {2 * kMin, 3, false}, {kMin, -2, false}};
    for (const Case& c : cases) {
        zoom->setScale(c.startScale);
        zoom->setPosition(-200, -1500);
        advance(0.1f);
        // The fingers start 140 points apart. Closing by 2 points each over 20 frames leaves 60,
        // so they do not cross.
        down(0, {200, 480});
        down(1, {340, 480});
        for (int i = 1; i <= 20; ++i) {
            advance(1.f / 60);
            move(0, {200 - c.spread * float(i), 480});
            move(1, {340 + c.spread * float(i), 480});
            EXPECT_GE(zoom->getScaleX(), kMin);
            EXPECT_LE(zoom->getScaleX(), 2 * kMin);
        }
        if (c.changes) {
            if (c.spread > 0) EXPECT_GT(zoom->getScaleX(), c.startScale);
            else EXPECT_LT(zoom->getScaleX(), c.startScale);
        } else {
            EXPECT_EQ(zoom->getScaleX(), c.startScale) << "spread " << c.spread;
        }
        up(1);
        up(0);
        advance(1.f);
    }
}

TEST_F(ZoomableTest, WheelZoomGlidesByItsFactorAroundThePointerAndStopsAtTheMaximum) {
    zoom->setScale(1.2f * kMin);
    zoom->setPosition(-100, -1500);
    const platform::Vec2 pointer(400, 300);
    const platform::Vec2 contentPoint = zoom->convertToNodeSpace(pointer);
    zoom->zoomAround(pointer, 1.15f);
    advance(1.f);
    EXPECT_EQ(zoom->getZoomRate(), 1.f);
    // One notch takes 1.2 to about 1.38 times kMin, well below the maximum, so the factor is not
    // cut short.
    EXPECT_NEAR(zoom->getScaleX() / (1.2f * kMin), 1.15f, 0.02f);
    const platform::Vec2 after = zoom->convertToWorldSpace(contentPoint);
    EXPECT_NEAR(after.x, pointer.x, 1.f);
    EXPECT_NEAR(after.y, pointer.y, 1.f);
    // Ten notches would multiply the scale by about four; the limit stops it at twice kMin. The
    // twenty outward ones run into the minimum in the same way.
    for (int i = 0; i < 10; ++i) zoom->zoomAround(pointer, 1.15f);
    advance(2.f);
    EXPECT_EQ(zoom->getScaleX(), 2 * kMin);
    for (int i = 0; i < 20; ++i) zoom->zoomAround(pointer, 1 / 1.15f);
    advance(2.f);
    EXPECT_EQ(zoom->getScaleX(), kMin);
    EXPECT_TRUE(zoom->isInBounds());
}

TEST_F(ZoomableTest, ADragBeyondFivePercentOfTheWidthCancelsThePressedButton) {
    struct Case {
        float dy;
        int clicked;
    };
    // 10 points is still a tap; 20 is no tap but keeps the press; 40 is a scroll.
    const Case cases[] = {{10, 7}, {20, 7}, {40, -1}};
    for (const Case& c : cases) {
        GameButtonGroup group;
        GameButton* button = GameButton::create("maps/newmap/bubble.png", 7);
        ASSERT_NE(button, nullptr);
        button->setPosition(270, 480);
        scene->addChild(button);
        group.addButton(button);
        group.reset();
        // The container needs the group so that it can cancel a press once the finger has
        // scrolled.
        zoom->setButtons(&group);
        zoom->setPosition(0, -1000);
        auto* t = new platform::Touch(0, {270, 480}, kVH);
        group.handleTouch(t, nullptr, 0);
        zoom->handleTouch(t, nullptr, 0);
        advance(1.f / 60);
        t->moveTo({270, 480 + c.dy});
        // On a move the container goes first, so that a scroll has cancelled the press before the
        // group handles the same event. The group then reports the button's id on lifting, or -1
        // if nothing was clicked.
        zoom->handleTouch(t, nullptr, 1);
        group.handleTouch(t, nullptr, 1);
        zoom->handleTouch(t, nullptr, 2);
        EXPECT_EQ(group.handleTouch(t, nullptr, 2), c.clicked) << "moved " << c.dy;
        t->release();
        // The group lives on this loop pass's stack, so the container must let go of it before the
        // pass ends.
        zoom->setButtons(nullptr);
        button->removeFromParent();
        advance(0.5f);
    }
}

} // namespace
