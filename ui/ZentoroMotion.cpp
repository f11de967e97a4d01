/*
 * Adds a head picture and a marker node to a motion streak and keeps both at the streak's head.
 * Every position setter ends in setPosition(const Vec2&), which places the two children, turns the
 * picture when needed and then passes the point to the base class. Frame updates go through
 * update(), which can drop one call, to updateSmooth().
 */
#include "ui/ZentoroMotion.h"

#include <cmath>

#include "platform/core/Actions.h"
#include "platform/nodes/Sprite.h"

ZentoroMotion* ZentoroMotion::create(float fade, float minSeg, float stroke, const platform::Color3B& color,
                                     const std::string& streakTexture, const std::string& headPicture) {
    auto* m = new ZentoroMotion();
    if (!m->initWithHead(fade, minSeg, stroke, color, streakTexture, headPicture)) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

bool ZentoroMotion::initWithHead(float fade, float minSeg, float stroke, const platform::Color3B& color,
                                 const std::string& streakTexture, const std::string& headPicture) {
    if (!MotionStreak::init(fade, minSeg, stroke, color, streakTexture)) return false;
    ignoreNextUpdate_ = false;
    marker_ = platform::Node::create();
    addChild(marker_);
    head_ = platform::Sprite::create(headPicture);
    // A missing head picture is not a failure: an empty sprite takes its place, and the height
    // check below avoids dividing by zero.
    if (!head_) head_ = platform::Sprite::create();
    float h = head_->getContentSize().height;
    // Makes the picture 0.8 of the stroke high: stroke 50 and a picture 100 high give scale 0.4,
    // so 40.
    if (h > 0) head_->setScale(0.8f * stroke / h);
    head_->setAnchorPoint({0.75f, 0.5f});
    addChild(head_);
    strokeWidth_ = stroke;
    // Ensures a start position is recorded before create() returns, so later calls move the
    // children.
    setPosition(0.f, 0.f);
    return true;
}

void ZentoroMotion::setPosition(const platform::Vec2& p) {
    if (hasPosition_) {
        currentPosition_ = p;
        if (marker_) marker_->setPosition(p - startPosition_);
        if (head_) head_->setPosition(p - startPosition_);
    } else {
        hasPosition_ = true;
        startPosition_ = lastTurnPosition_ = currentPosition_ = p;
    }
    // Distance counts from the last turn, not the last step, so small moves add up: with stroke
    // 10, steps of 4 along a line turn the head at 12.
    if (p.distance(lastTurnPosition_) > strokeWidth_) {
        // Turn the head picture to face the way the head moved since its previous position.
        platform::Vec2 d = p - getHeadPosition();
        float angle;
        // A vertical move is handled apart to avoid dividing by zero. atan covers only the right
        // half, so leftward moves add 180: d = (-1, 1) gives -45 + 180 = 135.
        if (std::fabs(d.x) < 0.0000001f)
            angle = d.y > 0 ? 90.f : -90.f;
        else if (d.x > 0)
            angle = std::atan(d.y / d.x) * 180.f / 3.1415f;
        else
            angle = std::atan(d.y / d.x) * 180.f / 3.1415f + 180.f;
        if (head_) head_->setRotation(-angle);
        lastTurnPosition_ = p;
    }
    // Comes last because the turn above needs getHeadPosition() to still give the previous point.
    MotionStreak::setPosition(p);
}

void ZentoroMotion::setPosition(float x, float y) { setPosition(platform::Vec2(x, y)); }
void ZentoroMotion::setPositionX(float x) { setPosition(platform::Vec2(x, getPositionY())); }
void ZentoroMotion::setPositionY(float y) { setPosition(platform::Vec2(getPositionX(), y)); }

void ZentoroMotion::update(float dt) {
    if (ignoreNextUpdate_) {
        ignoreNextUpdate_ = false;
        return;
    }
    updateSmooth(dt);
}

void ZentoroMotion::updateSmooth(float dt) { MotionStreak::update(dt); }

platform::Action* ZentoroMotion::runActionWithFadeOut(platform::Action* action, float fadeTime) {
    float duration = 0;
    // An action without a duration counts as 0, so the fade starts at once.
    if (auto* timed = dynamic_cast<platform::FiniteTimeAction*>(action)) duration = timed->getDuration();
    runAction(action);
    if (head_) {
        // A 3 s action with a 1 s fade waits 2 s; a 0.5 s action waits 0, and the fade outlasts
        // it.
        float wait = duration - fadeTime;
        if (wait < 0) wait = 0;
        head_->runAction(platform::Sequence::create(platform::DelayTime::create(wait), platform::FadeOut::create(fadeTime)));
    }
    return action;
}
