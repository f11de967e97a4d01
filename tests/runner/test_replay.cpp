// A run recorded with --record and played back with --replay ends on the same board and score,
// headless and in a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test's files.
struct ReplayRun : ::testing::Test {
    // Lives under FIZZ_BINARY_DIR and is named after the running test. Nothing deletes it
    // afterwards, so the logs, recordings and dumps of a failed run stay readable until the same
    // test starts again.
    fs::path dir;
    void SetUp() override {
        dir = fs::path(FIZZ_BINARY_DIR) / "replay-test" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A dump left by an earlier run could pass for a fresh one, and an old data folder would
        // bring saved progress into this run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs the game with arguments and a fresh data folder of its own; the exit status.
    int run(const std::string& args, const std::string& dataName, bool window = false) const {
        // The shell splits args at spaces, so paths inside them must hold none. dataName gives
        // both the data folder and the log beside it, so two runs in one test need different names
        // to keep their progress apart.
        const std::string cmd = std::string(window ? "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " : "") +
                                FIZZ_BINARY_DIR "/fizzlemoor " + (window ? "" : "--headless ") + args + " --data-dir " +
                                (dir / dataName).string() + " > " + (dir / (dataName + ".log")).string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static std::string read(const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A swipe of three red bubbles on row 5 of level 6 with seed 1 (without its lesson), once the board
    // is open at four seconds.
    std::string swipeScript() const {
        const std::string file = path("swipe.txt");
        // The touch goes right in two steps of 31.8, from 333.5 over 365.3 to 397.1, and lifts
        // where it last moved to.
        std::ofstream(file) << "4.00 began 333.5 476.5\n4.10 moved 365.3 476.5\n4.20 moved 397.1 476.5\n"
                               "4.30 ended 397.1 476.5\n";
        return file;
    }
};

TEST_F(ReplayRun, ARecordedHeadlessRunReplaysToTheSameBoardAndScore) {
    ASSERT_EQ(run("--level 6 --seed 1 --seconds 5 --lessons off --script " + swipeScript() + " --record " + path("run.replay") +
                      " --dump-nodes " + path("recorded.json"),
                  "recorded"),
              0);
    const std::string recording = read(path("run.replay"));
    // The script gives no touch id, and the recording adds 0. 397.1 comes back as 397.100006, its
    // nearest single-precision value, while 333.5 is exact.
    for (const char* line : {"# fizzlemoor replay\n", "# seed 1\n", "# level 6\n", "# option lessons off\n", "4.000000000 began 333.5 476.5 0\n",
                             "4.300000000 ended 397.100006 476.5 0\n", "# end 5.000000000\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;

    ASSERT_EQ(run("--replay " + path("run.replay") + " --dump-nodes " + path("replayed.json"), "replayed"), 0);
    // A control run with the same options but no swipe. If its dump equalled the recorded one, a
    // replay that dropped every touch would pass as well.
    ASSERT_EQ(run("--level 6 --seed 1 --seconds 5 --lessons off --dump-nodes " + path("untouched.json"), "untouched"), 0);
    const std::string recorded = read(path("recorded.json"));
    // read() gives "" for a file it cannot open, so two missing dumps would compare equal without
    // this check.
    ASSERT_FALSE(recorded.empty());
    EXPECT_TRUE(recorded == read(path("replayed.json"))) << "the replay ends on another board or score";
    EXPECT_FALSE(recorded == read(path("untouched.json"))) << "the swipe changed nothing: the check proves nothing";
}

TEST_F(ReplayRun, AWindowPlaysAHeadlessRecordingBackToTheSameBoard) {
    ASSERT_EQ(run("--level 6 --seed 1 --seconds 5 --lessons off --script " + swipeScript() + " --record " + path("run.replay") +
                      " --dump-nodes " + path("headless.json"),
                  "headless"),
              0);
    // The last argument drops --headless and selects SDL's dummy drivers, so the window code runs
    // without a display.
    ASSERT_EQ(run("--replay " + path("run.replay") + " --dump-nodes " + path("window.json"), "window", true), 0)
        << read(path("window.log"));
    EXPECT_TRUE(read(path("headless.json")) == read(path("window.json")));
}

TEST_F(ReplayRun, AWindowRecordsItsSeedAndTheTouchesOnTheFrameClock) {
    // Without --seed the recording picks one, so that the replay can use it.
    const std::string script = path("tap.txt");
    std::ofstream(script) << "0.5 began 100 200\n0.55 ended 100 200 0\n";
    ASSERT_EQ(run("--level 6 --seconds 1 --script " + script + " --record " + path("run.replay"), "window", true), 0)
        << read(path("window.log"));
    const std::string recording = read(path("run.replay"));
    // The seed is not known beforehand, so only its prefix is checked. "# end 1.0" leaves the
    // later digits open: an end at 1.016 fits too.
    for (const char* line : {"# seed ", "\n0.500000000 began 100 200 0\n", "\n0.550000000 ended 100 200 0\n", "# end 1.0"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
}

TEST_F(ReplayRun, BadReplaysAreRefused) {
    std::ofstream(path("plain.txt")) << "1.0 began 10 10\n";
    // This one has the header that plain.txt lacks, so its negative seed is what is left to
    // refuse.
    std::ofstream(path("badseed.replay")) << "# fizzlemoor replay\n# seed -3\n";
    EXPECT_EQ(run("--replay " + path("plain.txt"), "plain"), 2);
    EXPECT_EQ(run("--replay " + path("badseed.replay"), "badseed"), 2);
    EXPECT_EQ(run("--replay " + path("missing.replay"), "missing"), 2);
    EXPECT_EQ(run("--replay " + path("plain.txt") + " --script " + path("plain.txt"), "both"), 2);
    // The options are in order here but the recording cannot be created, which counts as a failed
    // run (1) and not as refused input (2).
    EXPECT_EQ(run("--level 6 --seconds 1 --record " + path("no-such-folder/x.replay"), "unrecorded"), 1);
}

} // namespace
