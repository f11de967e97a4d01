// `balance`: every level played many times by the goal-seeking bot, one JSON report per level and a plot.

#include "tools/sim/Balance.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "board/LevelsRepository.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimUtil.h"
#include "tools/sim/StrongBot.h"

namespace sim {

namespace {

// The report of one level as JSON.
std::string levelJson(const LevelBalance& b, uint64_t seed) {
    // At least 1, so a level without games reports zeros instead of dividing by zero; being a
    // double, it also keeps the rates below from integer division.
    const double games = std::max(1, b.games);
    const double meanScore = b.scoreSum / games;
    std::string out = "{\"level\":" + std::to_string(b.level) + ",\"games\":" + std::to_string(b.games) +
                      ",\"seed\":" + std::to_string(seed) + ",\"wins\":" + std::to_string(b.wins) +
                      ",\"winRate\":" + fixed(b.wins / games) + ",\"threeStarRate\":" + fixed(b.histogram[3] / games) +
                      ",\"starsHistogram\":[" + std::to_string(b.histogram[0]) + "," + std::to_string(b.histogram[1]) +
                      "," + std::to_string(b.histogram[2]) + "," + std::to_string(b.histogram[3]) + "]" +
                      ",\"meanStars\":" +
                      fixed((b.histogram[1] + 2.0 * b.histogram[2] + 3.0 * b.histogram[3]) / games) +
                      ",\"meanScore\":" + fixed(meanScore, 1) + ",\"starScores\":[" + std::to_string(b.stars[0]) + "," +
                      std::to_string(b.stars[1]) + "," + std::to_string(b.stars[2]) + "]" + ",\"meanScoreOfStarScores\":[";
    // The mean score as a share of each star score: a mean of 1200 against a star score of 1000
    // gives 1.2. A star score of 0 gives 0.
    for (int s = 0; s < 3; ++s) {
        if (s) out += ",";
        out += fixed(b.stars[s] > 0 ? meanScore / b.stars[s] : 0);
    }
    // The moves left are averaged over the won games only, as only those were summed.
    out += "],\"meanMovesLeftWhenWon\":" + fixed(b.wins ? b.movesLeftWhenWonSum / b.wins : 0) +
           ",\"bestScore\":" + std::to_string(b.bestScore) + ",\"threeStarScoreGames\":" + std::to_string(b.threeStarScoreGames) + ",\"meanPearls\":" + fixed(b.pearls / games) + ",\"shuffles\":" + std::to_string(b.shuffles) + ",\"cpuMsPerGame\":" + fixed(b.cpuMs / games, 1) + "}";
    return out;
}

// The options of balance.
struct Options {
    // -1 means not given; parseOptions() refuses to go on without a number of games.
    int games = -1;
    int jobs = 1;
    std::string out = "balance";
    int first = 0;
    // Both ends count. The range may take in numbers that are not catalogue levels, as
    // runBalance() keeps only those that are.
    int last = 74;
    uint64_t seed = 1;
    int candidates = StrongBotSettings{}.candidates;
    int rollouts = 0;
    bool untilReached = false;
    std::string levelsDir;
};

// Fills o from the arguments, a later option overriding an earlier one. On false, the message has
// been given and status holds the value for the caller to return; on true, status is left alone.
bool parseOptions(const std::string& command, const std::vector<std::string>& args, Options& o, int& status) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                status = fail(command, a + " needs a value");
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        // Reads a value and accepts it only as a whole number within both limits; out is left
        // unchanged on failure.
        auto number = [&](long long low, long long high, long long& out) {
            if (!value(v)) return false;
            if (!parseWhole(v, n) || n < low || n > high) {
                status = fail(command, a + " needs a whole number from " + std::to_string(low) + " to " +
                                           std::to_string(high) + ", got '" + v + "'");
                return false;
            }
            out = n;
            return true;
        };
        long long x = 0;
        if (a == "--games") {
            if (!number(1, 100000, x)) return false;
            o.games = int(x);
        } else if (a == "--jobs") {
            if (!number(1, 256, x)) return false;
            o.jobs = int(x);
        } else if (a == "--seed") {
            if (!number(0, (1LL << 62), x)) return false;
            o.seed = uint64_t(x);
        } else if (a == "--candidates") {
            if (!number(1, 200, x)) return false;
            o.candidates = int(x);
        } else if (a == "--rollouts") {
            if (!number(0, 1000, x)) return false;
            o.rollouts = int(x);
        } else if (a == "--out") {
            if (!value(o.out)) return false;
        } else if (a == "--levels-dir") {
            if (!value(o.levelsDir)) return false;
            std::string error;
            // Loads into the shared repository at once. This happens before runBalance() reads
            // star scores or forks, so the parent and every job work with the same levels.
            if (!LevelsRepository::getInstance()->loadLevelsDirectory(o.levelsDir, error)) {
                status = fail(command, "--levels-dir: " + error);
                return false;
            }
        } else if (a == "--until-reached") {
            o.untilReached = true;
        } else if (a == "--levels") {
            if (!value(v)) return false;
            const std::size_t dash = v.find('-');
            long long lo = 0, hi = 0;
            // Without a dash the one number serves as both ends: "5" gives 5 to 5, while "3-10"
            // gives 3 to 10. The comma expression sets hi only after lo was parsed.
            const bool ok = dash == std::string::npos ? parseWhole(v, lo) && (hi = lo, true)
                                                      : parseWhole(v.substr(0, dash), lo) && parseWhole(v.substr(dash + 1), hi);
            if (!ok || lo < 0 || hi < lo || hi > 100) {
                status = fail(command, "--levels needs A-B (or one level), got '" + v + "'");
                return false;
            }
            o.first = int(lo);
            o.last = int(hi);
        } else {
            status = fail(command, "unknown option '" + a + "'");
            return false;
        }
    }
    if (o.games < 0) {
        status = fail(command, "--games G is required");
        return false;
    }
    return true;
}

