/*
 * Assembles the mascot from atlas frames that share one 320-unit canvas, and counts the stars a
 * score earns. Each part hangs on a common parent node, turned around its own pivot, so it can
 * move without losing its place among the others. The parent carries the overall scale and the
 * slow drift or bob, while the parts run small endless loops in canvas units. A frame that cannot
 * be made is left out and the rest of the fish still appears.
 */
#include "scene/LevelEndParts.h"

#include <string>

#include "app/GameManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"

namespace LevelEndParts {

namespace {

using namespace platform;

// Size of the canvas all mascot parts share.
constexpr float kCanvas = 320;
// The body's width on that canvas.
constexpr float kBodyOnCanvas = 210;

// One part of the mascot: its frame turned around a pivot given in canvas pixels (y down), and
// placed so that it lines up with the others.
Sprite* mascotPart(Node* mascot, const std::string& frame, float px, float py, int z) {
    // The atlas must already be in the frame cache. A missing frame gives null, so callers check
    // each part before using it.
    Sprite* part = Sprite::createWithSpriteFrameName(frame);
    if (!part) return nullptr;
    // Anchor and position name the same canvas point, so a canvas-sized frame lands exactly over
    // the canvas. Both flip y, because nodes count upwards: the body's pivot (165, 175) becomes
    // anchor (0.516, 0.453) and position (165, 145).
    part->setAnchorPoint({px / kCanvas, 1 - py / kCanvas});
    part->setPosition(px, kCanvas - py);
    mascot->addChild(part, z);
    return part;
}

// Forever: action a then action b.
RepeatForever* loop(FiniteTimeAction* a, FiniteTimeAction* b) {
    return RepeatForever::create(Sequence::create(a, b));
}

} // namespace

// Both hands hold at y = 98, which is 7 units below the hand pivots at 320 - 215 = 105.
Vec2 mascotHandPoint(bool left) { return left ? Vec2(95, kCanvas - 222) : Vec2(255, kCanvas - 222); }

Node* createMascot(bool happy, float bodyWidth) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/MascotFish.plist");
    Node* mascot = Node::create();
    mascot->setContentSize(Size(kCanvas, kCanvas));
    mascot->setAnchorPoint({0.5f, 0.5f});
    mascot->setCascadeOpacityEnabled(true);
    // A bodyWidth of 420 gives scale 2, making the whole canvas 640 wide.
    const float scale = bodyWidth / kBodyOnCanvas;
    mascot->setScale(scale);
    const float bodyHeight = 184;

    // The last argument is the depth: fin and hair lie behind the body, eyes and mouth on it, the
    // brow above them and the hands in front of everything.
    Sprite* fin = mascotPart(mascot, "Mascot_Fin.png", 75, 175, 0);
    Sprite* body = mascotPart(mascot, "Mascot_Body.png", 165, 175, 1);
    if (body) body->setTag(kMascotBody);
    Sprite* hair = mascotPart(mascot, "Mascot_Hair.png", 172, 92, 0);
    Sprite* eyes = mascotPart(mascot, "Mascot_Eyes.png", 201, 150, 2);
    Sprite* brow = mascotPart(mascot, happy ? "Mascot_EyeBrow.png" : "Mascot_EyeBrow_Sad.png", 201, 110, 3);
    Sprite* mouth = mascotPart(mascot, happy ? "Mascot_Mouth_Happy.png" : "Mascot_Mouth_Sad.png", 210, happy ? 195 : 215, 2);
    Sprite* leftHand = mascotPart(mascot, happy ? "Mascot_LeftHand_Happy.png" : "Mascot_LeftHand_Sad.png", 95, 215, 4);
    Sprite* rightHand = mascotPart(mascot, happy ? "Mascot_RightHand_Happy.png" : "Mascot_RightHand_Sad.png", 255, 215, 4);
    if (leftHand) leftHand->setTag(kMascotLeftHand);
    if (rightHand) rightHand->setTag(kMascotRightHand);

