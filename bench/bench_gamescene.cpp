// Frame cost of the whole game screen, at its busiest (an 8 x 8 level where every cell bursts and sends
// its flying score, comets fly into the board, a praise note zooms and the dashboard counts and awards
// stars, all at once) and idle (the settled board with its hints and dances), with the software
// renderer at 540 x 960, drawing every frame in full or through the frame cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/GameManager.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "platform/backends/NullRenderer.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "scene/Dashboard.h"
#include "scene/GameNotes.h"
#include "scene/GameScene.h"

using namespace platform;

namespace {

constexpr float kW = 540, kH = 960;
constexpr int kFramesMeasured = 60;

// First catalogue level with a full 8 x 8 board.
int fullBoardLevel() {
    std::vector<int> m;
    for (int level : LevelsRepository::getCatalogueLevels()) {
        LevelsRepository::getInstance()->setLevel(level);
        LevelsRepository::getInstance()->GenerateInitialMatrix(m);
        if (LevelsRepository::getInstance()->getNumberOfRows() == 8 &&
            LevelsRepository::getInstance()->getNumberOfColumns() == 8)
            return level;
    }
    return 0;
}

// Sets off every effect the scene offers over the whole board.
void setEverythingOff(GameScene* game) {
    GameKernel* kernel = GameKernel::getInstance();
    for (int r = 1; r <= kernel->getRows(); ++r)
        for (int c = 1; c <= kernel->getColumns(); ++c) {
            const Vec2 p = kernel->getPositionForCell(r, c);
            const int color = (r + c) % 4 + 1;
            game->RemoveBubbleParticleEffect(p, color);
            game->ShowFlyingScore(100 * color, p, color, 0);
        }
    for (int i = 1; i <= 8; ++i) game->TransformTouchToSpecialBubble(i, (i * 3) % 8 + 1, i % 4 + 1);
    game->MatchColorRegionExplode_ParticleEffect(2, kernel->getPositionForCell(4, 4));
    game->sendInGameNote(4);
    kernel->getDashboardNode()->UpdateScore(50000, 0);
}

// Builds the game screen of a level and runs it until the board takes input.
GameScene* startLevel(Renderer* renderer, int level) {
    Director* d = Director::getInstance();
    d->purge();
    d->setVisibleSize(Size(kW, kH));
    d->setRenderer(renderer);
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    GameManager::getInstance()->setActiveLevel(level);
    GameKernel::setSeed(3);
    Random::cosmetic().seed(3);
    GameScene* game = GameScene::create();
    scene->addChild(game, 10);
    scene->addChild(GameNotes::create(), 11);
    for (int i = 0; i < 600 && !GameKernel::getInstance()->isReadyForInput(); ++i) d->mainLoop(1.f / 60, false);
    return game;
}

// Counters of the frame cache over the measured frames.
struct CacheCounters {
    double frames = 0, skipped = 0, cached = 0, drawCalls = 0;
    void add(Renderer* r) {
        auto* sw = dynamic_cast<SdlRenderer*>(r);
        frames += 1;
        drawCalls += r->getDrawCallCount();
        if (!sw) return;
        skipped += sw->wasLastFrameSkipped();
        cached += sw->getCachedDrawCallCount() > 0;
    }
    void report(benchmark::State& state) const {
        if (frames <= 0) return;
        state.counters["draw_calls"] = drawCalls / frames;
        state.counters["skipped_pct"] = 100 * skipped / frames;
        state.counters["on_cache_pct"] = 100 * cached / frames;
    }
};

void runBusiestFrames(benchmark::State& state, Renderer* renderer, bool draw) {
    AudioEngine::useSilentEngine();
    FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    Director* d = Director::getInstance();
    const int level = fullBoardLevel();
    double children = 0;
    CacheCounters counters;
    for (auto _ : state) {
        state.PauseTiming();
        GameScene* game = startLevel(renderer, level);
        setEverythingOff(game);
        // Skip to where the bursts, scores and comets are all on screen.
        for (int i = 0; i < 12; ++i) d->mainLoop(1.f / 60, draw);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesMeasured; ++i) {
            d->mainLoop(1.f / 60, draw);
            if (draw) counters.add(renderer);
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / kFramesMeasured);
        children = double(game->getChildrenCount());
    }
    state.counters["scene_children"] = children;
    state.counters["budget_ms"] = 1000.0 / 60;
    counters.report(state);
    GameKernel::setSeed(std::nullopt);
    d->purge();
    d->setRenderer(nullptr);
}

// Ten seconds of the settled board: hints every few seconds, bubbles dancing now and then.
void runIdleFrames(benchmark::State& state, Renderer* renderer, int level) {
    AudioEngine::useSilentEngine();
    FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    Director* d = Director::getInstance();
    constexpr int kIdleFrames = 600;
    CacheCounters counters;
    for (auto _ : state) {
        state.PauseTiming();
        startLevel(renderer, level);
        d->mainLoop(1.f / 60, true);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kIdleFrames; ++i) {
            d->mainLoop(1.f / 60, true);
            counters.add(renderer);
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / kIdleFrames);
    }
    state.counters["budget_ms"] = 1000.0 / 60;
    counters.report(state);
    GameKernel::setSeed(std::nullopt);
    d->purge();
    d->setRenderer(nullptr);
}

void BM_GameSceneBusiestFrameUpdate(benchmark::State& state) {
    NullRenderer renderer;
    runBusiestFrames(state, &renderer, false);
}

// Every frame drawn in full.
void BM_GameSceneBusiestFrameSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    runBusiestFrames(state, renderer.get(), true);
}

void BM_GameSceneBusiestFrameSoftwareCached(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    renderer->setFrameCacheEnabled(true);
    runBusiestFrames(state, renderer.get(), true);
}

// The settled board of level index state.range(0), drawn in full every frame.
void BM_GameSceneIdleFrameSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    runIdleFrames(state, renderer.get(), int(state.range(0)));
}

void BM_GameSceneIdleFrameSoftwareCached(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    renderer->setFrameCacheEnabled(true);
    runIdleFrames(state, renderer.get(), int(state.range(0)));
}

} // namespace

BENCHMARK(BM_GameSceneBusiestFrameUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneBusiestFrameSoftware)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneBusiestFrameSoftwareCached)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
// Each run is ten seconds of frames: a few runs give a steady mean.
BENCHMARK(BM_GameSceneIdleFrameSoftware)->Arg(6)->Arg(8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneIdleFrameSoftwareCached)->Arg(6)->Arg(8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
