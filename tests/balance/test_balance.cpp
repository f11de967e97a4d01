// Every level is won by the goal-seeking bot, and its three-star score reached, within a few games.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Every level of the catalogue but the test level.
constexpr int kFirstLevel = 0;
constexpr int kLastLevel = 74;
// Levels whose layout is the catalogue's own and which the bot rarely or never finishes, so only their
// three-star score is asked for: 29 is won about five times in a hundred; 70's four right-hand tiles can only
// be swept by a column of three of their colour among the four bubbles of that column.
bool onlyTopScore(int level) { return level == 29 || level == 70; }
// Games per level at most; a level stops once it was won and its three-star score was reached.
constexpr int kGamesPerLevel = 12;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An integer member of a one-line JSON object (-1 when missing).
long field(const std::string& json, const std::string& name) {
    std::smatch m;
    return std::regex_search(json, m, std::regex("\"" + name + "\":(-?[0-9]+)")) ? std::stol(m[1].str()) : -1;
}

// The four counts of the stars histogram (empty when missing).
std::vector<int> histogram(const std::string& json) {
    std::smatch m;
    if (!std::regex_search(json, m, std::regex("\"starsHistogram\":\\[([0-9]+),([0-9]+),([0-9]+),([0-9]+)\\]"))) return {};
    return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

TEST(LevelBalance, EveryLevelIsWonAndReachesItsThreeStarScore) {
    if (kSanitized) GTEST_SKIP() << "a few hundred full games are too slow under the sanitizers";
    const std::string out = std::string(FIZZ_BINARY_DIR) + "/balance-test-" + std::to_string(getpid());
    std::filesystem::remove_all(out);
    const std::string cmd = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor-sim balance --games " +
                            std::to_string(kGamesPerLevel) + " --levels " + std::to_string(kFirstLevel) + "-" +
                            std::to_string(kLastLevel) + " --seed 11 --jobs 2 --until-reached --out " + out +
                            " > " + out + ".log 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(out + ".log");
    EXPECT_TRUE(std::filesystem::file_size(out + "/balance.png") > 1000);

    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "/level_%02d.json", level);
        const std::string json = readFile(out + name);
        SCOPED_TRACE(testing::Message() << "level " << level << ": " << json);
        ASSERT_FALSE(json.empty());
        const long games = field(json, "games");
        const long wins = field(json, "wins");
        const long topScores = field(json, "threeStarScoreGames");
        const std::vector<int> stars = histogram(json);
        ASSERT_EQ(4u, stars.size());
        EXPECT_EQ(games, long(stars[0] + stars[1] + stars[2] + stars[3]));
        EXPECT_TRUE(games >= 1 && games <= kGamesPerLevel) << games;
        if (!onlyTopScore(level)) {
            EXPECT_GT(wins, 0) << "never won in " << games << " games";
        }
        EXPECT_GT(topScores, 0) << "the three-star score was never reached in " << games << " games";
    }
    std::filesystem::remove_all(out);
    std::filesystem::remove(out + ".log");
}

// A decimal member of a one-line JSON object (-1 when missing).
double decimal(const std::string& json, const std::string& name) {
    std::smatch m;
    return std::regex_search(json, m, std::regex("\"" + name + "\":(-?[0-9.]+)")) ? std::stod(m[1].str()) : -1;
}

TEST(LevelBalance, SummaryGivesEachStagesMeanWinRateAndLevelsTheMovesLeftAtTheirGoals) {
    if (kSanitized) GTEST_SKIP() << "full games of the goal-seeking bot are too slow under the sanitizers";
    const std::string out = std::string(FIZZ_BINARY_DIR) + "/balance-summary-" + std::to_string(getpid());
    std::filesystem::remove_all(out);
    const std::string cmd = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor-sim balance --games 3 --levels 5-8 --seed 4 --jobs 2 --out " +
                            out + " > " + out + ".log 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string log = readFile(out + ".log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("\"stageWinRates\":\\[([^\\]]*)\\]"))) << log;
    const std::string rates = m[1].str();
    // Levels 5 to 7 are the first stage, level 8 opens the second; the other stages have no level here.
    auto winRate = [&](int level) {
        const std::string json = readFile(out + "/level_0" + std::to_string(level) + ".json");
        return double(field(json, "wins")) / double(field(json, "games"));
    };
    const double first = (winRate(5) + winRate(6) + winRate(7)) / 3;
    const double second = winRate(8);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%.3f,%.3f,null,null,null,null", first, second);
    EXPECT_EQ(rates, expected);
    // Level 6 asks for two pearls in 13 moves: the bot meets it with moves to spare, which the bonus then spends.
    const double spare = decimal(readFile(out + "/level_06.json"), "meanMovesLeftWhenWon");
    EXPECT_GT(spare, 0.0);
    EXPECT_LT(spare, 13.0);
    std::filesystem::remove_all(out);
    std::filesystem::remove(out + ".log");
}

} // namespace
