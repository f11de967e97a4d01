#include "map/MapWaves.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <map>

#include "platform/core/Director.h"
#include "platform/core/Renderer.h"
#include "platform/nodes/Sprite.h"
#include "platform/services/FileUtils.h"

using namespace platform;

namespace {

// Pixels are handled as words with red in the low byte, as RGBA bytes read on this machine.
static_assert(std::endian::native == std::endian::little);

bool gMixing = true;

// Pixels of a wave picture, loaded once per file for all stages.
std::shared_ptr<const Image> wavePixels(const std::string& file) {
    static std::map<std::string, std::shared_ptr<const Image>> loaded;
    auto it = loaded.find(file);
    if (it != loaded.end()) return it->second;
    auto image = std::make_shared<Image>();
    if (!image->loadFile(FileUtils::getInstance()->fullPathForFilename(file))) return nullptr;
    loaded[file] = image;
    return image;
}

const int kQuad[6] = {0, 1, 2, 2, 1, 3};

} // namespace

MapWaves* MapWaves::create() { return makeAutoreleased<MapWaves>(); }

void MapWaves::setMixing(bool on) { gMixing = on; }

bool MapWaves::isMixing() { return gMixing; }

Sprite* MapWaves::addWave(const std::string& file, const Vec2& at) {
    Sprite* sprite = Sprite::create(file);
    if (!sprite) return nullptr;
    std::shared_ptr<const Image> pixels = wavePixels(file);
    sprite->setPosition(at);
    addChild(sprite);
    if (pixels && pixels->getWidth() == sprite->getTexture()->getPixelsWide() &&
        pixels->getHeight() == sprite->getTexture()->getPixelsHigh())
        waves_.push_back({sprite, std::move(pixels)});
    return sprite;
}

