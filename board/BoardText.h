#pragma once

#include <cstddef>
#include <string>

#include "board/BoardOverride.h"

// Boards written as text: one board row per line (row 1 first), cell codes separated by spaces or
// commas; a bubble code followed by "L" (or "L2") arrives locked at that lock level; '#' starts a comment.
namespace boardtext {

// Largest board the screen layout holds.
inline constexpr int kMaxColumns = 8;
inline constexpr int kMaxRows = 10;
// Largest board file read (a board is a few hundred bytes).
inline constexpr std::size_t kMaxFileBytes = 1u << 20;

// Parses a board; false with a message naming the line on a malformed text or an unsupported size.
bool parse(const std::string& text, BoardOverride& out, std::string& error);

} // namespace boardtext
