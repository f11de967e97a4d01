#pragma once

#include <cstdint>

#include "tools/sim/SimGame.h"

namespace sim {

// Settings of the goal-seeking bot.
struct StrongBotSettings {
    // Fewest candidate moves tried for real on a copy of the game each turn (short levels try more).
    int candidates = 4;
};

// Plays one game of a level with the goal-seeking bot: every turn it tries the most promising moves on
// forked copies of the running game, scores each resulting board for its goals (pearls brought down,
// tiles cleared, regions matched, then score) and makes the best one. Out of moves, it stops.
GameOutcome playStrongGame(Session& session, int level, uint64_t seed, const StrongBotSettings& settings = {});

// Value of the board the session stands on for the goals of its level (higher is better).
double evaluatePosition(const Session& session);

} // namespace sim
