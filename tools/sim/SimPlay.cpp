// `play` and `bot`: levels played through the game scene, one JSON line per move or one summary.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "board/BoardText.h"
#include "board/LevelsRepository.h"
#include "platform/services/FileUtils.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimUtil.h"
#include "tools/sim/StrongBot.h"

namespace sim {

namespace {

// Runs the two commands that play levels. Both read their options the same way, then drive a
// Session: start() sets up a game, swipe() makes each move, and the session's rules or outcome are
// read back for the report. `play` makes the moves it was given and prints a snapshot after each,
// while `bot` has a policy choose the moves of many games and sums their outcomes into one JSON
// object. With several jobs, forked processes send their outcomes back through pipes as text. Bad
// use ends with status 2, a failed flush of the report with 1.
bool knownLevel(long long level) {
    for (int l : LevelsRepository::getCatalogueLevels())
        if (l == level) return true;
    return false;
}

// The options of play and bot.
struct Options {
    // Levels start at 0, so -1 can mean that none was given; games uses -1 the same way, and
    // parseOptions refuses a run that still has it.
    long long level = -1;
    // Any seed from 0 up is a valid choice, so a separate flag tells a given 0 from no seed at
    // all.
    bool hasSeed = false;
    uint64_t seed = 0;
    std::string boardFile;
    bool hasMoves = false;
    std::string moves;
    long long games = -1;
    long long jobs = 1;
    std::string policy = "greedy";
    float step = 1.f / 60.f;
    bool trace = false;
    // Coins for the bots' shop each game (-1: no buying).
    long long buyCoins = -1;
    // Through the game scene on its clock instead of the rules engine alone.
    bool scene = false;
    // Play-outs per candidate of the goal-seeking bot.
    long long rollouts = 0;
};

// Reads the options a command allows; false (after printing the error) on anything else.
bool parseOptions(const std::string& command, const std::vector<std::string>& args, bool bot, Options& o,
                  int& status) {
    // Options are taken from left to right, so a repeated one keeps its last value. One that
    // belongs to the other command falls through to the unknown option error: `play` refuses
    // --games and `bot` refuses --moves.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read the
        // value as an option. The name a stays bound to the option itself, which keeps later
        // messages right.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                status = fail(command, a + " needs a value");
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--level") {
            if (!value(v)) return false;
            if (!parseWhole(v, n) || !knownLevel(n)) {
                status = fail(command, "unknown level '" + v + "' (the catalogue has 0 to 74 and 100)");
                return false;
            }
            o.level = n;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parseWhole(v, n) || n < 0) {
                status = fail(command, "--seed needs a whole number of 0 or more, got '" + v + "'");
                return false;
            }
            o.hasSeed = true;
            o.seed = uint64_t(n);
        } else if (a == "--step") {
            if (!value(v)) return false;
            char* end = nullptr;
            double s = std::strtod(v.c_str(), &end);
            // *end must be the terminator, so "0.5s" is refused. Writing !(s > 0) instead of s <=
            // 0 also turns away NaN, for which every comparison is false.
            if (v.empty() || *end != '\0' || !(s > 0) || s > 1) {
                status = fail(command, "--step needs seconds between 0 and 1, got '" + v + "'");
                return false;
            }
            o.step = float(s);
        } else if (!bot && a == "--board") {
            if (!value(o.boardFile)) return false;
        } else if (!bot && a == "--moves") {
            if (!value(o.moves)) return false;
            o.hasMoves = true;
        } else if (bot && a == "--games") {
            if (!value(v)) return false;
            if (!parseWhole(v, n) || n < 1) {
                status = fail(command, "--games needs a whole number of 1 or more, got '" + v + "'");
                return false;
            }
            o.games = n;
        } else if (bot && a == "--jobs") {
            if (!value(v)) return false;
            if (!parseWhole(v, n) || n < 1 || n > 256) {
                status = fail(command, "--jobs needs a whole number from 1 to 256, got '" + v + "'");
                return false;
            }
            o.jobs = n;
        } else if (bot && a == "--rollouts") {
            if (!value(v)) return false;
            if (!parseWhole(v, n) || n < 0 || n > 1000) {
                status = fail(command, "--rollouts needs a whole number from 0 to 1000, got '" + v + "'");
                return false;
            }
            o.rollouts = n;
        } else if (a == "--scene") {
            o.scene = true;
        } else if (bot && a == "--buy-specials") {
            if (!value(v)) return false;
            // The upper limit also keeps the amount within an int, which is what the session is
            // given later.
            if (!parseWhole(v, n) || n < 0 || n > 1000000) {
                status = fail(command, "--buy-specials needs the coins of each game, 0 to 1000000, got '" + v + "'");
                return false;
            }
            o.buyCoins = n;
        } else if (bot && a == "--trace") {
            o.trace = true;
        } else if (bot && a == "--policy") {
            if (!value(o.policy)) return false;
            if (o.policy != "greedy" && o.policy != "random" && o.policy != "strong") {
                status = fail(command, "--policy is greedy, random or strong, got '" + o.policy + "'");
                return false;
            }
        } else {
            status = fail(command, "unknown option '" + a + "'");
            return false;
        }
    }
    if (o.level < 0) {
        status = fail(command, "--level N is required");
        return false;
    }
    if (bot && o.games < 0) {
        status = fail(command, "--games G is required");
        return false;
    }
    // Tests the number asked for, before runBot lowers it to the count of games, so --trace with
    // --jobs 4 is refused even for a single game.
    if (o.trace && o.jobs > 1) {
        status = fail(command, "--trace plays in one job: leave out --jobs");
        return false;
    }
    return true;
}

