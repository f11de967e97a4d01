// The social bridge: the sync with the host, the merge of local and network progress, the friends
// list, the picture cache and the calls to and from the host class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "app/GameManager.h"
#include "app/Player.h"
#include "bridges/NativeExports.h"
#include "bridges/SocialManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Renderer.h"
#include "platform/nodes/Sprite.h"
#include "platform/services/HostBridge.h"
#include "platform/services/HttpClient.h"

namespace {

using platform::HostBridge;

// JNI form of the class name, with slashes. It is used for calls in both directions and begins the
// call log entries checked below.
const char* const kHost = "com/zentoro/social/JavaSocialManager";
// Nine arguments: a string, an int, a boolean, four ints, a double and a string. The indexes into
// a recorded upload follow this order.
const char* const kUploadSig = "(Ljava/lang/String;IZIIIIDLjava/lang/String;)V";

// The manager is a singleton that outlives a test, so the fixture resets it both before and after
// each one.
SocialManager* social() { return SocialManager::getInstance(); }
GameManager* gm() { return GameManager::getInstance(); }

// A 600-character scores string with the given scores on the first levels and 0 elsewhere.
std::string scoresString(const std::vector<int>& first) {
    // Lets Player do the encoding, so these tests hold no second copy of the string format.
    Player p;
    for (std::size_t i = 0; i < first.size(); ++i) p.setScoreForLevel(int(i), first[i]);
    return p.getStringScores();
}

// A 600-character play-count string with the given counts on the first levels.
std::string playsString(const std::vector<int>& first) {
    Player p;
    for (std::size_t i = 0; i < first.size(); ++i) p.setTimesPlayedForLevel(int(i), first[i]);
    return p.getStringTimesPlayed();
}

// A PNG of the given size, as file bytes.
std::vector<uint8_t> pngBytes(const std::string& dir, int w, int h, uint32_t rgba) {
    // savePng writes to a file, so the bytes take a detour through a temporary one that is deleted
    // again. dir must already exist.
    const std::string path = dir + "/made.png";
    platform::Image(w, h, rgba).savePng(path);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return out;
}

// The network's record of the signed-in user, as the host hands it over.
struct Remote {
    // The defaults describe an account without progress but with full lives. Tests change only the
    // fields they are about.
    std::string id = "777";
    // An empty list still gives a well-formed string of zeros, which is not the same input as an
    // empty or malformed string.
    std::string scores = scoresString({});
    int maxLevel = 0;
    bool rated = false;
    int earned = 0;
    int used = 0;
    int lives = 5;
    int maxLives = 5;
    double lastLife = 0;
    std::string plays = playsString({});
};

// Places the social manager between a recording host and a recording picture fetcher, so uploads
// and downloads can be inspected without a network. Host answers are played in by calling the
// exported functions directly or through the bridge.
class SocialBridgeTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        platform::Director::getInstance()->setRenderer(&renderer);
        platform::FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        // TearDown expects the list of missing files to be empty, so a test that asks for an asset
        // that does not exist fails.
        platform::FileUtils::getInstance()->setStrict(true);
        platform::FileUtils::getInstance()->clearMissing();
        gm()->loadLocalData();
        social()->resetForTests();
        // Replaces the real download: requests are only noted, and a test plays the answer itself
        // through onPictureDownloaded.
        social()->setPictureFetcher([this](const std::string& address, const std::string& path) {
            fetches.push_back({address, path});
        });
        // Clearing has to come before the registrations below, or it would remove them as well.
        bridge()->unregisterAll();
        bridge()->clearCallLog();
        bridge()->registerMethod(kHost, "uploadMainUserInfo", kUploadSig, [this](const HostBridge::Args& a) {
            uploads.push_back(a);
            return std::string();
        });
        // Makes the native functions callable through the bridge by name and signature, which the
        // callback tests rely on.
        registerNativeExports();
    }
    void TearDown() override {
        // The upload handler captures this, so it must be gone before the fixture is destroyed.
        bridge()->unregisterAll();
        bridge()->clearCallLog();
        social()->resetForTests();
        EXPECT_TRUE(platform::FileUtils::getInstance()->getMissing().empty());
        platform::FileUtils::getInstance()->clearMissing();
        platform::FileUtils::getInstance()->setStrict(false);
        AppFixture::TearDown();
        // The renderer is a member of this fixture, so the director must let go of it before the
        // member is destroyed.
        platform::Director::getInstance()->setRenderer(nullptr);
    }
    static HostBridge* bridge() { return HostBridge::getInstance(); }

    // Sends the signed-in user's record the way the host does, through the exported function.
    void deliver(const Remote& r, const std::string& first = "Ann") {
        // Environment and class are null because no Java machine is involved. The call is handled
        // before it returns, so tests can look at the result straight away.
        Java_com_zentoro_social_JavaSocialManager_nativeOnMainUserInfoObtained(
            nullptr, nullptr, r.id.c_str(), first.c_str(), "Lee", "pic", r.scores.c_str(), r.maxLevel,
            r.rated ? 1 : 0, r.earned, r.used, r.lives, r.maxLives, r.lastLife, r.plays.c_str());
    }
    // The id "-99" is no friend but marks the end of the list.
    void friendArrives(const std::string& id, const std::string& name, int level, const std::string& scores) {
        Java_com_zentoro_social_JavaSocialManager_nativeOnFriendsInfoObtained(nullptr, nullptr, id.c_str(),
                                                                              name.c_str(), "X", "u",
                                                                              scores.c_str(), level);
    }
    // How often the host was asked for a method.
    int callsOf(const std::string& method) const {
        int n = 0;
        // Log entries read class, dot, method, space, signature. The space in the prefix stops a
        // name from matching a longer one that begins with it. Calls are logged even when no host
        // method is registered.
        for (const std::string& c : bridge()->getCallLog())
            if (c.rfind(std::string(kHost) + "." + method + " ", 0) == 0) ++n;
        return n;
    }

    // Pairs of address and target path, in the order requested.
    std::vector<std::pair<std::string, std::string>> fetches;
    std::vector<HostBridge::Args> uploads;
    platform::NullRenderer renderer;
};

