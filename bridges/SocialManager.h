#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Player;

namespace platform {
class Sprite;
struct HttpResponse;
} // namespace platform

// The game's side of the social network: it syncs the main user's progress with the network copy,
// collects the friends, caches their pictures and reaches the network through the host activity's
// class "com/zentoro/social/JavaSocialManager", which answers through the exported native functions.
class SocialManager {
public:
    // Sync states: a sync is running, the friends list is complete, the network reported no user.
    enum SyncState { kSyncRunning = 0, kSyncDone = 1, kSyncNoUser = -1 };
    // The friend ID that ends the friends list.
    static const char* const kEndOfFriends;
    // Largest picture body kept, in bytes, and its largest side in pixels.
    static constexpr std::size_t kMaxPictureBytes = 1024 * 1024;
    static constexpr int kMaxPictureSide = 512;
    // Coins paid to an account that connects without saved coins.
    static constexpr int kFirstConnectionCoins = 55;

    // The singleton, created on first use and never destroyed.
    static SocialManager* getInstance();

    // Starts a sync with a copy of the main user and asks the host for the signed-in user.
    void startSyncing(Player* mainUser);
    // The state of the last sync.
    int getSyncState() const { return syncState; }
    // The main user as the network sees it after a sync.
    Player* getUser() const { return user.get(); }
    // The friends received during the last sync, in arrival order.
    std::vector<Player*> getFriends() const;

    // A new record from the network's values; a scores or play-count string that is not a full
    // well-formed record ("-1" included) gives zeros and a log line.
    static std::unique_ptr<Player> generatePlayerFromData(const std::string& id, const std::string& firstName,
                                                          const std::string& lastName, const std::string& picURL,
                                                          const std::string& scores, int maxLevelReached,
                                                          bool hasRated, int earnedCoins, int usedCoins,
                                                          int activeLives, int maxLives,
                                                          double lastTimeLifeObtained,
                                                          const std::string& timesPlayed);
    // The network's data for the signed-in user: merges it into the user copy (same account or a
    // device played offline), or switches to that account, then asks for the friends.
    void onMainUserInfoRetrieved(const std::string& id, const std::string& firstName, const std::string& lastName,
                                 const std::string& picURL, const std::string& scores, int maxLevelReached,
                                 bool hasRated, int earnedCoins, int usedCoins, int activeLives, int maxLives,
                                 double lastTimeLifeObtained, const std::string& timesPlayed);
    // One friend; the ID "-99" ends the list, requests the pictures and completes the sync.
    void onFriendsInfoRetrieved(const std::string& id, const std::string& firstName, const std::string& lastName,
                                const std::string& picURL, const std::string& scores, int maxLevelReached);

    // Requests a player's picture from the network's picture endpoint into the picture cache.
    void downloadPicture(const std::string& id, const std::string& picURL);
    // Keeps a downloaded picture when it decodes within the size limits; a failure keeps the old one.
    void onPictureDownloaded(const platform::HttpResponse& response);
    // Scheme and host of the picture endpoint (no trailing '/').
    void setPictureEndpoint(const std::string& base) { pictureEndpoint = base; }
    const std::string& getPictureEndpoint() const { return pictureEndpoint; }
    // Sends a picture request (address, local path); the answer goes to onPictureDownloaded. The
    // default sends an HTTP GET through the platform's client; an empty function restores it.
    using PictureFetcher = std::function<void(const std::string& address, const std::string& path)>;
    void setPictureFetcher(PictureFetcher fetcher) { pictureFetcher = std::move(fetcher); }
    // The address requested for a player's picture.
    std::string getPictureAddress(const std::string& id) const;

    // Where the picture of a player ID lives: the shipped picture of a placeholder friend, else a
    // file in the writable folder; "" for an ID that cannot name a file safely.
    std::string getLocalPicturePath(const std::string& id) const;
    // The picture shown for a player: the main user's own picture while not connected, a cached
    // picture when there is one, else the default picture.
    platform::Sprite* createSpriteForID(const std::string& id) const;

    // The host's answer to a post: 1 (posted) pays the main user 3 coins, saved at once.
    void callbackPostOnFacebook(int result);

    // Asks the host for the signed-in user's data.
    void askNativeMainUserInfo();
    // Asks the host for the friends, one call back per friend and then the end marker.
    void askNativeFriendInfo();
    // Sends the user copy's progress to the network.
    void uploadMainUserInfo();
    // Posts a text on the main user's wall.
    void postOnFacebook(const std::string& text);
    // Opens the store page to rate the game.
    void requestRatingTheApp();
    // Opens a web address.
    void openWebsite(const std::string& url);
    // Opens the host's dialog that invites friends.
    void openRequestWindow();

    // Back to the state of a fresh process; for tests.
    void resetForTests();

private:
    SocialManager();
    SocialManager(const SocialManager&) = delete;
    SocialManager& operator=(const SocialManager&) = delete;

    std::unique_ptr<Player> user;
    std::vector<std::unique_ptr<Player>> friends;
    int syncState = kSyncNoUser;
    std::string pictureEndpoint;
    PictureFetcher pictureFetcher;
};
