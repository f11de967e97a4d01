// The rules of one level as a value: each phase of the move cycle changes the board and reports what
// happened, with no scene and no clock.

#include "board/RulesEngine.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "board/CellCodes.h"
#include "board/LevelsRepository.h"
#include "platform/core/Log.h"

namespace {

using Kind = RulesEventKind;

// Goal bits that complete each end condition (index = condition).
constexpr std::array<int, 8> kCompleteGoals = {0, 1, 11, 101, 111, 1001, 1011, 1101};

// Draws a bonus pick may take before it gives up on a board without a plain unlocked bubble.
constexpr int kMaxBonusPickDraws = 1000;

// Steps of a direction in rows and columns.
void directionStep(Direction direction, int& dr, int& dc) {
    // Both steps start at zero, so a value outside the four directions gives no step at all.
    // walkSelection tests for that before its loop, which would otherwise stay on the same cell
    // forever.
    dr = 0;
    dc = 0;
    switch (direction) {
    case Direction::Up: dr = -1; break;
    case Direction::Down: dr = 1; break;
    case Direction::Left: dc = -1; break;
    case Direction::Right: dc = 1; break;
    default: break;
    }
}

// Special type made from a selection of n bubbles in a direction (-1: none).
int upgradeTypeFor(int count, Direction direction) {
    // The count includes the bubble that is kept and turned into the special, so four counted
    // bubbles mean three removed and one upgraded.
    if (count < 4) return -1;
    if (count == 4) return cell::kAreaBlast;
    // With five bubbles the line follows the swipe: five selected to the left give a horizontal
    // line, five selected upwards a vertical one. From seven on the result is a colour killer,
    // however long the selection is.
    if (count == 5) return (direction == Direction::Left || direction == Direction::Right) ? cell::kHorizontalLine : cell::kVerticalLine;
    if (count == 6) return cell::kCross;
    return cell::kColorKiller;
}

} // namespace

// The repository holds one level at a time, so the order matters: setLevel chooses it,
// GenerateInitialMatrix fills the parameters, and the getters then describe that level. They
// return copies, so a finished setup stays valid when the repository generates another level.
LevelSetup LevelSetup::fromCatalogue(LevelsRepository& repository, int level, const BoardOverride* board) {
    LevelSetup setup;
    repository.setLevel(level);
    repository.GenerateInitialMatrix(setup.matrix);
    setup.rows = repository.getNumberOfRows();
    setup.columns = repository.getNumberOfColumns();
    setup.moves = repository.getNumberOfAllowedTouches();
    setup.starScores = repository.getScoreLevelsForStars();
    setup.endCondition = EndCondition(repository.getLevelEndCondition());
    setup.endOptions = repository.getLevelEndConditionOpts();
    setup.pearlPlan = repository.getPearlAddedDuringGame();
    setup.pearlSpots = repository.getPriorityPlacesForAddingPearls();
    setup.bombPlan = repository.getBombAddedDuringGame();
    setup.bombSpots = repository.getPriorityPlacesForAddingTimeBomb();
    for (int entry : repository.getLockedBubblesInitial()) setup.lockEntries.push_back(LockEntry::fromCode(entry));
    for (int region : repository.getTargetColorRegions()) setup.regions.push_back(TargetRegion::fromCode(region));
    setup.scoreMultipliers = repository.getScoreMultipliers();
    setup.colorWeights = repository.getColorWeights();
    if (board) {
        // A given board replaces the generated one; its own marks say which bubbles arrive locked.
        setup.rows = board->rows;
        setup.columns = board->columns;
        setup.matrix = board->matrix;
        setup.startLocks = board->lockLevels;
        // Missing marks become 0 (unlocked) and surplus ones are dropped, so a mark exists for
        // each cell of the given matrix.
        setup.startLocks.resize(setup.matrix.size(), 0);
        // The level's own entries refer to cells of the generated board. If they stayed, refill
        // would apply them to bubbles of the given board that carry no mark. Moves, goals, plans
        // and regions still come from the level.
        setup.lockEntries.clear();
    }
    return setup;
}

RulesEngine::RulesEngine(const LevelSetup& setup, const platform::Random& random)
    : rows_(setup.rows), columns_(setup.columns), matrix_(setup.matrix), movesLeft_(setup.moves),
      endCondition_(setup.endCondition), endOptions_(setup.endOptions), starScores_(setup.starScores),
      scoreMultipliers_(setup.scoreMultipliers), colorWeights_(setup.colorWeights), regions_(setup.regions),
      lockEntries_(setup.lockEntries), pearlPlan_(setup.pearlPlan), pearlSpots_(setup.pearlSpots),
      bombPlan_(setup.bombPlan), bombSpots_(setup.bombSpots), random_(random) {
    // A matrix shorter than rows times columns is padded with empty cells and a longer one is cut,
    // so index stays within range for cells inside the board. The parallel arrays below take their
    // size from this one and must keep it.
    matrix_.resize(std::size_t(std::max(0, rows_ * columns_)), cell::kEmpty);
    locks_.assign(matrix_.size(), 0);
    // Each pre-set cell starts as fresh, so the first refill reports it as dropped and gives a
    // bubble its lock then. That is why the locks themselves start at 0 here instead of being
    // taken from the setup.
    fresh_.assign(matrix_.size(), 1);
    if (!setup.startLocks.empty()) {
        startLocks_ = setup.startLocks;
        startLocks_.resize(matrix_.size(), 0);
    }
    // checkEnd reads the first option without a test, so a level without options gets a target
    // score of 0.
    if (endOptions_.empty()) endOptions_.push_back(0);
    setColorWeights(setup.colorWeights);
    // Pearls already laid out count as introduced. With 3 needed and 1 on the start board,
    // addPlannedItems stops asking for more once two others have been introduced.
    for (int code : matrix_)
        if (code == cell::kPearl) ++pearlsIntroduced_;
    findBottomCells();
}

// The random stream is compared as well as the board, because two engines with equal boards but
// different stream positions would refill differently. A field added to the engine that can
// influence play has to be added here too, or differing states would compare equal.
bool RulesEngine::operator==(const RulesEngine& o) const {
    return rows_ == o.rows_ && columns_ == o.columns_ && matrix_ == o.matrix_ && locks_ == o.locks_ && fresh_ == o.fresh_ &&
           startLocks_ == o.startLocks_ && armed_ == o.armed_ && movesLeft_ == o.movesLeft_ && moveScore_ == o.moveScore_ &&
           score_ == o.score_ && achievedGoals_ == o.achievedGoals_ && pendingUpgradeType_ == o.pendingUpgradeType_ &&
           pendingUpgradeRow_ == o.pendingUpgradeRow_ && pendingUpgradeColumn_ == o.pendingUpgradeColumn_ &&
           moveDirection_ == o.moveDirection_ && specialRequest_ == o.specialRequest_ && specialType_ == o.specialType_ &&
           endCondition_ == o.endCondition_ && endOptions_ == o.endOptions_ && starScores_ == o.starScores_ &&
           scoreMultipliers_ == o.scoreMultipliers_ && colorWeights_ == o.colorWeights_ && weightSum_ == o.weightSum_ &&
           regions_ == o.regions_ && lockEntries_ == o.lockEntries_ && pearlPlan_ == o.pearlPlan_ &&
           pearlSpots_ == o.pearlSpots_ && bombPlan_ == o.bombPlan_ && bombSpots_ == o.bombSpots_ &&
           bottomCells_ == o.bottomCells_ && delayedPearls_ == o.delayedPearls_ && delayedBombs_ == o.delayedBombs_ &&
           pearlsIntroduced_ == o.pearlsIntroduced_ && pearlsCollected_ == o.pearlsCollected_ &&
           specialsExploded_ == o.specialsExploded_ && bombsArmed_ == o.bombsArmed_ && shuffles_ == o.shuffles_ &&
           bombsTicked_ == o.bombsTicked_ && pearlAdded_ == o.pearlAdded_ && bombAdded_ == o.bombAdded_ &&
           regionsMatched_ == o.regionsMatched_ && bonusPhase_ == o.bonusPhase_ && gameOver_ == o.gameOver_ &&
           won_ == o.won_ && stuck_ == o.stuck_ && movesLeftAtGoals_ == o.movesLeftAtGoals_ && random_ == o.random_;
}

