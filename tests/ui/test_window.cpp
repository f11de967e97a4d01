/*
 * Checks the window toolkit through DemoWindow: its frame and content layout, its entrance and
 * exit, scrolling, and who receives touches and keys. The fixture adds a hidden window to the
 * scene; most tests then call show, which waits for the entrance to end, and send fingers through
 * the dispatcher while stepping frames. Results are read from the scroll node's position, the
 * window's velocity and the ids that DemoWindow records. The expected numbers derive from the
 * constants below, which repeat the sizes DemoWindow passes to its window, so the two must change
 * together.
 */
#include <cmath>

#include "DemoWindow.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Sprite.h"

namespace {

// Geometry of the demo window on the 540 x 960 screen.
constexpr float kW = 486, kH = 480, kCw = 540.f / 32, kRestY = 240;
constexpr float kInner = kW - 2 * kCw;          // 452.25
constexpr float kScale = kInner / 400;          // the header's and the scroll node's scale
// The header, 50 * 1.130625 = 56.53 high, and the frame at top and bottom are taken off the
// window's height: 480 - 33.75 - 56.53 = 389.72.
constexpr float kViewH = kH - 2 * kCw - 50 * kScale;
// Scroll position at which the content's top meets the viewport's top: 389.72 - 1130.63 = -740.91.
// A fresh window starts here, and a finger moving up raises the position towards 0, where the
// content's end is reached.
constexpr float kLower = kViewH - 1000 * kScale;
constexpr float kViewBottom = kRestY + kCw;     // world y of the viewport's bottom edge
constexpr float kCentreX = 270;

// The window sits at z order 10, which leaves room for tests to put listeners behind it at 1 and a
// second window in front at 20.
struct WindowTest : UiTest {
    DemoWindow* demo = nullptr;
    GameWindow* window = nullptr;
    platform::Node* scroll = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        demo = DemoWindow::create();
        ASSERT_NE(demo, nullptr);
        scene->addChild(demo, 10);
        window = demo->getWindow();
        scroll = demo->content->getScrollNode();
    }
    // Touch tests need the window at rest, since the world positions they compute hold only after
    // the drop has ended.
    void show() {
        demo->showWindow();
        settle(1.f);
    }
    // Drags the first finger from y0 to y1 at x in equal steps, one per frame.
    static void drag(float x, float y0, float y1, int steps) {
        // The finger is left down so that the caller decides when and whether to lift it. Time
        // passes before each move, which gives a speed of (y1 - y0) / steps * 60 points per
        // second.
        Finger::down(x, y0);
        for (int i = 1; i <= steps; ++i) {
            advance(1.f / 60);
            Finger::move(x, y0 + (y1 - y0) * float(i) / float(steps));
        }
    }
};

