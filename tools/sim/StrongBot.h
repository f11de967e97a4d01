#pragma once

#include <cstdint>

#include "tools/sim/SimGame.h"

namespace sim {

// Settings of the goal-seeking bot.
struct StrongBotSettings {
    // Fewest candidate moves tried for real on a copy of the game each turn (short levels try more).
    int candidates = 4;
    // Games played out from each candidate's board (0: judge the board itself). Each play-out draws its
    // own future refills and follows the bot's first guess, so it sees how the level is likely to end.
    int rollouts = 0;
};

// Plays one game of a level with the goal-seeking bot: every turn it tries the most promising moves on
// copies of the running rules value, scores each resulting board for its goals (pearls brought down,
// tiles cleared, regions matched, then score) and makes the best one. Out of moves, it stops.
GameOutcome playStrongGame(Session& session, int level, uint64_t seed, const StrongBotSettings& settings = {});

// Value of the board the session stands on for the goals of its level (higher is better).
double evaluatePosition(const Session& session);

} // namespace sim
