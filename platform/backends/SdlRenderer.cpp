#include "platform/backends/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    frame_.vertices.reserve(4096);
    frame_.indices.reserve(6144);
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
    dropCache();
    if (cacheTexture_) SDL_DestroyTexture(cacheTexture_);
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

void SdlRenderer::Frame::clearAll() {
    commands.clear();
    vertices.clear();
    indices.clear();
}

bool SdlRenderer::Clip::operator==(const Clip& o) const {
    if (on != o.on || empty != o.empty) return false;
    return !on || (rect.x == o.rect.x && rect.y == o.rect.y && rect.w == o.rect.w && rect.h == o.rect.h);
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    updateMapping();
    drawCalls_ = triangles_ = 0;
    frame_.clearAll();
    frame_.clear = clear;
    frame_.outW = outW_;
    frame_.outH = outH_;
    frame_.view = viewRect_;
    frame_.letterboxed = letterboxed_;
    clips_.clear();
    frameOpen_ = true;
}

namespace {
// FNV-1a over raw bytes.
uint64_t hashBytes(uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
} // namespace

uint64_t SdlRenderer::contentHash(const Command& c, const SDL_Vertex* v, const int* idx) {
    uint64_t h = 1469598103934665603ull;
    const void* tex = c.texture.get();
    h = hashBytes(h, &tex, sizeof tex);
    h = hashBytes(h, &c.blend, sizeof c.blend);
    const int clip[6] = {c.clip.on, c.clip.empty, c.clip.rect.x, c.clip.rect.y, c.clip.rect.w, c.clip.rect.h};
    h = hashBytes(h, clip, sizeof clip);
    h = hashBytes(h, v, c.vertexCount * sizeof(SDL_Vertex));
    return hashBytes(h, idx, c.indexCount * sizeof(int));
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                                int indexCount, BlendMode blend) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
    triangles_ += indexCount / 3;
    // Nothing inside an empty clip is visible.
    if (!clips_.empty() && clips_.back().empty) return;
    Command cmd;
    cmd.texture = texture;
    cmd.blend = blend;
    if (!clips_.empty()) cmd.clip = clips_.back();
    cmd.firstVertex = uint32_t(frame_.vertices.size());
    cmd.firstIndex = uint32_t(frame_.indices.size());
    const float dh = design_.height > 0 ? design_.height : float(outH_);
    const float s = scale_, ox = offX_, oy = offY_ + dh * scale_;
    frame_.vertices.resize(frame_.vertices.size() + std::size_t(vertexCount));
    SDL_Vertex* out = frame_.vertices.data() + cmd.firstVertex;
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
    frame_.indices.resize(frame_.indices.size() + std::size_t(count));
    int* idx = frame_.indices.data() + cmd.firstIndex;
    for (int i = 0; i < count; ++i) {
        const int k = indices[i];
        // An index outside the vertices would make SDL reject the whole batch.
        idx[i] = k >= 0 && k < vertexCount ? k : 0;
    }
    if (software_ && texture) {
        keepTexelProductsSmall(texture, cmd.firstIndex, count, cmd.firstVertex);
        unshareTurnedRects(cmd.firstIndex, count, cmd.firstVertex);
    }
    cmd.vertexCount = uint32_t(frame_.vertices.size()) - cmd.firstVertex;
    cmd.indexCount = uint32_t(count);
    // The pixels it may touch, with a pixel to spare for rounding and filtering.
    // (The vertices may have moved: unsharing can grow the array.)
    const SDL_FPoint first = frame_.vertices[cmd.firstVertex].position;
    float minX = first.x, maxX = minX, minY = first.y, maxY = minY;
    for (uint32_t i = 1; i < cmd.vertexCount; ++i) {
        const SDL_FPoint& p = frame_.vertices[cmd.firstVertex + i].position;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    auto clampPx = [](float v) { return int(std::clamp(v, -1e6f, 1e6f)); };
    cmd.x0 = clampPx(std::floor(minX)) - 1;
    cmd.y0 = clampPx(std::floor(minY)) - 1;
    cmd.x1 = clampPx(std::ceil(maxX)) + 2;
    cmd.y1 = clampPx(std::ceil(maxY)) + 2;
    cmd.hash = contentHash(cmd, frame_.vertices.data() + cmd.firstVertex, frame_.indices.data() + cmd.firstIndex);
    if (cmd.clip.on) {
        cmd.x0 = std::max(cmd.x0, cmd.clip.rect.x);
        cmd.y0 = std::max(cmd.y0, cmd.clip.rect.y);
        cmd.x1 = std::min(cmd.x1, cmd.clip.rect.x + cmd.clip.rect.w);
        cmd.y1 = std::min(cmd.y1, cmd.clip.rect.y + cmd.clip.rect.h);
    }
    frame_.commands.push_back(std::move(cmd));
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

namespace {
// How far a vertex lies into its texture, in texels along the farther axis.
float texelReach(const SDL_Vertex& v, float w, float h) {
    return std::max(std::abs(v.tex_coord.x) * w, std::abs(v.tex_coord.y) * h);
}
// True when a, b, c, d, in turn round a quadrilateral, form a parallelogram on screen and in the
// texture, all of one colour: then either diagonal splits it into the same picture.
bool isEvenQuad(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d) {
    auto sameColour = [](const SDL_Color& x, const SDL_Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    };
    if (!sameColour(a.color, b.color) || !sameColour(a.color, c.color) || !sameColour(a.color, d.color))
        return false;
    // Whole-pixel corners of a turned picture miss a true parallelogram by up to a pixel.
    const bool onScreen = std::abs(a.position.x + c.position.x - b.position.x - d.position.x) <= 2.f &&
                          std::abs(a.position.y + c.position.y - b.position.y - d.position.y) <= 2.f;
    const bool inTexture = std::abs(a.tex_coord.x + c.tex_coord.x - b.tex_coord.x - d.tex_coord.x) <= 1e-4f &&
                           std::abs(a.tex_coord.y + c.tex_coord.y - b.tex_coord.y - d.tex_coord.y) <= 1e-4f;
    return onScreen && inTexture;
}
// True when SDL's filler would overflow on the triangle (a, b, c) with c as its third vertex: the
// product of c's texel position and four times the triangle's doubled area in whole pixels comes near
// the 32-bit limit (with room for SDL's own rounding).
bool overflowsFiller(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, float w, float h) {
    const double cross = (double(b.position.x) - a.position.x) * (double(c.position.y) - a.position.y) -
                         (double(b.position.y) - a.position.y) * (double(c.position.x) - a.position.x);
    const double area = 4.0 * (std::abs(cross) + 2.0 * (std::abs(b.position.x - a.position.x) +
                                                        std::abs(c.position.x - a.position.x) +
                                                        std::abs(b.position.y - a.position.y) +
                                                        std::abs(c.position.y - a.position.y) + 2.0));
    return area * (double(texelReach(c, w, h)) + 1.0) >= 2147483647.0 * 0.9;
}
} // namespace

void SdlRenderer::keepTexelProductsSmall(Texture* texture, std::size_t first, int count, uint32_t firstVertex) {
    // SDL's software triangle filler multiplies the texel position of a triangle's third vertex by
    // the triangle's doubled area in 32 bits; on a large picture (a label of 1270 x 508 points) that
    // overflows and part of the triangle samples the wrong texels. The product is smallest, and zero
    // for a whole picture, when the third vertex is the one nearest the texture's origin: quads at risk
    // are split along the diagonal through that corner, and every triangle at risk lists it last.
    // Everything else is left as it is, so smaller pictures draw exactly as before.
    const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    const SDL_Vertex* v = frame_.vertices.data() + firstVertex;
    int* idx = frame_.indices.data() + first;
    for (int t = 0; t + 5 < count; t += 6) {
        int* a = idx + t;
        int* b = a + 3;
        // The corner of each triangle the other one lacks, and the two they share.
        int onlyA = -1, onlyB = -1, shared[2] = {-1, -1}, nShared = 0;
        for (int j = 0; j < 3; ++j) {
            const bool inB = a[j] == b[0] || a[j] == b[1] || a[j] == b[2];
            if (!inB) onlyA = a[j];
            else if (nShared < 2) shared[nShared++] = a[j];
            const bool inA = b[j] == a[0] || b[j] == a[1] || b[j] == a[2];
            if (!inA) onlyB = b[j];
        }
        if (nShared != 2 || onlyA < 0 || onlyB < 0) continue;
        // Pictures SDL fills correctly are left exactly as they are.
        if (!overflowsFiller(v[a[0]], v[a[1]], v[a[2]], tw, th) && !overflowsFiller(v[b[0]], v[b[1]], v[b[2]], tw, th))
            continue;
        if (!isEvenQuad(v[onlyA], v[shared[0]], v[onlyB], v[shared[1]])) continue;
        const float reachShared = std::min(texelReach(v[shared[0]], tw, th), texelReach(v[shared[1]], tw, th));
        const float reachOwn = std::min(texelReach(v[onlyA], tw, th), texelReach(v[onlyB], tw, th));
        if (reachOwn >= reachShared) continue;
        // Split along the other diagonal.
        const int q[4] = {onlyA, shared[0], onlyB, shared[1]};
        a[0] = q[0], a[1] = q[1], a[2] = q[2];
        b[0] = q[2], b[1] = q[3], b[2] = q[0];
    }
    for (int t = 0; t + 2 < count; t += 3) {
        int* tri = idx + t;
        if (!overflowsFiller(v[tri[0]], v[tri[1]], v[tri[2]], tw, th)) continue;
        int nearest = 0;
        for (int j = 1; j < 3; ++j)
            if (texelReach(v[tri[j]], tw, th) < texelReach(v[tri[nearest]], tw, th)) nearest = j;
        // Turning the corners round keeps the triangle's edges, so the same pixels are filled.
        if (nearest != 2) std::rotate(tri, tri + nearest + 1, tri + 3);
    }
}

void SdlRenderer::unshareTurnedRects(std::size_t first, int count, uint32_t firstVertex) {
    // SDL's software renderer draws two triangles forming a screen-aligned rectangle as a plain
    // rectangle copy, which ignores texture coordinates turned by 90 degrees (rotated sheet frames).
    // Giving the second triangle its own vertices makes SDL draw real triangles instead.
    // The indices are relative to the command's first vertex.
    for (int t = 0; t + 5 < count; t += 6) {
        int* t0 = frame_.indices.data() + first + std::size_t(t);
        if (!isTurnedRect(frame_.vertices.data() + firstVertex, t0, t0 + 3)) continue;
        const int fresh = int(frame_.vertices.size() - firstVertex);
        for (int j = 0; j < 3; ++j) {
            const SDL_Vertex copy = frame_.vertices[firstVertex + std::size_t(t0[3 + j])];
            frame_.vertices.push_back(copy);
        }
        for (int j = 0; j < 3; ++j) t0[3 + j] = fresh + j;
    }
}

bool SdlRenderer::sameStart(const Frame& a, const Frame& b) {
    return a.outW == b.outW && a.outH == b.outH && a.letterboxed == b.letterboxed && a.view.x == b.view.x &&
           a.view.y == b.view.y && a.view.w == b.view.w && a.view.h == b.view.h && a.clear.r == b.clear.r &&
           a.clear.g == b.clear.g && a.clear.b == b.clear.b && a.clear.a == b.clear.a;
}

bool SdlRenderer::sameCommand(const Frame& a, std::size_t i, const Frame& b, std::size_t j) {
    const Command& x = a.commands[i];
    const Command& y = b.commands[j];
    if (x.texture.get() != y.texture.get() || x.blend != y.blend || !(x.clip == y.clip) ||
        x.vertexCount != y.vertexCount || x.indexCount != y.indexCount)
        return false;
    return std::memcmp(a.vertices.data() + x.firstVertex, b.vertices.data() + y.firstVertex,
                       x.vertexCount * sizeof(SDL_Vertex)) == 0 &&
           std::memcmp(a.indices.data() + x.firstIndex, b.indices.data() + y.firstIndex,
                       x.indexCount * sizeof(int)) == 0;
}

std::size_t SdlRenderer::commonPrefix(const Frame& a, const Frame& b, std::size_t limit) {
    if (!sameStart(a, b)) return 0;
    limit = std::min({limit, a.commands.size(), b.commands.size()});
    std::size_t n = 0;
    while (n < limit && sameCommand(a, n, b, n)) ++n;
    return n;
}

void SdlRenderer::applyClip(const Clip& c) {
    if (c.on)
        SDL_RenderSetClipRect(renderer_, &c.rect);
    else
        SDL_RenderSetClipRect(renderer_, frame_.letterboxed ? &frame_.view : nullptr);
}

void SdlRenderer::executeClear(const Frame& f) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    const Color4B& clear = f.clear;
    if (f.letterboxed) {
        // Black bars around the design area, which alone gets the clear colour and the drawing.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(renderer_, &f.view);
    } else {
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
    }
}

void SdlRenderer::drawBatch(const Frame& f, std::size_t from, std::size_t to) {
    const Command& head = f.commands[from];
    SDL_Texture* tex = nullptr;
    if (head.texture) {
        auto* st = dynamic_cast<SdlTexture*>(head.texture.get());
        if (!st || st->owner() != this || !st->sdl()) return;
        tex = st->sdl();
        st->useBlend(toSdl(head.blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, toSdl(head.blend));
    }
    applyClip(head.clip);
    const uint32_t base = head.firstVertex;
    const Command& last = f.commands[to - 1];
    const int vertexCount = int(last.firstVertex + last.vertexCount - base);
    batchIdx_.clear();
    for (std::size_t c = from; c < to; ++c) {
        const Command& cmd = f.commands[c];
        const int shift = int(cmd.firstVertex - base);
        const int* idx = f.indices.data() + cmd.firstIndex;
        for (uint32_t i = 0; i < cmd.indexCount; ++i) batchIdx_.push_back(idx[i] + shift);
    }
    if (SDL_RenderGeometry(renderer_, tex, f.vertices.data() + base, vertexCount, batchIdx_.data(),
                           int(batchIdx_.size())) == 0)
        ++drawCalls_;
    else
        log::print("drawing failed: %s", SDL_GetError());
}

void SdlRenderer::execute(const Frame& f, std::size_t from, std::size_t to) {
    std::size_t start = from;
    for (std::size_t i = from + 1; i <= to; ++i) {
        if (i < to) {
            const Command& a = f.commands[start];
            const Command& b = f.commands[i];
            if (a.texture.get() == b.texture.get() && a.blend == b.blend && a.clip == b.clip) continue;
        }
        if (start < to) drawBatch(f, start, i);
        start = i;
    }
}

void SdlRenderer::execute(const Frame& f, const std::vector<uint32_t>& order) {
    std::size_t start = 0;
    for (std::size_t k = 1; k <= order.size(); ++k) {
        if (k < order.size() && order[k] == order[k - 1] + 1) {
            const Command& a = f.commands[order[start]];
            const Command& b = f.commands[order[k]];
            if (a.texture.get() == b.texture.get() && a.blend == b.blend && a.clip == b.clip) continue;
        }
        if (start < order.size()) drawBatch(f, order[start], order[k - 1] + 1);
        start = k;
    }
}

void SdlRenderer::ageCommands() {
    for (Command& c : frame_.commands) c.age = 0;
    if (!shownValid_ || !sameStart(frame_, shown_)) return;
    // A command is the same as one of the last frame when it draws the same, wherever it stands.
    ages_.clear();
    for (const Command& c : shown_.commands) ages_[c.hash] = std::max(ages_[c.hash], c.age);
    for (Command& c : frame_.commands) {
        auto it = ages_.find(c.hash);
        if (it != ages_.end()) c.age = it->second + 1;
    }
}

namespace {
// Frames a command must stay unchanged before it goes into the cached picture.
constexpr uint32_t kStillFrames = 20;
// Side in pixels of the cells of the map of changed pixels.
constexpr int kCell = 16;
// Frames the cached picture is kept at least while it still holds, before still calls join it.
constexpr uint32_t kRebuildGap = 30;
} // namespace

void SdlRenderer::splitFrame(std::vector<uint32_t>& still, std::vector<uint32_t>& moving, bool admitNew) {
    still.clear();
    moving.clear();
    const int gw = (frame_.outW + kCell - 1) / kCell, gh = (frame_.outH + kCell - 1) / kCell;
    touched_.assign(std::size_t(std::max(0, gw * gh)), 0);
    auto cells = [&](const Command& c, int& cx0, int& cy0, int& cx1, int& cy1) {
        cx0 = std::clamp(c.x0, 0, frame_.outW) / kCell;
        cy0 = std::clamp(c.y0, 0, frame_.outH) / kCell;
        cx1 = std::min(gw - 1, std::clamp(c.x1 - 1, 0, frame_.outW) / kCell);
        cy1 = std::min(gh - 1, std::clamp(c.y1 - 1, 0, frame_.outH) / kCell);
        return c.x1 > c.x0 && c.y1 > c.y0 && c.x1 > 0 && c.y1 > 0 && c.x0 < frame_.outW && c.y0 < frame_.outH;
    };
    cachedHashes_.clear();
    if (cacheValid_)
        for (const Command& c : cached_.commands) cachedHashes_.insert(c.hash);
    for (uint32_t i = 0; i < frame_.commands.size(); ++i) {
        const Command& c = frame_.commands[i];
        int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        const bool onScreen = cells(c, cx0, cy0, cx1, cy1);
        const bool cachedOne = cachedHashes_.count(c.hash) > 0;
        bool free = true;
        if (onScreen)
            for (int y = cy0; y <= cy1 && free; ++y)
                for (int x = cx0; x <= cx1; ++x)
                    if (touched_[std::size_t(y * gw + x)]) {
                        free = false;
                        break;
                    }
        if ((cachedOne || (admitNew && c.age >= kStillFrames)) && free) {
            still.push_back(i);
            continue;
        }
        moving.push_back(i);
        if (onScreen)
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x) touched_[std::size_t(y * gw + x)] = 1;
    }
}

void SdlRenderer::dropCache() {
    cacheValid_ = false;
    cached_.clearAll();
}

bool SdlRenderer::buildCache(const std::vector<uint32_t>& still) {
    if (still.empty() || !SDL_RenderTargetSupported(renderer_)) return false;
    int w = 0, h = 0;
    if (cacheTexture_) SDL_QueryTexture(cacheTexture_, nullptr, nullptr, &w, &h);
    if (!cacheTexture_ || w != outW_ || h != outH_) {
        if (cacheTexture_) SDL_DestroyTexture(cacheTexture_);
        // The picture is kept in the output's own format, so copying it back changes no pixel.
        SDL_RendererInfo info;
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        if (surface_)
            format = surface_->format->format;
        else if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0)
            format = info.texture_formats[0];
        cacheTexture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, outW_, outH_);
        if (!cacheTexture_) {
            log::print("cannot create the frame cache: %s", SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(cacheTexture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(cacheTexture_, SDL_ScaleModeNearest);
    }
    dropCache();
    if (SDL_SetRenderTarget(renderer_, cacheTexture_) != 0) return false;
    executeClear(frame_);
    execute(frame_, still);
    SDL_SetRenderTarget(renderer_, nullptr);
    // Keep the commands the picture was drawn from, with their own copies of the vertices.
    cached_.clear = frame_.clear;
    cached_.outW = frame_.outW;
    cached_.outH = frame_.outH;
    cached_.view = frame_.view;
    cached_.letterboxed = frame_.letterboxed;
    for (uint32_t i : still) {
        Command c = frame_.commands[i];
        const auto v = frame_.vertices.begin() + long(c.firstVertex);
        const auto x = frame_.indices.begin() + long(c.firstIndex);
        c.firstVertex = uint32_t(cached_.vertices.size());
        c.firstIndex = uint32_t(cached_.indices.size());
        cached_.vertices.insert(cached_.vertices.end(), v, v + long(c.vertexCount));
        cached_.indices.insert(cached_.indices.end(), x, x + long(c.indexCount));
        cached_.commands.push_back(std::move(c));
    }
    cacheValid_ = true;
    return true;
}

void SdlRenderer::executeFrame() {
    lastSkipped_ = false;
    lastCachedCalls_ = 0;
    const std::size_t n = frame_.commands.size();
    if (!cacheEnabled_) {
        executeClear(frame_);
        execute(frame_, 0, n);
        return;
    }
    // Nothing changed since the frame on screen: it stays.
    if (shownValid_ && shown_.commands.size() == n && commonPrefix(frame_, shown_, n) == n) {
        lastSkipped_ = true;
        return;
    }
    ageCommands();
    if (cacheValid_ && !sameStart(frame_, cached_)) dropCache();
    ++framesSinceBuild_;
    // True when the still commands are exactly those the picture was drawn from, in the same order.
    auto holds = [&] {
        if (!cacheValid_ || still_.empty() || still_.size() != cached_.commands.size()) return false;
        for (std::size_t k = 0; k < still_.size(); ++k)
            if (!sameCommand(frame_, still_[k], cached_, k)) return false;
        return true;
    };
    splitFrame(still_, moving_, true);
    // The picture holds exactly what stays still now, or it is drawn again; calls that have only just
    // come to rest wait a while before it is, so that a busy screen does not redraw it every frame.
    bool ready = holds();
    if (!ready && cacheValid_ && framesSinceBuild_ < kRebuildGap) {
        splitFrame(still_, moving_, false);
        ready = holds();
        if (!ready) splitFrame(still_, moving_, true);
    }
    if (!ready && !still_.empty()) {
            ready = buildCache(still_);
        framesSinceBuild_ = 0;
    }
    if (ready) {
        for (std::size_t k = 0; k < still_.size(); ++k)
            if (k == 0 || still_[k] != still_[k - 1] + 1 || !(frame_.commands[still_[k]].texture.get() ==
                                                                  frame_.commands[still_[k - 1]].texture.get() &&
                                                              frame_.commands[still_[k]].blend ==
                                                                  frame_.commands[still_[k - 1]].blend &&
                                                              frame_.commands[still_[k]].clip ==
                                                                  frame_.commands[still_[k - 1]].clip))
                ++lastCachedCalls_;
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (SDL_RenderCopy(renderer_, cacheTexture_, nullptr, nullptr) == 0) {
            ++drawCalls_;
            execute(frame_, moving_);
            return;
        }
        log::print("cannot copy the frame cache: %s", SDL_GetError());
        dropCache();
    }
    executeClear(frame_);
    execute(frame_, 0, n);
}

void SdlRenderer::pushClipRect(const Rect& world) {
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
    clip.on = true;
    clip.rect = SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    clip.empty = clip.rect.w <= 0 || clip.rect.h <= 0 || (!clips_.empty() && clips_.back().empty);
    clips_.push_back(clip);
}

void SdlRenderer::popClipRect() {
    if (!clips_.empty()) clips_.pop_back();
}

void SdlRenderer::setFrameCacheEnabled(bool on) {
    cacheEnabled_ = on;
    invalidateFrame();
}

void SdlRenderer::invalidateFrame() {
    shownValid_ = false;
    shown_.clearAll();
    dropCache();
}

void SdlRenderer::endFrame() {
    frameOpen_ = false;
    clips_.clear();
    lastTriangles_ = triangles_;
    if (!renderer_) {
        lastDrawCalls_ = 0;
        frame_.clearAll();
        return;
    }
    executeFrame();
    lastDrawCalls_ = drawCalls_;
    if (lastSkipped_) return;
    if (keepLastFrame_ && !surface_) {
        if (!lastFrame_) lastFrame_ = std::make_unique<Image>();
        if (!readInto(*lastFrame_)) lastFrame_.reset();
    }
    SDL_RenderPresent(renderer_);
    if (cacheEnabled_) {
        std::swap(shown_, frame_);
        shownValid_ = true;
    }
    frame_.clearAll();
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
    if (frameOpen_ && renderer_) {
        // A frame still being recorded: what it holds so far is drawn, and the screen no longer
        // shows the last finished frame.
        executeClear(frame_);
        execute(frame_, 0, frame_.commands.size());
        shownValid_ = false;
    }
    return readInto(out);
}

} // namespace platform
