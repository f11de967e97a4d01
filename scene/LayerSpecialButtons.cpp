/*
 * Runs the shop of special bubbles as a request to the kernel that is paid on completion. A touch
 * passes through the button group to onTouchEnded, which checks the kernel's state and the
 * balance, marks the shop as waiting and hands the request over. The kernel answers through the
 * two hooks set in init, and either answer ends the waiting; completion charges the coins first.
 * waiting_ ties this together: it blocks a second request and lets one completion be charged once.
 */
#include "scene/LayerSpecialButtons.h"

#include <algorithm>
#include <string>

#include "app/GameManager.h"
#include "app/Player.h"
#include "board/GameKernel.h"
#include "board/SpecialShop.h"
#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "scene/GameScene.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

using namespace platform;

namespace {

// One shop button: its tag and picture, left to right.
struct Slot {
    int tag;
    const char* picture;
};
// The order here sets the places on the holder, while price and kind follow the tag. Moving a row
// therefore moves its button without changing what it sells.
constexpr Slot kSlots[5] = {{LayerSpecialButtons::kAreaBlast, "buttons/game/SPC_spiral.png"},
                            {LayerSpecialButtons::kHorizontal, "buttons/game/SPC_horz.png"},
                            {LayerSpecialButtons::kVertical, "buttons/game/SPC_vert.png"},
                            {LayerSpecialButtons::kCross, "buttons/game/SPC_cross.png"},
                            {LayerSpecialButtons::kColorKiller, "buttons/game/SPC_color_killer.png"}};
// Depth of the sparkle on its button and of the price tag.
constexpr int kSparkleZ = 1000;
constexpr int kPriceTagZ = 10;
// Screens taller than this ratio of height to width centre the holder and never slide it.
constexpr float kTallRatio = 1.7f;

} // namespace

LayerSpecialButtons* LayerSpecialButtons::pInstance = nullptr;

// Constructor and destructor are defined here because the header merely forward-declares
// GameButtonGroup, and unique_ptr needs the full type to destroy it.
LayerSpecialButtons::LayerSpecialButtons() : group_(std::make_unique<GameButtonGroup>()) {}

LayerSpecialButtons* LayerSpecialButtons::create() { return makeAutoreleased<LayerSpecialButtons>(); }

LayerSpecialButtons::~LayerSpecialButtons() {
    // The listener's callbacks capture this, so it has to go with the layer. It is still null when
    // init stopped early.
    if (listener_) Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    // A newer shop (the next game screen is built before this one goes) keeps the kernel's hooks.
    if (pInstance == this) {
        pInstance = nullptr;
        // The hooks capture this as well; replacing them with empty ones keeps the kernel from
        // calling a destroyed shop.
        GameKernel::setShopHooks({});
    }
}

int LayerSpecialButtons::priceOf(int tag) { return specialshop::priceOf(specialKindOf(tag)); }

// Tags 1 to 5 become kinds 2 to 6, so kCross (3) asks for kind 4. Other tags give 0, which
// onTouchEnded logs.
int LayerSpecialButtons::specialKindOf(int tag) { return tag >= kHorizontal && tag <= kColorKiller ? tag + 1 : 0; }

