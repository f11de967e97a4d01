/*
 * Draws a subtree clipped to the world-space box around a separate stencil node. The stencil is
 * held by its own reference, so this class passes enter, exit and cleanup on to it by hand. On
 * each visit the box is worked out afresh from the current transforms, then pushed and popped
 * around the normal node visit.
 */
#include "platform/nodes/ClippingNode.h"

#include "platform/core/Log.h"
#include "platform/core/Renderer.h"
#include "platform/nodes/DrawNode.h"

namespace platform {

ClippingNode::ClippingNode() = default;

ClippingNode* ClippingNode::create() { return makeAutoreleased<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return makeAutoreleased<ClippingNode>(stencil); }

bool ClippingNode::init() { return Node::init(); }

bool ClippingNode::init(Node* stencil) {
    if (!init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (stencil_) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // Retained before the old stencil is released, because the old one may hold the last other
    // reference to the new one.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    // A stencil set while the node is off screen waits for onEnter.
    if (stencil_ && running_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::setInverted(bool inverted) {
    if (inverted && !inverted_) log::print("inverted clipping is not supported; drawing unclipped");
    inverted_ = inverted;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

Rect ClippingNode::stencilWorldBounds(const AffineTransform& world) const {
    if (!stencil_) return Rect();
    Rect local;
    // Shapes in a DrawNode do not change its content size, so its vertex bounds are used instead.
    if (auto* dn = dynamic_cast<DrawNode*>(stencil_))
        local = dn->getDrawnBounds();
    else
        local = Rect(Vec2::ZERO, stencil_->getContentSize());
    // Maps stencil space to this node's space and then to the world. A rotated stencil therefore
    // clips to its enclosing box, not its outline.
    return (world * stencil_->getNodeToParentTransform()).applyRect(local);
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform, const Color4B& parentColor) {
    if (!visible_) return;
    if (!stencil_ || inverted_) {
        Node::visit(renderer, parentTransform, parentColor);
        return;
    }
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    // A hidden stencil lets nothing through, as an undrawn stencil would.
    const Rect clip = stencil_->isVisible() ? stencilWorldBounds(world) : Rect();
    renderer.pushClipRect(clip);
    // Takes the parent transform, as any visit does; the world transform above serves only the
    // clip.
    Node::visit(renderer, parentTransform, parentColor);
    renderer.popClipRect();
}

} // namespace platform
