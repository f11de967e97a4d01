/*
 * Checks the lesson dialog box on a clock that the tests move by hand, and ends with a shop lesson
 * that finds no shop. The box tests go through pop(), which hangs a fresh box on the scene and
 * drops it over a rectangle; they then call the box's drawing methods and read the resulting
 * children back by getter, tag and position. Children are placed in the box's own coordinates,
 * which match the screen's only once the box rests at 0,0. Checks in screen coordinates therefore
 * advance the clock past the drop first, while checks inside the box need no wait.
 */
#include "TutorialFixture.h"

#include "platform/nodes/Label.h"
#include "platform/nodes/Scale9Sprite.h"
#include "tutorial/TutorialInfoDialogBox.h"

using namespace platform;

namespace {

// Both pointers follow the latest pop() and own nothing: the holder belongs to the scene and the
// box to the holder, so they are good only as long as those parents keep them.
struct DialogBoxTest : TutorialTest {
    TutorialInfoDialogBox* box = nullptr;
    Node* holder = nullptr;

    // A box in a holder at the origin, popped out over r after delay seconds.
    TutorialInfoDialogBox* pop(const Rect& r, float delay) {
        holder = Node::create();
        scene->addChild(holder, 1);
        box = TutorialInfoDialogBox::create();
        holder->addChild(box);
        box->PopDialogBoxOut(r, delay);
        return box;
    }
    // The box rectangle of the lessons: 0.65 x 0.2 of the screen width, centred.
    static Rect centred() {
        const Size s = screen();
        // Both sizes come from the width, so the shape is the same on tall and squat screens. The
        // left edge is (1 - 0.65) / 2 = 0.175 of the width. On 640 x 1136 this gives x 112, y 568
        // - 64 = 504, width 416 and height 128.
        return Rect(0.175f * s.width, s.height / 2 - 0.1f * s.width, 0.65f * s.width, 0.2f * s.width);
    }
};

TEST_F(DialogBoxTest, DropsInAfterItsDelay) {
    pop(centred(), 0.5f);
    EXPECT_EQ(box->getPosition(), Vec2(0, screen().height));
    // The steps add up: 0.45 s is inside the 0.5 s delay, 0.55 s is just into the fall, 0.75 s
    // catches the overshoot below zero, and 0.95 s finds the box at rest. A change to the delay or
    // the drop time moves all four samples.
    advance(0.45f);
    EXPECT_EQ(box->getPosition(), Vec2(0, screen().height)) << "still waiting";
    advance(0.1f);
    EXPECT_LT(box->getPositionY(), screen().height) << "falling";
    EXPECT_GT(box->getPositionY(), 0.f);
    advance(0.2f);
    EXPECT_LT(box->getPositionY(), 0.f) << "a small overshoot past the resting place";
    advance(0.2f);
    EXPECT_NEAR(box->getPositionX(), 0.f, 1e-4f);
    EXPECT_NEAR(box->getPositionY(), 0.f, 1e-3f);
    // What is added later falls with the box: it sits on the rectangle only once the box is down.
    box->ShowTheFishAtCorner(TutorialInfoDialogBox::kTopLeft, 50, TutorialInfoDialogBox::kHappy);
    EXPECT_NEAR(box->getMascot()->convertToWorldSpaceAR({0, 0}).y, centred().getMaxY(), 1e-3f);
}

TEST_F(DialogBoxTest, PopsAgainFromAboveTheScreen) {
    pop(centred(), 0);
    advance(0.5f);
    // The first drop must be over here; otherwise the next position check could pass without the
    // second call having moved the box.
    ASSERT_NEAR(box->getPositionY(), 0.f, 1e-3f);
    box->PopDialogBoxOut(Rect(10, 10, 200, 100), 0.1f);
    // No time has passed since the call, so the jump back to the top has to happen inside
    // PopDialogBoxOut itself, not when its delay ends.
    EXPECT_EQ(box->getPosition(), Vec2(0, screen().height));
    ASSERT_EQ(box->getChildrenCount(), 1u) << "one panel, the new one";
    advance(0.6f);
    EXPECT_NEAR(box->getPositionY(), 0.f, 1e-3f);
}

// The panel covers the rectangle on every screen, with borders that grow with the tile.
TEST_F(DialogBoxTest, PanelIsNinePartsSizedFromTheRectangle) {
    const struct {
        float width, height;
    } screens[] = {{540, 960}, {640, 1136}, {768, 1024}, {320, 480}};
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        build(s.width, s.height);
        // The height is taken from the screen width too. On 540 x 960 the rectangle is 54, 288,
        // 324 x 91.8.
        const Rect r(0.1f * s.width, 0.3f * s.height, 0.6f * s.width, 0.17f * s.width);
        pop(r, 0);
        advance(0.5f);
        Scale9Sprite* panel = box->getPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(box->getChildByTag(TutorialInfoDialogBox::kPanelTag), panel);
        EXPECT_EQ(panel->getLocalZOrder(), 0);
        EXPECT_EQ(panel->getCapInsets(), Rect(23, 23, 184, 184));
        EXPECT_TRUE(panel->getSpriteFrame() ==
                    SpriteFrameCache::getInstance()->getSpriteFrameByName("TutorialDialogBox.png"));
        // The panel is laid out at 1/k of the rectangle and then scaled by k, so the two cancel
        // out while the fixed 23-unit insets are drawn k times as large. With a tile of 68.5, k is
        // 0.5 and a 324-wide rectangle needs a content width of 648.
        const float k = tile() / 137.f;
        EXPECT_FLOAT_EQ(panel->getScaleX(), k);
        EXPECT_FLOAT_EQ(panel->getScaleY(), k);
        EXPECT_NEAR(panel->getContentSize().width, r.size.width / k, 1e-2f);
        EXPECT_NEAR(panel->getContentSize().height, r.size.height / k, 1e-2f);
        // Measured on the screen, so this also depends on the box having come to rest.
        const Rect shown = screenBox(panel);
        EXPECT_NEAR(shown.getMinX(), r.getMinX(), 1e-2f);
        EXPECT_NEAR(shown.getMinY(), r.getMinY(), 1e-2f);
        EXPECT_NEAR(shown.size.width, r.size.width, 1e-2f);
        EXPECT_NEAR(shown.size.height, r.size.height, 1e-2f);
    }
}

