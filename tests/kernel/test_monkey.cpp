// Replays give the same boards whatever the frame length, and random touches over many levels
// never break the board's invariants.

#include "KernelFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "scene/BubbleLock.h"
#include "scene/ColorTile.h"
#include "scene/PearlObject.h"
#include "scene/TimeBombObject.h"

namespace {

// What a settled board shows: codes, locks, score, moves, goals and pearls.
std::string describe(const GameKernel* k) {
    std::string s;
    for (int code : k->getVisibleMatrix()) s += std::to_string(code) + ",";
    s += " locked:";
    for (int key : k->lockedCells()) s += std::to_string(key) + ",";
    s += " score:" + std::to_string(k->currentScore()) + " moves:" + std::to_string(k->getNumberOfAllowedTouchesLeft()) +
         " goals:" + std::to_string(k->getAchievedGoals()) + " pearls:" + std::to_string(k->getPearlsCollected()) +
         " won:" + std::to_string(k->isWon()) + " over:" + std::to_string(k->isGameOver());
    return s;
}

struct Replay : KernelTest {
    // Plays the greedy move a number of times and notes the board after the start and each move.
    std::vector<std::string> play(int level, uint64_t seed, float frame, int moves) {
        if (game) game->removeFromParent();
        step = frame;
        GameKernel::setSeed(seed);
        startLevel(level);
        std::vector<std::string> lines{describe(kernel)};
        for (int i = 0; i < moves && !kernel->isGameOver(); ++i) {
            std::vector<GameKernel::MoveOption> options = kernel->listPossibleMoves();
            if (options.empty()) break;
            std::size_t best = 0;
            for (std::size_t j = 1; j < options.size(); ++j)
                if (options[j].score > options[best].score) best = j;
            swipe(options[best].row, options[best].column, options[best].direction);
            lines.push_back(describe(kernel));
        }
        return lines;
    }
};

TEST_F(Replay, SameSeedAndMovesGiveTheSameBoardsWhateverTheFrameLength) {
    // Levels with pearls, bombs, locks, regions and tiles.
    for (int level : {9, 28, 38, 46, 70}) {
        SCOPED_TRACE(level);
        const std::vector<std::string> a = play(level, 77 + uint64_t(level), 1.f / 60, 8);
        const std::vector<std::string> b = play(level, 77 + uint64_t(level), 1.f / 60, 8);
        const std::vector<std::string> c = play(level, 77 + uint64_t(level), 0.25f, 8);
        ASSERT_GE(a.size(), 4u);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, c);
        const std::vector<std::string> other = play(level, 78 + uint64_t(level), 1.f / 60, 1);
        EXPECT_NE(a.front(), other.front()) << "another seed gives another board";
    }
}

// Random touches, checking the board after every settled move.
struct Monkey : KernelTest {
    std::mt19937 rnd{12345};
    uint64_t levelSeedBase = 1000;
    int actions = 0;

    int pick(int n) { return int(rnd() % unsigned(n)); }

    platform::Vec2 randomCellPoint() {
        return kernel->getPositionForCell(1 + pick(kernel->getRows()), 1 + pick(kernel->getColumns()));
    }

