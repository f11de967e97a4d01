/*
 * Counts the draw calls and triangles a batching back end would need, without drawing; endFrame()
 * publishes the totals, so the getters keep reporting the last finished frame while the next is
 * counted.
 */
#include "platform/backends/NullRenderer.h"

#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/nodes/TextureCache.h"

namespace platform {

namespace {
class NullTexture : public Texture {
public:
    NullTexture(int w, int h) : Texture(w, h, nullptr) {}
};
} // namespace

NullRenderer::~NullRenderer() {
    TextureCache::getInstance()->onRendererDestroyed(this);
    // Another renderer may have been set since; that one stays.
    if (Director::getInstance()->getRenderer() == this) Director::getInstance()->setRenderer(nullptr);
}

RefPtr<Texture> NullRenderer::createTexture(const Image& image) {
    if (image.empty()) return {};
    return RefPtr<Texture>::adopt(new NullTexture(image.getWidth(), image.getHeight()));
}

void NullRenderer::beginFrame(const Color4B&) {
    drawCalls_ = triangles_ = 0;
    lastTexture_ = nullptr;
}

// Textures A, A, B with one blend mode count as 2 calls; a frame's first draw counts even with a
// null texture.
void NullRenderer::drawTriangles(Texture* texture, const Vertex*, int, const int*, int indexCount, BlendMode blend) {
    // Count the calls a batching back end would make: a new call whenever texture or blend changes.
    if (drawCalls_ == 0 || texture != lastTexture_ || blend != lastBlend_) ++drawCalls_;
    lastTexture_ = texture;
    lastBlend_ = blend;
    triangles_ += indexCount / 3;
}

void NullRenderer::pushClipRect(const Rect&) {
    ++clipDepth_;
    lastTexture_ = nullptr;
    ++drawCalls_;
}

void NullRenderer::popClipRect() {
    // An unmatched pop leaves the depth at 0.
    if (clipDepth_ > 0) --clipDepth_;
}

void NullRenderer::endFrame() {
    lastDrawCalls_ = drawCalls_;
    lastTriangles_ = triangles_;
}

} // namespace platform
