// The goal-seeking bot: one-move look-ahead over the real game, each candidate played on a forked copy.

#include "tools/sim/StrongBot.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/CellCodes.h"
#include "board/LevelsRepository.h"
#include "platform/core/Log.h"
#include "scene/ColorTile.h"

namespace sim {

namespace {

// Moves a game may make before it is counted as stuck.
constexpr int kMaxMoves = 2000;
// Seconds of virtual time per frame in the forked look-ahead copies.
constexpr float kLookAheadStep = 0.1f;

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

Goals readGoals(const GameKernel* k) {
    Goals g;
    const std::vector<int>& stars = k->getStarScores();
    const std::vector<int>& options = k->getEndOptions();
    g.target = options.empty() ? (stars.empty() ? 0 : stars[0]) : options[0];
    g.star3 = stars.size() >= 3 ? stars[2] : g.target;
    const int condition = k->getEndCondition();
    g.pearls = condition == 2 || condition == 4 || condition == 6;
    g.tiles = condition >= 5;
    g.pearlsNeeded = g.pearls && options.size() > 1 ? options[1] : 0;
    if (condition == 3 || condition == 4 || condition == 7) g.regions = LevelsRepository::getInstance()->getTargetColorRegions();
    const int moves = std::max(1, k->getNumberOfAllowedTouchesLeft());
    g.unit = std::max(100.0, double(std::max(g.target, 1)) / moves);
    return g;
}

// The cells a move's selection runs along: from the touched cell in its direction, as far as it selected.
std::vector<int> lineOf(const GameKernel* k, const GameKernel::MoveOption& m) {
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
    for (int n = 0; n < m.bubbles + 2 && r >= 1 && r <= k->getRows() && c >= 1 && c <= k->getColumns(); ++n) {
        cells.push_back(cell::cellKey(r, c));
        r += dr;
        c += dc;
    }
    return cells;
}

// A cheap guess of a move's worth, used to choose which moves are tried for real.
double quickValue(const GameKernel* k, const Goals& g, const std::vector<int>& locked, const GameKernel::MoveOption& m) {
    double v = m.score / g.unit;
    const int colour = cell::selectionColor(k->codeAt(m.row, m.column));
    for (int key : lineOf(k, m)) {
        const int r = cell::keyRow(key), c = cell::keyColumn(key);
        const int code = k->codeAt(r, c);
        if (g.tiles && cell::isColorTile(code) && cell::colorTileColor(code) == colour) v += 3;
        if (g.pearls) {
            for (int above = r - 1; above >= 1; --above)
                if (cell::isPearl(k->codeAt(above, c))) {
                    v += 2;
                    break;
                }
        }
        for (int region : g.regions) {
            const int rr = cell::regionRow(region), rc = cell::regionColumn(region);
            if (rc != c || rr < r) continue;
            const int there = k->codeAt(rr, rc);
            const bool matched = cell::isBubble(there) && there % 1000 == cell::regionColor(region) &&
                                 std::find(locked.begin(), locked.end(), cell::cellKey(rr, rc)) == locked.end();
            // Unmatched regions on or below the selection get new bubbles; matched ones are best left alone.
            if (rr == r) v += matched ? -1.0 : 1.5;
            else if (!matched) v += 0.5;
        }
    }
    return v;
}

// Runs fn in a forked copy of this process and returns the number it writes back (or fallback).
template <typename Fn>
pid_t forkEvaluation(Fn fn, int& readEnd) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        const double v = fn();
        ssize_t written = write(fds[1], &v, sizeof v);
        _exit(written == ssize_t(sizeof v) ? 0 : 1);
    }
    close(fds[1]);
    readEnd = fds[0];
    return pid;
}

