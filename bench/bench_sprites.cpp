// Frame cost of textured, rotated, tinted sprites drawn through the scene graph, compared with the
// same quads handed to SDL_RenderGeometry directly, on the software renderer at 540 × 960.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"

using namespace platform;

namespace {

// Times drawing the same sprites in two ways on one software renderer. SpriteScene builds the
// scene once, then turns every sprite's transform, colour and opacity into pixel vertices, so both
// ways draw from the same data. The timed loops then call only drawGraph or drawRaw, and the
// comparing benchmarks call both in each iteration. The director and the texture cache are shared
// by the whole process and are emptied when a SpriteScene is built or destroyed, so only one may
// exist at a time.
constexpr int kWidth = 540, kHeight = 960;

// A scene of n sprites and the same quads precomputed for SDL.
struct SpriteScene {
    // Owned here, while the director gets only a plain pointer, which the destructor must clear
    // before this member goes.
    std::unique_ptr<SdlRenderer> renderer;
    Scene* scene = nullptr;
    // Four vertices per sprite, in the order of the scene's children.
    std::vector<SDL_Vertex> rawVerts;
    // Six indices per sprite, for two triangles that share an edge.
    std::vector<int> rawIdx;
    // Borrowed from the cached texture, so nothing here destroys it.
    SDL_Texture* rawTexture = nullptr;

    // n sprites of 32 × 32 pixels scaled by about `scale`.
    explicit SpriteScene(int n, float scale = 1.f) {
        Director* d = Director::getInstance();
        d->purge();
        d->setVisibleSize(Size(kWidth, kHeight));
        renderer = SdlRenderer::createSoftware(kWidth, kHeight);
        d->setRenderer(renderer.get());
        Image pic(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = x - 16, dy = y - 16;
                // Opaque inside a disc of radius 16 around (16, 16), clear outside: the corner (0,
                // 0) gives 512 and alpha 0, the centre gives 0 and alpha 255.
                const uint32_t a = dx * dx + dy * dy < 256 ? 255u : 0u;
                // The two gradients run from 128 to 252 and from 255 down to 131, so each fits its
                // byte. The casts come before the shifts because 128 << 24 does not fit a signed
                // int.
                pic.setPixel(x, y, uint32_t(128 + x * 4) << 24 | uint32_t(255 - y * 4) << 16 | 0x8000u | a);
            }
        Texture* tex = TextureCache::getInstance()->addImage(pic, "bench-ball");
        // This cast holds only while the handle is an SDL texture, which ties the raw path to
        // SdlRenderer.
        rawTexture = static_cast<SDL_Texture*>(tex->getHandle());
        scene = Scene::create();
        d->runWithScene(scene);
        // The fixed seed gives each run of a build the same sprites, and a larger n only adds to
        // them.
        uint32_t seed = 12345;
        auto rnd = [&seed](float lo, float hi) {
            // The product wraps modulo 2^32 by design. The upper 24 bits, which a float holds
            // exactly, then give a fraction below 1: the first draw is 342300 / 16777216, about
            // 0.02.
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < n; ++i) {
            Sprite* s = Sprite::createWithTexture(tex);
            s->setPosition(rnd(0, kWidth), rnd(0, kHeight));
            // Starting at 1 and ending at 359 leaves no sprite unrotated.
            s->setRotation(rnd(1, 359));
            s->setScale(scale * rnd(0.8f, 1.2f));
            s->setColor(Color3B(uint8_t(rnd(128, 255)), uint8_t(rnd(128, 255)), uint8_t(rnd(128, 255))));
            s->setOpacity(uint8_t(rnd(160, 255)));
            scene->addChild(s);
        }
        d->mainLoop(0, false);
        // The same quads, already in pixels, as one SDL call.
        renderer->beginFrame(Color4B(0, 0, 0, 255));
        renderer->endFrame();
        for (Node* child : scene->getChildren()) {
            // Unchecked cast: it relies on the scene having only the sprites added above as
            // children.
            auto* s = static_cast<Sprite*>(child);
            const AffineTransform t = s->getNodeToWorldTransform();
            const Size cs = s->getContentSize();
            const Vec2 corners[4] = {{0, 0}, {cs.width, 0}, {0, cs.height}, {cs.width, cs.height}};
            // Scene y grows upwards but texture v grows downwards, so the corners at y = 0 take v
            // = 1.
            const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
            const Color3B c = s->getColor();
            const int base = int(rawVerts.size());
            for (int k = 0; k < 4; ++k) {
                const Vec2 p = renderer->worldToPixel(t.apply(corners[k]));
                SDL_Vertex v;
                v.position = SDL_FPoint{p.x, p.y};
                v.color = SDL_Color{c.r, c.g, c.b, s->getOpacity()};
                v.tex_coord = SDL_FPoint{uv[k][0], uv[k][1]};
                rawVerts.push_back(v);
            }
            // The second triangle reuses corners 1 and 2. The second sprite has base 4 and so adds
            // 4, 5, 6, 6, 5, 7.
            for (int k : {0, 1, 2, 2, 1, 3}) rawIdx.push_back(base + k);
        }
    }
    // The scene goes first, then the cached textures, then the director's pointer. The renderer
    // itself is destroyed after this body, when nothing set up here still refers to it.
    ~SpriteScene() {
        Director::getInstance()->purge();
        TextureCache::getInstance()->removeAllTextures();
        Director::getInstance()->setRenderer(nullptr);
    }

