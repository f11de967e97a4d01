// A whole level played by the greedy bot through the game scene on the virtual clock: the cost of
// the full phase chain with every piece animation, per game.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/GameManager.h"
#include "board/GameKernel.h"
#include "bridges/SoundManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "scene/GameScene.h"

namespace {

// Steps frames until input opens or the level ends.
void settle(GameKernel* k, float step) {
    platform::Director* d = platform::Director::getInstance();
    d->mainLoop(step, false);
    for (int i = 0; i < 100000 && !k->isReadyForInput() && !k->isGameOver(); ++i) d->mainLoop(step, false);
}

// Plays one level with the highest-scoring move each time; returns the final score.
int playGreedyGame(int level, uint64_t seed, float step) {
    using namespace platform;
    SoundManager::getInstance()->removeFromParentAndCleanup(false);
    Director::getInstance()->purge();
    GameKernel::setSeed(seed);
    GameManager::getInstance()->setActiveLevel(level);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    GameScene* game = GameScene::create();
    scene->addChild(game, 10);
    GameKernel* k = GameKernel::getInstance();
    settle(k, step);
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    for (int n = 0; n < 500 && !k->isGameOver(); ++n) {
        std::vector<GameKernel::MoveOption> moves = k->listPossibleMoves();
        if (moves.empty()) break;
        std::size_t best = 0;
        for (std::size_t i = 1; i < moves.size(); ++i)
            if (moves[i].score > moves[best].score) best = i;
        const Vec2 p = k->getPositionForCell(moves[best].row, moves[best].column);
        const float t = GameKernel::getTileWidth();
        const int d = moves[best].direction;
        const Vec2 by = d == GameKernel::kUp     ? Vec2(0, t)
                        : d == GameKernel::kDown ? Vec2(0, -t)
                        : d == GameKernel::kLeft ? Vec2(-t, 0)
                                                 : Vec2(t, 0);
        input->touchBegan(0, p);
        input->touchMoved(0, p + by);
        input->touchEnded(0, p + by);
        settle(k, step);
    }
    return k->currentScore();
}

// Level 49 has 40 moves and a score goal, so every game plays all of them.
void BM_GreedyGameOnA40MoveLevel(benchmark::State& state) {
    platform::AudioEngine::useSilentEngine();
    static platform::NullRenderer renderer;
    platform::Director::getInstance()->setRenderer(&renderer);
    platform::FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
    const float step = state.range(0) == 0 ? 1.f / 60.f : 0.25f;
    uint64_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(playGreedyGame(49, seed++, step));
    SoundManager::getInstance()->removeFromParentAndCleanup(false);
    platform::Director::getInstance()->purge();
    platform::Director::getInstance()->setRenderer(nullptr);
}
BENCHMARK(BM_GreedyGameOnA40MoveLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
