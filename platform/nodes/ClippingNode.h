#pragma once

#include "platform/core/Node.h"

namespace platform {

// Shows its children only inside its stencil. The stencil (usually a DrawNode with a filled
// rectangle) is not drawn; the axis-aligned box around what it draws, in world space, becomes
// the renderer's clip rectangle. The stencil is kept alive and runs its actions with the node.
class ClippingNode : public Node {
public:
    // A clipping node without stencil (children drawn unclipped).
    static ClippingNode* create();
    // A clipping node with a stencil placed in this node's space.
    static ClippingNode* create(Node* stencil);
    // Second-phase constructors.
    bool init() override;
    bool init(Node* stencil);
    // Releases the stencil.
    ~ClippingNode() override;

    // Replaces the stencil (retained; entered and exited with this node).
    void setStencil(Node* stencil);
    // The stencil (null for none).
    Node* getStencil() const { return stencil_; }
    // Inverted clipping (showing what lies outside the stencil) is not supported: children are
    // then drawn unclipped.
    void setInverted(bool inverted);
    // True when inverted clipping was asked for.
    bool isInverted() const { return inverted_; }
    // Kept for callers; every stencil counts as solid.
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    // The threshold last set.
    float getAlphaThreshold() const { return alphaThreshold_; }
    // The clip rectangle in world space for a given world transform of this node.
    Rect stencilWorldBounds(const AffineTransform& world) const;

    // Enters and exits the stencil with the node, so its actions run.
    void onEnter() override;
    void onExit() override;
    // Stops the stencil's actions too.
    void cleanup() override;
    // Draws the children inside the stencil's clip rectangle.
    void visit(Renderer& renderer, const AffineTransform& parentTransform, const Color4B& parentColor) override;

    // Prefer create(): it hands the object to the autorelease pool.
    ClippingNode();

private:
    Node* stencil_ = nullptr;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

} // namespace platform