    // Every code has its piece of the right class and empty cells none; the pieces node holds
    // exactly the board's pieces once the leaving ones are gone.
    void checkBoard(int previousScore) {
        ASSERT_TRUE(kernel->isReadyForInput() || kernel->isGameOver()) << "input did not reopen";
        EXPECT_GE(kernel->currentScore(), previousScore);
        EXPECT_GE(kernel->getNumberOfAllowedTouchesLeft(), 0);
        if (kernel->isGameOver()) return;
        const float saved = step;
        step = 0.25f;
        advance(6.f); // pops, flights and tile bursts end
        step = saved;
        ASSERT_TRUE(kernel->isReadyForInput());
        int occupied = 0;
        for (int r = 1; r <= kernel->getRows(); ++r)
            for (int c = 1; c <= kernel->getColumns(); ++c) {
                const int code = kernel->codeAt(r, c);
                PiecesObject* piece = kernel->GetBubbleFromMatrix(r, c);
                SCOPED_TRACE(testing::Message() << "cell " << r << "," << c << " code " << code << "\n" << boardText());
                if (code == cell::kEmpty || code == cell::kHole || code == cell::kOffBoard) {
                    EXPECT_EQ(piece, nullptr);
                    continue;
                }
                ASSERT_NE(piece, nullptr);
                ++occupied;
                EXPECT_EQ(piece->getParent(), kernel->getPiecesParent());
                // The piece shows what the board holds: type and colour, a bomb's count, a tile's passes.
                if (cell::isBubble(code)) {
                    auto* b = dynamic_cast<BubbleObject*>(piece);
                    ASSERT_NE(b, nullptr);
                    EXPECT_EQ(b->getBubbleType(), cell::bubbleTypeOfCode(code));
                    EXPECT_EQ(b->getBubbleColor(), cell::bubbleColor(code));
                    EXPECT_FALSE(b->isBeingRemoved());
                    // The lock the bubble shows is the engine's, level by level.
                    const int level = kernel->engine().lockLevel(r, c);
                    EXPECT_EQ(b->isBubbleLocked(), level > 0);
                    EXPECT_EQ(b->getLockLevelsLeft(), level);
                    if (level > 0) {
                        ASSERT_NE(b->getLock(), nullptr);
                        EXPECT_EQ(b->getLock()->getLockLevel(), level);
                    }
                } else if (cell::isPearl(code)) {
                    EXPECT_NE(dynamic_cast<PearlObject*>(piece), nullptr);
                } else if (cell::isTimeBomb(code)) {
                    auto* bomb = dynamic_cast<TimeBombObject*>(piece);
                    ASSERT_NE(bomb, nullptr);
                    EXPECT_EQ(bomb->getNumberOfMoves(), cell::timeBombTimer(code));
                } else if (cell::isColorTile(code)) {
                    auto* tile = dynamic_cast<ColorTile*>(piece);
                    ASSERT_NE(tile, nullptr);
                    EXPECT_EQ(tile->getTileColor(), cell::colorTileColor(code));
                    EXPECT_EQ(tile->getNumberOfMovesLeft(), cell::colorTilePasses(code));
                } else {
                    ADD_FAILURE() << "unknown code";
                }
            }
        EXPECT_EQ(int(kernel->getPiecesParent()->getChildrenCount()), occupied);
        // The dashboard shows the kernel's score and pearl count once it has counted up.
        ASSERT_NE(kernel->getDashboardNode(), nullptr);
        EXPECT_EQ(kernel->getDashboardNode()->getCurrentScore(), kernel->currentScore());
        const std::string pearls = kernel->getDashboardNode()->getPearlCounterText();
        if (!pearls.empty()) {
            EXPECT_EQ(pearls, std::to_string(kernel->engine().pearlsCollected()) + "/" +
                                  std::to_string(kernel->getDashboardNode()->getPearlsToCollect()));
        }
    }

    // One random action: swipes, taps, diagonals, touches outside, touches during the chain, a
    // second finger, a drag off the board or a bought special bubble.
    void act() {
        using platform::Vec2;
        const float t = GameKernel::getTileWidth();
        ++actions;
        switch (pick(8)) {
        case 0:
        case 1: {
            std::vector<GameKernel::MoveOption> moves = kernel->listPossibleMoves();
            if (moves.empty()) break;
            const GameKernel::MoveOption& m = moves[std::size_t(pick(int(moves.size())))];
            drag(m.row, m.column, offset(m.direction, 1.f));
            break;
        }
        case 2: { // a tap
            const Vec2 p = randomCellPoint();
            touchBegan(p);
            touchEnded(p);
            break;
        }
        case 3: // a diagonal
            drag(1 + pick(kernel->getRows()), 1 + pick(kernel->getColumns()), Vec2(0.6f * t, -0.6f * t));
            break;
        case 4: { // outside the board, then off the touch area
            touchBegan(Vec2(2, GameKernel::screenHeight - 5));
            touchEnded(Vec2(3, GameKernel::screenHeight - 5));
            const Vec2 p = randomCellPoint();
            touchBegan(p);
            touchMoved(p + Vec2(0, 0.5f * t));
            touchMoved(Vec2(p.x, 10));
            touchEnded(Vec2(p.x, 10));
            break;
        }
        case 5: { // a move, and another touch while its chain runs
            std::vector<GameKernel::MoveOption> moves = kernel->listPossibleMoves();
            if (moves.empty()) break;
            const GameKernel::MoveOption& m = moves[std::size_t(pick(int(moves.size())))];
            drag(m.row, m.column, offset(m.direction, 1.f));
            const Vec2 p = randomCellPoint();
            advance(0.3f);
            touchBegan(p);
            advance(1.f);
            touchMoved(p + Vec2(t, 0));
            settle();
            touchEnded(p + Vec2(t, 0));
            break;
        }
        case 6: { // a second finger during a swipe
            std::vector<GameKernel::MoveOption> moves = kernel->listPossibleMoves();
            if (moves.empty()) break;
            const GameKernel::MoveOption& m = moves[std::size_t(pick(int(moves.size())))];
            const Vec2 start = kernel->getPositionForCell(m.row, m.column);
            touchBegan(start, 0);
            const Vec2 other = randomCellPoint();
            touchBegan(other, 1);
            touchMoved(other + Vec2(0, t), 1);
            touchMoved(start + offset(m.direction, 1.f), 0);
            touchEnded(other + Vec2(0, t), 1);
            touchEnded(start + offset(m.direction, 1.f), 0);
            break;
        }
        case 7: // a bought special placed on a random cell
            if (!kernel->isActionInProcess()) {
                h.buySpecial(2 + pick(5));
                const Vec2 p = randomCellPoint();
                touchBegan(p);
                touchEnded(p);
            }
            break;
        }
    }

