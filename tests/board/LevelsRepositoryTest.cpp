/*
 * Checks the level catalogue and the random board generation of LevelsRepository against a text
 * table that holds one row per level. The table is parsed into Expected records; most tests then
 * seed the global random stream, generate a level and compare the returned matrix and the
 * repository's getters with the row. The repository and the stream are shared by all tests, so the
 * getters describe whichever level was set last, and a test must generate its level before reading
 * them. Boards are row-major with rows and columns counted from 1, and a single cell is named by
 * row * 100 + column. Tutorial swipes are replayed on generated boards by a small model made of
 * selection and popAndFall.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/CellCodes.h"
#include "board/LevelsRepository.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace {

// The level catalogue, one level per line: level | columns x rows | moves | end condition | pearls needed |
// star scores | colour weights | score multipliers | pearl plan (spots) | time-bomb plan (spots) |
// lock entries | target regions | tutorial moves-left values. "-" means none (or 1 1 1 1 for weights
// and multipliers).
const char* const kCatalogue = R"(
0 | 6x6 | 6 | 1 | - | 900/1200/1500 | - | - | - | - | - | - | 6 5 4 3
1 | 7x7 | 12 | 1 | - | 3500/5000/7000 | - | - | - | - | - | - | 12 11 10
2 | 7x8 | 15 | 1 | - | 5000/8000/10000 | - | - | - | - | - | - | -
3 | 7x7 | 17 | 1 | - | 6500/10000/13000 | - | - | - | - | - | - | -
4 | 8x8 | 22 | 1 | - | 10000/16000/19000 | - | 1 1 2 1 | - | - | - | - | 22
5 | 7x8 | 24 | 1 | - | 13000/18000/23000 | - | 1 1 1 3 | - | - | - | - | -
6 | 7x7 | 13 | 2 | 2 | 2000/4000/6000 | - | - | - | - | - | - | 13 12
7 | 8x8 | 4 | 2 | 3 | 9000/15000/19000 | - | 1 2 1 3 | 2 | - | - | - | -
8 | 7x7 | 35 | 1 | - | 14000/20000/24000 | - | 1 1 1 2 | - | - | 17 | - | 35
9 | 8x8 | 35 | 2 | 5 | 9000/15000/21000 | - | 1 3 1 1 | -2 | - | 38 | - | -
10 | 7x8 | 30 | 2 | 7 | 8000/13000/19000 | - | 1 2 1 2 | - | - | 14 | - | -
11 | 7x8 | 43 | 2 | 8 | 14000/20000/27000 | - | 1 3 1 1 | -2 | - | 30 | - | -
12 | 8x7 | 45 | 1 | - | 21000/30000/36000 | 1 3 1 2 | 4 1 2 1 | - | - | 96 | - | -
13 | 7x8 | 46 | 2 | 4 | 12000/20000/27000 | - | 2 1 1 1 | -1 (1 spot) | - | 20 | - | -
14 | 7x6 | 30 | 1 | - | 11000/13000/15000 | - | 1 1 1 2 | - | 4005 4010 4015 4020 4025 | - | - | 30
15 | 6x7 | 36 | 2 | 3 | 12000/21000/29000 | - | 1 1 4 1 | -1 | 5030 5020 5015 | - | - | -
16 | 7x8 | 52 | 2 | 6 | 15000/25000/33000 | - | 1 2 1 1 | -2 | 7020 7040 | 12 | - | -
17 | 8x8 | 38 | 2 | 4 | 12000/23000/31000 | - | 1 1 3 1 | -2 (2 spots) | 7018 7027 7036 | 8 | - | -
18 | 8x8 | 42 | 2 | 2 | 10000/19000/27000 | - | 2 1 1 1 | -2 (4 spots) | - | 28 | - | -
19 | 8x8 | 21 | 1 | - | 40000/45000/50000 | 1 7 7 1 | 3 1 1 2 | - | 4005 4010 4015 4020 | - | - | -
20 | 5x8 | 43 | 2 | 5 | 13000/20000/27000 | - | 1 2 1 1 | -1 (1 spot) | - | 23 | - | -
21 | 8x8 | 45 | 2 | 7 | 13000/20000/29000 | - | 1 1 2 1 | -2 | 7010 7020 7030 | 32 | - | -
22 | 8x8 | 38 | 2 | 5 | 14000/20000/29000 | - | 2 1 1 2 | -2 | -5001 | 40 | - | -
23 | 7x8 | 54 | 2 | 6 | 13000/20000/25000 | - | 1 2 1 1 | -2 | 7030 7020 | 56 | - | -
24 | 8x8 | 22 | 2 | 1 | 8000/13000/17000 | 6 1 1 1 | 1 1 2 2 | - | 4008 4016 (6 spots) | 18 | - | -
25 | 7x8 | 45 | 2 | 4 | 18000/30000/41000 | - | 1 3 1 1 | -1 | 5010 5020 5030 | 27 | - | -
26 | 8x8 | 48 | 2 | 8 | 15000/26000/37000 | - | - | -2 (4 spots) | 5018 5028 (4 spots) | 44 | - | -
27 | 8x8 | 11 | 2 | 2 | 3000/9000/14000 | 1 1 6 7 | 1 2 1 1 | - | 3008 | 2 | - | -
28 | 7x8 | 58 | 2 | 10 | 18000/27000/38000 | - | 1 1 3 1 | -2 (30 spots) | 4015 4020 4025 4030 | 46 | - | -
29 | 8x8 | 54 | 2 | 8 | 20000/28000/38000 | - | 1 1 3 1 | -2 (6 spots) | -8002 (6 spots) | 6 | - | -
30 | 8x8 | 59 | 2 | 10 | 19000/28000/40000 | - | 1 2 1 1 | -2 (4 spots) | 7020 7015 7010 (4 spots) | 104 | - | -
31 | 8x8 | 48 | 2 | 3 | 16000/26000/37000 | 5 1 5 1 | 1 1 1 2 | -1 (1 spot) | 5006 5012 5018 5024 5030 5036 (6 spots) | 5 | - | -
32 | 8x8 | 30 | 1 | - | 30000/45000/56000 | 3 1 1 3 | 1 4 3 1 | - | 4005 4010 4015 4020 4025 4030 (4 spots) | 18 | - | -
33 | 8x8 | 62 | 2 | 5 | 20000/34000/44000 | - | 2 1 1 1 | -2 (2 spots) | -8001 (6 spots) | 62 | - | -
34 | 8x8 | 5 | 3 | - | 600/900/1200 | - | 1 1 1 2 | - | - | - | 174 185 | 5 4
35 | 6x6 | 18 | 3 | - | 8000/14000/18000 | - | 1 3 2 1 | - | - | - | 461 463 465 | -
36 | 7x7 | 32 | 3 | - | 10000/16000/21000 | - | - | - | - | - | 362 372 364 374 366 376 | -
37 | 7x8 | 37 | 3 | - | 20000/25000/28000 | 2 2 2 1 | 2 1 2 1 | - | - | - | 481 482 483 484 485 486 487 | -
38 | 7x8 | 48 | 3 | - | 15000/24000/31000 | - | - | - | 5046 5044 (1 spot) | - | 483 185 482 186 473 175 | -
39 | 8x8 | 55 | 3 | - | 21000/25000/28000 | 2 1 1 1 | 1 1 2 1 | - | 6035 6045 | - | 482 483 484 485 486 487 374 275 373 276 | -
40 | 8x8 | 53 | 3 | - | 18000/30000/40000 | - | 1 1 1 2 | - | - | 60 | 155 264 376 483 156 263 377 482 | -
41 | 8x8 | 39 | 4 | 3 | 15000/20000/24000 | - | - | -1 (4 spots) | 7030 7020 | - | 161 267 162 268 171 277 172 278 | -
42 | 7x8 | 45 | 4 | 4 | 18000/26000/35000 | 2 2 1 2 | 2 1 1 1 | -1 | 5025 | - | 381 382 383 384 385 386 387 | -
43 | 8x8 | 60 | 4 | 4 | 20000/32000/41000 | 1 1 1 2 | - | -1 (4 spots) | 7040 | 14 | 173 283 174 284 175 285 176 286 | -
44 | 8x8 | 63 | 4 | 3 | 21000/31000/42000 | 1 1 3 1 | 1 3 1 1 | -1 (6 spots) | - | 28 | 481 188 482 187 483 186 | -
45 | 8x8 | 48 | 4 | 2 | 32000/45000/53000 | 1 4 1 1 | 1 1 1 2 | -1 (1 spot) | - | 3 | 388 178 | -
46 | 8x8 | 50 | 4 | 6 | 20000/30000/38000 | 1 1 1 4 | 3 1 1 1 | -2 (4 spots) | -6001 (4 spots) | 26 | 384 265 | -
47 | 8x8 | 38 | 3 | - | 14000/21000/29000 | 2 1 1 1 | 1 2 2 1 | - | - | - | 171 172 173 264 265 356 447 448 | -
48 | 7x8 | 19 | 4 | 3 | 5000/11000/16000 | - | 2 1 1 1 | - | - | 20 | 142 472 345 275 143 473 346 276 152 482 355 285 153 483 356 286 | -
49 | 7x8 | 40 | 1 | - | 12000/16000/18500 | - | 1 1 0 0 | - | - | - | - | -
50 | 8x8 | 40 | 1 | - | 18000/24000/28000 | 1 7 7 1 | 6 0 0 6 | - | - | 10 | - | -
51 | 6x7 | 50 | 1 | - | 20000/23000/25000 | 2 2 1 2 | 0 0 5 0 | - | - | - | - | -
52 | 7x8 | 44 | 3 | - | 14000/16000/17000 | 3 3 3 1 | 0 0 0 6 | - | - | - | 472 474 476 | -
53 | 7x7 | 56 | 4 | 5 | 17000/21000/24000 | - | 1 2 1 1 | -1 (3 spots) | -8001 | - | 472 374 176 | -
54 | 7x8 | 9 | 4 | 3 | 1800/2000/2200 | 40 40 1 40 | 0 0 2 0 | - | - | - | 342 346 354 | -
55 | 8x8 | 36 | 4 | 2 | 22000/30000/36000 | 7 1 8 1 | - | -1 (2 spots) | - | 6 | 285 474 | -
56 | 8x8 | 44 | 4 | 7 | 17000/22000/26000 | - | - | -2 (4 spots) | - | - | 282 283 487 486 | -
57 | 8x8 | 54 | 4 | 5 | 20000/26000/30000 | 1 2 2 1 | 1 1 1 2 | -1 | 7035 7020 7010 | 40 | 483 186 | -
58 | 8x8 | 54 | 4 | 3 | 17000/23000/27000 | - | 2 2 1 1 | -1 (3 spots) | 7027 7013 (2 spots) | 30 | 486 187 288 | -
59 | 8x8 | 9 | 3 | - | 3000/6000/8000 | 120 1 10 1 | 0 1 2 1 | - | - | - | 381 382 383 384 385 386 387 388 | -
60 | 8x8 | 31 | 3 | - | 9000/13000/16000 | - | 1 2 1 2 | - | 7010 (3 spots) | 60 | 381 282 483 184 | -
61 | 8x8 | 47 | 4 | 9 | 21000/32000/40000 | - | 2 1 3 1 | -2 (4 spots) | -9001 (4 spots) | - | 283 484 385 186 | -
62 | 7x7 | 15 | 5 | - | 5000/8000/10000 | 3 1 1 1 | - | - | - | - | - | -
63 | 6x6 | 32 | 5 | - | 9000/13000/16000 | - | 1 1 2 1 | - | 4020 4006 | - | - | -
64 | 5x8 | 38 | 5 | - | 10000/14500/16000 | 1 1 1 2 | - | - | - | - | - | -
65 | 7x8 | 43 | 6 | 8 | 10000/14500/16000 | - | - | -1 (5 spots) | - | - | - | -
66 | 8x8 | 51 | 5 | - | 13000/19500/24000 | - | - | - | - | - | - | -
67 | 8x8 | 67 | 6 | 5 | 15000/23500/31000 | - | 1 1 1 2 | -1 (6 spots) | - | 10 | - | -
68 | 8x8 | 45 | 6 | 4 | 18000/23000/27000 | - | 2 1 1 1 | -1 (5 spots) | - | - | - | -
69 | 8x8 | 34 | 7 | - | 17000/19500/21000 | 1 1 1 2 | 1 1 2 1 | - | - | - | 443 483 444 484 445 485 446 486 | -
70 | 7x8 | 52 | 5 | - | 15000/21000/26000 | - | 1 1 2 1 | - | 7020 7040 | - | - | -
71 | 7x8 | 43 | 6 | 3 | 26000/39000/47000 | 1 1 1 5 | 2 3 1 1 | -1 (4 spots) | - | - | - | -
72 | 8x8 | 41 | 4 | 4 | 9000/15000/20000 | - | - | -1 (4 spots) | - | 60 | 487 177 488 178 | -
73 | 8x8 | 48 | 5 | - | 15000/21000/24500 | - | - | - | 7020 7040 (4 spots) | - | - | -
74 | 5x8 | 51 | 6 | 4 | 14000/19000/22000 | - | - | -1 (1 spot) | -9001 (4 spots) | 10 | - | -
100 | 8x8 | 100 | 1 | - | 1000/2000/2500 | 5 1 1 1 | - | - | - | 2 | - | -
)";

// One parsed line of the catalogue.
struct Expected {
    // The defaults describe a row with nothing optional in it. The catalogue parser overwrites
    // them field by field, turning "-" into the neutral value that suits each field.
    int level = 0;
    int columns = 0, rows = 0, moves = 0, endCondition = 0;
    // -1 marks a level without a pearl goal. The tests use pearlsNeeded >= 0 as the test for such
    // a goal and check it against end conditions 2, 4 and 6.
    int pearlsNeeded = -1;
    std::vector<int> stars, weights, multipliers;
    std::vector<int> pearlPlan, bombPlan;
    // Only the number of priority spots is kept in the table. Which cells they are is checked
    // separately for a few levels, and for the rest only that they are distinct playable cells.
    int pearlSpots = 0, bombSpots = 0;
    // Counts lock entries, not locked cells. One cell may be entered many times: level 11 has 30
    // entries spread over three cells.
    int locks = 0;
    std::vector<int> regions, tutorial;
};

// Strips spaces only, not tabs or line ends. A string made only of spaces has no first non-space
// position, so it must return early, before the substring arithmetic uses that position.
std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Splits a field into integers and gives an empty list for "-". With '/' the field "900/1200/1500"
// becomes 900, 1200, 1500. Text that is not a number makes std::stoi throw, so a typing error in
// the table ends the test with an exception instead of yielding a wrong value.
std::vector<int> numbers(const std::string& field, char separator = ' ') {
    std::vector<int> out;
    std::string f = trim(field);
    if (f == "-") return out;
    std::stringstream in(f);
    std::string item;
    while (std::getline(in, item, separator)) {
        item = trim(item);
        // Doubled separators produce empty items, and std::stoi would throw on those, so they are
        // skipped.
        if (!item.empty()) out.push_back(std::stoi(item));
    }
    return out;
}

// A plan field such as "-2 (4 spots)" or "5046 5044 (1 spot)".
void plan(const std::string& field, std::vector<int>& entries, int& spots) {
    // Separates the plan entries from the optional spot count in brackets. "-2 (4 spots)" gives
    // entries {-2} and spots 4; "-" gives no entries and 0 spots.
    std::string f = trim(field);
    spots = 0;
    std::size_t paren = f.find('(');
    if (paren != std::string::npos) {
        // std::stoi stops at the first character that is not part of the number, so "4 spots)"
        // reads as 4, and both "spot" and "spots" are accepted.
        spots = std::stoi(f.substr(paren + 1));
        f = trim(f.substr(0, paren));
    }
    entries = numbers(f);
}

// Parses the whole table anew on each call, so callers get their own copy and no test can change
// the expectations of another.
std::vector<Expected> catalogue() {
    std::vector<Expected> out;
    std::stringstream in(kCatalogue);
    std::string line;
    while (std::getline(in, line)) {
        // The raw string opens with a line break, so its first line is empty and has to be skipped
        // rather than reported as a malformed row.
        if (trim(line).empty()) continue;
        std::vector<std::string> f;
        // Every row needs exactly twelve bars, giving thirteen cells. A field with no value must
        // still hold "-", because an empty cell would reach std::stoi or shift the meaning of the
        // row.
        std::stringstream cells(line);
        std::string c;
        while (std::getline(cells, c, '|')) f.push_back(trim(c));
        // Must be an EXPECT: the fatal ASSERT macros need a function that returns void. The
        // continue after it drops the malformed row, so f[0] to f[12] below exist for every row
        // that is parsed.
        EXPECT_EQ(13u, f.size()) << line;
        if (f.size() != 13) continue;
        Expected e;
        e.level = std::stoi(f[0]);
        // The size is written columns first: "7x8" is 7 columns and 8 rows.
        std::size_t x = f[1].find('x');
        e.columns = std::stoi(f[1].substr(0, x));
        e.rows = std::stoi(f[1].substr(x + 1));
        e.moves = std::stoi(f[2]);
        e.endCondition = std::stoi(f[3]);
        e.pearlsNeeded = f[4] == "-" ? -1 : std::stoi(f[4]);
        e.stars = numbers(f[5], '/');
        e.weights = f[6] == "-" ? std::vector<int>{1, 1, 1, 1} : numbers(f[6]);
        e.multipliers = f[7] == "-" ? std::vector<int>{1, 1, 1, 1} : numbers(f[7]);
        plan(f[8], e.pearlPlan, e.pearlSpots);
        plan(f[9], e.bombPlan, e.bombSpots);
        e.locks = f[10] == "-" ? 0 : std::stoi(f[10]);
        e.regions = numbers(f[11]);
        e.tutorial = numbers(f[12]);
        out.push_back(e);
    }
    return out;
}

// Returns the one shared repository. Level, colour weights and lists stay in it from one test to
// the next, so a test that depends on them has to set them itself.
LevelsRepository* repo() { return LevelsRepository::getInstance(); }

// Generates a level from a freshly seeded game stream.
std::vector<int> generate(int level, uint64_t seed = 1) {
    // Seeding comes before generation because the board's random bubbles are drawn from this
    // stream; the same level and seed then give the same board. The level must also be set before
    // the matrix is generated. Afterwards the repository still holds this level, which is why
    // callers can query repo() for its size, locks and regions.
    platform::Random::game().seed(seed);
    repo()->setLevel(level);
    std::vector<int> m;
    repo()->GenerateInitialMatrix(m);
    return m;
}

// Turns 1-based row and column into a row-major index: on a board 7 columns wide, row 2 column 3
// is (2 - 1) * 7 + 2 = 9. There is no bounds check, so callers verify coordinates that come from
// level data first.
int at(const std::vector<int>& m, int columns, int row, int column) {
    return m[std::size_t((row - 1) * columns + (column - 1))];
}

// Empty cells, bubbles, pearls and time bombs all count as playable here; only holes, off-board
// cells and colour tiles are ruled out.
bool isPlayable(int code) { return code != cell::kHole && code != cell::kOffBoard && !cell::isColorTile(code); }

// The codes a catalogue board may start with: no special bubbles, catalogue timers and pass counts.
bool isCatalogueCode(int code) {
    if (code == cell::kEmpty || code == cell::kHole || code == cell::kPearl || code == cell::kOffBoard) return true;
    if (code >= 1 && code <= 4) return true;
    // The timer and pass limits are those of the catalogue, which may be narrower than what the
    // cell helpers accept as a valid code.
    if (cell::isTimeBomb(code)) return cell::timeBombTimer(code) >= 2 && cell::timeBombTimer(code) <= 9;
    if (cell::isColorTile(code)) {
        return cell::isValidCode(code) && cell::colorTilePasses(code) >= 2 && cell::colorTilePasses(code) <= 7;
    }
    return false;
}

// The 76 rows are levels 0 to 74 plus level 100. Vectors compare element by element, so the
// repository must list its levels in the same order as the table.
TEST(LevelsCatalogue, TableHasEveryLevel) {
    std::vector<Expected> table = catalogue();
    ASSERT_EQ(76u, table.size());
    std::vector<int> levels;
    for (const Expected& e : table) levels.push_back(e.level);
    EXPECT_EQ(levels, LevelsRepository::getCatalogueLevels());
}

// Ties each row of the table to what the getters report. Generation has to run first, since the
// lists and star scores read here are those of the level just generated.
TEST(LevelsCatalogue, EveryLevelHasTheTableValues) {
    for (const Expected& e : catalogue()) {
        // Adds the level to every failure message raised inside this pass of the loop, which would
        // otherwise not say which row was wrong.
        SCOPED_TRACE(testing::Message() << "level " << e.level);
        std::vector<int> m = generate(e.level);
        LevelsRepository* r = repo();
        EXPECT_EQ(e.level, r->getLevel());
        EXPECT_EQ(e.columns, r->getNumberOfColumns());
        EXPECT_EQ(e.rows, r->getNumberOfRows());
        EXPECT_EQ(e.moves, r->getNumberOfAllowedTouches());
        EXPECT_EQ(e.endCondition, r->getLevelEndCondition());
        EXPECT_EQ(e.stars, r->getScoreLevelsForStars());
        // Star numbers run from 1 to 3 while the vector starts at 0, hence the shift by one.
        for (int star = 1; star <= 3; ++star) EXPECT_EQ(e.stars[std::size_t(star - 1)], r->getScoreForStars(e.level, star));

        std::vector<int> options = r->getLevelEndConditionOpts();
        // Fatal, because options[0] is read next. An ASSERT that fails in this loop ends the whole
        // test, so the levels after it are not checked in that run.
        ASSERT_FALSE(options.empty());
        // The first option is the score that ends the level, equal to the one-star score. Level
        // 100 is the exception: it asks for 100 although its first star needs 1000.
        EXPECT_EQ(e.level == 100 ? 100 : e.stars[0], options[0]);
        bool pearlGoal = e.endCondition == 2 || e.endCondition == 4 || e.endCondition == 6;
        // Guards the table itself: a pearl count must be given for end conditions 2, 4 and 6 and
        // for no others.
        EXPECT_EQ(pearlGoal, e.pearlsNeeded >= 0);
        if (pearlGoal) {
            ASSERT_EQ(2u, options.size());
            EXPECT_EQ(e.pearlsNeeded, options[1]);
        } else {
            // Level 12 carries an unused second option.
            EXPECT_EQ(e.level == 12 ? 2u : 1u, options.size());
        }

        EXPECT_EQ(e.weights, r->getColorWeights());
        EXPECT_EQ(e.weights[0] + e.weights[1] + e.weights[2] + e.weights[3], r->getWeightSum());
        EXPECT_EQ(e.multipliers, r->getScoreMultipliers());
        for (int color = 1; color <= 4; ++color) {
            EXPECT_EQ(e.multipliers[std::size_t(color - 1)], r->getScoreMultiplier(color));
        }
        EXPECT_EQ(e.pearlPlan, r->getPearlAddedDuringGame());
        EXPECT_EQ(std::size_t(e.pearlSpots), r->getPriorityPlacesForAddingPearls().size());
        EXPECT_EQ(e.bombPlan, r->getBombAddedDuringGame());
        EXPECT_EQ(std::size_t(e.bombSpots), r->getPriorityPlacesForAddingTimeBomb().size());
        // Compares the number of entries, so a cell locked several times counts several times.
        EXPECT_EQ(std::size_t(e.locks), r->getLockedBubblesInitial().size());
        EXPECT_EQ(e.regions, r->getTargetColorRegions());
        // Fatal, because the loop below uses the repository's count to index the table's list.
        ASSERT_EQ(int(e.regions.size()), r->getNumberOfTargetColorRegions());
        for (int i = 0; i < r->getNumberOfTargetColorRegions(); ++i) {
            int code = e.regions[std::size_t(i)];
            // A region code packs colour, row and column into one digit each: 461 is colour 4, row
            // 6, column 1. This leaves no room for a row or column above 9.
            EXPECT_EQ(code / 100, r->getColorForTargetRegion(i));
            EXPECT_EQ(code % 100 / 10, r->getRowForTargetRegion(i));
            EXPECT_EQ(code % 10, r->getColForTargetRegion(i));
        }
        EXPECT_EQ(e.tutorial, r->getTutorialMoves());
        EXPECT_EQ(std::size_t(e.columns * e.rows), m.size());
    }
}

// Checks rules that each level must keep whatever its contents: known cell codes, a sound board
// shape, goals that match the pieces present, and locks, spots and regions that lie on suitable
// cells.
TEST(LevelsCatalogue, EveryBoardIsWellFormed) {
    for (const Expected& e : catalogue()) {
        SCOPED_TRACE(testing::Message() << "level " << e.level);
        std::vector<int> m = generate(e.level);
        LevelsRepository* r = repo();
        ASSERT_EQ(std::size_t(e.columns * e.rows), m.size());
        const int C = e.columns, R = e.rows;

        int tiles = 0, pearls = 0, playable = 0;
        for (int row = 1; row <= R; ++row) {
            for (int col = 1; col <= C; ++col) {
                int code = at(m, C, row, col);
                EXPECT_TRUE(isCatalogueCode(code)) << "cell " << row << "," << col << " code " << code;
                if (cell::isColorTile(code)) ++tiles;
                if (code == cell::kPearl) {
                    ++pearls;
                    // Pearls start high up (level 6's lesson pearl is the one exception).
                    if (e.level != 6) {
                        // R / 2 rounds down, so on a board of 7 rows pearls may start in rows 1 to
                        // 3 only.
                        EXPECT_LE(row, R / 2) << "pearl at " << row << "," << col;
                    }
                }
                if (isPlayable(code)) ++playable;
            }
        }
        // More than half of the cells must be playable: a 7x7 board needs at least 25, since 49 /
        // 2 gives 24.
        EXPECT_GT(playable, C * R / 2);

        // Off-board cells only in unbroken runs at the foot of a column; every column keeps a bottom.
        for (int col = 1; col <= C; ++col) {
            // Starts afresh for each column. Once an off-board cell is met on the way down, every
            // lower cell of that column must be off-board too.
            bool offBoard = false;
            for (int row = 1; row <= R; ++row) {
                int code = at(m, C, row, col);
                if (code == cell::kOffBoard) offBoard = true;
                else EXPECT_FALSE(offBoard) << "column " << col << " row " << row << " under an off-board cell";
            }
            EXPECT_NE(cell::kOffBoard, at(m, C, 1, col)) << "column " << col;
        }

        // Tiles exactly on the tile goals; regions exactly on the region goals.
        bool tileGoal = e.endCondition >= 5;
        bool regionGoal = e.endCondition == 3 || e.endCondition == 4 || e.endCondition == 7;
        EXPECT_EQ(tileGoal, tiles > 0);
        EXPECT_EQ(regionGoal, !e.regions.empty());

        // A pearl level can bring its pearls out: enough pearls come, and every column's bottom lets them go.
        bool pearlGoal = e.pearlsNeeded >= 0;
        if (pearlGoal) {
            std::vector<int> plan = r->getPearlAddedDuringGame();
            // A plan that begins with a negative number is not a finite list of pearls to add, so
            // its length says nothing about the supply and the count below is skipped. Otherwise
            // each entry stands for one added pearl: level 7 needs 3 and has a plan of one entry,
            // so at least 2 must be on the starting board.
            bool keepsPearls = !plan.empty() && plan[0] < 0;
            if (!keepsPearls) {
                EXPECT_GE(pearls + int(plan.size()), e.pearlsNeeded);
            }
            for (int col = 1; col <= C; ++col) {
                // The exit of a column is its lowest cell that belongs to the board. The loop
                // climbs past the off-board run, and the test against row 1 keeps it from leaving
                // the matrix.
                int bottom = R;
                while (bottom > 1 && at(m, C, bottom, col) == cell::kOffBoard) --bottom;
                int code = at(m, C, bottom, col);
                EXPECT_TRUE(code != cell::kHole && !cell::isColorTile(code)) << "column " << col << " bottom " << code;
            }
        } else {
            EXPECT_EQ(0, pearls);
            EXPECT_TRUE(r->getPearlAddedDuringGame().empty());
        }

        // Lock entries name playable cells where a bubble can land; lock level 1, or 2 on the test level.
        for (int entry : r->getLockedBubblesInitial()) {
            int key = cell::lockEntryCell(entry);
            int row = cell::keyRow(key), col = cell::keyColumn(key);
            // Must be fatal and come before the lookup, because at() would read outside the vector
            // for a bad cell.
            ASSERT_TRUE(row >= 1 && row <= R && col >= 1 && col <= C) << entry;
            int code = at(m, C, row, col);
            EXPECT_TRUE(code == cell::kEmpty || (code >= 1 && code <= 4)) << "lock on " << key << " code " << code;
            EXPECT_EQ(e.level == 100 ? 2 : 1, cell::lockEntryLevel(entry)) << entry;
        }

        // Priority spots are distinct playable cells of the board.
        for (const std::vector<int>& spots : {r->getPriorityPlacesForAddingPearls(), r->getPriorityPlacesForAddingTimeBomb()}) {
            // A set drops duplicates, so equal sizes mean that no cell is listed twice.
            EXPECT_EQ(spots.size(), std::set<int>(spots.begin(), spots.end()).size());
            for (int key : spots) {
                int row = cell::keyRow(key), col = cell::keyColumn(key);
                ASSERT_TRUE(row >= 1 && row <= R && col >= 1 && col <= C) << key;
                EXPECT_TRUE(isPlayable(at(m, C, row, col))) << key;
            }
        }

        // Region cells start with a bubble of another colour, or (level 48) with their own colour under a
        // lock; level 34's lesson pops the blue bubble standing on 805 and drops another blue onto it.
        std::multiset<int> lockedCells;
        for (int entry : r->getLockedBubblesInitial()) lockedCells.insert(cell::lockEntryCell(entry));
        for (int code : e.regions) {
            // Unpacks the region, then rebuilds the cell name in the wider form used elsewhere:
            // region 185 is colour 1 at row 8, column 5, which is cell 805.
            int color = code / 100, row = code % 100 / 10, col = code % 10;
            ASSERT_TRUE(row >= 1 && row <= R && col >= 1 && col <= C) << code;
            int v = at(m, C, row, col);
            EXPECT_TRUE(v >= 1 && v <= 4) << "region " << code << " starts as " << v;
            bool ownColorAllowed = (e.level == 48 && lockedCells.count(row * 100 + col) > 0) ||
                                   (e.level == 34 && row * 100 + col == 805);
            if (e.level == 48) {
                EXPECT_EQ(color, v) << code;
            } else if (!ownColorAllowed) {
                EXPECT_NE(color, v) << "region " << code;
            }
        }
    }
}

// Shows that the stream is the only source of variation. It also shows that generating again
// rebuilds the lists instead of adding to them: level 11 must still have 30 lock entries, not 60
// or 90.
TEST(LevelsCatalogue, GenerationIsDeterministicAndOnlyRandomCellsVary) {
    for (int level : LevelsRepository::getCatalogueLevels()) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        std::vector<int> a = generate(level, 7);
        // Kept as copies, since the generations that follow refill the repository's own lists.
        std::vector<int> locks = repo()->getLockedBubblesInitial();
        std::vector<int> regions = repo()->getTargetColorRegions();
        std::vector<int> b = generate(level, 7);
        EXPECT_EQ(a, b);
        // A second generation without reseeding keeps every parameter; only bubbles drawn at random differ.
        std::vector<int> c;
        // The stream continues from where the last board left it, so random cells may now differ.
        // A difference is accepted only where both boards hold a plain bubble, codes 1 to 4;
        // holes, pearls, tiles and other fixed pieces must stay put.
        repo()->GenerateInitialMatrix(c);
        EXPECT_EQ(locks, repo()->getLockedBubblesInitial());
        EXPECT_EQ(regions, repo()->getTargetColorRegions());
        ASSERT_EQ(a.size(), c.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != c[i]) {
                EXPECT_TRUE(a[i] >= 1 && a[i] <= 4 && c[i] >= 1 && c[i] <= 4) << "cell index " << i;
            }
        }
    }
}

// Checks a board against a layout written with "xk" for any colour but k.
void expectLayout(const std::vector<int>& m, int columns, const std::vector<std::string>& rows) {
    // Every index computed below depends on this size check. A failed ASSERT leaves only this
    // helper, so the calling loop still goes on to the next seed or layout.
    ASSERT_EQ(m.size(), std::size_t(columns) * rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::stringstream in(rows[r]);
        std::string token;
        for (int c = 0; c < columns; ++c) {
            ASSERT_TRUE(bool(in >> token)) << "row " << r + 1;
            int code = m[r * std::size_t(columns) + std::size_t(c)];
            if (token[0] == 'x') {
                // The digit after x is the forbidden colour: "x3" accepts 1, 2 and 4. These cells
                // are drawn at random but limited, so no exact value can be given.
                int k = token[1] - '0';
                EXPECT_TRUE(code >= 1 && code <= 4 && code != k)
                    << "cell " << r + 1 << "," << c + 1 << " is " << code << ", wanted " << token;
            } else {
                EXPECT_EQ(std::stoi(token), code) << "cell " << r + 1 << "," << c + 1;
            }
        }
    }
}

// Compares whole boards under three seeds, so that a fixed cell cannot match by luck and a limited
// random cell is tried with several draws.
TEST(LevelsCatalogue, GivenLayoutsAreExact) {
    struct Layout {
        int level;
        int columns;
        std::vector<std::string> rows;
    };
    // The x cells protect something. In level 38 they lie on target regions: region 483 is colour
    // 4 at row 8, column 3, and that cell reads x4, so it does not start matched. In level 6 they
    // separate the bubbles of colour 3 in row 7, so that the lesson's swipe picks exactly three.
    const Layout layouts[] = {
        {0, 6, {"0 0 0 0 0 3", "0 0 0 0 0 x3", "0 0 0 0 0 x3", "0 0 0 0 4 3", "0 1 1 1 4 2", "0 0 0 0 4 3"}},
        {1, 7, {"10 0 0 0 0 0 10", "0 0 0 0 0 3 0", "0 0 0 0 0 4 0", "0 0 0 0 0 2 0", "0 4 3 4 4 4 1",
                "0 0 0 0 0 4 0", "0 0 0 0 0 x4 0"}},
        {6, 7, {"0 0 0 0 0 0 0", "0 0 13 0 0 0 0", "0 0 0 0 0 0 0", "0 0 0 0 0 0 0", "0 0 0 0 0 0 0",
                "0 0 0 0 13 0 0", "0 0 3 x3 3 x3 3"}},
        {29, 8, {"0 0 0 8014 8014 0 0 0", "0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0",
                 "0 10 10 10 10 10 10 0", "0 0 0 0 0 0 0 0", "0 10 10 10 10 10 10 0", "0 0 0 0 0 0 0 0"}},
        {38, 7, {"0 0 0 4014 0 0 0", "0 0 0 0 0 0 0", "0 0 0 0 0 0 0", "0 0 0 0 0 0 0", "0 0 0 0 0 0 0",
                 "0 0 0 0 0 0 0", "0 0 x4 0 x1 0 0", "0 x4 x4 0 x1 x1 0"}},
        {70, 7, {"20301 0 0 0 0 10 20301", "10 0 0 0 0 0 0", "20302 0 0 0 0 10 20302", "10 0 0 0 0 0 0",
                 "20303 0 0 0 0 10 20303", "10 0 0 0 0 0 0", "20304 0 0 0 0 10 20304", "10 0 0 0 0 0 0"}},
    };
    for (const Layout& l : layouts) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "level " << l.level << " seed " << seed);
            std::vector<int> m = generate(l.level, seed);
            expectLayout(m, l.columns, l.rows);
        }
    }

    // The loop above ends on another level, so each group of list checks generates its own level
    // first.
    generate(29);
    EXPECT_EQ((std::vector<int>{802, 803, 804, 805, 806, 807}), repo()->getLockedBubblesInitial());
    EXPECT_EQ((std::vector<int>{102, 103, 104, 105, 106, 107}), repo()->getPriorityPlacesForAddingPearls());
    EXPECT_EQ((std::vector<int>{102, 103, 104, 105, 106, 107}), repo()->getPriorityPlacesForAddingTimeBomb());

    generate(38);
    EXPECT_EQ((std::vector<int>{5046, 5044}), repo()->getBombAddedDuringGame());
    EXPECT_EQ((std::vector<int>{104}), repo()->getPriorityPlacesForAddingTimeBomb());

    generate(11);
    // Counts how often each entry occurs. Three cells with ten entries each give the 30 locks that
    // the table states for level 11.
    std::map<int, int> perCell;
    for (int entry : repo()->getLockedBubblesInitial()) ++perCell[entry];
    EXPECT_EQ((std::map<int, int>{{103, 10}, {104, 10}, {105, 10}}), perCell);

    generate(100);
    EXPECT_EQ(2u, repo()->getLockedBubblesInitial().size());
    for (int entry : repo()->getLockedBubblesInitial()) EXPECT_EQ(2, cell::lockEntryLevel(entry));
}

// The cells a swipe selects on a known board: bubbles of the start's colour along the direction,
// passing over anything but holes and off-board cells. Returns nothing if the path crosses an unknown cell.
std::vector<int> selection(const std::vector<int>& m, int columns, int rows, int key, int direction) {
    // Splits the cell name again: 502 is row 5, column 2. The start cell must lie on the board and
    // hold a plain bubble, because its raw code is then used as the colour to match.
    int row = key / 100, col = key % 100;
    int color = at(m, columns, row, col);
    // Directions index these steps: 1 is up, 2 down, 3 left and 4 right. Index 0 has no movement
    // and would never leave the start cell, so callers pass 1 to 4.
    const int dr[5] = {0, -1, 1, 0, 0}, dc[5] = {0, 0, 0, -1, 1};
    std::vector<int> out;
    while (row >= 1 && row <= rows && col >= 1 && col <= columns) {
        int code = at(m, columns, row, col);
        // Comes before the unknown-cell check, so a hole or off-board cell ends the path but keeps
        // what was collected so far, whatever number its code is.
        if (code == cell::kHole || code == cell::kOffBoard) break;
        // A code of 0 or below has no known colour, so the result cannot be predicted and the
        // whole selection is given up instead of returned in part.
        if (code <= 0) return {};
        // Bubbles of other colours are passed over without stopping. Going up from 606 in level 0
        // the path meets 3, 2, 3, two cells that are not 3, and 3, which gives 606, 406 and 106.
        if (cell::isBubble(code) && cell::bubbleColor(code) == color) out.push_back(row * 100 + col);
        row += dr[direction];
        col += dc[direction];
    }
    return out;
}

// Removes cells and lets the bubbles above fall; new cells from above are unknown (-1).
void popAndFall(std::vector<int>& m, int columns, int rows, const std::vector<int>& keys) {
    // 0 marks a gap only while this function works. Cells of unknown content must therefore
    // already be -1 when it is called, or they would be taken for gaps and filled.
    for (int key : keys) m[std::size_t((key / 100 - 1) * columns + key % 100 - 1)] = 0;
    for (int c = 1; c <= columns; ++c) {
        // Working from the bottom up settles each cell for good before the one above it. When 805
        // is popped, the bubble of 705 drops into it, 705 becomes the new gap, and the next step
        // fills that from higher up.
        for (int b = rows; b >= 1; --b) {
            int& target = m[std::size_t((b - 1) * columns + c - 1)];
            if (target != 0) continue;
            // Looks for the nearest movable piece above the gap and skips everything else, so
            // pieces fall past cells that cannot move.
            int e = b - 1;
            while (e >= 1 && !cell::isMovable(m[std::size_t((e - 1) * columns + c - 1)])) --e;
            if (e < 1) {
                // Nothing is left above, so a new bubble would enter here. Its colour is not
                // known, and -1 makes selection refuse paths that cross it.
                target = -1;
                continue;
            }
            int& source = m[std::size_t((e - 1) * columns + c - 1)];
            target = source;
            source = 0;
        }
    }
}

// The tutorial names fixed cells, so its swipes must select the same bubbles whatever the random
// cells hold. Each entry gives level, start cell, direction and the expected cells in path order;
// an empty result would mean that the path crosses a cell the layout leaves open.
TEST(LevelsCatalogue, LessonMovesAreValidOnTheirBoards) {
    struct Lesson {
        int level, start, direction;
        std::vector<int> selected;
    };
    const Lesson lessons[] = {
        {0, 502, 4, {502, 503, 504}}, {0, 405, 2, {405, 505, 605}},      {0, 606, 1, {606, 406, 106}},
        {1, 502, 4, {502, 504, 505, 506}}, {4, 504, 4, {504, 505, 506}}, {6, 703, 4, {703, 705, 707}},
        {8, 503, 4, {503, 504, 506}}, {34, 803, 4, {803, 805, 806}},
    };
    for (const Lesson& l : lessons) {
        for (uint64_t seed : {1u, 5u, 9u}) {
            SCOPED_TRACE(testing::Message() << "level " << l.level << " cell " << l.start << " seed " << seed);
            std::vector<int> m = generate(l.level, seed);
            EXPECT_EQ(l.selected, selection(m, repo()->getNumberOfColumns(), repo()->getNumberOfRows(), l.start,
                                            l.direction));
        }
    }

    // Level 6 points at the pearl in 605; level 14 at the time bomb in 203.
    std::vector<int> m6 = generate(6);
    EXPECT_EQ(cell::kPearl, at(m6, 7, 6, 5));
    std::vector<int> m14 = generate(14);
    EXPECT_TRUE(cell::isTimeBomb(at(m14, 7, 2, 3)));

    // Level 8: the start bubble is free, the two it unlocks arrive locked.
    generate(8);
    std::vector<int> locks = repo()->getLockedBubblesInitial();
    // The three counts depend on entries being plain cell names, as they are for lock level 1.
    // Exactly one entry each for 504 and 506 means a single lock on either bubble.
    EXPECT_EQ(0, std::count(locks.begin(), locks.end(), 503));
    EXPECT_EQ(1, std::count(locks.begin(), locks.end(), 504));
    EXPECT_EQ(1, std::count(locks.begin(), locks.end(), 506));
}

// Plays both moves of the level 34 lesson on the model board and checks that regions 174 and 185,
// colour 1 at cells 704 and 805, are matched at the end for every seed.
TEST(LevelsCatalogue, ColourMatchLessonFillsBothRegions) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::vector<int> m = generate(34, seed);
        const int C = 8, R = 8;
        // Random cells are occupied but unknown.
        std::replace(m.begin(), m.end(), 0, -1);
        EXPECT_NE(1, at(m, C, 7, 4));  // region 174 is not matched at the start
        std::vector<int> first = selection(m, C, R, 803, 4);
        ASSERT_EQ((std::vector<int>{803, 805, 806}), first);
        popAndFall(m, C, R, first);
        EXPECT_EQ(1, at(m, C, 8, 5));  // the blue bubble of 705 now stands on region 185
        EXPECT_NE(1, at(m, C, 7, 4));
        // This swipe runs on the board after the fall. The first move popped nothing in column 4,
        // so 704 still holds its starting bubble, and popping it lets a bubble of colour 1 drop
        // onto the region.
        std::vector<int> second = selection(m, C, R, 706, 3);
        ASSERT_EQ((std::vector<int>{706, 704, 703}), second);
        popAndFall(m, C, R, second);
        EXPECT_EQ(1, at(m, C, 7, 4));
        // The second move pops nothing in column 5, so the region filled by the first move has to
        // stay filled.
        EXPECT_EQ(1, at(m, C, 8, 5));
    }
}

TEST(LevelsCatalogue, EdgeCasesOfTheTable) {
    generate(0);
    EXPECT_EQ(6, repo()->getNumberOfAllowedTouches());
    EXPECT_EQ(900, repo()->getLevelEndConditionOpts()[0]);
    EXPECT_EQ((std::vector<int>{6, 5, 4, 3}), repo()->getTutorialMoves());

    generate(7);
    EXPECT_EQ(4, repo()->getNumberOfAllowedTouches());
    EXPECT_EQ(3, repo()->getLevelEndConditionOpts()[1]);
    EXPECT_EQ((std::vector<int>{2}), repo()->getPearlAddedDuringGame());

    generate(43);
    EXPECT_EQ((std::vector<int>{20000, 32000, 41000}), repo()->getScoreLevelsForStars());
    EXPECT_EQ((std::vector<int>{1, 1, 1, 2}), repo()->getColorWeights());

    generate(59);
    // Zero is a real multiplier in the table: the first colour of this level scores nothing,
    // although its weight of 120 out of 132 makes it by far the most frequent.
    EXPECT_EQ(0, repo()->getScoreMultiplier(1));
    EXPECT_EQ(132, repo()->getWeightSum());

    generate(100);
    EXPECT_EQ(100, repo()->getLevelEndConditionOpts()[0]);
    EXPECT_EQ((std::vector<int>{1000, 2000, 2500}), repo()->getScoreLevelsForStars());

    // Level 100 is still current and all its multipliers are 1, so a 0 here can only come from how
    // colours outside 1 to 4 are handled.
    for (int color : {0, 5, 13, -1}) EXPECT_EQ(0, repo()->getScoreMultiplier(color)) << color;
}

TEST(LevelsCatalogue, StarScoresOfAnyLevel) {
    platform::log::startCapture();
    EXPECT_EQ(-1, repo()->getScoreForStars(3, 0));
    EXPECT_EQ(-1, repo()->getScoreForStars(3, 4));
    // Both arguments are out of range. The answer is the -1 for a bad star number, not the 0 that
    // an unknown level gives, so the star error takes precedence.
    EXPECT_EQ(-1, repo()->getScoreForStars(999, 4));
    std::string log = platform::log::stopCapture();
    std::size_t count = 0;
    // Restarting one character past the last hit keeps the search from finding the same message
    // again. One message per bad call gives three.
    for (std::size_t p = log.find("Wrong number for star index"); p != std::string::npos;
         p = log.find("Wrong number for star index", p + 1)) {
        ++count;
    }
    EXPECT_EQ(3u, count);

    // These are the values just outside the catalogue: below 0, in the gap between 74 and 100, and
    // above 100. With a valid star number they give 0.
    for (int level : {-1, 75, 99, 101, 1000}) {
        for (int star = 1; star <= 3; ++star) EXPECT_EQ(0, repo()->getScoreForStars(level, star)) << level;
    }
    // Reading another level's stars leaves the generated level alone.
    generate(5);
    EXPECT_EQ(9000, repo()->getScoreForStars(7, 1));
    EXPECT_EQ(5, repo()->getLevel());
    EXPECT_EQ((std::vector<int>{13000, 18000, 23000}), repo()->getScoreLevelsForStars());
}

TEST(LevelsCatalogue, GenerationLogsItsSteps) {
    platform::log::startCapture();
    generate(0);
    std::string log = platform::log::stopCapture();
    const char* lines[] = {"\n\nStarted feeling the vector\n", "Star:0   score:900\n", "Star:1   score:1200\n",
                           "Star:2   score:1500\n", "\n\nFinished filling the vector\n"};
    // Each search starts at the previous hit, so the lines must appear in this order. A missing
    // line leaves the position as it was, and the remaining lines are still checked. The log
    // numbers stars from 0, unlike getScoreForStars.
    std::size_t last = 0;
    for (const char* line : lines) {
        std::size_t p = log.find(line, last);
        EXPECT_NE(std::string::npos, p) << line;
        if (p != std::string::npos) last = p;
    }
}

TEST(LevelsCatalogue, UnknownLevelKeepsTheBoardButResetsTheLists) {
    // Level 38 is generated first on purpose: the size, moves, end condition and its option of
    // 15000 expected below are left over from it. Level 80 is not in the catalogue and replaces
    // only the level number, while the lists, star scores and weights return to their defaults.
    generate(38);
    std::vector<int> m = generate(80);
    LevelsRepository* r = repo();
    EXPECT_EQ(80, r->getLevel());
    EXPECT_EQ(7, r->getNumberOfColumns());
    EXPECT_EQ(8, r->getNumberOfRows());
    EXPECT_EQ(48, r->getNumberOfAllowedTouches());
    EXPECT_EQ(3, r->getLevelEndCondition());
    EXPECT_EQ((std::vector<int>{15000}), r->getLevelEndConditionOpts());
    EXPECT_EQ((std::vector<int>{0, 0, 0}), r->getScoreLevelsForStars());
    EXPECT_TRUE(r->getBombAddedDuringGame().empty());
    EXPECT_TRUE(r->getPriorityPlacesForAddingTimeBomb().empty());
    EXPECT_EQ(0, r->getNumberOfTargetColorRegions());
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), r->getColorWeights());
    EXPECT_EQ(4, r->getWeightSum());
    // The matrix still has the size of the earlier board, 7 * 8 = 56.
    EXPECT_EQ(56u, m.size());
}

TEST(LevelsCatalogue, WeightedColourDrawFollowsTheWeights) {
    struct WeightCase {
        std::vector<int> weights;
        uint64_t seed;
    };
    const WeightCase cases[] = {
        {{120, 1, 10, 1}, 11}, {{3, 0, 1, 0}, 12}, {{1, 1, 1, 1}, 13}, {{40, 40, 1, 40}, 14}, {{0, 0, 0, 5}, 15},
    };
    const int draws = 10000;
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weights[0] << " " << c.weights[1] << " " << c.weights[2] << " "
                                        << c.weights[3]);
        // Sets the weights directly, without generating a level, and they remain in the shared
        // repository after the test.
        repo()->setColorWeights(c.weights);
        int sum = LevelsRepository::sumVector(c.weights);
        EXPECT_EQ(sum, repo()->getWeightSum());
        platform::Random::game().seed(c.seed);
        int counts[5] = {0, 0, 0, 0, 0};
        for (int i = 0; i < draws; ++i) {
            int color = repo()->generateNewRandomBubbleColor();
            // Fatal, because the colour is used as an index into counts, which has room for 0 to
            // 4.
            ASSERT_TRUE(color >= 1 && color <= 4) << color;
            ++counts[color];
        }
        for (int k = 1; k <= 4; ++k) {
            double p = double(c.weights[std::size_t(k - 1)]) / sum;
            // An exact comparison is fine here, since 0 divided by a positive sum is exactly 0. A
            // colour of weight 0 must not turn up even once, so no tolerance applies.
            if (p == 0.0) {
                EXPECT_EQ(0, counts[k]) << "colour " << k;
                continue;
            }
            double expected = p * draws;
            // The standard deviation of a binomial count. For weight 120 of 132 the expected count
            // is about 9091 with a deviation of about 29, so roughly 145 either way is allowed.
            // The extra 1 leaves room for rounding when p is 1 and the deviation is 0, as with
            // weights 0 0 0 5.
            double sigma = std::sqrt(draws * p * (1 - p));
            EXPECT_NEAR(expected, counts[k], 5 * sigma + 1) << "colour " << k;
        }
    }
    // Weights that cover no draw give no colour.
    repo()->setColorWeights({0, 0, 0, 0});
    EXPECT_EQ(0, repo()->generateNewRandomBubbleColor());
}

TEST(LevelsCatalogue, WeightedDrawWalksTheColoursInOrder) {
    // With weights 1 2 3 4 the draw r picks colour 1 for r = 0, 2 for 1..2, 3 for 3..5, 4 for 6..9:
    // replay the stream to know each r.
    repo()->setColorWeights({1, 2, 3, 4});
    platform::Random::game().seed(21);
    // A second generator with the same seed yields the same numbers without touching the game
    // stream. The two stay in step only while each colour draw takes exactly one number from the
    // stream, so this test also fixes that.
    platform::Random replay(21);
    for (int i = 0; i < 200; ++i) {
        // 10 is the sum of the weights 1, 2, 3 and 4; the remainder is then placed in the running
        // totals 1, 3, 6 and 10. A draw of 4 is not below 3 but is below 6, so it gives colour 3.
        long r = replay.next() % 10;
        int expected = r < 1 ? 1 : r < 3 ? 2 : r < 6 ? 3 : 4;
        EXPECT_EQ(expected, repo()->generateNewRandomBubbleColor()) << "draw " << r;
    }
}

// An exclusion of 0 matches no colour, so all four stay possible. Colour weights are not set here
// and an even spread is expected anyway, so this draw must not follow weights left behind by
// another test.
TEST(LevelsCatalogue, RandomColourExceptNeverGivesTheExcludedColour) {
    platform::Random::game().seed(3);
    for (int except = 0; except <= 4; ++except) {
        int counts[5] = {0, 0, 0, 0, 0};
        for (int i = 0; i < 4000; ++i) {
            int color = repo()->generateARandomColorExcept(except);
            ASSERT_TRUE(color >= 1 && color <= 4);
            ASSERT_NE(except, color);
            ++counts[color];
        }
        for (int k = 1; k <= 4; ++k) {
            if (k == except) continue;
            // Uniform over the remaining colours.
            double expected = except == 0 ? 1000.0 : 4000.0 / 3;
            // With 4000 draws the standard deviation is below 30, so a margin of 200 is wide
            // enough for chance but would still expose an uneven choice.
            EXPECT_NEAR(expected, counts[k], 200.0) << "except " << except << " colour " << k;
        }
    }
}

TEST(LevelsCatalogue, SmallHelpers) {
    LevelsRepository* r = repo();
    // In both examples the first argument counts ten thousands and the second is added to 300: 3
    // and 4 give 30000 + 300 + 4.
    EXPECT_EQ(30304, r->generateColorTileCode(3, 4));
    EXPECT_EQ(20301, r->generateColorTileCode(2, 1));
    EXPECT_EQ(0, LevelsRepository::sumVector({}));
    EXPECT_EQ(132, LevelsRepository::sumVector({120, 1, 10, 1}));
    EXPECT_EQ(-3, LevelsRepository::sumVector({-5, 2}));

    generate(35);
    // Level 35 starts with three regions, so the new one gets index 3. It is stored in the packed
    // form, with colour 2, row 5 and column 6 as 256.
    r->addTargetColorRegion(2, 5, 6);
    ASSERT_EQ(4, r->getNumberOfTargetColorRegions());
    EXPECT_EQ(256, r->getTargetColorRegions().back());
    EXPECT_EQ(2, r->getColorForTargetRegion(3));
    EXPECT_EQ(5, r->getRowForTargetRegion(3));
    EXPECT_EQ(6, r->getColForTargetRegion(3));
    // Index 4 is one past the end and -1 lies before the start; both give 0 rather than reading
    // outside the list.
    EXPECT_EQ(0, r->getColorForTargetRegion(4));
    EXPECT_EQ(0, r->getRowForTargetRegion(-1));

    std::vector<int> m(5, 7);
    // The matrix is resized as well as cleared. Five cells of 7 become 36 zeros because the
    // current level, 35, is 6x6, so the result depends on the level generated above.
    r->zeroMatrix(m);
    EXPECT_EQ(std::vector<int>(36, 0), m);
}

// The cases take the first and last level of each range, where an error of one would show: 0 to 7,
// 8 to 19, 20 to 33, 34 to 48, 49 to 62 and 63 to 74. The last range uses the first picture again,
// as does level 100.
TEST(LevelsCatalogue, BackgroundPictures) {
    struct BackgroundCase {
        int level;
        const char* picture;
    };
    const BackgroundCase cases[] = {
        {0, "WorldBackground/f1.png"},  {7, "WorldBackground/f1.png"},  {8, "WorldBackground/f2.png"},
        {19, "WorldBackground/f2.png"}, {20, "WorldBackground/f3.png"}, {33, "WorldBackground/f3.png"},
        {34, "WorldBackground/f4.png"}, {48, "WorldBackground/f4.png"}, {49, "WorldBackground/f5.png"},
        {62, "WorldBackground/f5.png"}, {63, "WorldBackground/f1.png"}, {74, "WorldBackground/f1.png"},
        {100, "WorldBackground/f1.png"},
    };
    for (const BackgroundCase& c : cases) {
        // Setting the level is enough here; the picture depends on the level number and no board
        // has to be generated.
        repo()->setLevel(c.level);
        EXPECT_EQ(c.picture, repo()->backgroundImageName()) << c.level;
    }
}

} // namespace