// One row of the merge table: the device's record, the network's record, what the user copy
// holds afterwards and whether the merged record goes back to the network.
struct MergeCase {
    const char* name;
    // The id "-1" stands for a device not yet tied to an account. Its progress is merged, as with
    // an equal id; any other id leads to replacement.
    std::string localId;
    int localLevel, localEarned, localUsed;
    std::vector<int> localScores;
    Remote remote;
    int wantLevel, wantEarned, wantUsed;
    // Only the levels listed here are checked, so a 0 has to be written out where it matters.
    std::vector<int> wantScores;
    bool wantUpload;
};

TEST_F(SocialBridgeTest, MergeOfLocalAndNetworkProgressFollowsTheTable) {
    auto remote = [](const std::string& id, int level, int earned, int used, const std::vector<int>& scores) {
        Remote r;
        r.id = id;
        r.maxLevel = level;
        r.earned = earned;
        r.used = used;
        r.scores = scoresString(scores);
        return r;
    };
    Remote malformed = remote("777", 2, 40, 0, {});
    malformed.scores = std::string(599, 'A'); // one character short: no scores at all
    // In the merging rows the larger value wins for each field, and scores are compared level by
    // level: {500, 800} with {300, 900, 100} gives {500, 900, 100}. An upload is due where the
    // device held something better than the account.
    const std::vector<MergeCase> cases = {
        // Played 10 levels offline, the account has 3 and no coins: ten levels, 55 coins more, upload.
        {"offline device to a new account", "-1", 10, 30, 4, {500, 800}, remote("777", 3, 0, 0, {300, 900, 100}),
         10, 85, 4, {500, 900, 100}, true},
        // The account is ahead everywhere: it is taken and nothing goes back.
        {"account ahead", "777", 2, 20, 5, {100, 200}, remote("777", 9, 60, 10, {400, 500, 600}), 9, 60, 10,
         {400, 500, 600}, false},
        // Equal values count as the network's and need no upload.
        {"equal records", "777", 4, 20, 5, {100}, remote("777", 4, 20, 5, {100}), 4, 20, 5, {100}, false},
        // One better score on the device is enough for an upload.
        {"one better local score", "777", 4, 20, 5, {100, 990}, remote("777", 6, 30, 5, {200, 500}), 6, 30, 5,
         {200, 990}, true},
        // Another account than the one played here: its progress replaces the device's, unchanged.
        {"another account", "555", 12, 90, 3, {700, 700}, remote("777", 1, 0, 0, {50}), 1, 0, 0, {50, 0}, false},
        // A malformed scores string counts as no scores: the local ones stay and go back.
        {"malformed network scores", "777", 1, 10, 0, {330}, malformed, 2, 40, 0, {330}, true},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded calls would otherwise pile up over the rows and spoil the counts below.
        uploads.clear();
        bridge()->clearCallLog();
        Player* me = gm()->getMainUser();
        me->setID(c.localId);
        me->setMaxLevelReached(c.localLevel);
        me->earnedCoins = c.localEarned;
        me->usedCoins = c.localUsed;
        // All levels are written because the same player serves each row. Without it, the 200 that
        // the second row puts on level 1 would still be there in the third, which lists one score
        // only.
        for (int i = 0; i < Player::kLevelCapacity; ++i)
            me->setScoreForLevel(i, i < int(c.localScores.size()) ? c.localScores[std::size_t(i)] : 0);
        // The sync has to be started before the host's answer is delivered, as the local record
        // given here is one side of the merge.
        social()->startSyncing(me);
        EXPECT_EQ(social()->getSyncState(), SocialManager::kSyncRunning);
        deliver(c.remote);
        const Player* u = social()->getUser();
        EXPECT_EQ(u->getID(), "777");
        EXPECT_EQ(u->getPlayerName(0), "Ann");
        EXPECT_EQ(u->getMaxLevelReached(), c.wantLevel);
        EXPECT_EQ(u->earnedCoins, c.wantEarned);
        EXPECT_EQ(u->usedCoins, c.wantUsed);
        // In the row with another account the expected {50, 0} shows that the device's 700 on the
        // second level is gone, not merged.
        for (std::size_t i = 0; i < c.wantScores.size(); ++i) EXPECT_EQ(u->getScoreForLevel(int(i)), c.wantScores[i]);
        // Stops the test on a wrong count, so that uploads[0] below is not read from an empty
        // list.
        ASSERT_EQ(uploads.size(), c.wantUpload ? 1u : 0u);
        if (c.wantUpload) {
            // The upload carries the merged record in the host method's argument order.
            ASSERT_EQ(uploads[0].size(), 9u);
            // Positions follow kUploadSig: 0 is the first string, 1 the int after it, 3 and 4 the
            // first two ints after the boolean, and 8 the last string.
            EXPECT_EQ(uploads[0][0], u->getStringScores());
            EXPECT_EQ(uploads[0][1], std::to_string(c.wantLevel));
            EXPECT_EQ(uploads[0][3], std::to_string(c.wantEarned));
            EXPECT_EQ(uploads[0][4], std::to_string(c.wantUsed));
            EXPECT_EQ(uploads[0][8], u->getStringTimesPlayed());
        }
        // The friends are asked for once in each row, whether or not an upload was needed.
        EXPECT_EQ(callsOf("requestFriendsInfo"), 1);
        // The game's own record is untouched until the sync is handed over.
        EXPECT_EQ(gm()->getMainUser()->getID(), c.localId);
    }
}

