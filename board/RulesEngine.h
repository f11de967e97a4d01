#pragma once

#include <cstdint>
#include <vector>

#include "board/BoardOverride.h"
#include "board/CellCodes.h"
#include "platform/core/Random.h"

class LevelsRepository;

// The swipe directions of a move, as the kernel, the laser and the tutorials number them.
enum class Direction : int { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// What a level asks for beyond its target score (the goals that complete it).
enum class EndCondition : int {
    Score = 1,
    Pearls = 2,
    Regions = 3,
    PearlsAndRegions = 4,
    Tiles = 5,
    PearlsAndTiles = 6,
    RegionsAndTiles = 7,
};

// True for the end conditions that count collected pearls.
constexpr bool countsPearls(EndCondition c) { return c == EndCondition::Pearls || c == EndCondition::PearlsAndRegions || c == EndCondition::PearlsAndTiles; }
// True for the end conditions that need every target region matched.
constexpr bool countsRegions(EndCondition c) { return c == EndCondition::Regions || c == EndCondition::PearlsAndRegions || c == EndCondition::RegionsAndTiles; }
// True for the end conditions that need every colour tile swept away.
constexpr bool countsTiles(EndCondition c) { return c == EndCondition::Tiles || c == EndCondition::PearlsAndTiles || c == EndCondition::RegionsAndTiles; }

// A bubble that arrives locked: its cell key and lock level (packed as (level - 1) * 1000 + key).
struct LockEntry {
    int cell = 0;
    int level = 1;
    static constexpr LockEntry fromCode(int code) { return {cell::lockEntryCell(code), cell::lockEntryLevel(code)}; }
    constexpr int code() const { return cell::lockEntry(level, cell); }
    bool operator==(const LockEntry&) const = default;
};

// A colour-match target region: a cell that must hold an unlocked bubble of a colour (packed as
// colour * 100 + row * 10 + column).
struct TargetRegion {
    int color = 0;
    int row = 0;
    int column = 0;
    static constexpr TargetRegion fromCode(int code) { return {cell::regionColor(code), cell::regionRow(code), cell::regionColumn(code)}; }
    constexpr int code() const { return cell::regionCode(color, row, column); }
    bool operator==(const TargetRegion&) const = default;
};

// One thing a phase did to the board, for the pieces to show.
enum class RulesEventKind {
    Popped,        // a plain bubble left its cell
    Unlocked,      // a lock lost a level (value: levels left; other 1: the spared last bubble of a move)
    Armed,         // a special bubble will explode in the next wave
    AlreadyArmed,  // a special bubble hit again while waiting for its wave
    UpgradeMarked, // the last bubble of a long selection will become a special (value: type)
    TilePassed,    // a colour tile lost a pass (value: passes left)
    TileCleared,   // a colour tile's last pass: it is gone
    Scored,        // points (value) added to the level's score
    Hit,           // a special's pattern reached an unlocked bubble worth value points (other: colour)
    MoveSpent,     // a move was used (value: moves left)
    Fell,          // a piece fell from cell other to cell
    Collected,     // a pearl or time bomb left the board at the bottom (value: its code)
    Upgraded,      // a bubble became a special of type value
    Ticked,        // a time bomb's clock went down to value
    BombArmed,     // a time bomb's clock reached 0
    ItemPlaced,    // a planned pearl or time bomb was written into an empty cell (value: code)
    Dropped,       // a new piece enters a cell (value: code, 0 when the weights gave none; other: lock level)
    Exploded,      // a special bubble's pattern (value: type) starts from its cell
    SpecialGone,   // the exploded special bubble leaves its cell
    BombExploded,  // an armed time bomb went off
    Locked,        // a bubble got a lock of level value
    RegionLit,     // a region's cell holds its colour (value 1: the bubble is locked)
    RegionsMatched,// every target region is matched
    Swapped,       // the shuffle exchanged the bubbles of cell and other
};

// An event of a phase: its kind, the cell it concerns and two values whose meaning the kind gives.
struct RulesEvent {
    RulesEventKind kind{};
    int cell = 0;
    int other = 0;
    int value = 0;
    bool operator==(const RulesEvent&) const = default;
};

using RulesEvents = std::vector<RulesEvent>;

// Everything a level start takes from the catalogue (or a given board).
struct LevelSetup {
    int rows = 0;
    int columns = 0;
    std::vector<int> matrix;
    int moves = 0;
    EndCondition endCondition = EndCondition::Score;
    // [0] target score, [1] pearls to collect.
    std::vector<int> endOptions;
    std::vector<int> starScores;
    std::vector<int> scoreMultipliers;
    std::vector<int> colorWeights;
    std::vector<int> pearlPlan;
    std::vector<int> pearlSpots;
    std::vector<int> bombPlan;
    std::vector<int> bombSpots;
    std::vector<LockEntry> lockEntries;
    std::vector<TargetRegion> regions;
    // Lock levels of a given board's cells (empty: none), applied when their first bubble drops in.
    std::vector<int> startLocks;

