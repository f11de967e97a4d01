#include "platform/backends/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/nodes/TextureCache.h"

namespace platform {

// A texture uploaded to one SdlRenderer; the SDL texture dies with the object or with its renderer,
// whichever goes first.
class SdlTexture : public Texture {
public:
    SdlTexture(SdlRenderer* owner, SDL_Texture* tex, int w, int h) : Texture(w, h, tex), owner_(owner), tex_(tex) {}
    ~SdlTexture() override {
        if (owner_) {
            owner_->forget(this);
            SDL_DestroyTexture(tex_);
        }
    }
    // Called by a dying renderer: the SDL texture is gone with it.
    void detach() {
        SDL_DestroyTexture(tex_);
        tex_ = nullptr;
        owner_ = nullptr;
        setHandle(nullptr);
    }
    SdlRenderer* owner() const { return owner_; }
    SDL_Texture* sdl() const { return tex_; }
    // Sets the SDL blend mode, skipping the call when it is already in force.
    void useBlend(SDL_BlendMode mode) {
        if (mode == blend_) return;
        SDL_SetTextureBlendMode(tex_, mode);
        blend_ = mode;
    }

private:
    SdlRenderer* owner_;
    SDL_Texture* tex_;
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
};

namespace {
SDL_BlendMode toSdl(BlendMode b) {
    switch (b) {
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::None: return SDL_BLENDMODE_NONE;
    case BlendMode::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}
} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : SdlRenderer(renderer, nullptr) {}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface) : renderer_(renderer), surface_(surface) {
    batchVerts_.reserve(4096);
    batchIdx_.reserve(6144);
    SDL_RendererInfo info;
    software_ = surface != nullptr ||
                (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE));
    updateMapping();
}