// Lives go with the later time stamp, while play counts are merged level by level: device {7, 1}
// and network {3, 4} give {7, 4}.
TEST_F(SocialBridgeTest, MergeTakesLaterLivesAndBetterPlayCounts) {
    Player* me = gm()->getMainUser();
    me->setID("-1");
    me->activeLives = 1;
    me->maxLives = 5;
    // Earlier than the network's 2000.5, so the single life on the device gives way to the
    // network's lives.
    me->setLastTimeLifeObtained(1000);
    me->setTimesPlayedForLevel(0, 7);
    me->setTimesPlayedForLevel(1, 1);
    social()->startSyncing(me);
    Remote r;
    r.earned = 12;
    r.lives = 9; // more than the record can hold
    r.maxLives = 6;
    r.lastLife = 2000.5;
    r.plays = playsString({3, 4});
    deliver(r);
    const Player* u = social()->getUser();
    EXPECT_DOUBLE_EQ(u->getLastTimeLifeObtained(), 2000.5);
    // The network's lives are first lowered to the default maximum of 5, then to the merged maximum.
    EXPECT_EQ(u->maxLives, 6);
    EXPECT_EQ(u->activeLives, 5);
    EXPECT_EQ(u->getTimesPlayedForLevel(0), 7);
    EXPECT_EQ(u->getTimesPlayedForLevel(1), 4);
    EXPECT_EQ(u->earnedCoins, 12); // the account had coins: no bonus
    ASSERT_EQ(uploads.size(), 1u);
    // The time travels as text and must keep its fraction.
    EXPECT_EQ(uploads[0][7], "2000.5");

    // An earlier network time leaves the device's lives alone.
    me->setID("777");
    me->activeLives = 2;
    me->setLastTimeLifeObtained(5000);
    social()->startSyncing(me);
    r.lastLife = 10;
    deliver(r);
    // The network still offers 9 lives, so the 2 can only come from the device.
    EXPECT_EQ(social()->getUser()->activeLives, 2);
    EXPECT_DOUBLE_EQ(social()->getUser()->getLastTimeLifeObtained(), 5000);
}

