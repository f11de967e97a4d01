// Saves that cannot reach the disk are said, never called done; damaged stores and damaged keys
// never cost the stored progress.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "AppTestSupport.h"
#include "app/GameManager.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using KV = platform::KeyValueStore;

// Drives loading and saving in GameManager through a range of disk and data troubles and checks
// the state, the log and stderr. Most tests follow one path: store some progress, close the store,
// cause the trouble, load while capturing stderr, save, and load once more to see what survived.
// The store and the game state are process-wide, so closing in between is what makes the next load
// read the file. The injected fault is process-wide too and stays on until it is set back to None.
GameManager* gm() { return GameManager::getInstance(); }

std::string fileContents(const std::string& path) {
    // A file that cannot be opened gives an empty string, without an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines of a text that are not empty.
int countLines(const std::string& text) {
    int n = 0;
    // A line break counts only when it ends a line with text in it: "a\n\nb\n" gives 2, as the
    // second break directly follows the first. The tests use this to show that a trouble is told
    // in a single line.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\n')) ++n;
    return n;
}

class SaveFailureTest : public AppFixture {
protected:
    void TearDown() override {
        // A failed ASSERT leaves a test early, so the fault and the permissions are undone here as
        // well. This comes before the base tear-down, so that any clean-up there finds a folder it
        // can write to.
        KV::setFaultForTests(KV::Fault::None);
        restorePermissions();
        AppFixture::TearDown();
    }
    std::string storePath() const { return dir.path() + "/UserDefault.sqlite"; }
    // Stores the progress of a player at level 20 with 700 coins and a score on every level.
    void storeProgress() {
        gm()->loadLocalData();
        Player* me = gm()->getMainUser();
        me->setMaxLevelReached(20);
        me->earnedCoins = 700;
        // The scores are multiples of ten, since stored scores lose their last digit. Level 199
        // gets 1000 + 1990 = 2990.
        for (int i = 0; i < Player::kLevelCapacity; ++i) me->setScoreForLevel(i, 1000 + 10 * i);
        gm()->saveData();
        // When this fails it leaves only the helper, not the test that called it.
        ASSERT_TRUE(gm()->isLastSaveStored());
        closeStore();
    }
    // Closes the store and forgets the state, as the end of a run does.
    void closeStore() {
        // After this the next access opens the store file again, and nothing from the earlier run
        // can answer in its place.
        KV::resetInstance();
        gm()->resetForTests();
    }
    void expectProgress(const char* when) {
        SCOPED_TRACE(when);
        Player* me = gm()->getMainUser();
        // Ends the helper before a null user is followed.
        ASSERT_NE(me, nullptr);
        EXPECT_EQ(me->getMaxLevelReached(), 20);
        EXPECT_EQ(me->earnedCoins, 700);
        EXPECT_EQ(me->getScoreForLevel(0), 1000);
        EXPECT_EQ(me->getScoreForLevel(199), 1000 + 1990);
    }
    // Opens the process-wide store and loads the state, keeping what went to stderr.
    std::string loadCapturingStderr() {
        ::testing::internal::CaptureStderr();
        // The store is opened during this call, so what it says on opening lands in the capture.
        // If the store were already open, the message would have been given earlier and be missed;
        // callers therefore close it first.
        gm()->loadLocalData();
        return ::testing::internal::GetCapturedStderr();
    }
    // Saves, keeping the debug log and stderr.
    void saveCapturing(std::string& log, std::string& err) {
        // Both captures cover just this one save. The caller's strings are replaced and not added
        // to, so the same pair can serve several saves in a row.
        platform::log::startCapture();
        ::testing::internal::CaptureStderr();
        gm()->saveData();
        err = ::testing::internal::GetCapturedStderr();
        log = platform::log::stopCapture();
    }
public:
    // Takes write permission away from the store's file and folder (only binds a non-root user).
    void makeReadOnlyByPermissions() {
        chmod(storePath().c_str(), 0444);
        // Mode 0555 also stops new files from being made beside the store, so it can be neither
        // changed in place nor replaced by a fresh one.
        chmod(dir.path().c_str(), 0555);
        permissionsChanged = true;
    }
    void restorePermissions() {
        // Tests call this themselves and TearDown calls it again; the flag makes the second call
        // do nothing.
        if (!permissionsChanged) return;
        chmod(dir.path().c_str(), 0755);
        chmod(storePath().c_str(), 0644);
        permissionsChanged = false;
    }
    bool permissionsChanged = false;
};

TEST_F(SaveFailureTest, AStoreThatCannotBeWrittenIsStillReadAndItsSavesAreNeverCalledDone) {
    struct Way {
        const char* what;
        // The fixture comes in as an argument. A test's class derives from it and may use
        // protected members only through its own type, which is why the permission helpers are
        // public.
        std::function<void(SaveFailureTest&)> apply;
    };
    std::vector<Way> ways = {
        {"injected read-only file", [](SaveFailureTest&) { KV::setFaultForTests(KV::Fault::ReadOnlyFile); }},
    };
    // The superuser writes whatever the permissions say.
    if (geteuid() != 0) ways.push_back({"permissions", [](SaveFailureTest& t) { t.makeReadOnlyByPermissions(); }});
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        storeProgress();
        // Taken while the file is known to be good, for the comparison after the run.
        const std::string before = fileContents(storePath());
        way.apply(*this);

        const std::string err = loadCapturingStderr();
        EXPECT_EQ(KV::getInstanceReport().access, KV::Access::ReadOnly);
        // Exactly one line, which must name the file and say what is wrong with it.
        EXPECT_EQ(countLines(err), 1) << err;
        EXPECT_NE(err.find(storePath()), std::string::npos) << err;
        EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
        expectProgress("loaded read-only");

        // Differs from the stored 700, so the later checks can tell which value reached the file.
        gm()->getMainUser()->earnedCoins = 900;
        std::string log, saveErr;
        saveCapturing(log, saveErr);
        EXPECT_FALSE(gm()->isLastSaveStored());
        EXPECT_EQ(log.find("SAVING DATA DONE"), std::string::npos) << log;
        EXPECT_NE(log.find("SAVING DATA FAILED"), std::string::npos) << log;
        // Said once at the start; every save does not say it again.
        EXPECT_EQ(saveErr, "");
        // The play goes on with the values of this run.
        EXPECT_EQ(store()->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 0), 900);

        // Closed while the store is still unwritable, so closing cannot carry the 900 coins into
        // the file after all.
        closeStore();
        KV::setFaultForTests(KV::Fault::None);
        restorePermissions();
        // Nothing was moved aside or overwritten.
        EXPECT_FALSE(fs::exists(storePath() + ".broken"));
        // Only the first 100 bytes are compared. The contents are checked by the load that
        // follows, which must find the 700 coins from before the failed save.
        EXPECT_EQ(fileContents(storePath()).substr(0, 100), before.substr(0, 100));
        gm()->loadLocalData();
        expectProgress("after the run");
        closeStore();
    }
}

