// fizzlemoor-sim play and bot as the command line uses them.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct SimRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string tempPath(const std::string& name) {
    return std::string(FIZZ_BINARY_DIR) + "/kernel-sim-" + std::to_string(getpid()) + "-" + name;
}

// Runs the tool with arguments (already quoted for the shell).
SimRun sim(const std::string& args) {
    const std::string errFile = tempPath("stderr.txt");
    const std::string cmd = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor-sim " + args + " 2>" + errFile;
    SimRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The text of one member of a JSON line ("" when missing).
std::string field(const std::string& line, const std::string& name) {
    std::smatch m;
    const std::regex re("\"" + name + "\":(\\[\\[.*?\\]\\]|\\[[^\\]]*\\]|\"[^\"]*\"|[-0-9.]+)");
    return std::regex_search(line, m, re) ? m[1].str() : "";
}

std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = tempPath(name);
    std::ofstream(path) << text;
    return path;
}

TEST(SimPlay, ALineForTheStartAndEveryMoveWithEveryField) {
    SimRun r = sim("play --level 6 --seed 3 --moves \"7 3 up;1 1 right;4 4 left\"");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> l = lines(r.out);
    ASSERT_EQ(l.size(), 4u);
    for (std::size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(field(l[i], "move"), std::to_string(i));
        for (const char* f : {"matrix", "locked", "score", "moveScore", "movesLeft", "goals", "pearlsCollected", "stars", "state"})
            EXPECT_NE(field(l[i], f), "") << f << " in " << l[i];
    }
    EXPECT_EQ(field(l[0], "movesLeft"), "13");
    EXPECT_EQ(field(l[0], "state"), "\"playing\"");
}

TEST(SimPlay, SameSeedSameLinesAlsoWithLongFrames) {
    const std::string moves = "--moves \"7 3 up;6 2 right;5 5 down;3 3 left;2 6 up;7 7 left;4 1 right\"";
    SimRun a = sim("play --level 28 --seed 11 " + moves);
    SimRun b = sim("play --level 28 --seed 11 " + moves);
    // Through the scene with long frames: the same lines as on the rules engine alone.
    SimRun c = sim("play --level 28 --seed 11 --scene --step 0.25 " + moves);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(lines(a.out).size(), 8u);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out, c.out);
    SimRun d = sim("play --level 28 --seed 12 " + moves);
    EXPECT_NE(a.out, d.out);
}

TEST(SimPlay, GivenBoardWithLocksAndAShortSelection) {
    const std::string board = writeFile("board.txt", "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2L 2 4 3\n3 1 3 1 4\n");
    SimRun r = sim("play --level 100 --seed 1 --board " + board + " --moves \"5 1 right;4 1 right\"");
    std::remove(board.c_str());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> l = lines(r.out);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(field(l[0], "matrix"), "[[1,3,1,3,1],[3,1,3,1,3],[1,3,1,3,1],[2,2,2,4,3],[3,1,3,1,4]]");
    EXPECT_EQ(field(l[0], "locked"), "[402]");
    // Row 5 holds only two bubbles of colour 3 to the right of (5, 1): nothing happens.
    EXPECT_EQ(field(l[1], "matrix"), field(l[0], "matrix"));
    EXPECT_EQ(field(l[1], "moveScore"), "0");
    EXPECT_EQ(field(l[1], "movesLeft"), "100");
    // Two pops and an unlock.
    EXPECT_EQ(field(l[2], "moveScore"), "200");
    EXPECT_EQ(field(l[2], "score"), "200");
    EXPECT_EQ(field(l[2], "movesLeft"), "99");
    EXPECT_EQ(field(l[2], "locked"), "[]");
    EXPECT_EQ(field(l[2], "goals"), "1");
}

TEST(SimPlay, ErrorsGoToStderrWithAFailingStatus) {
    const std::string bad = writeFile("bad.txt", "1 2 3\n1 x 3\n");
    const std::string wide = writeFile("wide.txt", "1 2 3 4 1 2 3 4 1\n");
    const std::string ragged = writeFile("ragged.txt", "1 2 3\n1 2\n");
    const std::vector<std::string> cases = {
        "play --level 99",
        "play --level abc",
        "play",
        "play --level 6 --moves \"7 3 sideways\"",
        "play --level 6 --moves \"7 up\"",
        "play --level 6 --moves \"9 9 up\"",
        "play --level 6 --board " + bad,
        "play --level 6 --board " + wide,
        "play --level 6 --board " + ragged,
        "play --level 6 --board /nonexistent/board.txt",
        "play --level 6 --frobnicate 1",
        "bot --level 6",
        "bot --level 6 --games 2 --policy clever",
        "bot --level 6 --games 0",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        SimRun r = sim(c);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    }
    std::remove(bad.c_str());
    std::remove(wide.c_str());
    std::remove(ragged.c_str());
}