// Finds the cell of each column where pearls and time bombs are collected: the lowest one that is
// not off-board. With eight rows and off-board cells in rows 7 and 8, that is row 6. A hole does
// count as the bottom. The matrix must have its final size before this runs.
void RulesEngine::findBottomCells() {
    bottomCells_.clear();
    for (int c = 1; c <= columns_; ++c) {
        int bottom = 0;
        for (int r = rows_; r >= 1; --r)
            if (cellAt(r, c) != cell::kOffBoard) {
                bottom = r;
                break;
            }
        // A column whose lowest board cell is in row 1, or that has no board cell, gets no
        // collecting cell.
        if (bottom >= 2) bottomCells_.push_back(key(bottom, c));
    }
}

// ------------------------------------------------------------------ lookups and counts

int RulesEngine::code(int row, int column) const {
    if (!inside(row, column) || matrix_.empty()) return cell::kOffBoard;
    return cellAt(row, column);
}

int RulesEngine::lockLevel(int row, int column) const {
    if (!inside(row, column) || locks_.empty()) return 0;
    return locks_[index(row, column)];
}

int RulesEngine::stars() const {
    // A star score of 0 or less is skipped; otherwise a level without scores would award its stars
    // at once, since a score of 0 already reaches 0.
    int n = 0;
    for (int s : starScores_)
        if (s > 0 && score_ >= s) ++n;
    return n;
}

int RulesEngine::numberOfItems(int kind) const {
    int n = 0;
    // The remainder strips a bomb's timer, which sits in the thousands, so bombs with different
    // timers count as the same kind.
    for (int code : matrix_)
        if (code % 1000 == kind) ++n;
    // Items queued for a later move are counted as if they were on the board. Without this, a plan
    // that keeps n items in play would queue another one each time it ran until the first had
    // landed.
    if (kind == cell::kPearl) n += int(delayedPearls_.size());
    if (kind == cell::kTimeBomb) n += int(delayedBombs_.size());
    return n;
}

int RulesEngine::numberOfSpecialBubbles() const {
    return int(std::count_if(matrix_.begin(), matrix_.end(), [](int code) { return cell::isSpecialBubble(code); }));
}

bool RulesEngine::hasColorTiles() const {
    return std::any_of(matrix_.begin(), matrix_.end(), [](int code) { return cell::isColorTile(code); });
}

// The share is rounded down, so 2 locked bubbles out of 3 give 66. It is worked out from the
// current board on each call, which lets refill see the share change while it hands out locks
// bubble by bubble.
int RulesEngine::percentageOfLockedBubbles() const {
    int bubbles = 0, locked = 0;
    for (std::size_t i = 0; i < matrix_.size(); ++i) {
        if (!cell::isBubble(matrix_[i])) continue;
        ++bubbles;
        if (locks_[i] > 0) ++locked;
    }
    // A board without bubbles (the first fill has not run yet) has no locked share.
    const int percent = bubbles > 0 ? locked * 100 / bubbles : 0;
    platform::log::print("%d Percent of bubbles are locked\n", percent);
    return percent;
}

std::vector<int> RulesEngine::lockedCells() const {
    std::vector<int> keys;
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c)
            if (cell::isBubble(cellAt(r, c)) && isLocked(r, c)) keys.push_back(key(r, c));
    return keys;
}

int RulesEngine::scoreMultiplier(int color) const {
    if (!cell::isColor(color) || scoreMultipliers_.size() < std::size_t(color)) return 0;
    return scoreMultipliers_[std::size_t(color - 1)];
}

int RulesEngine::scoreFor(int count, int color) const {
    // Colour 0 means that the count already contains the multipliers. Five bubbles of a colour
    // with multiplier 2 score 5 * 2 * 100 = 1000, while an explosion that summed multipliers 1, 2
    // and 2 passes 5 with colour 0 and gets 500.
    if (color == 0) return count * 100;
    return count * scoreMultiplier(color) * 100;
}

// The sum must change together with the weights, because drawColor reduces its random number by
// it; a stale sum would leave some numbers without a colour or some colours out of reach.
void RulesEngine::setColorWeights(const std::vector<int>& weights) {
    colorWeights_ = weights;
    weightSum_ = 0;
    for (int w : colorWeights_) weightSum_ += w;
}

int RulesEngine::drawColor() {
    // random() modulo the weight sum picks a colour in proportion to its weight.
    if (weightSum_ <= 0) return 0;
    // Weights 1, 2, 0, 1 sum to 4: r = 0 gives colour 1, r = 1 or 2 gives colour 2, and r = 3
    // passes colour 3, whose range is empty, and gives colour 4. Weights beyond the fourth widen
    // the sum but have no colour, so a draw that lands there returns 0.
    const int r = int(random_.next() % weightSum_);
    int total = 0;
    for (int k = 1; k <= int(colorWeights_.size()) && k <= cell::kNumberOfColors; ++k) {
        const int weight = colorWeights_[std::size_t(k - 1)];
        if (r >= total && r < total + weight) return k;
        total += weight;
    }
    return 0;
}

// ------------------------------------------------------------------ selection

RulesEngine::Walk RulesEngine::walkSelection(int row, int column, Direction direction, int color) const {
    // Walks from the touched cell to the edge and collects matching keys in walking order, so the
    // last bubble is the farthest one. Locked bubbles are collected too. The touched cell is taken
    // as given, so callers must first check that it holds an unlocked bubble.
    Walk w;
    w.bubbles.push_back(key(row, column));
    w.farthest = (direction == Direction::Up || direction == Direction::Down) ? row : column;
    int dr, dc;
    directionStep(direction, dr, dc);
    if (!dr && !dc) return w;
    for (int r = row + dr, c = column + dc; inside(r, c); r += dr, c += dc) {
        const int code = cellAt(r, c);
        if (code == cell::kHole || code == cell::kOffBoard) break;
        // Another colour is passed over and does not end the walk; a hole or an off-board cell
        // does. In a row 1 2 1 3 1, swiping right from the first cell selects the three bubbles of
        // colour 1.
        if (cell::selectionColor(code) != color) continue;
        // Tiles are kept in their own list because they lose a pass but do not count towards the
        // three bubbles a move needs, nor towards its score.
        if (code < 10000) {
            w.bubbles.push_back(key(r, c));
            w.farthest = dr ? r : c;
        } else {
            w.tiles.push_back(key(r, c));
        }
    }
    return w;
}