TEST_F(WindowTest, FrameIsNinePiecesFromOneCornerAndContentIsLaidOutInside) {
    std::vector<platform::Sprite*> frame;
    for (platform::Node* c : window->getChildren())
        if (c->getLocalZOrder() == GameWindow::kFrameZ || c->getLocalZOrder() == 0)
            if (auto* s = dynamic_cast<platform::Sprite*>(c)) frame.push_back(s);
    // The z order and the cast to Sprite pick the frame's pieces out of the window's other
    // children; the count shows that nothing else slipped in.
    ASSERT_EQ(frame.size(), 9u);
    // Every piece's box, in window coordinates, tiles the frame exactly.
    float area = 0;
    // A bottom right corner is mirrored both ways and counts in both sums, so each sum is two
    // corners and one edge.
    int mirroredX = 0, mirroredY = 0;
    for (platform::Sprite* s : frame) {
        const platform::Rect b = s->getBoundingBox();
        EXPECT_GE(b.getMinX(), -kW / 2 - 0.01f);
        EXPECT_LE(b.getMaxX(), kW / 2 + 0.01f);
        EXPECT_GE(b.getMinY(), -0.01f);
        EXPECT_LE(b.getMaxY(), kH + 0.01f);
        area += b.size.width * b.size.height;
        mirroredX += s->isFlippedX();
        mirroredY += s->isFlippedY();
    }
    // With every box inside the frame, an overlap alone would raise the sum of the areas and a gap
    // alone would lower it.
    EXPECT_NEAR(area, kW * kH, 1.f);
    EXPECT_EQ(mirroredX, 3); // the right corners and the right edge
    EXPECT_EQ(mirroredY, 3); // the bottom corners and the bottom edge
    EXPECT_EQ(window->getTint()->getOpacity(), 0);
    // Header, viewport, stencil and bounds.
    WindowContent* c = demo->content;
    EXPECT_FLOAT_EQ(c->getHeader()->getPositionY(), kH - kCw);
    EXPECT_NEAR(c->getViewport()->getContentSize().height, kViewH, 1e-3);
    EXPECT_NEAR(c->getViewport()->getContentSize().width, kInner, 1e-3);
    const platform::Rect st = c->getStencil()->getDrawnBounds();
    EXPECT_NEAR(st.getMinX(), -kInner / 2, 1e-3);
    EXPECT_NEAR(st.getMaxY(), kViewH, 1e-3);
    EXPECT_NEAR(c->getLowerBound(), kLower, 1e-3);
    EXPECT_FLOAT_EQ(c->getUpperBound(), 0);
    EXPECT_NEAR(scroll->getPositionY(), kLower, 1e-3);
    EXPECT_TRUE(platform::FileUtils::getInstance()->getMissing().empty()) << missingList();
}

// The content is only 100 * 1.130625 = 113.06 high, so viewport minus content would give +276.66,
// above the upper bound of 0. The lower bound becomes -1 instead, which keeps it below the upper
// one.
TEST_F(WindowTest, ShortContentRestsOneUnitBelowTheViewportBottom) {
    auto* header = platform::Node::create();
    header->setContentSize({400, 50});
    auto* shortScroll = platform::Node::create();
    shortScroll->setContentSize({400, 100});
    WindowContent* c = WindowContent::create(header, shortScroll);
    window->addContent(c);
    EXPECT_FLOAT_EQ(c->getLowerBound(), -1);
    EXPECT_FLOAT_EQ(shortScroll->getPositionY(), -1);
}

// The active flag, the button group and the swallowing of touches switch at once on show and
// close, while the position and the tint follow over time.
TEST_F(WindowTest, AppearsWithDropAndTintAndLeavesUpwardsThenHides) {
    RecordingAudioEngine* rec = recordAudio();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(demo->getButtonGroup().getActive());
    demo->showWindow(0.2f, 1);
    EXPECT_TRUE(window->getIsActive());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(demo->getButtonGroup().getActive());
    EXPECT_TRUE(demo->getTouchListener()->isSwallowTouches());
    settle(0.2f);
    EXPECT_FLOAT_EQ(window->getPositionY(), 960); // waiting above the screen
    settle(1.f);
    EXPECT_FLOAT_EQ(window->getPositionY(), kRestY);
    EXPECT_FLOAT_EQ(window->getScaleX(), 1);
    EXPECT_EQ(window->getTint()->getOpacity(), 255);
    demo->closeWindow();
    EXPECT_FALSE(window->getIsActive());
    EXPECT_FALSE(demo->getButtonGroup().getActive());
    EXPECT_FALSE(demo->getTouchListener()->isSwallowTouches());
    // The window stays visible while it leaves and is hidden by 0.6 s, with its bottom edge at
    // 1056, above the screen's top.
    settle(0.4f);
    EXPECT_TRUE(window->isVisible());
    settle(0.2f);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FLOAT_EQ(window->getPositionY(), 1.1f * 960);
    // In and out, once each, whatever else was asked.
    demo->closeWindow();
    // This second close finds the window already hidden and must stay silent, so the count remains
    // at one sound in and one out.
    settle(0.5f);
    EXPECT_EQ(effectTimes("Sounds/WindowInOut.wav").size(), 2u);
    (void)rec;
}

// The tint's box on the screen.
platform::Rect tintOnScreen(GameWindow* window) {
    // The tint is a child of the window, so its box passes through the window's transform, which
    // carries the drop and the squash.
    platform::Sprite* tint = window->getTint();
    return window->getNodeToWorldTransform().applyRect(tint->getBoundingBox());
}

