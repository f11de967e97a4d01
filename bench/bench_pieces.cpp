// Frame cost of the board pieces at their busiest: a full 8 x 8 board where a colour killer throws its
// streaks at every bubble of its colour while every other bubble pops and its creature flies off.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "board/BoardGeometry.h"
#include "platform/backends/NullRenderer.h"
#include "platform/backends/SdlRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/FileUtils.h"
#include "scene/BubbleObject.h"

using namespace platform;

namespace {

constexpr float kW = 540, kH = 960;
constexpr int kFramesMeasured = 60;

// Builds the board, upgrades one bubble to a colour killer and sets every bubble off.
void startExplosion(Node* pieces, const BoardGeometry& g) {
    Random::cosmetic().seed(7);
    std::vector<BubbleObject*> bubbles;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) {
            BubbleObject* b = BubbleObject::create((r * 3 + c) % 4 + 1, 1);
            b->setBubbleType(1);
            b->setPosition(getPositionForCell(g, 8, 8, r, c));
            pieces->addChild(b, 10);
            bubbles.push_back(b);
        }
    BubbleObject* killer = bubbles[27];
    killer->UpgradeBubble(6);
    std::vector<int> targets;
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c)
            if (bubbles[std::size_t((r - 1) * 8 + c - 1)]->getBubbleColor() == killer->getBubbleColor())
                targets.push_back(r * 100 + c);
    killer->setRowColForSameColorBubbles(targets);
    for (BubbleObject* b : bubbles) b->RemoveBubble(b == killer ? 0.4f : 0.6f);
}

void runBusiestFrames(benchmark::State& state, Renderer* renderer, bool draw) {
    Director* d = Director::getInstance();
    FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    double nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->purge();
        d->setVisibleSize(Size(kW, kH));
        d->setRenderer(renderer);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
        PiecesObject::BoardOverride board;
        board.geometry = BoardGeometry::fromVisibleSize(kW, kH);
        PiecesObject::setBoardOverride(&board);
        Scene* scene = Scene::create();
        d->runWithScene(scene);
        Node* pieces = Node::create();
        scene->addChild(pieces, 10);
        startExplosion(pieces, board.geometry);
        // Skip to where the pops, streaks and creatures are all on screen.
        for (int i = 0; i < 24; ++i) d->mainLoop(1.f / 60, false);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesMeasured; ++i) d->mainLoop(1.f / 60, draw);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        // The reported time is per frame.
        state.SetIterationTime(spent.count() / kFramesMeasured);
        nodes = double(pieces->getChildrenCount());
    }
    state.counters["pieces_left"] = nodes;
    state.counters["budget_ms"] = 1000.0 / 60;
    PiecesObject::setBoardOverride(nullptr);
    d->purge();
    d->setRenderer(nullptr);
}

void BM_PiecesBusiestFrameUpdate(benchmark::State& state) {
    NullRenderer renderer;
    runBusiestFrames(state, &renderer, false);
}

void BM_PiecesBusiestFrameSoftware(benchmark::State& state) {
    auto renderer = SdlRenderer::createSoftware(int(kW), int(kH));
    runBusiestFrames(state, renderer.get(), true);
}

} // namespace

BENCHMARK(BM_PiecesBusiestFrameUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PiecesBusiestFrameSoftware)->UseManualTime()->Unit(benchmark::kMillisecond);
