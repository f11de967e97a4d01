#include "ui/ZentoroMotion.h"

#include "platform/core/Action.h"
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
                                 const std::string& streakTexture, const std::string&) {
    if (!MotionStreak::init(fade, minSeg, stroke, color, streakTexture)) return false;
    strokeWidth_ = stroke;
    return true;
}

void ZentoroMotion::setPosition(const platform::Vec2& p) { MotionStreak::setPosition(p); }
void ZentoroMotion::setPosition(float x, float y) { setPosition(platform::Vec2(x, y)); }
void ZentoroMotion::setPositionX(float x) { setPosition(platform::Vec2(x, getPositionY())); }
void ZentoroMotion::setPositionY(float y) { setPosition(platform::Vec2(getPositionX(), y)); }
void ZentoroMotion::update(float dt) { updateSmooth(dt); }
void ZentoroMotion::updateSmooth(float dt) { MotionStreak::update(dt); }
platform::Action* ZentoroMotion::runActionWithFadeOut(platform::Action* action, float) { return runAction(action); }
