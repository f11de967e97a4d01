// Saving and loading the game's state: defaults, formats, round trips, hostile contents.
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "AppTestSupport.h"
#include "app/GameManager.h"
#include "bridges/AdsManager.h"
#include "platform/core/Log.h"

namespace {

using SavedStateTest = AppFixture;

// Exercises the game's saved state through the key-value store: a test seeds keys or changes the
// loaded state, saves or flushes, drops the store and the manager's state with reopenStore(), and
// checks what loadLocalData() rebuilds. The manager, the store and the fixture's clock `now` are
// shared by all steps of a test, so a player pointer fetched before a reopen is not used after it.
// loadLocalData() has to run before saveData(), which otherwise writes nothing. The later tests
// feed in damaged values and then damaged database files, and expect a usable main user each time.
GameManager* gm() { return GameManager::getInstance(); }

// Closes the store and opens it again from the file, as a new run would.
void reopenStore() {
    // Both resets are needed: with only the store dropped, the manager would still hold the old
    // players, and a check after loading could pass on values that never reached the file. Callers
    // must run loadLocalData() before they ask for the main user again.
    platform::KeyValueStore::resetInstance();
    gm()->resetForTests();
}

// Reads in binary mode so that byte counts and contents compare exactly. The empty braces are the
// end-of-stream iterator. A file that cannot be opened gives an empty string, so a missing file
// shows up as a mismatch in the caller's check.
std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SavedStateTest, EmptyStoreGivesOneFreshMainUser) {
    gm()->loadLocalData();
    Player* me = gm()->getMainUser();
    ASSERT_NE(me, nullptr);
    // "-1" is the ID of a player who has no stored or social identity yet. It also becomes the
    // suffix of this player's keys once saved.
    EXPECT_EQ(me->getID(), "-1");
    EXPECT_EQ(me->getPlayerName(0), "Me");
    EXPECT_EQ(me->getPlayerName(1), "Me");
    EXPECT_EQ(me->activeLives, 5);
    EXPECT_EQ(me->maxLives, 5);
    EXPECT_EQ(me->earnedCoins, 5);
    EXPECT_EQ(me->usedCoins, 0);
    EXPECT_EQ(me->getMaxLevelReached(), 0);
    EXPECT_TRUE(gm()->getFriendsList().empty());
    EXPECT_FALSE(gm()->getIsGameSocial());
}

