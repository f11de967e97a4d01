/*
 * Turns a level number into a playable setup: a matrix of cell codes plus move limit, goals, star
 * scores, colour weights, locks and target regions. setLevel comes first, then
 * GenerateInitialMatrix, which clears the shared lists, fills them from a loaded definition or a
 * coded builder, and sums the weights. The coded levels describe themselves through setBoard,
 * layout and the lock and region helpers, all writing to the same members that the getters and
 * random colour draws read afterwards.
 */
#include "board/LevelsRepository.h"

#include <cstdlib>
#include <sstream>

#include "board/CellCodes.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace {

// Scores for one, two and three stars of one level.
struct StarScores {
    int level;
    int star1, star2, star3;
};

// The star table; star 1 is also the level's target score.
constexpr StarScores kStarTable[] = {
    {0, 900, 1200, 1500},       {1, 3500, 5000, 7000},      {2, 5000, 8000, 10000},
    {3, 6500, 10000, 13000},    {4, 10000, 16000, 19000},   {5, 13000, 18000, 23000},
    {6, 2000, 4000, 6000},      {7, 9000, 15000, 19000},    {8, 14000, 20000, 24000},
    {9, 9000, 15000, 21000},    {10, 8000, 13000, 19000},   {11, 14000, 20000, 27000},
    {12, 21000, 30000, 36000},  {13, 12000, 20000, 27000},  {14, 11000, 13000, 15000},
    {15, 12000, 21000, 29000},  {16, 15000, 25000, 33000},  {17, 12000, 23000, 31000},
    {18, 10000, 19000, 27000},  {19, 40000, 45000, 50000},  {20, 13000, 20000, 27000},
    {21, 13000, 20000, 29000},  {22, 14000, 20000, 29000},  {23, 13000, 20000, 25000},
    {24, 8000, 13000, 17000},   {25, 18000, 30000, 41000},  {26, 15000, 26000, 37000},
    {27, 3000, 9000, 14000},    {28, 18000, 27000, 38000},  {29, 20000, 28000, 38000},
    {30, 19000, 28000, 40000},  {31, 16000, 26000, 37000},  {32, 30000, 45000, 56000},
    {33, 20000, 34000, 44000},  {34, 600, 900, 1200},       {35, 8000, 14000, 18000},
    {36, 10000, 16000, 21000},  {37, 20000, 25000, 28000},  {38, 15000, 24000, 31000},
    {39, 21000, 25000, 28000},  {40, 18000, 30000, 40000},  {41, 15000, 20000, 24000},
    {42, 18000, 26000, 35000},  {43, 20000, 32000, 41000},  {44, 21000, 31000, 42000},
    {45, 32000, 45000, 53000},  {46, 20000, 30000, 38000},  {47, 14000, 21000, 29000},
    {48, 5000, 11000, 16000},   {49, 12000, 16000, 18500},  {50, 18000, 24000, 28000},
    {51, 20000, 23000, 25000},  {52, 14000, 16000, 17000},  {53, 17000, 21000, 24000},
    {54, 1800, 2000, 2200},     {55, 22000, 30000, 36000},  {56, 17000, 22000, 26000},
    {57, 20000, 26000, 30000},  {58, 17000, 23000, 27000},  {59, 3000, 6000, 8000},
    {60, 9000, 13000, 16000},   {61, 21000, 32000, 40000},  {62, 5000, 8000, 10000},
    {63, 9000, 13000, 16000},   {64, 10000, 14500, 16000},  {65, 10000, 14500, 16000},
    {66, 13000, 19500, 24000},  {67, 15000, 23500, 31000},  {68, 18000, 23000, 27000},
    {69, 17000, 19500, 21000},  {70, 15000, 21000, 26000},  {71, 26000, 39000, 47000},
    {72, 9000, 15000, 20000},   {73, 15000, 21000, 24500},  {74, 14000, 19000, 22000},
    {100, 1000, 2000, 2500},
};

// random() modulo n on the stream that decides the board.
int drawModulo(int n) {
    // An empty range would divide by zero; returning early also leaves the board's random stream
    // where it was.
    if (n <= 0) return 0;
    return int(platform::Random::game().next() % n);
}

} // namespace

// Created on first use and never deleted, so the pointer stays valid until the program ends.
LevelsRepository* LevelsRepository::getInstance() {
    static LevelsRepository* instance = new LevelsRepository();
    return instance;
}

// Only the number changes here; board, goals and lists still belong to the previous level until
// GenerateInitialMatrix runs.
void LevelsRepository::setLevel(int newLevel) { level = newLevel; }