bool LayerSpecialButtons::init() {
    if (!Layer::init()) return false;
    GameManager* gm = GameManager::getInstance();
    const Size vs = gm->getVisibleSize();
    const int level = gm->getActiveLevel();
    free_ = level == kFreeLevel;
    const bool tall = vs.height / vs.width > kTallRatio;
    // Zero also serves as the mark for "does not slide", which setActive tests. A 1000 by 1500
    // screen has ratio 1.5 and gets 90; a 1000 by 1800 screen has ratio 1.8 and gets 0.
    slideOffset_ = tall ? 0 : 0.09f * vs.width;

    holder_ = Sprite::create("buttons/game/special_cell_holder.png");
    if (!holder_) return false;
    const Size hs = holder_->getContentSize();
    holder_->setScale(1.1f * vs.width / hs.width);
    if (tall) {
        holder_->setPosition(0.5f * vs.width, 0.3f * vs.width);
    } else {
        holder_->setAnchorPoint({0, 0.5f});
        holder_->setPosition(0.25f * vs.width, slideOffset_);
    }
    addChild(holder_, -1000);

    for (int k = 0; k < 5; ++k) {
        GameButton* b = createSpecialCellButton(kSlots[k].picture, priceOf(kSlots[k].tag), kSlots[k].tag);
        if (!b) return false;
        // Positions are shares of the unscaled holder, which is 1.1 screens wide. When not tall,
        // it starts at 0.25 of the screen, so the centres run from 0.25 + 1.1 * 0.1 = 0.36 to 0.25
        // + 1.1 * 0.6 = 0.91 of the screen width, and the holder's right end lies outside the
        // screen.
        const float x = tall ? 0.2f + 0.15f * float(k) : 0.1f + 0.125f * float(k);
        b->fitWidth((tall ? 0.13f : 0.11f) * hs.width);
        b->setPosition(x * hs.width, 0.5f * hs.height);
        // The tag repeats the button's tag, so a dump of the screen names each button.
        b->setTag(kSlots[k].tag);
        holder_->addChild(b, 1);
        group_->addButton(b);
    }
    group_->reset();

    // Before the level that teaches the shop there is none.
    setVisible(level >= kFreeLevel);

    // Registered after the last point where init can fail, so a half-built shop never becomes the
    // instance or receives the kernel's calls.
    pInstance = this;
    GameKernel::setShopHooks({[this] { onSpecialCanceled(); }, [this] { onSpecialCompleted(); }});

    listener_ = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    // Touches are not swallowed, so listeners behind the shop can receive them too.
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

// Returns null when the button or tag picture is missing, which makes init fail. In free mode the
// price is ignored.
GameButton* LayerSpecialButtons::createSpecialCellButton(const std::string& picture, int price, int tag) {
    GameButton* button = GameButton::create(picture, tag);
    if (!button) return nullptr;
    Sprite* priceTag = Sprite::create(free_ ? "buttons/game/tag_free.png" : "buttons/game/tag_empty.png");
    if (!priceTag) return nullptr;
    // The tag hangs at the lower right of the picture (the button's origin is the picture's centre).
    const float w = button->getContentSize().width;
    // Both offsets come from the width: a button 200 wide puts the tag at (60, -50) from its
    // centre.
    priceTag->setPosition((0.8f - 0.5f) * w, (0.25f - 0.5f) * w);
    priceTag->setScale(0.5f);
    button->addChild(priceTag, kPriceTagZ);
    const Size ts = priceTag->getContentSize();
    Label* text = nullptr;
    if (free_) {
        text = Label::createWithSystemFont("Free", "fonts/Playball.ttf", 60);
        text->enableOutline(Color4B(0, 0, 0, 255), 1);
        text->setPosition(0.6f * ts.width, 0.5f * ts.height);
    } else {
        text = Label::createWithTTF(std::to_string(price), "fonts/pacifico.ttf", ts.height);
        text->setPosition(0.58f * ts.width, 0.68f * ts.height);
    }
    text->setTextColor(Color4B(0, 0, 0, 255));
    text->setAnchorPoint({0.5f, 0.5f});
    priceTag->addChild(text, 1);
    return button;
}

GameButton* LayerSpecialButtons::getButton(int tag) const {
    for (GameButton* b : group_->getButtons())
        if (b->getClickableID() == tag) return b;
    return nullptr;
}

// Needs an existing kernel. Without a game scene the kernel's state alone decides.
bool LayerSpecialButtons::kernelTakesRequests() {
    GameKernel* kernel = GameKernel::getInstance();
    if (kernel->isActionInProcess() || kernel->isBonusPhase() || kernel->isGameOver()) return false;
    const GameScene* game = GameManager::getInstance()->getGameScenePointer();
    return !game || !game->isLevelEnded();
}

// Returns true even when the press is not forwarded, so the listener keeps following the touch to
// its end.
bool LayerSpecialButtons::onTouchBegan(Touch* touch, Event* event) {
    if (!waiting_ && kernelTakesRequests()) group_->handleTouch(touch, event, 0);
    return true;
}

void LayerSpecialButtons::onTouchMoved(Touch* touch, Event* event) { group_->handleTouch(touch, event, 1); }

void LayerSpecialButtons::onTouchEnded(Touch* touch, Event* event) {
    // The group sees the end of the touch before any refusal, so its own press tracking is not cut
    // short. The conditions are tested again because a move may have begun since the press.
    const int tag = group_->handleTouch(touch, event, 2);
    if (tag < 0 || waiting_ || !kernelTakesRequests()) return;
    const Player* me = GameManager::getInstance()->getMainUser();
    const int balance = me ? me->earnedCoins - me->usedCoins : 0;
    if (!free_ && balance < priceOf(tag)) return;

    // The order matters: setSpakle finds its button through selectedKind_, and it sets waiting_
    // before the kernel is asked, so an answer given during that call is still accepted.
    selectedKind_ = tag;
    setSpakle(true);
    SoundManager::getInstance()->playSoundEffect("Sounds/StageUp.wav", 0);
    const int kind = specialKindOf(tag);
    if (!kind) log::print("Selected ID for new bubble not available");
    GameKernel::getInstance()->onUserAsksAddingSpecialBubble(kind);
}

void LayerSpecialButtons::setSpakle(bool on) {
    if (!on) {
        waiting_ = false;
        if (sparkle_) {
            // The sparkle fades out: it stops emitting and goes once its last particles have died.
            sparkle_->setDuration(0.5f);
            sparkle_->runAction(Sequence::create(DelayTime::create(2.f), RemoveSelf::create()));
            // The pointer is dropped at once while the node fades for up to two seconds, so a new
            // request can create its own sparkle meanwhile. The old node removes itself.
            sparkle_ = nullptr;
        }
        return;
    }
    GameButton* button = getButton(selectedKind_);
    if (button && !sparkle_) {
        sparkle_ = ParticleSystem::create("buttons/game/special_button_particle/particle_texture.plist");
        if (sparkle_) {
            // A button 220 wide shows the sparkle at scale 1, one 110 wide at 0.5.
            sparkle_->setScale(button->getContentSize().width / 220.f);
            sparkle_->setPositionType(ParticleSystem::PositionType::GROUPED);
            button->addChild(sparkle_, kSparkleZ);
        }
    }
    // Set even when no sparkle could be made, because the request is open all the same.
    waiting_ = true;
}

void LayerSpecialButtons::onSpecialCompleted() {
    // Only a request this shop opened is paid for, once.
    if (!waiting_) return;
    Player* me = GameManager::getInstance()->getMainUser();
    const int price = priceOf(selectedKind_);
    if (!free_ && me) {
        // The cap keeps the balance from going negative if coins were spent since the press: with
        // 300 earned, 290 used and a price of 20, usedCoins stops at 300.
        me->usedCoins = std::min(me->usedCoins + price, me->earnedCoins);
        log::print("__ Special bubble placed for %d coins, %d left", price, me->earnedCoins - me->usedCoins);
    }
    setSpakle(false);
}

// Harmless without an open request. selectedKind_ stays, so isActivated remains true after a
// cancel.
void LayerSpecialButtons::onSpecialCanceled() { setSpakle(false); }

void LayerSpecialButtons::setActive(bool active) {
    group_->setActive(active);
    if (slideOffset_ == 0) return;
    // A running slide is stopped first so that two moves do not compete. The target is an absolute
    // height, so a slide interrupted halfway still ends in the right place: 90 or -90 on a screen
    // 1000 wide.
    holder_->stopAllActions();
    const Vec2 to(holder_->getPositionX(), active ? slideOffset_ : -slideOffset_);
    if (active)
        holder_->runAction(EaseBackOut::create(MoveTo::create(0.45f, to)));
    else
        holder_->runAction(EaseBackIn::create(MoveTo::create(0.45f, to)));
}

Vec2 LayerSpecialButtons::GetLocationOfTutorialBubble() const {
    GameButton* b = getButton(kColorKiller);
    // The button's position is in the holder's coordinates, so its parent converts it. Without the
    // button the result is a zero vector.
    return b ? b->getParent()->convertToWorldSpace(b->getPosition()) : Vec2();
}