TEST(SimPlay, HostileInputsAreRefusedWithOneLineNamingTheProblem) {
    const std::string holes = writeFile("holes.txt", "10 10 10\n10 10 10\n");
    const std::string foot = writeFile("foot.txt", "1 20 3\n1 2 3\n");
    const std::string folder = tempPath("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string big = writeFile("big.txt", std::string(2u << 20, '1'));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"play --level 6 --board /dev/zero", "not a regular file"},
        {"play --level 6 --board " + folder, "is a folder"},
        {"play --level 6 --board " + big, "larger than 1 MB"},
        {"play --level 6 --board " + holes, "no bubble"},
        {"play --level 6 --board " + foot, "row 1, column 2"},
        {"play --level 6 --moves \"4294967298 4294967297 right\"", "4294967298"},
        {"play --level 6 --moves \"2 -4294967295 right\"", "-4294967295"},
        {"play --level 6 --seed 99999999999999999999", "99999999999999999999"},
    };
    for (const auto& [args, says] : cases) {
        SCOPED_TRACE(args);
        SimRun r = sim(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
    for (const std::string& f : {holes, foot, big}) std::remove(f.c_str());
    rmdir(folder.c_str());
}

TEST(SimPlay, TheLessonsLetThroughOnlyTheirMovesAndTheirDismissingTouches) {
    // Level 1: a refused move, the two lesson moves, a touch that only dismisses the list of wonder
    // bubbles, then a free move; the same on the rules engine alone and through the scene.
    const std::string moves = "--moves \"5 4 right;5 2 left;5 2 right;3 6 down;1 2 down;1 2 down\"";
    for (const char* mode : {"", " --scene"}) {
        SCOPED_TRACE(mode);
        SimRun r = sim(std::string("play --level 1 --seed 4 ") + moves + mode);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> l = lines(r.out);
        ASSERT_EQ(l.size(), 7u);
        const char* lesson[] = {"MakeSpecialBubble", "MakeSpecialBubble", "MakeSpecialBubble", "PopSpecialBubble",
                                "SpecialBubblesList", "", ""};
        const char* movesLeft[] = {"12", "12", "12", "11", "10", "10", "9"};
        for (std::size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(field(l[i], "lesson"), *lesson[i] ? std::string("\"") + lesson[i] + "\"" : "") << l[i];
            EXPECT_EQ(field(l[i], "movesLeft"), movesLeft[i]) << l[i];
        }
        // Neither the refused moves nor the dismissing touch score anything.
        EXPECT_EQ(field(l[1], "score"), "0");
        EXPECT_EQ(field(l[2], "score"), "0");
        EXPECT_EQ(field(l[5], "score"), field(l[4], "score"));
    }
}

TEST(SimBot, BotsPlayTheLessonsOfTheFirstLevelAsAPlayerMust) {
    for (const char* mode : {"", " --scene"}) {
        SCOPED_TRACE(mode);
        SimRun r = sim(std::string("bot --level 0 --games 1 --seed 5 --trace") + mode);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> l = lines(r.out);
        ASSERT_GE(l.size(), 4u);
        EXPECT_EQ(field(l[0], "touch"), "[5,2,4]");
        EXPECT_EQ(field(l[1], "touch"), "[4,5,2]");
        EXPECT_EQ(field(l[2], "touch"), "[6,6,1]");
        // After the third move the goal lesson is up; the bot touches it away without a move.
        EXPECT_EQ(field(l[2], "lesson"), "\"ReachTheGoalScore\"");
        EXPECT_EQ(field(l[3], "movesLeft"), "2");
        EXPECT_EQ(field(l[3], "lesson"), "");
    }
}

TEST(SimBot, SummaryIsTheSameWithForkedJobs) {
    SimRun one = sim("bot --level 49 --games 4 --seed 5");
    SimRun two = sim("bot --level 49 --games 4 --seed 5 --jobs 2");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    for (const char* f : {"winRate", "starsHistogram", "meanScore", "meanMovesLeftWhenWon", "shuffles"}) {
        EXPECT_NE(field(one.out, f), "") << f;
        EXPECT_EQ(field(one.out, f), field(two.out, f)) << f;
    }
    EXPECT_NE(field(one.out, "cpuMsPerGame"), "");
    EXPECT_EQ(field(one.out, "meanMovesLeftWhenWon"), "0.000"); // a score-only level plays every move
    SimRun random = sim("bot --level 49 --games 4 --seed 5 --policy random");
    ASSERT_EQ(random.status, 0) << random.err;
    EXPECT_NE(field(random.out, "meanScore"), field(one.out, "meanScore"));
}

// The moves left when a pearl level's goals are met used to be read after the bonus had spent them,
// so every report said 0.
TEST(SimBot, StrongPolicyReportsMovesLeftWhenTheGoalsWereMet) {
    SimRun strong = sim("bot --level 6 --games 3 --seed 3 --policy strong");
    ASSERT_EQ(strong.status, 0) << strong.err;
    EXPECT_EQ(field(strong.out, "policy"), "\"strong\"");
    EXPECT_GT(std::stod(field(strong.out, "winRate")), 0.0);
    EXPECT_GT(std::stod(field(strong.out, "meanMovesLeftWhenWon")), 0.0);
    EXPECT_LT(std::stod(field(strong.out, "meanMovesLeftWhenWon")), 13.0);
}

// Playing each candidate's board out to the end wins the hard pearl level that the one-move look-ahead
// almost never wins.
TEST(SimBot, PlayOutsWinTheHardLevelMoreOften) {
    SimRun plain = sim("bot --level 29 --games 6 --seed 1 --policy strong --jobs 3");
    SimRun deep = sim("bot --level 29 --games 6 --seed 1 --policy strong --rollouts 4 --jobs 3");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(deep.status, 0) << deep.err;
    EXPECT_GE(std::stod(field(deep.out, "winRate")), std::stod(field(plain.out, "winRate")) + 0.3) << plain.out << deep.out;
    EXPECT_NE(sim("bot --level 29 --games 1 --policy strong --rollouts -1").status, 0);
}

} // namespace

// The bots never buy special bubbles unless --buy-specials gives them coins for the shop.
TEST(SimBot, BotsBuySpecialsOnlyWhenAskedAndWhenTheCoinsCoverThem) {
    const std::string plain = sim("bot --level 9 --games 6 --seed 5").out;
    EXPECT_EQ(field(plain, "specialsBought"), "");
    struct Case {
        std::string args;
        int fewest, most;
    };
    const Case cases[] = {
        {"--level 9 --buy-specials 59", 0, 0},     // less than the cheapest special
        {"--level 9 --buy-specials 180", 1, 6},    // one colour killer at most per game
        {"--level 9 --buy-specials 500", 7, 18},   // 180 + 180 + 120 per game that reaches its end
        {"--level 6 --buy-specials 1000", 0, 0},   // no shop before its level
        {"--level 7 --buy-specials 0", 6, 6},      // one free colour killer a game on the shop's level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        SimRun r = sim("bot --games 6 --seed 5 " + c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bought = field(r.out, "specialsBought");
        ASSERT_NE(bought, "");
        EXPECT_GE(std::stoi(bought), c.fewest);
        EXPECT_LE(std::stoi(bought), c.most);
        if (c.most == 0 && c.args.find("--level 9") != std::string::npos) {
            EXPECT_EQ(field(r.out, "meanScore"), field(plain, "meanScore")); // the same games as without a shop
        }
    }
    // Forked jobs and the game scene play the same games and buy the same specials.
    const SimRun one = sim("bot --level 9 --games 4 --seed 5 --buy-specials 500");
    const SimRun jobs = sim("bot --level 9 --games 4 --seed 5 --buy-specials 500 --jobs 2");
    const SimRun scene = sim("bot --level 9 --games 2 --seed 5 --buy-specials 500 --scene");
    const SimRun two = sim("bot --level 9 --games 2 --seed 5 --buy-specials 500");
    for (const char* f : {"specialsBought", "meanScore", "winRate"}) {
        EXPECT_EQ(field(one.out, f), field(jobs.out, f)) << f;
        EXPECT_EQ(field(scene.out, f), field(two.out, f)) << f;
    }
    SimRun bad = sim("bot --level 9 --games 1 --buy-specials -5");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--buy-specials"), std::string::npos) << bad.err;
    EXPECT_EQ(sim("play --level 9 --buy-specials 100").status, 2);
}
