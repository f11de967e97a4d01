#pragma once

#include <string>

#include "platform/core/Node.h"
#include "platform/core/Renderer.h"
#include "platform/nodes/SpriteFrame.h"

namespace platform {

// A node showing a picture: a whole texture, a rectangle of one, or a sprite-sheet frame.
// Its content size is the picture's (untrimmed) size; the anchor defaults to the centre.
class Sprite : public Node {
public:
    // A sprite without picture (draws nothing until given a texture or a frame).
    static Sprite* create();
    // A sprite of a picture file; null (and a missing-asset report) when it cannot be loaded.
    static Sprite* create(const std::string& filename);
    // A sprite of a rectangle (texture pixels, y down) of a picture file.
    static Sprite* create(const std::string& filename, const Rect& rect);
    // A sprite of a whole texture; null without texture.
    static Sprite* createWithTexture(Texture* texture);
    // A sprite of a rectangle (pixels, y down) of a texture.
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    // A sprite of a frame; null without frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A sprite of a frame from the frame cache; null (and a missing-asset report) when unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // Second-phase constructor of a sprite without picture (anchor at the centre).
    bool init() override;
    // Second-phase constructors used by create() and by subclasses.
    bool initWithFile(const std::string& filename);
    bool initWithFile(const std::string& filename, const Rect& rect);
    bool initWithTexture(Texture* texture);
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // Replaces the texture; a sprite without rectangle then shows all of it.
    virtual void setTexture(Texture* texture);
    // Replaces the texture by a picture file (reported when missing).
    void setTexture(const std::string& filename);
    // The texture shown (null for none).
    Texture* getTexture() const { return texture_.get(); }
    // Shows a rectangle (texture pixels, y down) of the texture; the content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    // Shows a rectangle, possibly stored rotated, centred in an untrimmed size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // The shown rectangle in texture pixels.
    const Rect& getTextureRect() const { return region_.rect; }
    // True when the shown rectangle is stored turned in the texture.
    bool isTextureRectRotated() const { return region_.rotated; }
    // Shows a frame: its texture, rectangle, trim and original size.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // Shows the frame of that name from the frame cache (reported when unknown).
    void setSpriteFrame(const std::string& name);
    // The frame last set, or a new frame describing what is shown.
    SpriteFrame* getSpriteFrame() const;
    // True when the frame's texture and rectangle are what the sprite shows.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Mirrors the picture left to right.
    void setFlippedX(bool flipped);
    // True when mirrored left to right.
    bool isFlippedX() const { return flippedX_; }
    // Mirrors the picture top to bottom.
    void setFlippedY(bool flipped);
    // True when mirrored top to bottom.
    bool isFlippedY() const { return flippedY_; }
    // How the sprite mixes with what lies under it (Additive for glows).
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    // The blend mode in use.
    BlendMode getBlendMode() const { return blend_; }

    // Draws the quad with the world transform and displayed colour (no allocation).
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) override;

    // Prefer create(): it hands the object to the autorelease pool.
    Sprite();

protected:
    // Recomputes the quad's corners and texture coordinates from the region, trim and flips.
    void updateQuad();

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    TextureRegion region_;
    Vec2 trimOrigin_;   // bottom-left of the shown rectangle inside the content, points
    Size quadSize_;     // size of the shown rectangle, points
    bool flippedX_ = false, flippedY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    // Corners in node space (bottom-left, bottom-right, top-left, top-right) and their coordinates.
    Vec2 corners_[4];
    Vec2 uvs_[4];
};

} // namespace platform
