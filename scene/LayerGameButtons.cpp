/*
 * Runs the fold-out menu of the game screen, turning touches and the back key into button actions.
 * init builds the bar through FoldOutMenu, puts the toggle and the bar buttons into one group and
 * attaches the listeners. Touches go to the group with a phase of 0, 1 or 2, and the id it returns
 * on release picks the action in onTouchEnded. goUp and goDown keep open_ and the shop's active
 * state in step, so changes to the bar should go through them.
 */
#include "scene/LayerGameButtons.h"

#include "app/GameManager.h"
#include "menus/LayerInfoGame.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "scene/GameScene.h"
#include "scene/LayerQuitGame.h"
#include "scene/LayerSpecialButtons.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

using namespace platform;

namespace {

// Seconds the closing bar takes to sink below the screen edge.
constexpr float kCloseSeconds = 0.9f;

} // namespace

LayerGameButtons::LayerGameButtons() : group_(std::make_unique<GameButtonGroup>()) {}

LayerGameButtons* LayerGameButtons::create() { return makeAutoreleased<LayerGameButtons>(); }

// The listener callbacks capture this, so they must be gone before the object is. The pointers are
// null when init gave up before creating them.
LayerGameButtons::~LayerGameButtons() {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    if (touchListener_) input->removeEventListener(touchListener_.get());
    if (keyListener_) input->removeEventListener(keyListener_.get());
}

bool LayerGameButtons::init() {
    if (!Layer::init()) return false;
    const float unit = 0.13f * GameManager::getInstance()->getVisibleSize().width;
    // The two lists pair up by position, and the same position indexes menu_.buttons: 1 is sound
    // and 2 is music in the mute calls here and in onTouchEnded. Reordering them means changing
    // those indices too.
    const char* const pictures[4] = {"buttons/back.png", "buttons/sound.png", "buttons/music.png", "buttons/question.png"};
    const int ids[4] = {kQuit, kSound, kMusic, kGoals};
    if (!FoldOutMenu::buildBottomBar(this, 3, 2, unit, "buttons/popup.png", kToggle, pictures, ids, menu_)) return false;
    FoldOutMenu::showMuteState(menu_.buttons[1], menu_.buttons[2]);
    group_->addButton(menu_.toggle);
    for (GameButton* b : menu_.buttons) group_->addButton(b);
    // The tag repeats the id, so a dump of the screen names each button.
    for (GameButton* b : group_->getButtons()) b->setTag(b->getClickableID());
    group_->reset();
    open_ = false;

    touchListener_ = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    touchListener_->setSwallowTouches(false);
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    keyListener_ = RefPtr<EventListenerKeyboard>(EventListenerKeyboard::create());
    keyListener_->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    input->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    input->addEventListenerWithSceneGraphPriority(keyListener_.get(), this);
    return true;
}

GameButton* LayerGameButtons::getButton(int id) const {
    for (GameButton* b : group_->getButtons())
        if (b->getClickableID() == id) return b;
    return nullptr;
}

// Claiming the touch is what brings the later move, end and cancel events here, even when no
// button was hit.
bool LayerGameButtons::onTouchBegan(Touch* touch, Event* event) {
    group_->handleTouch(touch, event, 0);
    return true;
}

void LayerGameButtons::onTouchMoved(Touch* touch, Event* event) { group_->handleTouch(touch, event, 1); }

void LayerGameButtons::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() == 0) group_->cancelClicked();
}

// Only the first finger (id 0) can trigger an action. Sound and music leave the bar open so both
// can be switched in a row; an id without a case, such as a release beside the buttons, closes an
// open bar.
void LayerGameButtons::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != 0) return;
    const int id = group_->handleTouch(touch, event, 2);
    switch (id) {
    case kToggle:
        if (open_)
            goDown();
        else
            goUp();
        break;
    case kQuit:
        // The bar closes even when the quit window refuses to show.
        showQuitWindow();
        if (open_) goDown();
        break;
    case kSound: FoldOutMenu::toggleSoundEffects(menu_.buttons[1], menu_.buttons[2]); break;
    case kMusic: FoldOutMenu::toggleMusic(menu_.buttons[1], menu_.buttons[2]); break;
    case kGoals:
        if (infoWindow_) infoWindow_->showTheWindow();
        if (open_) goDown();
        break;
    default:
        if (open_) goDown();
        break;
    }
}

void LayerGameButtons::onKeyReleased(KeyCode key, Event* event) {
    if (key != KeyCode::Back || !isRunning()) return;
    // The key event is stopped only if the window really opened; otherwise other listeners can
    // still react to it.
    if (showQuitWindow() && event) event->stopPropagation();
    if (open_) goDown();
}

// A missing window, one already up, a missing game scene or an ended level all give false, and
// nothing changes.
bool LayerGameButtons::showQuitWindow() {
    if (!quitWindow_ || quitWindow_->isWindowShown()) return false;
    const GameScene* game = GameManager::getInstance()->getGameScenePointer();
    if (!game || game->isLevelEnded()) return false;
    quitWindow_->showTheWindow();
    return true;
}

void LayerGameButtons::goUp() {
    if (shop_) shop_->setActive(false);
    FoldOutMenu::turnToggle(menu_.toggleHolder, true);
    // The flag flips as the animation starts, not when it ends, so a tap on the toggle while the
    // bar is still moving reverses it.
    open_ = true;
    FoldOutMenu::unfold(menu_.buttons);
    FoldOutMenu::slideBar(menu_, true, kCloseSeconds);
}

// Has no check of its own, so callers test open_ first; on a closed bar it would still enable the
// shop and start the closing animation. Each folded button is hidden by the callback once its
// animation is done.
void LayerGameButtons::goDown() {
    if (shop_) shop_->setActive(true);
    FoldOutMenu::turnToggle(menu_.toggleHolder, false);
    open_ = false;
    FoldOutMenu::fold(menu_.buttons, true, [this](Node* n) { scaleDownDone(n); });
    FoldOutMenu::slideBar(menu_, false, kCloseSeconds);
}

void LayerGameButtons::scaleDownDone(Node* node) { FoldOutMenu::hideFolded(node); }