TEST_F(SocialBridgeTest, MalformedLevelStringsFromOutsideGiveZeros) {
    // Real scores are used so that a decoder which fills in levels before it meets the fault would
    // be noticed.
    const std::string good = scoresString({120, 450});
    // The list covers too short, too long and, with 597 + 3 = 600 characters, the right length
    // with one invalid character near the end. That last string must give zeros even for the first
    // levels, which hold 120 and 450.
    const std::vector<std::string> bad = {"-1", "", "AAA", std::string(603, 'A'), good.substr(0, 597) + "A!A",
                                          std::string(100000, 'B')};
    for (const std::string& s : bad) {
        SCOPED_TRACE(s.size());
        // The same bad string is passed as scores and as play counts, so both decoders are tested.
        auto p = SocialManager::generatePlayerFromData("1", "a", "b", "u", s, 3, false, 1, 0, 2, 5, 0, s);
        for (int i = 0; i < Player::kLevelCapacity; ++i) {
            ASSERT_EQ(p->getScoreForLevel(i), 0);
            ASSERT_EQ(p->getTimesPlayedForLevel(i), 0);
        }
    }
    // The counterpart with valid strings shows that the zeros above come from the faults and not
    // from values being ignored.
    auto p = SocialManager::generatePlayerFromData("1", "a", "b", "u", good, 3, true, 1, 0, 2, 5, 0,
                                                   playsString({0, 9}));
    EXPECT_EQ(p->getScoreForLevel(1), 450);
    EXPECT_EQ(p->getTimesPlayedForLevel(1), 9);
    EXPECT_TRUE(p->hasRated);
}

TEST_F(SocialBridgeTest, NoUserEndsTheSyncWithoutAskingForFriends) {
    social()->startSyncing(gm()->getMainUser());
    EXPECT_EQ(callsOf("requestMainUserInfo"), 1);
    // Pins the exact form of a log entry, which callsOf depends on.
    EXPECT_EQ(bridge()->getCallLog().front(), std::string(kHost) + ".requestMainUserInfo (I)V");
    Remote r;
    // The host reports "-1" when nobody is signed in. The sync then ends in its own state,
    // distinct from a completed one.
    r.id = "-1";
    deliver(r);
    EXPECT_EQ(social()->getSyncState(), SocialManager::kSyncNoUser);
    EXPECT_EQ(callsOf("requestFriendsInfo"), 0);
}