TEST_F(DialogBoxTest, FadingTheBoxFadesWhatIsOnIt) {
    pop(centred(), 0);
    box->ShowTheFish({100, 100}, 80, TutorialInfoDialogBox::kHappy);
    box->WriteInstructionText("Tap this!", TutorialInfoDialogBox::kAlignTop);
    box->setOpacity(100);
    EXPECT_EQ(box->getMascot()->getDisplayedOpacity(), 100);
    EXPECT_EQ(box->getPanel()->getDisplayedOpacity(), 100);
    EXPECT_EQ(box->getInstruction()->getDisplayedOpacity(), 100);
}

// The mascot faces the middle of the screen: turned round on the left half, as drawn on the right.
TEST_F(DialogBoxTest, MascotIsMirroredOnTheLeftHalfOnly) {
    pop(centred(), 0);
    // The two middle cases sit on either side of the boundary: half - 1 is still mirrored, half
    // itself is not. On a 640-wide screen the four x values are 32, 319, 320 and 576.
    const float half = screen().width / 2;
    const struct {
        float x;
        int mood;
        const char* frame;
        bool mirrored;
    } cases[] = {{0.1f * half, 1, "MascotHappy.png", true},  {half - 1, 2, "MascotShocked.png", true},
                 {half, 1, "MascotHappy.png", false},        {1.8f * half, 2, "MascotShocked.png", false}};
    // One box serves all the cases, so each call after the first has an old mascot to replace; the
    // count after the loop relies on that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        box->ShowTheFish({c.x, 300}, 0.2f * screen().width, c.mood);
        Sprite* mascot = box->getMascot();
        ASSERT_NE(mascot, nullptr);
        EXPECT_EQ(box->getChildByTag(TutorialInfoDialogBox::kMascotTag), mascot);
        EXPECT_EQ(mascot->getLocalZOrder(), 2);
        EXPECT_TRUE(showsFrame(mascot, c.frame));
        EXPECT_EQ(mascot->isFlippedX(), c.mirrored);
        EXPECT_FALSE(mascot->isFlippedY());
        EXPECT_EQ(mascot->getPosition(), Vec2(c.x, 300));
        // The size argument is the drawn width, whatever the frame's own width is; the equal
        // scales below keep the picture's proportions.
        EXPECT_NEAR(mascot->getContentSize().width * mascot->getScaleX(), 0.2f * screen().width, 1e-3f);
        EXPECT_FLOAT_EQ(mascot->getScaleX(), mascot->getScaleY());
    }
    int mascots = 0;
    // The comparison adds 1 for a match and 0 otherwise. Looking up by tag alone would not reveal
    // a leftover second mascot.
    for (Node* child : box->getChildren()) mascots += child->getTag() == TutorialInfoDialogBox::kMascotTag;
    EXPECT_EQ(mascots, 1) << "a new mascot replaces the old one";
}

