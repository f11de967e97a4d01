#pragma once

#include <string>

class Player;

namespace platform {
class Sprite;
} // namespace platform

// The game's side of the social network: the players' pictures shown on the map and in the
// leaderboards, and the calls that reach the network through the host activity. This build has no
// network connection: every network call writes one debug-log line and reports "not connected".
class SocialManager {
public:
    // Sync states: a sync is running, the friends list is complete, the network reported no user.
    enum SyncState { kSyncRunning = 0, kSyncDone = 1, kSyncNoUser = -1 };

    // The singleton, created on first use and never destroyed.
    static SocialManager* getInstance();

    // Where the picture of a player ID lives: the shipped picture of a placeholder friend, else a
    // file in the writable folder; "" for an ID that cannot name a file safely.
    std::string getLocalPicturePath(const std::string& id) const;
    // The picture shown for a player: the main user's own picture while not connected, a cached
    // picture when there is one, else the default picture.
    platform::Sprite* createSpriteForID(const std::string& id) const;

    // Starts exchanging the main user's progress and the friends with the network; without a
    // network it ends at once with the state "no user".
    void startSyncing(Player* mainUser);
    // The state of the last sync.
    int getSyncState() const { return syncState; }
    // Posts a text on the main user's wall (not connected: nothing is posted).
    void postOnFacebook(const std::string& text);
    // Opens the host's dialog that invites friends (not connected: nothing opens).
    void openRequestWindow();

private:
    SocialManager() = default;
    SocialManager(const SocialManager&) = delete;
    SocialManager& operator=(const SocialManager&) = delete;

    int syncState = kSyncNoUser;
};