double collect(pid_t pid, int fd, double fallback) {
    double v = fallback;
    std::size_t got = 0;
    char* p = reinterpret_cast<char*>(&v);
    while (got < sizeof v) {
        ssize_t n = read(fd, p + got, sizeof v - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == sizeof v ? v : fallback;
}

double valueOf(const Session& session, const Goals& g) {
    const GameKernel* k = session.kernel();
    const double score = k->currentScore();
    // A win is worth more than anything else; among wins, more stars, then moves to spare.
    if (k->isWon()) return 1e6 + session.stars() * 1e4 + k->getNumberOfAllowedTouchesLeft() * 10 + score / g.unit;
    double v = 0;
    // Score counts fully up to the target, half up to the three-star score, little beyond it.
    const double target = std::max(1, g.target);
    const double toTarget = std::min(score, target);
    const double toStar3 = std::clamp(score, target, std::max(target, double(g.star3))) - target;
    const double beyond = std::max(0.0, score - std::max(target, double(g.star3)));
    v += toTarget / g.unit + 0.5 * toStar3 / g.unit + 0.1 * beyond / g.unit;
    if (score >= target) v += 3;
    const int rows = k->getRows(), columns = k->getColumns();
    const std::vector<int> locked = k->lockedCells();
    v -= 0.15 * double(locked.size());
    if (g.pearls) {
        const int left = std::max(0, g.pearlsNeeded - k->getPearlsCollected());
        v -= 12.0 * left;
        // Pearls nearer the foot of their column are closer to being collected; a column with off-board
        // cells ends above the board's last row.
        if (left > 0)
            for (int c = 1; c <= columns; ++c) {
                int foot = rows;
                while (foot > 1 && k->codeAt(foot, c) == cell::kOffBoard) --foot;
                bool pearlAbove = false;
                for (int r = 1; r <= foot; ++r) {
                    if (cell::isPearl(k->codeAt(r, c))) {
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
                const int code = k->codeAt(r, c);
                if (!cell::isColorTile(code)) continue;
                // A pass counts the tile piece down; its cell code keeps the starting count.
                const auto* tile = dynamic_cast<const ColorTile*>(k->GetBubbleFromMatrix(r, c));
                passes += tile ? tile->getNumberOfMovesLeft() : cell::colorTilePasses(code);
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
                const int code = k->codeAt(r, c);
                if (cell::isBubble(code) && code % 1000 == cell::regionColor(region) &&
                    std::find(locked.begin(), locked.end(), cell::cellKey(r, c)) == locked.end())
                    ++matched;
            }
            const double share = double(matched) / n;
            v += 3.0 * matched + 4.0 * n * share * share;
        }
    }
    // Out of moves without the win: every goal term above still ranks the losing lines.
    if (session.ended()) v -= 1e5;
    return v;
}

} // namespace

double evaluatePosition(const Session& session) { return valueOf(session, readGoals(session.kernel())); }

GameOutcome playStrongGame(Session& session, int level, uint64_t seed, const StrongBotSettings& settings) {
    session.start(level, seed, nullptr);
    int made = 0;
    Goals goals = readGoals(session.kernel());
    // Short levels are worth a wider look at every move: about the same work as a long level.
    const int startMoves = std::max(1, session.kernel()->getNumberOfAllowedTouchesLeft());
    const int candidates = std::max(std::max(1, settings.candidates), std::min(12, 160 / startMoves));
    std::fflush(nullptr);
    for (int n = 0; n < kMaxMoves && !session.ended(); ++n) {
        GameKernel* k = session.kernel();
        if (!k->isReadyForInput()) {
            if (!session.settle()) break;
            continue;
        }
        std::vector<GameKernel::MoveOption> moves = k->listPossibleMoves();
        if (moves.empty()) break;
        std::vector<std::pair<double, std::size_t>> ranked;
        ranked.reserve(moves.size());
        const std::vector<int> locked = k->lockedCells();
        for (std::size_t i = 0; i < moves.size(); ++i) ranked.emplace_back(quickValue(k, goals, locked, moves[i]), i);
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const std::size_t tried = std::min(ranked.size(), std::size_t(candidates));
        std::size_t pick = ranked[0].second;
        if (tried > 1) {
            std::vector<std::pair<pid_t, int>> children;
            for (std::size_t i = 0; i < tried; ++i) {
                const GameKernel::MoveOption m = moves[ranked[i].second];
                int fd = -1;
                pid_t pid = forkEvaluation(
                    [&session, &goals, m] {
                        session.traceOut = nullptr;
                        // The copy runs its clock in long frames: the board ends the same, sooner.
                        session.step = kLookAheadStep;
                        session.swipe(m.row, m.column, m.direction);
                        return valueOf(session, goals);
                    },
                    fd);
                children.emplace_back(pid, fd);
            }
            double best = -1e300;
            for (std::size_t i = 0; i < tried; ++i) {
                auto [pid, fd] = children[i];
                const double v = pid < 0 ? -1e200 : collect(pid, fd, -1e200);
                if (v > best) {
                    best = v;
                    pick = ranked[i].second;
                }
            }
        }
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
