// Bubble pieces: pictures at creation, selection feedback, hints, locks, upgrades and their durations.
#include <cmath>
#include <string>

#include "PiecesFixture.h"
#include "platform/nodes/Label.h"
#include "scene/BubbleLock.h"
#include "scene/BubbleObject.h"

using namespace platform;

namespace {

using BubbleTest = PiecesTest;

// The format must take exactly one int. The result is cut to 31 characters if it is longer;
// "b%d.png" with 3 gives "b3.png".
std::string numbered(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The bounding box includes the node's own scale, so this is the width as seen by the parent and
// not the size of the picture in the sheet.
float width(const Node* n) { return n->getBoundingBox().size.width; }

// Returns null when creation fails, so callers that go on to use the bubble depend on a valid
// code. The type is set to 1, the plain bubble, before the node joins its parent.
BubbleObject* addBubble(Node* parent, int code, int multiplier = 1) {
    BubbleObject* b = BubbleObject::create(code, multiplier);
    if (!b) return nullptr;
    b->setBubbleType(1);
    parent->addChild(b, 10);
    return b;
}

struct ColorCase {
    int code;
    Color3B shine;
    Color4B outline;
};

const ColorCase kColors[] = {
    {1, Color3B(0, 0, 255), Color4B(0, 0, 150, 255)},
    {2, Color3B(0, 255, 0), Color4B(0, 150, 0, 255)},
    {3, Color3B(255, 0, 255), Color4B(150, 0, 150, 255)},
    {4, Color3B(255, 0, 0), Color4B(150, 0, 0, 255)},
    // Special bubbles keep their colour: code modulo 1000.
    {2003, Color3B(255, 0, 255), Color4B(150, 0, 150, 255)},
};

TEST_F(BubbleTest, CreationBuildsEveryPictureWithItsFrameDepthTagAndSize) {
    for (const ColorCase& c : kColors) {
        for (int multiplier : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " x" << multiplier);
            BubbleObject* b = addBubble(pieces, c.code, multiplier);
            ASSERT_NE(b, nullptr);
            // Frames and colours depend on the remainder alone: 2003 gives 3, so that bubble shows
            // b3.png and c3.png just as code 3 does.
            const int color = c.code % 1000;
            EXPECT_EQ(b->getBubbleColor(), color);
            EXPECT_TRUE(showsFrame(b->getMainPicture(), numbered("b%d.png", color)));
            EXPECT_TRUE(showsFrame(b->getCreature(), numbered("c%d.png", color)));
            EXPECT_TRUE(showsFrame(b->getOutline(), "WhiteOutline.png"));
            EXPECT_TRUE(showsFrame(b->getShine(), "Shine.png"));
            EXPECT_TRUE(showsFrame(b->getRadialLight(), "radiallight.png"));

            // Outline, shine and light are sized from the main picture, the creature from the
            // tile. For a tile of 80 the main picture is 76 wide, the creature 60.8, the outline
            // 83.98, the shine 87.4 and the light 83.6.
            const float mainW = width(b->getMainPicture());
            EXPECT_NEAR(mainW, 0.95f * tile(), 1e-3f);
            EXPECT_EQ(b->getMainPicture()->getOpacity(), 170);
            EXPECT_EQ(b->getMainPicture()->getLocalZOrder(), 2);
            EXPECT_NEAR(width(b->getCreature()), 0.76f * tile(), 1e-3f);
            EXPECT_EQ(b->getChildByTag(BubbleObject::kCreatureTag), b->getCreature());
            // The creature lies behind the main picture and shows through it, because that picture
            // has an opacity of 170 out of 255. The outline is at the back with 0, while the
            // number at 6 and the light at 7 are in front.
            EXPECT_EQ(b->getCreature()->getLocalZOrder(), 1);
            EXPECT_NEAR(width(b->getOutline()), 1.105f * mainW, 1e-3f);
            EXPECT_FALSE(b->getOutline()->isVisible());
            EXPECT_EQ(b->getOutline()->getLocalZOrder(), 0);
            EXPECT_NEAR(width(b->getShine()), 1.15f * mainW, 1e-3f);
            EXPECT_FALSE(b->getShine()->isVisible());
            EXPECT_EQ(b->getShine()->getOpacity(), 170);
            EXPECT_EQ(b->getShine()->getColor(), c.shine);
            EXPECT_EQ(b->getChildByTag(BubbleObject::kShineTag), b->getShine());
            EXPECT_NEAR(width(b->getRadialLight()), 1.1f * mainW, 1e-3f);
            // The light rests at opacity 1, not 0. Stopping a hint has to bring it back to this
            // value.
            EXPECT_EQ(b->getRadialLight()->getOpacity(), 1);
            EXPECT_EQ(b->getRadialLight()->getLocalZOrder(), 7);
            EXPECT_EQ(b->getOverlay(), nullptr);
            EXPECT_EQ(b->getLock(), nullptr);
            EXPECT_FALSE(b->isBubbleLocked());

            Label* label = b->getMultiplierLabel();
            // A multiplier of 1 creates no label at all, so code that reads the label must be
            // ready for null.
            if (multiplier == 1) {
                EXPECT_EQ(label, nullptr);
                EXPECT_EQ(b->getChildByTag(BubbleObject::kMultiplierTag), nullptr);
            } else {
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->getString(), "3");
                EXPECT_EQ(b->getChildByTag(BubbleObject::kMultiplierTag), label);
                EXPECT_EQ(label->getLocalZOrder(), 6);
                EXPECT_NEAR(label->getFontSize(), 0.4f * tile(), 1e-3f);
                // The outline size is cut to a whole number: a tile of 75 gives 3.75 and therefore
                // 3.
                EXPECT_EQ(label->getOutlineSize(), int(0.05f * tile()));
                EXPECT_EQ(label->getTextColor(), Color4B(255, 255, 255, 255));
                EXPECT_NEAR(label->getPositionX(), 0.3f * tile(), 1e-3f);
                EXPECT_NEAR(label->getPositionY(), -0.3f * tile(), 1e-3f);
                EXPECT_NE(label->getFontPath().find("ubuntu_b.ttf"), std::string::npos);
            }
            b->removeFromParent();
        }
    }
}

