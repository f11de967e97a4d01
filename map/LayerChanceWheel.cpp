/*
 * Draws the chance wheel and carries a turn from the first touch to the saved prize, leaving
 * angles and speeds to the physics object. init builds the pictures hidden, ShowTheWheel fades
 * them in and starts the frame updates, and HideTheWheel stops them again. Touches go to both the
 * physics and the button group, and the resulting angles are copied onto the nodes. When the
 * physics reports a stop, timers start the light dance and read the selected sector, after which
 * the prize is shown and saved. awaitingPrize keeps the caption timer from unlocking the wheel in
 * between.
 */
#include "map/LayerChanceWheel.h"

#include <cstdio>

#include "app/GameManager.h"
#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

using namespace platform;

namespace {

constexpr float kSectorLength = 0.96592582628f; // cos 15 degrees: the sector's tip reaches the rim
// Has to stay the same text as chanceWheelCaption returns for "0", since either can be the caption
// of a free wheel.
const char* const kInvitation = "Turn the wheel!";
const char* const kComeBack = "Come back tomorrow\nfor another turn";

// Fades a node in over seconds from fully transparent.
void fadeIn(Node* node, float seconds) {
    // Callers pass the result of getChildByTag directly, which is null for a picture that could
    // not be loaded.
    if (!node) return;
    node->stopAllActions();
    node->setVisible(true);
    node->setOpacity(0);
    node->runAction(FadeTo::create(seconds, 255));
}

// 16 characters hold any 32-bit int: the longest, -2147483648, takes 11 and the terminator.
std::string countText(int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", count);
    return text;
}

} // namespace

