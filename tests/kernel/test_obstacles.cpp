// Time bombs, colour-match regions, gravity past holes and tiles, and bought special bubbles.

#include "KernelFixture.h"

#include "scene/BubbleLock.h"
#include "scene/ColorTile.h"
#include "scene/TimeBombObject.h"

#include <cstdlib>

#include "platform/services/KeyValueStore.h"

namespace {

std::string keysText(const std::vector<int>& keys) {
    std::string s;
    for (int k : keys) s += (s.empty() ? "" : " ") + std::to_string(k);
    return s;
}

// A top row that a swipe from (1, 1) to the right always pops and the refill rebuilds.
const char* const kTopRow = "1 1 1 4 2\n";

TEST_F(KernelTest, TimeBombExplodesAtTheEndOfItsSecondMoveAndLocksItsNeighbours) {
    startLevel(100, std::string(kTopRow) + "4 2 3 2 4\n2 3 2014 3 2\n3 2L2 4 2 3\n4 3 2 4 3\n");
    GameKernel::getInstance()->setRefillWeights({1, 0, 0, 0});
    auto* bomb = dynamic_cast<TimeBombObject*>(kernel->GetBubbleFromMatrix(3, 3));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->getNumberOfMoves(), 2); // the level start does not count down
    swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(bomb->getNumberOfMoves(), 1);
    EXPECT_EQ(code(3, 3), 1014); // the code counts down with the bomb
    EXPECT_TRUE(kernel->lockedCells() == std::vector<int>{402});
    swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(kernel->GetNumberOfCurrentItems(cell::kTimeBomb), 0);
    // The eight neighbours are locked; the one above the bomb fell into its cell.
    EXPECT_EQ(keysText(kernel->lockedCells()), "202 204 302 303 304 402 403 404") << boardText();
    ASSERT_NE(bubble(4, 2), nullptr);
    ASSERT_NE(bubble(4, 2)->getLock(), nullptr);
    EXPECT_EQ(bubble(4, 2)->getLock()->getLockLevel(), 2); // already locked: kept its level
    EXPECT_TRUE(kernel->isReadyForInput());
}

// The board's code of a bomb shows the count its piece shows after every move, wherever it falls.
TEST_F(KernelTest, TimeBombCodeCountsDownWithItsPiece) {
    startLevel(100, "1 1 1 4 2\n4 2 3 2 4\n2 3 5014 3 2\n3 2 4 2 3\n4 3 2 4 3\n");
    GameKernel::getInstance()->setRefillWeights({1, 0, 0, 0});
    for (int move = 1; move <= 3; ++move) {
        swipe(1, 1, GameKernel::kRight);
        int bombs = 0;
        for (int r = 1; r <= kernel->getRows(); ++r)
            for (int c = 1; c <= kernel->getColumns(); ++c) {
                if (!cell::isTimeBomb(code(r, c))) continue;
                ++bombs;
                auto* piece = dynamic_cast<TimeBombObject*>(kernel->GetBubbleFromMatrix(r, c));
                ASSERT_NE(piece, nullptr);
                EXPECT_EQ(cell::timeBombTimer(code(r, c)), 5 - move) << "move " << move;
                EXPECT_EQ(piece->getNumberOfMoves(), cell::timeBombTimer(code(r, c))) << "move " << move;
            }
        EXPECT_EQ(bombs, 1) << boardText();
    }
}

TEST_F(KernelTest, TwoBombsReachingZeroOnOneMoveBothExplode) {
    startLevel(100, std::string(kTopRow) + "4 2 3 2 4\n1014 3 2 3 1014\n3 2 4 2 3\n4 3 2 4 3\n");
    GameKernel::getInstance()->setRefillWeights({1, 0, 0, 0});
    swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(kernel->GetNumberOfCurrentItems(cell::kTimeBomb), 0);
    EXPECT_EQ(kernel->lockedCells().size(), 10u) << boardText();
}

TEST_F(KernelTest, BombReachingTheBottomLeavesWithoutLocking) {
    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n3 1 5014 1 3\n2 2 2 4 1\n");
    GameKernel::getInstance()->setRefillWeights({0, 0, 0, 1});
    swipe(5, 1, GameKernel::kRight);
    EXPECT_EQ(kernel->GetNumberOfCurrentItems(cell::kTimeBomb), 0);
    EXPECT_TRUE(kernel->lockedCells().empty());
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c) EXPECT_TRUE(cell::isBubble(code(r, c))) << boardText();
}

