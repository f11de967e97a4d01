/*
 * Plays a looped picture of one move: five bubbles in a line, a finger swiping past, a laser, and
 * the bubbles at places 1, 3 and 5 popping and coming back. Show fixes the centre, tile size,
 * direction and height first, because the later steps compute their positions from those fields.
 * It then starts the finger once, as an action that repeats itself, and three timers of the same
 * period, so the steps keep their offsets from loop to loop. Pop and reload meet through the node
 * tree: a bubble that has lost its parent counts as an empty place.
 */
#include "tutorial/BasicMoveNodeTutorial.h"

#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "scene/BubbleObject.h"
#include "scene/Laser.h"
#include "tutorial/TutorialPieces.h"

using namespace platform;

namespace {

const char* const kFont = "fonts/ubuntu_r.ttf";
// Colours along the row and along the column: places 1, 3 and 5 match.
const int kRowColours[5] = {1, 4, 1, 3, 1};
const int kColumnColours[5] = {2, 3, 2, 4, 2};
// The laser pictures of the two matching colours: blue for the row, green for the column.
constexpr int kRowLaser = 2;
constexpr int kColumnLaser = 4;
// The finger swipe's length in tiles, and its side offset as a share of the swipe.
constexpr float kSwipeTiles = 1.3f;
constexpr float kSideShare = 0.12f;
// The finger's tip in its picture, and its scale while it presses.
const Vec2 kFingerAnchor(0.45f, 0.78f);
constexpr float kFingerPressScale = 0.7f;
// The places that pop.
const int kMatching[3] = {1, 3, 5};

} // namespace

BasicMoveNodeTutorial* BasicMoveNodeTutorial::create() { return makeAutoreleased<BasicMoveNodeTutorial>(); }

bool BasicMoveNodeTutorial::init() {
    if (!Node::init()) return false;
    tutorial::loadSheets();
    return true;
}

// Everything is laid out around the node's origin in whole tiles, and the node's scale then brings
// it to the asked size. The panel is six tiles wide so that five bubbles one tile apart leave a
// tile from each end bubble's centre to the edge.
void BasicMoveNodeTutorial::Show(const Vec2& restingCentre, float size, bool horizontal, bool withPanel) {
    centre = restingCentre;
    unit = tutorial::tileWidth();
    width = 6 * unit;
    direction = horizontal ? kHorizontal : kVertical;
    height = (horizontal ? 3.5f : 6.f) * unit;

    if (withPanel) {
        // Starts one screen height above the resting place; BringInAction moves to the stored
        // centre, so the centre must be set before this.
        setPosition(centre.x, Director::getInstance()->getVisibleSize().height + centre.y);
        ShowDialogBoxBackground();
        ShowInstruction();
        BringInAction();
    } else {
        setPosition(centre);
    }
    // With 100-point tiles the width is 600, so a size of 300 gives scale 0.5. The check avoids
    // dividing by a zero tile width.
    if (width > 0) setScale(size / width);

    ShowInitialBubbles();
    InitLaser();

    // The finger presses around 1.2 s, when the laser lights, and reaches the end of its swipe at
    // 0.6 + 0.4 + 0.4 + 0.6 = 2.0 s, when the bubbles pop. Changing one start time or one duration
    // in SwipeFinger breaks that match.
    scheduleOnce([this](float dt) { ShowFingerSwipe(dt); }, kFingerStart, "finger");
    schedule([this](float dt) { ShowLaser(dt); }, kPeriod, kRepeats, kLaserStart, "laser");
    schedule([this](float dt) { ExplodeBubbles(dt); }, kPeriod, kRepeats, kExplodeStart, "explode");
    schedule([this](float dt) { ReloadExplodedBubbles(dt); }, kPeriod, kRepeats, kReloadStart, "reload");
}

void BasicMoveNodeTutorial::ShowDialogBoxBackground() {
    panel_ = tutorial::createPanel(Size(width, height));
    if (!panel_) return;
    panel_->setPosition(0, 0);
    addChild(panel_, kPanelZ);
}

void BasicMoveNodeTutorial::ShowInstruction() {
    instruction_ = Label::createWithTTF("Pop matching bubbles", kFont, 0.4f * unit, Size(width, height),
                                        TextHAlignment::CENTER, TextVAlignment::CENTER);
    instruction_->setTextColor(Color4B(0, 0, 0, 255));
    instruction_->setPosition(0, 0.35f * height);
    addChild(instruction_, kTextZ);
}

void BasicMoveNodeTutorial::BringInAction() {
    // The drop ends 0.3 + 0.4 = 0.7 s after Show, just after the finger first appears at 0.6 s.
    runAction(Sequence::create(DelayTime::create(0.3f), EaseBackOut::create(MoveTo::create(0.4f, centre))));
}