TEST_F(SavedStateTest, SaveWritesEveryKeyUnderThePlayersIDs) {
    gm()->loadLocalData();
    gm()->saveData();
    // Reopening first means that the checks below see what reached the file, not what the old
    // store instance still had in memory.
    reopenStore();
    platform::KeyValueStore* s = store();
    EXPECT_EQ(s->getStringForKey("KEY_PLAYER_IDS"), "-1*");
    for (const char* k : {"KEY_GAME_IS_SOCIAL", "KEY_IS_SOUND_MUTE", "KEY_IS_MUSIC_MUTE", "KEY_TICKER_COUNTS",
                          "KEY_MAX_LEVEL_REACHED_PLAYER-1", "KEY_FIRST_NAME_PLAYER-1", "KEY_LAST_NAME_PLAYER-1",
                          "KEY_PICURL_PLAYER-1", "KEY_SCORES_PLAYER-1", "KEY_ANALYTICS_PLAY-1",
                          "KEY_MAX_LIVES_PLAYER-1", "KEY_ACTIVE_LIVES_PLAYER-1", "KEY_LAST_LIFE_PLAYER-1",
                          "KEY_LAST_CHANCE_WHEEL_SPIN_TIME-1", "KEY_CHANCE_WHEEL_WON_MOVES-1",
                          "KEY_EARNED_COINS_PLAYER-1", "KEY_USED_COINS_PLAYER-1", "KEY_HAS_RATED_PLAYER-1"})
        EXPECT_TRUE(s->hasKey(k)) << k;
    // Both tables have a fixed width of three characters a level, so 600 characters cover 200
    // levels even for a player who has not played any.
    EXPECT_EQ(s->getStringForKey("KEY_SCORES_PLAYER-1").size(), 600u);
    EXPECT_EQ(s->getStringForKey("KEY_ANALYTICS_PLAY-1").size(), 600u);
    EXPECT_EQ(s->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1"), 5);
    EXPECT_EQ(s->getIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1"), 5);
    EXPECT_EQ(s->getStringForKey("KEY_FIRST_NAME_PLAYER-1"), "Me");
}

// The seeded "42*" stands for an earlier run's progress. If saveData() wrote the manager's
// unloaded state, it would replace that ID list and player 42 would no longer be found; the guard
// has to skip the write and log that it did.
TEST_F(SavedStateTest, NothingIsSavedBeforeTheStateWasLoaded) {
    store()->setStringForKey("KEY_PLAYER_IDS", "42*");
    store()->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER42", 17);
    // The seed must be in the file before reopenStore() drops the instance, otherwise the final
    // checks would say nothing about saveData().
    ASSERT_TRUE(store()->flush());
    platform::log::startCapture();
    gm()->saveData();
    const std::string log = platform::log::stopCapture();
    EXPECT_NE(log.find("SAVING DATA SKIPPED"), std::string::npos);
    reopenStore();
    EXPECT_EQ(store()->getStringForKey("KEY_PLAYER_IDS"), "42*");
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->getMaxLevelReached(), 17);
}

// Scores are stored in units of ten, so the last digit is lost: 987 is kept as 98 and read back as
// 980. Tests that compare scores exactly therefore use multiples of ten.
TEST_F(SavedStateTest, ScoreOf987ComesBackAs980) {
    gm()->loadLocalData();
    gm()->getMainUser()->setScoreForLevel(4, 987);
    gm()->saveData();
    reopenStore();
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->getScoreForLevel(4), 980);
}

