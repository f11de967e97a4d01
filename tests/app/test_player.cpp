// The player record: lives, plays, the number encoding and the countdown texts.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <set>

#include "app/GameManager.h"
#include "app/Player.h"

namespace {

// Checks the player record on its own, with no scene, store or frames. The fixture puts its member
// `now` in place of the game clock, so tests can pass a 30-minute life period or a day's wait at
// once, or set the clock back. The record takes the time and the active level from the GameManager
// singleton, which is why that is reset around each test. Encoded strings are written by one
// Player and loaded into another, so that the values read back can only have come through the
// string.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::getInstance()->resetForTests();
        // The lambda reads `now` at each call, so a test moves the clock just by changing the
        // member.
        GameManager::setTimeSourceForTests([this] { return now; });
    }
    void TearDown() override {
        // The time source holds a pointer to this fixture and has to be removed before the fixture
        // is destroyed.
        GameManager::setTimeSourceForTests({});
        GameManager::getInstance()->resetForTests();
    }
    // Seconds since the start of 2000. The half second makes it visible where times are kept
    // exactly and where they are cut to whole seconds.
    double now = 700000000.5;
};

TEST_F(PlayerTest, StartsWithTheInitialValues) {
    Player p;
    // The text fields start as a single space, not as empty strings.
    EXPECT_EQ(p.getID(), " ");
    EXPECT_EQ(p.getPlayerName(0), " ");
    EXPECT_EQ(p.getPlayerName(1), " ");
    EXPECT_EQ(p.getPicURL(), " ");
    EXPECT_EQ(p.getMaxLevelReached(), 0);
    EXPECT_EQ(p.getWonExtraMoves(), 0);
    EXPECT_EQ(p.earnedCoins, 5);
    EXPECT_EQ(p.usedCoins, 0);
    EXPECT_EQ(p.maxLives, 5);
    // A new record has no lives and a stamp of 0. It gets its five lives from the first
    // updateLives, which sees a very long wait.
    EXPECT_EQ(p.activeLives, 0);
    EXPECT_FALSE(p.hasRated);
    EXPECT_EQ(p.getLastTimeLifeObtained(), 0);
    EXPECT_EQ(p.getLastChanceWheelSpin(), 0);
    for (int i = 0; i < Player::kLevelCapacity; ++i) {
        EXPECT_EQ(p.getScoreForLevel(i), 0);
        EXPECT_EQ(p.getTimesPlayedForLevel(i), 0);
    }
}

TEST_F(PlayerTest, AlphabetHoldsEachAllowedCharacterOnce) {
    const std::string& a = Player::scoreDecoder;
    ASSERT_EQ(a.size(), 64u);
    EXPECT_EQ(Player::decoderBase, 64);
    std::set<char> seen(a.begin(), a.end());
    EXPECT_EQ(seen.size(), 64u);
    // Letters and digits make 62 characters, so 64 different ones leave room for exactly the dot
    // and the space. The cast is needed because isalnum is undefined for negative char values.
    for (char c : a) EXPECT_TRUE(std::isalnum((unsigned char)c) || c == '.' || c == ' ') << c;
}

TEST_F(PlayerTest, EncodesLeastSignificantDigitFirst) {
    const std::string& a = Player::scoreDecoder;
    Player p;
    struct Case {
        int n;
        std::string expected;
    };
    // Expected texts are built from the alphabet, so the test does not depend on its order. 98 is
    // 34 + 1 * 64, giving digits 34, 1, 0; 262143 is 64 * 64 * 64 - 1, the largest number three
    // digits can hold.
    const Case cases[] = {
        {0, {a[0], a[0], a[0]}},
        {1, {a[1], a[0], a[0]}},
        {63, {a[63], a[0], a[0]}},
        {64, {a[0], a[1], a[0]}},
        {4096, {a[0], a[0], a[1]}},
        {98, {a[34], a[1], a[0]}},
        {262143, {a[63], a[63], a[63]}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.numberToEncodedString(c.n), c.expected) << c.n;
        EXPECT_EQ(Player::encodedStringToNumber(c.expected), c.n) << c.n;
    }
}

TEST_F(PlayerTest, EncodingRoundTripsAcrossTheRange) {
    Player p;
    // 997 is odd, so the steps take the lowest digit through all 64 values while the loop needs
    // only 263 rounds.
    for (int n = 0; n <= Player::kMaxEncodable; n += 997)
        ASSERT_EQ(Player::encodedStringToNumber(p.numberToEncodedString(n)), n);
}

