// Every way the game binary ends saves the progress once, and a save that cannot reach the disk
// makes the run fail out loud.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/fizz-quit-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string fileText(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The list of players the store at a data folder holds ("" when none was saved).
std::string storedIDs(const fs::path& data) {
    if (!fs::exists(data / "UserDefault.sqlite")) return "";
    auto store = platform::KeyValueStore::open((data / "UserDefault.sqlite").string());
    return store ? store->getStringForKey("KEY_PLAYER_IDS", "") : "";
}

// Starts the game with arguments, its stderr (with the debug log) going to a file.
pid_t startGame(const std::vector<std::string>& args, const fs::path& errFile, bool window = false) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> all = {std::string(FIZZ_BINARY_DIR) + "/fizzlemoor", "--log"};
    if (!window) all.push_back("--headless");
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Waits for a started game; its exit status, or -1 when it did not exit by itself.
int waitGame(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until a file holds a text (the game got that far), up to a generous bound.
bool waitFor(const fs::path& file, const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
        if (fileText(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(QuitSaves, EveryEndOfTheRunSavesOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool window;
    };
    const std::vector<Case> cases = {
        {"time limit in a level", {"--seconds", "0.3", "--level", "0"}, false},
        {"time limit on the main menu", {"--seconds", "4"}, false},
        {"time limit in a window", {"--seconds", "0.3", "--level", "0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", (dir.path / "data").string()});
        const fs::path err = dir.path / "err.txt";
        EXPECT_EQ(waitGame(startGame(args, err, c.window)), 0) << fileText(err).substr(0, 3000);
        EXPECT_EQ(storedIDs(dir.path / "data"), "-1*");
        EXPECT_EQ(count(fileText(err), "__ SAVING DATA DONE"), 1) << fileText(err).substr(0, 3000);
    }
}

TEST(QuitSaves, AGameAlreadyInTheBackgroundIsNotSavedAgain) {
    TempDir dir;
    const fs::path script = dir.path / "s.txt";
    std::ofstream(script) << "0.2 background\n";
    const fs::path err = dir.path / "err.txt";
    EXPECT_EQ(waitGame(startGame({"--level", "0", "--script", script.string(), "--data-dir",
                                  (dir.path / "data").string()},
                                 err)),
              0);
    EXPECT_EQ(count(fileText(err), "__ SAVING DATA DONE"), 1) << fileText(err).substr(0, 3000);
    EXPECT_EQ(storedIDs(dir.path / "data"), "-1*");
}

TEST(QuitSaves, TheMainMenusBackKeySavesOnceAndEndsTheRun) {
    TempDir dir;
    const fs::path script = dir.path / "s.txt";
    // The loading screen leads to the main menu within a few seconds.
    std::ofstream(script) << "5 back\n";
    const fs::path err = dir.path / "err.txt";
    EXPECT_EQ(waitGame(startGame({"--seconds", "30", "--script", script.string(), "--data-dir",
                                  (dir.path / "data").string()},
                                 err)),
              0);
    const std::string text = fileText(err);
    EXPECT_EQ(count(text, "__ SAVING DATA DONE"), 1) << text.substr(0, 3000);
    // The menu saved, then ended the run, which did not save again.
    EXPECT_LT(text.find("__ SAVING DATA DONE"), text.find("quitting")) << text.substr(0, 3000);
    EXPECT_EQ(storedIDs(dir.path / "data"), "-1*");
}

TEST(QuitSaves, SigintAndSigtermSaveAndEndWithTheSignalsStatus) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        const fs::path err = dir.path / "err.txt";
        const pid_t pid = startGame({"--seconds", "86400", "--level", "0", "--data-dir", (dir.path / "data").string()}, err);
        // Once the saved state is loaded, the game is running its level.
        ASSERT_TRUE(waitFor(err, "__ Loading str=")) << fileText(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, sig);
        EXPECT_EQ(waitGame(pid), 128 + sig);
        EXPECT_EQ(storedIDs(dir.path / "data"), "-1*");
        EXPECT_EQ(count(fileText(err), "__ SAVING DATA DONE"), 1) << fileText(err).substr(0, 3000);
    }
}

TEST(QuitSaves, ARunWhoseProgressCannotBeSavedSaysSoAndFails) {
    TempDir dir;
    const fs::path notAFolder = dir.path / "file";
    std::ofstream(notAFolder) << "x";
    const fs::path err = dir.path / "err.txt";
    EXPECT_EQ(waitGame(startGame({"--seconds", "0.2", "--level", "0", "--data-dir", notAFolder.string()}, err)), 1);
    const std::string text = fileText(err);
    EXPECT_EQ(count(text, "nothing will be saved"), 1) << text.substr(0, 3000);
    EXPECT_EQ(count(text, "__ SAVING DATA DONE"), 0) << text.substr(0, 3000);
    EXPECT_EQ(fileText(notAFolder), "x");
}

} // namespace