// Moves a bot game may make before it is counted as stuck.
constexpr int kMaxBotMoves = 2000;

// Plays one game from start to outcome. The caller uses one session for game after game, so each
// path must begin with a start() of its own. The step and rollouts options differ in reach:
// rollouts matters to the strong policy alone.
GameOutcome playOneGame(Session& session, int level, uint64_t seed, const Options& o) {
    const std::string& policy = o.policy;
    if (policy == "strong") {
        StrongBotSettings settings;
        settings.rollouts = int(o.rollouts);
        return playStrongGame(session, level, seed, settings);
    }
    const bool greedy = policy == "greedy";
    session.start(level, seed, nullptr);
    // The random policy's own generator, seeded from the game's seed so that the same seed draws
    // the same sequence of picks.
    std::mt19937_64 choice(seed ^ 0x9e3779b97f4a7c15ULL);
    int made = 0;
    // n counts passes, not swipes: waiting for the board to settle, following a lesson and buying
    // a special each use one up. The loop therefore ends even when a game makes no progress.
    for (int n = 0; n < kMaxBotMoves && !session.ended(); ++n) {
        if (!session.readyForInput()) {
            // A board that does not settle ends the game here, and its outcome so far is still
            // reported.
            if (!session.settle()) break;
            continue;
        }
        // A lesson up: the player does what it asks before anything else.
        if (session.followLesson(made)) continue;
        std::vector<GameKernel::MoveOption> moves = session.rules().listPossibleMoves();
        if (moves.empty()) break;
        std::size_t pick = 0;
        if (greedy) {
            // The strict comparison keeps the earliest of equal scores: for 30, 50, 50 the pick is
            // index 1.
            for (std::size_t i = 1; i < moves.size(); ++i)
                if (moves[i].score > moves[pick].score) pick = i;
        } else {
            pick = std::size_t(choice() % moves.size());
        }
        // After a purchase the chosen move is dropped and the next pass lists the moves again, so
        // the pick fits the board as it then stands.
        if (session.buySpecialBefore(moves[pick].row, moves[pick].column)) continue;
        const bool started = session.swipe(moves[pick].row, moves[pick].column, moves[pick].direction);
        // The number goes up even for a swipe that did not start; the last argument tells the two
        // apart.
        session.traceMove(session.traceGame, ++made, moves[pick].row, moves[pick].column, moves[pick].direction, started);
    }
    return session.outcome();
}

} // namespace