// The tint has to make up for the window's own movement in each frame. Frame 0 is measured before
// any time passes, and the close at frame 60 leaves half a second of the exit to check.
TEST_F(WindowTest, TintCoversJustTheScreenWhileTheWindowDropsSquashesAndLeaves) {
    demo->showWindow();
    for (int frame = 0; frame < 90; ++frame) {
        if (frame == 60) demo->closeWindow();
        const platform::Rect r = tintOnScreen(window);
        EXPECT_LE(r.getMinX(), 0.f) << frame;
        EXPECT_LE(r.getMinY(), 0.f) << frame;
        EXPECT_GE(r.getMaxX(), 540.f) << frame;
        EXPECT_GE(r.getMaxY(), 960.f) << frame;
        // The upper limit stops the tint from passing by being vastly oversized: it may exceed the
        // screen's area by less than a tenth.
        EXPECT_LT(r.size.width * r.size.height, 1.1f * 540 * 960) << frame;
        advance(1.f / 60);
    }
}

TEST_F(WindowTest, AnimationSpeedShortensTheDrop) {
    demo->showWindow(0, 2);
    settle(0.3f);
    EXPECT_FLOAT_EQ(window->getPositionY(), kRestY);
}

TEST_F(WindowTest, RubberBandPastTheTopAndSpringBackInThreeTenthsOfASecond) {
    show();
    // Up by 100 beyond the top bound: the content goes a tenth of that past it.
    const float beyond = -kLower + 100;
    // The finger travels 840.91 points. The first 740.91 bring the content to its bound at 0, and
    // the other 100 count for a tenth, so the content stands near 10.
    Finger::down(kCentreX, 300);
    Finger::move(kCentreX, 300 + beyond);
    const float start = scroll->getPositionY();
    EXPECT_NEAR(start, 10, 1); // whole points only
    Finger::up(kCentreX, 300 + beyond);
    float last = start;
    // 17 frames are 0.283 s, just short of the 0.3 s spring, so the content must still be above 0.
    // Frame 1 needs no check of its own, because no later position is higher than the one before.
    for (int frame = 1; frame <= 17; ++frame) {
        advance(1.f / 60);
        const float y = scroll->getPositionY();
        EXPECT_LE(y, last) << frame;
        if (frame > 1) {
            EXPECT_GT(y, 0) << frame;
        }
        last = y;
    }
    // Together with the loop this makes 20 frames, or 0.333 s, past the spring's end. The half
    // second after that shows the content does not drift on.
    advance(3.f / 60);
    EXPECT_FLOAT_EQ(scroll->getPositionY(), 0);
    EXPECT_FLOAT_EQ(window->getVelocity(), 0);
    advance(0.5f);
    EXPECT_FLOAT_EQ(scroll->getPositionY(), 0);
}

TEST_F(WindowTest, RubberBandPastTheBottomSpringsBackToTheLowerBound) {
    show();
    Finger::down(kCentreX, 500);
    Finger::move(kCentreX, 400);
    // The drag of 100 goes past the lower bound at once and counts for a tenth: -750.91, cut
    // towards zero to -750.
    EXPECT_FLOAT_EQ(scroll->getPositionY(), std::trunc(kLower - 10));
    Finger::up(kCentreX, 400);
    advance(0.4f);
    EXPECT_NEAR(scroll->getPositionY(), kLower, 1e-3);
}

