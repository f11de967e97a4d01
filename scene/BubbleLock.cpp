#include "scene/BubbleLock.h"

#include "platform/nodes/Sprite.h"

BubbleLock* BubbleLock::create(int lockLevel) { return platform::makeAutoreleased<BubbleLock>(lockLevel); }

bool BubbleLock::init(int lockLevel) {
    if (!Node::init()) return false;
    lockLevel_ = lockLevel;
    return true;
}

void BubbleLock::unlock(float dt) {}

void BubbleLock::throwPieces(platform::Sprite* piece, const platform::Vec2& offset, float turn, float jumpHeight) {}

void BubbleLock::ModifyAnchorPoint(platform::Node* node, const platform::Vec2& anchor) {}

int BubbleLock::getNumberOfPieces() const { return 0; }
