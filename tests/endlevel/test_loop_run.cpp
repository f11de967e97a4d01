// The level loop in the real game binary: a first level won by scripted touches from an empty data
// folder, the win window closed, the map with the next level unlocked, and a second start.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "platform/services/KeyValueStore.h"

namespace {

using nlohmann::json;

// The six moves that win level index 0 on the board file with seed 1: row, column (1-based, row 1
// at the top) and direction, one every three seconds from 3.5 s.
struct Move {
    int row, column;
    int dx, dy;
};
const Move kWinningMoves[] = {{6, 1, 1, 0}, {6, 1, 1, 0}, {2, 1, 1, 0}, {1, 1, 0, -1}, {1, 1, 1, 0}, {1, 1, 0, -1}};
constexpr double kFirstMove = 3.5;
constexpr double kMoveGap = 3.0;
// The win window is up, its stars popped and the window at rest by then (it drops in about 29.5 s
// into the run; the stars pop until about 2.9 s later).
constexpr double kWinShown = 32.9;

// A box on the screen from the node dump.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

// Every node of a dump, depth first.
void eachNode(const json& node, const std::function<void(const json&)>& fn) {
    fn(node);
    if (node.contains("children"))
        for (const json& c : node["children"]) eachNode(c, fn);
}

std::vector<Box> boxesOf(const json& dump, const std::string& key, const std::string& value) {
    std::vector<Box> out;
    eachNode(dump, [&](const json& n) {
        if (n.contains(key) && n[key].is_string() && n[key] == value)
            out.push_back({n.value("x", 0.0), n.value("y", 0.0), n.value("w", 0.0), n.value("h", 0.0)});
    });
    return out;
}

// One data folder and the runs of the game binary on it.
struct LoopRun : ::testing::Test {
    TempDir data;
    TempDir peek;
    TempDir files;
    std::string board = std::string(FIZZ_SOURCE_DIR) + "/tests/endlevel/runs/level1_win.txt";