// Returns an autoreleased layer, so the caller has to add it to a parent or retain it to keep it.
// When init fails the half-built layer is deleted here and null comes back.
LayerChanceWheel* LayerChanceWheel::create() {
    auto* layer = new LayerChanceWheel();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The listeners' callbacks capture this, so they must leave the dispatcher before the layer is
// gone. Both are null when init failed before creating them.
LayerChanceWheel::~LayerChanceWheel() {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    if (listener) input->removeEventListener(listener.get());
    if (keys) input->removeEventListener(keys.get());
}

// Builds one sector with its tip at the wheel's centre, turned to its middle angle: sector 0 at 15
// degrees, sector 11 at 345. sectorAtRotation relies on this layout, as a wheel turned by 15
// brings sector 11 to the top. Children are placed in the unscaled image's units, so they shrink
// along with the sector.
Node* LayerChanceWheel::makeSector(int i, float length) {
    const ChanceWheelPhysics::Prize prize = ChanceWheelPhysics::prizeForSector(i);
    Sprite* sector = Sprite::create("ChanceWheel/ChanceWheelSector.png");
    if (!sector) return nullptr;
    const Size s = sector->getContentSize();
    sector->setAnchorPoint({0.5f, 0});
    sector->setRotation(float(i) * 30.f + 15.f);
    sector->setScale(length / s.height);
    sector->setColor(i % 2 == 0 ? Color3B(255, 255, 255) : Color3B(255, 230, 66));
    sector->setCascadeOpacityEnabled(true);
    if (Sprite* shade = Sprite::create("ChanceWheel/OneSideFade.png")) {
        shade->setColor(Color3B(187, 123, 235));
        shade->setAnchorPoint({0.5f, 1});
        shade->setPosition(s.width / 2, s.height);
        shade->setScale(s.width / shade->getContentSize().width);
        sector->addChild(shade, 1);
    }
    const bool coins = prize.kind == ChanceWheelPhysics::kPrizeCoins;
    if (Sprite* icon = Sprite::create(coins ? "ChanceWheel/Coin.png" : "ChanceWheel/fingerpoint.png")) {
        icon->setScale((coins ? 0.65f : 0.4f) * s.width / icon->getContentSize().width);
        icon->setPosition(s.width / 2, 0.8f * s.height);
        sector->addChild(icon, 2);
    }
    Label* count = Label::createWithTTF(countText(prize.count), "fonts/pacifico.ttf", 50);
    count->setTextColor(Color4B(0, 0, 0, 255));
    count->setPosition(s.width / 2, 0.55f * s.height);
    sector->addChild(count, 3);
    return sector;
}

// Only the hand and the back button are required, since later code uses them unchecked; other
// missing sprites are left out and the layer still works. Everything starts at opacity 0 for
// ShowTheWheel to fade in.
bool LayerChanceWheel::init() {
    if (!Layer::init()) return false;
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const float w = vs.width;
    radius = 0.38f * w;
    centre = Vec2(vs.width / 2, vs.height / 2);
    setCascadeOpacityEnabled(true);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The sheets must be loaded before sprites are made by frame name, here and in ShowTheWonItem.
    for (const char* sheet : {"SpriteSheets/GameSceneObjects.plist", "SpriteSheets/MascotFish.plist"})
        if (!frames->isSpriteFramesWithFileLoaded(sheet)) frames->addSpriteFramesWithFile(sheet);

    dimmer = Sprite::create("AuxiliarySprites/BlackRegion.png");
    if (dimmer) {
        dimmer->setPosition(centre);
        dimmer->setScale(vs.width / dimmer->getContentSize().width, vs.height / dimmer->getContentSize().height);
        dimmer->setOpacity(0);
        addChild(dimmer, 1, kDimmerTag);
    }

    // The sectors and lamps are placed around this node's origin, so turning the node turns them
    // all about the wheel's centre.
    wheel = Node::create();
    wheel->setPosition(centre);
    wheel->setRotation(ChanceWheelPhysics::kStartRotation);
    wheel->setCascadeOpacityEnabled(true);
    wheel->setOpacity(0);
    addChild(wheel, 2, kWheelTag);
    for (int i = 0; i < ChanceWheelPhysics::kSectors; ++i)
        if (Node* sector = makeSector(i, radius * kSectorLength)) wheel->addChild(sector, 1);
    for (int k = 0; k < ChanceWheelPhysics::kSectors; ++k) {
        Sprite* lamp = Sprite::create("AuxiliarySprites/circle.png");
        if (!lamp) continue;
        // Sine for x and cosine for y put lamp 0 at the top and run clockwise: lamp 3, at 90
        // degrees, lies at (radius, 0). The lamps thus sit on the sector boundaries, where the
        // physics has its pegs.
        const float a = float(k) * 30.f * 3.14159265f / 180.f;
        lamp->setPosition(radius * std::sin(a), radius * std::cos(a));
        lamp->setScale(radius * 0.2f / lamp->getContentSize().width);
        lamp->setColor(Color3B(255, 255, 0));
        if (Sprite* glow = Sprite::create("ChanceWheel/Shine.png")) {
            glow->setScale(1.4f * lamp->getContentSize().width / glow->getContentSize().width);
            glow->setPosition(lamp->getContentSize().width / 2, lamp->getContentSize().height / 2);
            glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(1, 30), FadeTo::create(0.5f, 210))));
            lamp->addChild(glow);
            // Plain pointers, kept to speed up the glow after a stop; the lamps own the sprites,
            // so a lamp must not be removed while this list is in use.
            glows.push_back(glow);
        }
        lamp->setCascadeOpacityEnabled(true);
        wheel->addChild(lamp, 50);
    }

    if (Sprite* mascot = Sprite::createWithSpriteFrameName("MascotHappy.png")) {
        mascot->setScale(0.15f * w / mascot->getContentSize().width);
        mascot->setPosition(centre);
        mascot->setOpacity(0);
        addChild(mascot, 3, kMascotTag);
    }

    hand = Sprite::create("ChanceWheel/ChanceWheel_Hand.png");
    if (!hand) return false;
    const float handHeight = 0.3f * radius;
    // The pivot lies 0.84 up the image, so the tip is 0.84 of the height away from it. At a
    // visible width of 540 the radius is 205.2, the height about 61.6 and this length about 51.7.
    const float handLength = 0.84f * handHeight;
    hand->setAnchorPoint({0.5f, 0.84f});
    hand->setScale(handHeight / hand->getContentSize().height);
    // The 0.6 must match the one in pegHalfAngle, or the drawn hand would meet the pegs at another
    // angle than the computed one. The tip hangs 0.4 hand lengths inside the rim.
    hand->setPosition(centre + Vec2(0, radius + 0.6f * handLength));
    hand->setRotation(0.01f);
    hand->setOpacity(0);
    addChild(hand, 4, kHandTag);
    physics = std::make_unique<ChanceWheelPhysics>(radius, handLength, centre);

    group = std::make_unique<GameButtonGroup>();
    GameButton* back = GameButton::create("buttons/back.png", kBackButton);
    if (!back) return false;
    back->fitHeight(0.3f * radius);
    // The button's centre is about 1.56 radii from the wheel's centre, so a press there does not
    // start a drag.
    back->setPosition(centre + Vec2(radius, 1.2f * radius));
    back->setCascadeOpacityEnabled(true);
    back->setOpacity(0);
    addChild(back, 2, kBackTag);
    group->addButton(back);
    group->reset();

    caption = Label::createWithSystemFont(kInvitation, "fonts/Playball.ttf", 0.08f * w);
    caption->setTextColor(Color4B(255, 255, 255, 255));
    caption->enableOutline(Color4B(255, 0, 0, 255), 3);
    caption->setAlignment(TextHAlignment::CENTER);
    // Anchored at its top edge, so a second line grows downwards and not into the wheel.
    caption->setAnchorPoint({0.5f, 1});
    caption->setPosition(w / 2, centre.y - 1.1f * radius);
    caption->setOpacity(0);
    addChild(caption, 10, kLabelTag);

    if (Player* user = GameManager::getInstance()->getMainUser()) {
        const std::string remaining = user->getStringTimeRemainedNextSpin();
        // A wait that is still running locks the wheel and starts the once-a-second countdown; "0"
        // means a turn is due, and then no timer is started. Without a main user the wheel stays
        // unlocked.
        if (remaining != "0") {
            physics->setLocked(true);
            caption->setString(chanceWheelCaption(remaining));
            schedule([this](float dt) { updateTheSpinTimer(dt); }, 1.0f, "updateTheSpinTimer");
        }
    }

    listener = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    // While hidden, the layer lets touches through to what lies below; ShowTheWheel switches
    // swallowing on.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // A cancelled touch ends the drag just as a lifted finger does, otherwise dragging would stay
    // set.
    listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), this);
    keys = RefPtr<EventListenerKeyboard>(EventListenerKeyboard::create());
    keys->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys.get(), this);
    setVisible(false);
    return true;
}

