#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Renderer.h"

namespace platform {

// A rectangle of a texture, in pixels with y down from the top, possibly stored rotated by
// 90 degrees clockwise; maps points of the unrotated picture to texture coordinates.
struct TextureRegion {
    float texW = 1, texH = 1; // texture size in pixels
    Rect rect;                // region in the texture; size is the unrotated picture's size
    bool rotated = false;     // stored turned 90 degrees clockwise (occupies h × w pixels)

    // Texture coordinates of the point (x, y) of the unrotated picture (pixels, y down).
    Vec2 uv(float x, float y) const {
        if (!rotated) return {(rect.origin.x + x) / texW, (rect.origin.y + y) / texH};
        return {(rect.origin.x + rect.size.height - y) / texW, (rect.origin.y + x) / texH};
    }
};

// A picture inside a texture: the (trimmed) rectangle, whether it is stored rotated, and where
// it sits inside the untrimmed original.
class SpriteFrame : public Ref {
public:
    // A frame covering rect (pixels) of the texture, untrimmed.
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    // A frame with full sheet information: rotation, centre offset (y up) and original size.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // A frame covering rect of a picture file (loaded through the texture cache); null if missing.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // Second-phase constructor; false without texture.
    bool init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    // Prefer create(): it hands the object to the autorelease pool.
    SpriteFrame() = default;

    // The texture holding the picture.
    Texture* getTexture() const { return texture_.get(); }
    // The trimmed rectangle in texture pixels (size unrotated).
    const Rect& getRect() const { return rect_; }
    const Rect& getRectInPixels() const { return rect_; }
    // True when stored turned 90 degrees clockwise in the texture.
    bool isRotated() const { return rotated_; }
    // Offset of the trimmed rectangle's centre from the original's centre, y up.
    const Vec2& getOffset() const { return offset_; }
    // Size of the untrimmed picture.
    const Size& getOriginalSize() const { return originalSize_; }
    const Size& getOriginalSizeInPixels() const { return originalSize_; }
    // The frame's region for texture coordinate lookups.
    TextureRegion getRegion() const;
    // Bottom-left corner of the trimmed rectangle inside the original, in points (y up).
    Vec2 getTrimOrigin() const;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Every sprite frame known by name, filled from sprite-sheet descriptions.
class SpriteFrameCache {
public:
    // The process-wide cache.
    static SpriteFrameCache* getInstance();
    // Loads a sheet description and its picture (named inside it, or the description's name with
    // .png) and registers its frames; a missing file is reported.
    void addSpriteFramesWithFile(const std::string& plist);
    // Loads a sheet description using the given picture file.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Loads a sheet description using an already loaded texture.
    void addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    // Registers one frame under a name (replacing an older one).
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame with the name, or null (not reported: callers decide).
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // True once the sheet description has been loaded.
    bool isSpriteFramesWithFileLoaded(const std::string& plist);
    // Forgets one frame.
    void removeSpriteFrameByName(const std::string& name);
    // Forgets every frame and every loaded sheet.
    void removeSpriteFrames();
    // Names of every known frame, sorted.
    std::vector<std::string> getFrameNames();

private:
    SpriteFrameCache() = default;
    void sync();
    void load(const std::string& plist, const std::string& textureFile, Texture* texture);

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::set<std::string> loaded_;
    uint64_t generation_ = 0;
};

} // namespace platform