TEST_F(KernelTest, BubbleFallsThroughAHoleAndPastATile) {
    // Column 1: a hole in row 4 under a bubble; column 2: a tile in row 4.
    startLevel(100, "2 3 1 3 1\n3 1 3 1 3\n4 4 1 3 1\n10 20302 3 1 3\n1 1 1 4 2\n");
    GameKernel::getInstance()->setRefillWeights({0, 1, 0, 0});
    swipe(5, 1, GameKernel::kRight);
    EXPECT_EQ(code(4, 1), 10);
    EXPECT_EQ(code(4, 2), 20302);
    EXPECT_EQ(code(5, 1), 4); // the bubble of row 3 fell through the hole
    EXPECT_EQ(code(5, 2), 4); // and past the tile
    EXPECT_EQ(code(5, 3), 3);
    EXPECT_NE(dynamic_cast<ColorTile*>(kernel->GetBubbleFromMatrix(4, 2)), nullptr);
}

TEST_F(KernelTest, LockedRegionBubbleBlocksUntilUnlockedThenShines) {
    // Level 34 has regions of colour 1 at (7, 4) and (8, 5); the second holds another colour.
    startLevel(34, "3 2 3 2 3 2 3 2\n2 3 2 3 2 3 2 3\n3 2 3 2 3 2 3 2\n2 3 2 3 2 3 2 3\n3 2 3 2 3 2 3 2\n"
                   "2 3 2 3 2 3 2 3\n1 1 1 1L 4 2 4 2\n4 2 4 2 2 3 4 3\n");
    GameKernel::getInstance()->setRefillWeights({0, 0, 0, 1});
    ASSERT_NE(bubble(7, 4), nullptr);
    EXPECT_FALSE(bubble(7, 4)->isBubbleShining());
    EXPECT_TRUE(bubble(7, 4)->isShiningSuppressedForLock());
    swipe(7, 1, GameKernel::kRight);
    EXPECT_EQ(score(), 400); // three pops and the spared locked fourth
    EXPECT_FALSE(bubble(7, 4)->isBubbleLocked());
    EXPECT_TRUE(bubble(7, 4)->isBubbleShining());
    EXPECT_FALSE(kernel->isRegionsMatched());
    EXPECT_EQ(kernel->getAchievedGoals(), 0);
}

TEST_F(KernelTest, RegionsMatchedButScoreShortKeepsPlaying) {
    startLevel(34, "3 2 3 2 3 2 3 2\n2 3 2 3 2 3 2 3\n3 2 3 2 3 2 3 2\n2 3 2 3 2 3 2 3\n3 2 3 2 3 2 3 2\n"
                   "2 2 2 3 4 3 4 3\n3 2 3 1 2 4 2 4\n2 3 2 3 1 2 3 2\n");
    GameKernel::getInstance()->setRefillWeights({0, 0, 0, 1});
    EXPECT_TRUE(kernel->isRegionsMatched());
    EXPECT_EQ(kernel->getAchievedGoals(), 100);
    EXPECT_TRUE(kernel->isReadyForInput());
    swipe(6, 1, GameKernel::kRight);
    EXPECT_EQ(score(), 300);
    EXPECT_EQ(kernel->getAchievedGoals(), 100);
    EXPECT_FALSE(kernel->isBonusPhase());
    swipe(1, 1, GameKernel::kRight); // the refill put three fours (worth twice) on the top row
    EXPECT_GE(score(), 900);
    EXPECT_TRUE(kernel->isGameOver());
    EXPECT_TRUE(kernel->isWon()); // goals met with moves left: bonus, then the win
    EXPECT_TRUE(kernel->isBonusPhase());
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 0);
}

