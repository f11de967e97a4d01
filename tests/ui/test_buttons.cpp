/*
 * Sends simulated fingers at buttons and checks which id each press and release yields. A typical
 * test adds buttons to a GroupOwner, resets its group and sends touches through the dispatcher;
 * the owner's listener hands them to the group and stores the answers in began and released, with
 * -1 meaning no button. An expected released list therefore has one entry per lifted finger,
 * misses included, in the order of the lifts. Several tests also let time pass to look at the
 * scale, colour, sound or idle wobble.
 */
#include "UiFixture.h"

#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"

namespace {

// GoogleTest builds a new fixture for each test, so the owner, its group and its two records start
// empty every time.
struct ButtonTest : UiTest {
    GroupOwner* owner = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        owner = GroupOwner::create();
        scene->addChild(owner);
    }
};

// An edge itself counts as outside: x = 110.5 hits while x = 110 misses, and the point (289.5,
// 334.5) still hits just inside the top right corner.
TEST_F(ButtonTest, HitTestIsStrictOnThePictureEdges) {
    // 360 x 140 picture at scale 0.5: 180 x 70 centred at (200, 300), so x in (110, 290), y in (265, 335).
    owner->add(7, {200, 300}, 180, false); // no wobble: the hit area follows the picture's scale
    // The tests that send touches reset the group after the last button is added and before the
    // first finger goes down.
    owner->group.reset();
    struct Case { float x, y; int id; };
    const Case cases[] = {{200, 300, 7}, {110.5f, 300, 7}, {289.5f, 334.5f, 7}, {110, 300, -1}, {290, 300, -1},
                          {200, 265, -1}, {200, 335, -1}, {100, 300, -1}};
    // Both records are cleared per case so that index 0 belongs to this tap. The wait at the end
    // lets the bounce of a hit finish, so the next case meets the button at its resting scale.
    for (const Case& c : cases) {
        owner->began.clear();
        owner->released.clear();
        Finger::tap(c.x, c.y);
        // A miss also records an entry, -1, so one tap gives exactly one release. The assertion
        // stops the test before index 0 is read from an empty list.
        ASSERT_EQ(owner->released.size(), 1u);
        EXPECT_EQ(owner->released[0], c.id) << c.x << "," << c.y;
        EXPECT_EQ(owner->began[0], c.id) << c.x << "," << c.y;
        settle(0.5f);
    }
}

// The buttons span x 110 to 290 and 130 to 310. At x = 210 both are hit and the one added first
// answers; once it is inactive the same point falls through to the second, and with both inactive
// to -1.
TEST_F(ButtonTest, FirstAddedOfOverlappingButtonsWinsAndInactiveOnesAreSkipped) {
    GameButton* first = owner->add(1, {200, 300});
    GameButton* second = owner->add(2, {220, 300});
    owner->group.reset();
    Finger::tap(210, 300);
    Finger::tap(300, 300); // only the second covers this point
    first->setActive(false);
    Finger::tap(210, 300);
    second->setActive(false);
    Finger::tap(210, 300);
    EXPECT_EQ(owner->released, (std::vector<int>{1, 2, 2, -1}));
}

// The press is lost when the finger passes the edge at x = 290, not when it lifts. Coming back
// over the button does not restore it, so the final release reports -1.
TEST_F(ButtonTest, SlidingOffSpringsBackAtOnceAndSlidingBackDoesNotPressAgain) {
    GameButton* b = owner->add(3, {200, 300});
    owner->group.reset();
    Finger::down(200, 300);
    EXPECT_EQ(owner->group.getPressedButton(), b);
    settle(0.5f);
    // The node rests at 180 / 360 = 0.5, and the pressed scale is a fraction of that resting
    // scale, not an absolute value.
    EXPECT_NEAR(b->getScale(), 0.5f * GameButton::kPressedFraction, 1e-4);
    Finger::move(400, 300);
    EXPECT_EQ(owner->group.getPressedButton(), nullptr);
    settle(0.5f);
    EXPECT_NEAR(b->getScale(), 0.5f, 1e-4) << "the button sprang back when the finger left it";
    Finger::move(200, 300);
    EXPECT_EQ(owner->group.getPressedButton(), nullptr);
    Finger::up(200, 300);
    EXPECT_EQ(owner->released, (std::vector<int>{-1}));
}

// Lifting after 0.05 s interrupts the press animation. The click must still count, and both scale
// and colour must return to their resting values.
TEST_F(ButtonTest, ReleaseDuringThePressBounceClicksAndSpringsBack) {
    GameButton* b = owner->add(4, {200, 300});
    owner->group.reset();
    Finger::down(200, 300);
    settle(0.05f);
    Finger::up(200, 300);
    EXPECT_EQ(owner->released, (std::vector<int>{4}));
    settle(0.6f);
    EXPECT_NEAR(b->getScale(), 0.5f, 1e-4);
    EXPECT_EQ(b->getSprite()->getColor(), platform::Color3B(255, 255, 255));
}

// The recorder is installed before the press, so a sound from either the press or the release
// would be counted; the total has to be one.
TEST_F(ButtonTest, PressDarkensAndPlaysTheClickOnce) {
    RecordingAudioEngine* rec = recordAudio();
    GameButton* b = owner->add(5, {200, 300});
    owner->group.reset();
    Finger::down(200, 300);
    settle(0.3f);
    EXPECT_EQ(b->getSprite()->getColor(), platform::Color3B(100, 100, 100));
    Finger::up(200, 300);
    settle(0.3f);
    EXPECT_EQ(effectTimes("Sounds/ButtonDown.wav").size(), 1u);
    (void)rec;
}