TEST_F(BubbleTest, AnUnknownColourGivesBlackTintsAndStillPops) {
    // The sheet has no picture for colour 7, and the fixture would report that as a failure at the
    // end of the test.
    expectNoMissingAssets = false;
    // The bubble removes itself when it has popped; the kept reference makes the last check on its
    // parent valid.
    BubbleObject* b = keep(addBubble(pieces, 7, 2));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getShine()->getColor(), Color3B(0, 0, 0));
    ASSERT_NE(b->getMultiplierLabel(), nullptr);
    const auto& missing = FileUtils::getInstance()->getMissing();
    EXPECT_NE(std::find(missing.begin(), missing.end(), "b7.png"), missing.end());
    const float d = b->RemoveBubble(0.5f);
    // The 0.45 s is less than the 0.5 passed in, and the node is gone two frames after it. The
    // argument is therefore not a delay to be added to the result.
    EXPECT_NEAR(d, 0.1f + 0.35f, 1e-5f);
    advance(d + 2 * kFrame);
    EXPECT_EQ(b->getParent(), nullptr) << "the bubble node is gone";
}

// The action is a plain function pointer, so the lambdas in the table cannot capture anything and
// get all they need from the bubble.
struct DurationCase {
    const char* name;
    float (*run)(BubbleObject*);
    float expected;
};