// Stopping the layer's actions first matters when it is reopened during its fade-out, whose final
// Hide would make it vanish again. The opacity is reset because that fade leaves it at 0. Touches
// are accepted only after kReadyDelay.
void LayerChanceWheel::ShowTheWheel(float) {
    stopAllActions();
    setOpacity(255);
    setVisible(true);
    shown = true;
    listener->setSwallowTouches(true);
    scheduleOnce([this](float dt) { setReadyToTurn(dt); }, kReadyDelay, "setReadyToTurn");
    if (dimmer) {
        dimmer->stopAllActions();
        dimmer->runAction(FadeTo::create(0.3f, 150));
    }
    fadeIn(wheel, 0.3f);
    // The wheel was faded in just above, and the dimmer goes only to 150, so neither may go
    // through this loop. A new child is faded in here only if its tag lies in this range.
    for (int tag = kBackTag; tag <= kHandTag; ++tag)
        if (tag != kWheelTag) fadeIn(getChildByTag(tag), 0.3f);
    scheduleUpdate();
}

void LayerChanceWheel::HideTheWheel(float) {
    listener->setSwallowTouches(false);
    physics->setReadyToTurn(false);
    // Closing before kReadyDelay has passed would otherwise let the pending timer accept touches
    // on a hidden wheel.
    unschedule("setReadyToTurn");
    shown = false;
    runAction(Sequence::create(FadeOut::create(0.15f), Hide::create()));
    unscheduleUpdate();
    // Clears a running spin or drag so that it does not carry on when the wheel is shown again.
    physics->halt();
}

void LayerChanceWheel::setReadyToTurn(float) { physics->setReadyToTurn(true); }

// Follows finger 0 only, so a second finger cannot disturb the drag. It returns true even when no
// drag started, because the back button needs the later phases of the same touch. The last
// argument of handleTouch is the phase: 0 began, 1 moved, 2 ended.
bool LayerChanceWheel::onTouchBegan(Touch* touch, Event* event) {
    if (touch->getId() != 0 || !shown || !physics->isReadyToTurn()) return false;
    // rewardsShown is set only once the prize has fully faded in, so an earlier touch leaves it
    // up.
    if (rewardsShown) HideTheWonItem(0);
    physics->beginDrag(touch->getLocation(), Director::getInstance()->getTotalTime() * ChanceWheelPhysics::kClockTicksPerSecond);
    group->handleTouch(touch, event, 0);
    return true;
}