TEST_F(SaveFailureTest, AStoreThatCannotBeOpenedPlaysOnInMemoryAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& base)> prepare; // returns the data folder
        // The words the line on stderr must contain to give the reason.
        const char* says;
    };
    const std::vector<Case> cases = {
        {"data folder is a file",
         [](const std::string& base) {
             std::ofstream(base + "/file") << "not a folder";
             return base + "/file";
         },
         "is not a folder"},
        {"store is a folder",
         [](const std::string& base) {
             fs::create_directories(base + "/d1/UserDefault.sqlite/inside");
             return base + "/d1";
         },
         "it is a folder"},
        {"disk full before the first save",
         [](const std::string& base) {
             // This folder has no store yet, so failing writes keep it from being opened at all.
             // With a store already in place the same fault lets it open, as the next test shows.
             KV::setFaultForTests(KV::Fault::FailingWrites);
             return base + "/d2";
         },
         "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = c.prepare(dir.path());
        // The store takes its place from the writable path when it is opened, so the path is
        // changed first and the old store closed before the load.
        platform::FileUtils::getInstance()->setWritablePath(data);
        closeStore();
        const std::string err = loadCapturingStderr();
        // With no file to work on, the store lives in memory. The game still gets its main user,
        // but nothing outlasts the run.
        EXPECT_EQ(KV::getInstanceReport().access, KV::Access::MemoryOnly);
        EXPECT_EQ(countLines(err), 1) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find("nothing will be saved"), std::string::npos) << err;
        ASSERT_NE(gm()->getMainUser(), nullptr);
        EXPECT_EQ(gm()->getMainUser()->getID(), "-1");

        gm()->getMainUser()->setMaxLevelReached(3);
        std::string log, saveErr;
        saveCapturing(log, saveErr);
        EXPECT_FALSE(gm()->isLastSaveStored());
        EXPECT_EQ(log.find("SAVING DATA DONE"), std::string::npos) << log;
        // Still readable for the rest of the run.
        EXPECT_EQ(store()->getIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 0), 3);
        // The fault would otherwise carry over into the next case.
        KV::setFaultForTests(KV::Fault::None);
        closeStore();
    }
    // What stood in the way must still be there: the game may not delete or overwrite it to make
    // room for its store.
    EXPECT_TRUE(fs::is_directory(dir.path() + "/d1/UserDefault.sqlite/inside"));
    EXPECT_EQ(fileContents(dir.path() + "/file"), "not a folder");
    // The writable path is process-wide, so it goes back to the fixture's folder.
    platform::FileUtils::getInstance()->setWritablePath(dir.path());
}

