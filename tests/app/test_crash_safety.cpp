// Killing the game while it saves leaves either the previous or the new state, never a mix.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "AppTestSupport.h"
#include "app/GameManager.h"

namespace {

using CrashSafetyTest = AppFixture;

constexpr int kFriends = 2;
// The fixture's game clock, which stands still in this test.
constexpr double kNow = 800000000.0;

// Writes generation g into every saved field that can carry it.
void applyGeneration(GameManager* g, int gen) {
    Player* me = g->getMainUser();
    me->setMaxLevelReached(gen % 200);
    me->earnedCoins = 5 + 3 * gen;
    me->usedCoins = gen;
    me->activeLives = gen % 6;
    me->setWonExtraMoves(gen % 7);
    me->setLastTimeLifeObtained(kNow - 1700 + gen * 1e-3);
    for (int i = 0; i < Player::kLevelCapacity; ++i) {
        me->setScoreForLevel(i, (gen + i) * 10);
        me->setTimesPlayedForLevel(i, gen);
    }
    std::vector<Player> friends(kFriends);
    std::vector<Player*> list;
    for (int f = 0; f < kFriends; ++f) {
        friends[f].setID("friend" + std::to_string(f));
        friends[f].setPlayerName("F" + std::to_string(gen), "L" + std::to_string(f));
        friends[f].setMaxLevelReached((gen + f) % 200);
        for (int i = 0; i < Player::kLevelCapacity; ++i) friends[f].setScoreForLevel(i, (gen * 2 + i) * 10);
        list.push_back(&friends[f]);
    }
    g->updatePlayersInfo(nullptr, list);
}

// The generation of a loaded state; fails the test when the fields disagree.
int loadedGeneration(GameManager* g) {
    Player* me = g->getMainUser();
    const int gen = me->getTimesPlayedForLevel(0);
    if (gen == 0 && me->getID() == "-1" && me->getMaxLevelReached() == 0) return 0; // never saved
    EXPECT_EQ(me->getMaxLevelReached(), gen % 200);
    EXPECT_EQ(me->earnedCoins, 5 + 3 * gen);
    EXPECT_EQ(me->usedCoins, gen);
    EXPECT_EQ(me->getWonExtraMoves(), gen % 7);
    EXPECT_EQ(me->getLastTimeLifeObtained(), kNow - 1700 + gen * 1e-3);
    EXPECT_EQ(me->activeLives, gen % 6);
    for (int i = 0; i < Player::kLevelCapacity; ++i) {
        EXPECT_EQ(me->getScoreForLevel(i), (gen + i) * 10) << "level " << i;
        EXPECT_EQ(me->getTimesPlayedForLevel(i), gen) << "level " << i;
    }
    const auto friends = g->getFriendsList();
    EXPECT_EQ(friends.size(), std::size_t(kFriends));
    for (std::size_t f = 0; f < friends.size(); ++f) {
        EXPECT_EQ(friends[f]->getPlayerName(0), "F" + std::to_string(gen));
        EXPECT_EQ(friends[f]->getMaxLevelReached(), int(gen + f) % 200);
        EXPECT_EQ(friends[f]->getScoreForLevel(199), (gen * 2 + 199) * 10);
    }
    return gen;
}

// Child process: load, then save generation after generation, reporting each finished save.
[[noreturn]] void saveForever(int ackFd) {
    GameManager* g = GameManager::getInstance();
    platform::KeyValueStore::resetInstance();
    g->resetForTests();
    g->loadLocalData();
    int gen = g->getMainUser()->getTimesPlayedForLevel(0);
    for (int n = 0; n < 200000; ++n) {
        ++gen;
        applyGeneration(g, gen);
        g->saveData();
        if (write(ackFd, &gen, sizeof gen) != sizeof gen) break;
    }
    _exit(0);
}

// Runs a saving child, kills it a moment after its first finished save (so the kill lands among
// saves even when a busy machine is slow to start it), then loads the state again as a new run
// would. Returns the last generation the child reported (previous when none), -1 without a child.
int killWhileSaving(void (*child)(int), int killAfterMicros, int previous) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        close(fds[0]);
        child(fds[1]);
    }
    close(fds[1]);
    int lastAck = previous;
    int gen = 0;
    if (read(fds[0], &gen, sizeof gen) == sizeof gen) lastAck = gen;
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (read(fds[0], &gen, sizeof gen) == sizeof gen) lastAck = gen;
    close(fds[0]);
    platform::KeyValueStore::resetInstance();
    GameManager::getInstance()->resetForTests();
    GameManager::getInstance()->loadLocalData();
    return lastAck;
}

TEST_F(CrashSafetyTest, KilledWhileSavingLeavesThePreviousOrTheNewState) {
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<int> killAfterMicros(300, 40000);
    platform::KeyValueStore::resetInstance(); // no open database may cross the fork
    int previous = 0;
    int advanced = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int lastAck = killWhileSaving(saveForever, killAfterMicros(rng), previous);
        ASSERT_GE(lastAck, 0);
        ASSERT_NE(GameManager::getInstance()->getMainUser(), nullptr);
        const int loaded = loadedGeneration(GameManager::getInstance());
        // A save whose report did not get out may have landed; nothing older than the last report.
        EXPECT_TRUE(loaded == lastAck || loaded == lastAck + 1) << "loaded " << loaded << ", last report " << lastAck;
        if (loaded > previous) ++advanced;
        previous = loaded;
        platform::KeyValueStore::resetInstance();
        if (::testing::Test::HasFailure()) break;
    }
    // Every round saved at least once before its kill.
    EXPECT_EQ(advanced, 30);
}

