/*
 * Builds the pictures the lessons are made of: dark rectangles, a bobbing arrow, a nine-part panel
 * and a finger with two pictures. Nothing is kept between calls. Dark sprites and arrows are
 * attached to the parent passed in, while the panel, the finger and its actions go back to the
 * caller to place or run. The finger's press and lift look up their frames without loading a
 * sheet, so createFinger or another loading call has to come first.
 */
#include "tutorial/TutorialPieces.h"

#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "scene/PiecesObject.h"

using namespace platform;

namespace tutorial {

namespace {

// Two pictures of the finger, one frame time each.
ActionInterval* fingerFrames(Sprite* finger, const char* first, const char* second) {
    // The frames are looked up once, when the action is built, and the callbacks hold references
    // to them. The finger is captured as a bare pointer, so the action must not outlive it.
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

void addDarkSprite(Node* parent, const Rect& area, int z, int tag) {
    // coverRegion relies on this: a region touching or crossing a screen edge gives a strip of
    // zero or negative size there.
    if (area.size.width <= 0 || area.size.height <= 0) return;
    Sprite* dark = Sprite::create("AuxiliarySprites/BlackRegion.png");
    if (!dark) return;
    const Size cs = dark->getContentSize();
    if (cs.width > 0 && cs.height > 0) dark->setScale(area.size.width / cs.width, area.size.height / cs.height);
    dark->setPosition(area.getMidX(), area.getMidY());
    dark->setOpacity(2);
    dark->runAction(FadeTo::create(kDarkenSeconds, kDarkOpacity));
    parent->addChild(dark, z, tag);
}

void coverRegion(Node* parent, const Rect& r, int z) {
    // The upper and lower strips are only as wide as the region and the side strips take the full
    // height, so none overlap and darken twice. On a 320 x 480 screen, region (100, 200, 120, 80)
    // leaves 200 above and below it and 100 on either side.
    const Size vs = Director::getInstance()->getVisibleSize();
    addDarkSprite(parent, Rect(r.getMinX(), r.getMaxY(), r.size.width, vs.height - r.getMaxY()), z);
    addDarkSprite(parent, Rect(r.getMinX(), 0, r.size.width, r.getMinY()), z);
    addDarkSprite(parent, Rect(0, 0, r.getMinX(), vs.height), z);
    addDarkSprite(parent, Rect(r.getMaxX(), 0, vs.width - r.getMaxX(), vs.height), z);
}

Sprite* addArrow(Node* parent, const Vec2& at, float rotation, const Vec2& bob, int z, float wait) {
    loadSheets();
    Sprite* arrow = Sprite::createWithSpriteFrameName("Arrow.png");
    if (!arrow) return nullptr;
    const Size vs = Director::getInstance()->getVisibleSize();
    const Size cs = arrow->getContentSize();
    if (cs.width > 0 && cs.height > 0) arrow->setScale(0.15f * vs.width / cs.width, 0.08f * vs.height / cs.height);
    arrow->setPosition(at);
    arrow->setRotation(rotation);
    arrow->setOpacity(0);
    parent->addChild(arrow, z);
    // Each bob takes 1.6 s and ends where it began, so the arrow does not drift; after 50 of them
    // (80 s) it rests at its point.
    arrow->runAction(Sequence::create(
        DelayTime::create(wait), FadeTo::create(0.8f, 200),
        Repeat::create(Sequence::create(EaseSineInOut::create(MoveBy::create(0.8f, bob)),
                                        EaseSineInOut::create(MoveBy::create(0.8f, bob * -1.f))),
                       50)));
    return arrow;
}

void loadSheets() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const char* sheet : {"SpriteSheets/GameSceneObjects.plist", "SpriteSheets/MascotFish.plist"})
        if (!frames->isSpriteFramesWithFileLoaded(sheet)) frames->addSpriteFramesWithFile(sheet);
}

float tileWidth() { return PiecesObject::boardTileWidth(); }

Scale9Sprite* createPanel(const Size& size) {
    // Dividing the size by k and scaling by k cancel out for the panel but not for its borders.
    // With a tile of 68.5, k is 0.5: a 300-wide panel gets content 600 wide and its 23-pixel
    // border shows as 11.5.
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