// Places count from 1, left to right or bottom to top. In a row of width 6 units, place 1 lies at
// -3 + 1 = -2 units, place 3 at 0 and place 5 at +2.
Vec2 BasicMoveNodeTutorial::placeOf(int place) const {
    if (direction == kVertical) return {0, -height / 2 + float(place) * unit};
    return {-width / 2 + float(place) * unit, 0};
}

int BasicMoveNodeTutorial::colourOf(int place) const {
    if (place < 1 || place > 5) return 0;
    return direction == kVertical ? kColumnColours[place - 1] : kRowColours[place - 1];
}

BubbleObject* BasicMoveNodeTutorial::getBubble(int place) const {
    if (place < 1 || place > 5) return nullptr;
    BubbleObject* bubble = bubbles[size_t(place - 1)].get();
    // The array keeps a reference to a popped bubble, so a non-null slot does not mean the bubble
    // is on show. The parent check tells the two apart, and the reload depends on it.
    return bubble && bubble->getParent() == this ? bubble : nullptr;
}

// The place must be 1 to 5, since it indexes the array unchecked here. Storing the new bubble
// releases the reference to the one that stood there before.
void BasicMoveNodeTutorial::addBubble(int place) {
    BubbleObject* bubble = BubbleObject::create(colourOf(place), 1);
    if (!bubble) return;
    bubble->setBubbleType(1);
    bubble->setPosition(placeOf(place));
    bubble->setUnActivatedPosition(placeOf(place));
    // The creature fades with its bubble when it pops.
    bubble->setCascadeOpacityEnabled(true);
    addChild(bubble, kBubbleZ);
    bubbles[size_t(place - 1)] = bubble;
}

void BasicMoveNodeTutorial::ShowInitialBubbles() {
    if (!knownDirection("Show Initial Bubbles")) return;
    for (int place = 1; place <= 5; ++place) addBubble(place);
}

void BasicMoveNodeTutorial::InitLaser() {
    if (!knownDirection("Init Laser")) return;
    laser = Laser::create(0.5f * unit, direction == kHorizontal ? kRowLaser : kColumnLaser, unit);
    if (!laser) return;
    // The beam starts at the first bubble; the last one is four tiles further on, which is the 4
    // that ShowLaser passes.
    laser->setPosition(placeOf(1));
    addChild(laser, kLaserZ);
}

bool BasicMoveNodeTutorial::knownDirection(const char* step) const {
    if (direction == kHorizontal || direction == kVertical) return true;
    log::print("%s function: Tutorial direction non known", step);
    return false;
}

void BasicMoveNodeTutorial::fingerPath(Vec2& from, Vec2& to, Vec2& side) const {
    from = placeOf(1);
    to = from + (direction == kHorizontal ? Vec2(kSwipeTiles * unit, 0) : Vec2(0, kSwipeTiles * unit));
    // Beside the path, a quarter turn counter-clockwise from the swipe.
    const Vec2 d = to - from;
    // For a row the swipe is (1.3, 0) tiles, so the side offset is (0, 0.156). SwipeFinger
    // subtracts it, which puts the waiting finger just below the row, or to the right of a column.
    // SwipeFinger repeats this formula, so change both together.
    side = Vec2(-d.y, d.x) * kSideShare;
}

float BasicMoveNodeTutorial::fingerScale(const Sprite* finger) const {
    const float w = finger ? finger->getContentSize().width : 0.f;
    // Makes the finger a fifth of the visible width before the node's own scale applies: a
    // 128-point picture on a 640-point screen gets 0.2 * 640 / 128 = 1. A missing or empty picture
    // falls back to 1 instead of dividing by zero.
    return w > 0 ? 0.2f * Director::getInstance()->getVisibleSize().width / w : 1.f;
}

Rect BasicMoveNodeTutorial::getShownBox() const {
    Rect box(placeOf(1) - Vec2(0.5f * unit, 0.5f * unit), Size(unit, unit));
    // Joining the tiles of places 1 and 5 covers the three between them as well, for either
    // direction.
    box = box.unionWith(Rect(placeOf(5) - Vec2(0.5f * unit, 0.5f * unit), Size(unit, unit)));
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("fingerpoint.png");
    if (!frame) return box;
    // The pressing finger (scaled down) hangs from its tip at both ends of the swipe.
    RefPtr<Sprite> finger(Sprite::createWithSpriteFrame(frame));
    const Size size = finger->getContentSize() * (fingerScale(finger.get()) * kFingerPressScale);
    Vec2 from, to, side;
    fingerPath(from, to, side);
    // The anchor is a share of the picture measured from its lower left, so subtracting it from
    // the tip gives the rectangle's origin.
    for (const Vec2& tip : {from, to})
        box = box.unionWith(Rect(tip - Vec2(kFingerAnchor.x * size.width, kFingerAnchor.y * size.height), size));
    return box;
}