TEST_F(DialogBoxTest, MascotSitsOnTheCornerAsked) {
    // y grows upwards, so the top corners use getMaxY(). The left corners lie at 0.175 of the
    // screen width and the right ones at 0.825, which puts them on different sides of the
    // mirroring boundary.
    const Rect r = centred();
    pop(r, 0);
    const struct {
        TutorialInfoDialogBox::Corner corner;
        Vec2 at;
    } cases[] = {{TutorialInfoDialogBox::kTopLeft, {r.getMinX(), r.getMaxY()}},
                 {TutorialInfoDialogBox::kTopRight, {r.getMaxX(), r.getMaxY()}},
                 {TutorialInfoDialogBox::kBottomLeft, {r.getMinX(), r.getMinY()}},
                 {TutorialInfoDialogBox::kBottomRight, {r.getMaxX(), r.getMinY()}}};
    for (const auto& c : cases) {
        box->ShowTheFishAtCorner(c.corner, 40, TutorialInfoDialogBox::kHappy);
        EXPECT_EQ(box->getMascot()->getPosition(), c.at);
        EXPECT_EQ(box->getMascot()->isFlippedX(), c.at.x < screen().width / 2);
    }
}

TEST_F(DialogBoxTest, InstructionHangsFromTheTopOfTheBox) {
    const Rect r = centred();
    pop(r, 0);
    for (int alignment : {0, 1}) {
        box->WriteInstructionText("Let me show you a trick!\nTap this!", alignment);
        Label* text = box->getInstruction();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(box->getChildByTag(TutorialInfoDialogBox::kInstructionTag), text);
        EXPECT_EQ(text->getString(), "Let me show you a trick!\nTap this!");
        EXPECT_EQ(text->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(text->getFontSize(), 0.32f * tile());
        EXPECT_EQ(text->getAnchorPoint(), Vec2(0.5f, 1.f));
        // With the anchor at the top middle, this position is the upper edge of the text block, so
        // the block hangs down from it. For a tile of 80 the font is 25.6 and the gap under the
        // box's top edge 5.12.
        EXPECT_EQ(text->getPosition(), Vec2(r.getMidX(), r.getMaxY() - 0.064f * tile()));
        EXPECT_EQ(text->getDimensions(), Size(0.85f * r.size.width, 0.8f * r.size.height));
        EXPECT_EQ(text->getHorizontalAlignment(), TextHAlignment::CENTER);
        // Alignment moves the words only within the block; the block's place and size are the same
        // for both values.
        EXPECT_EQ(text->getVerticalAlignment(), alignment ? TextVAlignment::CENTER : TextVAlignment::TOP);
        EXPECT_EQ(text->getTextColor(), Color4B(0, 0, 0, 255));
    }
    int texts = 0;
    for (Node* child : box->getChildren()) texts += child->getTag() == TutorialInfoDialogBox::kInstructionTag;
    EXPECT_EQ(texts, 1);
}

TEST_F(DialogBoxTest, FooterLineIsRedUnderTheText) {
    const Rect r = centred();
    pop(r, 0);
    const struct {
        // Lambdas without captures convert to plain function pointers, which lets the table hold
        // the two differently named calls.
        void (*write)(TutorialInfoDialogBox*);
        const char* text;
    } cases[] = {{[](TutorialInfoDialogBox* b) { b->WriteTouchToStartText(); }, "Touch anywhere to begin"},
                 {[](TutorialInfoDialogBox* b) { b->WriteTrtItText(); }, "Look and repeat!"}};
    for (const auto& c : cases) {
        c.write(box);
        Label* footer = box->getFooter();
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->getString(), c.text);
        EXPECT_EQ(footer->getTextColor(), Color4B(255, 0, 0, 255));
        EXPECT_FLOAT_EQ(footer->getFontSize(), 0.4f * tile());
        EXPECT_EQ(footer->getPosition(), Vec2(r.getMidX(), r.getMinY() + 0.6f * tile()));
        EXPECT_EQ(footer->getLocalZOrder(), 1);
        EXPECT_EQ(footer->getVerticalAlignment(), TextVAlignment::CENTER);
    }
    int footers = 0;
    for (Node* child : box->getChildren()) footers += child->getTag() == TutorialInfoDialogBox::kFooterTag;
    EXPECT_EQ(footers, 1) << "the second footer replaces the first";
}