// A star ends an ID and does not merely separate two, so text after the last star is dropped:
// "123*456" gives only "123". Empty entries are kept at this stage, as "a**b*" shows;
// loadLocalData() is what passes over them.
TEST_F(SavedStateTest, IDListParsing) {
    struct Case {
        std::string stored;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"", {}},
        {"123*456*", {"123", "456"}},
        {"123*456", {"123"}},
        {"123", {}},
        {"*", {""}},
        {"a**b*", {"a", "", "b"}},
        {"-1*", {"-1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(GameManager::splitPlayerIDs(c.stored), c.ids) << c.stored;
}

TEST_F(SavedStateTest, TwoIDsGiveMainUserAndOneFriendButAMissingStarLosesTheLast) {
    for (const char* stored : {"123*456*", "123*456"}) {
        // Each turn starts from an unloaded manager. The store's file is the same for both turns,
        // and the second turn overwrites the ID list of the first.
        reopenStore();
        store()->setStringForKey("KEY_PLAYER_IDS", stored);
        // Only the friend gets a name key, which shows that the ID picks the keys a record is read
        // from.
        store()->setStringForKey("KEY_FIRST_NAME_PLAYER456", "Bo");
        ASSERT_TRUE(store()->flush());
        gm()->loadLocalData();
        ASSERT_NE(gm()->getMainUser(), nullptr);
        EXPECT_EQ(gm()->getMainUser()->getID(), "123");
        const auto friends = gm()->getFriendsList();
        if (std::string(stored) == "123*456*") {
            ASSERT_EQ(friends.size(), 1u);
            EXPECT_EQ(friends[0]->getID(), "456");
            EXPECT_EQ(friends[0]->getPlayerName(0), "Bo");
        } else {
            EXPECT_TRUE(friends.empty());
        }
    }
}

// The five starting coins belong to a new user only. Once an ID list exists, a missing coin key
// reads as 0 and a missing name as empty, while missing maximum lives still fall back to 5.
TEST_F(SavedStateTest, StoredIDsWithoutCoinKeysLoadZeroCoins) {
    store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
    ASSERT_TRUE(store()->flush());
    gm()->loadLocalData();
    Player* me = gm()->getMainUser();
    EXPECT_EQ(me->earnedCoins, 0);
    EXPECT_EQ(me->usedCoins, 0);
    EXPECT_EQ(me->maxLives, 5);
    EXPECT_EQ(me->activeLives, 5); // filled by the regeneration from time 0
    EXPECT_EQ(me->getPlayerName(0), "");
}

TEST_F(SavedStateTest, ActiveLivesAboveTheMaximumAreLowered) {
    store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
    store()->setIntegerForKey("KEY_MAX_LIVES_PLAYER-1", 5);
    store()->setIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", 7);
    // A stamp equal to the present leaves no time for regeneration, so the result of 5 can only
    // come from lowering 7 to the maximum.
    store()->setDoubleForKey("KEY_LAST_LIFE_PLAYER-1", now);
    ASSERT_TRUE(store()->flush());
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->activeLives, 5);
}

TEST_F(SavedStateTest, LivesRegenerateWhileTheGameWasClosed) {
    gm()->loadLocalData();
    Player* me = gm()->getMainUser();
    me->activeLives = 1;
    // The stamp lies 100 seconds back, so part of the wait for the next life has already passed
    // when the game closes. That part must count after the reload.
    me->setLastTimeLifeObtained(now - 100);
    gm()->saveData();
    reopenStore();
    now += 1800 * 2 + 50; // closed for a little over an hour
    gm()->loadLocalData();
    // 3650 seconds closed plus the earlier 100 make 3750 since the stamp. That is two full spans
    // of 1800 with 150 left over: lives go from 1 to 3, and the stamp moves to now - 150 so that
    // the remainder is not lost.
    EXPECT_EQ(gm()->getMainUser()->activeLives, 3);
    EXPECT_EQ(gm()->getMainUser()->getLastTimeLifeObtained(), now - 150);

    // Clock set back before the stamp: no life, the stamp moves to the new now.
    gm()->saveData();
    reopenStore();
    // The saved stamp is now in the future. If it stayed there, the player would have to wait for
    // the clock to catch up before any further life could come.
    now -= 100000;
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->activeLives, 3);
    EXPECT_EQ(gm()->getMainUser()->getLastTimeLifeObtained(), now);
}

// Fills a record with values that differ per field and per player.
void fillPlayer(Player* p, const std::string& id, int seed) {
    p->setID(id);
    p->setPlayerName("First" + std::to_string(seed), "Last \xc3\xa9" + std::to_string(seed));
    p->setPicURL("https://pics.example/" + id + "?s=1&t='x'");
    p->setMaxLevelReached(10 + seed);
    for (int i = 0; i < Player::kLevelCapacity; ++i) {
        // Multiples of ten, so that the stored form loses nothing. For level 2, seed 1 gives (74 +
        // 101) * 10 = 1750 and seed 2 gives 2760, so records swapped between players or shifted by
        // a level are noticed.
        p->setScoreForLevel(i, ((i * 37 + seed * 101) % 26000) * 10);
        p->setTimesPlayedForLevel(i, (i * 7 + seed) % 4000);
    }
}

// Compares only what fillPlayer() sets. Coins, lives and wheel values are checked by the caller,
// since they are set for the main user alone.
void expectSameProgress(const Player* a, const Player* b) {
    EXPECT_EQ(a->getID(), b->getID());
    EXPECT_EQ(a->getPlayerName(0), b->getPlayerName(0));
    EXPECT_EQ(a->getPlayerName(1), b->getPlayerName(1));
    EXPECT_EQ(a->getPicURL(), b->getPicURL());
    EXPECT_EQ(a->getMaxLevelReached(), b->getMaxLevelReached());
    for (int i = 0; i < Player::kLevelCapacity; ++i) {
        EXPECT_EQ(a->getScoreForLevel(i), b->getScoreForLevel(i)) << a->getID() << " level " << i;
        EXPECT_EQ(a->getTimesPlayedForLevel(i), b->getTimesPlayedForLevel(i)) << a->getID() << " level " << i;
    }
}