// Some results include the delay and others do not. LockBubble(0.25) gives 0.25 + 0.55 and
// UnlockBubble(0.3) gives 0.3 + 0.6, but the throb gives 0.8 for a delay of 0.4, so a caller that
// waits for its end has to add the delay itself.
const DurationCase kDurations[] = {
    {"accept", [](BubbleObject* b) { return b->acceptTheMove(); }, 0.1f},
    {"reject", [](BubbleObject* b) { return b->rejectTheMove(); }, 0.33f},
    {"suggest", [](BubbleObject* b) { return b->suggestBubbleForNextMoveAction(); }, 3.f},
    {"shine on", [](BubbleObject* b) { return b->ShineBubble(true); }, 0.3f + 700.f},
    {"lock level 1", [](BubbleObject* b) { return b->LockBubble(0.25f, 1); }, 0.25f + 0.55f},
    {"lock level 2", [](BubbleObject* b) { return b->LockBubble(0, 2); }, 0.55f},
    {"unlock an unlocked bubble", [](BubbleObject* b) { return b->UnlockBubble(0.3f); }, 0.9f},
    {"upgrade to line", [](BubbleObject* b) { return b->UpgradeBubble(2); }, 0.8f},
    {"upgrade to colour killer", [](BubbleObject* b) { return b->UpgradeBubble(6); }, 0.8f},
    {"throb", [](BubbleObject* b) { return b->activateBubbleForExplodingSpecial(0.4f); }, 0.8f},
};

TEST_F(BubbleTest, AnimationsReturnTheDurationsTheKernelWaitsFor) {
    for (const DurationCase& c : kDurations) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh bubble, since a lock or an upgrade left by the case before would
        // change what the next call returns.
        BubbleObject* b = addBubble(pieces, 3);
        EXPECT_NEAR(c.run(b), c.expected, 1e-4f);
        b->removeFromParent();
    }
}

TEST_F(BubbleTest, ATouchedBubbleRestsSlightlyLargerUntilAnUpgrade) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "rejected");
        BubbleObject* b = addBubble(pieces, 1);
        const float d = accepted ? b->acceptTheMove() : b->rejectTheMove();
        // Halfway through, the two answers can be told apart: an accepted bubble is smaller than
        // normal, a rejected one is tilted.
        advance(d * 0.5f);
        if (accepted) {
            EXPECT_LT(b->getScale(), 1.f);
        } else {
            EXPECT_NE(b->getRotation(), 0.f);
        }
        // The two extra frames make up for rounding, since the clock moves in whole frames and an
        // action may end just after its nominal time.
        advance(d * 0.5f + 2 * kFrame);
        EXPECT_FLOAT_EQ(b->getScale(), BubbleObject::kTouchedScale);
        EXPECT_FLOAT_EQ(b->getScaleY(), BubbleObject::kTouchedScale);
        EXPECT_FLOAT_EQ(b->getRotation(), 0.f);
        // The larger size is a resting state and not the tail of the animation, so it is checked
        // again a second later.
        advance(1.f);
        EXPECT_FLOAT_EQ(b->getScale(), BubbleObject::kTouchedScale);
        // An upgrade is what brings the scale back to 1: it swells past 1.1 by 0.3 s and has
        // settled by 0.6 s.
        b->UpgradeBubble(4);
        advance(0.3f);
        EXPECT_GT(b->getScale(), 1.1f);
        advance(0.3f);
        EXPECT_FLOAT_EQ(b->getScale(), 1.f);
        b->removeFromParent();
    }
}

