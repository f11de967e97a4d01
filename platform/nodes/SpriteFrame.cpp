/*
 * Turns sprite-sheet descriptions into named frames and keeps them while the renderer that made
 * their textures stays current. SpriteFrameCache::load parses a description, takes the texture
 * from the caller or from TextureCache, and builds a SpriteFrame for each usable entry. Loads,
 * additions and lookups first call sync, which empties the cache when TextureCache's renderer
 * generation has moved on; the two removal methods skip that step. frames_ holds the frames and
 * loaded_ the names of the descriptions already read.
 */
#include "platform/nodes/SpriteFrame.h"

#include "platform/core/Log.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Plist.h"

namespace platform {

// ---------------------------------------------------------------- SpriteFrame

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    // Passing rect.size as the original size with a zero offset means nothing was trimmed, so
    // getTrimOrigin gives (0, 0).
    return create(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return makeAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture* tex = TextureCache::getInstance()->addImage(filename);
    if (!tex) return nullptr;
    return create(tex, rect);
}

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    if (!texture) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // An original size with a zero or negative side falls back to the rectangle's own size, so a
    // sheet entry without a usable source size is treated as untrimmed.
    originalSize_ = originalSize.width > 0 && originalSize.height > 0 ? originalSize : rect.size;
    return true;
}

// The region is a plain copy of numbers: it neither keeps the texture alive nor follows the frame
// afterwards.
TextureRegion SpriteFrame::getRegion() const {
    TextureRegion r;
    r.texW = float(texture_->getPixelsWide());
    r.texH = float(texture_->getPixelsHigh());
    r.rect = rect_;
    r.rotated = rotated_;
    return r;
}

Vec2 SpriteFrame::getTrimOrigin() const {
    // Half the trimmed-away space would centre the rectangle; the offset then moves it. An
    // original of 100 × 80 with a 60 × 40 rectangle and offset (5, -10) gives (20 + 5, 20 - 10) =
    // (25, 10).
    return {(originalSize_.width - rect_.size.width) * 0.5f + offset_.x,
            (originalSize_.height - rect_.size.height) * 0.5f + offset_.y};
}

// ---------------------------------------------------------------- SpriteFrameCache

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

void SpriteFrameCache::sync() {
    // Frames point at textures of one renderer; a new renderer makes them useless.
    TextureCache* tc = TextureCache::getInstance();
    // This must come before the generation is read, because it is the call that notices a new
    // renderer and raises the number.
    tc->syncRenderer();
    if (tc->getRendererGeneration() != generation_) {
        frames_.clear();
        // The loaded names go together with the frames; otherwise load would return early and the
        // sheet's frames would never come back under the new renderer.
        loaded_.clear();
        generation_ = tc->getRendererGeneration();
    }
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { load(plist, "", nullptr); }

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    load(plist, textureFile, nullptr);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture* texture) {
    if (!texture) {
        log::print("no texture for the sheet %s", plist.c_str());
        return;
    }
    load(plist, "", texture);
}

void SpriteFrameCache::load(const std::string& plist, const std::string& textureFile, Texture* texture) {
    sync();
    // Only the description's name counts here, so a repeated call with another picture or texture
    // changes nothing.
    if (loaded_.count(plist)) return;
    PlistValue root;
    std::string error;
    if (!plist::parseFile(plist, root, &error)) {
        log::print("cannot load the sheet %s: %s", plist.c_str(), error.c_str());
        return;
    }
    const PlistValue& frames = root["frames"];
    const PlistValue& meta = root["metadata"];
    if (frames.type() != PlistValue::Type::Dict) {
        log::print("the sheet %s has no frames", plist.c_str());
        return;
    }
    if (!texture) {
        std::string pic = textureFile;
        if (pic.empty()) {
            const std::string named = meta["textureFileName"].asString();
            if (!named.empty()) {
                // Named relative to the description's folder.
                const auto slash = plist.find_last_of('/');
                // With "ui/icons.plist" naming "icons.png", the result is "ui/icons.png"; a
                // description without a folder uses the name as it stands.
                pic = slash == std::string::npos ? named : plist.substr(0, slash + 1) + named;
            } else {
                const auto dot = plist.find_last_of('.');
                // Without a named picture, "ui/icons.plist" leads to "ui/icons.png".
                pic = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
            }
        }
        texture = TextureCache::getInstance()->addImage(pic);
        // The description is not marked as loaded on this path, so a later call tries again.
        if (!texture) return;
    }
    // Formats 0 and 3 have their own key names below; every other value is read with the keys of
    // the last branch.
    const long long format = meta["format"].asInt(2);
    for (const auto& [name, f] : frames.asDict()) {
        Rect rect;
        Vec2 offset;
        Size source;
        bool rotated = false;
        if (format == 0) {
            // This format keeps each number under its own key, and no rotation is read for it, so
            // rotated stays false.
            rect = Rect(float(f["x"].asDouble()), float(f["y"].asDouble()), float(f["width"].asDouble()),
                        float(f["height"].asDouble()));
            offset = Vec2(float(f["offsetX"].asDouble()), float(f["offsetY"].asDouble()));
            source = Size(float(f["originalWidth"].asDouble()), float(f["originalHeight"].asDouble()));
        } else if (format == 3) {
            rect = plist::parseRect(f["textureRect"].asString());
            offset = plist::parsePoint(f["spriteOffset"].asString());
            source = plist::parseSize(f["spriteSourceSize"].asString());
            rotated = f["textureRotated"].asBool();
        } else {
            rect = plist::parseRect(f["frame"].asString());
            offset = plist::parsePoint(f["offset"].asString());
            source = plist::parseSize(f["sourceSize"].asString());
            rotated = f["rotated"].asBool();
        }
        if (rect.size.width <= 0 || rect.size.height <= 0) {
            log::print("the sheet %s has an empty frame %s", plist.c_str(), name.c_str());
            // Only this entry is dropped; the sheet's other frames are still registered.
            continue;
        }
        // A frame of the same name from an earlier sheet is replaced.
        if (SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, source))
            frames_[name] = frame;
    }
    loaded_.insert(plist);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    sync();
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    sync();
    auto it = frames_.find(name);
    // The pointer is borrowed from the cache's reference, so a caller that keeps the frame past a
    // removal or a renderer change must hold its own reference.
    return it == frames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) {
    sync();
    return loaded_.count(plist) > 0;
}

// The sheet stays marked as loaded, so adding its description again does not bring this frame
// back; removeSpriteFrames clears both records and does allow a reload.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loaded_.clear();
}

std::vector<std::string> SpriteFrameCache::getFrameNames() {
    sync();
    std::vector<std::string> names;
    names.reserve(frames_.size());
    for (const auto& kv : frames_) names.push_back(kv.first);
    return names;
}

} // namespace platform
