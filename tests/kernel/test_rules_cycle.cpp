// The rules engine played alone (no scene, no clock) ends every move exactly where the game scene's
// kernel ends it: the whole rules value, stream included, is equal after the start and after each move.

#include "KernelFixture.h"

#include "board/LevelsRepository.h"
#include "board/RulesEngine.h"
#include "platform/core/Random.h"

namespace {

// The level started the way the simulator starts it without a scene.
RulesEngine startAlone(int level, uint64_t seed) {
    platform::Random::game().seed(seed);
    RulesEngine e(LevelSetup::fromCatalogue(*LevelsRepository::getInstance(), level, nullptr), platform::Random::game());
    e.settleStart();
    return e;
}

// The move with the best score (the first of equals).
RulesEngine::MoveOption greedyMove(const RulesEngine& e) {
    const std::vector<RulesEngine::MoveOption> moves = e.listPossibleMoves();
    RulesEngine::MoveOption best;
    for (const RulesEngine::MoveOption& m : moves)
        if (m.score > best.score || best.bubbles == 0) best = m;
    return best;
}

struct RulesCycle : KernelTest, ::testing::WithParamInterface<int> {};

TEST_P(RulesCycle, TheEngineAloneMatchesTheSceneMoveByMove) {
    const int level = GetParam();
    for (uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "level " << level << " seed " << seed);
        if (game) game->removeFromParent();
        GameKernel::setSeed(seed);
        startLevel(level);
        RulesEngine alone = startAlone(level, seed);
        ASSERT_TRUE(alone == kernel->engine()) << "after the start\n" << boardText();
        bool bought = false;
        int special = 0;
        for (int move = 1; move <= 60; ++move) {
            if (kernel->isGameOver()) {
                if (kernel->isWon() || bought || game->isLevelEnded()) break;
                // Out of moves once (where the game offers moves): five bought moves reopen the board on both.
                bought = true;
                kernel->addExtraMoves(5);
                ASSERT_TRUE(settle());
                alone.buyMovesAndSettle(5);
                ASSERT_TRUE(alone == kernel->engine()) << "after buying moves\n" << boardText();
                continue;
            }
            ASSERT_TRUE(kernel->isReadyForInput());
            const RulesEngine::MoveOption m = greedyMove(alone);
            ASSERT_GE(m.bubbles, 3);
            if (move % 9 == 0 && special < 2) {
                // Now and then a bought special bubble goes on the touched bubble instead.
                const int type = cell::kHorizontalLine + special++;
                kernel->onUserAsksAddingSpecialBubble(type);
                const platform::Vec2 p = kernel->getPositionForCell(m.row, m.column);
                touchBegan(p);
                touchEnded(p);
                ASSERT_TRUE(settle());
                alone.requestSpecial(type);
                ASSERT_TRUE(alone.placeSpecialAndSettle(m.row, m.column));
            } else {
                swipe(m.row, m.column, m.direction);
                ASSERT_TRUE(alone.playMove(m.row, m.column, Direction(m.direction)));
            }
            ASSERT_TRUE(alone == kernel->engine()) << "after move " << move << "\n" << boardText();
        }
        EXPECT_EQ(alone.score(), kernel->currentScore());
    }
}

// Pearls, bombs, locks, regions, tiles and score-only levels, among them the hardest layouts.
INSTANTIATE_TEST_SUITE_P(Levels, RulesCycle, ::testing::Values(6, 14, 21, 29, 38, 41, 46, 47, 62, 65, 69, 70));

} // namespace