// Predicts the score of a move without changing the board, by repeating the counting of
// removeSelection. The two must stay in step: a change to how one counts locked, special or spared
// bubbles has to be made in the other as well.
RulesEngine::MoveOption RulesEngine::evaluateMove(int row, int column, Direction direction) const {
    MoveOption m;
    m.row = row;
    m.column = column;
    m.direction = int(direction);
    if (!inside(row, column) || !cell::isBubble(cellAt(row, column)) || isLocked(row, column)) return m;
    const int k = cellAt(row, column) % 1000;
    const Walk w = walkSelection(row, column, direction, k);
    m.bubbles = int(w.bubbles.size());
    // A selection that is too short still reports its bubble count, but keeps the default score.
    // listPossibleMoves filters on that count.
    if (m.bubbles < 3) return m;
    // The same count as the move: the touched bubble, every unlocked bubble, and a spared last bubble.
    int n = cellAt(row, column) < 1000 ? 1 : 0;
    const int N = int(w.bubbles.size());
    for (int i = 0; i < N; ++i) {
        const int r = cell::keyRow(w.bubbles[std::size_t(i)]), c = cell::keyColumn(w.bubbles[std::size_t(i)]);
        // A touched special is not counted before the loop, so it falls through here and is
        // counted below; either kind of touched bubble therefore counts once.
        if (i == 0 && cellAt(r, c) < 1000) continue; // already counted, emptied by its pop
        // The last bubble counts even when it is locked, provided it is plain and three others
        // have counted. With four plain unlocked bubbles n goes 1, 2, 3 and then 4, which at
        // multiplier 1 scores 400. In a shorter selection a locked last bubble adds nothing.
        if (i == N - 1 && n + 1 > 3 && cellAt(r, c) == k) {
            ++n;
            continue;
        }
        if (!isLocked(r, c)) ++n;
    }
    m.score = scoreFor(n, k);
    return m;
}

std::vector<RulesEngine::MoveOption> RulesEngine::listPossibleMoves() const {
    std::vector<MoveOption> moves;
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c) {
            if (!cell::isBubble(cellAt(r, c)) || isLocked(r, c)) continue;
            // The loop relies on Up to Right being consecutive values with the other two
            // directions between them. Unlike findMove, this search draws no random numbers, so
            // calling it cannot change the course of the game.
            for (int d = int(Direction::Up); d <= int(Direction::Right); ++d) {
                MoveOption m = evaluateMove(r, c, Direction(d));
                if (m.bubbles >= 3) moves.push_back(m);
            }
        }
    return moves;
}

// ------------------------------------------------------------------ removal

RulesEventKind RulesEngine::removeOrUnlock(int row, int column, RulesEvents& events) {
    // One hit has one effect, and the lock takes it first. A plain bubble with lock level 2 goes
    // to 1, then to 0, and pops only at the third hit. An unlocked special is not removed but
    // armed, and its cell stays filled until explodeSpecials handles it.
    const int k = key(row, column);
    int& lock = locks_[index(row, column)];
    if (lock > 0) {
        --lock;
        events.push_back({Kind::Unlocked, k, 0, lock});
        return Kind::Unlocked;
    }
    if (cellAt(row, column) < 1000) {
        cellRef(row, column) = cell::kEmpty;
        events.push_back({Kind::Popped, k, 0, 0});
        return Kind::Popped;
    }
    // A special can be hit several times before it explodes. The search keeps its key in the armed
    // list once, so it does not explode twice.
    if (std::find(armed_.begin(), armed_.end(), k) != armed_.end()) {
        events.push_back({Kind::AlreadyArmed, k, 0, 0});
        return Kind::AlreadyArmed;
    }
    armed_.push_back(k);
    events.push_back({Kind::Armed, k, 0, 0});
    return Kind::Armed;
}

// The tests come before the first change, so an empty result means that nothing happened and
// playMove can refuse the move on that basis. An accepted move reports at least the effect on the
// touched bubble. Its points are only stored here; spendMove pays them.
RulesEvents RulesEngine::removeSelection(int r0, int c0, Direction direction) {
    RulesEvents events;
    if (!inside(r0, c0) || !cell::isBubble(cellAt(r0, c0)) || isLocked(r0, c0)) return events;
    const int k = cellAt(r0, c0) % 1000;
    const Walk w = walkSelection(r0, c0, direction, k);
    if (w.bubbles.size() < 3) return events;
    armed_.clear();
    bombsArmed_ = 0;
    pendingUpgradeType_ = -1;
    moveScore_ = 0;
    moveDirection_ = int(direction);

    // A plain touched bubble is popped now, counted at once, and skipped by the loop because its
    // cell no longer holds the colour. A special one is only armed, so the loop meets it again,
    // reports it as already armed and counts it there.
    const bool touchedPlain = cellAt(r0, c0) < 1000;
    removeOrUnlock(r0, c0, events);
    int n = touchedPlain ? 1 : 0;
    const std::size_t N = w.bubbles.size();
    for (std::size_t i = 0; i < N; ++i) {
        const int r = cell::keyRow(w.bubbles[i]), c = cell::keyColumn(w.bubbles[i]);
        const int code = cellAt(r, c);
        if (code % 1000 != k) continue;
        if (i == N - 1 && n + 1 > 3 && code == k) {
            // The last bubble of a long selection stays to become the special (or loses a lock).
            int& lock = locks_[index(r, c)];
            if (lock > 0) {
                --lock;
                // The third value 1 tells this unlock apart from the one in removeOrUnlock, which
                // carries 0. The bubble still counts for the score although it was locked.
                events.push_back({Kind::Unlocked, w.bubbles[i], 1, lock});
            } else {
                pendingUpgradeRow_ = r;
                pendingUpgradeColumn_ = c;
                // The type follows the bubbles counted, not the length of the selection. Of five
                // bubbles with a locked one in the middle, only three have counted when the last
                // is reached, so it becomes the special for four. The upgrade itself waits until
                // the bubble has fallen.
                pendingUpgradeType_ = upgradeTypeFor(n + 1, direction);
                events.push_back({Kind::UpgradeMarked, w.bubbles[i], 0, pendingUpgradeType_});
            }
            ++n;
            continue;
        }
        // This must be read before the hit: a lock of level 1 is gone afterwards, and the bubble
        // would then count although it only lost its lock.
        const bool wasLocked = isLocked(r, c);
        removeOrUnlock(r, c, events);
        if (!wasLocked) ++n;
    }

    // The cell code holds a tile's passes left.
    for (int tileKey : w.tiles) {
        const int r = cell::keyRow(tileKey), c = cell::keyColumn(tileKey);
        const int code = cellAt(r, c);
        // A tile with 2 passes left stays with 1, and a tile with 1 is cleared. The tile's colour
        // is kept when its code is rebuilt.
        if (cell::colorTilePasses(code) < 2) {
            cellRef(r, c) = cell::kEmpty;
            events.push_back({Kind::TileCleared, tileKey, 0, 0});
        } else {
            const int passes = cell::colorTilePasses(code) - 1;
            cellRef(r, c) = cell::colorTileCode(passes, cell::colorTileColor(code));
            events.push_back({Kind::TilePassed, tileKey, 0, passes});
        }
    }
    moveScore_ = scoreFor(n, k);
    return events;
}

// Must follow removeSelection, whose stored score it pays out. During the bonus phase no move is
// taken here, because addRandomSpecial charges one for each special it makes.
RulesEvents RulesEngine::spendMove() {
    RulesEvents events;
    addPoints(moveScore_);
    events.push_back({Kind::Scored, 0, 0, moveScore_});
    if (!bonusPhase_) movesLeft_ = movesLeft_ - 1;
    events.push_back({Kind::MoveSpent, 0, 0, movesLeft_});
    return events;
}

// ------------------------------------------------------------------ gravity