TEST_F(DialogBoxTest, SpecialBubblePictureFillsMostOfTheWidth) {
    // Round numbers make the expected values easy to follow: the centre is 240, 350 and the
    // picture is 0.9 * 400 = 360 wide.
    const Rect r(40, 200, 400, 300);
    pop(r, 0);
    box->DrawSpecialBubbleInstructionTutorial();
    Sprite* picture = box->getSpecialBubblePicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(showsFrame(picture, "SpecialBubbleTutorial.png"));
    EXPECT_EQ(picture->getPosition(), Vec2(r.getMidX(), r.getMidY()));
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 0.9f * r.size.width, 1e-3f);
    // Level 2 is shared with the mascot, above the texts at 1 and the panel at 0.
    EXPECT_EQ(picture->getLocalZOrder(), 2);
}

} // namespace

#include "platform/core/EventDispatcher.h"
#include "tutorial/LayerUserSpecialCellTutorial.h"

namespace {

// Outside a game screen there is no shop to point at: the shop lesson goes instead of taking every
// touch for good.
TEST_F(TutorialTest, ShopLessonWithoutAShopGoesAway) {
    // The last check reads the lesson after it has left its parent, so the scene's hold on it is
    // not enough for this test.
    auto* lesson = keep(LayerUserSpecialCellTutorial::create());
    scene->addChild(lesson, LayerUserSpecialCellTutorial::kZOrder);
    ASSERT_NE(lesson->getListener(), nullptr);
    // Leaving has two stages: by 0.45 s the listener is gone and touches are free again, and by
    // 0.75 s the node itself is off the scene.
    advance(0.45f);
    EXPECT_EQ(lesson->getListener(), nullptr);
    EXPECT_EQ(lesson->getStep(), LayerUserSpecialCellTutorial::kNoStep);
    advance(0.3f);
    EXPECT_EQ(lesson->getParent(), nullptr);
}

} // namespace