TEST_F(SocialBridgeTest, FriendsArriveOneByOneAndTheEndMarkerCompletesTheSync) {
    social()->startSyncing(gm()->getMainUser());
    // The user's record comes first; the friends follow as answers to the request it sets off.
    deliver(Remote{});
    friendArrives("20011", "Bo", 4, scoresString({100, 200}));
    // The scores "-1" are not a valid string, so this friend is kept with zeros for scores.
    friendArrives("abc_9", "Cy", 7, "-1");
    EXPECT_EQ(social()->getSyncState(), SocialManager::kSyncRunning);
    // Pictures are not requested while friends are still coming in, but after the end marker.
    EXPECT_TRUE(fetches.empty());
    friendArrives("-99", "", 0, "");
    EXPECT_EQ(social()->getSyncState(), SocialManager::kSyncDone);
    const auto friends = social()->getFriends();
    // The end marker itself must not turn up as a third friend.
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0]->getID(), "20011");
    EXPECT_EQ(friends[0]->getPlayerName(0), "Bo");
    EXPECT_EQ(friends[0]->getMaxLevelReached(), 4);
    EXPECT_EQ(friends[0]->getScoreForLevel(1), 200);
    // The friend call carries no rating, coins or lives, so these three are fixed values and not
    // data from the network.
    EXPECT_TRUE(friends[0]->hasRated);
    EXPECT_EQ(friends[0]->earnedCoins, 0);
    EXPECT_EQ(friends[0]->maxLives, 0);
    EXPECT_EQ(friends[1]->getScoreForLevel(0), 0);
    // Pictures: the user first, then the friends in list order, at the endpoint's picture path.
    const std::string dirPath = platform::FileUtils::getInstance()->getWritablePath();
    ASSERT_EQ(fetches.size(), 3u);
    EXPECT_EQ(fetches[0].first,
              social()->getPictureEndpoint() + "/777/picture?redirect=true&height=100&type=square&width=100");
    // The file name is the id, in the writable folder. The same path is later used as the tag of
    // the download's answer.
    EXPECT_EQ(fetches[0].second, dirPath + "777.png");
    EXPECT_EQ(fetches[1].second, dirPath + "20011.png");
    EXPECT_EQ(fetches[2].second, dirPath + "abc_9.png");

    // A new sync starts with an empty list.
    social()->startSyncing(gm()->getMainUser());
    EXPECT_TRUE(social()->getFriends().empty());
}

TEST_F(SocialBridgeTest, HandingOverTheSyncDropsDuplicateFriends) {
    social()->startSyncing(gm()->getMainUser());
    deliver(Remote{});
    friendArrives("20011", "Bo", 4, "-1");
    friendArrives("30011", "Cy", 2, "-1");
    friendArrives("20011", "Bo again", 5, "-1");
    friendArrives("-99", "", 0, "");
    // The social manager keeps the list as it arrived, repeats included. Dropping them is left to
    // updatePlayersInfo.
    ASSERT_EQ(social()->getFriends().size(), 3u);
    gm()->updatePlayersInfo(social()->getUser(), social()->getFriends());
    const auto list = gm()->getFriendsList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->getID(), "20011");
    // The first entry with an id wins; the later "Bo again" is discarded and the order is kept.
    EXPECT_EQ(list[0]->getPlayerName(0), "Bo");
    EXPECT_EQ(list[1]->getID(), "30011");
    // Handing over also replaces the game's own record with the merged user.
    EXPECT_EQ(gm()->getMainUser()->getID(), "777");
    // The game holds copies: a new sync leaves them alone.
    social()->startSyncing(gm()->getMainUser());
    EXPECT_EQ(gm()->getFriendsList().size(), 2u);
}

TEST_F(SocialBridgeTest, DisconnectKeepsTheIdAndProgress) {
    social()->startSyncing(gm()->getMainUser());
    Remote r;
    // Values other than zero, so that lost progress would show after the disconnect.
    r.maxLevel = 8;
    r.earned = 70;
    deliver(r);
    friendArrives("20011", "Bo", 4, "-1");
    friendArrives("-99", "", 0, "");
    gm()->updatePlayersInfo(social()->getUser(), social()->getFriends());
    gm()->clearSocialData();
    const Player* me = gm()->getMainUser();
    EXPECT_TRUE(gm()->getFriendsList().empty());
    // Because the id stays, a later sync with the same account counts as a merge and not as a
    // change of account. The names, in contrast, go back to the default.
    EXPECT_EQ(me->getID(), "777");
    EXPECT_EQ(me->getPlayerName(0), "Me");
    EXPECT_EQ(me->getPlayerName(1), "Me");
    EXPECT_EQ(me->getMaxLevelReached(), 8);
    EXPECT_EQ(me->earnedCoins, 70);
}