std::unique_ptr<SdlRenderer> SdlRenderer::createSoftware(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log::print("cannot create a %dx%d drawing surface: %s", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        log::print("cannot create the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> out(new SdlRenderer(r, surface));
    out->ownsRenderer_ = true;
    return out;
}

SdlRenderer::~SdlRenderer() {
    // Textures still held elsewhere (caches, sprites) stay valid objects but lose their pixels.
    std::vector<SdlTexture*> alive(live_.begin(), live_.end());
    live_.clear();
    for (SdlTexture* t : alive) t->detach();
    TextureCache::getInstance()->onRendererDestroyed(this);
    if (Director::getInstance()->getRenderer() == this) Director::getInstance()->setRenderer(nullptr);
    if (ownsRenderer_ && renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

RefPtr<Texture> SdlRenderer::createTexture(const Image& image) {
    if (image.empty() || !renderer_) return {};
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.getWidth(),
                                       image.getHeight());
    if (!t) {
        log::print("cannot create a %dx%d texture: %s", image.getWidth(), image.getHeight(), SDL_GetError());
        return {};
    }
    SDL_UpdateTexture(t, nullptr, image.getData().data(), image.getWidth() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto* tex = new SdlTexture(this, t, image.getWidth(), image.getHeight());
    live_.insert(tex);
    return RefPtr<Texture>::adopt(tex);
}

void SdlRenderer::setDesignSize(const Size& points) {
    design_ = points;
    updateMapping();
}

void SdlRenderer::updateMapping() {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    outW_ = w;
    outH_ = h;
    const float dw = design_.width > 0 ? design_.width : float(w);
    const float dh = design_.height > 0 ? design_.height : float(h);
    if (dw <= 0 || dh <= 0) {
        scale_ = 1;
        offX_ = offY_ = 0;
        viewRect_ = SDL_Rect{0, 0, w, h};
        letterboxed_ = false;
        return;
    }
    // Fit the design area inside the output and centre it (letterbox or pillarbox).
    scale_ = std::min(float(w) / dw, float(h) / dh);
    if (scale_ <= 0) scale_ = 1;
    offX_ = (float(w) - dw * scale_) * 0.5f;
    offY_ = (float(h) - dh * scale_) * 0.5f;
    const int x0 = int(std::lround(offX_)), y0 = int(std::lround(offY_));
    const int x1 = int(std::lround(offX_ + dw * scale_)), y1 = int(std::lround(offY_ + dh * scale_));
    viewRect_ = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    letterboxed_ = x0 > 0 || y0 > 0 || x1 < w || y1 < h;
}

Vec2 SdlRenderer::windowPixelToWorld(float px, float py) const {
    const float dh = design_.height > 0 ? design_.height : float(outH_);
    return {(px - offX_) / scale_, dh - (py - offY_) / scale_};
}

Vec2 SdlRenderer::windowCoordsToWorld(float x, float y, int windowW, int windowH) const {
    const float sx = windowW > 0 && outW_ > 0 ? float(outW_) / float(windowW) : 1.f;
    const float sy = windowH > 0 && outH_ > 0 ? float(outH_) / float(windowH) : 1.f;
    return windowPixelToWorld(x * sx, y * sy);
}

Vec2 SdlRenderer::worldToPixel(const Vec2& p) const {
    const float dh = design_.height > 0 ? design_.height : float(outH_);
    return {offX_ + p.x * scale_, offY_ + (dh - p.y) * scale_};
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    updateMapping();
    drawCalls_ = triangles_ = 0;
    batchVerts_.clear();
    batchIdx_.clear();
    batchTexture_.reset();
    clips_.clear();
    if (!renderer_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (letterboxed_) {
        // Black bars around the design area, which alone gets the clear colour and the drawing.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(renderer_, &viewRect_);
    } else {
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
    }
    applyClip();
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, BlendMode blend) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
    triangles_ += indexCount / 3;
    // Nothing inside an empty clip is visible.
    if (!clips_.empty() && clips_.back().empty) return;
    if (texture != batchTexture_.get() || blend != batchBlend_) {
        flush();
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
    const int base = int(batchVerts_.size());
    const float dh = design_.height > 0 ? design_.height : float(outH_);
    const float s = scale_, ox = offX_, oy = offY_ + dh * scale_;
    batchVerts_.resize(std::size_t(base + vertexCount));
    SDL_Vertex* out = batchVerts_.data() + base;
    // SDL's software path copies axis-aligned quads as integer rectangles, rounding position and size
    // apart, which leaves one-pixel seams between neighbours; whole-pixel corners keep them joined.
    const bool snap = software_;
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        out[i].position.x = ox + v.pos.x * s;
        out[i].position.y = oy - v.pos.y * s;
        if (snap) {
            out[i].position.x = std::round(out[i].position.x);
            out[i].position.y = std::round(out[i].position.y);
        }
        out[i].color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        out[i].tex_coord.x = v.u;
        out[i].tex_coord.y = v.v;
    }
    const int count = indexCount - indexCount % 3;
    const std::size_t ib = batchIdx_.size();
    batchIdx_.resize(ib + std::size_t(count));
    int* idx = batchIdx_.data() + ib;
    for (int i = 0; i < count; ++i) {
        const int k = indices[i];
        // An index outside the vertices would make SDL reject the whole batch.
        idx[i] = base + (k >= 0 && k < vertexCount ? k : 0);
    }
    if (software_ && texture) unshareTurnedRects(ib, count);
}

namespace {
// True when the two triangles share an edge, cover an axis-aligned rectangle on screen, and their
// texture coordinates do not run along the screen axes (a picture turned by 90 degrees).
bool isTurnedRect(const SDL_Vertex* v, const int* t0, const int* t1) {
    int shared = 0, extra = -1;
    for (int j = 0; j < 3; ++j) {
        const bool in = t1[j] == t0[0] || t1[j] == t0[1] || t1[j] == t0[2];
        shared += in;
        if (!in) extra = t1[j];
    }
    if (shared != 2 || extra < 0) return false;
    const int q[4] = {t0[0], t0[1], t0[2], extra};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            const SDL_Vertex& p = v[q[a]];
            const SDL_Vertex& r = v[q[b]];
            const bool sameX = p.position.x == r.position.x, sameY = p.position.y == r.position.y;
            if (sameX && sameY) return false;
            // On an axis-aligned rectangle every pair of corners shares x or y, or neither (a diagonal).
            if (sameX && p.tex_coord.x != r.tex_coord.x) return true;
            if (sameY && p.tex_coord.y != r.tex_coord.y) return true;
        }
    return false;
}
} // namespace

void SdlRenderer::unshareTurnedRects(std::size_t first, int count) {
    // SDL's software renderer draws two triangles forming a screen-aligned rectangle as a plain
    // rectangle copy, which ignores texture coordinates turned by 90 degrees (rotated sheet frames).
    // Giving the second triangle its own vertices makes SDL draw real triangles instead.
    for (int t = 0; t + 5 < count; t += 6) {
        int* t0 = batchIdx_.data() + first + std::size_t(t);
        if (!isTurnedRect(batchVerts_.data(), t0, t0 + 3)) continue;
        const int fresh = int(batchVerts_.size());
        for (int j = 0; j < 3; ++j) {
            const SDL_Vertex copy = batchVerts_[std::size_t(t0[3 + j])];
            batchVerts_.push_back(copy);
        }
        for (int j = 0; j < 3; ++j) t0[3 + j] = fresh + j;
    }
}

void SdlRenderer::flush() {
    if (batchIdx_.empty() || !renderer_) {
        batchVerts_.clear();
        batchIdx_.clear();
        return;
    }
    SDL_Texture* tex = nullptr;
    bool ok = true;
    if (batchTexture_) {
        auto* st = dynamic_cast<SdlTexture*>(batchTexture_.get());
        if (!st || st->owner() != this || !st->sdl()) {
            ok = false;
        } else {
            tex = st->sdl();
            st->useBlend(toSdl(batchBlend_));
        }
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, toSdl(batchBlend_));
    }
    if (ok) {
        if (SDL_RenderGeometry(renderer_, tex, batchVerts_.data(), int(batchVerts_.size()), batchIdx_.data(),
                               int(batchIdx_.size())) == 0)
            ++drawCalls_;
        else
            log::print("drawing failed: %s", SDL_GetError());
    }
    batchVerts_.clear();
    batchIdx_.clear();
}

void SdlRenderer::applyClip() {
    if (!renderer_) return;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, letterboxed_ ? &viewRect_ : nullptr);
    } else if (!clips_.back().empty) {
        SDL_RenderSetClipRect(renderer_, &clips_.back().rect);
    }
}