void RulesEngine::moveCell(int from, int to) {
    // Whatever is tied to a cell has to travel with its content: lock, fresh mark, armed key and
    // pending upgrade. If an armed key stayed behind, explodeSpecials would later act on whatever
    // had fallen into the old place.
    const int rf = cell::keyRow(from), cf = cell::keyColumn(from), rt = cell::keyRow(to), ct = cell::keyColumn(to);
    cellRef(rt, ct) = cellAt(rf, cf);
    cellRef(rf, cf) = cell::kEmpty;
    locks_[index(rt, ct)] = locks_[index(rf, cf)];
    locks_[index(rf, cf)] = 0;
    fresh_[index(rt, ct)] = fresh_[index(rf, cf)];
    fresh_[index(rf, cf)] = 0;
    for (int& a : armed_)
        if (a == from) a = to;
    // Updating the row is enough because gravity moves cells within their column.
    if (pendingUpgradeType_ != -1 && rf == pendingUpgradeRow_ && cf == pendingUpgradeColumn_) pendingUpgradeRow_ = rt;
}

RulesEvents RulesEngine::applyGravity() {
    RulesEvents events;
    for (int c = 1; c <= columns_; ++c) {
        // Works upwards from the bottom, pulling down the nearest movable cell above each gap,
        // which keeps the order in the column. Bubbles 1, gap, 2, gap from top to bottom become
        // gap, gap, 1, 2: row 4 takes the 2 first, then row 3 takes the 1. Cells that cannot move
        // are passed over.
        for (int b = rows_; b >= 2; --b) {
            if (cellAt(b, c) != cell::kEmpty) continue;
            int e = 0;
            for (int r = b - 1; r >= 1; --r)
                if (cell::isMovable(cellAt(r, c))) {
                    e = r;
                    break;
                }
            // If nothing above this gap can move, nothing can fill the gaps higher up either, so
            // the column is done.
            if (!e) break;
            const int code = cellAt(e, c);
            moveCell(key(e, c), key(b, c));
            events.push_back({Kind::Fell, key(b, c), key(e, c), code});
        }
    }
    // Collecting starts after the columns have settled and leaves new gaps, which is why
    // gravityToRefill runs gravity again. A pearl counts towards the goal; a time bomb that gets
    // this far is simply removed.
    for (int bottom : bottomCells_) {
        const int r = cell::keyRow(bottom), c = cell::keyColumn(bottom);
        const int code = cellAt(r, c);
        if (code % 1000 != cell::kPearl && code % 1000 != cell::kTimeBomb) continue;
        if (code % 1000 == cell::kPearl) ++pearlsCollected_;
        cellRef(r, c) = cell::kEmpty;
        locks_[index(r, c)] = 0;
        events.push_back({Kind::Collected, bottom, 0, code});
    }
    return events;
}

// ------------------------------------------------------------------ special bubbles

RulesEvents RulesEngine::upgradePending() {
    // Runs after gravity, so the special appears where the kept bubble landed; moveCell has
    // updated the position on the way. The check also relies on the special types being
    // consecutive from horizontal line to colour killer.
    RulesEvents events;
    if (pendingUpgradeType_ == -1) return events;
    const int r = pendingUpgradeRow_, c = pendingUpgradeColumn_;
    const int type = pendingUpgradeType_;
    if (type < cell::kHorizontalLine || type > cell::kColorKiller) {
        platform::log::print("Unknown bubble type to upgrade");
    } else if (inside(r, c) && cell::isBubble(cellAt(r, c))) {
        // Adding the offset is enough because removeSelection marks only plain bubbles. The colour
        // remains readable as the code modulo 1000.
        cellRef(r, c) += cell::typeOffset(type);
        events.push_back({Kind::Upgraded, key(r, c), cellAt(r, c) % 1000, type});
    }
    // Cleared whatever the outcome, since gravityToRefill runs again after each explosion and
    // would otherwise add the offset a second time.
    pendingUpgradeType_ = -1;
    return events;
}

void RulesEngine::applyPattern(int row, int column, RulesEvents& events) {
    const int k = cellAt(row, column) % 1000;
    if (k > 4) return;
    const int type = cell::bubbleTypeOfCode(cellAt(row, column));
    events.push_back({Kind::Exploded, key(row, column), k, type});
    int s = 0;
    auto touch = [&](int r, int c) {
        if (!inside(r, c) || !cell::isBubble(cellAt(r, c))) return;
        // Colour and multiplier are read before the hit, which may empty the cell. A locked bubble
        // loses a lock level and brings no points.
        if (!isLocked(r, c)) {
            const int color = cellAt(r, c) % 1000;
            const int mult = scoreMultiplier(color);
            events.push_back({Kind::Hit, key(r, c), color, mult * 100});
            s += mult;
        }
        removeOrUnlock(r, c, events);
    };
    auto rowSweep = [&]() {
        for (int c = 1; c <= columns_; ++c) touch(row, c);
    };
    auto columnSweep = [&]() {
        for (int r = 1; r <= rows_; ++r) touch(r, column);
    };
    switch (type) {
    case cell::kHorizontalLine: rowSweep(); break;
    case cell::kVerticalLine: columnSweep(); break;
    // The special's own cell lies on both sweeps, so an unlocked cross adds its own multiplier
    // twice and a single line once. The blast and the colour killer leave their own cell out.
    case cell::kCross:
        rowSweep();
        columnSweep();
        break;
    case cell::kAreaBlast:
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c)
                if (!(r == row && c == column)) touch(r, c);
        break;
    case cell::kColorKiller: {
        std::vector<int> keys;
        for (int r = 1; r <= rows_; ++r)
            for (int c = 1; c <= columns_; ++c)
                if (!(r == row && c == column) && cellAt(r, c) % 1000 == k && cell::isBubble(cellAt(r, c))) keys.push_back(key(r, c));
        for (int target : keys) touch(cell::keyRow(target), cell::keyColumn(target));
        break;
    }
    default: break;
    }
    addPoints(scoreFor(s, 0));
    events.push_back({Kind::Scored, key(row, column), 0, scoreFor(s, 0)});
}

RulesEvents RulesEngine::explodeSpecials() {
    RulesEvents events;
    // The wave is a copy because applyPattern adds newly hit specials to armed_ while this loop
    // runs. Those are not part of this wave: they stay armed, fall with gravity and explode in the
    // next round of settleFromSpecials.
    const std::vector<int> wave = armed_;
    specialsExploded_ += int(wave.size());
    for (int special : wave) {
        const int r = cell::keyRow(special), c = cell::keyColumn(special);
        if (!inside(r, c)) continue;
        applyPattern(r, c, events);
        // The special is removed after its pattern has run, because applyPattern reads colour and
        // type from this cell. An exploding special goes even if it was locked.
        cellRef(r, c) = cell::kEmpty;
        locks_[index(r, c)] = 0;
        events.push_back({Kind::SpecialGone, special, 0, 0});
    }
    for (int special : wave) {
        auto it = std::find(armed_.begin(), armed_.end(), special);
        if (it != armed_.end()) armed_.erase(it);
    }
    return events;
}

// Locks are ignored here, so a locked special takes part in the bonus too. Keys already in the
// list are skipped, so that none explodes twice.
RulesEvents RulesEngine::armAllSpecials() {
    RulesEvents events;
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c) {
            if (!cell::isSpecialBubble(cellAt(r, c))) continue;
            if (std::find(armed_.begin(), armed_.end(), key(r, c)) != armed_.end()) continue;
            armed_.push_back(key(r, c));
            events.push_back({Kind::Armed, key(r, c), 0, 0});
        }
    return events;
}