    // Generates a level of the catalogue (drawing from the game stream), optionally on a given board.
    static LevelSetup fromCatalogue(LevelsRepository& repository, int level, const BoardOverride* board);
};

// What the end check decided.
enum class EndVerdict {
    Playing,    // input opens again
    BonusStart, // goals met: the bonus phase begins
    BonusMore,  // bonus phase with moves left: more bubbles turn special
    Won,
    OutOfMoves,
};

// The rules of one level as a value: the board's codes, locks, bomb timers, pearls and their plans,
// tiles, regions, score, moves, goals, the pending special request and the random stream that decides
// the board. No scene and no clock: each phase of a move is a function that changes the value and
// returns what happened. Copy it to look ahead.
class RulesEngine {
public:
    RulesEngine() = default;
    // A fresh level from its setup; the stream continues from random.
    RulesEngine(const LevelSetup& setup, const platform::Random& random);

    // ---- the phases of a move, in the order the move cycle runs them
    // Makes the move from a cell in a direction: pops, unlocks, arms, sweeps tiles and scores the
    // selection (empty events and no change with fewer than three bubbles or a locked touch).
    RulesEvents removeSelection(int row, int column, Direction direction);
    // The move's score is added and a move is spent (none in the bonus phase).
    RulesEvents spendMove();
    // Pieces fall into empty cells below them; pearls and time bombs on a column's bottom leave.
    RulesEvents applyGravity();
    // The pending special bubble of a long selection is made (no event when none is pending).
    RulesEvents upgradePending();
    // True while a special bubble waits to be made.
    bool hasPendingUpgrade() const { return pendingUpgradeType_ != -1; }
    // Time bombs count down once per move.
    RulesEvents tickBombs();
    // Planned and delayed pearls and time bombs are written into empty cells.
    RulesEvents addPlannedItems();
    // Only the delayed pearls and time bombs whose moves-left value came are written into empty cells.
    RulesEvents addDelayedItems();
    // Empty cells get new random bubbles; cells without pieces yet get theirs.
    RulesEvents refill();
    // Target regions holding their colour light up; all matched unlocked ones complete the goal.
    RulesEvents checkRegions();
    // The waiting special bubbles explode, in the order they were armed.
    RulesEvents explodeSpecials();
    // True while special bubbles wait for their wave.
    bool hasArmedSpecials() const { return !armed_.empty(); }
    // Time bombs at 0 explode and lock the bubbles around them.
    RulesEvents explodeBombs();
    // True when a time bomb's clock reached 0 in this move.
    bool hasArmedBombs() const { return bombsArmed_ > 0; }
    // The goals after the board settled, and what happens next.
    EndVerdict checkEnd();
    // The settled board opens for the next move.
    void openInput();

    // ---- bonus phase
    // Every special bubble on the board is armed.
    RulesEvents armAllSpecials();
    // A random unlocked plain bubble becomes a special and a move is spent.
    RulesEvents addRandomSpecial();

    // ---- search and shuffle
    // One possible move: the cells of its bubbles (empty: none).
    std::vector<int> findMove();
    // Rearranges the unlocked bubbles so that a move exists; false (and out of moves) when none can be built.
    bool shuffle(RulesEvents& events);

