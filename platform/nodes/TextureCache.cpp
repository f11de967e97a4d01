/*
 * Keeps one texture per key for the director's current renderer. Both addImage overloads first
 * call syncRenderer, which drops the textures of a previous renderer, and then upload through
 * renderer_ and store the result. Each switch or loss of the renderer raises generation_, which
 * lets SpriteFrameCache notice that its frames are out of date.
 */
#include "platform/nodes/TextureCache.h"

#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/services/FileUtils.h"

namespace platform {

TextureCache* TextureCache::getInstance() {
    // Never destroyed: renderers tell it when they go away, even at exit.
    static TextureCache* instance = new TextureCache();
    return instance;
}

void TextureCache::syncRenderer() {
    Renderer* current = Director::getInstance()->getRenderer();
    if (current == renderer_) return;
    textures_.clear();
    renderer_ = current;
    ++generation_;
}

void TextureCache::onRendererDestroyed(Renderer* renderer) {
    // Only the renderer that made the cached textures matters; the end of another one leaves them
    // alone.
    if (renderer != renderer_) return;
    textures_.clear();
    // Clearing the pointer also keeps a later renderer created at the same address from passing
    // for the old one in syncRenderer.
    renderer_ = nullptr;
    ++generation_;
}

Texture* TextureCache::addImage(const std::string& path) {
    syncRenderer();
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();

    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(path);
    if (full.empty()) {
        fu->reportMissing(path);
        // Failures are not stored, so the next call for this path looks it up again.
        return nullptr;
    }
    fu->noteOpened(path);
    if (!renderer_) {
        log::print("no renderer to upload %s to", path.c_str());
        return nullptr;
    }
    Image image;
    if (!image.loadFile(full)) {
        log::print("cannot decode %s", full.c_str());
        fu->reportMissing(path);
        return nullptr;
    }
    RefPtr<Texture> tex = renderer_->createTexture(image);
    if (!tex) return nullptr;
    tex->setPath(path);
    textures_[path] = tex;
    return tex.get();
}

Texture* TextureCache::addImage(const Image& image, const std::string& key) {
    syncRenderer();
    if (!renderer_) {
        log::print("no renderer to upload %s to", key.c_str());
        return nullptr;
    }
    RefPtr<Texture> tex = renderer_->createTexture(image);
    if (!tex) return nullptr;
    tex->setPath(key);
    textures_[key] = tex;
    return tex.get();
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    // This const method cannot drop old textures, so it hides them after a renderer change until
    // syncRenderer runs.
    if (renderer_ != Director::getInstance()->getRenderer()) return nullptr;
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }

void TextureCache::removeAllTextures() { textures_.clear(); }

} // namespace platform
