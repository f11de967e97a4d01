#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Player.h"
#include "platform/core/Math.h"
#include "scene/LevelSession.h"

namespace platform {
class Node;
class Scene;
class Texture;
} // namespace platform

class GameButton;
class LayerMapWorld;
class LayerPlayWindow;
class GameScene;

// The application-wide state of a run: the main user and the friends, the level being played,
// the social flag and the last result. It builds every scene, owns the saved state and is the
// session every level is played in.
class GameManager : public LevelSession {
public:
    // Scene ids, in the order the game flows through them.
    enum SceneId { kSceneSplash = 0, kSceneMainMenu = 1, kSceneMap = 2, kSceneGame = 3 };
    // Index of the last level the map lets the player play (the first 62 spots are playable).
    static constexpr int kLastPlayableLevel = 61;

    // The singleton, created on first call and never destroyed.
    static GameManager* getInstance();

    // Builds scene 0 to 3 and makes it the running scene (through a 1 s fade after the first one).
    void runScene(int id);
    // Id of the scene built last (-1 before the first).
    int getCurrentScene() const { return currentScene; }

    // The game clock: seconds from 1 January 2000 00:00:00 local time to now.
    static double getTimeNow();
    // Replaces the clock with a function returning game-clock seconds; an empty function restores it.
    static void setTimeSourceForTests(std::function<double()> source);

    // Size of the visible screen area in points.
    platform::Size getVisibleSize() const;
    // Bottom-left corner of the visible screen area in points.
    platform::Vec2 getOrigin() const;

    // Index of the level being played or chosen on the map.
    int getActiveLevel() const override { return activeLevel; }
    void setActiveLevel(int level) { activeLevel = level; }
    // The social network connection is on.
    bool getIsGameSocial() const { return isGameSocial; }
    void setIsGameSocial(bool social) { isGameSocial = social; }
    // The main user (null until the saved state is loaded).
    Player* getMainUser() const { return mainUser.get(); }
    // The social friends, in list order.
    std::vector<Player*> getFriendsList() const;
    // The running game scene, registered by the game scene itself.
    void setGameScenePointer(GameScene* scene) override { gameScenePointer = scene; }
    GameScene* getGameScenePointer() const override { return gameScenePointer; }
    // The main user's chance-wheel moves (0 and nothing kept while no user is loaded).
    int getWonExtraMoves() const override;
    void setWonExtraMoves(int moves) override;
    // The map layer and play window of the most recently built map scene.
    LayerMapWorld* getMapWorld() const { return mapWorld; }
    LayerPlayWindow* getPlayWindow() const { return playWindow; }
    // Final score of the last finished level.
    void setLastScoreAchieved(int score) override { lastScoreAchieved = score; }
    int getLastScoreAchieved() const { return lastScoreAchieved; }
    // Goals reached in the current level, as decimal flags (1 score, 10 pearls, 100 match, 1000 tiles).
    void setAchievedGoals(int goals) override { achievedGoals = goals; }
    // One "0" or "1" per goal row of the current level: whether that goal was reached.
    std::string getAchievedGoals() const;
    // Score needed for n + 1 stars on a level (n = 0, 1, 2).
    int getScoreForStars(int level, int n) const;
    // The text of a level's goal row 1 to 3 ("" for a row the level does not have).
    std::string getMissionForLevel(int level, int row) const;
    // The three placeholder friends, made on the first call and kept.
    std::vector<Player*> getFakeFriends();
    // The placeholder friends followed by the social friends.
    std::vector<Player*> getSocialFriends();
    // The leaderboard of a level: a row per player with a score (picture, rank, name, score), best
    // first, above a strip holding the invite button (social game) or the connect button.
    platform::Node* getFriendsInfoForLevel(int level, GameButton* invite, GameButton* connect);

    // Loads a picture into the texture cache (null when it cannot be loaded).
    platform::Texture* addImageToTextureCache(const std::string& path);

    // The main user takes the user's record and the friends list is rebuilt from copies
    // (a later duplicate of an ID is dropped).
    void updatePlayersInfo(const Player* user, const std::vector<Player*>& newFriends);
    // Forgets the friends; the main user keeps its ID and progress and is called "Me" again.
    void clearSocialData();
    // Opens the social network's dialog that invites friends.
    void openSocialRequestWindow();
    // Number of characters of a UTF-8 text.
    static int countUTFcharacters(const std::string& text);
    // A number drawn with the digit frames "num<d>_<style>.png", neighbouring digits overlapping by a
    // fraction of their width; anchored at its centre, opacity and colour cascading to the digits.
    static platform::Node* getNumberSprite(int number, int style, float overlap);
    // A configuration string the host side asks for (types 1 to 9; "" for any other type): the
    // value stored under kHostStringKey + type in the settings, else the game's own.
    std::string generateString(int type) const;
    // The game's own value of a configuration string.
    static std::string builtInHostString(int type);
    // Settings key prefix of the configuration strings ("KEY_HOST_STRING_7" holds type 7).
    static constexpr const char* kHostStringKey = "KEY_HOST_STRING_";

    // Writes the whole state to the settings store and flushes it.
    void saveData();
    // False when the last save did not reach the disk (true before the first save).
    bool isLastSaveStored() const { return lastSaveStored; }
    // The director's frame count at the last save that reached the disk (-1 before any).
    long long getLastStoredSaveFrame() const { return lastStoredSaveFrame; }
    // Most friends kept in the list; later ones are dropped when loading or syncing.
    static constexpr std::size_t kMaxFriends = 500;
    // Rebuilds the main user, the friends and the sound and ads settings from the store.
    void loadLocalData();
    // Splits a stored ID list ("a*b*") into its IDs; text after the last "*" is not an ID.
    static std::vector<std::string> splitPlayerIDs(const std::string& stored);

    // Back to the state of a fresh process (no user loaded, no scene built); for tests.
    void resetForTests();
    // With false, no scene gets its own layers and every scene shows the stand-in (tests).
    static void setSceneLayersForTests(bool enabled);

private:
    GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Adds the layers of one scene; false while none of that scene's layers exist yet.
    bool buildSplashScene(platform::Scene* scene);
    bool buildMainMenuScene(platform::Scene* scene);
    bool buildMapScene(platform::Scene* scene);
    bool buildGameScene(platform::Scene* scene);
    // Builds the requested scene, or the one the flow leads to when it has no layers yet;
    // returns the id built, or -1 when no scene has layers.
    int buildSceneFor(int id, platform::Scene* scene);
    // Plays the music that goes with arriving at a scene.
    void applyMusicRules(int newScene);

    LayerMapWorld* mapWorld = nullptr;
    LayerPlayWindow* playWindow = nullptr;
    int currentScene = -1;
    bool isGameSocial = false;
    int activeLevel = 0;
    std::unique_ptr<Player> mainUser;
    std::vector<std::unique_ptr<Player>> friends;
    std::vector<std::unique_ptr<Player>> fakeFriends;
    int lastScoreAchieved = 0;
    int achievedGoals = 0;
    GameScene* gameScenePointer = nullptr;
    // The saved state's bookkeeping: whether the last save reached the disk, whether the main
    // user is a fresh record nothing was loaded into, and whether a failing save was reported.
    bool lastSaveStored = true;
    long long lastStoredSaveFrame = -1;
    bool mainUserIsFresh = false;
    bool saveFailureReported = false;
};
