#pragma once

#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace platform {
class Sprite;
}

// The lock drawn over a locked bubble: one or two layers of four corner pieces that fly off.
// Its pictures are laid out for a bubble 100 units wide; the bubble scales it to its own size.
class BubbleLock : public platform::Node {
public:
    // A lock of level 1 or 2, or null.
    static BubbleLock* create(int lockLevel);
    // Second phase of construction: builds the corner pieces of every layer.
    bool init(int lockLevel);

    // The lock level (1 or 2).
    int getLockLevel() const { return lockLevel_; }
    // Throws off the outer layer (the turned one at level 2); the level never drops below 1.
    void unlock(float dt);
    // Throws one corner piece by an offset, turning and fading, and removes it.
    void throwPieces(platform::Sprite* piece, const platform::Vec2& offset, float turn, float jumpHeight);
    // Changes a node's anchor without moving its picture on screen.
    static void ModifyAnchorPoint(platform::Node* node, const platform::Vec2& anchor);

    // Corner pieces still on the lock (0 to 8).
    int getNumberOfPieces() const;

private:
    int lockLevel_ = 1;
    // Width of the upright upper-left piece, the unit of the throws.
    float pieceWidth_ = 0;
    // Corner pieces of the upright layer and of the turned layer: upper-left, upper-right, bottom-right, bottom-left.
    platform::Sprite* firstLayer_[4] = {nullptr, nullptr, nullptr, nullptr};
    platform::Sprite* secondLayer_[4] = {nullptr, nullptr, nullptr, nullptr};
};
