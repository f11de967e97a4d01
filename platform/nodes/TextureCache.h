#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Renderer.h"

namespace platform {

// Loads each picture once per renderer and keeps it while the cache holds it.
class TextureCache {
public:
    static TextureCache* getInstance();
    // The texture for an asset or absolute picture path; null (and a missing-asset report) when it
    // cannot be loaded.
    Texture* addImage(const std::string& path);
    // Uploads an already decoded picture under a key (replacing an older one).
    Texture* addImage(const Image& image, const std::string& key);
    // The cached texture for a key, or null.
    Texture* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // Drops every texture (done when the renderer changes).
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size(); }
    // Drops every texture when the director's renderer is not the one they were made by.
    void syncRenderer();
    // Counts renderer switches; caches holding textures (sprite frames) compare it to notice one.
    uint64_t getRendererGeneration() const { return generation_; }
    // Called by a renderer that is going away: forgets its textures.
    void onRendererDestroyed(Renderer* renderer);

private:
    std::map<std::string, RefPtr<Texture>> textures_;
    Renderer* renderer_ = nullptr;
    uint64_t generation_ = 0;
};

} // namespace platform