void MapWaves::mix(const AffineTransform& world, const Color4B& color, int x0, int y0, int x1, int y1) {
    const int w = x1 - x0, h = y1 - y0;
    if (picture_.getWidth() != w || picture_.getHeight() != h) picture_ = Image(w, h);
    std::vector<uint8_t>& out = picture_.getData();
    std::fill(out.begin(), out.end(), uint8_t(0));
    const Color4B down = childColor(color);
    // Each wave is laid over the ones before it as the renderer would blend it, with premultiplied
    // colour while mixing.
    for (Wave& wave : waves_) {
        Sprite* s = wave.sprite;
        if (!s->isVisible()) continue;
        const uint32_t alpha = uint32_t(s->getOpacity()) * down.a / 255;
        if (alpha == 0) continue;
        const Color3B tint = s->getColor();
        const uint32_t tr = tint.r * uint32_t(down.r) / 255, tg = tint.g * uint32_t(down.g) / 255,
                       tb = tint.b * uint32_t(down.b) / 255;
        const Image& pic = *wave.pixels;
        const int tw = pic.getWidth(), th = pic.getHeight();
        const Size cs = s->getContentSize();
        if (cs.width <= 0 || cs.height <= 0) continue;
        const AffineTransform inv = (world * s->getNodeToParentTransform()).inverse();
        // Texel coordinates run from 0 to one less than the picture's size across the quad; picture
        // rows run downwards while the world's y runs up.
        const float ku = float(tw - 1) / cs.width, kv = float(th - 1) / cs.height;
        const float du = inv.a * ku, dv = -inv.b * kv;
        // The picture with this wave's opacity and tint applied and its colour premultiplied, made
        // again only when they change.
        const uint32_t key = alpha << 24 | tr << 16 | tg << 8 | tb;
        if (wave.ready.empty() || wave.readyKey != key) {
            const std::vector<uint8_t>& in = pic.getData();
            wave.ready.resize(std::size_t(tw) * std::size_t(th));
            for (std::size_t i = 0; i < wave.ready.size(); ++i) {
                const uint8_t* t = in.data() + i * 4;
                const uint32_t a = t[3] * alpha / 255;
                const uint32_t r = (t[0] * tr / 255) * a / 255, g = (t[1] * tg / 255) * a / 255,
                               b = (t[2] * tb / 255) * a / 255;
                wave.ready[i] = r | g << 8 | b << 16 | a << 24;
            }
            wave.readyKey = key;
        }
        const uint32_t* ready = wave.ready.data();
        // Texel coordinates step in 16.16 fixed point along a row.
        const int64_t fdu = std::llround(double(du) * 65536), fdv = std::llround(double(dv) * 65536);
        const int64_t limitU = int64_t(tw) << 16, limitV = int64_t(th) << 16;
        // The pixels of a row whose coordinate c0 + px * d lies in [0, limit).
        auto span = [w](int64_t c0, int64_t d, int64_t limit, int& from, int& to) {
            if (d == 0) {
                if (c0 < 0 || c0 >= limit) to = from;
                return;
            }
            // px > (0 - c0) / d and px < (limit - c0) / d for d > 0, the other way round for d < 0.
            const double lo = double(-c0) / double(d), hi = double(limit - 1 - c0) / double(d);
            const double first = std::ceil(std::min(lo, hi)), last = std::floor(std::max(lo, hi));
            from = std::max(from, int(std::max(first, -1.0)));
            to = std::min(to, int(std::min(last + 1, double(w))));
        };
        for (int py = 0; py < h; ++py) {
            const Vec2 first = inv.apply({float(x0) + 0.5f, float(y1 - py) - 0.5f});
            const int64_t u0 = std::llround(double(first.x * ku) * 65536);
            const int64_t v0 = std::llround(double((cs.height - first.y) * kv) * 65536);
            int from = 0, to = w;
            span(u0, fdu, limitU, from, to);
            span(v0, fdv, limitV, from, to);
            uint8_t* row = out.data() + std::size_t(py) * std::size_t(w) * 4;
            int64_t u = u0 + from * fdu, v = v0 + from * fdv;
            for (int px = from; px < to; ++px, u += fdu, v += fdv) {
                // Rounding at the ends of the span may step one pixel too far.
                if (u < 0 || v < 0 || u >= limitU || v >= limitV) continue;
                const uint32_t t = ready[std::size_t(v >> 16) * std::size_t(tw) + std::size_t(u >> 16)];
                // Two channels at a time, 16 bits each: what shows through is scaled by 255 - alpha
                // (a clear texel leaves the pixel as it is).
                const uint32_t keep = 255 - (t >> 24);
                uint32_t o;
                std::memcpy(&o, row + std::size_t(px) * 4, 4);
                uint32_t rb = (o & 0x00FF00FFu) * keep, ga = (o >> 8 & 0x00FF00FFu) * keep;
                rb = ((rb + (rb >> 8 & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
                ga = ((ga + (ga >> 8 & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
                o = t + (rb | ga << 8);
                std::memcpy(row + std::size_t(px) * 4, &o, 4);
            }
        }
    }
    // Back to straight alpha, which the renderer blends with (255 / a kept in 16.16 fixed point).
    static const std::array<uint32_t, 256> kInverse = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t a = 1; a < 256; ++a) t[a] = (255u << 16) / a;
        return t;
    }();
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const uint32_t a = out[i + 3];
        if (a == 0 || a == 255) continue;
        const uint32_t k = kInverse[a];
        for (int c = 0; c < 3; ++c) out[i + c] = uint8_t(std::min<uint32_t>(255, (out[i + c] * k + 32768) >> 16));
    }
}

void MapWaves::visit(Renderer& renderer, const AffineTransform& parentTransform, const Color4B& parentColor) {
    if (!visible_) return;
    if (!gMixing || waves_.size() != children_.size()) {
        Node::visit(renderer, parentTransform, parentColor);
        return;
    }
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    const Color4B displayed(uint8_t(color_.r * parentColor.r / 255), uint8_t(color_.g * parentColor.g / 255),
                            uint8_t(color_.b * parentColor.b / 255), uint8_t(opacity_ * parentColor.a / 255));
    // Only the part of the square on the screen is mixed, in whole points.
    const Rect box = world.applyRect(Rect(Vec2::ZERO, contentSize_));
    const Size screen = Director::getInstance()->getVisibleSize();
    const int x0 = std::max(0, int(std::lround(box.getMinX())));
    const int y0 = std::max(0, int(std::lround(box.getMinY())));
    const int x1 = std::min(int(std::lround(screen.width)), int(std::lround(box.getMaxX())));
    const int y1 = std::min(int(std::lround(screen.height)), int(std::lround(box.getMaxY())));
    if (x1 <= x0 || y1 <= y0) return;
    mix(world, displayed, x0, y0, x1, y1);
    RefPtr<Texture> texture = renderer.createTexture(picture_);
    if (!texture) {
        Node::visit(renderer, parentTransform, parentColor);
        return;
    }
    Vertex v[4];
    const float fx0 = float(x0), fy0 = float(y0), fx1 = float(x1), fy1 = float(y1);
    v[0] = {{fx0, fy0}, Color4B(255, 255, 255, 255), 0, 1};
    v[1] = {{fx1, fy0}, Color4B(255, 255, 255, 255), 1, 1};
    v[2] = {{fx0, fy1}, Color4B(255, 255, 255, 255), 0, 0};
    v[3] = {{fx1, fy1}, Color4B(255, 255, 255, 255), 1, 0};
    renderer.drawTriangles(texture.get(), v, 4, kQuad, 6, BlendMode::Alpha);
}
