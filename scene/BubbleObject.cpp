/*
 * Builds a bubble from layered child sprites sized by one tile width and turns the game's calls
 * into timed actions on those layers. State such as locked_, lockLevelsLeft_ and removing_ changes
 * at the moment of the call while the pictures follow later, and many methods return seconds that
 * a caller can use to time its next step. init has to come first because the sprites it makes are
 * used without a check, and RemoveBubble needs a type from 1 to 6. A removal pops the ball, hands
 * the creature to the scene on a timer, throws streaks for a special type and ends in
 * runEndSequence, which takes the node off its parent. The creature pointer is null after that
 * hand-over, so later code tests it.
 */
#include "scene/BubbleObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/BubbleLock.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"
#include "ui/ActionSmoother.h"
#include "ui/ZentoroMotion.h"

using namespace platform;

namespace {

constexpr float kPi = 3.14159265358979f;

// Depths of the bubble's pictures.
enum Depth {
    // The creature lies under the main picture and shows through it because that picture is drawn
    // at opacity 170. Overlay, shine, number, hint light, streaks and lock stack above the ball in
    // that order.
    kOutlineZ = 0,
    kCreatureZ = 1,
    kMainZ = 2,
    kOverlayZ = 3,
    kShineZ = 4,
    kMultiplierZ = 6,
    kRadialLightZ = 7,
    kStreakZ = 8,
    kLockZ = 10,
};
// Depth of a special bubble among the pieces while its streaks fly.
constexpr int kExplodingSpecialZ = 12;
// Depth of a creature flying over the game scene.
constexpr int kFlyingCreatureZ = 15;

// The format must hold exactly one int conversion, so "b%d.png" with 3 gives "b3.png". A result
// longer than 63 characters is cut short by snprintf instead of running past the buffer.
std::string numbered(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// A frame from the atlas; a picture-less sprite stands in for a missing one so the bubble still works.
Sprite* frameOrEmpty(const std::string& name) {
    if (Sprite* s = Sprite::createWithSpriteFrameName(name)) return s;
    return Sprite::create();
}

// Scale that makes a node `width` points wide (1 for a node without size).
float scaleToWidth(const Node* node, float width) {
    const float w = node->getContentSize().width;
    // The sprite that stands in for a missing frame has no width, so the test avoids a division by
    // zero. A frame 200 wide that should cover 76 gets 0.38.
    return w > 0 ? width / w : 1.f;
}

// Two tints of one bubble colour: the full-strength one colours the shine, the darker one edges
// the multiplier digits so that white text stays readable.
struct ColorLook {
    Color3B shine;
    Color4B outline;
};

ColorLook lookForColor(int color) {
    switch (color) {
    case 1: return {Color3B(0, 0, 255), Color4B(0, 0, 150, 255)};
    case 2: return {Color3B(0, 255, 0), Color4B(0, 150, 0, 255)};
    case 3: return {Color3B(255, 0, 255), Color4B(150, 0, 150, 255)};
    case 4: return {Color3B(255, 0, 0), Color4B(150, 0, 0, 255)};
    // A colour outside 1 to 4 is logged and drawn with black tints, so construction goes on
    // instead of failing.
    default:
        log::print("No known color found for the selection");
        log::print("The color is:%d", color);
        return {Color3B(0, 0, 0), Color4B(0, 0, 0, 255)};
    }
}

// Three pulses of the hint light: brighten and grow, then fade and return.
ActionInterval* hintPulses(float lightScale) {
    // The two halves take 0.5 s each, since a Spawn lasts as long as its longest part, so three
    // pulses make 3 s. Callers pass the rest scale of their light because ScaleTo sets an absolute
    // scale.
    auto* pulse = Sequence::create(Spawn::create(FadeTo::create(0.5f, 255), ScaleTo::create(0.3f, 1.2f * lightScale)),
                                   Spawn::create(FadeTo::create(0.5f, 0), ScaleTo::create(0.5f, 1.f)));
    return Repeat::create(pulse, 3);
}

} // namespace

BubbleObject* BubbleObject::create(int cellCode, int multiplier) {
    return makeAutoreleased<BubbleObject>(cellCode, multiplier);
}

bool BubbleObject::init(int cellCode, int multiplier) {
    // The last three digits carry the colour: 2003 gives 3. It is set before any picture is made
    // because the frame names and tints depend on it.
    bubbleColor_ = cellCode % 1000;
    if (!Sprite::init()) return false;
    tileWidth_ = boardTileWidth();
    const ColorLook look = lookForColor(bubbleColor_);

    mainPicture_ = frameOrEmpty(numbered("b%d.png", bubbleColor_));
    baseScale_ = scaleToWidth(mainPicture_, 0.95f * tileWidth_);
    mainPicture_->setScale(baseScale_);
    mainPicture_->setOpacity(170);
    addChild(mainPicture_, kMainZ);
    // Measured after scaling, so it is the width on screen, 0.95 of a tile. The outline, shine and
    // hint light are sized from it and keep their proportion to the ball if that factor changes.
    const float mainWidth = mainPicture_->getBoundingBox().size.width;

    creature_ = frameOrEmpty(numbered("c%d.png", bubbleColor_));
    creature_->setScale(scaleToWidth(creature_, 0.76f * tileWidth_));
    addChild(creature_, kCreatureZ, kCreatureTag);

    // A multiplier of 1 gets no label, which leaves multiplierLabel_ null; RemoveBubble tests for
    // that before fading it.
    if (multiplier != 1) {
        multiplierLabel_ = Label::createWithTTF(numbered("%d", multiplier), "fonts/ubuntu_b.ttf", 0.4f * tileWidth_);
        multiplierLabel_->setTextColor(Color4B(255, 255, 255, 255));
        multiplierLabel_->enableOutline(look.outline, int(0.05f * tileWidth_));
        multiplierLabel_->setPosition(0.3f * tileWidth_, -0.3f * tileWidth_);
        addChild(multiplierLabel_, kMultiplierZ, kMultiplierTag);
    }

    outline_ = frameOrEmpty("WhiteOutline.png");
    // Kept as a member because ActivateBubble shrinks the outline to almost nothing and needs the
    // size to grow back to. With a tile of 100 it comes out about 105 wide.
    outlineScale_ = scaleToWidth(outline_, 1.105f * mainWidth);
    outline_->setScale(outlineScale_);
    outline_->setVisible(false);
    addChild(outline_, kOutlineZ);

    shine_ = frameOrEmpty("Shine.png");
    shine_->setScale(scaleToWidth(shine_, 1.15f * mainWidth));
    shine_->setColor(look.shine);
    shine_->setOpacity(170);
    shine_->setVisible(false);
    addChild(shine_, kShineZ, kShineTag);

    radialLight_ = frameOrEmpty("radiallight.png");
    radialLightScale_ = scaleToWidth(radialLight_, 1.1f * mainWidth);
    radialLight_->setScale(radialLightScale_);
    radialLight_->setOpacity(1);
    addChild(radialLight_, kRadialLightZ);

    // The idle dance: first after 3 to 102.9 s, then every 100 s.
    const float firstDance = 3.f + float(Random::cosmetic().mod(1000)) * 0.1f;
    // The random start keeps bubbles created together from rocking in step: a draw of 250 starts
    // the first dance after 28 s.
    schedule([this](float dt) { DanceMove(dt); }, 100.f, 1000, firstDance, "dance");
    return true;
}

// Looked up by tag on each call instead of stored, so no pointer is left behind when UpgradeBubble
// swaps the overlay. The cast relies on this tag being given to sprites; the result is null while
// there is no overlay.
Sprite* BubbleObject::getOverlay() const { return static_cast<Sprite*>(getChildByTag(kOverlayTag)); }

// ---------------------------------------------------------------- idle dance

void BubbleObject::DanceMove(float) {
    // A creature that is still rocking or doing the unlock wobble skips this dance, since two sets
    // of moves and turns would fight over its position and angle. After the creature has left, the
    // timer finds null and does nothing.
    if (!creature_ || creature_->getNumberOfRunningActions() > 0) return;
    Random& rnd = Random::cosmetic();
    const Size box = creature_->getBoundingBox().size;
    const float w = box.width, h = box.height;
    const float ax = creature_->getAnchorPoint().x, ay = creature_->getAnchorPoint().y;
    // The tilt lies between 7 and 9.97 degrees and each of the six steps lasts 0.2 to 0.24 s, so
    // the dances differ slightly.
    const float angle = 7.f + float(rnd.mod(100)) * 0.03f;
    const float j = 0.2f + float(rnd.mod(100)) * 0.0004f;
    // Rocking about a bottom corner: the moves that keep that corner in place while the creature turns.
    const float o = std::sqrt((h * ay) * (h * ay) + (w * ax) * (w * ax));
    // The distances from the anchor to the bottom-left corner (o) and bottom-right corner (u) are
    // the radii on which the anchor swings; a1 and a2 are its elevation angles seen from those
    // corners.
    const float u = std::sqrt((h * ay) * (h * ay) + ((1 - ax) * w) * ((1 - ax) * w));
    const float a1 = std::atan(h * ay / (ax * w));
    const float a2 = std::atan(h * ay / ((1 - ax) * w));
    const float b = angle * kPi / 180.f;
    // Each vector is the anchor's place after the turn minus its place before it. For a creature
    // 76 by 76 with a centred anchor, o is 53.7 and a1 is 45 degrees; a tilt of 7 degrees gives m1
    // of about (-4.9, 4.35) and m2 the same with x positive.
    const Vec2 m1(o * std::cos(b + a1) - ax * w, o * std::sin(b + a1) - h * ay);
    const Vec2 m2((1 - ax) * w - u * std::cos(b + a2), u * std::sin(b + a2) - h * ay);

    // The moves are relative and add up to zero, so starting from the centre also ends there,
    // whatever offset was left before.
    creature_->setPosition(Vec2::ZERO);
    auto* moves = Sequence::create(MoveBy::create(j, m1), MoveBy::create(j, -m1), MoveBy::create(j, m2),
                                   MoveBy::create(j, -m2), MoveBy::create(j, m1), MoveBy::create(j, -m1));
    // Turns pair step by step with the moves: a negative angle is anticlockwise and goes with m1,
    // a positive one is clockwise and goes with m2. Both sequences need the same order and the
    // same step time j, or the corner would slide.
    auto* turns = Sequence::create(RotateBy::create(j, -angle), RotateBy::create(j, angle), RotateBy::create(j, angle),
                                   RotateBy::create(j, -angle), RotateBy::create(j, -angle), RotateBy::create(j, angle));
    creature_->runAction(Spawn::create(moves, turns));

    // About one dance in four also sends a sparkle over the creature's head. It is a child of the
    // creature, so it uses the creature's unscaled content size and follows its rocking.
    if (rnd.mod(4) == 0) {
        Sprite* sparkle = frameOrEmpty("sparkle.png");
        const Size cs = creature_->getContentSize();
        sparkle->setScale(scaleToWidth(sparkle, 0.99f * cs.width));
        sparkle->setPosition(0, cs.height * 0.5f);
        sparkle->setOpacity(1);
        creature_->addChild(sparkle);
        BezierConfig path{Vec2(0, cs.height), Vec2(cs.width, cs.height), Vec2(cs.width, cs.height * 0.5f)};
        auto* glow = Sequence::create(FadeTo::create(j, 255), DelayTime::create(4 * j), FadeTo::create(j, 1));
        // The Spawn lasts 3 s because of the rotation, while path and glow are over after 6 steps,
        // 1.2 to 1.44 s. The sparkle therefore waits at opacity 1 until RemoveSelf takes it away.
        sparkle->runAction(Sequence::create(
            Spawn::create(BezierTo::create(6 * j, path), RotateBy::create(3.f, 1080.f), glow), RemoveSelf::create()));
    }
}

// ---------------------------------------------------------------- selection feedback

void BubbleObject::ActivateBubble() {
    // A fade-out from DeActivateBubble may still be running and would pull the opacity back down,
    // so it is stopped before the outline restarts from a tiny, transparent state.
    outline_->stopAllActions();
    outline_->setScale(0.01f);
    outline_->setOpacity(0);
    outline_->setVisible(true);
    outline_->runAction(FadeIn::create(0.1f));
    outline_->runAction(EaseBounceOut::create(ScaleTo::create(0.5f, outlineScale_)));
}

void BubbleObject::DeActivateBubble() {
    StopVibration();
    outline_->stopAllActions();
    outline_->runAction(ScaleTo::create(0.05f, outlineScale_));
    // Hiding is done by opacity alone; the outline stays visible as a node, and ActivateBubble
    // resets its opacity and scale before showing it again.
    outline_->runAction(FadeOut::create(0.05f));
}

void BubbleObject::Vibrate() {
    // A second call while the jiggle runs is ignored, which keeps two circles from adding up on
    // the same position.
    if (vibrating_) return;
    if (suggested_) {
        // stopSuggestAction resets the light but not the flag, so the flag is cleared here as
        // well.
        stopSuggestAction();
        suggested_ = false;
    }
    vibrating_ = true;
    const float a = 0.038f * mainPicture_->getBoundingBox().size.width;
    // A random part of one 0.14 s round, at most about 0.137 s, so that neighbouring bubbles do
    // not shake in unison.
    const float wait = float(Random::cosmetic().mod(50)) / 50.f * 4.f * 0.035f;
    // The four diagonal steps sum to zero, so the bubble does not drift however often the round
    // repeats. With a tile of 100 each step is about 3.6 units along both axes.
    auto* circle = Sequence::create(MoveBy::create(0.035f, Vec2(a, a)), MoveBy::create(0.035f, Vec2(-a, a)),
                                    MoveBy::create(0.035f, Vec2(-a, -a)), MoveBy::create(0.035f, Vec2(a, -a)));
    // 600000 rounds of 0.14 s last over 23 hours, in practice until StopVibration ends them.
    auto* jiggle = Sequence::create(DelayTime::create(wait), Repeat::create(circle, 600000));
    jiggle->setTag(kVibrateActionTag);
    runAction(jiggle);
}

void BubbleObject::StopVibration() {
    if (!vibrating_) return;
    vibrating_ = false;
    // A bubble on its way out keeps its removal running; only the jiggle stops.
    if (removing_) stopAllActionsByTag(kVibrateActionTag);
    else stopAllActions();
    if (creature_) creature_->setPosition(Vec2::ZERO);
    // The jiggle can be cut off in the middle of a round, so the bubble glides back to
    // restPosition_ instead of staying where it was caught.
    runAction(EaseSineInOut::create(MoveTo::create(0.05f, restPosition_)));
}

float BubbleObject::acceptTheMove() {
    // The second step is a ScaleTo with a fixed target, so repeated touches end at the same size
    // instead of shrinking the bubble further each time. The whole squeeze takes 0.1 s.
    auto* squeeze = Sequence::create(ScaleBy::create(0.06f, 0.9f), ScaleTo::create(0.04f, kTouchedScale));
    runAction(squeeze);
    return squeeze->getDuration();
}

float BubbleObject::rejectTheMove() {
    auto* shake = Sequence::create(RotateTo::create(0.05f, -8), RotateTo::create(0.05f, 8), RotateTo::create(0.05f, -8),
                                   RotateTo::create(0.05f, 8), RotateTo::create(0.08f, 0));
    // The shake takes 0.28 s and outlasts the shrink beside it, so with the last step the method
    // returns 0.33 s. The shake ends at angle 0, which leaves the bubble upright.
    auto* reject = Sequence::create(Spawn::create(shake, ScaleBy::create(0.12f, 0.95f)),
                                    ScaleTo::create(0.05f, kTouchedScale));
    runAction(reject);
    return reject->getDuration();
}

// ---------------------------------------------------------------- shine, hints and flashes

float BubbleObject::ShineBubble(bool on) {
    // A locked bubble leaves both the shine and its flag untouched. LockBubble therefore has to
    // switch the shine off before it sets locked_.
    if (locked_) return 0;
    shine_->stopAllActions();
    Sequence* seq = nullptr;
    if (on) {
        shining_ = true;
        // The returned time includes the 100 slow turns: about 700.3 s when switching on, against
        // 0.5 s when switching off.
        seq = Sequence::create(Show::create(), EaseBounceInOut::create(FadeIn::create(0.3f)),
                               Repeat::create(RotateBy::create(7.f, 360.f), 100));
    } else {
        shining_ = false;
        seq = Sequence::create(EaseBounceInOut::create(FadeOut::create(0.5f)), Hide::create());
    }
    shine_->runAction(seq);
    return seq->getDuration();
}

float BubbleObject::suggestBubbleForNextMoveAction() {
    suggested_ = true;
    ActionInterval* pulses = hintPulses(radialLightScale_);
    radialLight_->runAction(pulses);
    return pulses->getDuration();
}

void BubbleObject::stopSuggestAction() {
    radialLight_->stopAllActions();
    // A stopped pulse can leave the light at any size and brightness, so both go back to the
    // values from init.
    if (radialLight_->getScale() != radialLightScale_) radialLight_->setScale(radialLightScale_);
    radialLight_->setOpacity(1);
}

void BubbleObject::HighlightBubbleForTutorial() {
    // Each round is 3 s of pulses and a 2 s pause, so ten rounds last 50 s.
    radialLight_->runAction(
        Repeat::create(Sequence::create(hintPulses(radialLightScale_), DelayTime::create(2.f)), 10));
}

void BubbleObject::WinDanceFlash(float delay) {
    radialLight_->runAction(Sequence::create(DelayTime::create(delay), FadeIn::create(0.2f), FadeOut::create(0.2f)));
}

// ---------------------------------------------------------------- locks

float BubbleObject::LockBubble(float delay, int lockLevel) {
    // This happens before a lock is created, so the shine goes off even if the call then returns 0
    // because the level is refused.
    if (shining_) ShineBubble(false);
    if (locked_) return 0;
    BubbleLock* lock = BubbleLock::create(lockLevel);
    if (!lock) return 0;
    // The bubble counts as locked from here on, although its lock stays invisible until the delay
    // is over.
    locked_ = true;
    lockLevelsLeft_ = lockLevel;
    if (lock_) {
        // A lock thrown off earlier gives way to the new one (its last pieces may still be flying).
        lock_->setTag(Node::INVALID_TAG);
        // The old lock loses its tag so that a search for kLockTag finds the new one. If it still
        // has flying pieces it stays a child, as removing it now would cut their flight short.
        if (lock_->getChildrenCount() == 0) lock_->removeFromParent();
    }
    lock_ = lock;
    // The lock's pictures assume a bubble 100 wide: with a tile of 80 the scale is 0.72, which
    // covers 0.9 of the tile.
    lock_->setScale(0.9f * tileWidth_ / 100.f);
    lock_->setVisible(false);
    lock_->setOpacity(0);
    addChild(lock_, kLockZ, kLockTag);
    // The factors multiply to 1, so the lock swells and settles back at the scale set above. Their
    // 0.25 and 0.3 s make up the 0.55 in the return value.
    auto* grow = Sequence::create(ScaleBy::create(0.25f, 1.2f), ScaleBy::create(0.3f, 0.8333333f));
    lock_->runAction(Sequence::create(DelayTime::create(delay),
                                      Spawn::create(Show::create(), FadeIn::create(0.25f), grow)));
    return delay + 0.55f;
}

float BubbleObject::UnlockBubble(float delay) {
    // The level is counted off at once, before the layer flies. From level 2 the first call leaves
    // 1 and the bubble locked; the second reaches 0 and frees it. lock_ stays set afterwards, so
    // locked_ is what tells whether the bubble is locked.
    if (lock_ && locked_ && --lockLevelsLeft_ <= 0) locked_ = false;
    Sequence* wobble = nullptr;
    if (creature_) {
        const float s = creature_->getScale();
        auto* turn = EaseElasticOut::create(Sequence::create(RotateTo::create(0.1f, 30), RotateTo::create(0.1f, 0)));
        wobble = Sequence::create(DelayTime::create(delay), ScaleTo::create(0.4f, 0.8f * s),
                                  Spawn::create(turn, EaseElasticOut::create(ScaleTo::create(0.2f, s))));
        creature_->runAction(wobble);
    }
    // Both branches give the same time, 0.4 s of shrinking plus 0.2 s of springing back after the
    // delay, so callers see no difference once the creature has gone.
    const float total = wobble ? wobble->getDuration() : delay + 0.6f;
    if (lock_) {
        // Each unlock gets its own timer so that two quick unlocks both throw a layer.
        BubbleLock* lock = lock_;
        // The layer is thrown 0.15 s before the wobble ends, at delay + 0.45. The timer holds the
        // lock of this moment instead of reading lock_ later, so a newer lock does not lose a
        // layer to an earlier unlock.
        scheduleOnce([lock](float dt) { lock->unlock(dt); }, std::max(0.f, total - 0.15f),
                     "unlock" + std::to_string(++unlockCount_));
    }
    return total;
}

// ---------------------------------------------------------------- upgrade and throb

float BubbleObject::UpgradeBubble(int type) {
    // Types above 1 may already carry an overlay; it goes first, because two children with the
    // same tag would make getOverlay ambiguous.
    if (bubbleType_ > 1) removeChildByTag(kOverlayTag);
    bubbleType_ = type;
    // The creature is dimmed so that the overlay stands out; RemoveBubble brings it back to full
    // opacity before it flies off.
    if (creature_) creature_->setOpacity(100);

    auto* pulse = Sequence::create(ScaleTo::create(0.05f, 1.4f * baseScale_), ScaleTo::create(0.05f, baseScale_));
    mainPicture_->runAction(Repeat::create(pulse, 3));

    Sprite* overlay = nullptr;
    switch (type) {
    case 2:
    case 3:
        overlay = frameOrEmpty("Stripes.png");
        if (overlay->getContentSize().width > 0 && overlay->getContentSize().height > 0)
            overlay->setScale(0.8f * tileWidth_ / overlay->getContentSize().width,
                              0.8f * tileWidth_ / overlay->getContentSize().height);
        // One picture serves both line types; the horizontal one is the same picture turned by a
        // quarter.
        if (type == 2) overlay->setRotation(90);
        break;
    case 4: overlay = frameOrEmpty("cross.png"); break;
    case 5: overlay = frameOrEmpty("Spiral.png"); break;
    case 6: overlay = frameOrEmpty("TwistedStar.png"); break;
    default: log::print("Unknown upgrade for bubble type"); break;
    }
    if (overlay) {
        if (type >= 4) overlay->setScale(scaleToWidth(overlay, 0.8f * tileWidth_));
        overlay->setVisible(false);
        overlay->setOpacity(0);
        addChild(overlay, kOverlayZ, kOverlayTag);
        // The overlay fades in after 0.4 s, when the ball's three pulses are over and the whole
        // bubble has just reached its largest size.
        overlay->runAction(Sequence::create(DelayTime::create(0.4f), Show::create(), FadeIn::create(0.05f)));
    }

    runAction(Sequence::create(EaseSineInOut::create(ScaleTo::create(0.4f, 1.2f)),
                               EaseBounceOut::create(ScaleTo::create(0.1f, 1.f))));
    SoundManager::getInstance()->playSoundEffect("Sounds/BubbleUpgrade.wav", 0);
    // Longer than the animations started here, which end after 0.5 s. An unknown type gets the
    // same pulses and the same time, just no overlay.
    return 0.8f;
}

float BubbleObject::activateBubbleForExplodingSpecial(float delay) {
    activatedForExploding_ = true;
    Sprite* overlay = getOverlay();
    // Puts the common delay in front of whichever throb the type uses.
    auto delayed = [delay](ActionInterval* a) { return Sequence::create(DelayTime::create(delay), a); };
    switch (bubbleType_) {
    case 2:
    case 3: {
        // Builds a fresh action on each call, because a running action belongs to one target and
        // cannot be shared by the ball and its overlay. The factors 1.2 and 0.8333333 cancel, so
        // 20 repeats do not change the size.
        auto throb = [] {
            return Repeat::create(Sequence::create(ScaleBy::create(0.1f, 1.2f), ScaleBy::create(0.3f, 0.8333333f)), 20);
        };
        mainPicture_->runAction(delayed(throb()));
        if (overlay) overlay->runAction(delayed(throb()));
        break;
    }
    case 4:
        if (overlay)
            overlay->runAction(delayed(Repeat::create(Sequence::create(ScaleBy::create(0.2f, 1.2f, 0.8333333f),
                                                                       ScaleBy::create(0.2f, 0.8333333f, 1.2f)),
                                                      20)));
        break;
    case 5:
    case 6:
        if (overlay)
            overlay->runAction(delayed(Repeat::create(
                Spawn::create(RotateBy::create(0.6f, -360.f), EaseSineInOut::create(RotateBy::create(0.6f, -360.f))),
                20)));
        break;
    default: break;
    }
    // A fixed time that does not include the delay. The throbs themselves run for 8 s or more and
    // are normally cut off when the bubble is removed.
    return 0.8f;
}

// ---------------------------------------------------------------- removal

void BubbleObject::runPop(Node* picture, float wait) {
    // Null is accepted because a special bubble may have no overlay to pop.
    if (!picture) return;
    picture->runAction(Sequence::create(
        DelayTime::create(wait),
        Spawn::create(EaseSineIn::create(ScaleBy::create(0.35f, 1.5f)),
                      EaseSineIn::create(TintTo::create(0.35f, 255, 255, 255)),
                      EaseSineIn::create(FadeOut::create(0.35f)))));
}

void BubbleObject::runEndSequence(float t) {
    // The order matters: the burst reads the bubble's parent and position, so it has to come
    // before RemoveSelf takes the node out of the tree.
    runAction(Sequence::create(DelayTime::create(t), CallFunc::create([this] { ParticleEffectCallBackFunction(); }),
                               CallFunc::create([this] { PlayBubblePopSoundCallBack(); }), RemoveSelf::create()));
}

float BubbleObject::RemoveBubble(float delay) {
    // Without a valid type nothing is touched and 0 is returned; a new bubble starts with type 0
    // and stays in place until its type is set.
    if (bubbleType_ < 1 || bubbleType_ > 6) return 0;
    removing_ = true;
    // The pop starts 0.4 s before the requested delay, but not sooner than 0.01 s. A delay of 1
    // gives a start at 0.6 and an end at 0.95; a delay of 0.2 gives 0.01 and 0.36.
    const float h = std::max(delay - 0.4f, 0.01f);
    if (multiplierLabel_) multiplierLabel_->runAction(FadeOut::create(0.2f));
    if (shining_) ShineBubble(false);
    radialLight_->stopAllActions();
    if (creature_) creature_->setOpacity(255);

    const float pop = h + 0.35f;
    runPop(mainPicture_, h);
    // The creature leaves 0.05 s before the pop ends. For a plain bubble this is just before the
    // node is removed, which would otherwise take both the timer and the creature with it.
    scheduleOnce([this](float dt) { SendCreatureToScoreboard(dt); }, pop - 0.05f, "creature");

    if (bubbleType_ == 1) {
        runEndSequence(pop);
        return pop;
    }

    // Streaks of a special bubble pass over the other pieces.
    if (Node* parent = getParent()) parent->reorderChild(this, kExplodingSpecialZ);
    else setLocalZOrder(kExplodingSpecialZ);
    runPop(getOverlay(), h);

    float end = 0;
    SoundManager* sound = SoundManager::getInstance();
    switch (bubbleType_) {
    case 2:
    case 3:
        throwLineStreaks(h, bubbleType_ == 2, 0.55f * tileWidth_, 0.11f * tileWidth_);
        // The streaks are children of the bubble, so the node has to outlive them. The 1.25
        // repeats the spline time in throwLineStreaks, whose return value is not used here; change
        // both together.
        end = h + 1.25f;
        sound->playSoundEffect("Sounds/BubbleSwoosh.wav", 0);
        break;
    case 4:
        throwLineStreaks(h, false, 0.5f * tileWidth_, 0.05f * tileWidth_);
        throwLineStreaks(h, true, 0.5f * tileWidth_, 0.05f * tileWidth_);
        end = h + 1.25f;
        sound->playSoundEffect("Sounds/BubbleSwoosh.wav", 0);
        break;
    case 5:
        throwSpiralStreaks();
        end = h + 1.2f;
        sound->playSoundEffect("Sounds/BubbleCircular.wav", 0);
        break;
    case 6:
        // The time follows the longest flight instead of h, because each streak gets its own
        // random speed.
        end = throwColorKillerStreaks() + 0.05f;
        sound->playSoundEffect("Sounds/BubbleColorKiller.wav", 0);
        break;
    default: break;
    }
    runEndSequence(end);
    return end;
}

float BubbleObject::throwLineStreaks(float wait, bool horizontal, float stroke, float minSeg) {
    const float screenW = Director::getInstance()->getVisibleSize().width;
    const float w = mainPicture_->getBoundingBox().size.width;
    // Two periods of a small wave along the line, over 1.2 screen widths.
    std::vector<Vec2> path, reversed;
    path.reserve(100);
    reversed.reserve(100);
    for (int i = 0; i < 100; ++i) {
        // The first point is zero, so the streak starts at the bubble's centre, and the last one
        // lies 1.188 screen widths away. At i = 25 the line is 0.3 widths out and the wave, with a
        // height of 0.2 ball widths, crosses zero after its first half period.
        const float along = 1.2f * screenW * float(i) / 100.f;
        const float across = 0.2f * w * std::sin(4.f * kPi * float(i) / 100.f);
        path.push_back(horizontal ? Vec2(along, across) : Vec2(across, along));
        // Negating each point gives a second streak that leaves in the opposite direction with the
        // same wave.
        reversed.push_back(-path.back());
    }
    float longest = 0;
    for (const auto* points : {&path, &reversed}) {
        ZentoroMotion* streak =
            ZentoroMotion::create(0.8f, minSeg, stroke, Color3B(255, 255, 255),
                                  numbered("Motion Streak/motion_tail_b%d.png", bubbleColor_),
                                  numbered("Motion Streak/motion_head_b%d.png", bubbleColor_));
        if (!streak) continue;
        addChild(streak, kStreakZ);
        auto* run = Sequence::create(DelayTime::create(wait),
                                     ActionSmoother::create(CardinalSplineBy::create(1.25f, *points, 1.f), true));
        streak->runAction(run);
        longest = std::max(longest, run->getDuration());
    }
    return longest;
}

float BubbleObject::throwSpiralStreaks() {
    float longest = 0;
    for (int k = 0; k < 2; ++k) {
        // Two turns outwards over 1.5 tiles, then back to the centre; the second streak mirrors the first.
        std::vector<Vec2> points;
        points.reserve(501);
        for (int i = 0; i < 500; ++i) {
            // k shifts the start by half a turn, which sets the two streaks opposite each other.
            // At i = 250 a streak has made one full turn and is 0.75 tile from the centre.
            const float angle = float(k) * kPi + 4.f * kPi * float(i) / 500.f;
            const float radius = 1.5f * tileWidth_ * float(i) / 500.f;
            points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
        }
        points.push_back(Vec2::ZERO);
        ZentoroMotion* streak =
            ZentoroMotion::create(0.15f, 0.0275f * tileWidth_, 0.55f * tileWidth_, Color3B(255, 255, 255),
                                  numbered("Motion Streak/motion_tail_b%d.png", bubbleColor_),
                                  numbered("Motion Streak/motion_head_b%d.png", bubbleColor_));
        if (!streak) continue;
        addChild(streak, kStreakZ);
        // The points are absolute but in the bubble's own coordinates, where the centre is zero.
        // The flight starts at once, without the wait that the line streaks get.
        auto* run = ActionSmoother::create(CardinalSplineTo::create(1.f, points, 1.f), true);
        streak->runAction(run);
        longest = std::max(longest, run->getDuration());
    }
    return longest;
}

float BubbleObject::throwColorKillerStreaks() {
    const float screenW = Director::getInstance()->getVisibleSize().width;
    Random& rnd = Random::cosmetic();
    const std::size_t n = sameColorCells_.size();
    float longest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A cell key is row times 100 plus column: 305 means row 3, column 5, so columns must stay
        // below 100.
        const int row = sameColorCells_[i] / 100, column = sameColorCells_[i] % 100;
        const Vec2 offset = boardCellCentre(row, column) - getPosition();
        log::print("Row:%d  Col:%d  Pos:%f %f", row, column, double(offset.x), double(offset.y));
        // Spreads the starting directions evenly around the bubble: four cells leave at 0, 90, 180
        // and 270 degrees. With an empty list the loop does not run, so there is no division by
        // zero and the method returns 0.
        const float theta = 2.f * kPi * float(i) / float(n);
        BezierConfig curve;
        // The first control point lies 10 tiles out, so streaks fan out widely before turning to
        // their cells; the random second one makes the paths differ even for neighbouring cells.
        curve.controlPoint_1 = Vec2(10.f * tileWidth_ * std::cos(theta), 10.f * tileWidth_ * std::sin(theta));
        curve.controlPoint_2 = Vec2(0.01f * screenW * float(rnd.mod(100)), 0.01f * screenW * float(rnd.mod(100)));
        curve.endPosition = offset;
        // Between 0.7 and about 0.95 s, so the streaks land one after another; the fade adds 0.2
        // s.
        const float flight = 0.7f + float(rnd.mod(100)) * 0.0025f;
        ZentoroMotion* streak =
            ZentoroMotion::create(0.15f, 0.025f * tileWidth_, 0.5f * tileWidth_, Color3B(255, 255, 255),
                                  numbered("Motion Streak/motion_tail_b%d.png", bubbleColor_),
                                  numbered("Motion Streak/motion_head_b%d.png", bubbleColor_));
        if (!streak) continue;
        addChild(streak, kStreakZ);
        auto* run = ActionSmoother::create(
            Sequence::create(EaseSineIn::create(BezierTo::create(flight, curve)), FadeOut::create(0.2f)), true);
        streak->runActionWithFadeOut(run, 0.2f);
        longest = std::max(longest, run->getDuration());
    }
    return longest;
}