void LevelsRepository::GenerateInitialMatrix(std::vector<int>& matrix) {
    platform::log::print("\n\nStarted feeling the vector");

    // Builders assign only what differs from these defaults, so without the reset a level would
    // inherit multipliers, bombs or locks from the one before.
    scoreLevelsForStars.assign(3, 0);
    scoreMultipliers.assign(4, 1);
    colorWeights.assign(4, 1);
    lockedBubblesInitial.clear();
    pearlsAddedDuringGame.clear();
    priorityPlacesForPearls.clear();
    bombsAddedDuringGame.clear();
    priorityPlacesForTimeBombs.clear();
    tutorialMoves.clear();

    // Has to run before the builder, because setBoard copies the first star score into the end
    // conditions.
    for (int star = 1; star <= 3; ++star) {
        scoreLevelsForStars[std::size_t(star - 1)] = getScoreForStars(level, star);
        platform::log::print("Star:%d   score:%d", star - 1, scoreLevelsForStars[std::size_t(star - 1)]);
    }

    // addRegions and layoutRows append, so old entries would otherwise pile up with each generated
    // level.
    targetColorRegions.clear();
    layoutText.clear();
    platform::log::print("\n\nFinished filling the vector");

    // A loaded definition wins over the coded level of the same number.
    const auto file = loaded.find(level);
    if (file != loaded.end()) {
        applyDefinition(matrix, file->second);
    } else if (!buildLevel(matrix)) {
        // Unknown level: keep the previous board size, moves and goals; only make the matrix fit them.
        if (matrix.size() != std::size_t(numberOfColumns * numberOfRows)) {
            matrix.assign(std::size_t(numberOfColumns * numberOfRows), cell::kEmpty);
        }
    }

    // Builders assign colorWeights directly, so the sum can only be taken once they are done.
    // Level 24 with {6, 1, 1, 1} gives 9.
    weightSum = sumVector(colorWeights);
}

// False means that no builder knows the number, which sends the caller to its fallback.
bool LevelsRepository::buildLevel(std::vector<int>& matrix) {
    if (level < 0) return false;
    if (level <= 19) return buildFirstLevels(matrix);
    if (level <= 48) return buildMiddleLevels(matrix);
    return buildLateLevels(matrix);
}

// Colours count from 1 and the list from 0: with {1, 2, 1, 1}, colour 2 scores double. Anything
// that is not a colour, or lies beyond the list, yields 0.
int LevelsRepository::getScoreMultiplier(int color) const {
    if (!cell::isColor(color) || scoreMultipliers.size() < std::size_t(color)) return 0;
    return scoreMultipliers[std::size_t(color - 1)];
}

// A region code packs colour, row and column: 174 in level 34 is colour 1 at row 7, column 4. An
// index outside the list gives 0.
int LevelsRepository::getColorForTargetRegion(int i) const {
    if (i < 0 || i >= getNumberOfTargetColorRegions()) return 0;
    return cell::regionColor(targetColorRegions[std::size_t(i)]);
}

int LevelsRepository::getRowForTargetRegion(int i) const {
    if (i < 0 || i >= getNumberOfTargetColorRegions()) return 0;
    return cell::regionRow(targetColorRegions[std::size_t(i)]);
}

int LevelsRepository::getColForTargetRegion(int i) const {
    if (i < 0 || i >= getNumberOfTargetColorRegions()) return 0;
    return cell::regionColumn(targetColorRegions[std::size_t(i)]);
}

// Searches by level number, since the table's numbers have a gap and cannot serve as indexes. A
// bad star index returns -1, a level without an entry 0.
int LevelsRepository::getScoreForStars(int forLevel, int star) const {
    if (star < 1 || star > 3) {
        platform::log::print("Wrong number for star index");
        return -1;
    }
    for (const StarScores& s : kStarTable) {
        if (s.level == forLevel) return star == 1 ? s.star1 : star == 2 ? s.star2 : s.star3;
    }
    return 0;
}

// Gives each colour a slice of the range as wide as its weight. With {6, 1, 1, 1} a draw of 0 to 5
// is colour 1, then 6, 7 and 8 are colours 2, 3 and 4. If the weights sum to zero, no slice
// matches and the result is 0.
int LevelsRepository::generateNewRandomBubbleColor() const {
    int r = drawModulo(weightSum);
    int total = 0;
    for (int k = 1; k <= int(colorWeights.size()) && k <= cell::kNumberOfColors; ++k) {
        int weight = colorWeights[std::size_t(k - 1)];
        if (r >= total && r < total + weight) return k;
        total += weight;
    }
    return 0;
}

// Redraws until the colour differs, which keeps the remaining colours equally likely. Each retry
// uses up another number of the board's stream.
int LevelsRepository::generateARandomColorExcept(int color) const {
    int drawn = 0;
    do {
        drawn = drawModulo(cell::kNumberOfColors) + 1;
    } while (drawn == color);
    return drawn;
}

int LevelsRepository::generateColorTileCode(int count, int color) const { return cell::colorTileCode(count, color); }

void LevelsRepository::addTargetColorRegion(int color, int row, int column) {
    targetColorRegions.push_back(cell::regionCode(color, row, column));
}

void LevelsRepository::zeroMatrix(std::vector<int>& matrix) const {
    matrix.assign(std::size_t(numberOfColumns * numberOfRows), cell::kEmpty);
}