    void run(const std::vector<int>& levels, int actionsPerLevel) {
        for (int level : levels) {
            SCOPED_TRACE(testing::Message() << "level " << level);
            if (game) game->removeFromParent();
            GameKernel::setSeed(levelSeedBase + uint64_t(level));
            startLevel(level);
            bool bought = false;
            int score = 0;
            const bool failedBefore = HasFailure();
            checkBoard(score);
            for (int i = 0; i < actionsPerLevel; ++i) {
                if (kernel->isGameOver()) {
                    // On the first levels the scene gives up at once; elsewhere the window offers moves.
                    if (kernel->isWon() || bought || game->isLevelEnded()) break;
                    h.addExtraMoves(5); // once per level the player buys moves
                    bought = true;
                    ASSERT_TRUE(settle());
                    if (kernel->isGameOver()) break;
                }
                score = kernel->currentScore();
                act();
                const bool settled = settle();
                if (settled) checkBoard(score);
                if (!settled || (!failedBefore && HasFailure())) {
                    // The level's replay ends where the fault showed: play it with FIZZ_REPLAY=FILE.
                    const std::string file = std::string(FIZZ_BINARY_DIR) + "/monkey-level-" + std::to_string(level) + ".replay";
                    ADD_FAILURE() << (settled ? "" : "the board did not settle after action " + std::to_string(actions) + "; ")
                                  << "replay written to " << file << (h.replay().write(file) ? "" : " (could not be written)");
                    break;
                }
            }
        }
    }
};

TEST_F(Monkey, ALevelsReplayPlaysItAgainToTheSameBoard) {
    // Two monkey levels with bought moves and specials, then their replays on a fresh start.
    for (int level : {9, 46}) {
        SCOPED_TRACE(level);
        run({level}, 8);
        ASSERT_FALSE(HasFailure());
        const std::string played = describe(kernel);
        std::string error;
        harness::Replay replay;
        ASSERT_TRUE(harness::Replay::parse(h.replay().text(), replay, error)) << error;
        EXPECT_EQ(replay.text(), h.replay().text());
        EXPECT_EQ(replay.level, level);
        game->removeFromParent();
        h.play(replay);
        game = h.game();
        EXPECT_EQ(describe(kernel), played);
        EXPECT_GT(h.replay().steps.size(), 20u) << "the level was played";
    }
}

// A replay a failing run wrote, given as FIZZ_REPLAY=FILE, plays to the board it failed on and is
// checked again (skipped without it).
TEST_F(Monkey, TheReplayGivenInTheEnvironmentKeepsTheBoardWhole) {
    const char* file = std::getenv("FIZZ_REPLAY");
    if (!file) GTEST_SKIP() << "no FIZZ_REPLAY file";
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    harness::Replay replay;
    std::string error;
    ASSERT_TRUE(harness::Replay::parse(text, replay, error)) << file << ": " << error;
    h.play(replay);
    kernel = h.kernel();
    game = h.game();
    ASSERT_TRUE(settle());
    checkBoard(0);
}

TEST_F(Monkey, RandomTouchesOverManyLevelsKeepTheBoardWhole) {
    run({0, 5, 9, 12, 17, 22, 26, 29, 33, 38, 41, 46, 53, 58, 61, 66, 70, 72, 74, 100}, 6);
    EXPECT_GT(actions, 60);
}

// The long soak: every level, many actions (run with --gtest_also_run_disabled_tests).
TEST_F(Monkey, DISABLED_SoakEveryLevel) {
    const char* env = std::getenv("FIZZ_SOAK_ACTIONS");
    const int perLevel = env ? std::max(1, std::atoi(env)) : 40;
    if (const char* seed = std::getenv("FIZZ_SOAK_SEED")) {
        rnd.seed(unsigned(std::atoi(seed)));
        levelSeedBase = uint64_t(std::atoll(seed)) * 1000;
    }
    run(LevelsRepository::getCatalogueLevels(), perLevel);
    std::printf("soak: %d actions over %zu levels\n", actions, LevelsRepository::getCatalogueLevels().size());
    EXPECT_GT(actions, int(LevelsRepository::getCatalogueLevels().size()));
}

} // namespace