RulesEvents RulesEngine::addRandomSpecial() {
    // Cells are drawn until one holds an unlocked plain bubble; a board without one would never
    // end the search, so after a bounded number of draws the move is spent without a conversion.
    RulesEvents events;
    int row = 0, column = 0;
    bool found = false;
    for (int draw = 0; draw < kMaxBonusPickDraws && rows_ > 0 && columns_ > 0; ++draw) {
        // The row is drawn before the column and each failed try uses up two draws, so changing
        // this search changes the random numbers that later refills receive.
        const int r = int(random_.mod(rows_)) + 1;
        const int c = int(random_.mod(columns_)) + 1;
        const int code = cellAt(r, c);
        if (code >= 1 && code <= 4 && !isLocked(r, c)) {
            row = r;
            column = c;
            found = true;
            break;
        }
    }
    if (found) {
        static const int kinds[4] = {cell::kHorizontalLine, cell::kVerticalLine, cell::kCross, cell::kAreaBlast};
        const int color = cellAt(row, column);
        // The colour killer is not among the bonus kinds.
        const int type = kinds[random_.mod(4)];
        cellRef(row, column) += cell::typeOffset(type);
        events.push_back({Kind::Upgraded, key(row, column), color, type});
    } else {
        platform::log::print("No plain bubble found for the bonus, the move is spent");
    }
    // The move is charged even without a conversion. This makes the bonus phase end: movesLeft_
    // reaches 0 and checkEnd then reports the win.
    movesLeft_ = std::max(0, movesLeft_ - 1);
    events.push_back({Kind::MoveSpent, 0, 0, movesLeft_});
    return events;
}

void RulesEngine::requestSpecial(int type) {
    specialType_ = type;
    specialRequest_ = true;
}

RulesEvents RulesEngine::placeRequestedSpecial(int row, int column) {
    RulesEvents events;
    if (!inside(row, column) || !cell::isBubble(cellAt(row, column))) return events;
    if (specialType_ >= cell::kHorizontalLine && specialType_ <= cell::kColorKiller) {
        // The colour is isolated first because the chosen bubble may already be a special, and
        // adding a second offset to its code would give a wrong type.
        cellRef(row, column) = cellAt(row, column) % 1000 + cell::typeOffset(specialType_);
        events.push_back({Kind::Upgraded, key(row, column), cellAt(row, column) % 1000, specialType_});
    } else {
        platform::log::print("No bubble was onverted");
    }
    armed_.push_back(key(row, column));
    // Placing a special costs no move, so the timers are marked as already run for this round;
    // tickBombs then does nothing until openInput clears the mark.
    bombsTicked_ = true;
    return events;
}

// ------------------------------------------------------------------ time bombs

RulesEvents RulesEngine::tickBombs() {
    RulesEvents events;
    // gravityToRefill calls this after each wave of explosions, so the flag limits the timers to
    // one step per move.
    if (bombsTicked_ || bonusPhase_) return events;
    bombsTicked_ = true;
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c) {
            const int code = cellAt(r, c);
            if (!cell::isTimeBomb(code) || code > 9999 || cell::timeBombTimer(code) <= 0) continue;
            const int timer = cell::timeBombTimer(code) - 1;
            cellRef(r, c) = cell::timeBombCode(timer);
            events.push_back({Kind::Ticked, key(r, c), 0, timer});
            // A timer going from 1 to 0 only arms the bomb. It explodes from settleFromSpecials,
            // once no armed special is waiting.
            if (timer == 0) {
                ++bombsArmed_;
                events.push_back({Kind::BombArmed, key(r, c), 0, 0});
            }
        }
    return events;
}

RulesEvents RulesEngine::explodeBombs() {
    RulesEvents events;
    int exploded = 0;
    // Stops as soon as as many bombs have exploded as tickBombs armed, taking them row by row.
    for (int r = 1; r <= rows_ && exploded < bombsArmed_; ++r)
        for (int c = 1; c <= columns_ && exploded < bombsArmed_; ++c) {
            const int code = cellAt(r, c);
            if (!cell::isTimeBomb(code) || code > 9999 || cell::timeBombTimer(code) != 0) continue;
            events.push_back({Kind::BombExploded, key(r, c), 0, 0});
            for (int rr = r - 1; rr <= r + 1; ++rr)
                for (int cc = c - 1; cc <= c + 1; ++cc) {
                    // An explosion locks the unlocked bubbles among its eight neighbours at level
                    // 1. A bubble that is already locked keeps its level, and the bomb neither
                    // pops anything nor scores.
                    if ((rr == r && cc == c) || !inside(rr, cc) || !cell::isBubble(cellAt(rr, cc)) || isLocked(rr, cc)) continue;
                    locks_[index(rr, cc)] = 1;
                    events.push_back({Kind::Locked, key(rr, cc), key(r, c), 1});
                }
            cellRef(r, c) = cell::kEmpty;
            ++exploded;
        }
    bombsArmed_ = 0;
    return events;
}

// ------------------------------------------------------------------ items added during play

bool RulesEngine::placeItemInOneOf(const std::vector<int>& emptyKeys, int code, RulesEvents& events) {
    // With no candidate this returns before drawing, so a failed attempt leaves the random stream
    // where it was.
    if (emptyKeys.empty()) return false;
    const int at = emptyKeys[std::size_t(random_.mod(long(emptyKeys.size())))];
    const int r = cell::keyRow(at), c = cell::keyColumn(at);
    cellRef(r, c) = code;
    // The fresh mark makes the next refill report the item as dropped; a filled cell without it is
    // passed over as already in place.
    fresh_[index(r, c)] = 1;
    events.push_back({Kind::ItemPlaced, at, 0, code});
    return true;
}

bool RulesEngine::addItemToRandomSpot(int code, RulesEvents& events) {
    std::vector<int> empty;
    // The cells are listed column by column. That order decides which cell a drawn number stands
    // for, so changing it would change where items land for the same random stream.
    for (int c = 1; c <= columns_; ++c)
        for (int r = 1; r <= rows_; ++r)
            if (cellAt(r, c) == cell::kEmpty) empty.push_back(key(r, c));
    if (empty.empty()) {
        platform::log::print("Couln't find a place for adding new item");
        return false;
    }
    return placeItemInOneOf(empty, code, events);
}

bool RulesEngine::addItemToPrioritySpot(int code, RulesEvents& events) {
    const std::vector<int>& spots = code % 1000 == cell::kPearl ? pearlSpots_ : bombSpots_;
    std::vector<int> empty;
    for (int spot : spots) {
        const int r = cell::keyRow(spot), c = cell::keyColumn(spot);
        if (inside(r, c) && cellAt(r, c) == cell::kEmpty) empty.push_back(spot);
    }
    return placeItemInOneOf(empty, code, events);
}

bool RulesEngine::addPearlNow(RulesEvents& events) {
    // A random-spot pearl counts as added even when no cell is empty; a priority-spot one only when placed.
    if (!pearlSpots_.empty() && !addItemToPrioritySpot(cell::kPearl, events)) return false;
    if (pearlSpots_.empty()) addItemToRandomSpot(cell::kPearl, events);
    ++pearlsIntroduced_;
    // Remains set until openInput, so the further runs of addPlannedItems that explosions cause
    // within one move do not bring another planned pearl.
    pearlAdded_ = true;
    return true;
}

