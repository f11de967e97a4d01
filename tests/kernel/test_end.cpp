// The end of a level: goals, the bonus phase, the win, running out of moves and buying more,
// the move search, the shuffle, and the two ways a level is kept from hanging.

#include "KernelFixture.h"

#include <map>

#include "platform/core/Log.h"

namespace {

// A swipe of exactly three bubbles (no special is made), or false when there is none.
bool swipeAThree(KernelTest& t) {
    for (const GameKernel::MoveOption& m : t.kernel->listPossibleMoves())
        if (m.bubbles == 3) {
            t.swipe(m.row, m.column, m.direction);
            return true;
        }
    return false;
}

// Colour counts of the bubbles on the board.
std::map<int, int> colorCounts(const GameKernel* k) {
    std::map<int, int> counts;
    for (int code : k->getVisibleMatrix())
        if (cell::isBubble(code)) ++counts[code % 1000];
    return counts;
}

TEST_F(KernelTest, ScoreOnlyLevelPlaysAllItsMovesThenWinsWithoutBonus) {
    startLevel(0); // 6 moves, target 900
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(swipeAThree(*this)) << boardText();
        if (i < 5) {
            EXPECT_TRUE(kernel->isReadyForInput()) << "play goes on while moves are left";
            EXPECT_FALSE(kernel->isGameOver());
        }
        if (i == 2) {
            EXPECT_EQ(kernel->getAchievedGoals(), 1);
        }
    }
    EXPECT_TRUE(kernel->isWon());
    EXPECT_FALSE(kernel->isBonusPhase());
    EXPECT_EQ(score(), 1800);
    // The win sequence ends in the scene's win, which takes the kernel off the scene.
    advance(8.f);
    EXPECT_TRUE(game->isLevelEnded());
    EXPECT_EQ(game->getChildByTag(GameScene::kKernelTag), nullptr);
}

TEST_F(KernelTest, SpecialsLeftOnTheLastMoveExplodeInTheBonusBeforeTheWin) {
    // Two red specials among other colours; the refill never brings red.
    startLevel(0, "1 2 3 1 2 3\n2 3 1 2 3 1\n3 1 1004 3 1 2\n1 2 3 1 2 2004\n"
                  "2 3 1 2 3 1\n3 1 2 3 1 2\n");
    ASSERT_EQ(kernel->getNumberOfSpecialBubbles(), 2);
    GameKernel::getInstance()->setRefillWeights({1, 1, 1, 0});
    for (int i = 0; i < 6; ++i) {
        bool done = false;
        for (const GameKernel::MoveOption& m : kernel->listPossibleMoves())
            if (m.bubbles == 3 && code(m.row, m.column) % 1000 != 4) {
                swipe(m.row, m.column, m.direction);
                done = true;
                break;
            }
        ASSERT_TRUE(done) << boardText();
    }
    EXPECT_TRUE(kernel->isBonusPhase());
    EXPECT_TRUE(kernel->isWon());
    EXPECT_EQ(kernel->getNumberOfSpecialBubbles(), 0);
    EXPECT_GT(score(), 1800);
}