TEST_F(BubbleTest, TheOutlinePopsInWhenSelectedAndGoesAway) {
    BubbleObject* b = addBubble(pieces, 2);
    b->ActivateBubble();
    EXPECT_TRUE(b->getOutline()->isVisible());
    // The outline is visible at once but starts at a hundredth of its size, so it grows from
    // nothing instead of flashing up in full.
    EXPECT_FLOAT_EQ(b->getOutline()->getScale(), 0.01f);
    advance(0.1f + kFrame);
    EXPECT_EQ(b->getOutline()->getOpacity(), 255);
    // The fade takes 0.1 s and the growth goes on after it, so full opacity does not mean that the
    // pop-in is over.
    advance(0.4f + kFrame);
    EXPECT_FLOAT_EQ(b->getOutline()->getScale(), b->getOutlineScale());
    b->DeActivateBubble();
    advance(0.05f + kFrame);
    EXPECT_EQ(b->getOutline()->getOpacity(), 0);
    // The outline leaves by fading alone and keeps its rest scale, ready for the next selection.
    EXPECT_FLOAT_EQ(b->getOutline()->getScale(), b->getOutlineScale());
    // Deselected in the middle of its pop-in, it still ends at its rest scale.
    b->ActivateBubble();
    advance(0.1f);
    // Only 0.1 s of the 0.5 s growth has run. DeActivateBubble has to restore the scale itself, or
    // the outline would stay at whatever size it had reached.
    b->DeActivateBubble();
    advance(0.1f);
    EXPECT_EQ(b->getOutline()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(b->getOutline()->getScale(), b->getOutlineScale());
}

TEST_F(BubbleTest, VibrationStartsOnceAndStopsAtTheRestPosition) {
    BubbleObject* b = addBubble(pieces, 4);
    // Waiting out the reported drop time puts the bubble at rest in row 5, column 5, the point the
    // vibration must later return to.
    const float d = b->Drop(5, 5, 5);
    advance(d + kFrame);
    const Vec2 rest = cell(5, 5);
    b->Vibrate();
    b->Vibrate();
    EXPECT_TRUE(b->isVibrating());
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u) << "a second Vibrate starts no second jiggle";
    // The largest distance over 40 frames is used because the jiggle keeps passing near its rest
    // point, where a single sample could read almost zero.
    float farthest = 0;
    for (int i = 0; i < 40; ++i) {
        advance(kFrame);
        farthest = std::max(farthest, (b->getPosition() - rest).length());
    }
    // The expected swing is a small share of the picture's width. With a tile of 80 the picture is
    // 76 wide and the swing about 2.9, so the bounds are about 1.4 and 8.7.
    const float a = 0.038f * width(b->getMainPicture());
    EXPECT_GT(farthest, 0.5f * a);
    EXPECT_LT(farthest, 3.f * a);
    b->StopVibration();
    EXPECT_FALSE(b->isVibrating());
    // The flag falls at once, but the bubble still needs 0.05 s to glide back to its rest point;
    // reading the position earlier would give an offset.
    advance(0.05f + kFrame);
    EXPECT_NEAR((b->getPosition() - rest).length(), 0.f, 1e-3f);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);

    // Without a vibration StopVibration leaves running animations alone.
    b->acceptTheMove();
    b->StopVibration();
    // The running action is the one from acceptTheMove. StopVibration must not stop actions
    // wholesale when there is no vibration to end.
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    // DeActivateBubble stops a vibration too.
    b->Vibrate();
    b->DeActivateBubble();
    EXPECT_FALSE(b->isVibrating());
}

TEST_F(BubbleTest, VibratingEndsAHint) {
    BubbleObject* b = addBubble(pieces, 1);
    EXPECT_NEAR(b->suggestBubbleForNextMoveAction(), 3.f, 1e-5f);
    EXPECT_TRUE(b->isSuggested());
    advance(0.4f);
    EXPECT_GT(b->getRadialLight()->getOpacity(), 100);
    b->Vibrate();
    EXPECT_FALSE(b->isSuggested());
    // No frame runs between Vibrate and these checks, so the light is reset inside the call:
    // opacity, scale and its running action all at once.
    EXPECT_EQ(b->getRadialLight()->getOpacity(), 1);
    EXPECT_FLOAT_EQ(b->getRadialLight()->getScale(), b->getRadialLightScale());
    EXPECT_EQ(b->getRadialLight()->getNumberOfRunningActions(), 0u);
}

