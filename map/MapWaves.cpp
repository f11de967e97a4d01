#include "map/MapWaves.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <map>

#include "platform/core/Director.h"
#include "platform/core/Renderer.h"
#include "platform/nodes/Sprite.h"
#include "platform/services/FileUtils.h"

using namespace platform;

namespace {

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
    for (const Wave& wave : waves_) {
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
        const uint8_t* src = pic.getData().data();
        // Texel coordinates step in 16.16 fixed point along a row.
        const int64_t fdu = std::llround(double(du) * 65536), fdv = std::llround(double(dv) * 65536);
        const int64_t limitU = int64_t(tw) << 16, limitV = int64_t(th) << 16;
        for (int py = 0; py < h; ++py) {
            const Vec2 first = inv.apply({float(x0) + 0.5f, float(y1 - py) - 0.5f});
            int64_t u = std::llround(double(first.x * ku) * 65536), v = std::llround(double((cs.height - first.y) * kv) * 65536);
            uint8_t* row = out.data() + std::size_t(py) * std::size_t(w) * 4;
            for (int px = 0; px < w; ++px, u += fdu, v += fdv) {
                if (u < 0 || v < 0 || u >= limitU || v >= limitV) continue;
                const int tx = int(u >> 16), ty = int(v >> 16);
                const uint8_t* t = src + (std::size_t(ty) * std::size_t(tw) + std::size_t(tx)) * 4;
                if (t[3] == 0) continue;
                const uint32_t a = t[3] * alpha / 255;
                if (a == 0) continue;
                uint8_t* o = row + std::size_t(px) * 4;
                const uint32_t keep = 255 - a;
                o[0] = uint8_t((t[0] * tr / 255) * a / 255 + keep * o[0] / 255);
                o[1] = uint8_t((t[1] * tg / 255) * a / 255 + keep * o[1] / 255);
                o[2] = uint8_t((t[2] * tb / 255) * a / 255 + keep * o[2] / 255);
                o[3] = uint8_t(a + keep * o[3] / 255);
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
