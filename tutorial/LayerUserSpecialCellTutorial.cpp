/*
 * Runs a two-step lesson as a layer that claims the touches and hands on those that start in one
 * small square. The first step sends them to the shop's button, the second turns them into a tap
 * on one board cell. The step field decides who receives a touch and is kNoStep during the waits
 * and fades, while touching marks an accepted touch that has not ended. Control passes by timers
 * and taps: init schedules the first step, a successful button tap retracts it and schedules the
 * second, and the bubble tap fades the layer out and removes it.
 */
#include "tutorial/LayerUserSpecialCellTutorial.h"

#include "board/GameKernel.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "scene/LayerSpecialButtons.h"
#include "tutorial/TutorialInfoDialogBox.h"
#include "tutorial/TutorialPieces.h"

using namespace platform;

namespace {

// The square of a side around a point.
Rect squareAround(const Vec2& centre, float side) {
    return Rect(centre.x - side / 2, centre.y - side / 2, side, side);
}

} // namespace

LayerUserSpecialCellTutorial* LayerUserSpecialCellTutorial::create() {
    return makeAutoreleased<LayerUserSpecialCellTutorial>();
}

bool LayerUserSpecialCellTutorial::init() {
    if (!Layer::init()) return false;
    tutorial::loadSheets();
    step = kNoStep;
    touching = false;
    // Fading the layer fades everything on it.
    setCascadeOpacityEnabled(true);
    listener_ = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    // Swallowing works together with onTouchBegan returning true: a claimed touch goes no further
    // than this layer.
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // A cancelled touch takes the same path as a finished one, so touching is cleared and the next
    // touch can be accepted.
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    scheduleOnce([this](float dt) { ShowTheFirstStep(dt); }, kFirstStepDelay, "first step");
    return true;
}

// The listener's callbacks hold a plain pointer to this layer, so the listener must not outlive
// it.
LayerUserSpecialCellTutorial::~LayerUserSpecialCellTutorial() { removeListener(); }

void LayerUserSpecialCellTutorial::removeListener() {
    // Runs twice in a normal lesson, from the last retract and from the destructor; the reset
    // below turns the second call into a no-op.
    if (!listener_) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    listener_.reset();
}

// Both squares share a centre in the layer's coordinates. With 100-point tiles the bright one is
// 130 wide and the accepting one 90, so a 20-point rim is lit but takes no tap.
void LayerUserSpecialCellTutorial::setRegions(const Vec2& centre) {
    const float t = tutorial::tileWidth();
    shownRegion = squareAround(centre, kShownSide * t);
    touchRegion = squareAround(centre, kTouchSide * t);
}