RulesEvents RulesEngine::addPlannedItems() {
    RulesEvents events;
    if (bonusPhase_) return events;
    // The move has already been charged, so plan entries refer to the moves left after it. On a
    // level with 12 moves, an entry of 11 is due during the first move.
    const int m = movesLeft_;
    // Pearls.
    const int pearlsNeeded = endOptions_.size() > 1 ? endOptions_[1] : 0;
    if (countsPearls(endCondition_) && pearlsNeeded > pearlsIntroduced_ + int(delayedPearls_.size()) && !pearlPlan_.empty() &&
        !pearlAdded_) {
        // The sign of the first entry decides how the whole plan is read: positive entries are
        // moves-left values, while a negative one is a number of pearls to keep on the board.
        if (pearlPlan_[0] >= 1) {
            for (int& entry : pearlPlan_) {
                if (entry != m) continue;
                // If no preferred cell is empty, the entry moves to the next lower moves-left
                // value and is tried again after the next move.
                if (!addPearlNow(events)) entry = m - 1;
            }
        } else {
            const int n = -pearlPlan_[0];
            // A plan of -2 queues a pearl whenever fewer than two are on the board or waiting. At
            // 10 moves left the new one is due at 9 or 8, so it does not land in the same move.
            if (numberOfItems(cell::kPearl) < n) delayedPearls_.push_back(random_.mod(2) == 0 ? m - 1 : m - 2);
        }
    }
    // Time bombs.
    if (!bombPlan_.empty() && !bombAdded_) {
        if (bombPlan_[0] >= 1) {
            for (std::size_t i = 0; i < bombPlan_.size(); ++i) {
                int& entry = bombPlan_[i];
                // Entry 5012 brings a bomb with timer 5 when 12 moves are left: the remainder is
                // compared with the moves, and the thousands become the thousands of the cell
                // code.
                if (entry % 1000 != m) continue;
                const int code = (entry / 1000) * 1000 + cell::kTimeBomb;
                if (bombSpots_.empty()) {
                    if (percentageOfLockedBubbles() <= 39) {
                        addItemToRandomSpot(code, events);
                        bombAdded_ = true;
                    } else {
                        // Too many locks: the bomb comes at the first later moves-left value no entry uses.
                        int j = 1;
                        // With 12 moves left and other entries at 11 and 10, j stops at 3 and 5012
                        // becomes 5009. The timer is kept because only the moves part shrinks.
                        for (;; ++j) {
                            bool used = false;
                            for (int other : bombPlan_)
                                if (other % 1000 == m - j) used = true;
                            if (!used) break;
                        }
                        entry -= j;
                    }
                } else if (addItemToPrioritySpot(code, events)) {
                    bombAdded_ = true;
                } else {
                    entry = (entry / 1000) * 1000 + (m - 1);
                }
            }
        } else {
            // A plan of -5002 keeps two bombs in play; the timer 5 in its thousands is read later,
            // when placeDelayedItems builds the cell code.
            const int n = (-bombPlan_[0]) % 1000;
            if (numberOfItems(cell::kTimeBomb) < n) delayedBombs_.push_back(random_.mod(2) == 0 ? m - 1 : m - 2);
        }
    }
    // Items queued just above are due at a lower moves-left value, so this places those queued
    // during earlier moves.
    placeDelayedItems(events);
    return events;
}

RulesEvents RulesEngine::addDelayedItems() {
    RulesEvents events;
    placeDelayedItems(events);
    return events;
}

void RulesEngine::placeDelayedItems(RulesEvents& events) {
    const int m = movesLeft_;
    // Erasing moves the next entry into position i, so i advances only when an entry stays in the
    // list.
    for (std::size_t i = 0; i < delayedPearls_.size();) {
        if (delayedPearls_[i] != m) {
            ++i;
            continue;
        }
        // Like a planned pearl (see addPearlNow).
        addPearlNow(events);
        if (pearlAdded_)
            delayedPearls_.erase(delayedPearls_.begin() + long(i));
        else
            ++i;
    }
    for (std::size_t i = 0; i < delayedBombs_.size();) {
        if (delayedBombs_[i] != m) {
            ++i;
            continue;
        }
        if (percentageOfLockedBubbles() > 40) {
            // With more than 40 percent of the bubbles locked, the bomb is put off by two moves
            // and the share is tested again then.
            delayedBombs_[i] = m - 2;
            ++i;
            continue;
        }
        const int timer = bombPlan_.empty() ? 0 : (-bombPlan_[0]) / 1000;
        const int code = timer * 1000 + cell::kTimeBomb;
        if (bombSpots_.empty()) {
            addItemToRandomSpot(code, events);
            bombAdded_ = true;
        } else if (addItemToPrioritySpot(code, events)) {
            bombAdded_ = true;
        }
        if (bombAdded_)
            delayedBombs_.erase(delayedBombs_.begin() + long(i));
        else
            ++i;
    }
}

// ------------------------------------------------------------------ refill

RulesEvents RulesEngine::refill() {
    RulesEvents events;
    // The lock a new bubble arrives with: a given board's mark, else the level's entry for the cell
    // while no more than 70 in a hundred bubbles are locked.
    auto arrivingLock = [this](int r, int c) {
        const std::size_t i = index(r, c);
        int level = 0;
        // A start mark is used once and cleared, so a later bubble arriving in the same cell does
        // not inherit it.
        if (i < startLocks_.size() && startLocks_[i] > 0) {
            level = startLocks_[i];
            startLocks_[i] = 0;
        } else if (!lockEntries_.empty() && percentageOfLockedBubbles() <= 70) {
            const int k = key(r, c);
            for (std::size_t e = 0; e < lockEntries_.size(); ++e)
                if (lockEntries_[e].cell == k) {
                    level = lockEntries_[e].level;
                    // Each entry locks one arriving bubble. Two entries for the same cell
                    // therefore lock the first two bubbles that arrive there, as long as the
                    // locked share allows it.
                    lockEntries_.erase(lockEntries_.begin() + long(e));
                    break;
                }
        }
        locks_[i] = level;
        return level;
    };
    for (int c = 1; c <= columns_; ++c)
        for (int r = rows_; r >= 1; --r) {
            const std::size_t i = index(r, c);
            const int code = cellAt(r, c);
            if (code == cell::kOffBoard) continue;
            const bool fresh = fresh_[i] != 0;
            // Clearing the mark on the first visit means that a pre-set cell or added item is
            // reported and given its lock once, and not again at later refills.
            fresh_[i] = 0;
            if (code == cell::kEmpty) {
                const int color = drawColor();
                cellRef(r, c) = color;
                // Weights that miss the draw leave the cell empty (value 0).
                const int level = color != 0 ? arrivingLock(r, c) : 0;
                events.push_back({Kind::Dropped, key(r, c), level, color});
            } else if (!fresh) {
                continue;
            } else if (cell::isBubble(code)) {
                const int level = arrivingLock(r, c);
                events.push_back({Kind::Dropped, key(r, c), level, code});
            } else if (code == cell::kPearl || (cell::isTimeBomb(code) && code < 10000) || cell::isColorTile(code)) {
                events.push_back({Kind::Dropped, key(r, c), 0, code});
            }
        }
    return events;
}

// ------------------------------------------------------------------ colour-match regions

RulesEvents RulesEngine::checkRegions() {
    RulesEvents events;
    // Once matched, the regions stay matched for the rest of the level, even when the bubbles on
    // them change afterwards.
    if (regions_.empty() || regionsMatched_) return events;
    std::size_t m = 0;
    for (const TargetRegion& region : regions_) {
        const int r = region.row, q = region.column;
        if (!inside(r, q) || cellAt(r, q) % 1000 != region.color || !cell::isBubble(cellAt(r, q))) continue;
        const bool locked = isLocked(r, q);
        // A locked bubble of the right colour is reported as lit with value 1 but does not count.
        // The count starts afresh on each call, so the regions must match at the same moment.
        if (!locked) ++m;
        events.push_back({Kind::RegionLit, key(r, q), 0, locked ? 1 : 0});
    }
    if (m == regions_.size()) {
        regionsMatched_ = true;
        events.push_back({Kind::RegionsMatched, 0, 0, 0});
    }
    return events;
}