TEST_F(SocialBridgeTest, PicturePathsTakeOnlySafeIds) {
    const std::string dirPath = platform::FileUtils::getInstance()->getWritablePath();
    // A shipped picture is found among the assets, while the longer ids below lead to the cache
    // folder.
    EXPECT_EQ(social()->getLocalPicturePath("0001"), "social/fake_pictures/0001.png");
    EXPECT_EQ(social()->getLocalPicturePath("12345"), dirPath + "12345.png");
    EXPECT_EQ(social()->getLocalPicturePath("A-b_9"), dirPath + "A-b_9.png");
    // 64 characters is the longest id accepted; the list below has one of 65 that is refused.
    EXPECT_EQ(social()->getLocalPicturePath(std::string(64, 'z')), dirPath + std::string(64, 'z') + ".png");
    // The explicit length 3 on the last entry keeps the zero byte inside the string. Without it
    // the id would end at "a", which is acceptable.
    const std::vector<std::string> hostile = {"../x", "/etc/passwd", "a/b", "", std::string(10000, '1'),
                                              std::string(65, 'z'), "a b", "..", "x\\y", std::string("a\0b", 3)};
    gm()->setIsGameSocial(true);
    for (const std::string& id : hostile) {
        SCOPED_TRACE(id.substr(0, 20));
        // An empty path means the id was refused; callers still get a usable sprite with the
        // placeholder picture.
        EXPECT_EQ(social()->getLocalPicturePath(id), "");
        platform::Sprite* s = social()->createSpriteForID(id);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->getTexture(), nullptr);
        EXPECT_TRUE(s->getTexture()->getPath().ends_with("social/facebookpicture.png"));
        // Whether a request went out is checked once, after the loop.
        social()->downloadPicture(id, "x");
    }
    // No request leaves for an ID that cannot name a cache file, nor for a shipped picture.
    social()->downloadPicture("0003", "x");
    EXPECT_TRUE(fetches.empty());
}

TEST_F(SocialBridgeTest, SpritesShowTheRightPicture) {
    Player* me = gm()->getMainUser();
    me->setID("-1");
    // Returns "none" for a sprite or texture that is null, so the check fails with a readable
    // value instead of crashing.
    auto pathOf = [](const std::string& id) {
        platform::Sprite* s = social()->createSpriteForID(id);
        return s && s->getTexture() ? s->getTexture()->getPath() : std::string("none");
    };
    EXPECT_TRUE(pathOf("-1").ends_with("social/main_user.png"));
    EXPECT_TRUE(pathOf("0001").ends_with("social/fake_pictures/0001.png"));
    EXPECT_TRUE(pathOf("4242").ends_with("social/facebookpicture.png")); // four characters, nothing shipped
    EXPECT_TRUE(pathOf("98765").ends_with("social/facebookpicture.png"));
    gm()->setIsGameSocial(true);
    // In social mode the id "-1" no longer leads to the built-in picture of the main user.
    EXPECT_FALSE(pathOf("-1").ends_with("social/main_user.png"));
}

