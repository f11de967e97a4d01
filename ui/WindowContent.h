#pragma once

#include "platform/core/Node.h"

namespace platform {
class ClippingNode;
class DrawNode;
} // namespace platform

// What a GameWindow shows inside its frame: a header hanging from the frame's inner top edge and,
// below it, a clipped viewport holding a scroll node that the player drags vertically. The window
// lays it out (GameWindow::addContent / resetContentSize): the header is scaled to the inner width,
// the scroll node to the viewport's width, and the scroll bounds are computed from its height.
//
// Build the scroll node with its anchor at the middle of its bottom edge in mind: x = 0 is the
// viewport's centre line and its content size decides how far it scrolls. A scroll node shorter
// than the viewport rests at the viewport's bottom and only gives under the finger.
class WindowContent : public platform::Node {
public:
    // Wraps a header (may be null: no header) and a scroll node (may be null: an empty one).
    static WindowContent* create(platform::Node* header, platform::Node* scrollNode);
    // Second phase of construction.
    bool initWithNodes(platform::Node* header, platform::Node* scrollNode);

    // The header (child at z 1).
    platform::Node* getHeader() const { return header_; }
    // The node that scrolls (child of the viewport; anchor (0.5, 0)).
    platform::Node* getScrollNode() const { return scrollNode_; }
    // The clipping node (child at z 2, anchor (0, 0)); its content size is the viewport's size.
    platform::ClippingNode* getViewport() const { return viewport_; }
    // The viewport's stencil: a filled rectangle from (-w/2, 0) to (w/2, h).
    platform::DrawNode* getStencil() const { return stencil_; }
    // Highest y of the scroll node (always 0: its bottom edge at the viewport's bottom).
    float getUpperBound() const { return upperBound_; }
    // Lowest y of the scroll node (its top edge at the viewport's top; -1 for a short content).
    float getLowerBound() const { return lowerBound_; }
    // Sets both scroll bounds (the window does this when laying the content out).
    void setBounds(float lower, float upper) {
        lowerBound_ = lower;
        upperBound_ = upper;
    }

    // Prefer create().
    WindowContent() = default;
    ~WindowContent() override = default;

private:
    platform::Node* header_ = nullptr;
    platform::Node* scrollNode_ = nullptr;
    platform::ClippingNode* viewport_ = nullptr;
    float upperBound_ = 0;
    float lowerBound_ = -1;
    platform::DrawNode* stencil_ = nullptr;
};