// Child process: like saveForever, but every third save meets a full disk; only saves that
// reached the disk are reported.
[[noreturn]] void saveForeverWithFailingWrites(int ackFd) {
    GameManager* g = GameManager::getInstance();
    platform::KeyValueStore::setFaultForTests(platform::KeyValueStore::Fault::FailingWrites);
    platform::KeyValueStore::resetInstance();
    g->resetForTests();
    g->loadLocalData();
    int gen = g->getMainUser()->getTimesPlayedForLevel(0);
    for (int n = 0; n < 200000; ++n) {
        ++gen;
        platform::KeyValueStore::setFaultForTests(gen % 3 == 1 ? platform::KeyValueStore::Fault::FailingWrites
                                                               : platform::KeyValueStore::Fault::None);
        applyGeneration(g, gen);
        g->saveData();
        if (g->isLastSaveStored() && write(ackFd, &gen, sizeof gen) != sizeof gen) break;
    }
    _exit(0);
}

TEST_F(CrashSafetyTest, SavesThatMeetAFullDiskNeverShowUpAndNeverCostTheSavedState) {
    // The store must exist for the child to open it while its disk is full.
    GameManager::getInstance()->loadLocalData();
    applyGeneration(GameManager::getInstance(), 3);
    GameManager::getInstance()->saveData();
    ASSERT_TRUE(GameManager::getInstance()->isLastSaveStored());
    platform::KeyValueStore::resetInstance();
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> killAfterMicros(300, 30000);
    int previous = 3;
    int advanced = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int lastAck = killWhileSaving(saveForeverWithFailingWrites, killAfterMicros(rng), previous);
        ASSERT_GE(lastAck, 0);
        ASSERT_NE(GameManager::getInstance()->getMainUser(), nullptr);
        const int loaded = loadedGeneration(GameManager::getInstance());
        EXPECT_NE(loaded % 3, 1) << "generation " << loaded << " met a full disk but was loaded";
        // A failed save is passed over: the next one may have landed before its report got out.
        EXPECT_TRUE(loaded >= lastAck && loaded <= lastAck + 2) << "loaded " << loaded << ", last report " << lastAck;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/UserDefault.sqlite.broken"));
        if (loaded > previous) ++advanced;
        previous = loaded;
        platform::KeyValueStore::resetInstance();
        if (::testing::Test::HasFailure()) break;
    }
    // Every round got a save through before its kill.
    EXPECT_EQ(advanced, 20);
}

// Runs the game binary on a data folder until it has loaded the saved state, then asks it to quit
// with SIGTERM and kills it a moment later, somewhere in its quit save or after it.
void quitAndKillTheGame(const std::string& data, int killAfterMicros) {
    const std::string log = data + "/../game-log.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const std::string binary = std::string(FIZZ_BINARY_DIR) + "/fizzlemoor";
        execl(binary.c_str(), binary.c_str(), "--headless", "--log", "--level", "3", "--seconds", "86400", "--data-dir",
              data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 1500; ++i) {
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("__ Loading at ith=") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST_F(CrashSafetyTest, KillingTheGameDuringItsQuitSaveKeepsTheProgress) {
    const std::string data = dir.path() + "/data";
    platform::FileUtils::getInstance()->setWritablePath(data);
    platform::KeyValueStore::resetInstance();
    GameManager::getInstance()->loadLocalData();
    applyGeneration(GameManager::getInstance(), 7);
    GameManager::getInstance()->saveData();
    ASSERT_TRUE(GameManager::getInstance()->isLastSaveStored());
    platform::KeyValueStore::resetInstance();
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> killAfterMicros(0, 20000);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        quitAndKillTheGame(data, killAfterMicros(rng));
        GameManager::getInstance()->resetForTests();
        GameManager::getInstance()->loadLocalData();
        Player* me = GameManager::getInstance()->getMainUser();
        ASSERT_NE(me, nullptr);
        // The game saved what it loaded: the progress is whole, whichever save the kill met.
        EXPECT_EQ(me->getTimesPlayedForLevel(0), 7);
        EXPECT_EQ(me->getMaxLevelReached(), 7);
        EXPECT_EQ(me->earnedCoins, 5 + 3 * 7);
        EXPECT_EQ(me->getScoreForLevel(199), (7 + 199) * 10);
        EXPECT_EQ(GameManager::getInstance()->getFriendsList().size(), std::size_t(kFriends));
        EXPECT_FALSE(std::filesystem::exists(data + "/UserDefault.sqlite.broken"));
        platform::KeyValueStore::resetInstance();
        if (::testing::Test::HasFailure()) break;
    }
    platform::FileUtils::getInstance()->setWritablePath(dir.path());
}

} // namespace
