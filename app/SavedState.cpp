// Saving and loading the game's state through the settings store.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "app/GameManager.h"
#include "bridges/AdsManager.h"
#include "bridges/SoundManager.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/services/KeyValueStore.h"

namespace {

const char* const KEY_GAME_IS_SOCIAL = "KEY_GAME_IS_SOCIAL";
const char* const KEY_IS_SOUND_MUTE = "KEY_IS_SOUND_MUTE";
const char* const KEY_IS_MUSIC_MUTE = "KEY_IS_MUSIC_MUTE";
const char* const KEY_TICKER_COUNTS = "KEY_TICKER_COUNTS";
const char* const KEY_PLAYER_IDS = "KEY_PLAYER_IDS";

const char* const KEY_MAX_LEVEL_REACHED_PLAYER = "KEY_MAX_LEVEL_REACHED_PLAYER";
const char* const KEY_FIRST_NAME_PLAYER = "KEY_FIRST_NAME_PLAYER";
const char* const KEY_LAST_NAME_PLAYER = "KEY_LAST_NAME_PLAYER";
const char* const KEY_PICURL_PLAYER = "KEY_PICURL_PLAYER";
const char* const KEY_SCORES_PLAYER = "KEY_SCORES_PLAYER";
const char* const KEY_ANALYTICS_PLAY = "KEY_ANALYTICS_PLAY";

const char* const KEY_MAX_LIVES_PLAYER = "KEY_MAX_LIVES_PLAYER";
const char* const KEY_ACTIVE_LIVES_PLAYER = "KEY_ACTIVE_LIVES_PLAYER";
const char* const KEY_LAST_LIFE_PLAYER = "KEY_LAST_LIFE_PLAYER";
const char* const KEY_LAST_CHANCE_WHEEL_SPIN_TIME = "KEY_LAST_CHANCE_WHEEL_SPIN_TIME";
const char* const KEY_CHANCE_WHEEL_WON_MOVES = "KEY_CHANCE_WHEEL_WON_MOVES";
const char* const KEY_EARNED_COINS_PLAYER = "KEY_EARNED_COINS_PLAYER";
const char* const KEY_USED_COINS_PLAYER = "KEY_USED_COINS_PLAYER";
const char* const KEY_HAS_RATED_PLAYER = "KEY_HAS_RATED_PLAYER";

// Bounds applied to stored values the game itself never writes.
constexpr int kMaxStoredLives = 99;
constexpr int kMaxStoredCoins = 100000000;
constexpr int kMaxStoredMoves = 10000;

// A stored time that is not a number at all counts as "never".
double finiteOrZero(double t) { return std::isfinite(t) ? t : 0; }

// The main user of a first run: ID "-1", called "Me", with full lives.
std::unique_ptr<Player> freshMainUser() {
    auto user = std::make_unique<Player>();
    user->setID("-1");
    user->setPlayerName("Me", "Me");
    user->updateLives();
    return user;
}

// True when the store holds progress of a player: its level, scores or coins.
bool holdsProgressOf(platform::KeyValueStore* store, const std::string& id) {
    for (const char* key : {KEY_MAX_LEVEL_REACHED_PLAYER, KEY_SCORES_PLAYER, KEY_EARNED_COINS_PLAYER, KEY_USED_COINS_PLAYER})
        if (store->hasKey(key + id)) return true;
    return false;
}

// The main user's ID when the ID list names nobody but the user's own keys are still there: the
// text of a list that lost its "*", else the first run's "-1"; "" when no such keys exist.
std::string findMainUserOfDamagedList(platform::KeyValueStore* store, const std::string& stored) {
    std::vector<std::string> candidates;
    const std::string first = stored.substr(0, stored.find('*'));
    if (!first.empty()) candidates.push_back(first);
    candidates.push_back("-1");
    for (const std::string& id : candidates)
        if (holdsProgressOf(store, id)) return id;
    return "";
}

} // namespace

std::vector<std::string> GameManager::splitPlayerIDs(const std::string& stored) {
    std::vector<std::string> ids;
    std::size_t previous = std::string::npos; // "position -1"
    for (;;) {
        const std::size_t start = previous == std::string::npos ? 0 : previous + 1;
        if (start >= stored.size()) break;
        const std::size_t next = stored.find('*', start);
        if (next == std::string::npos) break;
        ids.push_back(stored.substr(start, next - start));
        previous = next;
    }
    return ids;
}