// The tests rely on ascending order: level 20 fails the first two and gets f3.
std::string LevelsRepository::backgroundImageName() const {
    if (level <= 7) return "WorldBackground/f1.png";
    if (level <= 19) return "WorldBackground/f2.png";
    if (level <= 33) return "WorldBackground/f3.png";
    if (level <= 48) return "WorldBackground/f4.png";
    if (level <= 62) return "WorldBackground/f5.png";
    return "WorldBackground/f1.png";
}

int LevelsRepository::sumVector(const std::vector<int>& list) {
    int sum = 0;
    for (int v : list) sum += v;
    return sum;
}

std::vector<int> LevelsRepository::getCatalogueLevels() {
    std::vector<int> levels;
    for (const StarScores& s : kStarTable) levels.push_back(s.level);
    return levels;
}

// Keeps the sum in step with the weights; a stale smaller sum would starve the last colours, a
// larger one would let draws return 0.
void LevelsRepository::setColorWeights(const std::vector<int>& weights) {
    colorWeights = weights;
    weightSum = sumVector(colorWeights);
}

// Must precede layout, which writes into the matrix sized here. The end options hold the target
// score first, then the pearl count unless it is negative: level 20 gets {13000, 5}.
void LevelsRepository::setBoard(std::vector<int>& matrix, int columns, int rows, int moves, int endCondition,
                                int pearlsNeeded) {
    numberOfColumns = columns;
    numberOfRows = rows;
    allowedTouches = moves;
    levelEndCondition = endCondition;
    endConditionOptions.clear();
    endConditionOptions.push_back(scoreLevelsForStars[0]);
    if (pearlsNeeded >= 0) endConditionOptions.push_back(pearlsNeeded);
    zeroMatrix(matrix);
}

void LevelsRepository::layout(std::vector<int>& matrix, std::initializer_list<const char*> rowsText) {
    layoutRows(matrix, std::vector<std::string>(rowsText.begin(), rowsText.end()));
}

// Rows and columns count from 1. A short row or missing rows leave the remaining cells empty, as
// setBoard cleared them.
void LevelsRepository::layoutRows(std::vector<int>& matrix, const std::vector<std::string>& rowsText) {
    layoutText.insert(layoutText.end(), rowsText.begin(), rowsText.end());
    int row = 0;
    for (const std::string& text : rowsText) {
        ++row;
        // Surplus rows are logged and dropped, since writing them would run past the end of the
        // matrix.
        if (row > numberOfRows) {
            platform::log::print("Level %d layout has more than %d rows", level, numberOfRows);
            break;
        }
        std::istringstream in(text);
        std::string token;
        int column = 0;
        while (in >> token) {
            ++column;
            if (column > numberOfColumns) {
                platform::log::print("Level %d layout row %d has more than %d cells", level, row, numberOfColumns);
                break;
            }
            matrix[std::size_t(cell::matrixIndex(row, column, numberOfColumns))] = codeForToken(token);
        }
    }
}

// Tokens match as a whole, by length and characters. An "xk" token draws a random colour, so the
// same layout can give different boards, and the order of cells decides which draw each one gets.
int LevelsRepository::codeForToken(const std::string& token) const {
    if (token == ".") return cell::kEmpty;
    if (token == "#") return cell::kHole;
    if (token == "_") return cell::kOffBoard;
    if (token == "P") return cell::kPearl;
    if (token.size() == 1 && token[0] >= '1' && token[0] <= '4') return token[0] - '0';
    if (token.size() == 2 && token[0] == 'x' && token[1] >= '1' && token[1] <= '4') {
        return generateARandomColorExcept(token[1] - '0');
    }
    if (token.size() == 2 && token[0] == 'B' && token[1] >= '1' && token[1] <= '9') {
        return cell::timeBombCode(token[1] - '0');
    }
    // The token names the colour first, but colorTileCode takes the count first: "T3:5" passes 5,
    // then 3.
    if (token.size() == 4 && token[0] == 'T' && token[2] == ':' && token[1] >= '1' && token[1] <= '4' &&
        token[3] >= '1' && token[3] <= '9') {
        return cell::colorTileCode(token[3] - '0', token[1] - '0');
    }
    platform::log::print("Level %d layout: unknown cell \"%s\"", level, token.c_str());
    return cell::kEmpty;
}

// Keys are row times 100 plus column. Repeats are kept on purpose: {101, 105} with times 4 adds
// four entries for 101, then four for 105.
void LevelsRepository::lockCells(std::initializer_list<int> keys, int times, int lockLevel) {
    for (int key : keys) {
        for (int i = 0; i < times; ++i) lockedBubblesInitial.push_back(cell::lockEntry(lockLevel, key));
    }
}

// Both corners are included, with one entry per cell: (2, 1, 8, 1) adds 201 to 801, seven in all.
// Reversed corners add nothing.
void LevelsRepository::lockRect(int r1, int c1, int r2, int c2, int lockLevel) {
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) lockedBubblesInitial.push_back(cell::lockEntry(lockLevel, cell::cellKey(r, c)));
    }
}

// Codes are stored unchecked and in order, and that position is the index the region getters take.
void LevelsRepository::addRegions(std::initializer_list<int> codes) {
    for (int code : codes) targetColorRegions.push_back(code);
}