// One game's line from a job: level game won stars score movesLeft shuffles cpuMs.
struct Line {
    // The text line has pearls last, after cpuMs. The fprintf in runJob() and the sscanf in
    // runBalance() must keep the same order and number of fields.
    int level, game, won, stars, score, movesLeft, shuffles;
    double cpuMs;
    int pearls;
};

// Plays the games of the levels this job owns and writes one line per game.
void runJob(const Options& o, const std::vector<int>& levels, int job, FILE* out) {
    StrongBotSettings settings;
    settings.candidates = o.candidates;
    settings.rollouts = o.rollouts;
    Session session;
    auto play = [&](int level, int game) {
        const double c0 = cpuSeconds(true);
        // The seed depends on the base seed, the game and the level but not on the job, so a game
        // gets the same seed however many jobs share the work. Base 1, game 2, level 5 gives 1 +
        // 15838 + 5 = 15844.
        GameOutcome r = playStrongGame(session, level, o.seed + uint64_t(game) * 7919u + uint64_t(level), settings);
        const double ms = (cpuSeconds(true) - c0) * 1000.0;
        std::fprintf(out, "%d %d %d %d %d %d %d %.3f %d\n", level, game, r.won ? 1 : 0, r.stars, r.score, r.movesLeft,
                     r.shuffles, ms, r.pearls);
        std::fflush(out);
        return r;
    };
    if (o.untilReached) {
        // Each job owns whole levels and stops a level once it was won and its three-star score was reached.
        for (std::size_t i = std::size_t(job); i < levels.size(); i += std::size_t(o.jobs)) {
            const int star3 = LevelsRepository::getInstance()->getScoreForStars(levels[i], 3);
            bool won = false, top = false;
            // Here the number of games is an upper limit for each level. The win and the
            // three-star score may come from different games.
            for (int g = 0; g < o.games && !(won && top); ++g) {
                GameOutcome r = play(levels[i], g);
                won = won || r.won;
                top = top || r.score >= star3;
            }
        }
        return;
    }
    const int total = int(levels.size()) * o.games;
    // Numbers all games level by level within each round and takes every jobs-th one. With 3
    // levels and 2 jobs, job 1 takes t = 1, 3 and 5: the second level's game 0, then game 1 of the
    // first and third levels.
    for (int t = job; t < total; t += o.jobs) play(levels[std::size_t(t % int(levels.size()))], t / int(levels.size()));
}

} // namespace