TEST_F(WindowTest, FlingSlowsByATenthPerFrameAndStopsBelowThreePercentOfTheWidth) {
    show();
    // 20 points a frame: 1200 points per second, within the limit of twice the screen height.
    drag(kCentreX, 300, 500, 10);
    Finger::up(kCentreX, 500);
    const float released = scroll->getPositionY();
    float v = window->getVelocity();
    EXPECT_NEAR(v, 1200, 1);
    int frames = 0;
    // The velocity drops to exactly 0 once it falls under the threshold, 3 percent of 540 = 16.2,
    // which ends the loop. The limit of 200 frames ends the test if it never does.
    while (window->getVelocity() != 0 && frames < 200) {
        advance(1.f / 60);
        ++frames;
        const float now = window->getVelocity();
        if (now != 0) {
            EXPECT_NEAR(now, 0.9f * v, 0.01f);
        } else {
            EXPECT_LT(std::fabs(0.9f * v), 540 * 0.03f + 1);
        }
        v = now;
    }
    // 1200 * 0.9^n < 16.2 first at n = 41.
    EXPECT_EQ(frames, 41);
    const float rest = scroll->getPositionY();
    // The steps start at 20 points and shrink by a tenth each, so they add up to less than 200.
    // From about -541 that stays under 0, and no rubber band disturbs the fling.
    EXPECT_GT(rest, released + 150);
    EXPECT_LT(rest, 0);
    advance(0.5f);
    EXPECT_FLOAT_EQ(scroll->getPositionY(), rest);
}

TEST_F(WindowTest, FastDragIsCappedAtTwiceTheScreenHeightPerSecond) {
    show();
    // 360 points in three frames would be 7200 per second, far over the cap of 2 * 960 = 1920.
    drag(kCentreX, 280, 640, 3);
    EXPECT_FLOAT_EQ(window->getVelocity(), window->getMaximumSpeed());
    EXPECT_EQ(window->getMaximumSpeed(), 1920);
    Finger::up(kCentreX, 640);
}

TEST_F(WindowTest, FingerThatRestedBeforeLiftingDoesNotFling) {
    show();
    drag(kCentreX, 300, 500, 10);
    // Half a second without a move makes the drag's speed stale, so the lift must leave the
    // content where it is.
    advance(0.5f);
    Finger::up(kCentreX, 500);
    const float y = scroll->getPositionY();
    advance(0.5f);
    EXPECT_FLOAT_EQ(scroll->getPositionY(), y);
}

TEST_F(WindowTest, TouchesOutsideTheViewportStartNoDragButButtonsStillWork) {
    show();
    // On the header, on the bottom frame and outside the window: the content stays.
    const float starts[][2] = {{kCentreX, kRestY + kH - kCw - 10}, {kCentreX, kRestY + 5}, {20, 500}};
    // Whether a drag may start is settled where the finger goes down. The second start, at y =
    // 245, moves up to 325 and so enters the viewport, yet the content must stay.
    for (const auto& s : starts) {
        Finger::down(s[0], s[1]);
        Finger::move(s[0], s[1] + 80);
        EXPECT_FALSE(window->isDragging());
        EXPECT_NEAR(scroll->getPositionY(), kLower, 1e-3);
        Finger::up(s[0], s[1] + 80);
    }
    // The close button on the frame's corner still closes the window.
    const platform::Vec2 close = window->convertToWorldSpace({kW / 2 - 0.4f * kCw, kH - 0.4f * kCw});
    Finger::tap(close.x, close.y);
    EXPECT_EQ(demo->actions, (std::vector<int>{1}));
    EXPECT_FALSE(window->getIsActive());
}

TEST_F(WindowTest, HeldButtonKeepsTheContentStillUntilTheFingerLeavesIt) {
    show();
    // The button's position is in its parent's coordinates; converting through the parent takes in
    // the content's scale and scroll.
    const platform::Vec2 on = demo->inside->getParent()->convertToWorldSpace(demo->inside->getPosition());
    Finger::down(on.x, on.y);
    ASSERT_EQ(demo->getButtonGroup().getPressedButton(), demo->inside);
    advance(0.1f);
    // The button reaches about 33 points above its centre, so 20 is still on it and the content
    // must not move.
    Finger::move(on.x, on.y + 20);
    EXPECT_NEAR(scroll->getPositionY(), kLower, 1e-3);
    advance(0.1f);
    // 40 above the press point the finger is off the button: the content follows from the last point.
    Finger::move(on.x, on.y + 40);
    EXPECT_EQ(demo->getButtonGroup().getPressedButton(), nullptr);
    // Only the way from the last point counts, 40 - 20 = 20 points, so the content does not jump
    // by the whole 40: -720.91, cut to -720.
    EXPECT_FLOAT_EQ(scroll->getPositionY(), std::trunc(kLower + 20));
    Finger::up(on.x, on.y + 40);
    EXPECT_TRUE(demo->actions.empty());
}