TEST_F(PlayerTest, OutOfRangeNumbersAndForeignCharactersAreContained) {
    Player p;
    // Numbers outside the range are moved to its nearest end: -5 to 0 and 300000 to the largest
    // encodable one.
    EXPECT_EQ(Player::encodedStringToNumber(p.numberToEncodedString(-5)), 0);
    EXPECT_EQ(Player::encodedStringToNumber(p.numberToEncodedString(300000)), Player::kMaxEncodable);
    // -1 marks a text that cannot be decoded, here because it has two characters and not three.
    EXPECT_EQ(Player::encodedStringToNumber("ab"), -1);
    EXPECT_EQ(Player::encodedStringToNumber(std::string("a*b")), -1);
    // The length is given because the zero byte would otherwise end the string after "a", and only
    // the wrong length would be tested.
    EXPECT_EQ(Player::encodedStringToNumber(std::string("a\0b", 3)), -1);
    EXPECT_EQ(Player::encodedStringToNumber("\xc3\xa9z"), -1);
}

TEST_F(PlayerTest, ScoresAreStoredInStepsOfTen) {
    Player p;
    p.setScoreForLevel(0, 987);
    p.setScoreForLevel(1, 5);
    // Scores are divided by ten to fit three digits: 2621439 becomes 262143, the largest encodable
    // number, and comes back as 2621430. In the same way 987 comes back as 980, and 5 as 0.
    p.setScoreForLevel(199, 2621439);
    const std::string s = p.getStringScores();
    ASSERT_EQ(s.size(), 600u);
    Player q;
    q.setScoresByString(s);
    EXPECT_EQ(q.getScoreForLevel(0), 980);
    EXPECT_EQ(q.getScoreForLevel(1), 0);
    EXPECT_EQ(q.getScoreForLevel(199), 2621430);
}

TEST_F(PlayerTest, PlayCountsRoundTripWithoutScaling) {
    Player p;
    // Each level gets a different count, from 1 up to 2588, so a shift between neighbouring levels
    // would show.
    for (int i = 0; i < Player::kLevelCapacity; ++i) p.setTimesPlayedForLevel(i, i * 13 + 1);
    const std::string s = p.getStringTimesPlayed();
    ASSERT_EQ(s.size(), 600u);
    Player q;
    q.setTimesPlayedByString(s);
    for (int i = 0; i < Player::kLevelCapacity; ++i) EXPECT_EQ(q.getTimesPlayedForLevel(i), i * 13 + 1);
}

TEST_F(PlayerTest, PartialAndDamagedStringsUpdateOnlyWhatTheyCover) {
    Player src;
    for (int i = 0; i < 4; ++i) src.setScoreForLevel(i, (i + 1) * 100);
    const std::string full = src.getStringScores();
    struct Case {
        std::string text;
        int expected[5]; // levels 0..4 after loading over 7, 7, 7, 7, 7 (x10)
    };
    std::string bad = full.substr(0, 12);
    bad[4] = '#'; // level 1 damaged
    // Each level takes three characters. With 7 or 8 of them two groups are complete and the rest
    // is ignored; the ninth completes level 2. Index 4 lies in the second group, so the damage
    // costs level 1 its update and leaves levels 2 and 3 readable.
    const Case cases[] = {
        {full.substr(0, 6), {100, 200, 70, 70, 70}},
        {full.substr(0, 7), {100, 200, 70, 70, 70}},
        {full.substr(0, 8), {100, 200, 70, 70, 70}},
        {full.substr(0, 9), {100, 200, 300, 70, 70}},
        {"", {70, 70, 70, 70, 70}},
        {bad, {100, 70, 300, 400, 70}},
    };
    for (const Case& c : cases) {
        Player p;
        for (int i = 0; i < 5; ++i) p.setScoreForLevel(i, 70);
        p.setScoresByString(c.text);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p.getScoreForLevel(i), c.expected[i]) << c.text.size() << " level " << i;
    }
}

TEST_F(PlayerTest, BrandNewUserFillsLivesAndKeepsTheRemainder) {
    Player p;
    // The stamp is 0, so the wait is the whole clock: 700000000 / 1800 gives 388888 full periods.
    // Lives stop at 5, but the stamp moves on by all the periods to 699998400, which leaves 1600.5
    // s already counted towards the next life.
    const int periods = p.updateLives();
    EXPECT_EQ(periods, int(700000000 / 1800));
    EXPECT_EQ(p.activeLives, 5);
    EXPECT_LE(now - p.getLastTimeLifeObtained(), 1800);
    EXPECT_GE(now - p.getLastTimeLifeObtained(), 0);
    EXPECT_EQ(p.getLastTimeLifeObtained(), double(periods) * 1800);
}