// Leaves removing_ unset and works for any type. The delay is used in full, without the 0.4 s head
// start of RemoveBubble, so the node goes at delay + 0.35.
void BubbleObject::BasicMoveTutorialRemoveBubble(float delay) {
    runPop(mainPicture_, delay);
    runAction(Sequence::create(DelayTime::create(delay + 0.35f), RemoveSelf::create()));
}

void BubbleObject::SendCreatureToScoreboard(float) {
    if (!creature_) return;
    // The creature has to move to a node that outlives the bubble. Without a game scene the
    // bubble's parent takes that part; with neither, the creature stays where it is.
    Node* scene = boardScene();
    if (!scene) scene = getParent();
    if (!scene) return;
    // P: this bubble in the coordinates of the node the creature flies over.
    const Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    const Vec2 p = scene->convertToNodeSpace(world);
    Vec2 target;
    if (Dashboard* dashboard = boardDashboard()) {
        target = dashboard->getScoreCounterLabelPosition();
    } else {
        const Size vs = Director::getInstance()->getVisibleSize();
        target = Vec2(vs.width * 0.5f, vs.height);
    }
    const long r = Random::cosmetic().mod(100);
    // Scatters the landing points from one tile left to 0.98 tile right of the target, so that
    // creatures from many bubbles do not fly to the same spot.
    target.x += float(r - 50) / 100.f * 2.f * tileWidth_;

    // A curve bent sideways around the midpoint.
    const Vec2 mid = (p + target) * 0.5f;
    const Vec2 arm = mid - p;
    const float c = std::cos(90.f), s = std::sin(90.f);
    const Vec2 bend = (p + Vec2(arm.x * c - arm.y * s, arm.x * s + arm.y * c)) * 0.1f;
    BezierConfig path{(mid + p) * 0.5f + bend * 3.f, (mid + target) * 0.5f - bend * 3.f, target};

    Sprite* creature = creature_;
    // Cleared before the move, so the dance, the unlock wobble and a second call of this method
    // treat the creature as gone.
    creature_ = nullptr;
    // The parent's reference disappears on removal, so an extra one keeps the sprite alive until
    // the scene holds it; the release below balances it. Its own actions are stopped because a
    // dance or wobble would disturb the flight.
    creature->retain();
    creature->stopAllActions();
    creature->removeFromParentAndCleanup(false);
    creature->setPosition(p);
    scene->addChild(creature, kFlyingCreatureZ);
    creature->release();

    const float d = 0.9f + float(Random::cosmetic().mod(20)) * 0.5f / 20.f;
    const Vec2 dir = target - p;
    // Rotation counts clockwise from upright while atan2 counts anticlockwise from the right,
    // hence 90 minus the angle. A target straight above gives 0, one up and to the right at 45
    // degrees gives a turn of 45.
    const float turn = 90.f - std::atan2(dir.y, dir.x) * 180.f / kPi;
    auto* spin = Sequence::create(EaseSineInOut::create(RotateBy::create(d / 2, turn)),
                                  EaseSineInOut::create(RotateBy::create(d / 2, -turn)));
    // Grows to 2.25 times its size by halfway, then shrinks to about 0.02 of the starting size, so
    // the creature seems to vanish into the counter. These actions run on the creature, so they go
    // on after the bubble node is removed.
    auto* size = Sequence::create(EaseSineInOut::create(ScaleBy::create(d / 2, 2.25f)),
                                  EaseExponentialIn::create(ScaleBy::create(d / 2, 0.01f)));
    creature->runAction(Sequence::create(Spawn::create(BezierTo::create(d, path), spin, size), RemoveSelf::create()));
}

void BubbleObject::ParticleEffectCallBackFunction() {
    // Special bubbles also pass through runEndSequence, but they have their streaks and skip the
    // burst.
    if (bubbleType_ != 1) return;
    GameScene* scene = boardScene();
    if (!scene) return;
    // The bubble's position is relative to its parent, so it goes through world space to reach the
    // scene's coordinates; without a parent it is taken as it stands.
    const Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    scene->RemoveBubbleParticleEffect(scene->convertToNodeSpace(world), bubbleColor_);
}

void BubbleObject::PlayBubblePopSoundCallBack() {
    SoundManager::getInstance()->playSoundEffect("Sounds/BubblePop.wav", 0);
}