// The button's centre lies at about y = 245 and its picture reaches to about 278, across the
// viewport's edge at 256.88. The two taps are 8 points apart on the same picture, so only the
// clipping tells them apart.
TEST_F(WindowTest, ButtonsClippedAwayByTheViewportCannotBePressed) {
    show();
    const platform::Vec2 centre = demo->straddling->getParent()->convertToWorldSpace(demo->straddling->getPosition());
    ASSERT_LT(centre.y, kViewBottom);
    Finger::tap(centre.x, kViewBottom - 4); // on the picture, below the viewport
    Finger::tap(centre.x, kViewBottom + 4); // on the picture, inside the viewport
    EXPECT_EQ(demo->actions, (std::vector<int>{5}));
}

// Finger 1 is tried on the bare content and on a button; neither may react, and the window must
// still be open afterwards.
TEST_F(WindowTest, SecondFingerNeitherScrollsNorPresses) {
    show();
    Finger::down(kCentreX, 400, 1);
    Finger::move(kCentreX, 500, 1);
    EXPECT_FALSE(window->isDragging());
    EXPECT_NEAR(scroll->getPositionY(), kLower, 1e-3);
    Finger::up(kCentreX, 500, 1);
    const platform::Vec2 on = demo->inside->getParent()->convertToWorldSpace(demo->inside->getPosition());
    Finger::tap(on.x, on.y, 1);
    EXPECT_TRUE(demo->actions.empty());
    EXPECT_TRUE(window->getIsActive());
}

TEST_F(WindowTest, AppearOnAShownWindowKeepsTheScrollAndAFreshShowStartsAtTheTop) {
    show();
    drag(kCentreX, 300, 400, 5);
    // The finger rests before it lifts, so no fling is running while the positions are compared.
    advance(0.2f);
    Finger::up(kCentreX, 400);
    const float y = scroll->getPositionY();
    ASSERT_GT(y, kLower + 50);
    window->appear();
    EXPECT_FLOAT_EQ(scroll->getPositionY(), y);
    demo->closeWindow();
    settle();
    demo->showWindow();
    // No time passes after showWindow, so the scroll must be reset at the moment of showing and
    // not by an animation.
    EXPECT_NEAR(scroll->getPositionY(), kLower, 1e-3);
}

TEST_F(WindowTest, ResetActiveContentSizeFollowsANewHeight) {
    show();
    scroll->setContentSize({400, 2000});
    window->resetActiveContentSize();
    // The new bound is 389.72 - 2261.25 = -1871.53. The content moves there at once, which keeps
    // its top in view, and must not spring elsewhere afterwards.
    EXPECT_NEAR(demo->content->getLowerBound(), kViewH - 2000 * kScale, 1e-3);
    EXPECT_NEAR(scroll->getPositionY(), kViewH - 2000 * kScale, 1e-3);
    advance(0.2f);
    EXPECT_NEAR(scroll->getPositionY(), kViewH - 2000 * kScale, 1e-3);
}

// A keyboard listener behind every window, recording the keys that reach it.
struct KeysBehind {
    int heard = 0;
    // The listener keeps a pointer to this object, so the object must stay in place for as long as
    // keys can arrive.
    explicit KeysBehind(platform::Node* node) {
        auto* l = platform::EventListenerKeyboard::create();
        l->onKeyReleased = [this](platform::KeyCode, platform::Event*) { ++heard; };
        platform::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    }
};