    // ---- the player's requests
    // A special bubble of a type was bought: the next touch places it.
    void requestSpecial(int type);
    void cancelSpecialRequest() { specialRequest_ = false; }
    bool isSpecialRequested() const { return specialRequest_; }
    // The bought special replaces the bubble of a cell and waits for its wave.
    RulesEvents placeRequestedSpecial(int row, int column);
    // More moves (bought or won); the delayed pearls move with them.
    void addExtraMoves(int moves);
    // The goals are met: the bonus phase turns the moves left into exploding bubbles.
    void startBonus();
    // The relative frequencies of colours 1 to 4 in the bubbles the refill brings from now on.
    void setColorWeights(const std::vector<int>& weights);
    // Adds points to the score (up to kMaxScore).
    void addPoints(int points) { score_ = score_ + points < kMaxScore ? score_ + points : kMaxScore; }
    // Ends the level as lost or won without more phases.
    void declareEnd(bool won);

    // ---- whole moves without a scene: the phases in the order the move cycle runs them
    // The level start's fill and settling, up to the first input (or the end).
    void settleStart();
    // A whole move and its settling; false (and no change) when the swipe selects no move.
    bool playMove(int row, int column, Direction direction);
    // The bought special replaces a cell's bubble and explodes, and the board settles.
    bool placeSpecialAndSettle(int row, int column);
    // Bought moves and the board opening again.
    void buyMovesAndSettle(int moves);
    // True while the board waits for a move.
    bool isWaitingForMove() const { return !gameOver_ && !bonusPhase_; }
    // Moves left when the goals were met (-1 while they are not).
    int movesLeftAtGoals() const { return movesLeftAtGoals_; }

    // ---- what the board holds
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const std::vector<int>& matrix() const { return matrix_; }
    // The code of a cell (off-board outside).
    int code(int row, int column) const;
    // The lock level of a cell's bubble (0: unlocked).
    int lockLevel(int row, int column) const;
    bool isLocked(int row, int column) const { return lockLevel(row, column) > 0; }
    bool inside(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= columns_; }
    // Cells whose special bubbles wait for their wave, in arming order.
    const std::vector<int>& armedCells() const { return armed_; }
    int movesLeft() const { return movesLeft_; }
    int score() const { return score_; }
    int moveScore() const { return moveScore_; }
    int achievedGoals() const { return achievedGoals_; }
    int pearlsCollected() const { return pearlsCollected_; }
    int pearlsIntroduced() const { return pearlsIntroduced_; }
    EndCondition endCondition() const { return endCondition_; }
    const std::vector<int>& endOptions() const { return endOptions_; }
    const std::vector<int>& starScores() const { return starScores_; }
    const std::vector<int>& bottomCells() const { return bottomCells_; }
    const std::vector<int>& delayedPearls() const { return delayedPearls_; }
    const std::vector<int>& delayedBombs() const { return delayedBombs_; }
    const std::vector<LockEntry>& lockEntries() const { return lockEntries_; }
    const std::vector<TargetRegion>& regions() const { return regions_; }
    bool isBonusPhase() const { return bonusPhase_; }
    bool isGameOver() const { return gameOver_; }
    bool isWon() const { return won_; }
    bool isStuck() const { return stuck_; }
    bool isRegionsMatched() const { return regionsMatched_; }
    int shuffles() const { return shuffles_; }
    int specialsExploded() const { return specialsExploded_; }
    // Stars 0 to 3 the score earns.
    int stars() const;
    // Highest score a level can reach.
    static constexpr int kMaxScore = 999900;

    // ---- counts
    int numberOfItems(int kind) const;
    int numberOfSpecialBubbles() const;
    bool hasColorTiles() const;
    // Locked bubbles per hundred bubbles.
    int percentageOfLockedBubbles() const;
    // Cell keys of locked bubbles, in row-then-column order.
    std::vector<int> lockedCells() const;
    // Score of count bubbles of a colour (colour 0: 100 a bubble).
    int scoreFor(int count, int color) const;
    int scoreMultiplier(int color) const;