TEST_F(SavedStateTest, RoundTripOfMainUserAndTwoFriends) {
    gm()->loadLocalData();
    Player user;
    fillPlayer(&user, "1000123", 1);
    user.earnedCoins = 812;
    user.usedCoins = 300;
    user.maxLives = 5;
    user.activeLives = 2;
    user.hasRated = true;
    // 700.25 seconds is less than the 1800 needed for a life and the clock does not move in this
    // test, so loading must leave both the 2 lives and the stamp untouched. The fractions .25 and
    // .5 are exact in binary, which allows the plain equality checks after the reload.
    user.setLastTimeLifeObtained(now - 700.25);
    Player f1, f2;
    fillPlayer(&f1, "2000456", 2);
    fillPlayer(&f2, "3000789", 3);
    gm()->updatePlayersInfo(&user, {&f1, &f2});
    Player* me = gm()->getMainUser();
    // The wheel values go to the manager's own main user after updatePlayersInfo(), not to the
    // local record.
    me->setLastChanceWheelSpin(now - 3600.5);
    me->setWonExtraMoves(5);
    gm()->setIsGameSocial(true);
    SoundManager::getInstance()->muteSoundFX(true);
    SoundManager::getInstance()->muteBackgroundMusic(true);
    AdsManager::getInstance()->setAppTickerCount(123.5);
    AdsManager::getInstance()->onAppResume();
    gm()->saveData();
    EXPECT_EQ(store()->getStringForKey("KEY_PLAYER_IDS"), "1000123*2000456*3000789*");

    reopenStore();
    // The sound and ads singletons outlive reopenStore(). Without putting them back here, the
    // checks at the end would pass on the values set before saving, even if loading ignored them.
    SoundManager::getInstance()->resetStateForTests();
    AdsManager::getInstance()->setAppTickerCount(0);
    gm()->loadLocalData();
    Player* loaded = gm()->getMainUser();
    ASSERT_NE(loaded, nullptr);
    expectSameProgress(&user, loaded);
    EXPECT_EQ(loaded->earnedCoins, 812);
    EXPECT_EQ(loaded->usedCoins, 300);
    EXPECT_EQ(loaded->maxLives, 5);
    EXPECT_EQ(loaded->activeLives, 2);
    EXPECT_TRUE(loaded->hasRated);
    EXPECT_EQ(loaded->getLastTimeLifeObtained(), now - 700.25);
    EXPECT_EQ(loaded->getLastChanceWheelSpin(), now - 3600.5);
    EXPECT_EQ(loaded->getWonExtraMoves(), 5);
    const auto friends = gm()->getFriendsList();
    ASSERT_EQ(friends.size(), 2u);
    expectSameProgress(&f1, friends[0]);
    expectSameProgress(&f2, friends[1]);
    EXPECT_TRUE(gm()->getIsGameSocial());
    EXPECT_TRUE(SoundManager::getInstance()->soundFXMuted);
    EXPECT_TRUE(SoundManager::getInstance()->musicMuted);
    EXPECT_DOUBLE_EQ(AdsManager::getInstance()->getAppTickerCount(), 123.5);
}

// IDs "7", "8", "7" must leave two friends, with "7" keeping the data of the first record (First1,
// not First3). Passing nullptr for the user updates the friends alone.
TEST_F(SavedStateTest, FriendListKeepsTheFirstOfRepeatedIDs) {
    gm()->loadLocalData();
    Player a, b, c;
    fillPlayer(&a, "7", 1);
    fillPlayer(&b, "8", 2);
    fillPlayer(&c, "7", 3);
    gm()->updatePlayersInfo(nullptr, {&a, &b, &c});
    const auto friends = gm()->getFriendsList();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0]->getPlayerName(0), "First1");
    EXPECT_EQ(friends[1]->getID(), "8");
    gm()->clearSocialData();
    EXPECT_TRUE(gm()->getFriendsList().empty());
    EXPECT_EQ(gm()->getMainUser()->getPlayerName(0), "Me");
    EXPECT_EQ(gm()->getMainUser()->getID(), "-1");
}

