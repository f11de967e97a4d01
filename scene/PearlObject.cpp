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
    // The flight leaves the board (whose pieces are clipped at its top edge) for the dashboard: the
    // pearl moves up to the scene at the start of its flight, at the depth of the flying numbers.
    Node* board = getParent();
    Node* flightParent = board && board->getParent() ? board->getParent() : board;
    Vec2 target(0, screenH);
    if (Dashboard* dashboard = boardDashboard()) {
        target = dashboard->getPearlHolderPosition() + dashboard->getPosition();
        // The holder is given in the dashboard's parent's space; bring it into ours.
        if (dashboard->getParent() && flightParent)
            target = flightParent->convertToNodeSpace(dashboard->getParent()->convertToWorldSpace(target));
    }
    auto moveUp = CallFunc::create([this, flightParent] {
        Node* from = getParent();
        if (!from || !flightParent || from == flightParent) return;
        const Vec2 world = from->convertToWorldSpace(getPosition());
        retain();
        removeFromParentAndCleanup(false);
        setPosition(flightParent->convertToNodeSpace(world));
        flightParent->addChild(this, 15);
        release();
    });
    // A sweep out to the left edge of the screen and up to the holder.
    BezierConfig sweep{Vec2(0, 0), Vec2(0, screenH), target};
    runAction(Sequence::create(DelayTime::create(delay), moveUp, EaseSineIn::create(BezierTo::create(1.f, sweep)),
                               ScaleTo::create(0.1f, 0.001f), RemoveSelf::create()));
    SoundManager::getInstance()->playSoundEffect("Sounds/Pearl.wav", 0);
    return delay + 1.1f;
}