TEST_F(KernelTest, BoughtSpecialSpendsNoMoveAndDoesNotCountBombsDown) {
    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 2014 1 3 1\n3 1 3 1 3\n1 3 3001 3 1\n");
    GameKernel::getInstance()->setRefillWeights({0, 0, 0, 1});
    const int moves0 = kernel->getNumberOfAllowedTouchesLeft();
    auto* bomb = dynamic_cast<TimeBombObject*>(kernel->GetBubbleFromMatrix(3, 2));
    ASSERT_NE(bomb, nullptr);
    kernel->onUserAsksAddingSpecialBubble(cell::kVerticalLine);
    EXPECT_TRUE(kernel->isUserSpecialRequested());
    const platform::Vec2 p = kernel->getPositionForCell(5, 3);
    touchBegan(p);
    touchEnded(p + platform::Vec2(0.5f * GameKernel::getTileWidth(), 0));
    EXPECT_EQ(code(5, 3), 2001); // an area blast turned into a vertical line
    EXPECT_FALSE(kernel->isUserSpecialRequested());
    ASSERT_TRUE(settle());
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves0);
    EXPECT_EQ(bomb->getNumberOfMoves(), 2);
    EXPECT_EQ(kernel->getNumberOfSpecialBubbles(), 0);
    EXPECT_GT(score(), 0);
}

// A level start is a fresh state: a bought special still waiting for its bubble, a hint, moves and
// score of level A leave nothing behind in level B.
TEST_F(KernelTest, NothingOfALevelSurvivesIntoTheNextStart) {
    startLevel(6);
    const GameKernel::LevelState freshB = kernel->levelState();
    const RulesEngine freshRules = kernel->engine();
    const std::vector<int> freshMatrix = kernel->getVisibleMatrix();

    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 2014 1 3 1\n3 1 3 1 3\n1 3 3001 3 1\n");
    swipe(5, 3, GameKernel::kRight);
    advance(30); // long enough for the hint to show
    kernel->onUserAsksAddingSpecialBubble(cell::kVerticalLine);
    ASSERT_TRUE(kernel->isUserSpecialRequested());

    startLevel(6);
    EXPECT_FALSE(kernel->isUserSpecialRequested());
    EXPECT_EQ(kernel->getVisibleMatrix(), freshMatrix);
    EXPECT_TRUE(kernel->levelState() == freshB);
    EXPECT_TRUE(kernel->engine() == freshRules);
    // The first touch of level B is a move, not the placement of the special bought in level A.
    const int moves = kernel->getNumberOfAllowedTouchesLeft();
    for (const GameKernel::MoveOption& m : kernel->listPossibleMoves()) {
        swipe(m.row, m.column, m.direction);
        break;
    }
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves - 1);
}

TEST_F(KernelTest, BoughtSpecialIsCancelledByATouchElsewhereOrALongDrag) {
    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 3 10 3 1\n3 1 3 1 3\n1 3 1 3 1\n");
    kernel->onUserAsksAddingSpecialBubble(cell::kCross);
    touchBegan(kernel->getPositionForCell(3, 3)); // a hole
    EXPECT_FALSE(kernel->isUserSpecialRequested());
    kernel->onUserAsksAddingSpecialBubble(cell::kCross);
    drag(2, 2, platform::Vec2(1.5f * GameKernel::getTileWidth(), 0));
    EXPECT_FALSE(kernel->isUserSpecialRequested());
    ASSERT_TRUE(settle());
    EXPECT_EQ(kernel->getNumberOfSpecialBubbles(), 0);
    EXPECT_EQ(code(2, 2), 1);
    EXPECT_EQ(score(), 0);
}

// The shop charges when a placement completes, so a conversion with no bubble under the touch must
// place nothing and report nothing completed.
TEST_F(KernelTest, BoughtSpecialWithNoBubbleUnderTheTouchIsNotCompleted) {
    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 3 10 3 1\n3 1 3 1 3\n1 3 1 3 1\n");
    int completed = 0;
    GameKernel::setShopHooks({nullptr, [&] { ++completed; }});
    kernel->onUserAsksAddingSpecialBubble(cell::kCross);
    EXPECT_FALSE(kernel->convertBubbleToSpecialBubbleByUserRequest()); // no touch: no cell
    EXPECT_FALSE(kernel->isActionInProcess());
    EXPECT_TRUE(kernel->isUserSpecialRequested());
    EXPECT_EQ(completed, 0);
    const platform::Vec2 p = kernel->getPositionForCell(2, 2);
    touchBegan(p);
    touchEnded(p);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(code(2, 2), 5001); // the plain bubble became a cross
    GameKernel::setShopHooks({});
}

} // namespace