    if (happy) {
        // The fish drifts to one side and back, slightly up and down.
        const Vec2 v = Vec2(-0.3f * kBodyOnCanvas, 0.05f * bodyHeight) * scale;
        // The moves v, -2v and v add up to zero, so the fish is back at its start after 10 seconds
        // and never wanders off. The easing slows it at both far sides and lets it pass the middle
        // at speed, which hides the seam of the loop. The step includes the scale because the
        // mascot moves in its parent's units.
        mascot->runAction(RepeatForever::create(Sequence::create(EaseSineOut::create(MoveBy::create(2.5f, v)),
                                                                 EaseSineInOut::create(MoveBy::create(5.f, v * -2.f)),
                                                                 EaseSineIn::create(MoveBy::create(2.5f, v)))));
        if (fin) fin->runAction(loop(ScaleTo::create(0.18f, 1.1f, 1.f), ScaleTo::create(0.18f, 0.8f, 1.f)));
        if (hair)
            hair->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(3.f), EaseBackInOut::create(RotateTo::create(1.3f, 10)), DelayTime::create(4.f),
                EaseBackInOut::create(RotateTo::create(2.5f, -10)))));
        // A jump with no offset ends where it began; the three hops are 36.8 canvas units high,
        // unscaled because the brow is a child of the scaled mascot.
        if (brow)
            brow->runAction(RepeatForever::create(
                Sequence::create(DelayTime::create(2.f), JumpBy::create(0.5f, Vec2(0, 0), 0.2f * bodyHeight, 3))));
        for (Sprite* hand : {leftHand, rightHand})
            if (hand) hand->runAction(loop(ScaleTo::create(0.8f, 1.f, 1.05f), ScaleTo::create(0.7f, 1.f, 0.8f)));
        if (mouth)
            mouth->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(6.f), ScaleTo::create(0.1f, 1.f, 0.1f), ScaleTo::create(0.1f, 1.f, 1.f))));
    } else {
        // The fish bobs up and down, a big bob and a small one.
        const float a = 0.1f * bodyHeight * scale;
        // Each rise is undone by an equal fall, so the bob keeps its base height. At scale 1 the
        // big one is 18.4 units and the small one about 6.1.
        mascot->runAction(RepeatForever::create(Sequence::create(
            EaseSineInOut::create(MoveBy::create(1.1f, Vec2(0, a))), EaseSineInOut::create(MoveBy::create(1.2f, Vec2(0, -a))),
            EaseSineInOut::create(MoveBy::create(0.7f, Vec2(0, a / 3))),
            EaseSineInOut::create(MoveBy::create(0.8f, Vec2(0, -a / 3))))));
        if (fin) fin->runAction(loop(ScaleTo::create(0.5f, 1.1f, 1.f), ScaleTo::create(0.5f, 0.8f, 1.f)));
        if (hair) hair->runAction(loop(ScaleTo::create(2.f, 1.05f, 1.f), ScaleTo::create(2.f, 0.9f, 1.f)));
        // The brows and the eyes tremble.
        for (Sprite* shaking : {brow, eyes})
            if (shaking) shaking->runAction(loop(ScaleTo::create(0.08f, 1.1f, 1.f), ScaleTo::create(0.08f, 1.f, 1.1f)));
        for (Sprite* hand : {leftHand, rightHand})
            if (hand) hand->runAction(loop(ScaleTo::create(1.5f, 1.f, 1.05f), ScaleTo::create(1.5f, 1.f, 0.8f)));
        // In canvas units, as the mouth is a child: it slips 7.36 up, then settles back by the
        // same amount.
        const float m = 0.04f * bodyHeight;
        if (mouth)
            mouth->runAction(RepeatForever::create(Sequence::create(DelayTime::create(3.f),
                                                                    MoveBy::create(0.1f, Vec2(0, m)),
                                                                    EaseBackOut::create(MoveBy::create(0.4f, Vec2(0, -m))))));
    }
    return mascot;
}

int starsForScore(int level, int score) {
    GameManager* gm = GameManager::getInstance();
    int stars = 0;
    // Reaching a threshold exactly counts. With thresholds 100, 200 and 300, a score of 200 gives
    // 2 and a score of 99 gives 0.
    for (int n = 0; n < 3; ++n)
        if (score >= gm->getScoreForStars(level, n)) ++stars;
    return stars;
}

} // namespace LevelEndParts
