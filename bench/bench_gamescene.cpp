// Frame cost of the whole game screen at its busiest: an 8 x 8 level where every cell bursts and sends
// its flying score, comets fly into the board, a praise note zooms and the dashboard counts and awards
// stars, all at once, with the kernel, dashboard, background and pieces in place.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/GameManager.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "platform/backends/NullRenderer.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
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
    kernel->getDashboadrdNode()->UpdateScore(50000, 0);
}

void runBusiestFrames(benchmark::State& state, Renderer* renderer, bool draw) {
    Director* d = Director::getInstance();
    AudioEngine::useSilentEngine();
    FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    const int level = fullBoardLevel();
    double children = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->purge();
        d->setVisibleSize(Size(kW, kH));
        d->setRenderer(renderer);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
        Scene* scene = Scene::create();
        d->runWithScene(scene);
        GameManager::getInstance()->setActiveLevel(level);
        GameKernel::setSeedForTests(3);
        GameScene* game = GameScene::create();
        scene->addChild(game, 10);
        scene->addChild(GameNotes::create(), 11);
        for (int i = 0; i < 600 && !GameKernel::getInstance()->isReadyForInput(); ++i) d->mainLoop(1.f / 60, false);
        setEverythingOff(game);
        // Skip to where the bursts, scores and comets are all on screen.
        for (int i = 0; i < 12; ++i) d->mainLoop(1.f / 60, false);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesMeasured; ++i) d->mainLoop(1.f / 60, draw);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / kFramesMeasured);
        children = double(game->getChildrenCount());
    }
    state.counters["scene_children"] = children;
    state.counters["budget_ms"] = 1000.0 / 60;
    GameKernel::setSeedForTests(0);
    d->purge();
    d->setRenderer(nullptr);
}

void BM_GameSceneBusiestFrameUpdate(benchmark::State& state) {
    NullRenderer renderer;
    runBusiestFrames(state, &renderer, false);
}

void BM_GameSceneBusiestFrameSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    runBusiestFrames(state, renderer.get(), true);
}

} // namespace

BENCHMARK(BM_GameSceneBusiestFrameUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameSceneBusiestFrameSoftware)->UseManualTime()->Unit(benchmark::kMillisecond);