    // Runs the binary with extra options, a script and a node dump at the end; the dump.
    json run(const std::string& options, const std::string& script, double seconds) { return runIn(data, options, script, seconds); }
    json runIn(const TempDir& folder, const std::string& options, const std::string& script, double seconds) {
        const std::string scriptFile = files.path() + "/script.txt";
        std::ofstream(scriptFile) << script;
        const std::string dump = files.path() + "/nodes.json";
        std::remove(dump.c_str());
        const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + FIZZ_BINARY_DIR +
                                    "/fizzlemoor' --headless --seconds " + std::to_string(seconds) + " --data-dir '" +
                                    folder.path() + "' " + options + " --script '" + scriptFile + "' --dump-nodes '" +
                                    dump + "' > '" + files.path() + "/out.txt' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        std::ifstream in(dump);
        json out;
        if (in) in >> out;
        return out;
    }
    // The win flow on a fixed board, without the first level's lessons.
    std::string levelOptions() const { return "--level 0 --seed 1 --lessons off --board '" + board + "'"; }
    // The swipes of the winning moves, aimed at the bubbles as the first frames show them.
    std::string winningScript() {
        const json start = runIn(peek, levelOptions(), "", 3.0);
        std::vector<Box> bubbles = boxesOf(start, "type", "BubbleObject");
        EXPECT_EQ(bubbles.size(), 36u);
        if (bubbles.size() != 36u) return "";
        double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
        for (const Box& b : bubbles) {
            left = std::min(left, b.cx());
            right = std::max(right, b.cx());
            bottom = std::min(bottom, b.cy());
            top = std::max(top, b.cy());
        }
        const double tile = (right - left) / 5;
        std::ostringstream s;
        double t = kFirstMove;
        for (const Move& m : kWinningMoves) {
            const double x = left + (m.column - 1) * tile;
            const double y = top - (m.row - 1) * tile - 0.1 * tile;
            s << t << " began " << x << " " << y << "\n";
            for (int k = 1; k <= 2; ++k)
                s << t + 0.1 * k << " moved " << x + m.dx * tile * k / 2 << " " << y + m.dy * tile * k / 2 << "\n";
            s << t + 0.3 << " ended " << x + m.dx * tile << " " << y + m.dy * tile << "\n";
            t += kMoveGap;
        }
        return s.str();
    }
    static std::unique_ptr<platform::KeyValueStore> storeIn(const TempDir& folder) {
        return platform::KeyValueStore::open(folder.path() + "/UserDefault.sqlite");
    }
};

TEST_F(LoopRun, TheFirstLevelWonLeadsToTheMapWithTheSecondLevelOpenAndTheNextStartLandsThere) {
    const std::string moves = winningScript();
    ASSERT_FALSE(moves.empty());

    // Up to the win window (in a folder of its own): the result is in the store already, before any
    // scene change.
    TempDir first;
    const json won = runIn(first, levelOptions(), moves, kWinShown);
    ASSERT_FALSE(boxesOf(won, "picture", "Mascot_score_holder.png").empty()) << "no win window at " << kWinShown << " s";
    ASSERT_FALSE(boxesOf(won, "type", "GameScene").empty());
    const std::vector<Box> close = boxesOf(won, "picture", "window/close_button_margined.png");
    ASSERT_FALSE(close.empty());
    {
        auto saved = storeIn(first);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->getIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", -1), 1);
    }

    // The same run again, closing the window: the map follows with the second level open.
    std::ostringstream closing;
    closing << moves << kWinShown + 0.1 << " began " << close[0].cx() << " " << close[0].cy() << "\n"
            << kWinShown + 0.15 << " ended " << close[0].cx() << " " << close[0].cy() << "\n";
    const json map = run(levelOptions(), closing.str(), kWinShown + 10);
    EXPECT_TRUE(boxesOf(map, "type", "GameScene").empty());
    ASSERT_FALSE(boxesOf(map, "type", "LayerMapWorld").empty());
    // Two bubbles are unlocked; the glow and the user's marker are at the second one.
    const std::vector<Box> open = boxesOf(map, "picture", "maps/newmap/bubble.png");
    ASSERT_EQ(open.size(), 2u);
    const std::vector<Box> glow = boxesOf(map, "picture", "maps/newmap/lightbg.png");
    const std::vector<Box> marker = boxesOf(map, "picture", "social/main_user.png");
    ASSERT_EQ(glow.size(), 1u);
    ASSERT_EQ(marker.size(), 1u);
    const Box& second = std::abs(open[0].cx() - glow[0].cx()) < std::abs(open[1].cx() - glow[0].cx()) ? open[0] : open[1];
    EXPECT_NEAR(glow[0].cx(), second.cx(), second.w / 2);
    EXPECT_NEAR(marker[0].cx(), second.cx(), second.w / 2);
    EXPECT_NEAR(marker[0].cy(), second.cy(), 1.5 * second.h);
    {
        auto saved = storeIn(data);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->getIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", -1), 1);
        Player p;
        p.setScoresByString(saved->getStringForKey("KEY_SCORES_PLAYER-1"));
        EXPECT_EQ(p.getScoreForLevel(0), 4300);
    }

    // A plain start: splash, main menu, Play, and the map (a level has been won).
    const json again = run("", "3.0 began 270 576\n3.05 ended 270 576\n", 7.0);
    EXPECT_FALSE(boxesOf(again, "type", "LayerMapWorld").empty());
    EXPECT_TRUE(boxesOf(again, "type", "GameScene").empty());
}

TEST_F(LoopRun, KilledAroundTheWinSaveKeepsTheOldOrTheWholeNewProgress) {
    const std::string moves = winningScript();
    ASSERT_FALSE(moves.empty());
    const std::string scriptFile = files.path() + "/kill_script.txt";
    std::ofstream(scriptFile) << moves;
    const std::string binary = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor";
    const std::string seconds = std::to_string(kWinShown);

    // Starts the run to the win window on a folder; its pid.
    const auto start = [&](const TempDir& folder) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(3);
            execl(binary.c_str(), binary.c_str(), "--headless", "--seconds", seconds.c_str(), "--data-dir",
                  folder.path().c_str(), "--level", "0", "--seed", "1", "--lessons", "off", "--board", board.c_str(), "--script",
                  scriptFile.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };

    // How long a whole run takes on this machine, so the kills fall around the win's save.
    const auto t0 = std::chrono::steady_clock::now();
    {
        TempDir whole;
        const pid_t pid = start(whole);
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const double wholeRun = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // The kill moment homes in on the win's save (about nine tenths of the way through the run):
    // earlier after a kill that found the new state, later after one that found the old.
    double killAt = 0.9 * wholeRun;
    double step = 0.1 * wholeRun;
    int oldStates = 0;
    int newStates = 0;
    for (int round = 0; round < 14; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir folder;
        const pid_t pid = start(folder);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(killAt));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        // Never a damaged store set aside, never a mix of the two states.
        EXPECT_FALSE(std::filesystem::exists(folder.path() + "/UserDefault.sqlite.broken"));
        auto saved = storeIn(folder);
        ASSERT_NE(saved, nullptr);
        const int reached = saved->getIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 0);
        Player p;
        p.setScoresByString(saved->getStringForKey("KEY_SCORES_PLAYER-1", ""));
        if (reached == 1) {
            EXPECT_EQ(p.getScoreForLevel(0), 4300);
            ++newStates;
            killAt -= step;
        } else {
            EXPECT_EQ(reached, 0);
            EXPECT_EQ(p.getScoreForLevel(0), 0);
            ++oldStates;
            killAt += step;
        }
        step = std::max(0.7 * step, 0.002 * wholeRun);
    }
    // The kills fell on both sides of the save.
    EXPECT_GT(oldStates, 0);
    EXPECT_GT(newStates, 0);
}

} // namespace
