// Cost of the effect nodes: particle emitters (simulation and vertex building, and a full software
// frame), label layout and label rendering (what a setString costs), and a motion streak per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/backends/NullRenderer.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/MotionStreak.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/TextureCache.h"

using namespace platform;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";

// Warms a flower of n particles up to its steady state, outside any scene.
ParticleSystem* warmFlower(int n) {
    ParticleSystem* ps = ParticleFlower::createWithTotalParticles(n);
    ps->retain();
    ps->setPosition(270, 480);
    for (int i = 0; i < 300; ++i) ps->update(1.f / 60);
    return ps;
}

void BM_ParticleUpdate(benchmark::State& state) {
    Director::getInstance()->purge();
    ParticleSystem* ps = warmFlower(int(state.range(0)));
    for (auto _ : state) ps->update(1.f / 60);
    state.counters["particles"] = ps->getParticleCount();
    ps->release();
}
BENCHMARK(BM_ParticleUpdate)->Arg(60)->Arg(250)->Arg(1000);

void BM_ParticleBuildVertices(benchmark::State& state) {
    Director::getInstance()->purge();
    NullRenderer renderer;
    ParticleSystem* ps = warmFlower(int(state.range(0)));
    for (auto _ : state) {
        renderer.beginFrame({});
        ps->visit(renderer, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
        renderer.endFrame();
    }
    state.counters["particles"] = ps->getParticleCount();
    ps->release();
}
BENCHMARK(BM_ParticleBuildVertices)->Arg(250)->Arg(1000);

// Four flower bursts in a 540 × 960 software frame: update, draw and read nothing back.
void BM_ParticleSoftwareFrame(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->purge();
    d->setVisibleSize(Size(540, 960));
    auto renderer = SdlRenderer::createSoftware(540, 960);
    d->setRenderer(renderer.get());
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    for (int i = 0; i < 4; ++i) {
        ParticleSystem* ps = ParticleFlower::createWithTotalParticles(int(state.range(0)));
        ps->setPosition(135.f + 270.f * float(i % 2), 240.f + 480.f * float(i / 2));
        scene->addChild(ps);
    }
    for (int i = 0; i < 300; ++i) d->mainLoop(1.f / 60, false);
    for (auto _ : state) d->mainLoop(1.f / 60, true);
    d->purge();
    TextureCache::getInstance()->removeAllTextures();
    d->setRenderer(nullptr);
}
BENCHMARK(BM_ParticleSoftwareFrame)->Arg(60)->Arg(250)->Unit(benchmark::kMillisecond);

// Re-laying out a score label each time its number changes.
void BM_LabelSetString(benchmark::State& state) {
    Director::getInstance()->purge();
    Label* l = Label::createWithTTF("0", kFont, 40);
    l->retain();
    int n = 0;
    for (auto _ : state) l->setString(std::to_string(n++));
    l->release();
}
BENCHMARK(BM_LabelSetString);

// Rendering a two-line outlined, shadowed title into its picture.
void BM_LabelRender(benchmark::State& state) {
    Director::getInstance()->purge();
    Label* l = Label::createWithTTF("Level \n12", kFont, float(state.range(0)), Size::ZERO, TextHAlignment::CENTER);
    l->retain();
    l->enableOutline(Color4B(80, 0, 0, 255), 3);
    l->enableShadow(Color4B(80, 0, 0, 180), Size(3, -3), state.range(1) ? 2 : 0);
    Image img;
    for (auto _ : state) benchmark::DoNotOptimize(l->renderToImage(img));
    state.counters["pixels"] = double(img.getWidth()) * img.getHeight();
    l->release();
}
BENCHMARK(BM_LabelRender)->Args({40, 0})->Args({40, 1})->Args({110, 1})->Unit(benchmark::kMicrosecond);

// A comet streak with a 0.8 s fade following a circle: update and ribbon building per frame.
void BM_StreakFrame(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->purge();
    NullRenderer renderer;
    d->setRenderer(&renderer);
    Image white(4, 4, 0xFFFFFFFFu);
    Texture* tex = TextureCache::getInstance()->addImage(white, "bench-streak");
    MotionStreak* s = MotionStreak::create(0.8f, 2, 30, Color3B::WHITE, tex);
    s->retain();
    float t = 0;
    for (auto _ : state) {
        t += 1.f / 60;
        s->setPosition(270 + 200 * std::cos(t * 3), 480 + 200 * std::sin(t * 3));
        s->update(1.f / 60);
        renderer.beginFrame({});
        s->visit(renderer, AffineTransform::IDENTITY, Color4B(255, 255, 255, 255));
        renderer.endFrame();
    }
    state.counters["points"] = double(s->getPointCount());
    s->release();
    TextureCache::getInstance()->removeAllTextures();
    d->setRenderer(nullptr);
}
BENCHMARK(BM_StreakFrame);

} // namespace