void LayerChanceWheel::onTouchMoved(Touch* touch, Event* event) {
    if (touch->getId() != 0) return;
    physics->dragTo(touch->getLocation(), Director::getInstance()->getTotalTime() * ChanceWheelPhysics::kClockTicksPerSecond);
    // The pictures follow the finger at once instead of waiting for the next update.
    syncPictures();
    group->handleTouch(touch, event, 1);
}

void LayerChanceWheel::onTouchEnded(Touch* touch, Event* event) {
    if (touch->getId() != 0) return;
    // The caption disappears only when a real spin begins; HideTheWonItem brings it back.
    if (physics->release()) caption->setVisible(false);
    if (group->handleTouch(touch, event, 2) == kBackButton) HideTheWheel(0);
}

void LayerChanceWheel::onKeyReleased(KeyCode key, Event* event) {
    if (key != KeyCode::Back || !shown) return;
    // Keeps the same key press from also reaching other listeners, such as a screen below.
    event->stopPropagation();
    HideTheWheel(0);
}

void LayerChanceWheel::update(float dt) {
    const ChanceWheelPhysics::FrameResult r = physics->update(dt);
    if (r.notch) PlayNotchSoundEffect();
    // True for a single frame per spin, because the physics locks itself as it stops, so each
    // timer is started once. awaitingPrize stays set until DeliverTheWonItem.
    if (r.stopped) {
        awaitingPrize = true;
        scheduleOnce([this](float t) { ShowTheLightDanceAfterStop(t); }, kLightDanceDelay, "ShowTheLightDanceAfterStop");
        scheduleOnce([this](float t) { FindSelectedSpot(t); }, kPrizeDelay, "FindSelectedSpot");
    }
    syncPictures();
}

void LayerChanceWheel::syncPictures() {
    wheel->setRotation(physics->getRotation());
    hand->setRotation(physics->getHandRotation());
}

void LayerChanceWheel::PlayNotchSoundEffect() { SoundManager::getInstance()->playSoundEffect("Sounds/WheelTurn.mp3", 0); }

// Replaces the slow glow, a cycle of 1.5 seconds, with a flicker of 0.13 seconds. Nothing here
// returns to the slow one.
void LayerChanceWheel::ShowTheLightDanceAfterStop(float) {
    for (Sprite* glow : glows) {
        glow->stopAllActions();
        glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.05f, 210), FadeTo::create(0.08f, 50))));
    }
}

// The sector is read from the rotation at this moment, not at the stop. kPrizeDelay therefore has
// to outlast the 1.2 seconds of easing, or the prize could differ from the sector the wheel ends
// on.
void LayerChanceWheel::FindSelectedSpot(float) {
    const int index = physics->getSelectedSector();
    log::print("Wheel stopped at section %i", index);
    won = ChanceWheelPhysics::prizeForSector(index);
    log::print("Item:%i  number:%i", won.kind, won.count);
    ShowTheWonItem(0);
}