Vec2 LayerUserSpecialCellTutorial::pointOf(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

void LayerUserSpecialCellTutorial::CoverRegion(const Rect& region) { tutorial::coverRegion(this, region, kCoverZ); }

void LayerUserSpecialCellTutorial::ShowTheFirstStep(float) {
    const LayerSpecialButtons* shop = LayerSpecialButtons::pInstance;
    if (!shop) {
        // Without a shop there is nothing to tap: the lesson goes rather than hold every touch for good.
        log::print("__ The special bubble lesson finds no shop");
        RetractTheSeconeStep();
        return;
    }
    const Vec2 p = convertToNodeSpace(shop->GetLocationOfTutorialBubble());
    setRegions(p);
    CoverRegion(shownRegion);

    const Size vs = Director::getInstance()->getVisibleSize();
    tutorial::addArrow(this, p + Vec2(0, 0.08f * vs.height), 90, Vec2(0, 0.03f * vs.height), kArrowZ);

    dialog_ = TutorialInfoDialogBox::create();
    addChild(dialog_, kDialogZ);
    const Size box(0.65f * vs.width, 0.2f * vs.width);
    // The box must be popped out before the mascot and the text are added, as both are placed from
    // the rectangle stored here.
    dialog_->PopDialogBoxOut(Rect((vs.width - box.width) / 2, (vs.height - box.height) / 2, box.width, box.height), 0.5f);
    dialog_->ShowTheFishAtCorner(TutorialInfoDialogBox::kTopLeft, 0.2f * vs.width, TutorialInfoDialogBox::kHappy);
    dialog_->WriteInstructionText("Let me show you a trick!\nTap this!", TutorialInfoDialogBox::kAlignTop);

    // Until this fires the step is still kNoStep, so early touches are claimed but do nothing. The
    // box lands later, after 0.5 s of delay and its drop, so the button can be tapped before that.
    scheduleOnce([this](float dt) { ActivateTheTutorial(dt); }, kActivateDelay, "activate");
}

void LayerUserSpecialCellTutorial::ActivateTheTutorial(float) { step = kButtonStep; }

void LayerUserSpecialCellTutorial::RetractTheFirstStep() {
    // Clearing the step first keeps touches during the fade from reaching the shop again.
    step = kNoStep;
    // The box is a child that removes itself after the fade, so the plain pointer is dropped now,
    // before it can dangle.
    dialog_ = nullptr;
    // The children fade, not the layer, because the layer must stay to show the second step. They
    // are gone after 0.2 s, before the second step adds its own at 0.3 s.
    for (Node* child : getChildren())
        child->runAction(Sequence::create(FadeOut::create(kFadeSeconds), RemoveSelf::create()));
    scheduleOnce([this](float dt) { ShowTheSecondStep(dt); }, kSecondStepDelay, "second step");
}

void LayerUserSpecialCellTutorial::ShowTheSecondStep(float) {
    const Vec2 p = convertToNodeSpace(GameKernel::getInstance()->getPositionForCell(kCellRow, kCellColumn));
    setRegions(p);
    CoverRegion(shownRegion);

    const Size vs = Director::getInstance()->getVisibleSize();
    tutorial::addArrow(this, p - Vec2(0, 0.12f * vs.height), -90, Vec2(0, 0.03f * vs.height), kArrowZ);

    dialog_ = TutorialInfoDialogBox::create();
    addChild(dialog_, kDialogZ);
    const Size box(0.6f * vs.width, 0.17f * vs.width);
    // The panel's lower edge stands two tiles above the cell's centre. The bright square reaches
    // 0.65 tiles up, so 1.35 tiles stay free between them.
    const float bottom = p.y + 2 * tutorial::tileWidth();
    dialog_->PopDialogBoxOut(Rect((vs.width - box.width) / 2, bottom, box.width, box.height), 0.5f);
    dialog_->ShowTheFishAtCorner(TutorialInfoDialogBox::kBottomRight, 0.2f * vs.width, TutorialInfoDialogBox::kHappy);
    dialog_->WriteInstructionText("Now tap this bubble!", TutorialInfoDialogBox::kAlignTop);

    // Set last, once the regions hold the cell's square; from here a tap counts at once, without
    // the delay of the first step.
    step = kBubbleStep;
}

void LayerUserSpecialCellTutorial::RetractTheSeconeStep() {
    step = kNoStep;
    // Nothing is taken any more while the lesson fades.
    removeListener();
    // The layer itself fades here, and its children with it through the cascading opacity set in
    // init.
    runAction(Sequence::create(FadeOut::create(kFadeSeconds), RemoveSelf::create()));
}

bool LayerUserSpecialCellTutorial::onTouchBegan(Touch* touch, Event* event) {
    // Every touch is claimed, so nothing under the lesson receives it.
    if (touch->getId() != 0 || touching || step == kNoStep) return true;
    const Vec2 p = pointOf(touch);
    log::print("Touch began %f, %f", double(p.x), double(p.y));
    log::print("Tut step %d", step);
    if (!touchRegion.containsPoint(p)) return true;
    if (step == kButtonStep) {
        touching = true;
        if (LayerSpecialButtons* shop = LayerSpecialButtons::pInstance) shop->onTouchBegan(touch, event);
    } else if (step == kBubbleStep) {
        touching = true;
        // The square's centre is passed instead of the finger's point, so a touch near the rim
        // still counts as the middle of the cell.
        GameKernel::getInstance()->ProcessTouchBegin(Vec2(touchRegion.getMidX(), touchRegion.getMidY()));
    }
    return true;
}

void LayerUserSpecialCellTutorial::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getId() != 0 || !touching) return;
    const Vec2 p = pointOf(touch);
    log::print("Touch moved %f, %f", double(p.x), double(p.y));
    // Moves go on to the shop alone. In the bubble step they are dropped, so the board is not told
    // of a drag.
    if (step == kButtonStep)
        if (LayerSpecialButtons* shop = LayerSpecialButtons::pInstance) shop->onTouchMoved(touch, event);
}

void LayerUserSpecialCellTutorial::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != 0 || !touching) return;
    // Cleared before the early return below, so a vanished shop cannot leave the lesson refusing
    // further touches.
    touching = false;
    const Vec2 p = pointOf(touch);
    log::print("Touch ended %f, %f", double(p.x), double(p.y));
    if (step == kButtonStep) {
        LayerSpecialButtons* shop = LayerSpecialButtons::pInstance;
        if (!shop) return;
        shop->onTouchEnded(touch, event);
        // The shop handles the end of the touch first, because its activated state is read
        // afterwards. If the finger lifts outside the square or the shop is not activated, the
        // step stays and the player can try again.
        if (touchRegion.containsPoint(p) && shop->isActivated()) RetractTheFirstStep();
    } else if (step == kBubbleStep) {
        // The move cycle sees a tap without travel on the cell, wherever the finger lifted.
        GameKernel::getInstance()->ProcessTouchEnded(Vec2(touchRegion.getMidX(), touchRegion.getMidY()));
        RetractTheSeconeStep();
    }
}