    // One possible move with what it would select and score now (bubbles < 3: no move).
    struct MoveOption {
        int row = 0;
        int column = 0;
        int direction = 0;
        int bubbles = 0;
        int score = 0;
    };
    MoveOption evaluateMove(int row, int column, Direction direction) const;
    // Every move the player could make now.
    std::vector<MoveOption> listPossibleMoves() const;
    // The cells a selection from (row, column) in a direction takes: bubbles (the touched one first)
    // and colour tiles of the colour; farthest is the last taken row or column.
    struct Walk {
        std::vector<int> bubbles;
        std::vector<int> tiles;
        int farthest = 0;
    };
    Walk walkSelection(int row, int column, Direction direction, int color) const;

    // The stream that decides the board.
    platform::Random& random() { return random_; }

    bool operator==(const RulesEngine&) const;

private:
    int& cellRef(int row, int column) { return matrix_[index(row, column)]; }
    int cellAt(int row, int column) const { return matrix_[index(row, column)]; }
    std::size_t index(int row, int column) const { return std::size_t((row - 1) * columns_ + (column - 1)); }
    int key(int row, int column) const { return row * 100 + column; }
    // Pops, unlocks or arms the bubble of a cell.
    RulesEventKind removeOrUnlock(int row, int column, RulesEvents& events);
    // Applies one special bubble's pattern from its cell.
    void applyPattern(int row, int column, RulesEvents& events);
    // Moves the piece state of a cell to another (codes, locks, armed and pending marks).
    void moveCell(int from, int to);
    void swapCells(int a, int b);
    bool placeItemInOneOf(const std::vector<int>& emptyKeys, int code, RulesEvents& events);
    bool addItemToRandomSpot(int code, RulesEvents& events);
    bool addItemToPrioritySpot(int code, RulesEvents& events);
    bool addPearlNow(RulesEvents& events);
    void placeDelayedItems(RulesEvents& events);
    int drawColor();
    void findBottomCells();
    // The phases from a wave of special bubbles (or none) on, until the board settles.
    void settleFromSpecials();
    // The phases from gravity on, until the board settles.
    void settleFromGravity();
    // Gravity (again while it collects), the upgrade, the bomb clocks, the item plans and the refill.
    void gravityToRefill();
    // Input opens: the move search, and the shuffle of a board without a move.
    void settleReady();

    int rows_ = 0;
    int columns_ = 0;
    std::vector<int> matrix_;
    std::vector<int> locks_;
    // Cells that hold a code but no piece yet (the level start's board, placed items).
    std::vector<char> fresh_;
    std::vector<int> startLocks_;
    std::vector<int> armed_;
    int movesLeft_ = 0;
    int moveScore_ = 0;
    int score_ = 0;
    int achievedGoals_ = 0;
    int pendingUpgradeType_ = -1;
    int pendingUpgradeRow_ = 0;
    int pendingUpgradeColumn_ = 0;
    int moveDirection_ = 0;
    bool specialRequest_ = false;
    int specialType_ = 0;
    EndCondition endCondition_ = EndCondition::Score;
    std::vector<int> endOptions_{0};
    std::vector<int> starScores_;
    std::vector<int> scoreMultipliers_;
    std::vector<int> colorWeights_;
    int weightSum_ = 0;
    std::vector<TargetRegion> regions_;
    std::vector<LockEntry> lockEntries_;
    std::vector<int> pearlPlan_;
    std::vector<int> pearlSpots_;
    std::vector<int> bombPlan_;
    std::vector<int> bombSpots_;
    std::vector<int> bottomCells_;
    std::vector<int> delayedPearls_;
    std::vector<int> delayedBombs_;
    int pearlsIntroduced_ = 0;
    int pearlsCollected_ = 0;
    int specialsExploded_ = 0;
    int bombsArmed_ = 0;
    int shuffles_ = 0;
    bool bombsTicked_ = true;
    bool pearlAdded_ = false;
    bool bombAdded_ = false;
    bool regionsMatched_ = false;
    bool bonusPhase_ = false;
    bool gameOver_ = false;
    bool won_ = false;
    bool stuck_ = false;
    int movesLeftAtGoals_ = -1;
    platform::Random random_;
};
