/*
 * Checks the small looping demonstration that teaches the basic swipe: five bubbles in a line, a
 * finger, a laser and an optional panel. Each test shows the demo through the fixture and moves
 * the virtual clock to chosen moments counted from Show, looking just before and just after an
 * event is due. Show has to come first, as it sets the direction on which the laser, pop and
 * reload steps depend; the last test leaves it out on purpose. The demo nodes are kept alive by
 * the base fixture, so they can still be read once they have removed themselves.
 */
#include "TutorialFixture.h"

#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Scale9Sprite.h"
#include "scene/BubbleObject.h"
#include "scene/Laser.h"
#include "tutorial/BasicMoveNodeTutorial.h"

using namespace platform;

namespace {

struct BasicMoveTest : TutorialTest {
    BasicMoveNodeTutorial* demo = nullptr;
    double shownAt = 0;

    // Notes the clock right after Show, so that every later time in a test is counted from that
    // moment and not from the start of the scene.
    BasicMoveNodeTutorial* show(Vec2 centre, float size, bool horizontal, bool withPanel) {
        demo = keep(BasicMoveNodeTutorial::create());
        scene->addChild(demo, 1);
        demo->Show(centre, size, horizontal, withPanel);
        shownAt = Director::getInstance()->getTotalTime();
        return demo;
    }
    // Runs the clock to the given seconds after Show.
    void runTo(double seconds) {
        // The target is absolute, so rounding does not add up over several calls. The small margin
        // stops a needless extra frame: for 0.55 s, 33 frames of 1/60 s may sum to 0.54999, and
        // without it a 34th would run.
        while (Director::getInstance()->getTotalTime() - shownAt < seconds - 1e-4)
            Director::getInstance()->mainLoop(kFrame, false);
    }
    // The places (1 to 5) that hold a bubble.
    std::vector<int> placesWithBubbles() const {
        // A popped place gives a null bubble, so the list shows which places the demo itself
        // regards as filled. bubbleChildren counts the nodes instead, and the two together show
        // that a popped bubble has left both.
        std::vector<int> places;
        for (int p = 1; p <= 5; ++p)
            if (demo->getBubble(p)) places.push_back(p);
        return places;
    }
    int bubbleChildren() const {
        int n = 0;
        // The laser, finger, panel and labels are children too; the cast gives null for them, and
        // the comparison adds 1 for each real bubble.
        for (Node* child : demo->getChildren()) n += dynamic_cast<BubbleObject*>(child) != nullptr;
        return n;
    }
};

TEST_F(BasicMoveTest, FiveBubblesOfWhichTheOddPlacesMatch) {
    // The odd places share one colour and the even ones differ from it, so 1, 3 and 5 are the
    // bubbles that match. The step is the direction in which the places are laid out.
    const struct {
        bool horizontal;
        int colours[5];
        Vec2 step;
    } cases[] = {{true, {1, 4, 1, 3, 1}, {1, 0}}, {false, {2, 3, 2, 4, 2}, {0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horizontal);
        // A size of six tiles is the demo's natural width, which gives a scale of exactly 1 and
        // lets the checks below use plain tile units.
        show({200, 300}, 6 * tile(), c.horizontal, false);
        const float t = tile();
        EXPECT_EQ(demo->getDirection(), c.horizontal ? 1 : 2);
        EXPECT_FLOAT_EQ(demo->getWidth(), 6 * t);
        EXPECT_FLOAT_EQ(demo->getHeight(), (c.horizontal ? 3.5f : 6.f) * t);
        EXPECT_EQ(demo->getPosition(), Vec2(200, 300));
        EXPECT_FLOAT_EQ(demo->getScale(), 1.f);
        EXPECT_EQ(demo->getPanel(), nullptr);
        EXPECT_EQ(demo->getInstruction(), nullptr);
        for (int p = 1; p <= 5; ++p) {
            BubbleObject* b = demo->getBubble(p);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getBubbleColor(), c.colours[p - 1]);
            EXPECT_EQ(b->getBubbleType(), 1);
            EXPECT_EQ(b->getLocalZOrder(), 2);
            // Place 3 is the centre, so place 1 lies at 1 - 3 = -2 tiles and place 5 at +2, along
            // x or along y.
            const Vec2 expected = c.step * (float(p) - 3.f) * t;
            EXPECT_NEAR(b->getPositionX(), expected.x, 1e-3f);
            EXPECT_NEAR(b->getPositionY(), expected.y, 1e-3f);
        }
        ASSERT_NE(demo->getLaser(), nullptr);
        EXPECT_EQ(demo->getLaser()->getPosition(), demo->getBubble(1)->getPosition());
        // The laser starts on the first bubble but one layer below the bubbles' 2, so it shines
        // from behind them.
        EXPECT_EQ(demo->getLaser()->getLocalZOrder(), 1);
        demo->removeFromParent();
    }
}

TEST_F(BasicMoveTest, ScaledToTheSizeAsked) {
    show({100, 100}, 150, true, false);
    // The scale is the asked size over six tiles: with a tile of 50 points, 150 / 300 = 0.5.
    EXPECT_FLOAT_EQ(demo->getScale(), 150 / (6 * tile()));
}

// Laser, pop and reload come back every 3.3 s, in step with the finger's loop.
TEST_F(BasicMoveTest, LoopsEvery3Point3Seconds) {
    const struct {
        bool horizontal;
        int laserDirection;
        int reloadColour;
    } cases[] = {{true, 4, 1}, {false, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.horizontal);
        // The second direction gets a fresh scene, so no node or timed step of the first demo runs
        // on beside it.
        build(540, 960);
        show({270, 480}, 6 * tile(), c.horizontal, false);
        runTo(0.55);
        EXPECT_EQ(demo->getFinger(), nullptr) << "the finger comes at 0.6 s";
        for (int loop = 0; loop < 3; ++loop) {
            SCOPED_TRACE(loop);
            // Every time in the loop is shifted by whole rounds: the laser due by 1.25 s is due
            // again by 4.55 s and by 7.85 s.
            const double t0 = 3.3 * loop;
            runTo(t0 + 1.15);
            EXPECT_EQ(demo->getLaser()->getActiveDirection(), 0);
            EXPECT_EQ(placesWithBubbles(), (std::vector<int>{1, 2, 3, 4, 5}));
            runTo(t0 + 1.25);
            EXPECT_EQ(demo->getLaser()->getActiveDirection(), c.laserDirection);
            runTo(t0 + 1.95);
            // The nodes are counted here, not the places, so a bubble removed too early is noticed
            // even if its place were still filled.
            EXPECT_EQ(bubbleChildren(), 5) << "nothing pops before 2.0 s";
            runTo(t0 + 2.6);
            EXPECT_EQ(placesWithBubbles(), (std::vector<int>{2, 4})) << "the three matching bubbles popped";
            EXPECT_EQ(bubbleChildren(), 2);
            EXPECT_EQ(demo->getLaser()->getActiveDirection(), 0);
            runTo(t0 + 3.55);
            EXPECT_EQ(placesWithBubbles(), (std::vector<int>{2, 4})) << "they come back at 3.6 s";
            // The reload at 3.6 s already falls 0.3 s into the next round, well before that
            // round's laser at about 4.5 s. All five bubbles are therefore back before the next
            // swipe.
            runTo(t0 + 3.65);
            EXPECT_EQ(placesWithBubbles(), (std::vector<int>{1, 2, 3, 4, 5}));
            EXPECT_EQ(bubbleChildren(), 5);
            for (int p : {1, 3, 5}) EXPECT_EQ(demo->getBubble(p)->getBubbleColor(), c.reloadColour);
        }
    }
}

TEST_F(BasicMoveTest, FingerLandsOnTheFirstBubbleAsTheLaserComes) {
    show({270, 480}, 6 * tile(), true, false);
    // The swipe starts on the first bubble and runs 1.3 tiles along the line, so it ends a little
    // past the second one.
    const Vec2 from = demo->placeOf(1), to = from + Vec2(1.3f * tile(), 0);
    const float near = 0.02f * tile();
    for (int loop = 0; loop < 3; ++loop) {
        SCOPED_TRACE(loop);
        const double t0 = 3.3 * loop;
        // The finger has to be in place before the laser comes at about 1.2 s. In later rounds
        // this also shows that it became visible again after its hidden way back.
        runTo(t0 + 1.05);
        Sprite* finger = demo->getFinger();
        ASSERT_NE(finger, nullptr);
        EXPECT_EQ(finger->getOpacity(), 150);
        EXPECT_EQ(finger->getLocalZOrder(), 5);
        EXPECT_TRUE(finger->isVisible());
        EXPECT_NEAR(finger->getPositionX(), from.x, near);
        EXPECT_NEAR(finger->getPositionY(), from.y, near);
        EXPECT_TRUE(showsFrame(finger, "fingerpoint.png"));
        runTo(t0 + 1.3);
        EXPECT_TRUE(showsFrame(finger, "fingerpointDown.png")) << "pressed when the laser shows";
        EXPECT_NEAR(finger->getPositionX(), from.x, near);
        runTo(t0 + 2.05);
        EXPECT_NEAR(finger->getPositionX(), to.x, near) << "at the end of the swipe as the bubbles pop";
        EXPECT_NEAR(finger->getPositionY(), to.y, near);
        // This is 0.2 s into the next round, while the finger returns to the first bubble unseen;
        // a visible return would look like a swipe the other way.
        runTo(t0 + 3.5);
        EXPECT_FALSE(finger->isVisible()) << "hidden on its way back";
        EXPECT_EQ(demo->getFinger(), finger) << "one finger loops";
    }
}

TEST_F(BasicMoveTest, VerticalFingerSwipesUpwards) {
    show({270, 480}, 6 * tile(), false, false);
    runTo(2.05);
    // In the vertical demo place 1 is the lowest, two tiles under the centre, so the swipe adds to
    // y and leaves x alone.
    const Vec2 to = demo->placeOf(1) + Vec2(0, 1.3f * tile());
    EXPECT_NEAR(demo->getFinger()->getPositionX(), to.x, 0.02f * tile());
    EXPECT_NEAR(demo->getFinger()->getPositionY(), to.y, 0.02f * tile());
}

TEST_F(BasicMoveTest, PanelDropsInWithItsTitle) {
    const float t = tile();
    show({270, 400}, 6 * t, true, true);
    // The demo starts one screen height above its final place: on the 960-point screen that is 960
    // + 400 = 1360.
    EXPECT_EQ(demo->getPosition(), Vec2(270, screen().height + 400));
    Scale9Sprite* panel = demo->getPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(panel->getScale(), t / 137);
    // The panel is stretched in its own units and then scaled down, so its size on the demo is the
    // content size times the scale. That product has to match the demo's 6 by 3.5 tiles.
    EXPECT_NEAR(panel->getContentSize().width * panel->getScaleX(), 6 * t, 1e-3f);
    EXPECT_NEAR(panel->getContentSize().height * panel->getScaleY(), 3.5f * t, 1e-3f);
    EXPECT_EQ(panel->getPosition(), Vec2(0, 0));
    Label* title = demo->getInstruction();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Pop matching bubbles");
    EXPECT_EQ(title->getPositionX(), 0.f);
    // The origin is the centre of the panel, so 0.35 of its height puts the title 1.225 tiles up,
    // under the top edge at 1.75.
    EXPECT_FLOAT_EQ(title->getPositionY(), 0.35f * 3.5f * t);
    EXPECT_EQ(title->getTextColor(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(title->getLocalZOrder(), 3);
    runTo(0.28);
    EXPECT_EQ(demo->getPositionY(), screen().height + 400) << "waits 0.3 s";
    // The wait and the drop together are over by now, so the demo must rest at the place given to
    // Show.
    runTo(0.72);
    EXPECT_NEAR(demo->getPositionX(), 270, 1e-3f);
    EXPECT_NEAR(demo->getPositionY(), 400, 1e-2f);
}

TEST_F(BasicMoveTest, TouchToBeginLineIsRed) {
    show({270, 400}, 6 * tile(), true, true);
    demo->ShowTouchToBeginText();
    Label* line = demo->getTouchToBeginText();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getString(), "Touch anywhere to continue");
    EXPECT_EQ(line->getTextColor(), Color4B(255, 0, 0, 255));
    EXPECT_LT(line->getPositionY(), -0.5f * tile()) << "under the bubbles";
    // The panel reaches from -1.75 to +1.75 tiles. Half the label's height is taken off because
    // the lower edge of the text, not its middle, has to stay inside.
    EXPECT_GT(line->getPositionY() - line->getContentSize().height / 2, -demo->getHeight() / 2) << "on the panel";
}

TEST_F(BasicMoveTest, RemoveStopsTheLoopAndFliesUp) {
    show({270, 400}, 6 * tile(), true, false);
    // The loop is stopped at 1.0 s, when the finger has appeared but the laser, due at about 1.2
    // s, has not fired yet.
    runTo(1.0);
    demo->Remove();
    runTo(1.4);
    EXPECT_GT(demo->getPositionY(), 0.f);
    ASSERT_NE(demo->getParent(), nullptr) << "still on its way up";
    EXPECT_EQ(demo->getLaser()->getActiveDirection(), 0) << "the laser step was stopped";
    runTo(1.85);
    EXPECT_EQ(demo->getParent(), nullptr);
    // The node has left the scene, but the reference held by keep lets its last position be read:
    // 400 + 960 = 1360.
    EXPECT_NEAR(demo->getPositionY(), 400 + screen().height, 1e-2f);
    // By 4.0 s both the pop at 2.0 s and the reload at 3.6 s would have come, so five bubbles mean
    // that the pop was cancelled too.
    runTo(4.0);
    EXPECT_EQ(bubbleChildren(), 5) << "no pop after the removal";
}

TEST_F(BasicMoveTest, UnknownDirectionOnlyLogs) {
    demo = keep(BasicMoveNodeTutorial::create());
    scene->addChild(demo);
    log::startCapture();
    // Show was not called, so there is no direction, laser or bubble. Each step has to notice this
    // and write a line instead of reaching for nodes that do not exist; the demo stays without
    // children.
    demo->ShowLaser();
    demo->ExplodeBubbles();
    demo->ReloadExplodedBubbles();
    const std::string lines = log::stopCapture();
    EXPECT_NE(lines.find("Show Laser function: Tutorial direction non known"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Explode Bubbles function: Tutorial direction non known"), std::string::npos);
    EXPECT_EQ(demo->getChildrenCount(), 0u);
}

} // namespace