void SdlRenderer::pushClipRect(const Rect& world) {
    flush();
    const Vec2 tl = worldToPixel({world.getMinX(), world.getMaxY()});
    const Vec2 br = worldToPixel({world.getMaxX(), world.getMinY()});
    int x0 = int(std::lround(tl.x)), y0 = int(std::lround(tl.y));
    int x1 = int(std::lround(br.x)), y1 = int(std::lround(br.y));
    {
        // Inside the enclosing clip, or the design area for the outermost one.
        const SDL_Rect& c = clips_.empty() ? viewRect_ : clips_.back().rect;
        x0 = std::max(x0, c.x);
        y0 = std::max(y0, c.y);
        x1 = std::min(x1, c.x + c.w);
        y1 = std::min(y1, c.y + c.h);
    }
    Clip clip;
    clip.rect = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    clip.empty = clip.rect.w <= 0 || clip.rect.h <= 0 || (!clips_.empty() && clips_.back().empty);
    clips_.push_back(clip);
    applyClip();
}

void SdlRenderer::popClipRect() {
    flush();
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlRenderer::endFrame() {
    flush();
    batchTexture_.reset();
    if (!clips_.empty()) {
        clips_.clear();
        applyClip();
    }
    lastDrawCalls_ = drawCalls_;
    lastTriangles_ = triangles_;
    if (!renderer_) return;
    if (keepLastFrame_ && !surface_) {
        if (!lastFrame_) lastFrame_ = std::make_unique<Image>();
        if (!readInto(*lastFrame_)) lastFrame_.reset();
    }
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::readInto(Image& out) {
    if (!renderer_) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    if (out.getWidth() != w || out.getHeight() != h) out = Image(w, h);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.getData().data(), w * 4) == 0;
}

bool SdlRenderer::readPixels(Image& out) {
    if (!surface_ && keepLastFrame_ && lastFrame_) {
        out = *lastFrame_;
        return true;
    }
    flush();
    return readInto(out);
}

} // namespace platform
