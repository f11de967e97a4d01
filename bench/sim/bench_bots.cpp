// The bots of fizzlemoor-sim on the rules engine alone: processor time per game of the greedy bot on
// a 40-move level and of the goal-seeking bot, with and without play-outs.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "board/LevelsRepository.h"
#include "board/RulesEngine.h"
#include "platform/core/Random.h"
#include "tools/sim/StrongBot.h"

namespace {

// Plays a level on the engine with the highest-scoring move each time; returns the final score.
int playGreedyOnEngine(int level, uint64_t seed) {
    platform::Random::game().seed(seed);
    RulesEngine e(LevelSetup::fromCatalogue(*LevelsRepository::getInstance(), level, nullptr), platform::Random::game());
    e.settleStart();
    for (int n = 0; n < 500 && e.isWaitingForMove(); ++n) {
        const std::vector<RulesEngine::MoveOption> moves = e.listPossibleMoves();
        if (moves.empty()) break;
        std::size_t best = 0;
        for (std::size_t i = 1; i < moves.size(); ++i)
            if (moves[i].score > moves[best].score) best = i;
        e.playMove(moves[best].row, moves[best].column, Direction(moves[best].direction));
    }
    return e.score();
}

// Level 49 has 40 moves and a score goal, so every game plays all of them.
void BM_GreedyGameOnTheEngine(benchmark::State& state) {
    uint64_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(playGreedyOnEngine(49, seed++));
}
BENCHMARK(BM_GreedyGameOnTheEngine)->Unit(benchmark::kMillisecond);

// The goal-seeking bot on a level (argument 0), with play-outs per candidate (argument 1).
void BM_StrongGameOnTheEngine(benchmark::State& state) {
    sim::Session session;
    sim::StrongBotSettings settings;
    settings.rollouts = int(state.range(1));
    uint64_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(sim::playStrongGame(session, int(state.range(0)), seed++, settings).score);
}
// Pearls with bombs (21), a score level (47), tiles (65), the hard pearl level (29) and its play-outs.
BENCHMARK(BM_StrongGameOnTheEngine)
    ->Args({21, 0})
    ->Args({47, 0})
    ->Args({65, 0})
    ->Args({29, 0})
    ->Args({29, 4})
    ->Unit(benchmark::kMillisecond);

} // namespace
