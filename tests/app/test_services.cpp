// The game manager's services that read the level catalogue: star scores, goal texts, goals
// reached, and the placeholder friends.
#include <gtest/gtest.h>

#include <cmath>

#include "app/GameManager.h"
#include "board/LevelsRepository.h"

namespace {

GameManager* gm() { return GameManager::getInstance(); }

// The first catalogue level with an end condition, or -1.
int firstLevelWithCondition(int condition) {
    // The search changes shared state: the repository stays on the level that matched, or on the
    // last catalogue level when none did. Callers below rely on that selection.
    LevelsRepository* levels = LevelsRepository::getInstance();
    for (int level : LevelsRepository::getCatalogueLevels()) {
        levels->setLevel(level);
        std::vector<int> matrix;
        levels->GenerateInitialMatrix(matrix);
        if (levels->getLevelEndCondition() == condition) return level;
    }
    return -1;
}

TEST(GameManagerServices, StarScoresForwardWithTheNextStarNumber) {
    LevelsRepository* levels = LevelsRepository::getInstance();
    // The manager counts stars from 0 and the repository from 1, so n = 0 must give the one-star
    // score and n = 2 the three-star score.
    for (int level : {0, 5, 33, 61})
        for (int n = 0; n < 3; ++n) EXPECT_EQ(gm()->getScoreForStars(level, n), levels->getScoreForStars(level, n + 1));
}

TEST(GameManagerServices, GoalTextsFollowTheEndCondition) {
    for (int condition = 1; condition <= 7; ++condition) {
        const int level = firstLevelWithCondition(condition);
        // A condition that no catalogue level uses is skipped, so it passes unchecked.
        if (level < 0) continue;
        SCOPED_TRACE("condition " + std::to_string(condition));
        LevelsRepository* levels = LevelsRepository::getInstance();
        levels->setLevel(level == 0 ? 1 : 0); // another level is selected: the call must select it itself
        const std::string row1 = gm()->getMissionForLevel(level, 1);
        EXPECT_EQ(levels->getLevel(), level);
        // This call takes no level, so it is read only once getMissionForLevel has made the tested
        // level the selected one.
        const std::vector<int> opts = levels->getLevelEndConditionOpts();
        EXPECT_EQ(row1, "Target score: " + std::to_string(opts[0]));
        const std::string row2 = gm()->getMissionForLevel(level, 2);
        const std::string row3 = gm()->getMissionForLevel(level, 3);
        // Conditions 2 to 7 combine up to two goals with the score. Condition 4, for example, asks
        // for pearls and matching, while 6 asks for pearls and tiles.
        const bool pearls = condition == 2 || condition == 4 || condition == 6;
        const bool match = condition == 3 || condition == 4 || condition == 7;
        const bool tiles = condition >= 5;
        const std::string pearlText = pearls ? "Get " + std::to_string(opts[1]) + " pearls" : "";
        // Goals close up in a fixed order, so condition 7 puts matching in row 2 and tiles in row
        // 3. The resize fills unused rows with empty text, as for condition 1, which has the score
        // alone.
        std::vector<std::string> expected = {row1};
        if (pearls) expected.push_back(pearlText);
        if (match) expected.push_back("Color match cells");
        if (tiles) expected.push_back("Remove color tiles");
        expected.resize(3);
        EXPECT_EQ(row2, expected[1]);
        EXPECT_EQ(row3, expected[2]);
        EXPECT_EQ(gm()->getMissionForLevel(level, 4), "");
        EXPECT_EQ(gm()->getMissionForLevel(level, 0), "");
    }
}

TEST(GameManagerServices, GoalsReachedAsRowFlags) {
    struct Case {
        int condition;
        int flags;
        const char* text;
    };
    // Flags are decimal digits: ones for the score, tens for pearls, hundreds for matching,
    // thousands for tiles. The text keeps only the goals of the condition, so 1001 under condition
    // 6 gives score 1, pearls 0, tiles 1: "101".
    const Case cases[] = {
        {6, 1001, "101"}, {6, 1011, "111"}, {6, 10, "010"},  {1, 1, "1"},   {1, 0, "0"},
        {4, 111, "111"},  {4, 101, "101"},  {3, 100, "01"},  {7, 1100, "011"}, {5, 1000, "01"},
        {2, 11, "11"},
    };
    for (const Case& c : cases) {
        const int level = firstLevelWithCondition(c.condition);
        if (level < 0) continue;
        gm()->setAchievedGoals(c.flags);
        EXPECT_EQ(gm()->getAchievedGoals(), c.text) << c.condition << " " << c.flags;
    }
    gm()->setAchievedGoals(0);
}

TEST(GameManagerServices, PlaceholderFriendsAreMadeOnceWithScoresBetweenTheStars) {
    const auto fakes = gm()->getFakeFriends();
    ASSERT_EQ(fakes.size(), 3u);
    const struct {
        const char* id;
        int maxLevel;
        int a, b;
    } expected[] = {{"0001", 12, 2, 0}, {"0003", 51, 3, 2}, {"0004", 30, 4, 3}};
    for (int f = 0; f < 3; ++f) {
        const Player* p = fakes[std::size_t(f)];
        EXPECT_EQ(p->getID(), expected[f].id);
        EXPECT_EQ(p->getMaxLevelReached(), expected[f].maxLevel);
        EXPECT_EQ(p->getPicURL(), "-1");
        EXPECT_NE(p->getPlayerName(0), " ");
        // Level indexes start at 0, so a friend with maxLevel 12 has scores at 0 to 11 and zero
        // from 12 on.
        for (int i = 0; i < Player::kLevelCapacity; ++i) {
            if (i >= expected[f].maxLevel) {
                EXPECT_EQ(p->getScoreForLevel(i), 0);
                continue;
            }
            const int lo = gm()->getScoreForStars(i, 0) / 100;
            const int hi = gm()->getScoreForStars(i, 1) / 100;
            // The sine makes the factor run from 0.025 to 0.525 of the gap between one and two
            // stars. With lo = 10, hi = 50 and k = 0 the score is 100 * (10 + 11) = 2100.
            const double k = expected[f].a * i + expected[f].b;
            EXPECT_EQ(p->getScoreForLevel(i), 100 * (lo + int((hi - lo) * 0.25 * (std::sin(k) + 1.1)))) << i;
            EXPECT_GE(p->getScoreForLevel(i), 100 * lo);
            EXPECT_EQ(p->getScoreForLevel(i) % 100, 0);
        }
    }
    // The same pointer must come back, which shows that a second call does not build new friends.
    EXPECT_EQ(gm()->getFakeFriends()[0], fakes[0]);
}

TEST(GameManagerServices, SocialFriendsArePlaceholdersThenTheRealOnes) {
    gm()->resetForTests();
    Player a;
    a.setID("55");
    gm()->updatePlayersInfo(nullptr, {&a});
    const auto all = gm()->getSocialFriends();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->getID(), "0001");
    EXPECT_EQ(all[2]->getID(), "0004");
    EXPECT_EQ(all[3]->getID(), "55");
    // The manager is shared by all tests, so the added friend must not reach the next one.
    gm()->resetForTests();
}

} // namespace