TEST_F(BubbleTest, TheHintPulsesThreeTimesAndCanBeStopped) {
    BubbleObject* b = addBubble(pieces, 2);
    b->suggestBubbleForNextMoveAction();
    int brightPeaks = 0;
    bool wasBright = false;
    // 185 frames are about 3.08 s, just past the 3 s of the hint, so all of its pulses fall inside
    // the loop.
    for (int i = 0; i < 185; ++i) {
        advance(kFrame);
        const bool bright = b->getRadialLight()->getOpacity() > 200;
        // A peak is counted when the light crosses 200 on the way up, so the many bright frames of
        // one pulse count once.
        if (bright && !wasBright) ++brightPeaks;
        wasBright = bright;
    }
    EXPECT_EQ(brightPeaks, 3);
    EXPECT_EQ(b->getRadialLight()->getNumberOfRunningActions(), 0u);
    // A hint that runs to its end leaves the light at 0, while one that is stopped goes back to 1.
    // Code that tests for the resting light has to accept both.
    EXPECT_EQ(b->getRadialLight()->getOpacity(), 0);
    b->suggestBubbleForNextMoveAction();
    advance(0.2f);
    b->stopSuggestAction();
    EXPECT_EQ(b->getRadialLight()->getOpacity(), 1);
    EXPECT_FLOAT_EQ(b->getRadialLight()->getScale(), b->getRadialLightScale());
    // The tutorial pulse keeps going well past one hint.
    b->HighlightBubbleForTutorial();
    advance(4.f);
    // After 4 s a normal hint would have ended at 3 s, but the tutorial pulse still has its one
    // action and ends only when it is stopped.
    EXPECT_EQ(b->getRadialLight()->getNumberOfRunningActions(), 1u);
    // A win flash waits for its delay.
    b->stopSuggestAction();
    b->WinDanceFlash(0.5f);
    // The flash is sampled at 0.45, 0.70 and 0.95 s: before its 0.5 s delay, near its brightest
    // and after it has gone.
    advance(0.45f);
    EXPECT_EQ(b->getRadialLight()->getOpacity(), 1);
    advance(0.25f);
    EXPECT_GT(b->getRadialLight()->getOpacity(), 200);
    advance(0.25f);
    EXPECT_EQ(b->getRadialLight()->getOpacity(), 0);
}

TEST_F(BubbleTest, ShineTurnsOnAndOffButNeverOnALockedBubble) {
    BubbleObject* b = addBubble(pieces, 3);
    b->ShineBubble(true);
    EXPECT_TRUE(b->isBubbleShining());
    advance(0.3f + kFrame);
    EXPECT_TRUE(b->getShine()->isVisible());
    // The shine starts from its resting 170 and is fully opaque after the 0.3 s fade.
    EXPECT_EQ(b->getShine()->getOpacity(), 255);
    const float turned = b->getRotation() + b->getShine()->getRotation();
    advance(1.f);
    EXPECT_NE(b->getShine()->getRotation(), turned) << "the shine turns";
    const float off = b->ShineBubble(false);
    EXPECT_NEAR(off, 0.5f, 1e-5f);
    // The flag changes with the call, while the picture stays visible until the 0.5 s fade has
    // ended. The flag tells what was asked for, not what is on screen.
    EXPECT_FALSE(b->isBubbleShining());
    advance(off + kFrame);
    EXPECT_FALSE(b->getShine()->isVisible());

    BubbleObject* locked = addBubble(pieces, 3);
    locked->LockBubble(0, 1);
    // A result of 0 means that the call was refused: there is nothing to wait for, and neither the
    // flag nor the picture changes.
    EXPECT_EQ(locked->ShineBubble(true), 0.f);
    advance(0.5f);
    EXPECT_FALSE(locked->isBubbleShining());
    EXPECT_FALSE(locked->getShine()->isVisible());

    // A lock ends a running shine.
    BubbleObject* shining = addBubble(pieces, 1);
    shining->ShineBubble(true);
    advance(0.5f);
    shining->LockBubble(0, 1);
    // LockBubble switches the shine off itself, so callers need not do it first, but the picture
    // still takes up to half a second to fade.
    EXPECT_FALSE(shining->isBubbleShining());
    advance(0.5f + kFrame);
    EXPECT_FALSE(shining->getShine()->isVisible());
    // The suppression flag is only stored.
    EXPECT_FALSE(shining->isShiningSuppressedForLock());
    shining->setSuppressBubbleShineForLock(true);
    EXPECT_TRUE(shining->isShiningSuppressedForLock());
}