TEST_F(PlayerTest, LifeRegenerationTable) {
    struct Case {
        int lives;
        double sinceLast; // seconds between the stamp and now (negative: the clock was set back)
        // Full periods that have passed, including those that add no life because the stock is
        // full.
        int periods;
        int livesAfter;
        double stampAfter; // relative to now
    };
    // With 2 lives and 3700 s gone, two periods give 4 lives and the stamp ends up 100 s ago, so
    // the remainder is not lost. At 5 lives the stamp still moves on, though no life is added.
    const Case cases[] = {
        {2, 0, 0, 2, 0},
        {2, 0.9, 0, 2, -0.9},
        {2, 1799.9, 0, 2, -1799.9},
        {2, 1800, 1, 3, 0},
        {2, 1800 * 2 + 100, 2, 4, -100},
        {4, 1800 * 3 + 5, 3, 5, -5},
        {5, 1800 + 10, 1, 5, -10},
        {0, -5000, 0, 0, 0}, // clock set back: no life, the stamp moves to now
    };
    for (const Case& c : cases) {
        Player p;
        p.activeLives = c.lives;
        p.setLastTimeLifeObtained(now - c.sinceLast);
        EXPECT_EQ(p.updateLives(), c.periods) << c.sinceLast;
        EXPECT_EQ(p.activeLives, c.livesAfter) << c.sinceLast;
        EXPECT_NEAR(p.getLastTimeLifeObtained() - now, c.stampAfter, 1e-6) << c.sinceLast;
    }
}

TEST_F(PlayerTest, ClockSetBackThenForwardCountsFromTheNewNow) {
    Player p;
    p.activeLives = 1;
    // A stamp in the future, as left by a clock that was set back. It must be pulled to the
    // present, or the next life would be 10000 s further away than one period.
    p.setLastTimeLifeObtained(now + 10000);
    EXPECT_EQ(p.updateLives(), 0);
    EXPECT_EQ(p.getLastTimeLifeObtained(), now);
    now += 1800;
    EXPECT_EQ(p.updateLives(), 1);
    EXPECT_EQ(p.activeLives, 2);
}

TEST_F(PlayerTest, PlayPressedSpendsALifeAndCountsThePlay) {
    // onPlayPressed takes the level from the GameManager and not from an argument, so it has to be
    // set first.
    GameManager::getInstance()->setActiveLevel(3);
    Player p;
    p.activeLives = 5;
    // The stamp is many periods old. If it were kept, the life spent below would come back at the
    // next update.
    p.setLastTimeLifeObtained(now - 50000);
    p.onPlayPressed();
    EXPECT_EQ(p.activeLives, 4);
    EXPECT_EQ(p.getLastTimeLifeObtained(), now); // spent from a full stock: the period starts now
    EXPECT_EQ(p.getTimesPlayedForLevel(3), 1);
    now += 100;
    p.onPlayPressed();
    EXPECT_EQ(p.activeLives, 3);
    EXPECT_EQ(p.getLastTimeLifeObtained(), now - 100); // not full: the period keeps running
    EXPECT_EQ(p.getTimesPlayedForLevel(3), 2);
}

TEST_F(PlayerTest, PlayPressedWithNoLifeOrOutsideTheLevelsIsSafe) {
    Player p;
    p.activeLives = 0;
    // Just below the first level, just past the last one (199), and far outside.
    for (int level : {-1, 200, 1000}) {
        GameManager::getInstance()->setActiveLevel(level);
        p.onPlayPressed();
        // The stamp is still 0, so lives would be due; that the count stays at 0 shows that
        // pressing play does not add them itself.
        EXPECT_EQ(p.activeLives, 0);
    }
    for (int i = 0; i < Player::kLevelCapacity; ++i) EXPECT_EQ(p.getTimesPlayedForLevel(i), 0);
}

TEST_F(PlayerTest, WinGivesBackALifeUpToTheMaximum) {
    Player p;
    p.activeLives = 3;
    p.onWin();
    EXPECT_EQ(p.activeLives, 4);
    p.onWin();
    p.onWin();
    EXPECT_EQ(p.activeLives, 5);
    // Losing takes no life, because the life was already spent when play was pressed.
    p.onLose();
    EXPECT_EQ(p.activeLives, 5);
}

TEST_F(PlayerTest, NextLifeCountdown) {
    struct Case {
        int lives;
        double sinceLast;
        std::string text;
    };
    // The remainder is cut to whole seconds: 1800 - 55.5 = 1744.5 gives 29:04. Full lives give an
    // empty text, whatever the stamp says.
    const Case cases[] = {
        {5, 10, ""},
        {3, 0, "30:00"},
        {3, 55.5, "29:04"},
        {3, 1795, "00:05"},
        {0, 1800 - 61, "01:01"},
    };
    for (const Case& c : cases) {
        Player p;
        p.activeLives = c.lives;
        p.setLastTimeLifeObtained(now - c.sinceLast);
        EXPECT_EQ(p.getStringTimeRemainedNextLive(), c.text) << c.sinceLast;
    }
}