TEST_F(SaveFailureTest, AWriteFailingDuringTheRunIsSaidOnceAndTheNextSaveCatchesUp) {
    storeProgress();
    // The disk fills up after the store was opened and read.
    KV::setFaultForTests(KV::Fault::FailingWrites);
    gm()->loadLocalData();
    // Opening and reading an existing store need no write, so it still reports ReadWrite, and the
    // trouble comes up only at the first save.
    ASSERT_EQ(KV::getInstanceReport().access, KV::Access::ReadWrite);
    expectProgress("loaded");
    gm()->getMainUser()->earnedCoins = 800;
    std::string log, err;
    saveCapturing(log, err);
    EXPECT_FALSE(gm()->isLastSaveStored());
    EXPECT_EQ(log.find("SAVING DATA DONE"), std::string::npos) << log;
    EXPECT_EQ(countLines(err), 1) << err;
    EXPECT_NE(err.find("saving failed"), std::string::npos) << err;
    // The second failing save must still be reported by isLastSaveStored, but adds no further line
    // on stderr.
    saveCapturing(log, err);
    EXPECT_EQ(err, "") << "a failure that goes on is said once";

    KV::setFaultForTests(KV::Fault::None);
    // A new value after the trouble is over: the save must write 850 and not one of the values it
    // could not store earlier, and the level must still be 20.
    gm()->getMainUser()->earnedCoins = 850;
    saveCapturing(log, err);
    EXPECT_TRUE(gm()->isLastSaveStored());
    EXPECT_NE(log.find("SAVING DATA DONE"), std::string::npos) << log;
    closeStore();
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->earnedCoins, 850);
    EXPECT_EQ(gm()->getMainUser()->getMaxLevelReached(), 20);
}

TEST_F(SaveFailureTest, ADamagedStoreIsKeptAsideAndNamedOnStderr) {
    struct Damage {
        const char* what;
        std::function<void(const std::string&)> apply;
    };
    const std::vector<Damage> damages = {
        {"garbage", [](const std::string& p) { std::ofstream(p, std::ios::binary) << std::string(5000, '\x5a'); }},
        {"truncated", [](const std::string& p) { fs::resize_file(p, 1000); }},
        {"bits flipped",
         [](const std::string& p) {
             std::string bytes = fileContents(p);
             // Turns over one bit in each of the first 100 bytes. The size and everything after
             // them stay as they were.
             for (std::size_t i = 0; i < 100 && i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x10);
             std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::error_code ec;
        // Removes what the case before left, above all its ".broken" file, which could otherwise
        // pass for this one's.
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path(), ec);
        storeProgress();
        d.apply(storePath());
        // Read after the damage and before the load, because the copy kept aside must hold exactly
        // these bytes.
        const std::string damaged = fileContents(storePath());
        const std::string err = loadCapturingStderr();
        EXPECT_EQ(countLines(err), 1) << err;
        EXPECT_NE(err.find(storePath() + ".broken"), std::string::npos) << err;
        EXPECT_NE(err.find("damaged"), std::string::npos) << err;
        EXPECT_EQ(fileContents(storePath() + ".broken"), damaged);
        // Once the damaged file is out of the way, a new store takes its place and must accept
        // saves.
        gm()->saveData();
        EXPECT_TRUE(gm()->isLastSaveStored());
        closeStore();
    }
}

TEST_F(SaveFailureTest, ADamagedIDListDoesNotWipeTheMainUsersProgress) {
    struct Case {
        const char* what;
        std::function<void(KV*)> damage;
        // The ID the main user must have after loading, even though the list no longer gives it
        // properly.
        const char* id;
    };
    // In a sound list a star follows each ID, as in "-1*". An ID without its star is still used,
    // so "4711" is found again; a list that holds no ID leads back to -1.
    const std::vector<Case> cases = {
        {"no star", [](KV* s) { s->setStringForKey("KEY_PLAYER_IDS", "-1"); }, "-1"},
        {"an integer", [](KV* s) { s->setIntegerForKey("KEY_PLAYER_IDS", -1); }, "-1"},
        {"only a star", [](KV* s) { s->setStringForKey("KEY_PLAYER_IDS", "*"); }, "-1"},
        {"missing", [](KV* s) { s->deleteValueForKey("KEY_PLAYER_IDS"); }, "-1"},
        {"a social ID without its star", [](KV* s) { s->setStringForKey("KEY_PLAYER_IDS", "4711"); }, "4711"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path(), ec);
        gm()->loadLocalData();
        Player user;
        user.setID(c.id);
        user.setMaxLevelReached(20);
        user.earnedCoins = 700;
        for (int i = 0; i < Player::kLevelCapacity; ++i) user.setScoreForLevel(i, 1000 + 10 * i);
        gm()->updatePlayersInfo(&user, {});
        gm()->saveData();
        // Only the list is harmed. The values stored under the user's own keys stay, and those are
        // what the load has to find.
        c.damage(store());
        // Brings the damage into the file before the store is closed, so that the load really
        // meets it.
        ASSERT_TRUE(store()->flush());
        closeStore();

        const std::string err = loadCapturingStderr();
        EXPECT_EQ(gm()->getMainUser()->getID(), c.id);
        expectProgress("loaded");
        // The damage is reported even though the progress was found, and this goes for the missing
        // list as well.
        EXPECT_NE(err.find("damaged"), std::string::npos) << err;
        gm()->saveData();
        closeStore();
        // The next save writes the list in its proper form again, with the star after the ID.
        EXPECT_EQ(store()->getStringForKey("KEY_PLAYER_IDS", ""), std::string(c.id) + "*");
        gm()->loadLocalData();
        expectProgress("saved and loaded again");
        closeStore();
    }
}

TEST_F(SaveFailureTest, AFreshRecordNeverReplacesProgressThatAnotherRunStored) {
    gm()->loadLocalData();
    // This run found an empty store, so its record is a fresh one at level 0. Saving it later
    // would wipe out the level 20 written below.
    ASSERT_EQ(gm()->getMainUser()->getMaxLevelReached(), 0);
    // Another copy of the game saves progress while this one runs.
    auto other = KV::open(dir.path() + "/UserDefault.sqlite");
    ASSERT_NE(other, nullptr);
    other->setStringForKey("KEY_PLAYER_IDS", "-1*");
    other->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 20);
    other->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 700);
    ASSERT_TRUE(other->flush());
    // Closes the second handle, so a refused save cannot be put down to a file still in use.
    other.reset();
    std::string log, err;
    saveCapturing(log, err);
    // The save is turned down as a whole and says so in one line. The load afterwards must give
    // the other run's level 20 and 700 coins.
    EXPECT_FALSE(gm()->isLastSaveStored());
    EXPECT_EQ(log.find("SAVING DATA DONE"), std::string::npos) << log;
    EXPECT_EQ(countLines(err), 1) << err;
    closeStore();
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->getMaxLevelReached(), 20);
    EXPECT_EQ(gm()->getMainUser()->earnedCoins, 700);
}