// ------------------------------------------------------------------ end of the move

EndVerdict RulesEngine::checkEnd() {
    // During the bonus phase the goals are already met, so only the remaining moves matter.
    if (bonusPhase_) {
        if (movesLeft_ < 1) {
            declareEnd(true);
            return EndVerdict::Won;
        }
        return EndVerdict::BonusMore;
    }
    EndVerdict verdict = EndVerdict::Playing;
    // Each goal has its own decimal digit: 1 for the score, 10 for pearls, 100 for regions, 1000
    // for tiles. Condition 6 needs 1011, so score and pearls alone, giving 11, do not complete it.
    // Since the sums are compared for equality, kCompleteGoals must agree with the three counts
    // functions below.
    int goals = score_ >= endOptions_[0] ? 1 : 0;
    const int c = int(endCondition_);
    auto finish = [&](bool complete) {
        if (complete) {
            // Leftover moves or specials are turned into points before the win is declared; with
            // neither, the level ends at once.
            if (movesLeft_ > 0 || numberOfSpecialBubbles() > 0) {
                startBonus();
                verdict = EndVerdict::BonusStart;
            } else {
                declareEnd(true);
                verdict = EndVerdict::Won;
            }
        } else if (movesLeft_ < 1) {
            declareEnd(false);
            verdict = EndVerdict::OutOfMoves;
        }
    };
    if (endCondition_ == EndCondition::Score) {
        // A score-only level always plays all its moves.
        if (movesLeft_ < 1) {
            if (goals != 1) {
                declareEnd(false);
                verdict = EndVerdict::OutOfMoves;
            } else {
                // No moves are left at this point, so the bonus starts only if specials are still
                // on the board.
                finish(true);
            }
        }
    } else if (c >= 2 && c <= 7) {
        const int pearlsNeeded = endOptions_.size() > 1 ? endOptions_[1] : 0;
        if (countsPearls(endCondition_) && pearlsCollected_ >= pearlsNeeded) goals += 10;
        if (countsRegions(endCondition_) && regionsMatched_) goals += 100;
        if (countsTiles(endCondition_) && !hasColorTiles()) goals += 1000;
        finish(goals == kCompleteGoals[std::size_t(c)]);
    }
    achievedGoals_ = goals;
    return verdict;
}

void RulesEngine::declareEnd(bool won) {
    gameOver_ = true;
    if (won) {
        won_ = true;
        // A negative value means not recorded yet. startBonus stores the number before the bonus
        // uses the moves up, and this test keeps the win at the end of the bonus from overwriting
        // it with 0.
        if (movesLeftAtGoals_ < 0) movesLeftAtGoals_ = movesLeft_;
    }
}

void RulesEngine::startBonus() {
    bonusPhase_ = true;
    if (movesLeftAtGoals_ < 0) movesLeftAtGoals_ = movesLeft_;
}

void RulesEngine::openInput() {
    bombsTicked_ = false;
    pearlAdded_ = false;
    bombAdded_ = false;
    specialsExploded_ = 0;
    // A delayed item lands only when its value equals the moves left. One that could not be placed
    // at 8 is moved to 7 here, the value the next move reaches; left at 8 it would never come due.
    for (int& v : delayedPearls_)
        if (v >= movesLeft_) v = movesLeft_ - 1;
    for (int& v : delayedBombs_)
        if (v >= movesLeft_) v = movesLeft_ - 1;
}

void RulesEngine::addExtraMoves(int moves) {
    gameOver_ = false;
    movesLeft_ += moves;
    // The queued pearls shift with the moves. One due at -1 when the moves ran out is due at 4
    // after five are added, which is the first move played then.
    for (int& v : delayedPearls_) v += moves;
}

// ------------------------------------------------------------------ move search and shuffle

std::vector<int> RulesEngine::findMove() {
    // Looks for a playable run in rows and columns taken in random order and returns its keys, or
    // an empty list. Each line is removed once drawn, so the search ends. It uses the engine's own
    // random stream, so an extra call changes later refills.
    std::vector<int> rowsLeft, columnsLeft;
    for (int r = 1; r <= rows_; ++r) rowsLeft.push_back(r);
    for (int c = 1; c <= columns_; ++c) columnsLeft.push_back(c);
    while (!rowsLeft.empty() || !columnsLeft.empty()) {
        bool pickRow;
        if (!rowsLeft.empty() && !columnsLeft.empty())
            pickRow = random_.mod(2) == 0;
        else
            pickRow = !rowsLeft.empty();
        std::vector<int>& list = pickRow ? rowsLeft : columnsLeft;
        const std::size_t at = std::size_t(random_.mod(long(list.size())));
        const int line = list[at];
        list.erase(list.begin() + long(at));
        const int length = pickRow ? columns_ : rows_;
        for (int k = 1; k <= 4; ++k) {
            std::vector<int> run;
            for (int i = 1; i <= length; ++i) {
                const int r = pickRow ? line : i, c = pickRow ? i : line;
                const int kind = cellAt(r, c) % 1000;
                if (kind == k) {
                    run.push_back(key(r, c));
                } else if (kind == cell::kHole || kind == cell::kOffBoard) {
                    // A hole or off-board cell separates runs. A run that already has three
                    // bubbles is used as it is; a shorter one is dropped and counting restarts
                    // behind the gap. Other colours in between do not break a run.
                    if (run.size() >= 3) break;
                    run.clear();
                }
            }
            const int N = int(run.size());
            if (N < 3) continue;
            auto locked = [&](int idx) { return isLocked(cell::keyRow(run[std::size_t(idx)]), cell::keyColumn(run[std::size_t(idx)])); };
            int from = -1, to = -1; // the suggestion is run[from..to]
            // g is the first unlocked bubble, and the suggestion must have an unlocked bubble at
            // one end to start from. With four bubbles and the first locked, it is the last three.
            for (int g = 0; g < N; ++g) {
                if (locked(g)) continue;
                if (g <= 1 && N - g >= 3) {
                    from = g == 1 && locked(0) ? 1 : 0;
                    to = N - 1;
                    break;
                }
                if (g >= 2) {
                    // With the last bubble locked too, the move has to start at g and run back to
                    // the beginning, which gives g + 1 bubbles, at least three.
                    if (locked(N - 1)) {
                        from = 0;
                        to = g;
                    } else if (N - g >= 3 && locked(0)) {
                        from = g - 1;
                        to = N - 1;
                    } else {
                        from = 0;
                        to = N - 1;
                    }
                    break;
                }
            }
            // No unlocked bubble has enough bubbles on either side, as in a run of three where
            // only the middle one is unlocked, so the next colour is tried.
            if (from < 0) continue;
            return std::vector<int>(run.begin() + from, run.begin() + to + 1);
        }
    }
    return {};
}

void RulesEngine::swapCells(int a, int b) {
    const std::size_t ia = index(cell::keyRow(a), cell::keyColumn(a)), ib = index(cell::keyRow(b), cell::keyColumn(b));
    std::swap(matrix_[ia], matrix_[ib]);
    std::swap(locks_[ia], locks_[ib]);
}

