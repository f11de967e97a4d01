#pragma once

#include "board/CellCodes.h"

// What the special-bubble shop sells: its prices and the levels it opens on.
namespace specialshop {

// Level index on which the shop first shows, free of charge (the level that teaches it).
inline constexpr int kFreeLevel = 7;
// First level index on which the shop charges its prices.
inline constexpr int kFirstChargedLevel = 8;

// Coins a special bubble of a type costs (0 for a type the shop does not sell).
constexpr int priceOf(int type) {
    switch (type) {
    case cell::kHorizontalLine:
    case cell::kVerticalLine: return 120;
    case cell::kCross:
    case cell::kColorKiller: return 180;
    case cell::kAreaBlast: return 60;
    default: return 0;
    }
}

} // namespace specialshop
