#include "scene/PearlObject.h"

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "scene/Dashboard.h"

using namespace platform;

PearlObject* PearlObject::create() {
    auto* pearl = new PearlObject();
    if (!pearl->initPearl()) {
        delete pearl;
        return nullptr;
    }
    pearl->autorelease();
    return pearl;
}

bool PearlObject::initPearl() {
    if (!initWithSpriteFrameName("Pearl.png")) return false;
    const float w = getContentSize().width;
    if (w > 0) setScale(0.855f * boardTileWidth() / w);
    return true;
}

float PearlObject::RemovePearl(float delay) {
    const float screenH = Director::getInstance()->getVisibleSize().height;
    Vec2 target(0, screenH);
    if (Dashboard* dashboard = boardDashboard()) {
        target = dashboard->getPearlHolderPosition() + dashboard->getPosition();
        // The holder is given in the dashboard's parent's space; bring it into ours.
        if (dashboard->getParent() && getParent())
            target = getParent()->convertToNodeSpace(dashboard->getParent()->convertToWorldSpace(target));
    }
    // A sweep out to the left edge of the screen and up to the holder.
    BezierConfig sweep{Vec2(0, 0), Vec2(0, screenH), target};
    runAction(Sequence::create(DelayTime::create(delay), EaseSineIn::create(BezierTo::create(1.f, sweep)),
                               ScaleTo::create(0.1f, 0.001f), RemoveSelf::create()));
    SoundManager::getInstance()->playSoundEffect("Sounds/Pearl.wav", 0);
    return delay + 1.1f;
}