// ---------------------------------------------------------------- hostile contents

// A valid scores string of the given per-level scores (levels beyond are 0).
std::string scoresString(std::initializer_list<int> scores) {
    Player p;
    int i = 0;
    for (int s : scores) p.setScoreForLevel(i++, s);
    return p.getStringScores();
}

TEST_F(SavedStateTest, HostileContentsLoadWithoutLosingTheValidParts) {
    using KVS = platform::KeyValueStore;
    std::string damagedScores = scoresString({1000, 2000, 3000, 4000});
    // With three characters a level, index 3 is the first character of level 1 (3 to 5) and index
    // 10 is the middle one of level 3 (9 to 11). Levels 0 and 2 keep whole groups and must
    // survive.
    damagedScores[3] = '*';     // level 1 damaged
    damagedScores[10] = '\xff'; // level 3 damaged
    // write seeds the store before a load and check looks at the result. Some of these functions
    // capture the test's locals by reference, so they must run while the test body is still
    // active, as the loop below does.
    struct Case {
        const char* name;
        std::function<void(KVS*)> write;
        std::function<void(GameManager*)> check;
    };
    const double t = now;
    const Case cases[] = {
        {"scores with characters outside the alphabet",
         [&](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             s->setStringForKey("KEY_SCORES_PLAYER-1", damagedScores);
             s->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 4);
             s->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 40);
         },
         [](GameManager* g) {
             Player* me = g->getMainUser();
             EXPECT_EQ(me->getScoreForLevel(0), 1000);
             EXPECT_EQ(me->getScoreForLevel(1), 0);
             EXPECT_EQ(me->getScoreForLevel(2), 3000);
             EXPECT_EQ(me->getScoreForLevel(3), 0);
             EXPECT_EQ(me->getMaxLevelReached(), 4);
             EXPECT_EQ(me->earnedCoins, 40);
         }},
        {"scores that are not text of the alphabet at all",
         [](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             // 5000 characters is far longer than the usual 600, and the six-byte text in the next
             // line is far shorter, so decoding has to cope with both lengths as well as with
             // foreign characters.
             s->setStringForKey("KEY_SCORES_PLAYER-1", std::string(5000, '\0'));
             s->setStringForKey("KEY_ANALYTICS_PLAY-1", "\xe2\x82\xac\xe2\x82\xac");
             s->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 9);
         },
         [](GameManager* g) {
             EXPECT_EQ(g->getMainUser()->getScoreForLevel(0), 0);
             EXPECT_EQ(g->getMainUser()->getTimesPlayedForLevel(0), 0);
             EXPECT_EQ(g->getMainUser()->getMaxLevelReached(), 9);
         }},
        {"negative lives and coins",
         [&](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             s->setIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", -7);
             // Stamped with the present so that regeneration cannot add lives. The expected 0 then
             // comes from raising -7 to the lower bound.
             s->setDoubleForKey("KEY_LAST_LIFE_PLAYER-1", t);
             s->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", -50);
             s->setIntegerForKey("KEY_USED_COINS_PLAYER-1", -3);
             s->setIntegerForKey("KEY_CHANCE_WHEEL_WON_MOVES-1", -5);
         },
         [](GameManager* g) {
             Player* me = g->getMainUser();
             EXPECT_EQ(me->activeLives, 0);
             EXPECT_EQ(me->earnedCoins, 0);
             EXPECT_EQ(me->usedCoins, 0);
             EXPECT_EQ(me->getWonExtraMoves(), 0);
         }},
        {"huge lives and coins",
         [&](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             s->setIntegerForKey("KEY_MAX_LIVES_PLAYER-1", std::numeric_limits<int>::max());
             s->setIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", 2000000000);
             s->setDoubleForKey("KEY_LAST_LIFE_PLAYER-1", t);
             s->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", std::numeric_limits<int>::max());
             s->setStringForKey("KEY_USED_COINS_PLAYER-1", "99999999999999");
         },
         [](GameManager* g) {
             Player* me = g->getMainUser();
             EXPECT_LE(me->maxLives, 99);
             EXPECT_GE(me->maxLives, 1);
             // The maximum is brought into range first and the active lives are then limited by
             // it. Limiting them against the stored maximum would let two billion lives through.
             EXPECT_EQ(me->activeLives, me->maxLives);
             EXPECT_LE(me->earnedCoins, 100000000);
             EXPECT_GT(me->earnedCoins, 1000000);
             EXPECT_EQ(me->usedCoins, 0); // out of any integer's range: the default
             EXPECT_LT(me->earnedCoins, std::numeric_limits<int>::max() - 100000); // room for later earnings
         }},
        {"used coins above earned coins",
         [](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             s->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 100);
             s->setIntegerForKey("KEY_USED_COINS_PLAYER-1", 400);
         },
         [](GameManager* g) {
             EXPECT_EQ(g->getMainUser()->earnedCoins, 100);
             // Spending is capped at what was earned, so the balance becomes 100 - 100 = 0 instead
             // of -300.
             EXPECT_EQ(g->getMainUser()->usedCoins, 100);
         }},
        {"no lives allowed at all",
         [&](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             s->setIntegerForKey("KEY_MAX_LIVES_PLAYER-1", -3);
             s->setIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", 4);
             s->setDoubleForKey("KEY_LAST_LIFE_PLAYER-1", t);
         },
         [](GameManager* g) {
             // A maximum of -3 is raised to 1 and the 4 active lives are then cut to that, so a
             // player can always hold at least one life.
             EXPECT_EQ(g->getMainUser()->maxLives, 1);
             EXPECT_EQ(g->getMainUser()->activeLives, 1);
         }},
        {"an ID list with empty and repeated entries",
         [](KVS* s) {
             // Splits into "", "", "-1", "", "", "7", "", "7", "8". Dropping the empty and
             // repeated entries leaves -1 as the main user and 7 and 8 as friends; without that,
             // an empty ID would take the main user's place.
             s->setStringForKey("KEY_PLAYER_IDS", "**-1***7**7*8*");
             s->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 12);
             s->setStringForKey("KEY_FIRST_NAME_PLAYER7", "Seven");
             s->setStringForKey("KEY_FIRST_NAME_PLAYER8", "Eight");
         },
         [](GameManager* g) {
             EXPECT_EQ(g->getMainUser()->getID(), "-1");
             EXPECT_EQ(g->getMainUser()->getMaxLevelReached(), 12);
             const auto friends = g->getFriendsList();
             ASSERT_EQ(friends.size(), 2u);
             EXPECT_EQ(friends[0]->getPlayerName(0), "Seven");
             EXPECT_EQ(friends[1]->getPlayerName(0), "Eight");
         }},
        {"an ID list of stars only",
         [](KVS* s) { s->setStringForKey("KEY_PLAYER_IDS", "****"); },
         [](GameManager* g) {
             EXPECT_EQ(g->getMainUser()->getID(), "-1");
             // Five coins show that the list counted as no list at all and a new user was made. A
             // stored ID without coin keys would have given 0.
             EXPECT_EQ(g->getMainUser()->earnedCoins, 5);
             EXPECT_TRUE(g->getFriendsList().empty());
         }},
        {"levels out of range",
         [](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*5*6*");
             s->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 5000);
             s->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER5", -9);
             s->setStringForKey("KEY_MAX_LEVEL_REACHED_PLAYER6", "twelve");
         },
         [](GameManager* g) {
             // The highest valid index, not the capacity itself, so the value can still be used to
             // index the level tables. Negative numbers and text that is no number both become 0.
             EXPECT_EQ(g->getMainUser()->getMaxLevelReached(), Player::kLevelCapacity - 1);
             const auto friends = g->getFriendsList();
             ASSERT_EQ(friends.size(), 2u);
             EXPECT_EQ(friends[0]->getMaxLevelReached(), 0);
             EXPECT_EQ(friends[1]->getMaxLevelReached(), 0);
         }},
        {"times that are not numbers",
         [](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             s->setStringForKey("KEY_LAST_LIFE_PLAYER-1", "nan");
             s->setStringForKey("KEY_LAST_CHANCE_WHEEL_SPIN_TIME-1", "inf");
             s->setStringForKey("KEY_TICKER_COUNTS", "-inf");
             s->setIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", 1);
         },
         [&](GameManager* g) {
             Player* me = g->getMainUser();
             EXPECT_TRUE(std::isfinite(me->getLastTimeLifeObtained()));
             EXPECT_LE(me->getLastTimeLifeObtained(), t);
             // Going from 1 life to 5 takes at least 4 * 1800 = 7200 seconds, so the unusable
             // stamp must be treated as one well in the past. The player is given full lives and
             // not left waiting on a time that cannot be compared.
             EXPECT_EQ(me->activeLives, 5);
             EXPECT_EQ(me->getLastChanceWheelSpin(), 0);
             EXPECT_EQ(me->getStringTimeRemainedNextSpin(), "0");
             EXPECT_GE(AdsManager::getInstance()->getAppTickerCount(), 0);
         }},
        {"values of the wrong type",
         [](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "-1*");
             s->setStringForKey("KEY_MAX_LIVES_PLAYER-1", "five");
             s->setStringForKey("KEY_HAS_RATED_PLAYER-1", "perhaps");
             s->setDoubleForKey("KEY_EARNED_COINS_PLAYER-1", 77.9);
             s->setIntegerForKey("KEY_FIRST_NAME_PLAYER-1", 31);
         },
         [](GameManager* g) {
             Player* me = g->getMainUser();
             EXPECT_EQ(me->maxLives, 5);
             EXPECT_FALSE(me->hasRated);
             // A fraction is cut off, not rounded: 77.9 gives 77. Text that is no number falls
             // back to the key's default, and a number read as text gives its digits.
             EXPECT_EQ(me->earnedCoins, 77);
             EXPECT_EQ(me->getPlayerName(0), "31");
         }},
        {"IDs that look like SQL",
         [](KVS* s) {
             s->setStringForKey("KEY_PLAYER_IDS", "x'); DROP TABLE kv;--*\"q\"*");
             // The ID becomes part of the key name, so its quotes and semicolon must reach the
             // database as plain data. If they were read as part of a statement, this lookup would
             // not return 21.
             s->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYERx'); DROP TABLE kv;--", 21);
             s->setStringForKey("KEY_FIRST_NAME_PLAYER\"q\"", "Quote");
         },
         [](GameManager* g) {
             EXPECT_EQ(g->getMainUser()->getMaxLevelReached(), 21);
             ASSERT_EQ(g->getFriendsList().size(), 1u);
             EXPECT_EQ(g->getFriendsList()[0]->getPlayerName(0), "Quote");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Every case gets its own directory, so keys from one case cannot leak into the next.
            // The path has to be set before reopenStore(), so that the next store is opened there
            // and not in the previous directory.
            TempDir caseDir;
            platform::FileUtils::getInstance()->setWritablePath(caseDir.path());
            reopenStore();
            c.write(store());
            ASSERT_TRUE(store()->flush());
            reopenStore();
            gm()->loadLocalData();
            ASSERT_NE(gm()->getMainUser(), nullptr);
            // An ASSERT that fails inside check leaves only that function, so the save and reload
            // below still run for the case.
            c.check(gm());
            // Saving the mended state and loading it again gives the same record.
            gm()->saveData();
            // Copied out as values, because the user they come from belongs to the state that
            // reopenStore() discards.
            const std::string scores = gm()->getMainUser()->getStringScores();
            const int coins = gm()->getMainUser()->earnedCoins;
            reopenStore();
            gm()->loadLocalData();
            EXPECT_EQ(gm()->getMainUser()->getStringScores(), scores);
            EXPECT_EQ(gm()->getMainUser()->earnedCoins, coins);
            // Closes the store while its directory still exists; caseDir goes away at the end of
            // this block.
            platform::KeyValueStore::resetInstance();
        }
    }
    // Gives the fixture's own directory back, since the last case's directory is gone by now.
    platform::FileUtils::getInstance()->setWritablePath(dir.path());
}