// Checks the options, the board file, the move text and the move positions before printing
// anything, so bad use leaves no partial report on stdout.
int runPlay(const std::string& command, const std::vector<std::string>& args) {
    Options o;
    int status = 0;
    if (!parseOptions(command, args, false, o, status)) return status;

    GameKernel::BoardOverride board;
    bool hasBoard = false;
    if (!o.boardFile.empty()) {
        std::string text, error;
        if (!platform::FileUtils::readInputFile(o.boardFile, boardtext::kMaxFileBytes, text, error))
            return fail(command, "the board file '" + o.boardFile + "' " + error);
        if (!boardtext::parse(text, board, error)) return fail(command, "board '" + o.boardFile + "': " + error);
        hasBoard = true;
    }
    std::vector<Move> moves;
    if (o.hasMoves) {
        std::string error;
        if (!parseMoves(o.moves, moves, error)) return fail(command, error);
    }
    const uint64_t seed = o.hasSeed ? o.seed : uint64_t(std::time(nullptr));

    Session session(o.scene);
    session.step = o.step;
    session.start(int(o.level), seed, hasBoard ? &board : nullptr);
    const RulesEngine* k = &session.rules();
    // Rows and columns count from 1, and the board's size is known only once the level has
    // started. On a board of 8 rows, row 0 and row 9 are both refused.
    for (const Move& m : moves)
        if (m.row < 1 || m.row > k->rows() || m.column < 1 || m.column > k->columns())
            return fail(command, "move '" + std::to_string(m.row) + " " + std::to_string(m.column) +
                                     "' is outside the board of " + std::to_string(k->rows()) + " rows and " +
                                     std::to_string(k->columns()) + " columns");

    std::printf("%s\n", session.snapshot(0, 0).c_str());
    int index = 0;
    for (const Move& m : moves) {
        // After the end of the level a move changes nothing, and its line says so.
        ++index;
        const bool made = session.swipe(m.row, m.column, m.direction);
        // A swipe that was not made reports 0 instead of whatever score moveScore() still holds.
        std::printf("%s\n", session.snapshot(index, made ? session.rules().moveScore() : 0).c_str());
    }
    GameKernel::setBoardOverride(nullptr);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int runBot(const std::string& command, const std::vector<std::string>& args) {
    Options o;
    int status = 0;
    if (!parseOptions(command, args, true, o, status)) return status;
    // Without --seed the clock chooses, in whole seconds. The summary prints the seed, so such a
    // run can be repeated.
    const uint64_t seed = o.hasSeed ? o.seed : uint64_t(std::time(nullptr));
    const int games = int(o.games);
    // No more jobs than games, so no process is left without one: 3 games with --jobs 8 use 3
    // jobs.
    const int jobs = int(std::min<long long>(o.jobs, games));

    std::vector<GameOutcome> results(static_cast<std::size_t>(games));
    double cpu = 0;
    if (jobs <= 1) {
        const double c0 = cpuSeconds(true);
        Session session(o.scene);
        session.step = o.step;
        session.specialCoins = int(o.buyCoins);
        if (o.trace) session.traceOut = stdout;
        for (int g = 0; g < games; ++g) {
            session.traceGame = g;
            // A game's seed depends on its number and not on the job that plays it: with seed 100,
            // game 5 gets 105 for any --jobs.
            results[std::size_t(g)] = playOneGame(session, int(o.level), seed + uint64_t(g), o);
        }
        cpu = cpuSeconds(true) - c0;
    } else {
        // The platform's singletons are not thread-safe: each job is a forked process that plays
        // every jobs-th game and writes one line per game, then its processor time, to a pipe.
        std::fflush(stdout);
        // Each child's process id with the read end of its pipe, in the order they were forked.
        std::vector<std::pair<pid_t, int>> children;
        for (int j = 0; j < jobs; ++j) {
            int fds[2];
            if (pipe(fds) != 0) return fail(command, "cannot create a pipe for the jobs");
            pid_t pid = fork();
            if (pid < 0) return fail(command, "cannot start a job");
            if (pid == 0) {
                close(fds[0]);
                FILE* out = fdopen(fds[1], "w");
                const double c0 = cpuSeconds(true);
                {
                    // The session is built after the fork, so each process has its own. The block
                    // destroys it before the time is taken, which _exit would not do.
                    Session session(o.scene);
                    session.step = o.step;
                    session.specialCoins = int(o.buyCoins);
                    // Deals the games out in turn: with 10 games and 3 jobs, job 0 plays 0, 3, 6
                    // and 9, job 1 plays 1, 4 and 7, and job 2 plays 2, 5 and 8.
                    for (int g = j; g < games; g += jobs) {
                        GameOutcome r = playOneGame(session, int(o.level), seed + uint64_t(g), o);
                        // The parent reads these seven numbers back by position, so a change of
                        // order or count must be made in its sscanf too.
                        std::fprintf(out, "%d %d %d %d %d %d %d\n", g, r.won ? 1 : 0, r.stars, r.score, r.movesLeft, r.shuffles,
                                     r.specials);
                    }
                }
                std::fprintf(out, "cpu %.6f\n", cpuSeconds(true) - c0);
                // Closing the stream flushes it; _exit skips that step, and buffered lines would
                // be lost.
                std::fclose(out);
                _exit(0);
            }
            // The parent must give up its copy of the write end, or its reads would never reach
            // end of file after the child has finished.
            close(fds[1]);
            children.emplace_back(pid, fds[0]);
        }
        int received = 0;
        // Each pipe is read to its end before the wait. Waiting first could hang, with the child
        // blocked on a full pipe that nobody empties.
        for (auto& [pid, fd] : children) {
            FILE* in = fdopen(fd, "r");
            char line[256];
            while (in && std::fgets(line, sizeof line, in)) {
                double c = 0;
                if (std::sscanf(line, "cpu %lf", &c) == 1) {
                    cpu += c;
                    continue;
                }
                int g, won, stars, score, movesLeft, shuffles, specials;
                // The game number is checked before it is used as an index, and a line that does
                // not give all seven numbers is not counted.
                if (std::sscanf(line, "%d %d %d %d %d %d %d", &g, &won, &stars, &score, &movesLeft, &shuffles, &specials) == 7 &&
                    g >= 0 &&
                    g < games) {
                    results[std::size_t(g)] = {won != 0, stars, score, movesLeft, shuffles};
                    results[std::size_t(g)].specials = specials;
                    ++received;
                }
            }
            if (in) std::fclose(in);
            int st = 0;
            waitpid(pid, &st, 0);
        }
        // Missing games would otherwise enter the averages as default outcomes.
        if (received != games) return fail(command, "a job ended before playing its games");
    }

    int wins = 0, shuffles = 0, specials = 0;
    int histogram[4] = {0, 0, 0, 0};
    double scoreSum = 0, movesSum = 0;
    for (const GameOutcome& r : results) {
        wins += r.won ? 1 : 0;
        // The index is the star count, held to 0 to 3 so that it stays inside the array.
        histogram[std::clamp(r.stars, 0, 3)] += 1;
        scoreSum += r.score;
        // Only won games add their spare moves, since the mean is taken over wins; with no wins it
        // is printed as 0.000.
        if (r.won) movesSum += r.movesLeft;
        shuffles += r.shuffles;
        specials += r.specials;
    }
    // Only a run that lets the bots buy reports what they bought.
    const std::string buying = o.buyCoins < 0 ? std::string()
                                              : "\"buySpecials\":" + std::to_string(o.buyCoins) + ",\"specialsBought\":" +
                                                    std::to_string(specials) + ",";
    // The buying text is either empty or ends in its own comma, so the object stays valid JSON
    // both ways. Processor time is averaged, not elapsed time: 1.5 seconds over 20 games gives
    // 75.000.
    std::printf("{\"level\":%lld,\"games\":%d,\"policy\":\"%s\",\"seed\":%llu,\"winRate\":%s,\"starsHistogram\":[%d,%d,%d,%d],"
                "\"meanScore\":%s,\"meanMovesLeftWhenWon\":%s,\"shuffles\":%d,%s\"cpuMsPerGame\":%s}\n",
                o.level, games, o.policy.c_str(), static_cast<unsigned long long>(seed),
                fixed(double(wins) / games).c_str(), histogram[0], histogram[1], histogram[2], histogram[3],
                fixed(scoreSum / games).c_str(), fixed(wins ? movesSum / wins : 0).c_str(), shuffles,
                buying.c_str(), fixed(cpu * 1000.0 / games).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace sim
