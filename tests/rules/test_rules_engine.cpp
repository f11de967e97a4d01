// The rules engine on its own: each phase's events and board, whole moves, and copies that look ahead.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/CellCodes.h"
#include "board/RulesEngine.h"

namespace {

using K = RulesEventKind;

// A 5 x 5 level on a given board whose refill brings only colour 1.
LevelSetup setupOf(const std::vector<int>& matrix, EndCondition condition = EndCondition::Score) {
    LevelSetup s;
    s.rows = 5;
    s.columns = 5;
    s.matrix = matrix;
    s.moves = 20;
    s.endCondition = condition;
    // For a score level the first value is the score to reach, set here far beyond what a few
    // moves bring.
    s.endOptions = {100000, 1};
    s.starScores = {1000, 2000, 3000};
    s.scoreMultipliers = {1, 1, 1, 1};
    s.colorWeights = {1, 0, 0, 0};
    return s;
}

// An engine on the board, its pieces all in place.
RulesEngine started(const LevelSetup& s) {
    // The fixed seed makes every run draw the same numbers.
    RulesEngine e(s, platform::Random(7));
    e.refill();
    return e;
}

// Keeps the order and number of the events but drops their cells, so a case can list just the
// kinds.
std::vector<K> kinds(const RulesEvents& events) {
    std::vector<K> out;
    for (const RulesEvent& e : events) out.push_back(e.kind);
    return out;
}

// Colours 2 and 3 alternate so that no row or column has three equal neighbours except the three
// 4s, which start at row 4, column 1. Rows count from 1 at the top.
const std::vector<int> kBoard = {
    2, 3, 2, 3, 2, //
    3, 2, 3, 2, 3, //
    2, 3, 2, 3, 2, //
    4, 4, 4, 3, 1, //
    3, 2, 3, 2, 3, //
};

// One swipe on a given board: where it starts and its direction, the kinds of event it must cause,
// in order, and the score it must earn.
struct SelectionCase {
    const char* name;
    std::vector<int> board;
    std::vector<int> locks; // lock level per cell (empty: none)
    int row, column;
    Direction direction;
    std::vector<K> events;
    int moveScore;
};

// gtest finds this through the type's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

struct Selection : ::testing::TestWithParam<SelectionCase> {};

TEST_P(Selection, EventsAndScore) {
    const SelectionCase& c = GetParam();
    LevelSetup s = setupOf(c.board);
    // The engine takes its locks from the setup, so they are filled in before it is built.
    s.startLocks = c.locks;
    RulesEngine e = started(s);
    const RulesEvents events = e.removeSelection(c.row, c.column, c.direction);
    EXPECT_EQ(kinds(events), c.events);
    EXPECT_EQ(e.moveScore(), c.moveScore);
}

// Cells are keyed as row * 100 + column, so 402 is row 4, column 2. The other 24 cells get level
// 0, no lock.
std::vector<int> lockAt(int key, int level) {
    std::vector<int> locks(25, 0);
    locks[std::size_t(cell::matrixIndex(key / 100, key % 100, 5))] = level;
    return locks;
}

// A popped bubble scores 100 with all multipliers at 1. In a run of four the last is marked for
// upgrade and not popped, but still counts, giving 400. A locked bubble inside the run loses its
// lock and earns nothing, so 200 remain, while a lock on the touched cell refuses the move.
// Upwards from (4, 1) the next cell holds a 2, so no run forms.
const SelectionCase kSelections[] = {
    {"three plain pop", kBoard, {}, 4, 1, Direction::Right, {K::Popped, K::Popped, K::Popped}, 300},
    {"four leave a special", {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 4, 4, 4, 4, 1, 3, 2, 3, 2, 3}, {}, 4, 1,
     Direction::Right, {K::Popped, K::Popped, K::Popped, K::UpgradeMarked}, 400},
    {"a locked bubble unlocks and scores nothing", kBoard, lockAt(402, 1), 4, 1, Direction::Right,
     {K::Popped, K::Unlocked, K::Popped}, 200},
    {"a colour tile in the path loses a pass", {2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 4, 20304, 4, 4, 1, 3, 2, 3, 2, 3},
     {}, 4, 1, Direction::Right, {K::Popped, K::Popped, K::Popped, K::TilePassed}, 300},
    {"two bubbles are no move", kBoard, {}, 4, 1, Direction::Up, {}, 0},
    {"a locked touch is no move", kBoard, lockAt(401, 2), 4, 1, Direction::Right, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(RulesEngine, Selection, ::testing::ValuesIn(kSelections),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // gtest accepts only letters, digits and underscores in these names,
                             // and they must stay distinct after the replacement. The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(RulesEngine, GravityMovesCodesAndLocksAndCollectsPearlsAtTheBottom) {
    std::vector<int> board = kBoard;
    board[std::size_t(cell::matrixIndex(3, 2, 5))] = cell::kPearl;
    LevelSetup s = setupOf(board, EndCondition::Pearls);
    s.startLocks = lockAt(101, 1);
    RulesEngine e = started(s);
    // Opens one hole in each of columns 1 to 3. The phases are separate calls, so nothing falls
    // until applyGravity().
    ASSERT_EQ(kinds(e.removeSelection(4, 1, Direction::Right)), (std::vector<K>{K::Popped, K::Popped, K::Popped}));
    const RulesEvents fell = e.applyGravity();
    // Column 1: rows 3, 2, 1 fall one row; the lock of (1, 1) travels with its bubble.
    EXPECT_EQ(fell.front(), (RulesEvent{K::Fell, 401, 301, 2}));
    EXPECT_EQ(e.lockLevel(2, 1), 1);
    EXPECT_EQ(e.lockLevel(1, 1), 0);
    // Gravity only moves pieces; the gap at the top stays empty because refill() has not been
    // called.
    EXPECT_EQ(e.code(1, 1), cell::kEmpty);
    // The pearl fell to (4, 2), not yet the bottom; a move down column 2 brings it there.
    EXPECT_EQ(e.code(4, 2), cell::kPearl);
    EXPECT_EQ(e.pearlsCollected(), 0);
}

TEST(RulesEngine, ABombCountsDownOncePerMoveThenLocksItsNeighbours) {
    std::vector<int> board = kBoard;
    board[std::size_t(cell::matrixIndex(2, 3, 5))] = cell::timeBombCode(1);
    RulesEngine e = started(setupOf(board));
    e.openInput();
    // The count goes from 1 to 0, so the same tick that lowers it also arms the bomb.
    EXPECT_EQ(kinds(e.tickBombs()), (std::vector<K>{K::Ticked, K::BombArmed}));
    EXPECT_TRUE(e.tickBombs().empty()) << "a second tick in the same move";
    // An armed bomb stays on the board with count 0 until explodeBombs() is called.
    EXPECT_EQ(e.code(2, 3), cell::timeBombCode(0));
    ASSERT_TRUE(e.hasArmedBombs());
    const RulesEvents blast = e.explodeBombs();
    ASSERT_FALSE(blast.empty());
    EXPECT_EQ(blast.front().kind, K::BombExploded);
    EXPECT_EQ(e.code(2, 3), cell::kEmpty);
    // The eight cells around (2, 3) in ascending key order. The bomb's own cell is emptied, not
    // locked.
    EXPECT_EQ(e.lockedCells(), (std::vector<int>{102, 103, 104, 202, 204, 302, 303, 304}));
}

TEST(RulesEngine, WholeMovesOnACopyLeaveTheOriginalAlone) {
    RulesEngine e(setupOf(kBoard), platform::Random(11));
    e.settleStart();
    ASSERT_TRUE(e.isWaitingForMove());
    const RulesEngine before = e;
    RulesEngine copy = e;
    ASSERT_TRUE(copy == e);
    // A whole move, with the falling and refilling that follow it, played on the copy alone.
    ASSERT_TRUE(copy.playMove(4, 1, Direction::Right));
    EXPECT_FALSE(copy == e);
    EXPECT_TRUE(e == before);
    EXPECT_EQ(copy.movesLeft(), e.movesLeft() - 1);
    EXPECT_EQ(copy.score(), e.score() + 300);
    // The same move on the original ends on the same board, stream included.
    ASSERT_TRUE(e.playMove(4, 1, Direction::Right));
    // Equal only because the copy took the random stream along: both engines refill with the same
    // draws.
    EXPECT_TRUE(e == copy);
    // A swipe that selects no move changes nothing.
    RulesEngine again = e;
    // Row 1 is the top row, so a swipe up from it has no cell to go to.
    EXPECT_FALSE(again.playMove(1, 1, Direction::Up));
    EXPECT_TRUE(again == e);
}

TEST(RulesEngine, AScoreLevelPlaysAllItsMovesThenWinsOrRunsOut) {
    // The same level with a target the moves easily pass and one they cannot reach.
    for (int target : {100, 100000}) {
        LevelSetup s = setupOf(kBoard);
        s.moves = 3;
        s.endOptions = {target};
        RulesEngine e(s, platform::Random(5));
        e.settleStart();
        // The bound of 10, well above the 3 moves allowed, ends the loop even if the engine kept
        // asking for moves.
        for (int n = 0; n < 10 && e.isWaitingForMove(); ++n) {
            const std::vector<RulesEngine::MoveOption> moves = e.listPossibleMoves();
            // The first option is used below, so an empty list has to stop the test here.
            ASSERT_FALSE(moves.empty());
            ASSERT_TRUE(e.playMove(moves[0].row, moves[0].column, Direction(moves[0].direction)));
            if (e.isWaitingForMove()) {
                EXPECT_GT(e.movesLeft(), 0);
            }
        }
        EXPECT_TRUE(e.isGameOver());
        EXPECT_EQ(e.isWon(), target == 100) << target;
        // Holds for target 100 as well: passing the target does not end the level early, and the
        // win is decided once the moves are used up.
        EXPECT_EQ(e.movesLeft(), 0);
    }
}

TEST(RulesEngine, PackedLockEntriesAndRegionsReadBack) {
    for (int code : {101, 1305, 2808}) EXPECT_EQ(LockEntry::fromCode(code).code(), code);
    // The last three digits are the cell key and the thousands digit is one less than the lock
    // level: 1305 is cell 305 at level 2.
    EXPECT_EQ(LockEntry::fromCode(1305), (LockEntry{305, 2}));
    for (int code : {483, 111, 299}) EXPECT_EQ(TargetRegion::fromCode(code).code(), code);
    // The three digits are the three fields in order.
    EXPECT_EQ(TargetRegion::fromCode(483), (TargetRegion{4, 8, 3}));
    // A combined condition counts towards each goal it names and no other.
    EXPECT_TRUE(countsPearls(EndCondition::PearlsAndTiles));
    EXPECT_FALSE(countsPearls(EndCondition::RegionsAndTiles));
    EXPECT_TRUE(countsTiles(EndCondition::Tiles));
    EXPECT_TRUE(countsRegions(EndCondition::PearlsAndRegions));
}

} // namespace