// Forks the jobs, each sending its result lines through its own pipe, adds the lines up by level,
// then writes and prints the reports, draws the plot and prints a summary line. Returns 0 on
// success.
int runBalance(const std::string& command, const std::vector<std::string>& args) {
    Options o;
    int status = 0;
    if (!parseOptions(command, args, o, status)) return status;
    std::vector<int> levels;
    for (int l : LevelsRepository::getCatalogueLevels())
        if (l >= o.first && l <= o.last) levels.push_back(l);
    if (levels.empty()) return fail(command, "no catalogue level in " + std::to_string(o.first) + "-" + std::to_string(o.last));
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    if (ec || !std::filesystem::is_directory(o.out)) return fail(command, "cannot create the folder '" + o.out + "'");

    const auto wall0 = std::chrono::steady_clock::now();
    // A forked child inherits whatever text is still waiting in the buffer, so it is emptied
    // first.
    std::fflush(stdout);
    std::vector<std::pair<pid_t, int>> children;
    for (int j = 0; j < o.jobs; ++j) {
        int fds[2];
        if (pipe(fds) != 0) return fail(command, "cannot create a pipe for the jobs");
        pid_t pid = fork();
        if (pid < 0) return fail(command, "cannot start a job");
        if (pid == 0) {
            close(fds[0]);
            // The child also inherited the read ends of the earlier jobs' pipes, which only the
            // parent uses.
            for (auto& [otherPid, fd] : children) close(fd);
            FILE* out = fdopen(fds[1], "w");
            runJob(o, levels, j, out);
            std::fclose(out);
            // Ends the child without running the exit handlers it shares with the parent. Nothing
            // is flushed here, so the pipe's stream has to be closed first.
            _exit(0);
        }
        // The parent must drop its write end, or reading this pipe would never come to an end.
        // Doing it before the next fork also keeps later jobs from inheriting it.
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }

    std::map<int, LevelBalance> byLevel;
    for (int l : levels) {
        // Every chosen level gets an entry, even if no game of it arrives, and the map keeps the
        // reports in level order.
        LevelBalance& b = byLevel[l];
        b.level = l;
        for (int s = 1; s <= 3; ++s) b.stars[s - 1] = LevelsRepository::getInstance()->getScoreForStars(l, s);
    }
    bool jobsOk = true;
    // Pipes are read one after another. A later job whose pipe fills up merely waits for its turn,
    // and no line is lost.
    for (auto& [pid, fd] : children) {
        FILE* in = fdopen(fd, "r");
        char text[256];
        while (in && std::fgets(text, sizeof text, in)) {
            Line x{};
            // A line that lacks any of the nine numbers, or names a level that was not chosen, is
            // skipped.
            if (std::sscanf(text, "%d %d %d %d %d %d %d %lf %d", &x.level, &x.game, &x.won, &x.stars, &x.score,
                            &x.movesLeft, &x.shuffles, &x.cpuMs, &x.pearls) != 9 ||
                !byLevel.count(x.level))
                continue;
            LevelBalance& b = byLevel[x.level];
            ++b.games;
            b.wins += x.won;
            b.histogram[std::clamp(x.stars, 0, 3)] += 1;
            b.scoreSum += x.score;
            if (x.won) b.movesLeftWhenWonSum += x.movesLeft;
            b.shuffles += x.shuffles;
            b.cpuMs += x.cpuMs;
            b.pearls += x.pearls;
            // Goes by the score alone, won or not. Without the check for a star score above 0, a
            // level that has none would count every game.
            if (b.stars[2] > 0 && x.score >= b.stars[2]) ++b.threeStarScoreGames;
            b.bestScore = std::max(b.bestScore, x.score);
        }
        if (in) std::fclose(in);
        int st = 0;
        // Waits only once the pipe has been read to its end; waiting earlier could block forever
        // on a job stuck writing to a full pipe.
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) jobsOk = false;
    }
    // Checked after the loop, so all jobs have been waited for, and before any report is written
    // from partial results.
    if (!jobsOk) return fail(command, "a job ended before playing its games");

    std::vector<LevelBalance> all;
    double cpuMs = 0;
    int games = 0;
    for (auto& [level, b] : byLevel) {
        const std::string json = levelJson(b, o.seed);
        char name[64];
        // Two digits at least: level 7 becomes level_07.json and level 100 level_100.json.
        std::snprintf(name, sizeof name, "level_%02d.json", level);
        const std::string path = (std::filesystem::path(o.out) / name).string();
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return fail(command, "cannot write '" + path + "'");
        std::fprintf(f, "%s\n", json.c_str());
        std::fclose(f);
        std::printf("%s\n", json.c_str());
        cpuMs += b.cpuMs;
        games += b.games;
        all.push_back(b);
    }
    // Covers starting the jobs, playing and writing the reports, but not drawing the plot.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const std::string plot = (std::filesystem::path(o.out) / "balance.png").string();
    if (!drawBalancePlot(all, plot)) return fail(command, "cannot draw '" + plot + "'");
    std::string stages;
    // A negative rate stands for no value and is written as null.
    for (double r : stageWinRates(all)) stages += (stages.empty() ? "" : ",") + (r < 0 ? std::string("null") : fixed(r));
    std::printf("{\"levels\":%d,\"games\":%d,\"jobs\":%d,\"wallSeconds\":%s,\"cpuMsPerGame\":%s,"
                "\"stageWinRates\":[%s],\"plot\":\"%s\"}\n",
                int(all.size()), games, o.jobs, fixed(wall, 1).c_str(), fixed(games ? cpuMs / games : 0, 1).c_str(),
                stages.c_str(), plot.c_str());
    // A failed write to standard output shows up in this flush and turns the result into 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace sim
