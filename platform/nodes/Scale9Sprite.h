#pragma once

#include <string>

#include "platform/core/Node.h"
#include "platform/core/Renderer.h"
#include "platform/nodes/SpriteFrame.h"

namespace platform {

// A nine-part sprite: the picture is cut into a 3 × 3 grid by its cap insets; when the node is
// resized the corners keep their size, the edges stretch along one axis and the centre along both.
class Scale9Sprite : public Node {
public:
    // An empty nine-part sprite.
    static Scale9Sprite* create();
    // From a sprite frame of that name if the frame cache has one, else from the picture file.
    // capInsets is the centre rectangle in the picture's pixels (y down); Rect() means the middle third.
    static Scale9Sprite* create(const std::string& name, const Rect& capInsets = Rect());
    // From a frame.
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    // From a frame of the frame cache; null (and a missing-asset report) when unknown.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());

    // Second-phase constructor of an empty nine-part sprite.
    bool init() override;
    // Second-phase constructor from a frame.
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    // Replaces the picture, keeping the current size when one was set.
    void setSpriteFrame(SpriteFrame* frame);
    // The frame shown.
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Sets the centre rectangle (picture pixels, y down; Rect() for the middle third).
    void setCapInsets(const Rect& capInsets);
    // The centre rectangle as set (Rect() for the middle third).
    const Rect& getCapInsets() const { return insets_; }
    // The size the picture is stretched to (same as the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    // The size stretched to.
    Size getPreferredSize() const { return getContentSize(); }
    // The picture's own size.
    Size getOriginalSize() const;
    // Resizes, keeping the corners' size.
    void setContentSize(const Size& size) override;
    // How the picture mixes with what lies under it.
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    // The blend mode in use.
    BlendMode getBlendMode() const { return blend_; }

    // Draws the nine parts in one call.
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) override;

    // Prefer create(): it hands the object to the autorelease pool.
    Scale9Sprite();

private:
    // Recomputes the 4 × 4 grid of corners and texture coordinates.
    void updateGrid();

    RefPtr<SpriteFrame> frame_;
    Rect insets_;
    BlendMode blend_ = BlendMode::Alpha;
    Vec2 points_[16];
    Vec2 uvs_[16];
};

} // namespace platform
