/*
 * Shows a lock as one or two layers of four corner sprites and throws off one layer per unlock.
 * init fills the layer arrays, and unlock picks the layer by lockLevel_, so a level 2 lock needs
 * two calls. A thrown piece belongs to its running action, which removes it from the node, while
 * its array slot is cleared at once.
 */
#include "scene/BubbleLock.h"

#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Random.h"
#include "platform/nodes/Sprite.h"

using namespace platform;

namespace {

// Corner pictures in layer order, with the anchors that make them meet at the lock's centre.
const char* const kCornerPictures[4] = {"lock/ul.png", "lock/ur.png", "lock/br.png", "lock/bl.png"};
// With y pointing up, {1, 0} is the lower right corner of the upper left picture, so the four
// inner corners share one point.
const Vec2 kCornerAnchors[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

enum Corner { kUpperLeft = 0, kUpperRight = 1, kBottomRight = 2, kBottomLeft = 3 };

} // namespace

BubbleLock* BubbleLock::create(int lockLevel) { return makeAutoreleased<BubbleLock>(lockLevel); }

bool BubbleLock::init(int lockLevel) {
    if (!Node::init()) return false;
    lockLevel_ = lockLevel;
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    auto buildLayer = [this](Sprite** layer, float turn) {
        for (int i = 0; i < 4; ++i) {
            Sprite* piece = Sprite::create(kCornerPictures[i]);
            // A missing picture is replaced by an empty sprite, so the slot is still filled and
            // counted.
            if (!piece) piece = Sprite::create();
            piece->setAnchorPoint(kCornerAnchors[i]);
            piece->setPosition(Vec2::ZERO);
            piece->setRotation(turn);
            addChild(piece);
            layer[i] = piece;
        }
    };
    buildLayer(firstLayer_, 0);
    if (lockLevel_ == 2) buildLayer(secondLayer_, -45);
    // Taken from the unturned layer, as a turned piece has a larger bounding box. All throw
    // distances scale with it.
    pieceWidth_ = firstLayer_[kUpperLeft]->getBoundingBox().size.width;
    return true;
}

void BubbleLock::unlock(float) {
    const float w = pieceWidth_;
    Random& rnd = Random::cosmetic();
    // Takes the pointer by reference so that the member itself is cleared; a repeated unlock then
    // finds null and does not throw the piece twice.
    auto throwOff = [this](Sprite*& piece, const Vec2& offset, float turn, float height) {
        if (!piece) return;
        throwPieces(piece, offset, turn, height);
        piece = nullptr;
    };
    if (lockLevel_ >= 2) {
        // The turned layer goes first and the lock drops to level 1.
        throwOff(secondLayer_[kUpperLeft], Vec2(-5 * w, -0.2f * w), float(rnd.mod(250) - 500), 3 * w);
        throwOff(secondLayer_[kUpperRight], Vec2(0.3f * w, 5 * w), float(rnd.mod(250) + 500), 3 * w);
        throwOff(secondLayer_[kBottomRight], Vec2(4 * w, -0.2f * w), float(rnd.mod(250) - 500), 2 * w);
        throwOff(secondLayer_[kBottomLeft], Vec2(-0.3f * w, -5 * w), float(rnd.mod(250) + 500), 2 * w);
        // Sends the next call to the other branch, which throws the first layer.
        lockLevel_ = 1;
    } else {
        throwOff(firstLayer_[kUpperLeft], Vec2(-2 * w, -5 * w), float(rnd.mod(250) - 500), 3 * w);
        throwOff(firstLayer_[kUpperRight], Vec2(2 * w, -5 * w), float(rnd.mod(250) + 500), 3 * w);
        throwOff(firstLayer_[kBottomLeft], Vec2(-4 * w, -5 * w), float(rnd.mod(250) - 500), 2 * w);
        throwOff(firstLayer_[kBottomRight], Vec2(4 * w, -5 * w), float(rnd.mod(250) + 500), 2 * w);
    }
    SoundManager::getInstance()->playSoundEffect("Sounds/BubbleUnlock.wav", 0);
}

void BubbleLock::throwPieces(Sprite* piece, const Vec2& offset, float turn, float jumpHeight) {
    if (!piece) return;
    // Rotation turns about the anchor, so without this the piece would swing around its inner
    // corner.
    ModifyAnchorPoint(piece, Vec2::ANCHOR_MIDDLE);
    piece->runAction(Sequence::create(Spawn::create(JumpBy::create(1.f, offset, jumpHeight, 1),
                                                    RotateBy::create(1.f, turn), FadeOut::create(0.95f)),
                                      RemoveSelf::create()));
}

void BubbleLock::ModifyAnchorPoint(Node* node, const Vec2& anchor) {
    if (!node) return;
    const Size box = node->getBoundingBox().size;
    const Vec2 shift = anchor - node->getAnchorPoint();
    // Moves the position by the anchor change, so an unturned piece stays in place: from {1, 0} to
    // the middle, a 40 by 40 piece shifts by (-20, 20).
    node->setPosition(node->getPosition() + Vec2(shift.x * box.width, shift.y * box.height));
    node->setAnchorPoint(anchor);
}

int BubbleLock::getNumberOfPieces() const {
    int n = 0;
    // Counts filled slots: 8 for a new level 2 lock, 4 after one unlock, 0 after two. Pieces still
    // in flight are not included.
    for (int i = 0; i < 4; ++i) n += (firstLayer_[i] != nullptr) + (secondLayer_[i] != nullptr);
    return n;
}
