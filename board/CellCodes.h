#pragma once

#include "platform/core/Math.h"

// The integer codes that fill the board matrix, and every test the game makes on them.
// Rows and columns count from 1; row 1 is the top row.
namespace cell {

// An empty cell, refilled with a new random bubble.
inline constexpr int kEmpty = 0;
// A hole: not part of the playing area; selections stop at it, pieces fall through it.
inline constexpr int kHole = 10;
// A pearl.
inline constexpr int kPearl = 13;
// The kind of a time bomb (code modulo 1000); the full code is timer * 1000 + 14.
inline constexpr int kTimeBomb = 14;
// A cell below the foot of a column, outside the board.
inline constexpr int kOffBoard = 20;
// The part of a colour tile's code that keeps it out of the bubble range.
inline constexpr int kColorTileBase = 300;
// Number of bubble colours (1 blue, 2 green, 3 purple, 4 red).
inline constexpr int kNumberOfColors = 4;

// Bubble colours.
enum Color { kBlue = 1, kGreen = 2, kPurple = 3, kRed = 4 };

// Bubble types; their code offsets are not in type order (see typeOffset).
enum BubbleType {
    kPlain = 1,
    kHorizontalLine = 2,
    kVerticalLine = 3,
    kCross = 4,
    kAreaBlast = 5,
    kColorKiller = 6,
};

// True for the four bubble colours 1 to 4.
constexpr bool isColor(int color) { return color >= 1 && color <= kNumberOfColors; }

// The colour a selection sees in a cell: 1..4 for bubbles and colour tiles, anything else otherwise.
constexpr int selectionColor(int code) { return code % 100; }

// A plain or special bubble.
constexpr bool isBubble(int code) { return isColor(code % 1000); }

// A special bubble (any type but plain).
constexpr bool isSpecialBubble(int code) { return code > 999 && code % 1000 <= 4; }

// A plain bubble of exactly this colour.
constexpr bool isPlainBubbleOfColor(int code, int color) { return code == color; }

// The colour of a bubble's code (plain or special).
constexpr int bubbleColor(int code) { return code % 1000; }

// A pearl.
constexpr bool isPearl(int code) { return code % 1000 == kPearl; }

// A time bomb.
constexpr bool isTimeBomb(int code) { return code % 1000 == kTimeBomb; }

// The moves shown on a time bomb's clock.
constexpr int timeBombTimer(int code) { return code / 1000; }

// The code of a time bomb with this timer.
constexpr int timeBombCode(int timer) { return timer * 1000 + kTimeBomb; }

// A colour tile.
constexpr bool isColorTile(int code) { return code > 9999; }

// The colour of a colour tile.
constexpr int colorTileColor(int code) { return code % 10; }

// The passes a colour tile still needs.
constexpr int colorTilePasses(int code) { return code / 10000; }

// The code of a colour tile of this colour needing this many passes.
constexpr int colorTileCode(int count, int color) { return count * 10000 + kColorTileBase + color; }

// Moved by gravity: bubbles, pearls and time bombs (never holes, tiles or off-board cells).
constexpr bool isMovable(int code) { return code != kEmpty && code != kHole && code != kOffBoard && code <= 9999; }

// The code offset of a bubble type (0 for plain and for unknown types).
constexpr int typeOffset(int type) {
    switch (type) {
    case kHorizontalLine: return 1000;
    case kVerticalLine: return 2000;
    case kAreaBlast: return 3000;
    case kColorKiller: return 4000;
    case kCross: return 5000;
    default: return 0;
    }
}

// The code of a bubble of this colour and type.
constexpr int bubbleCode(int color, int type) { return color + typeOffset(type); }

// The bubble type of a bubble's code (1 for plain).
constexpr int bubbleTypeOfCode(int code) {
    switch (code / 1000) {
    case 1: return kHorizontalLine;
    case 2: return kVerticalLine;
    case 3: return kAreaBlast;
    case 4: return kColorKiller;
    case 5: return kCross;
    default: return kPlain;
    }
}

// A code the board may hold: empty, bubbles of every type, hole, pearl, time bomb, off-board, colour tile.
constexpr bool isValidCode(int code) {
    if (code == kEmpty || code == kHole || code == kPearl || code == kOffBoard) return true;
    if (isTimeBomb(code)) return code >= timeBombCode(1) && code <= timeBombCode(9);
    if (code >= 1 && code <= 5999) return isBubble(code);
    if (code > 9999 && code < 100000) return code % 10000 / 10 == kColorTileBase / 10 && isColor(colorTileColor(code));
    return false;
}

// The cell key naming a cell in lists: row * 100 + column (0 means no cell).
constexpr int cellKey(int row, int column) { return row * 100 + column; }

// The row of a cell key.
constexpr int keyRow(int key) { return key / 100; }

// The column of a cell key.
constexpr int keyColumn(int key) { return key % 100; }

// Index of a cell in a matrix stored row by row.
constexpr int matrixIndex(int row, int column, int columns) { return (row - 1) * columns + (column - 1); }

// The code of a colour-match target region: colour * 100 + row * 10 + column.
constexpr int regionCode(int color, int row, int column) { return color * 100 + row * 10 + column; }

// The colour of a target region.
constexpr int regionColor(int code) { return code / 100; }

// The row of a target region.
constexpr int regionRow(int code) { return code % 100 / 10; }

// The column of a target region.
constexpr int regionColumn(int code) { return code % 10; }

// A lock entry: (lock level - 1) * 1000 + cell key.
constexpr int lockEntry(int lockLevel, int key) { return (lockLevel - 1) * 1000 + key; }

// The cell key a lock entry names.
constexpr int lockEntryCell(int entry) { return entry % 1000; }

// The lock level a lock entry gives.
constexpr int lockEntryLevel(int entry) { return entry / 1000 + 1; }

// The laser colour tag the scene uses for a bubble colour (0 for other values).
constexpr int laserColorTag(int color) {
    switch (color) {
    case kBlue: return 2;
    case kGreen: return 4;
    case kPurple: return 3;
    case kRed: return 1;
    default: return 0;
    }
}

// The tint of a bubble colour (black for other values).
constexpr platform::Color3B colorTint(int color) {
    switch (color) {
    case kBlue: return {0, 0, 255};
    case kGreen: return {0, 255, 0};
    case kPurple: return {255, 0, 255};
    case kRed: return {255, 0, 0};
    default: return {0, 0, 0};
    }
}

// The darker shade outlining a bubble's multiplier label (black for other values).
constexpr platform::Color3B colorLabelOutline(int color) {
    switch (color) {
    case kBlue: return {0, 0, 150};
    case kGreen: return {0, 150, 0};
    case kPurple: return {150, 0, 150};
    case kRed: return {150, 0, 0};
    default: return {0, 0, 0};
    }
}

} // namespace cell