// Rearranges the unlocked bubbles so that at least one move exists: it finds three of their cells
// in one line, brings one colour there, then swaps the rest at random. Locked bubbles and items
// stay where they are, and no bubble is created or lost.
bool RulesEngine::shuffle(RulesEvents& events) {
    platform::log::print("Shuffling the bubbles");
    ++shuffles_;
    std::vector<int> copy = matrix_;
    std::array<int, 5> colorCounts = {0, 0, 0, 0, 0};
    std::vector<int> movable;
    for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c) {
            if (!cell::isBubble(cellAt(r, c)) || isLocked(r, c)) continue;
            movable.push_back(key(r, c));
            copy[index(r, c)] = 0;
            ++colorCounts[std::size_t(cellAt(r, c) % 1000)];
        }

    auto movableIndex = [&](int r, int c) {
        const int k = key(r, c);
        for (std::size_t i = 0; i < movable.size(); ++i)
            if (movable[i] == k) return int(i);
        return -1;
    };
    std::vector<int> slots;
    // Scanning down and right is enough, because a line found upwards or to the left is also found
    // from its other end. The scan steps over locked bubbles and items, just as a selection steps
    // over what does not match.
    for (int s : movable) {
        const int r0 = cell::keyRow(s), c0 = cell::keyColumn(s);
        auto scan = [&](int dr, int dc) {
            slots.clear();
            for (int r = r0, c = c0; inside(r, c); r += dr, c += dc) {
                const int code = copy[index(r, c)];
                if (code == cell::kHole || code == cell::kOffBoard) break;
                // Cells of movable bubbles were set to 0 in the copy, but an empty cell reads 0 as
                // well, so the lookup confirms that a bubble can be placed there.
                const int idx = code == 0 ? movableIndex(r, c) : -1;
                if (idx >= 0) {
                    slots.push_back(idx);
                    if (slots.size() == 3) return true;
                }
            }
            slots.clear();
            return false;
        };
        if (scan(1, 0) || scan(0, 1)) break;
    }

    int chosen = 0;
    if (slots.size() < 3) {
        platform::log::print("There is no possible move for shuffle");
    } else {
        for (int k = 1; k <= 4 && !chosen; ++k)
            if (colorCounts[std::size_t(k)] >= 3) chosen = k;
        if (!chosen) {
            platform::log::print("There is no possible color for shuffle");
            platform::log::print("No more that 3 colors found");
        }
    }
    if (!chosen) {
        // No move can be built: the level cannot go on, so it is out of moves.
        stuck_ = true;
        platform::log::print("No move can be built, the level is out of moves");
        declareEnd(false);
        return false;
    }

    auto colorOf = [&](int idx) {
        const int k = movable[std::size_t(idx)];
        return cellAt(cell::keyRow(k), cell::keyColumn(k)) % 1000;
    };
    auto switchPlaces = [&](int i, int j) {
        const int a = movable[std::size_t(i)], b = movable[std::size_t(j)];
        swapCells(a, b);
        events.push_back({Kind::Swapped, a, b, 0});
        // A zero marks the bubble as settled. Both search loops below skip zeros, so the three
        // cells of the prepared move are not disturbed again.
        movable[std::size_t(i)] = 0;
        movable[std::size_t(j)] = 0;
    };
    std::vector<int> remaining;
    for (int idx : slots) {
        if (colorOf(idx) == chosen)
            movable[std::size_t(idx)] = 0;
        else
            remaining.push_back(idx);
    }
    // With three or more bubbles of the chosen colour, a partner is left for each slot. If the
    // slots hold 2, 1, 3 and colour 1 is chosen, the middle one was settled above and the other
    // two each fetch a 1 from elsewhere.
    for (int idx : remaining)
        for (int j = int(movable.size()) - 1; j >= 0; --j)
            if (movable[std::size_t(j)] != 0 && j != idx && colorOf(j) == chosen) {
                switchPlaces(idx, j);
                break;
            }
    for (;;) {
        std::vector<int> open;
        for (std::size_t i = 0; i < movable.size(); ++i)
            if (movable[i] != 0) open.push_back(int(i));
        // Each round settles two bubbles, so the loop ends, and with an odd number the last one
        // stays in place.
        if (open.size() <= 1) break;
        const long n = long(open.size());
        const long a = random_.mod(n);
        long b = random_.mod(n);
        while (b == a) b = random_.mod(n);
        switchPlaces(open[std::size_t(a)], open[std::size_t(b)]);
    }
    return true;
}

// ------------------------------------------------------------------ whole moves

void RulesEngine::settleStart() {
    // The first refill fills the empty cells and hands out the starting locks. The settling that
    // follows ends by opening input.
    refill();
    checkRegions();
    settleFromSpecials();
}

bool RulesEngine::playMove(int row, int column, Direction direction) {
    // The waiting test comes first because removeSelection already changes the board. A refused
    // selection costs no move.
    if (!isWaitingForMove() || removeSelection(row, column, direction).empty()) return false;
    spendMove();
    settleFromGravity();
    return true;
}

bool RulesEngine::placeSpecialAndSettle(int row, int column) {
    if (!isWaitingForMove() || !inside(row, column) || !cell::isBubble(cellAt(row, column)) || isLocked(row, column)) return false;
    // No move is spent and no gravity is needed first: the bubble is armed where it stands, so
    // settling starts with its explosion.
    placeRequestedSpecial(row, column);
    specialRequest_ = false;
    settleFromSpecials();
    return true;
}

void RulesEngine::buyMovesAndSettle(int moves) {
    addExtraMoves(moves);
    settleReady();
}

void RulesEngine::settleFromGravity() {
    gravityToRefill();
    settleFromSpecials();
}

void RulesEngine::gravityToRefill() {
    // Gravity runs again while it collects pearls or bombs; each pass is followed by the region check.
    for (;;) {
        const RulesEvents fell = applyGravity();
        checkRegions();
        const bool collected =
            std::any_of(fell.begin(), fell.end(), [](const RulesEvent& e) { return e.kind == Kind::Collected; });
        if (!collected) break;
    }
    // The order matters. The upgrade needs the kept bubble's final place, timers run before new
    // bombs are added so that these start with their full time, and items are added before the
    // refill because they need empty cells.
    upgradePending();
    tickBombs();
    addPlannedItems();
    refill();
    checkRegions();
}

void RulesEngine::settleFromSpecials() {
    // Each wave of specials and each bomb explosion loops back to gravity; the end check closes the move.
    for (;;) {
        // Specials come before bombs, and the end of the level is judged only when neither is
        // waiting, so points and goals from a chain still count for the move that caused it.
        if (hasArmedSpecials()) {
            explodeSpecials();
            gravityToRefill();
            continue;
        }
        if (hasArmedBombs()) {
            explodeBombs();
            gravityToRefill();
            continue;
        }
        switch (checkEnd()) {
        case EndVerdict::Won:
        case EndVerdict::OutOfMoves: return;
        case EndVerdict::BonusStart: armAllSpecials(); continue;
        case EndVerdict::BonusMore: {
            // At least one move is left here, so each round makes progress. Six remaining moves
            // are turned into four specials, then two, after which checkEnd reports the win.
            const int n = std::min(movesLeft_, 4);
            for (int i = 0; i < n; ++i) addRandomSpecial();
            armAllSpecials();
            continue;
        }
        case EndVerdict::Playing: settleReady(); return;
        }
    }
}

void RulesEngine::settleReady() {
    // A shuffle reopens input after it; a shuffle that builds no move ends the level.
    for (;;) {
        openInput();
        if (!findMove().empty()) return;
        RulesEvents swaps;
        if (!shuffle(swaps)) return;
        // Swapped bubbles may now cover the target regions. A match is remembered here and judged
        // by checkEnd after the next action.
        checkRegions();
    }
}