void BasicMoveNodeTutorial::ShowFingerSwipe(float) {
    if (!knownDirection("Show Finger Swipe")) return;
    Vec2 from, to, side;
    fingerPath(from, to, side);
    SwipeFinger(from, to);
}

void BasicMoveNodeTutorial::SwipeFinger(const Vec2& from, const Vec2& to) {
    const Vec2 d = to - from;
    const Vec2 side = Vec2(-d.y, d.x) * kSideShare;
    // A second call replaces the running finger, so two never swipe at once.
    if (finger_) finger_->removeFromParent();
    finger_ = tutorial::createFinger();
    if (!finger_) return;
    finger_->setAnchorPoint(kFingerAnchor);
    finger_->setScale(fingerScale(finger_));
    finger_->setOpacity(kFingerOpacity);
    // The loop must begin where it ends. The moves go to fixed points, the scale goes by 0.7 and
    // back by 1 / 0.7, and the return trip runs hidden, so a repeat starts from the same place and
    // size.
    finger_->setPosition(from - side);
    addChild(finger_, kFingerZ, kFingerTag);
    // One loop takes the period of the laser, the pop and the reload: 0.4 + 0.4 + 0.6 + 0.4 + 0.4 + 0.4 + 0.7.
    finger_->runAction(RepeatForever::create(Sequence::create(
        Spawn::create(MoveTo::create(0.4f, from), ScaleBy::create(0.4f, kFingerPressScale)),
        tutorial::pressFinger(finger_), MoveTo::create(0.6f, to), tutorial::liftFinger(finger_),
        Spawn::create(MoveTo::create(0.4f, to - side), ScaleBy::create(0.4f, 1 / kFingerPressScale)),
        DelayTime::create(0.4f), Hide::create(), MoveTo::create(0.7f, from - side), platform::Show::create())));
}

void BasicMoveNodeTutorial::ShowLaser(float) {
    if (!knownDirection("Show Laser") || !laser) return;
    if (direction == kHorizontal) {
        laser->showLaser(4, 0, 0, 0);
        laser->activate(4);
    } else {
        laser->showLaser(0, 0, 4, 0);
        laser->activate(1);
    }
}

void BasicMoveNodeTutorial::ExplodeBubbles(float) {
    if (!knownDirection("Explode Bubbles")) return;
    for (int place : kMatching) {
        BubbleObject* bubble = getBubble(place);
        // Skips an empty place and a bubble already on its way out, which would otherwise get a
        // second removal.
        if (!bubble || bubble->isBeingRemoved()) continue;
        bubble->BasicMoveTutorialRemoveBubble(0.1f);
        // The bubble leaves the node after 0.2 + 0.4 = 0.6 s. The reload comes 1.6 s after the
        // pop, so the place is empty by then; a longer fade than that would make the reload pass
        // it over.
        bubble->runAction(Sequence::create(DelayTime::create(0.2f), FadeOut::create(0.4f), RemoveSelf::create()));
    }
    if (laser) laser->deactivate();
}

void BasicMoveNodeTutorial::ReloadExplodedBubbles(float) {
    if (!knownDirection("Reload Exploded Bubbles")) return;
    for (int place : kMatching) {
        // A bubble that is still there (the pop was skipped) stays; only the empty places fill.
        if (getBubble(place)) continue;
        addBubble(place);
    }
}

void BasicMoveNodeTutorial::ShowTouchToBeginText() {
    // Calling this again swaps the line instead of stacking a second one. It needs Show first,
    // because the font size and position come from the tile size and height.
    if (touchText_) touchText_->removeFromParent();
    touchText_ = Label::createWithTTF("Touch anywhere to continue", kFont, 0.4f * unit, Size(width, 0.8f * unit),
                                      TextHAlignment::CENTER, TextVAlignment::CENTER);
    touchText_->setTextColor(Color4B(255, 0, 0, 255));
    touchText_->setPosition(0, -0.35f * height);
    addChild(touchText_, kTextZ);
}

void BasicMoveNodeTutorial::Remove() {
    // Stopping the timers first keeps new bubbles and lasers from appearing while the node flies
    // off. The finger's loop is an action on the finger itself, so it goes on until the node is
    // removed.
    unscheduleAllCallbacks();
    const float up = Director::getInstance()->getVisibleSize().height;
    runAction(Sequence::create(EaseBackIn::create(MoveBy::create(0.8f, Vec2(0, up))), RemoveSelf::create()));
}
