/*
 * Pins down the integer encodings the board is built on: cell codes, cell keys, matrix indices,
 * target regions and lock entries, and the colours derived from them. Cell codes are checked
 * twice, once against a hand-written table of expected answers and once by building each type in
 * each colour and decoding it again. The other encodings are packed decimal digits or offsets,
 * tested mostly by packing known parts and unpacking the result. A changed digit position
 * therefore shows up here before it misreads a board.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/CellCodes.h"

namespace {

// What every derived test should say about one cell code.
struct CodeCase {
    int code;
    int selection;  // code % 100 as a selection sees it
    bool bubble;
    bool special;
    bool pearl;
    bool bomb;
    int timer;      // meaningful for bombs only
    bool tile;
    int tileColor;  // meaningful for tiles only
    int passes;     // meaningful for tiles only
    bool movable;
    bool valid;
};

// The last group of literal rows shows that the single tests do not imply validity. 6001 counts as
// a special bubble and 20401 as a colour tile, yet isValidCode refuses both, so a caller that
// needs a legal code has to ask for that separately.
std::vector<CodeCase> codeTable() {
    std::vector<CodeCase> t = {
        // code   sel  bub    spcl   pearl  bomb  timer tile  tcol pass  move   valid
        {0, 0, false, false, false, false, 0, false, 0, 0, false, true},
        {1, 1, true, false, false, false, 0, false, 0, 0, true, true},
        {2, 2, true, false, false, false, 0, false, 0, 0, true, true},
        {3, 3, true, false, false, false, 0, false, 0, 0, true, true},
        {4, 4, true, false, false, false, 0, false, 0, 0, true, true},
        {10, 10, false, false, false, false, 0, false, 0, 0, false, true},
        {13, 13, false, false, true, false, 0, false, 0, 0, true, true},
        {20, 20, false, false, false, false, 0, false, 0, 0, false, true},
        {1003, 3, true, true, false, false, 0, false, 0, 0, true, true},
        {3002, 2, true, true, false, false, 0, false, 0, 0, true, true},
        {5001, 1, true, true, false, false, 0, false, 0, 0, true, true},
        {4004, 4, true, true, false, false, 0, false, 0, 0, true, true},
        {2003, 3, true, true, false, false, 0, false, 0, 0, true, true},
        {20302, 2, false, false, false, false, 0, true, 2, 2, false, true},
        {20301, 1, false, false, false, false, 0, true, 1, 2, false, true},
        {30304, 4, false, false, false, false, 0, true, 4, 3, false, true},
        {70303, 3, false, false, false, false, 0, true, 3, 7, false, true},
        // Not codes the board may hold.
        {5, 5, false, false, false, false, 0, false, 0, 0, true, false},
        {1000, 0, false, true, false, false, 0, false, 0, 0, true, false},
        {6001, 1, true, true, false, false, 0, false, 0, 0, true, false},
        {14, 14, false, false, false, true, 0, false, 0, 0, true, false},
        {2013, 13, false, false, true, false, 0, false, 0, 0, true, false},
        {20305, 5, false, false, false, false, 0, true, 5, 2, false, false},
        {20401, 1, false, false, false, false, 0, true, 1, 2, false, false},
    };
    // Time bombs with every catalogue timer.
    for (int timer = 2; timer <= 9; ++timer) {
        // The timer sits in the thousands and the 14 stays below them, so timer 2 gives 2014.
        // Unlike the bare 14 above, these are valid codes.
        t.push_back({timer * 1000 + 14, 14, false, false, false, true, timer, false, 0, 0, true, true});
    }
    return t;
}

TEST(CellCodes, DerivedTestsOverTable) {
    for (const CodeCase& c : codeTable()) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.selection, cell::selectionColor(c.code));
        EXPECT_EQ(c.bubble, cell::isBubble(c.code));
        EXPECT_EQ(c.special, cell::isSpecialBubble(c.code));
        EXPECT_EQ(c.pearl, cell::isPearl(c.code));
        EXPECT_EQ(c.bomb, cell::isTimeBomb(c.code));
        if (c.bomb) {
            EXPECT_EQ(c.timer, cell::timeBombTimer(c.code));
        }
        EXPECT_EQ(c.tile, cell::isColorTile(c.code));
        // Colour and passes are asked for only when the code is a tile, because the zeros in the
        // other rows are placeholders and not promised answers.
        if (c.tile) {
            EXPECT_EQ(c.tileColor, cell::colorTileColor(c.code));
            EXPECT_EQ(c.passes, cell::colorTilePasses(c.code));
        }
        EXPECT_EQ(c.movable, cell::isMovable(c.code));
        EXPECT_EQ(c.valid, cell::isValidCode(c.code));
    }
}

// The type cannot be read off as the thousands digit plus one: 3002 has offset 3000, which belongs
// to type 5, and 5001 has offset 5000, which belongs to type 4.
TEST(CellCodes, EveryTypeOfEveryColour) {
    // type -> offset, as the board stores it (types 5 and 6 before 4).
    const int offsets[7] = {0, 0, 1000, 2000, 5000, 3000, 4000};
    for (int color = 1; color <= 4; ++color) {
        for (int type = cell::kPlain; type <= cell::kColorKiller; ++type) {
            SCOPED_TRACE(testing::Message() << "colour " << color << " type " << type);
            int code = cell::bubbleCode(color, type);
            EXPECT_EQ(color + offsets[type], code);
            EXPECT_EQ(offsets[type], cell::typeOffset(type));
            EXPECT_TRUE(cell::isBubble(code));
            EXPECT_EQ(type != cell::kPlain, cell::isSpecialBubble(code));
            EXPECT_EQ(color, cell::bubbleColor(code));
            EXPECT_EQ(color, cell::selectionColor(code));
            EXPECT_EQ(type, cell::bubbleTypeOfCode(code));
            EXPECT_TRUE(cell::isMovable(code));
            EXPECT_TRUE(cell::isValidCode(code));
            EXPECT_FALSE(cell::isColorTile(code));
            // A special bubble fails for all four colours, its own included, so this test is
            // narrower than comparing bubbleColor.
            for (int k = 1; k <= 4; ++k) {
                EXPECT_EQ(type == cell::kPlain && k == color, cell::isPlainBubbleOfColor(code, k));
            }
        }
    }
}

TEST(CellCodes, NamedExamples) {
    EXPECT_EQ(1003, cell::bubbleCode(3, cell::kHorizontalLine));
    EXPECT_EQ(3002, cell::bubbleCode(2, cell::kAreaBlast));
    EXPECT_EQ(5001, cell::bubbleCode(1, cell::kCross));
    EXPECT_EQ(3 * 10000 + 300 + 4, cell::colorTileCode(3, 4));
    EXPECT_EQ(4014, cell::timeBombCode(4));
    // A two-pass tile of colour 2 matches colour-2 selections but is no bubble.
    EXPECT_EQ(2, cell::selectionColor(20302));
    // A remainder by 1000 still carries the 300 of the tile marker. Only the remainder by 100
    // leaves the bare colour 2.
    EXPECT_EQ(302, 20302 % 1000);
    EXPECT_FALSE(cell::isBubble(20302));
    EXPECT_FALSE(cell::isPlainBubbleOfColor(20302, 2));
}

// Whatever the timer, the remainder by 100 is 14, outside the colours 1 to 4. Pearl, hole,
// off-board and empty give 13, 10, 20 and 0, which are no colours either.
TEST(CellCodes, TimeBombNeverMatchesASelection) {
    for (int timer = 1; timer <= 9; ++timer) {
        int code = cell::timeBombCode(timer);
        EXPECT_FALSE(cell::isColor(cell::selectionColor(code))) << code;
        EXPECT_FALSE(cell::isBubble(code)) << code;
        for (int k = 1; k <= 4; ++k) EXPECT_FALSE(cell::isPlainBubbleOfColor(code, k));
    }
    EXPECT_FALSE(cell::isColor(cell::selectionColor(cell::kPearl)));
    EXPECT_FALSE(cell::isColor(cell::selectionColor(cell::kHole)));
    EXPECT_FALSE(cell::isColor(cell::selectionColor(cell::kOffBoard)));
    EXPECT_FALSE(cell::isColor(cell::selectionColor(cell::kEmpty)));
}

// Board texts and the tables in these tests write the codes as plain numbers, so renumbering a
// constant would change what existing boards mean.
TEST(CellCodes, NamedConstants) {
    EXPECT_EQ(0, cell::kEmpty);
    EXPECT_EQ(10, cell::kHole);
    EXPECT_EQ(13, cell::kPearl);
    EXPECT_EQ(14, cell::kTimeBomb);
    EXPECT_EQ(20, cell::kOffBoard);
}

TEST(CellCodes, CellKeysAndMatrixIndex) {
    struct KeyCase {
        int row, column, key;
    };
    // The column takes the last two digits and the row everything above them, so row 10 still
    // decodes: 1007 / 100 is 10, remainder 7.
    const KeyCase keys[] = {{3, 4, 304}, {1, 1, 101}, {8, 8, 808}, {10, 7, 1007}, {6, 5, 605}};
    for (const KeyCase& k : keys) {
        EXPECT_EQ(k.key, cell::cellKey(k.row, k.column));
        EXPECT_EQ(k.row, cell::keyRow(k.key));
        EXPECT_EQ(k.column, cell::keyColumn(k.key));
    }
    // Rows and columns count from 1 but the matrix from 0, row after row: (8 - 1) * 7 + (7 - 1) =
    // 55.
    EXPECT_EQ(0, cell::matrixIndex(1, 1, 7));
    EXPECT_EQ(6, cell::matrixIndex(1, 7, 7));
    EXPECT_EQ(7, cell::matrixIndex(2, 1, 7));
    EXPECT_EQ(55, cell::matrixIndex(8, 7, 7));
    EXPECT_EQ(63, cell::matrixIndex(8, 8, 8));
}

TEST(CellCodes, TargetRegionCodes) {
    struct RegionCase {
        int code, color, row, column;
    };
    // Here colour, row and column have one decimal digit each, so 483 is colour 4, row 8, column
    // 3. Rows and columns above 9 do not fit, unlike in a cell key.
    const RegionCase regions[] = {{483, 4, 8, 3}, {185, 1, 8, 5}, {264, 2, 6, 4}, {399, 3, 9, 9}, {111, 1, 1, 1}};
    for (const RegionCase& r : regions) {
        EXPECT_EQ(r.code, cell::regionCode(r.color, r.row, r.column));
        EXPECT_EQ(r.color, cell::regionColor(r.code));
        EXPECT_EQ(r.row, cell::regionRow(r.code));
        EXPECT_EQ(r.column, cell::regionColumn(r.code));
    }
}

// Level 1 is the bare cell key and level 2 adds 1000, so 1404 splits into cell 404 and level 1404
// / 1000 + 1 = 2. This needs cell keys below 1000, which means rows up to 9.
TEST(CellCodes, LockEntries) {
    EXPECT_EQ(802, cell::lockEntry(1, 802));
    EXPECT_EQ(1404, cell::lockEntry(2, 404));
    EXPECT_EQ(404, cell::lockEntryCell(1404));
    EXPECT_EQ(2, cell::lockEntryLevel(1404));
    EXPECT_EQ(1, cell::lockEntryLevel(105));
    EXPECT_EQ(105, cell::lockEntryCell(105));
}

TEST(CellCodes, LaserTagsAndTints) {
    struct ColorCase {
        int color, tag;
        platform::Color3B tint;
    };
    // The tags do not follow the colour numbers: colour 1 has tag 2 and colour 4 has tag 1.
    // Anything that is no colour, such as 0 or the pearl's 13, falls back to tag 0 and black.
    const ColorCase colors[] = {
        {1, 2, {0, 0, 255}}, {2, 4, {0, 255, 0}}, {3, 3, {255, 0, 255}}, {4, 1, {255, 0, 0}}, {0, 0, {0, 0, 0}},
        {13, 0, {0, 0, 0}},
    };
    for (const ColorCase& c : colors) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(c.tag, cell::laserColorTag(c.color));
        EXPECT_EQ(c.tint, cell::colorTint(c.color));
    }
    EXPECT_EQ(platform::Color3B(0, 0, 150), cell::colorLabelOutline(1));
    EXPECT_EQ(platform::Color3B(150, 0, 0), cell::colorLabelOutline(4));
}

} // namespace