void GameManager::saveData() {
    if (!mainUser) {
        // Writing a blank user now would overwrite the stored progress before it was ever read.
        platform::log::print("__ SAVING DATA SKIPPED: the saved state was not loaded yet");
        return;
    }
    platform::KeyValueStore* store = platform::KeyValueStore::getInstance();
    if (!store) {
        platform::log::print("__ SAVING DATA FAILED: the settings store cannot be opened");
        lastSaveStored = false;
        return;
    }
    if (mainUserIsFresh && holdsProgressOf(store, mainUser->getID())) {
        // Progress stored after this run loaded (another copy of the game) is not replaced by a
        // record that never saw it.
        platform::log::print("__ SAVING DATA SKIPPED: the store holds progress of player %s that this run did not load",
                             mainUser->getID().c_str());
        if (!saveFailureReported)
            std::fprintf(stderr, "saved state %s: not saving, since it holds progress this run did not load\n",
                         store->getPath().c_str());
        saveFailureReported = true;
        lastSaveStored = false;
        return;
    }
    SoundManager* sound = SoundManager::getInstance();
    store->setBoolForKey(KEY_GAME_IS_SOCIAL, isGameSocial);
    store->setBoolForKey(KEY_IS_SOUND_MUTE, sound->soundFXMuted);
    store->setBoolForKey(KEY_IS_MUSIC_MUTE, sound->musicMuted);
    store->setDoubleForKey(KEY_TICKER_COUNTS, AdsManager::getInstance()->getAppTickerCount());

    std::vector<const Player*> players;
    players.push_back(mainUser.get());
    for (const auto& f : friends) players.push_back(f.get());
    std::string ids;
    for (const Player* p : players) ids += p->getID() + "*";
    store->setStringForKey(KEY_PLAYER_IDS, ids);

    for (const Player* p : players) {
        const std::string& id = p->getID();
        store->setIntegerForKey(KEY_MAX_LEVEL_REACHED_PLAYER + id, p->getMaxLevelReached());
        store->setStringForKey(KEY_FIRST_NAME_PLAYER + id, p->getPlayerName(0));
        store->setStringForKey(KEY_LAST_NAME_PLAYER + id, p->getPlayerName(1));
        store->setStringForKey(KEY_PICURL_PLAYER + id, p->getPicURL());
        store->setStringForKey(KEY_SCORES_PLAYER + id, p->getStringScores());
        store->setStringForKey(KEY_ANALYTICS_PLAY + id, p->getStringTimesPlayed());
    }

    const Player* me = mainUser.get();
    const std::string& id = me->getID();
    store->setIntegerForKey(KEY_MAX_LIVES_PLAYER + id, me->maxLives);
    store->setIntegerForKey(KEY_ACTIVE_LIVES_PLAYER + id, me->activeLives);
    store->setDoubleForKey(KEY_LAST_LIFE_PLAYER + id, me->getLastTimeLifeObtained());
    store->setDoubleForKey(KEY_LAST_CHANCE_WHEEL_SPIN_TIME + id, me->getLastChanceWheelSpin());
    store->setIntegerForKey(KEY_CHANCE_WHEEL_WON_MOVES + id, me->getWonExtraMoves());
    store->setIntegerForKey(KEY_EARNED_COINS_PLAYER + id, me->earnedCoins);
    store->setIntegerForKey(KEY_USED_COINS_PLAYER + id, me->usedCoins);
    store->setBoolForKey(KEY_HAS_RATED_PLAYER + id, me->hasRated);

    lastSaveStored = store->flush();
    if (lastSaveStored) {
        platform::log::print("__ SAVING DATA DONE");
        lastStoredSaveFrame = (long long)platform::Director::getInstance()->getTotalFrames();
        mainUserIsFresh = false;
        saveFailureReported = false;
        return;
    }
    platform::log::print("__ SAVING DATA FAILED: the settings store could not be written (%s: %s)",
                         store->getPath().c_str(), store->getLastError().c_str());
    // A store that could not be written from the start was reported when it was opened.
    if (store->getAccess() == platform::KeyValueStore::Access::ReadWrite && !saveFailureReported)
        std::fprintf(stderr, "saved state %s: saving failed (%s); the progress stays in memory for the next save\n",
                     store->getPath().c_str(), store->getLastError().c_str());
    saveFailureReported = true;
}