    void drawGraph() { Director::getInstance()->drawScene(); }
    // Clears and presents as well, so that a raw frame covers a whole frame and not just the
    // geometry call.
    void drawRaw() {
        SDL_Renderer* r = renderer->getSdlRenderer();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(rawTexture, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r, rawTexture, rawVerts.data(), int(rawVerts.size()), rawIdx.data(), int(rawIdx.size()));
        SDL_RenderPresent(r);
    }
};

void BM_SpritesSceneGraph(benchmark::State& state) {
    SpriteScene s(int(state.range(0)));
    for (auto _ : state) s.drawGraph();
    state.counters["draw_calls"] = s.renderer->getDrawCallCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SpritesRawGeometry(benchmark::State& state) {
    SpriteScene s(int(state.range(0)));
    for (auto _ : state) s.drawRaw();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both ways in alternation, so the ratio compares frames under the same conditions.
void compareGraphWithRaw(benchmark::State& state, float scale) {
    SpriteScene s(int(state.range(0)), scale);
    using clock = std::chrono::steady_clock;
    // Seconds summed over all iterations, averaged only after the loop.
    double graph = 0, raw = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        s.drawGraph();
        // One reading ends the graph's share and starts the raw one, so no time falls between
        // them.
        auto t1 = clock::now();
        s.drawRaw();
        auto t2 = clock::now();
        graph += std::chrono::duration<double>(t1 - t0).count();
        raw += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["graph_us"] = graph / n * 1e6;
    state.counters["raw_us"] = raw / n * 1e6;
    // With 300 µs for the graph and 200 µs raw the ratio is 1.5; the test avoids a division by
    // zero.
    state.counters["ratio"] = raw > 0 ? graph / raw : 0;
}

void BM_SpritesGraphOverRaw(benchmark::State& state) { compareGraphWithRaw(state, 1.f); }

// Sprites of about 3 × 3 pixels: filling costs little, so the ratio shows the scene graph's own cost.
void BM_TinySpritesGraphOverRaw(benchmark::State& state) { compareGraphWithRaw(state, 0.1f); }

} // namespace

BENCHMARK(BM_SpritesSceneGraph)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesRawGeometry)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
// The time reported for the two comparing benchmarks covers both frames together; the separate
// figures are in the counters.
BENCHMARK(BM_SpritesGraphOverRaw)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TinySpritesGraphOverRaw)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