TEST_F(SocialBridgeTest, DownloadedPictureIsKeptOnlyWhenItDecodesWithinTheLimits) {
    // This cache path is also the tag of the answers below, and the tag is what tells the manager
    // where a picture belongs.
    const std::string path = social()->getLocalPicturePath("98765");
    auto answer = [&](long status, std::vector<uint8_t> body) {
        platform::HttpResponse r;
        r.tag = path;
        r.status = status;
        r.succeeded = status >= 200 && status < 300;
        r.body = std::move(body);
        if (!r.succeeded) r.error = "refused";
        social()->onPictureDownloaded(r);
    };
    // Gives 0 when the file is absent or does not decode, so the test pictures use colours other
    // than 0.
    auto pixelOnDisk = [&]() {
        platform::Image img;
        return img.loadFile(path) ? img.getPixel(0, 0) : 0u;
    };
    answer(200, pngBytes(dir.path(), 100, 100, 0x11223344));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(pixelOnDisk(), 0x11223344u);
    gm()->setIsGameSocial(true);
    platform::Sprite* s = social()->createSpriteForID("98765");
    ASSERT_NE(s, nullptr);
    // The sprite now takes its texture from the cache file instead of the placeholder.
    EXPECT_EQ(s->getTexture()->getPath(), path);

    std::vector<uint8_t> truncated = pngBytes(dir.path(), 100, 100, 0x55667788);
    // Half a PNG still begins like one, so the refusal has to come from decoding and not from a
    // look at the first bytes.
    truncated.resize(truncated.size() / 2);
    // One byte over the limit, the smallest body that is too large.
    std::vector<uint8_t> huge(SocialManager::kMaxPictureBytes + 1, 0);
    // A width of 513 is refused here, while 512 by 512 is accepted further down, so the limit
    // itself is still allowed.
    const std::vector<std::pair<long, std::vector<uint8_t>>> refused = {
        {200, truncated},
        {200, std::vector<uint8_t>{'<', 'h', 't', 'm', 'l', '>'}},
        {200, {}},
        {200, pngBytes(dir.path(), 513, 10, 0x99999999)},
        {200, huge},
        {404, pngBytes(dir.path(), 10, 10, 0x99999999)},
        {0, {}},
    };
    for (const auto& [status, body] : refused) {
        SCOPED_TRACE(std::to_string(status) + " " + std::to_string(body.size()));
        answer(status, body);
        // The earlier picture must survive a refused download. The images in the table have
        // another colour, so an overwrite would show.
        EXPECT_EQ(pixelOnDisk(), 0x11223344u);
        // No partial file may stay behind next to the picture.
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    }
    // A newer picture replaces the old one and shows on the next sprite.
    answer(200, pngBytes(dir.path(), 512, 512, 0x0A0B0C0D));
    EXPECT_EQ(pixelOnDisk(), 0x0A0B0C0Du);
    // A tag outside the cache folder is never written.
    platform::HttpResponse r;
    r.tag = dir.path() + "/sub/evil.png";
    r.status = 200;
    r.succeeded = true;
    // The picture itself is valid and small, so the tag is the only ground for refusing it.
    r.body = pngBytes(dir.path(), 10, 10, 0x01020304);
    social()->onPictureDownloaded(r);
    EXPECT_FALSE(std::filesystem::exists(r.tag));
}

TEST_F(SocialBridgeTest, HostMethodsAreCalledByNameAndSignature) {
    std::map<std::string, HostBridge::Args> seen;
    // Each name is registered under both signatures, so the handler runs whichever is used; the
    // log then shows whether it was the right one.
    for (const char* sig : {"(Ljava/lang/String;)V", "()V"})
        for (const char* m : {"postOnFacebook", "rateTheApp", "openWebsite", "openRequestWindow"})
            bridge()->registerMethod(kHost, m, sig, [&seen, m](const HostBridge::Args& a) {
                seen[m] = a;
                return std::string();
            });
    social()->postOnFacebook("I just won Level 3");
    social()->requestRatingTheApp();
    social()->openWebsite("https://example.org/");
    gm()->openSocialRequestWindow();
    EXPECT_EQ(bridge()->getCallLog(),
              (std::vector<std::string>{std::string(kHost) + ".postOnFacebook (Ljava/lang/String;)V",
                                        std::string(kHost) + ".rateTheApp ()V",
                                        std::string(kHost) + ".openWebsite (Ljava/lang/String;)V",
                                        std::string(kHost) + ".openRequestWindow ()V"}));
    // Handlers get their arguments as a list of strings, here with the text unchanged.
    EXPECT_EQ(seen["postOnFacebook"], (HostBridge::Args{"I just won Level 3"}));
    EXPECT_EQ(seen["openWebsite"], (HostBridge::Args{"https://example.org/"}));
    // These two calls carry no arguments, so only their arrival can be checked. count is used
    // because the index operator would create the entry.
    EXPECT_EQ(seen.count("rateTheApp"), 1u);
    EXPECT_EQ(seen.count("openRequestWindow"), 1u);
    // Without a host method a call does nothing.
    bridge()->unregisterAll();
    // Nothing is compared here: the calls pass if they return without a handler to receive them.
    social()->postOnFacebook("x");
    social()->uploadMainUserInfo();
}