// Builds the prize display anew from won, which FindSelectedSpot must have set, and credits the
// prize in the same call without waiting for the animation.
void LayerChanceWheel::ShowTheWonItem(float) {
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const float w = vs.width, h = vs.height;
    if (prizeDisplay) prizeDisplay->removeFromParent();
    prizeDisplay = Node::create();
    prizeDisplay->setCascadeOpacityEnabled(true);
    addChild(prizeDisplay, 5, kPrizeTag);
    if (Sprite* shade = Sprite::create("AuxiliarySprites/BlackRegion.png")) {
        shade->setPosition(w / 2, h / 2);
        shade->setScale(w / shade->getContentSize().width, h / shade->getContentSize().height);
        shade->setOpacity(100);
        prizeDisplay->addChild(shade, 0);
    }
    Node* burst = Node::create();
    burst->setPosition(0.5f * w, 0.6f * h);
    burst->setScale(0.75f);
    burst->setCascadeOpacityEnabled(true);
    for (int i = 0; i < 14; ++i) {
        Sprite* ray = Sprite::createWithSpriteFrameName("ray.png");
        if (!ray) continue;
        ray->setAnchorPoint({0, 0.41f});
        ray->setRotation(float(i) * 360.f / 14.f);
        ray->setScale(2.f / 3.f, 1);
        ray->setOpacity(180);
        burst->addChild(ray);
    }
    // 1.2 times 0.8333333 is 1, so each of the three pulses returns the burst to its size of 0.75
    // while the other action keeps turning it.
    burst->runAction(Repeat::create(Sequence::create(ScaleBy::create(1.f / 3, 1.2f), ScaleBy::create(1.f / 3, 0.8333333f)), 3));
    burst->runAction(RepeatForever::create(RotateBy::create(1, 20)));
    prizeDisplay->addChild(burst, 1);
    const bool coins = won.kind == ChanceWheelPhysics::kPrizeCoins;
    if (Sprite* icon = Sprite::create(coins ? "ChanceWheel/Coin.png" : "ChanceWheel/fingerpoint.png")) {
        icon->setScale(0.3f * w / icon->getContentSize().width);
        icon->setPosition(0.5f * w, 0.6f * h);
        prizeDisplay->addChild(icon, 2);
    }
    Label* count = Label::createWithTTF(countText(won.count), "fonts/pacifico.ttf", 0.3f * w);
    count->setTextColor(Color4B(255, 255, 255, 255));
    count->enableOutline(Color4B(220, 80, 0, 220), 10);
    count->setPosition(0.5f * w, 0.45f * h);
    prizeDisplay->addChild(count, 3);
    if (ParticleSystem* lava = ParticleSystem::create("ParticleEffects/LavaFlow.plist")) {
        lava->setTexture(TextureCache::getInstance()->addImage("ParticleEffects/particle_star_1.png"));
        lava->setTotalParticles(200);
        lava->setStartColor(Color4F(1, 1, 0, 1));
        lava->setPosition(0.5f * w, 0.6f * h);
        lava->runAction(Sequence::create(DelayTime::create(5), RemoveSelf::create()));
        prizeDisplay->addChild(lava, 4);
    }
    SoundManager::getInstance()->playSoundEffect("Sounds/StarGame.wav", 0);
    rewardsShown = false;
    prizeDisplay->setOpacity(0);
    // The flag is raised at the end of the fade, which is what lets the next touch dismiss the
    // display.
    prizeDisplay->runAction(Sequence::create(FadeTo::create(0.15f, 255), CallFunc::create([this] { rewardsShown = true; })));
    DeliverTheWonItem();
}

void LayerChanceWheel::DeliverTheWonItem() {
    GameManager* game = GameManager::getInstance();
    Player* user = game->getMainUser();
    // Cleared before the user check, so the wait for the prize ends even when there is nobody to
    // credit.
    awaitingPrize = false;
    if (!user) return;
    if (won.kind == ChanceWheelPhysics::kPrizeCoins)
        user->earnedCoins += won.count;
    else if (won.kind == ChanceWheelPhysics::kPrizeMoves)
        user->setWonExtraMoves(won.count);
    // The spin time goes into the same save as the prize: quitting now cannot give a second spin.
    user->setLastChanceWheelSpin(GameManager::getTimeNow());
    game->saveData();
}

// Stopping the actions drops a fade-in still under way, whose callback would set rewardsShown
// again. The pointer is cleared at once while the node fades out and removes itself, so a new
// display can be built in the meantime.
void LayerChanceWheel::HideTheWonItem(float) {
    rewardsShown = false;
    if (prizeDisplay) {
        prizeDisplay->stopAllActions();
        prizeDisplay->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create()));
        prizeDisplay = nullptr;
    }
    caption->setString(kComeBack);
    caption->setVisible(true);
}

// Runs once a second, but only if a wait was left when the layer was built. Between a stop and
// DeliverTheWonItem the new spin time is not saved yet, so the remaining time can still read "0";
// awaitingPrize stops that from unlocking the wheel for another turn.
void LayerChanceWheel::updateTheSpinTimer(float) {
    Player* user = GameManager::getInstance()->getMainUser();
    if (!user) return;
    const std::string remaining = user->getStringTimeRemainedNextSpin();
    caption->setString(chanceWheelCaption(remaining));
    // A stopped wheel whose prize is still on its way stays locked.
    if (remaining == "0" && !awaitingPrize) physics->setLocked(false);
}