TEST_F(SavedStateTest, AFileThatIsNotADatabaseIsKeptAsideAndTheGameStartsFresh) {
    const std::string path = dir.path() + "/UserDefault.sqlite";
    const std::string junk = "this is not a database, just some text that got here\n" + std::string(3000, 'z');
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before the store is opened again.
    std::ofstream(path, std::ios::binary) << junk;
    // The capture spans both the reopen and the load, so the message is caught whichever of the
    // two first touches the file.
    platform::log::startCapture();
    reopenStore();
    gm()->loadLocalData();
    const std::string log = platform::log::stopCapture();
    ASSERT_NE(gm()->getMainUser(), nullptr);
    EXPECT_EQ(gm()->getMainUser()->getID(), "-1");
    EXPECT_EQ(gm()->getMainUser()->activeLives, 5);
    // The user's old file must be moved aside unchanged, not overwritten or deleted, and the log
    // has to name the copy so that it can be found.
    EXPECT_EQ(fileContents(path + ".broken"), junk);
    EXPECT_NE(log.find(".broken"), std::string::npos) << log;
    // The fresh store takes saves.
    gm()->saveData();
    reopenStore();
    EXPECT_EQ(store()->getStringForKey("KEY_PLAYER_IDS"), "-1*");
}

TEST_F(SavedStateTest, ATruncatedDatabaseNeverCrashesTheLoad) {
    gm()->loadLocalData();
    Player user;
    fillPlayer(&user, "-1", 4);
    gm()->updatePlayersInfo(&user, {});
    for (int i = 0; i < 30; ++i) {
        Player f;
        fillPlayer(&f, "friend" + std::to_string(i), 10 + i);
        // f is destroyed at the end of each turn while later turns go on saving, so this relies on
        // updatePlayersInfo() copying the record and not keeping the pointer.
        gm()->updatePlayersInfo(nullptr, {&f});
        gm()->saveData();
    }
    // The store is closed before its file is read, so that the copy in `whole` is not taken in the
    // middle of a write.
    platform::KeyValueStore::resetInstance();
    const std::string path = dir.path() + "/UserDefault.sqlite";
    const std::string whole = fileContents(path);
    // Makes sure every cut below really shortens the file: 4096 + 17 = 4113 lies under 8192, and
    // so does 100.
    ASSERT_GT(whole.size(), 8192u);
    for (std::size_t cut : {whole.size() / 2, std::size_t(100), std::size_t(4096 + 17)}) {
        SCOPED_TRACE(cut);
        std::error_code ec;
        // A write-ahead log left from an earlier turn could bring back pages that the cut removed,
        // and an old .broken file would be measured against the wrong size. The error code keeps a
        // failed removal from throwing.
        for (const char* extra : {".broken", ".broken-wal", "-wal", "-shm"}) std::filesystem::remove(path + extra, ec);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        reopenStore();
        gm()->loadLocalData();
        ASSERT_NE(gm()->getMainUser(), nullptr);
        // Whatever could not be read is kept aside, byte for byte.
        if (std::filesystem::exists(path + ".broken")) {
            EXPECT_EQ(fileContents(path + ".broken").size(), cut);
        }
        gm()->saveData();
        // Lets go of the file before the next turn truncates and rewrites it.
        platform::KeyValueStore::resetInstance();
    }
}

} // namespace