TEST_F(PlayerTest, FullLivesThenPlayStartsTheCountdown) {
    Player p;
    p.activeLives = 5;
    p.setLastTimeLifeObtained(now - 100);
    EXPECT_EQ(p.getStringTimeRemainedNextLive(), "");
    p.onPlayPressed();
    // The count starts at a full 30:00 and not at 28:20, so the 100 s that passed with a full
    // stock are not credited.
    EXPECT_EQ(p.getStringTimeRemainedNextLive(), "30:00");
    now += 65;
    EXPECT_EQ(p.getStringTimeRemainedNextLive(), "28:55");
}

TEST_F(PlayerTest, SpinCountdownUsesADay) {
    EXPECT_EQ(Player::kSpinInterval, 86400);
    struct Case {
        double sinceSpin;
        std::string text;
    };
    // 3661 s after a spin 82739 s are left, which is 22:58:59. Half a second is cut to zero, and a
    // finished wait reads "0" and not "00:00:00".
    const Case cases[] = {
        {86400, "0"},
        {90000, "0"},
        {86399.5, "0"},
        {86399, "00:00:01"},
        {0, "24:00:00"},
        {3600 + 61, "22:58:59"},
        {-3600, "25:00:00"}, // recorded in the future: longer than a day until the clock catches up
    };
    for (const Case& c : cases) {
        Player p;
        p.setLastChanceWheelSpin(now - c.sinceSpin);
        EXPECT_EQ(p.getStringTimeRemainedNextSpin(), c.text) << c.sinceSpin;
    }
}

TEST_F(PlayerTest, CopyDataFromCopiesAllButTheWheel) {
    Player a;
    a.setID("777");
    a.setPlayerName("Ann", "Lee");
    a.setPicURL("http://x/p.png");
    a.setMaxLevelReached(41);
    a.setLastTimeLifeObtained(1234.5);
    a.setLastChanceWheelSpin(999);
    a.setWonExtraMoves(5);
    a.earnedCoins = 300;
    a.usedCoins = 120;
    a.maxLives = 6;
    a.activeLives = 2;
    a.hasRated = true;
    for (int i = 0; i < Player::kLevelCapacity; ++i) {
        // These scores are not multiples of ten, so copying by way of the encoded strings would
        // lose the 3 and be noticed.
        a.setScoreForLevel(i, i * 10 + 3);
        a.setTimesPlayedForLevel(i, i + 2);
    }
    Player b;
    // The wheel values differ from those of `a`, so copying them by mistake would show.
    b.setWonExtraMoves(1);
    b.setLastChanceWheelSpin(55);
    b.copyDataFrom(&a);
    EXPECT_EQ(b.getID(), "777");
    EXPECT_EQ(b.getPlayerName(0), "Ann");
    EXPECT_EQ(b.getPlayerName(1), "Lee");
    EXPECT_EQ(b.getPicURL(), "http://x/p.png");
    EXPECT_EQ(b.getMaxLevelReached(), 41);
    EXPECT_EQ(b.getLastTimeLifeObtained(), 1234.5);
    EXPECT_EQ(b.earnedCoins, 300);
    EXPECT_EQ(b.usedCoins, 120);
    EXPECT_EQ(b.maxLives, 6);
    EXPECT_EQ(b.activeLives, 2);
    EXPECT_TRUE(b.hasRated);
    for (int i = 0; i < Player::kLevelCapacity; ++i) {
        EXPECT_EQ(b.getScoreForLevel(i), i * 10 + 3);
        EXPECT_EQ(b.getTimesPlayedForLevel(i), i + 2);
    }
    EXPECT_EQ(b.getWonExtraMoves(), 1);
    EXPECT_EQ(b.getLastChanceWheelSpin(), 55);
}

TEST_F(PlayerTest, ClockCountsFromTheYear2000) {
    GameManager::setTimeSourceForTests({});
    const double t = GameManager::getTimeNow();
    // Between 2020 and 2100 in seconds since 2000 (with a day of slack for the time zone).
    EXPECT_GT(t, 20.0 * 365 * 86400);
    EXPECT_LT(t, 100.0 * 366 * 86400);
    // This clock is read second, so it may be equal or a little later, never earlier.
    EXPECT_GE(Player::getTimeNow(), t);
    std::tm tm{};
    // tm_year counts from 1900, and the month stays 0 for January. With tm_isdst at -1 mktime
    // works out daylight saving itself, so the result is local midnight on the first day of 2000.
    tm.tm_year = 100;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    const double epoch = double(std::mktime(&tm));
    EXPECT_NEAR(t, double(std::time(nullptr)) - epoch, 2.0);
}

} // namespace