TEST_F(SaveFailureTest, TheFriendsListIsCappedKeepingTheMainUserAndTheFirstFriends) {
    // 50 more than the limit, so the cut has to happen.
    const int stored = int(GameManager::kMaxFriends) + 50;
    // The first ID in the list is the main user and does not count towards the limit on friends.
    std::string ids = "me*";
    for (int i = 0; i < stored; ++i) ids += "f" + std::to_string(i) + "*";
    store()->setStringForKey("KEY_PLAYER_IDS", ids);
    // Keys are made by putting the ID straight after the key name, here "me" after "PLAYER".
    store()->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYERme", 9);
    store()->setStringForKey("KEY_FIRST_NAME_PLAYERf0", "First");
    ASSERT_TRUE(store()->flush());
    closeStore();
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->getID(), "me");
    EXPECT_EQ(gm()->getMainUser()->getMaxLevelReached(), 9);
    const auto friends = gm()->getFriendsList();
    ASSERT_EQ(friends.size(), GameManager::kMaxFriends);
    EXPECT_EQ(friends.front()->getPlayerName(0), "First");
    // Friends keep the order of the list and the surplus is cut from its end. Counting starts at
    // f0, so the last one kept has the number kMaxFriends - 1.
    EXPECT_EQ(friends.back()->getID(), "f" + std::to_string(GameManager::kMaxFriends - 1));

    // The social network's list is capped the same way.
    std::vector<Player> many(static_cast<std::size_t>(stored));
    std::vector<Player*> list;
    for (int i = 0; i < stored; ++i) {
        many[std::size_t(i)].setID("n" + std::to_string(i));
        list.push_back(&many[std::size_t(i)]);
    }
    // No main user is passed, as only the friends are of interest here. The list from the store is
    // replaced, so the first friend is now n0 and not f0.
    gm()->updatePlayersInfo(nullptr, list);
    EXPECT_EQ(gm()->getFriendsList().size(), GameManager::kMaxFriends);
    EXPECT_EQ(gm()->getFriendsList().front()->getID(), "n0");
}

} // namespace
