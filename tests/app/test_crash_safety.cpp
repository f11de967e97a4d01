// Killing the game while it saves leaves either the previous or the new state, never a mix.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

TEST_F(CrashSafetyTest, KilledWhileSavingLeavesThePreviousOrTheNewState) {
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<int> killAfterMicros(300, 40000);
    platform::KeyValueStore::resetInstance(); // no open database may cross the fork
    int previous = 0;
    int advanced = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            saveForever(fds[1]);
        }
        close(fds[1]);
        // Wait for the child's first finished save, so the kill lands among saves even when a busy
        // machine is slow to start the child.
        int lastAck = previous;
        int gen = 0;
        if (read(fds[0], &gen, sizeof gen) == sizeof gen) lastAck = gen;
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &gen, sizeof gen) == sizeof gen) lastAck = gen;
        close(fds[0]);

        platform::KeyValueStore::resetInstance();
        GameManager::getInstance()->resetForTests();
        GameManager::getInstance()->loadLocalData();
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

} // namespace