void GameManager::loadLocalData() {
    platform::KeyValueStore* store = platform::KeyValueStore::getInstance();
    friends.clear();
    mainUserIsFresh = false;
    if (!store) {
        platform::log::print("__ Loading: the settings store cannot be opened, starting with a new player");
        mainUser = freshMainUser();
        mainUserIsFresh = true;
        return;
    }
    setIsGameSocial(store->getBoolForKey(KEY_GAME_IS_SOCIAL, false));
    SoundManager* sound = SoundManager::getInstance();
    sound->muteSoundFX(store->getBoolForKey(KEY_IS_SOUND_MUTE, false));
    sound->muteBackgroundMusic(store->getBoolForKey(KEY_IS_MUSIC_MUTE, false));
    double ticker = store->getDoubleForKey(KEY_TICKER_COUNTS, 0);
    if (!std::isfinite(ticker) || ticker < 0) ticker = 0;
    AdsManager::getInstance()->setAppTickerCount(ticker);

    const std::string stored = store->getStringForKey(KEY_PLAYER_IDS, "");
    std::vector<std::string> stringIDs = splitPlayerIDs(stored);
    platform::log::print("__ Loading str=%s  stringIDs.size()=%d", stored.c_str(), int(stringIDs.size()));
    // Entries the game never writes (empty IDs, repeats) are passed over.
    std::set<std::string> seen;
    std::vector<std::string> ids;
    for (const std::string& id : stringIDs)
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
    if (ids.size() != stringIDs.size())
        platform::log::print("__ Loading: passed over %d empty or repeated IDs", int(stringIDs.size() - ids.size()));

    if (ids.empty()) {
        const std::string orphan = findMainUserOfDamagedList(store, stored);
        if (orphan.empty()) {
            mainUser = freshMainUser();
            mainUserIsFresh = true;
            return;
        }
        // A damaged list must not cost the progress kept under the main user's own keys.
        platform::log::print("__ Loading: the ID list names no player; loading the main user's keys under ID %s",
                             orphan.c_str());
        std::fprintf(stderr, "saved state %s: the list of players was damaged; restored the progress of player %s\n",
                     store->getPath().c_str(), orphan.c_str());
        ids.push_back(orphan);
    }
    if (ids.size() > 1 + kMaxFriends) {
        platform::log::print("__ Loading: %d friends stored; keeping the first %d", int(ids.size() - 1), int(kMaxFriends));
        ids.resize(1 + kMaxFriends);
    }

    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[i];
        auto player = std::make_unique<Player>();
        const int level = store->getIntegerForKey(KEY_MAX_LEVEL_REACHED_PLAYER + id, player->getMaxLevelReached());
        player->setMaxLevelReached(std::clamp(level, 0, Player::kLevelCapacity - 1));
        player->setPlayerName(store->getStringForKey(KEY_FIRST_NAME_PLAYER + id, ""),
                              store->getStringForKey(KEY_LAST_NAME_PLAYER + id, ""));
        player->setScoresByString(store->getStringForKey(KEY_SCORES_PLAYER + id, ""));
        player->setTimesPlayedByString(store->getStringForKey(KEY_ANALYTICS_PLAY + id, ""));
        player->setPicURL(store->getStringForKey(KEY_PICURL_PLAYER + id, ""));
        player->setID(id);
        platform::log::print("__ Loading at ith=%d and ID=%s", int(i), id.c_str());

        if (i == 0) {
            player->maxLives = std::clamp(store->getIntegerForKey(KEY_MAX_LIVES_PLAYER + id, 5), 1, kMaxStoredLives);
            player->activeLives =
                std::clamp(store->getIntegerForKey(KEY_ACTIVE_LIVES_PLAYER + id, 0), 0, player->maxLives);
            player->usedCoins = std::clamp(store->getIntegerForKey(KEY_USED_COINS_PLAYER + id, 0), 0, kMaxStoredCoins);
            player->earnedCoins =
                std::clamp(store->getIntegerForKey(KEY_EARNED_COINS_PLAYER + id, 0), 0, kMaxStoredCoins);
            // The balance never goes below zero.
            player->usedCoins = std::min(player->usedCoins, player->earnedCoins);
            player->hasRated = store->getBoolForKey(KEY_HAS_RATED_PLAYER + id, false);
            player->setLastTimeLifeObtained(finiteOrZero(store->getDoubleForKey(KEY_LAST_LIFE_PLAYER + id, 0)));
            platform::log::print("Pulling key chance wheel");
            player->setLastChanceWheelSpin(
                finiteOrZero(store->getDoubleForKey(KEY_LAST_CHANCE_WHEEL_SPIN_TIME + id, 0)));
            const int moves = std::clamp(store->getIntegerForKey(KEY_CHANCE_WHEEL_WON_MOVES + id, 0), 0, kMaxStoredMoves);
            platform::log::print("Key chance wheel %i moves", moves);
            player->setWonExtraMoves(moves);
            mainUser = std::move(player);
            mainUser->updateLives();
        } else {
            friends.push_back(std::move(player));
        }
    }
}