// The listener behind sits at z order 1, so the window hears the key first. A hidden window lets
// it through and the count rises to 1; a shown one consumes it and the count stays. Closing by key
// reports through onBackKeyClosed and records no button id.
TEST_F(WindowTest, BackKeyPassesAHiddenWindowAndClosesAShownOne) {
    auto* below = platform::Layer::create();
    scene->addChild(below, 1);
    KeysBehind behind(below);
    Finger::backKey();
    EXPECT_EQ(behind.heard, 1);
    show();
    Finger::backKey();
    EXPECT_EQ(behind.heard, 1);
    EXPECT_FALSE(window->getIsActive());
    EXPECT_FALSE(demo->getTouchListener()->isSwallowTouches());
    EXPECT_EQ(demo->backKeyCloses, 1);
    EXPECT_TRUE(demo->actions.empty());
    settle();
    // Consumed but kept open while back key closes is off.
    show();
    window->setBackKeyCloses(false);
    Finger::backKey();
    EXPECT_EQ(behind.heard, 1);
    EXPECT_TRUE(window->getIsActive());
    EXPECT_EQ(demo->backKeyCloses, 1);
}

TEST_F(WindowTest, ShownWindowSwallowsTouchesAndAPressActsOnceAfterTheWindowStartedLeaving) {
    GroupOwner* below = GroupOwner::create();
    scene->addChild(below, 1);
    show();
    const platform::Vec2 on = window->convertToWorldSpace(demo->action->getPosition());
    // A double tap within one frame, then another press while the window leaves.
    Finger::tap(on.x, on.y);
    // The first tap has already made the window leave and stop swallowing, so this one and the
    // third reach the layer below. That gives one action and two touches heard there.
    Finger::tap(on.x, on.y);
    advance(0.2f);
    Finger::tap(on.x, on.y);
    EXPECT_EQ(demo->actions, (std::vector<int>{2}));
    // The action runs after the window has been marked as closing, so isWindowShown is already
    // false inside onButtonReleased.
    EXPECT_EQ(demo->shownWhenActing, (std::vector<bool>{false}));
    // The game below heard nothing while the window was shown, and hears the later taps.
    EXPECT_EQ(below->began.size(), 2u);
}

// Both windows have the same layout, so one point lies on the action button of each. The first tap
// goes to the upper window, which then leaves; the second reaches the lower one.
TEST_F(WindowTest, TwoShownWindowsNeverShareATouch) {
    DemoWindow* top = DemoWindow::create();
    scene->addChild(top, 20);
    show();
    top->showWindow();
    settle();
    const platform::Vec2 on = window->convertToWorldSpace(demo->action->getPosition());
    Finger::tap(on.x, on.y);
    EXPECT_EQ(top->actions, (std::vector<int>{2}));
    EXPECT_TRUE(demo->actions.empty());
    Finger::tap(on.x, on.y);
    EXPECT_EQ(demo->actions, (std::vector<int>{2}));
    EXPECT_EQ(top->actions, (std::vector<int>{2}));
}

// DemoWindow::create(true) makes staysOpenFor answer true for id 2. Each tap then acts with the
// window still shown, and touches are still swallowed afterwards.
TEST_F(WindowTest, ButtonThatKeepsTheWindowOpenActsOncePerPress) {
    DemoWindow* open = DemoWindow::create(true);
    scene->addChild(open, 20);
    open->showWindow();
    settle();
    const platform::Vec2 on = open->getWindow()->convertToWorldSpace(open->action->getPosition());
    Finger::tap(on.x, on.y);
    Finger::tap(on.x, on.y);
    EXPECT_EQ(open->actions, (std::vector<int>{2, 2}));
    EXPECT_EQ(open->shownWhenActing, (std::vector<bool>{true, true}));
    EXPECT_TRUE(open->getTouchListener()->isSwallowTouches());
}

// A cancel differs from a lift: over a held button it must trigger no action and leave the window
// open, and during a scroll it must end the drag.
TEST_F(WindowTest, CancelledTouchClicksNothingAndEndsTheDrag) {
    show();
    const platform::Vec2 on = window->convertToWorldSpace(demo->action->getPosition());
    Finger::down(on.x, on.y);
    Finger::dispatcher()->touchCancelled(0, on);
    EXPECT_TRUE(demo->actions.empty());
    EXPECT_TRUE(window->getIsActive());
    Finger::down(kCentreX, 400);
    Finger::move(kCentreX, 420);
    Finger::dispatcher()->touchCancelled(0, {kCentreX, 420});
    EXPECT_FALSE(window->isDragging());
}

} // namespace