TEST_F(SocialBridgeTest, PostResultPaysThreeCoinsOnlyWhenPosted) {
    // This points at the game's own record, which is paid directly and without a sync.
    Player* me = gm()->getMainUser();
    me->earnedCoins = 10;
    // Only the result 1 counts as posted; 0, negative and larger values must leave the coins at
    // 10.
    for (int result : {0, -1, 2}) {
        bridge()->callStaticMethod(kHost, "nativeCallbackPostOnFacebook", "(I)V", {std::to_string(result)});
        EXPECT_EQ(me->earnedCoins, 10);
    }
    // The bridge passes numbers as text, and the export turns them back: 10 + 3 = 13.
    bridge()->callStaticMethod(kHost, "nativeCallbackPostOnFacebook", "(I)V", {"1"});
    EXPECT_EQ(me->earnedCoins, 13);
}

TEST_F(SocialBridgeTest, HostCallsBackThroughTheBridgeInTheOrderItExpects) {
    // A host that answers each request at once: the user, two friends and the end marker.
    bridge()->registerMethod(kHost, "requestMainUserInfo", "(I)V", [](const HostBridge::Args&) {
        // The answer comes from inside the request, so user, friends and end marker are all
        // handled before startSyncing returns. State that startSyncing sets after calling the host
        // would overwrite what these callbacks did. bridge() is static, so the lambda needs no
        // capture.
        bridge()->callStaticMethod(
            kHost, "nativeOnMainUserInfoObtained",
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IZIIIIDLjava/"
            "lang/String;)V",
            {"901", "Dee", "Ray", "-1", "-1", "5", "true", "0", "0", "3", "5", "12.25", "-1"});
        return std::string();
    });
    bridge()->registerMethod(kHost, "requestFriendsInfo", "()V", [](const HostBridge::Args&) {
        // Five strings and the level; the end marker below uses the same signature.
        const char* sig =
            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
        bridge()->callStaticMethod(kHost, "nativeOnFriendsInfoObtained", sig, {"902", "Eve", "S", "u", "-1", "2"});
        bridge()->callStaticMethod(kHost, "nativeOnFriendsInfoObtained", sig, {"903"}); // missing values: ""
        // The marker has to come last, as it completes the sync.
        bridge()->callStaticMethod(kHost, "nativeOnFriendsInfoObtained", sig, {"-99", "", "", "", "", "0"});
        return std::string();
    });
    gm()->getMainUser()->setID("-1");
    social()->startSyncing(gm()->getMainUser());
    // Already done on return, with no further step by the test, because the host answered within
    // the call.
    EXPECT_EQ(social()->getSyncState(), SocialManager::kSyncDone);
    const Player* u = social()->getUser();
    EXPECT_EQ(u->getID(), "901");
    // A rating the network knows of counts on the device too.
    EXPECT_TRUE(u->hasRated);
    EXPECT_EQ(u->getMaxLevelReached(), 5);
    const auto friends = social()->getFriends();
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0]->getPlayerName(0), "Eve");
    // A friend that arrives with nothing but an id is kept, not dropped.
    EXPECT_EQ(friends[1]->getID(), "903");
    // One picture for the user and one for each of the two friends.
    EXPECT_EQ(fetches.size(), 3u);
    // The host's configuration strings come from the game.
    EXPECT_EQ(bridge()->callStaticMethod(kHost, "nativeGetString", "(I)Ljava/lang/String;", {"7"}),
              gm()->generateString(7));
}

} // namespace