TEST_F(KernelTest, BonusTurnsFourThenThreeBubblesIntoSpecials) {
    // Level 6: 13 moves, two pearls and 2000 points. Five small moves, then one that collects both
    // pearls and sets off a colour killer over a sea of purple.
    startLevel(6, "1 1 1 4 2 4 2 4\n3 3 3 3 3 3 3 3\n3 3 3 3 3 3 3 3\n3 3 3 3 3 3 3 3\n3 3 3 3 3 3 3 3\n"
                  "3 3 3 3 3 3 3 3\n13 13 4 2 4 2 4 2\n3 3 4003 2 4 2 4 2\n");
    GameKernel::getInstance()->setRefillWeights({1, 0, 0, 0});
    for (int i = 0; i < 5; ++i) swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(score(), 1500);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 8);

    drag(8, 1, offset(GameKernel::kRight, 1));
    // Follow the bonus: the most specials standing while 3 and while 0 moves are left.
    std::map<int, int> mostSpecials;
    bool sawBonusWithSeven = false;
    for (int i = 0; i < 60 * 60 && !kernel->isGameOver(); ++i) {
        platform::Director::getInstance()->mainLoop(step, false);
        const int m = kernel->getNumberOfAllowedTouchesLeft();
        if (kernel->isBonusPhase() && m == 7) sawBonusWithSeven = true;
        mostSpecials[m] = std::max(mostSpecials[m], kernel->getNumberOfSpecialBubbles());
    }
    EXPECT_EQ(kernel->getPearlsCollected(), 2);
    EXPECT_TRUE(sawBonusWithSeven);
    EXPECT_EQ(mostSpecials[3], 4);
    EXPECT_EQ(mostSpecials[0], 3);
    EXPECT_TRUE(kernel->isWon());
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 0);
    EXPECT_GE(score(), 2000);
}

TEST_F(KernelTest, BonusWithoutAPlainUnlockedBubbleStillSpendsItsMoves) {
    // After the first move every bubble left is locked and the refill brings nothing.
    startLevel(6, "3 3 3 3 3 3 3 3\n3 3 3 3 3 3 3 3\n3 3 3 3 3 3 3 3\n1L 2L 4L 1L 2L 4L 1L 2L\n"
                  "2L 4L 1L 2L 4L 1L 2L 4L\n4L 1L 2L 4L 1L 2L 4L 1L\n13 13 1L 2L 4L 1L 2L 4L\n3 3 4003 1L 2L 4L 1L 2L\n");
    GameKernel::getInstance()->setRefillWeights({0, 0, 0, 0});
    const std::size_t locked = kernel->lockedCells().size();
    platform::log::startCapture();
    drag(8, 1, offset(GameKernel::kRight, 1));
    ASSERT_TRUE(settle());
    const std::string logged = platform::log::stopCapture();
    EXPECT_TRUE(kernel->isWon());
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 0);
    EXPECT_EQ(kernel->getNumberOfSpecialBubbles(), 0);
    EXPECT_EQ(kernel->lockedCells().size(), locked);
    std::size_t skipped = 0;
    for (std::size_t at = logged.find("No plain bubble found for the bonus"); at != std::string::npos;
         at = logged.find("No plain bubble found for the bonus", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 12u);
}

TEST_F(KernelTest, OutOfMovesThenBuyingFiveReopensInputLater) {
    // Level 34: 5 moves; its regions lie outside this small board, so the goals cannot be met.
    startLevel(34, "1 1 1 4 2\n4 2 3 2 4\n2 3 2 3 2\n3 2 4 2 3\n4 3 2 4 3\n");
    GameKernel::getInstance()->setRefillWeights({1, 0, 0, 0});
    for (int i = 0; i < 5; ++i) swipe(1, 1, GameKernel::kRight);
    EXPECT_TRUE(kernel->isGameOver());
    EXPECT_FALSE(kernel->isWon());
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 0);
    // A touch while the window is up does nothing.
    swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(score(), 1500);

    game->addExtraMoves(5);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 5);
    EXPECT_FALSE(kernel->isGameOver());
    advance(0.6f);
    EXPECT_FALSE(kernel->isReadyForInput());
    advance(0.15f);
    EXPECT_TRUE(kernel->isReadyForInput());
    swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 4);
    EXPECT_EQ(score(), 1800);
}

