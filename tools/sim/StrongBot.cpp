// The goal-seeking bot: one-move look-ahead over the real rules, each candidate played on a copy of the rules value.

#include "tools/sim/StrongBot.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "board/CellCodes.h"
#include "platform/core/Log.h"

namespace sim {

namespace {

// Moves a game may make before it is counted as stuck.
constexpr int kMaxMoves = 2000;

// What the level asks for, read once at its start.
struct Goals {
    int target = 0;
    int star3 = 0;
    int pearlsNeeded = 0;
    bool pearls = false;
    bool tiles = false;
    std::vector<int> regions;
    // Score of one average move needed for the target: the unit the goal terms are counted in.
    double unit = 1;
};

Goals readGoals(const RulesEngine* k) {
    Goals g;
    const std::vector<int>& stars = k->starScores();
    const std::vector<int>& options = k->endOptions();
    g.target = options.empty() ? (stars.empty() ? 0 : stars[0]) : options[0];
    g.star3 = stars.size() >= 3 ? stars[2] : g.target;
    const int condition = int(k->endCondition());
    g.pearls = condition == 2 || condition == 4 || condition == 6;
    g.tiles = condition >= 5;
    g.pearlsNeeded = g.pearls && options.size() > 1 ? options[1] : 0;
    if (condition == 3 || condition == 4 || condition == 7)
        for (const TargetRegion& region : k->regions()) g.regions.push_back(region.code());
    const int moves = std::max(1, k->movesLeft());
    g.unit = std::max(100.0, double(std::max(g.target, 1)) / moves);
    return g;
}

// The cells a move's selection runs along: from the touched cell in its direction, as far as it selected.
std::vector<int> lineOf(const RulesEngine* k, const RulesEngine::MoveOption& m) {
    std::vector<int> cells;
    int dr = 0, dc = 0;
    switch (m.direction) {
    case GameKernel::kUp: dr = -1; break;
    case GameKernel::kDown: dr = 1; break;
    case GameKernel::kLeft: dc = -1; break;
    case GameKernel::kRight: dc = 1; break;
    default: break;
    }
    int r = m.row, c = m.column;
    for (int n = 0; n < m.bubbles + 2 && r >= 1 && r <= k->rows() && c >= 1 && c <= k->columns(); ++n) {
        cells.push_back(cell::cellKey(r, c));
        r += dr;
        c += dc;
    }
    return cells;
}

// A cheap guess of a move's worth, used to choose which moves are tried for real.
double quickValue(const RulesEngine* k, const Goals& g, const std::vector<int>& locked, const RulesEngine::MoveOption& m) {
    double v = m.score / g.unit;
    const int colour = cell::selectionColor(k->code(m.row, m.column));
    for (int key : lineOf(k, m)) {
        const int r = cell::keyRow(key), c = cell::keyColumn(key);
        const int code = k->code(r, c);
        if (g.tiles && cell::isColorTile(code) && cell::colorTileColor(code) == colour) v += 3;
        if (g.pearls) {
            for (int above = r - 1; above >= 1; --above)
                if (cell::isPearl(k->code(above, c))) {
                    v += 2;
                    break;
                }
        }
        for (int region : g.regions) {
            const int rr = cell::regionRow(region), rc = cell::regionColumn(region);
            if (rc != c || rr < r) continue;
            const int there = k->code(rr, rc);
            const bool matched = cell::isBubble(there) && there % 1000 == cell::regionColor(region) &&
                                 std::find(locked.begin(), locked.end(), cell::cellKey(rr, rc)) == locked.end();
            // Unmatched regions on or below the selection get new bubbles; matched ones are best left alone.
            if (rr == r) v += matched ? -1.0 : 1.5;
            else if (!matched) v += 0.5;
        }
    }
    return v;
}

double valueOf(const RulesEngine& rules, const Goals& g) {
    const RulesEngine* k = &rules;
    const double score = k->score();
    // A win is worth more than anything else; among wins, more stars, then moves to spare.
    if (k->isWon()) return 1e6 + k->stars() * 1e4 + k->movesLeft() * 10 + score / g.unit;
    double v = 0;
    // Score counts fully up to the target, half up to the three-star score, little beyond it.
    const double target = std::max(1, g.target);
    const double toTarget = std::min(score, target);
    const double toStar3 = std::clamp(score, target, std::max(target, double(g.star3))) - target;
    const double beyond = std::max(0.0, score - std::max(target, double(g.star3)));
    v += toTarget / g.unit + 0.5 * toStar3 / g.unit + 0.1 * beyond / g.unit;
    if (score >= target) v += 3;
    const int rows = k->rows(), columns = k->columns();
    const std::vector<int> locked = k->lockedCells();
    v -= 0.15 * double(locked.size());
    if (g.pearls) {
        const int left = std::max(0, g.pearlsNeeded - k->pearlsCollected());
        v -= 12.0 * left;
        // Pearls nearer the foot of their column are closer to being collected; a column with off-board
        // cells ends above the board's last row.
        if (left > 0)
            for (int c = 1; c <= columns; ++c) {
                int foot = rows;
                while (foot > 1 && k->code(foot, c) == cell::kOffBoard) --foot;
                bool pearlAbove = false;
                for (int r = 1; r <= foot; ++r) {
                    if (cell::isPearl(k->code(r, c))) {
                        const double depth = double(r) / foot;
                        v += 5.0 * depth * depth;
                        pearlAbove = true;
                    } else if (pearlAbove &&
                               std::find(locked.begin(), locked.end(), cell::cellKey(r, c)) != locked.end()) {
                        // A locked bubble under a pearl holds it up until it is unlocked and popped.
                        v -= 1.0;
                    }
                }
            }
    }
    if (g.tiles) {
        int passes = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                const int code = k->code(r, c);
                if (cell::isColorTile(code)) passes += cell::colorTilePasses(code);
            }
        v -= 5.0 * passes;
    }
    if (!g.regions.empty()) {
        const double n = double(g.regions.size());
        if (k->isRegionsMatched()) {
            v += 7.0 * n + 10;
        } else {
            int matched = 0;
            for (int region : g.regions) {
                const int r = cell::regionRow(region), c = cell::regionColumn(region);
                const int code = k->code(r, c);
                if (cell::isBubble(code) && code % 1000 == cell::regionColor(region) &&
                    std::find(locked.begin(), locked.end(), cell::cellKey(r, c)) == locked.end())
                    ++matched;
            }
            const double share = double(matched) / n;
            v += 3.0 * matched + 4.0 * n * share * share;
        }
    }
    // Out of moves without the win: every goal term above still ranks the losing lines.
    if (k->isGameOver()) v -= 1e5;
    return v;
}

// The best move by the cheap guess, sometimes one of the next two (so play-outs spread).
std::size_t guessMove(const RulesEngine& e, const Goals& g, const std::vector<RulesEngine::MoveOption>& moves, std::mt19937_64& rnd) {
    const std::vector<int> locked = e.lockedCells();
    std::vector<std::pair<double, std::size_t>> ranked;
    ranked.reserve(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) ranked.emplace_back(quickValue(&e, g, locked, moves[i]), i);
    const std::size_t top = std::min<std::size_t>(3, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + long(top), ranked.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::size_t r = rnd() % 4;
    return ranked[r < 2 ? 0 : std::min(top - 1, r - 1)].second;
}

// Plays a board out to the level's end with its own future refills; the value of where it ends.
double playOut(RulesEngine e, const Goals& g, uint64_t seed) {
    e.random().seed(seed);
    std::mt19937_64 rnd(seed);
    for (int n = 0; n < kMaxMoves && e.isWaitingForMove(); ++n) {
        const std::vector<RulesEngine::MoveOption> moves = e.listPossibleMoves();
        if (moves.empty()) break;
        const RulesEngine::MoveOption& m = moves[guessMove(e, g, moves, rnd)];
        if (!e.playMove(m.row, m.column, ::Direction(m.direction))) break;
    }
    return valueOf(e, g);
}

} // namespace

double evaluatePosition(const Session& session) { return valueOf(session.rules(), readGoals(&session.rules())); }

GameOutcome playStrongGame(Session& session, int level, uint64_t seed, const StrongBotSettings& settings) {
    session.start(level, seed, nullptr);
    int made = 0;
    Goals goals = readGoals(&session.rules());
    // Short levels are worth a wider look at every move: about the same work as a long level.
    const int startMoves = std::max(1, session.rules().movesLeft());
    const int candidates = std::max(std::max(1, settings.candidates), std::min(12, 160 / startMoves));
    std::fflush(nullptr);
    for (int n = 0; n < kMaxMoves && !session.ended(); ++n) {
        if (!session.readyForInput()) {
            if (!session.settle()) break;
            continue;
        }
        // A lesson up: the player does what it asks before anything else.
        if (session.followLesson(made)) continue;
        const RulesEngine* k = &session.rules();
        std::vector<RulesEngine::MoveOption> moves = k->listPossibleMoves();
        if (moves.empty()) break;
        std::vector<std::pair<double, std::size_t>> ranked;
        ranked.reserve(moves.size());
        const std::vector<int> locked = k->lockedCells();
        for (std::size_t i = 0; i < moves.size(); ++i) ranked.emplace_back(quickValue(k, goals, locked, moves[i]), i);
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const std::size_t tried = std::min(ranked.size(), std::size_t(candidates));
        std::size_t pick = ranked[0].second;
        if (tried > 1) {
            // Each candidate is played to its settled board on a copy of the rules.
            double best = -1e300;
            for (std::size_t i = 0; i < tried; ++i) {
                const RulesEngine::MoveOption m = moves[ranked[i].second];
                RulesEngine copy = *k;
                double v = -1e200;
                if (copy.playMove(m.row, m.column, ::Direction(m.direction))) {
                    if (settings.rollouts > 0 && copy.isWaitingForMove()) {
                        double sum = 0;
                        for (int r = 0; r < settings.rollouts; ++r)
                            sum += playOut(copy, goals, seed * 1000003u + uint64_t(made) * 7919u + uint64_t(i) * 131u + uint64_t(r));
                        v = sum / settings.rollouts;
                    } else {
                        v = valueOf(copy, goals);
                    }
                }
                if (v > best) {
                    best = v;
                    pick = ranked[i].second;
                }
            }
        }
        if (session.buySpecialBefore(moves[pick].row, moves[pick].column)) continue;
        platform::log::print("bot move %d: %d %d %d of %zu (tried %zu, first guess %d %d %d)", made, moves[pick].row,
                             moves[pick].column, moves[pick].direction, moves.size(), tried, moves[ranked[0].second].row,
                             moves[ranked[0].second].column, moves[ranked[0].second].direction);
        const bool started = session.swipe(moves[pick].row, moves[pick].column, moves[pick].direction);
        ++made;
        session.traceMove(session.traceGame, made, moves[pick].row, moves[pick].column, moves[pick].direction, started);
        if (session.traceOut) std::fflush(session.traceOut);
    }
    GameOutcome out = session.outcome();
    out.moves = made;
    return out;
}

} // namespace sim