// Touches with id 1 still reach the listener, so their two lifts each record a -1. Finger 0 then
// finds its press intact and yields 6.
TEST_F(ButtonTest, SecondFingerNeverPressesOrReleases) {
    owner->add(6, {200, 300});
    owner->group.reset();
    Finger::down(200, 300, 1);
    EXPECT_EQ(owner->group.getPressedButton(), nullptr);
    Finger::up(200, 300, 1);
    // The first finger holds the button; a second finger's release elsewhere leaves it held.
    Finger::down(200, 300, 0);
    Finger::down(50, 50, 1);
    Finger::up(50, 50, 1);
    EXPECT_NE(owner->group.getPressedButton(), nullptr);
    Finger::up(200, 300, 0);
    EXPECT_EQ(owner->released, (std::vector<int>{-1, -1, 6}));
}

// Each tap aims at the place where the picture is or would be, so a miss comes from the clipping,
// the visibility or the missing scene and not from the position.
TEST_F(ButtonTest, HiddenAncestorsAndClippedAwayButtonsCannotBePressed) {
    // A viewport 200 x 100 whose bottom-left corner is at (100, 100), clipping a scrolled holder.
    auto* stencil = platform::DrawNode::create();
    stencil->drawSolidRect({0, 0}, {200, 100}, platform::Color4F(1, 1, 1, 1));
    auto* clip = platform::ClippingNode::create(stencil);
    clip->setPosition(100, 100);
    auto* holder = platform::Node::create();
    clip->addChild(holder);
    owner->addChild(clip);
    GameButton* b = GameButton::create("buttons/btn_ok.png", 9);
    b->fitWidth(100);
    b->setPosition(100, 50); // world (200, 150): inside the viewport
    holder->addChild(b);
    owner->group.addButton(b);
    owner->group.reset();
    Finger::tap(200, 150);
    // The picture is about 39 high at this width, so its lower edge lies near y = 211, above the
    // viewport's top at 200: no part of it shows.
    holder->setPositionY(80); // button centre at world y 230: outside the viewport
    Finger::tap(200, 230);
    holder->setPositionY(0);
    holder->setVisible(false);
    Finger::tap(200, 150);
    holder->setVisible(true);
    b->getSprite()->setVisible(false);
    Finger::tap(200, 150);
    b->getSprite()->setVisible(true);
    // Nothing here takes the button out of the group, so the group still knows it when the last
    // tap arrives.
    owner->removeChild(clip, false); // out of the running scene
    Finger::tap(200, 150);
    EXPECT_EQ(owner->released, (std::vector<int>{9, -1, -1, -1, -1}));
    owner->addChild(clip);
}

// Three ways to lose a click: the group is inactive for the whole tap, the press is cancelled
// before the lift, or the button is turned off while held. Each lift records -1.
TEST_F(ButtonTest, InactiveGroupIgnoresTouchesAndCancelSpringsBackWithoutClick) {
    GameButton* b = owner->add(8, {200, 300});
    owner->group.reset();
    owner->group.setActive(false);
    Finger::tap(200, 300);
    owner->group.setActive(true);
    Finger::down(200, 300);
    owner->group.cancelClicked();
    Finger::up(200, 300);
    // A button turned off while held does not click either.
    Finger::down(200, 300);
    b->setActive(false);
    Finger::up(200, 300);
    EXPECT_EQ(owner->released, (std::vector<int>{-1, -1, -1}));
}

TEST_F(ButtonTest, TextLabelKeepsItsFontSizeAndIsFoundByTag) {
    GameButton* b = owner->add(2, {200, 300}, 90); // scale 0.25
    platform::Label* label = b->AddTextToGameButton("Keep Going!", 44, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 10}, {4, -4});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(b->getTextLabel(), label);
    EXPECT_EQ(label->getTag(), GameButton::kTextLabelTag);
    // The label undoes the button's scale: 1 / 0.25 = 4, so the text appears at its own font size.
    // Its position is in picture units: 0.5 * 360 = 180, and 0.5 * 140 + 10 = 80.
    EXPECT_FLOAT_EQ(label->getScale(), 4.f);
    EXPECT_FLOAT_EQ(label->getPositionX(), 180.f);
    EXPECT_FLOAT_EQ(label->getPositionY(), 80.f);
    b->setTextOutline(platform::Color4B(0, 0, 0, 255), 5);
    EXPECT_EQ(label->getOutlineSize(), 5);
    b->setTextLabelColor(platform::Color4B(217, 0, 105, 255));
    EXPECT_EQ(label->getTextColor(), platform::Color4B(217, 0, 105, 255));
    EXPECT_TRUE(platform::FileUtils::getInstance()->getMissing().empty()) << missingList();
}

TEST_F(ButtonTest, IdleWobbleRunsOnThePictureOnlyWhenAsked) {
    GameButton* idle = owner->add(1, {100, 100});
    GameButton* still = owner->add(2, {300, 100}, 180, false);
    owner->group.reset();
    // The wobble is sampled at fixed moments, 0.7 s and 1.4 s after the start, so changing either
    // wait changes the expected scales.
    settle(0.7f);
    EXPECT_NEAR(idle->getSprite()->getScaleX(), 1.05f, 1e-3);
    EXPECT_FLOAT_EQ(still->getSprite()->getScaleX(), 1.f);
    // The press bounce on the node leaves the wobble on the picture running.
    Finger::down(100, 100);
    settle(0.7f);
    EXPECT_NEAR(idle->getSprite()->getScaleY(), 1.1f, 1e-3);
    Finger::up(100, 100);
}

} // namespace