namespace {

TEST_F(KernelTest, WheelMovesFlyToTheCounterAfterTheStart) {
    // A player record in a scratch folder, with five moves won on the wheel.
    char folder[] = "/tmp/fizz-kernel-wheel-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    platform::FileUtils::getInstance()->setWritablePath(folder);
    platform::KeyValueStore::resetInstance();
    GameManager::getInstance()->resetForTests();
    GameManager::getInstance()->loadLocalData();
    ASSERT_NE(GameManager::getInstance()->getMainUser(), nullptr);
    GameManager::getInstance()->getMainUser()->setWonExtraMoves(5);

    GameManager::getInstance()->setActiveLevel(2);
    kernel = GameKernel::getInstance();
    game = GameScene::create();
    scene->addChild(game, 10);
    const int moves = kernel->getNumberOfAllowedTouchesLeft();
    advance(1.6f);
    EXPECT_EQ(GameManager::getInstance()->getMainUser()->getWonExtraMoves(), 0);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves);
    advance(1.3f);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves);
    advance(0.2f);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves + 5);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(kernel->isReadyForInput());

    GameManager::getInstance()->resetForTests();
    platform::KeyValueStore::resetInstance();
    std::system((std::string("rm -rf ") + folder).c_str());
}

} // namespace

namespace {

// An item that a level adds on demand (a negative plan) at random spots, whose turn comes while
// no cell of the board is empty.
struct DueOnFullBoard {
    const char* name;
    bool pearl;
};

void PrintTo(const DueOnFullBoard& c, std::ostream* os) { *os << c.name; }

// The first catalogue level that adds the kind on demand without priority spots (-1: none).
int levelAddingOnDemand(bool pearl) {
    LevelsRepository* repo = LevelsRepository::getInstance();
    for (int level : LevelsRepository::getCatalogueLevels()) {
        repo->setLevel(level);
        std::vector<int> matrix;
        repo->GenerateInitialMatrix(matrix);
        const std::vector<int> plan = pearl ? repo->getPearlAddedDuringGame() : repo->getBombAddedDuringGame();
        const std::vector<int> spots =
            pearl ? repo->getPriorityPlacesForAddingPearls() : repo->getPriorityPlacesForAddingTimeBomb();
        if (plan.empty() || plan[0] >= 0 || (-plan[0]) % 1000 < 1 || !spots.empty()) continue;
        if (pearl) {
            const int c = repo->getLevelEndCondition();
            const std::vector<int> options = repo->getLevelEndConditionOpts();
            if ((c != 2 && c != 4 && c != 6) || options.size() < 2 || options[1] < 1) continue;
        }
        return level;
    }
    return -1;
}

struct DueOnFullBoardTable : KernelTest, ::testing::WithParamInterface<DueOnFullBoard> {};

TEST_P(DueOnFullBoardTable, CountsAsAddedAndLeavesTheList) {
    const bool pearl = GetParam().pearl;
    const int level = levelAddingOnDemand(pearl);
    ASSERT_GE(level, 0) << "no level adds this item on demand";
    startLevel(level, "1 1 1 4 2\n4 2 3 2 4\n2 3 2 3 2\n3 2 4 2 3\n4 3 2 4 3\n");
    ASSERT_TRUE(kernel->isReadyForInput());
    const std::vector<int>& due = pearl ? kernel->getDelayedPearls() : kernel->getDelayedBombs();
    const int kind = pearl ? cell::kPearl : cell::kTimeBomb;

    // The plan asks for one item a move or two ahead.
    kernel->CheckForAddingItems(0);
    advance(1.f);
    ASSERT_EQ(due.size(), 1u);
    ASSERT_LT(due[0], kernel->getNumberOfAllowedTouchesLeft());
    while (kernel->getNumberOfAllowedTouchesLeft() > due[0]) kernel->onBubblesRemoved(0);

    // Its turn comes on a board without an empty cell: it still counts as added.
    const int introduced = kernel->getPearlsIntroduced();
    kernel->AddDelayedItems();
    EXPECT_TRUE(due.empty());
    EXPECT_EQ(kernel->GetNumberOfCurrentItems(kind), 0) << boardText();
    if (pearl) {
        EXPECT_EQ(kernel->getPearlsIntroduced(), introduced + 1);
    }
    advance(1.f);
    EXPECT_TRUE(kernel->isReadyForInput());
}

const DueOnFullBoard kDueOnFullBoard[] = {{"pearl", true}, {"time_bomb", false}};

INSTANTIATE_TEST_SUITE_P(Kernel, DueOnFullBoardTable, ::testing::ValuesIn(kDueOnFullBoard),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