TEST_F(KernelTest, SearchFollowsTheSelectionRule) {
    struct Case {
        const char* row;
        bool move;
    };
    // Row 2 of a board whose other rows hold no move.
    const Case cases[] = {
        {"2 2 10 2 4", false}, // split by a hole
        {"2 13 2 3 2", true},  // split by a pearl and another colour
        {"2L 4 2L 4 2", true}, // the plain one swipes towards two locked ones
        {"2 2L 4 3 4", false}, // only two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        startLevel(100, std::string("1 3 4 1 3\n") + c.row + "\n3 1 3 4 1\n4 3 1 3 4\n1 4 3 4 1\n");
        if (c.move) {
            EXPECT_EQ(kernel->getShuffleCount(), 0);
            EXPECT_FALSE(kernel->getSuggestionList().empty());
            EXPECT_FALSE(kernel->listPossibleMoves().empty());
        } else {
            EXPECT_EQ(kernel->getShuffleCount(), 1); // nothing to play: the board was shuffled
        }
        game->removeFromParent();
    }
}

TEST_F(KernelTest, ShuffleKeepsLocksItemsAndColoursAndReopensInput) {
    const char* board = "1 1002 3 4 1\n2 3 4 1 2\n3 4 13 2 3\n4 1 2 3 4\n1 2 3 4 1L\n";
    GameKernel::BoardOverride b;
    std::string error;
    ASSERT_TRUE(boardtext::parse(board, b, error));
    std::map<int, int> before;
    for (int code : b.matrix)
        if (cell::isBubble(code)) ++before[code % 1000];

    // Watch the start until the shuffle runs, then time the reopening of input and the first hint.
    GameKernel::setBoardOverride(&b);
    GameManager::getInstance()->setActiveLevel(100);
    kernel = GameKernel::getInstance();
    kernel->removeFromParentAndCleanup(true);
    game = GameScene::create();
    scene->addChild(game, 10);
    if (!game->getChildByTag(GameScene::kKernelTag)) {
        game->addChild(kernel, 0, GameScene::kKernelTag);
        kernel->setActiveScene(game);
        kernel->initGameKernel();
    }
    auto now = [] { return platform::Director::getInstance()->getScheduler()->getTime(); };
    double shuffled = -1, ready = -1, hint = -1;
    for (int i = 0; i < 60 * 20 && hint < 0; ++i) {
        platform::Director::getInstance()->mainLoop(step, false);
        if (shuffled < 0 && kernel->getShuffleCount() > 0) shuffled = now();
        if (shuffled >= 0 && ready < 0 && kernel->isReadyForInput()) ready = now();
        if (ready >= 0 && kernel->isHintShown()) hint = now();
    }
    ASSERT_GE(shuffled, 0);
    EXPECT_NEAR(ready - shuffled, 2.0, 0.05);
    EXPECT_NEAR(hint - shuffled, 5.0, 0.05);
    EXPECT_EQ(kernel->getShuffleCount(), 1);
    EXPECT_EQ(colorCounts(kernel), before);
    EXPECT_EQ(code(3, 3), cell::kPearl);
    EXPECT_EQ(code(5, 5), 1);
    EXPECT_EQ(kernel->lockedCells(), std::vector<int>{505});
    EXPECT_EQ(kernel->getNumberOfSpecialBubbles(), 1);
    EXPECT_FALSE(kernel->listPossibleMoves().empty());
}

TEST_F(KernelTest, BoardWhereNoMoveCanBeBuiltIsOutOfMoves) {
    // Two unlocked bubbles of each colour: no shuffle can line three up.
    startLevel(100, "1 2 3 4\n4 3 2 1\n2L 1L 4L 3L\n3L 4L 1L 2L\n");
    EXPECT_TRUE(kernel->isStuckWithoutMove());
    EXPECT_TRUE(kernel->isGameOver());
    EXPECT_FALSE(kernel->isWon());
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 100);
    EXPECT_EQ(kernel->getShuffleCount(), 1);
    // Buying moves searches and shuffles again and ends in the same place: the player can give up.
    game->addExtraMoves(5);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(kernel->isGameOver());
    EXPECT_EQ(kernel->getShuffleCount(), 2);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 105);
    game->EndGameWithLose();
    EXPECT_TRUE(game->isLevelEnded());
}

} // namespace
