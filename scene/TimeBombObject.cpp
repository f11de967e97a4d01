/*
 * Builds a countdown bomb from a picture and a number label, and animates its ticking, arming,
 * bursting and falling off. The methods only start actions and return at once; the floats they
 * return are times in seconds for the caller to wait. Init has to succeed first, because the later
 * methods use both children unchecked. A burst or a fall ends with the node removing itself, so a
 * pointer kept by the caller needs care after that.
 */
#include "scene/TimeBombObject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Random.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/MotionStreak.h"
#include "platform/nodes/Sprite.h"

using namespace platform;

namespace {
// Depths of the bomb's children.
constexpr int kBombZ = 0;
constexpr int kLabelZ = 1;
constexpr int kTarStreakZ = 2;
constexpr int kTarBlobZ = 3;
// Number of tar blobs thrown by an explosion, 40 degrees apart.
constexpr int kTarBlobs = 9;
} // namespace

TimeBombObject* TimeBombObject::create(int moves) { return makeAutoreleased<TimeBombObject>(moves); }

bool TimeBombObject::init(int moves) {
    if (!Sprite::init()) return false;
    numberOfMoves_ = moves;
    const float tile = boardTileWidth();
    bombPicture_ = Sprite::createWithSpriteFrameName("goopy.png");
    if (!bombPicture_) bombPicture_ = Sprite::create();
    if (bombPicture_->getContentSize().width > 0) bombPicture_->setScale(tile / bombPicture_->getContentSize().width);
    addChild(bombPicture_, kBombZ, kBombPictureTag);

    counterLabel_ = Label::createWithTTF(std::to_string(moves), "fonts/ubuntu_b.ttf", 0.55f * tile);
    counterLabel_->setTextColor(Color4B(255, 0, 0, 255));
    counterLabel_->enableOutline(Color4B(120, 0, 0, 255), int(0.04f * tile));
    counterLabel_->setAnchorPoint(Vec2(0.4f, 0.5f));
    addChild(counterLabel_, kLabelZ);
    return true;
}

float TimeBombObject::ReduceTimerByOne() {
    --numberOfMoves_;
    Label* label = counterLabel_;
    // The count has already dropped, but the label follows 0.16 s later; the text is captured by
    // value, so it shows the number of this call.
    const std::string text = std::to_string(numberOfMoves_);
    // The number changes when the label is at its smallest.
    auto* squeeze = Sequence::create(ScaleTo::create(0.16f, 0.05f), CallFunc::create([label, text] { label->setString(text); }),
                                     EaseElasticOut::create(ScaleTo::create(0.24f, 1.f)));
    counterLabel_->runAction(squeeze);
    return squeeze->getDuration();
}

void TimeBombObject::ActivateTimeBomb() {
    // A second call would run another blink on the same picture.
    if (armed_) return;
    armed_ = true;
    auto* blink = Sequence::create(EaseSineInOut::create(TintTo::create(0.2f, 150, 0, 0)),
                                   EaseSineInOut::create(TintTo::create(0.1f, 255, 255, 255)));
    // One blink lasts 0.3 s, so 200 of them end after 60 s; the bomb stays armed.
    bombPicture_->runAction(Repeat::create(blink, 200));
}

float TimeBombObject::Explode(float) {
    counterLabel_->setVisible(false);
    const float a = bombPicture_->getBoundingBox().size.width;
    // Ends at 2.5 * 0.025 = 0.0625 of the starting size after 0.25 s, just as the blobs take off.
    bombPicture_->runAction(Sequence::create(ScaleBy::create(0.2f, 2.5f), ScaleBy::create(0.05f, 0.025f)));

    Random& rnd = Random::cosmetic();
    float longest = 0;
    for (int i = 0; i < kTarBlobs; ++i) {
        const float sx = 0.5f * a - a * float(rnd.mod(100)) / 100.f;
        const float sy = 0.5f * a - a * float(rnd.mod(100)) / 100.f;
        const Vec2 start(sx, sy);
        const float size = (0.4f + float(rnd.mod(100)) * 0.0005f) * a;
        const float fade = 0.1f + float(rnd.mod(100)) * 0.002f;
        const float flight = 0.4f + float(rnd.mod(100)) * 0.003f;
        // 0.698 rad is about 40 degrees, so blob 8 heads for about 320 and the ring closes evenly.
        const Vec2 end(1.2f * a * std::cos(0.698f * float(i)), 1.2f * a * std::sin(0.698f * float(i)));
        auto* fly = Sequence::create(DelayTime::create(0.25f), JumpTo::create(flight, end, 2.f * a, 1),
                                     FadeOut::create(0.3f));
        longest = std::max(longest, fly->getDuration());

        Sprite* blob = Sprite::create("Motion Streak/BombTarHead.png");
        if (!blob) blob = Sprite::create();
        if (blob->getContentSize().width > 0) blob->setScale(size / blob->getContentSize().width);
        blob->setPosition(start);
        addChild(blob, kTarBlobZ);
        blob->runAction(fly);

        if (MotionStreak* tail = MotionStreak::create(fade, 0.05f * a, size, Color3B(255, 255, 255),
                                                      "Motion Streak/BombTarTail.png")) {
            tail->setPosition(start);
            addChild(tail, kTarStreakZ);
            // An action instance drives a single node, so the tail gets its own copy with the same
            // timing and path.
            tail->runAction(fly->clone());
        }
    }
    runAction(Sequence::create(DelayTime::create(longest + 0.1f), RemoveSelf::create()));
    SoundManager::getInstance()->playSoundEffect("Sounds/Bomb.wav", 0);
    // Leaves out the 0.3 s fade: this is when the last blob lands, 0.4 s before the node goes.
    return longest - 0.3f;
}

float TimeBombObject::RemoveTimeBomb(float delay) {
    const float screenH = Director::getInstance()->getVisibleSize().height;
    runAction(Sequence::create(DelayTime::create(delay), EaseSineIn::create(MoveBy::create(0.2f, Vec2(0, -0.5f * screenH))),
                               RemoveSelf::create()));
    return delay + 0.2f;
}