TEST_F(BubbleTest, LocksAppearAfterTheirDelayAndLoseOneLevelPerUnlock) {
    BubbleObject* b = addBubble(pieces, 2);
    EXPECT_NEAR(b->LockBubble(0.2f, 2), 0.75f, 1e-5f);
    // The lock is created and attached during the call and merely hidden until its delay is over,
    // so the bubble counts as locked from the start.
    ASSERT_NE(b->getLock(), nullptr);
    EXPECT_TRUE(b->isBubbleLocked());
    EXPECT_EQ(b->getChildByTag(BubbleObject::kLockTag), b->getLock());
    EXPECT_EQ(b->getLock()->getLocalZOrder(), 10);
    EXPECT_EQ(b->getLock()->getLockLevel(), 2);
    // A lock has four pieces for each level, which makes 8 here and 4 after the first unlock.
    EXPECT_EQ(b->getLock()->getNumberOfPieces(), 8);
    EXPECT_NEAR(b->getLock()->getScale(), 0.009f * tile(), 1e-4f);
    advance(0.15f);
    EXPECT_FALSE(b->getLock()->isVisible());
    advance(0.6f + kFrame);
    EXPECT_TRUE(b->getLock()->isVisible());
    EXPECT_EQ(b->getLock()->getOpacity(), 255);
    EXPECT_NEAR(b->getLock()->getScale(), 0.009f * tile(), 1e-3f);

    // Already locked: nothing changes.
    BubbleLock* first = b->getLock();
    // A second lock request returns 0 and changes neither the lock nor its level, so it cannot be
    // used to raise or lower the level.
    EXPECT_EQ(b->LockBubble(0, 1), 0.f);
    EXPECT_EQ(b->getLock(), first);
    EXPECT_EQ(first->getLockLevel(), 2);

    const float creatureScale = b->getCreature()->getScale();
    EXPECT_NEAR(b->UnlockBubble(0.1f), 0.7f, 1e-5f);
    EXPECT_TRUE(b->isBubbleLocked()) << "a level-2 lock drops to level 1";
    // The unlock waits 0.1 s and wobbles for 0.6 s, so the layer leaves at 0.1 + 0.6 - 0.15 = 0.55
    // s. The level is read at 0.5 s, still 2, and again just after 0.6 s, then 1.
    advance(0.5f);
    EXPECT_EQ(first->getLockLevel(), 2) << "the layer flies 0.15 s before the wobble ends";
    advance(0.1f + kFrame);
    EXPECT_EQ(first->getLockLevel(), 1);
    EXPECT_EQ(first->getNumberOfPieces(), 4);
    EXPECT_EQ(played("Sounds/BubbleUnlock.wav"), 1);
    // By now the whole 0.7 s have passed, and the creature has to be back at the scale and angle
    // it had before the wobble.
    advance(0.1f + kFrame);
    EXPECT_NEAR(b->getCreature()->getScale(), creatureScale, 1e-4f);
    EXPECT_NEAR(b->getCreature()->getRotation(), 0.f, 1e-3f);

    EXPECT_NEAR(b->UnlockBubble(0), 0.6f, 1e-5f);
    EXPECT_FALSE(b->isBubbleLocked()) << "the last level clears the lock at once";
    advance(0.6f + kFrame);
    // The lock object still reports level 1 after its last pieces have gone. Whether a bubble is
    // locked must be asked of the bubble, not read from this level.
    EXPECT_EQ(first->getLockLevel(), 1);
    EXPECT_EQ(first->getNumberOfPieces(), 0);
    EXPECT_EQ(played("Sounds/BubbleUnlock.wav"), 2);
    // Thrown pieces no longer count as pieces of the lock but remain its children while they fly,
    // so they need this extra time to disappear.
    advance(1.1f);
    EXPECT_EQ(first->getChildrenCount(), 0u) << "the thrown pieces removed themselves";
    EXPECT_EQ(first->getParent(), b) << "the empty lock stays on its bubble";
}

// The stretched flag marks overlays that are fitted to a square on both axes; the others keep the
// proportions of their frame.
struct UpgradeCase {
    int type;
    const char* frame;
    float rotation;
    bool stretched;
};

