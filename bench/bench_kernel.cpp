// A whole level played by the greedy bot through the game scene on the harness's virtual clock: the
// cost of the full phase chain with every piece animation, per game.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "board/GameKernel.h"
#include "harness/LevelHarness.h"

namespace {

// Plays one level with the highest-scoring move each time; returns the final score.
int playGreedyGame(harness::LevelHarness& h, int level, uint64_t seed) {
    using platform::Vec2;
    h.newScene();
    h.start(level, seed);
    GameKernel* k = h.kernel();
    const float settleLimit = 100000 * h.step;
    h.settle(settleLimit);
    for (int n = 0; n < 500 && !k->isGameOver(); ++n) {
        std::vector<GameKernel::MoveOption> moves = k->listPossibleMoves();
        if (moves.empty()) break;
        std::size_t best = 0;
        for (std::size_t i = 1; i < moves.size(); ++i)
            if (moves[i].score > moves[best].score) best = i;
        const Vec2 p = k->getPositionForCell(moves[best].row, moves[best].column);
        const Vec2 by = harness::LevelHarness::offset(moves[best].direction, 1.f);
        h.touchBegan(p);
        h.touchMoved(p + by);
        h.touchEnded(p + by);
        h.settle(settleLimit);
    }
    return k->currentScore();
}

// Level 49 has 40 moves and a score goal, so every game plays all of them.
void BM_GreedyGameOnA40MoveLevel(benchmark::State& state) {
    harness::LevelHarness h(FIZZ_TEST_ASSETS_DIR);
    h.step = state.range(0) == 0 ? 1.f / 60.f : 0.25f;
    uint64_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(playGreedyGame(h, 49, seed++));
}
BENCHMARK(BM_GreedyGameOnA40MoveLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
