#include "tutorial/TutorialPieces.h"

#include "platform/core/Actions.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "scene/PiecesObject.h"

using namespace platform;

namespace tutorial {

namespace {

// Two pictures of the finger, one frame time each.
ActionInterval* fingerFrames(Sprite* finger, const char* first, const char* second) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    RefPtr<SpriteFrame> a(frames->getSpriteFrameByName(first));
    RefPtr<SpriteFrame> b(frames->getSpriteFrameByName(second));
    auto show = [finger](const RefPtr<SpriteFrame>& frame) {
        return CallFunc::create([finger, frame] {
            if (frame) finger->setSpriteFrame(frame.get());
        });
    };
    return Sequence::create(show(a), DelayTime::create(kFingerFrameSeconds), show(b),
                            DelayTime::create(kFingerFrameSeconds));
}

} // namespace

void loadSheets() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const char* sheet : {"SpriteSheets/GameSceneObjects.plist", "SpriteSheets/MascotFish.plist"})
        if (!frames->isSpriteFramesWithFileLoaded(sheet)) frames->addSpriteFramesWithFile(sheet);
}

float tileWidth() { return PiecesObject::boardTileWidth(); }

Scale9Sprite* createPanel(const Size& size) {
    const float k = tileWidth() / kPanelScaleDivisor;
    if (k <= 0) return nullptr;
    loadSheets();
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName(
        "TutorialDialogBox.png", Rect(kPanelInset, kPanelInset, kPanelCentre, kPanelCentre));
    if (!panel) return nullptr;
    panel->setContentSize(Size(size.width / k, size.height / k));
    panel->setScale(k);
    return panel;
}

Sprite* createFinger() {
    loadSheets();
    return Sprite::createWithSpriteFrameName("fingerpoint.png");
}

ActionInterval* pressFinger(Sprite* finger) { return fingerFrames(finger, "fingerpoint.png", "fingerpointDown.png"); }

ActionInterval* liftFinger(Sprite* finger) { return fingerFrames(finger, "fingerpointDown.png", "fingerpoint.png"); }

} // namespace tutorial