// Types 2 and 3 share one frame and differ only in its turn of 90 degrees.
const UpgradeCase kUpgrades[] = {
    {2, "Stripes.png", 90, true},   {3, "Stripes.png", 0, true},    {4, "cross.png", 0, false},
    {5, "Spiral.png", 0, false},    {6, "TwistedStar.png", 0, false},
};

TEST_F(BubbleTest, UpgradesAddTheOverlayOfTheirType) {
    for (const UpgradeCase& c : kUpgrades) {
        SCOPED_TRACE(c.type);
        BubbleObject* b = addBubble(pieces, 1);
        // The count runs on through the loop, so each round compares with the number it started
        // from.
        const int soundsBefore = played("Sounds/BubbleUpgrade.wav");
        EXPECT_NEAR(b->UpgradeBubble(c.type), 0.8f, 1e-5f);
        EXPECT_EQ(played("Sounds/BubbleUpgrade.wav"), soundsBefore + 1);
        EXPECT_EQ(b->getBubbleType(), c.type);
        EXPECT_EQ(b->getCreature()->getOpacity(), 100);
        Sprite* overlay = b->getOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(showsFrame(overlay, c.frame));
        EXPECT_EQ(overlay->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(overlay->getRotation(), c.rotation);
        const Size size = overlay->getContentSize();
        EXPECT_NEAR(size.width * overlay->getScaleX(), 0.8f * tile(), 1e-3f);
        // Take a frame of 50 by 100 and a tile of 80, so a target of 64. Stretched, it gets the
        // scales 1.28 and 0.64; otherwise it gets 1.28 on both axes and is 128 high.
        if (c.stretched) {
            EXPECT_NEAR(size.height * overlay->getScaleY(), 0.8f * tile(), 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(overlay->getScaleX(), overlay->getScaleY());
        }
        // The overlay exists from the call on but stays hidden at 0.35 s, and is fully opaque
        // shortly after 0.45 s. A non-null overlay is therefore no sign that it can be seen.
        advance(0.35f);
        EXPECT_FALSE(overlay->isVisible());
        advance(0.1f + kFrame);
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(overlay->getOpacity(), 255);
        advance(0.4f);
        EXPECT_FLOAT_EQ(b->getScale(), 1.f);
        EXPECT_FLOAT_EQ(b->getMainPicture()->getScale(), b->getBaseScale());
        b->removeFromParent();
    }
}

TEST_F(BubbleTest, UpgradingASpecialBubbleReplacesItsOverlay) {
    BubbleObject* b = addBubble(pieces, 2);
    b->UpgradeBubble(2);
    advance(0.9f);
    b->UpgradeBubble(5);
    int overlays = 0;
    // Counts by tag, because getOverlay would show the new overlay even if the old one were still
    // attached.
    for (Node* child : b->getChildren()) overlays += child->getTag() == BubbleObject::kOverlayTag;
    EXPECT_EQ(overlays, 1);
    EXPECT_TRUE(showsFrame(b->getOverlay(), "Spiral.png"));
    // An unknown type adds no overlay.
    BubbleObject* plain = addBubble(pieces, 2);
    // The animation and its 0.8 s are the same as for a known type, so the duration does not tell
    // whether an overlay was added.
    EXPECT_NEAR(plain->UpgradeBubble(9), 0.8f, 1e-5f);
    EXPECT_EQ(plain->getOverlay(), nullptr);
}

TEST_F(BubbleTest, ExplodingSpecialsThrobAfterTheirDelay) {
    for (int type = 2; type <= 6; ++type) {
        SCOPED_TRACE(type);
        BubbleObject* b = addBubble(pieces, 4);
        b->UpgradeBubble(type);
        // Waits until the 0.8 s upgrade is over, so the scale and turn noted next are resting
        // values.
        advance(0.9f);
        const float overlayScale = b->getOverlay()->getScaleX();
        const float overlayTurn = b->getOverlay()->getRotation();
        EXPECT_NEAR(b->activateBubbleForExplodingSpecial(0.5f), 0.8f, 1e-5f);
        // The mark is set by the call itself, before the delay has passed and before anything
        // moves.
        EXPECT_TRUE(b->isBubbleActivatedBubbleForExplodingSpecial());
        advance(0.45f);
        EXPECT_FLOAT_EQ(b->getOverlay()->getScaleX(), overlayScale);
        EXPECT_FLOAT_EQ(b->getOverlay()->getRotation(), overlayTurn);
        advance(0.15f);
        // The throb depends on the type: the overlays of types 2 to 4 swell, while those of 5 and
        // 6 turn instead.
        if (type <= 4) {
            EXPECT_GT(b->getOverlay()->getScaleX(), overlayScale * 1.01f);
        } else {
            EXPECT_NE(b->getOverlay()->getRotation(), overlayTurn);
        }
        // The main picture swells along with the overlay only for types 2 and 3; for 4 to 6 it
        // keeps its base scale.
        if (type <= 3) {
            EXPECT_GT(b->getMainPicture()->getScale(), b->getBaseScale() * 1.01f);
        } else {
            EXPECT_FLOAT_EQ(b->getMainPicture()->getScale(), b->getBaseScale());
        }
        b->removeFromParent();
    }
}

TEST_F(BubbleTest, TheCreatureDancesAfterItsFirstWaitAndComesBackToRest) {
    // The copy has to be taken before the bubble is created, because creation draws from the same
    // stream. It predicts the draw without using it up.
    Random next = peekCosmetic();
    // A draw of 250 gives 3 + 25 = 28 s. The wait ranges from 3 s to 102.9 s, so bubbles created
    // together do not all dance at once.
    const float firstDance = 3.f + float(next.mod(1000)) * 0.1f;
    BubbleObject* b = addBubble(pieces, 3);
    Sprite* creature = b->getCreature();
    advance(firstDance - 0.05f);
    EXPECT_EQ(creature->getNumberOfRunningActions(), 0u);
    advance(0.1f);
    EXPECT_EQ(creature->getNumberOfRunningActions(), 1u);
    advance(0.1f);
    EXPECT_NE(creature->getRotation(), 0.f);
    advance(1.6f);
    // About 1.75 s after its start the dance has ended, with the creature back at its rest angle
    // and position.
    EXPECT_EQ(creature->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(creature->getRotation(), 0.f, 1e-3f);
    EXPECT_NEAR(creature->getPosition().length(), 0.f, 1e-2f);
    // The next dance comes 100 s later.
    advance(98.1f);
    // 1.75 + 98.1 is about 99.85 s after the first dance began, just short of the next one; the
    // 0.3 s that follow step over the 100 s mark.
    EXPECT_EQ(creature->getNumberOfRunningActions(), 0u);
    advance(0.3f);
    EXPECT_EQ(creature->getNumberOfRunningActions(), 1u);
}

} // namespace

namespace {

TEST_F(BubbleTest, ABubbleFreedOnceCanBeLockedAgain) {
    BubbleObject* b = addBubble(pieces, 4);
    b->LockBubble(0, 1);
    // The reference keeps the spent lock alive after the bubble drops it. It also stops the new
    // lock from being given the same address, which would make the comparison below meaningless.
    RefPtr<BubbleLock> first(b->getLock());
    b->UnlockBubble(0);
    EXPECT_FALSE(b->isBubbleLocked());
    advance(2.f);
    // The empty lock still attached does not block a new one: the result is 0.1 + 0.55 s and not
    // the 0 of a refused call.
    EXPECT_NEAR(b->LockBubble(0.1f, 2), 0.65f, 1e-5f);
    EXPECT_TRUE(b->isBubbleLocked());
    ASSERT_NE(b->getLock(), first.get());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(b->getChildByTag(BubbleObject::kLockTag), b->getLock());
    EXPECT_EQ(b->getLock()->getLockLevel(), 2);
    int locks = 0;
    // Counts by class and not by tag, so a leftover lock would be found even if it no longer
    // carried the lock tag.
    for (Node* child : b->getChildren()) locks += dynamic_cast<BubbleLock*>(child) != nullptr;
    EXPECT_EQ(locks, 1) << "the empty lock made way for the new one";
}

} // namespace
