#include "bridges/SocialManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "bridges/GameHooks.h"
#include "app/Player.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"
#include "platform/services/HostBridge.h"
#include "platform/services/HttpClient.h"

namespace {

const char* const kDefaultPicture = "social/facebookpicture.png";
const char* const kMainUserPicture = "social/main_user.png";
const char* const kHostClass = "com/zentoro/social/JavaSocialManager";
const char* const kPictureQuery = "redirect=true&height=100&type=square&width=100";

// Player IDs become file names: only letters, digits, '-' and '_' are taken, so that an ID coming
// from the network can never point outside the picture folder.
bool isSafeFileId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// A per-level string is taken only whole: 3 characters for each level, all in the alphabet.
bool isWellFormedLevelString(const std::string& s) {
    if (s.size() != std::size_t(3 * Player::kLevelCapacity)) return false;
    return s.find_first_not_of(Player::scoreDecoder) == std::string::npos;
}

// A double in its shortest form that reads back to the same value.
std::string formatDouble(double v) { return platform::shortestDoubleText(v); }

std::string formatBool(bool b) { return b ? "true" : "false"; }

// True when a path names a file directly inside the writable folder.
bool isInWritableFolder(const std::string& path) {
    const std::string dir = platform::FileUtils::getInstance()->getWritablePath();
    return !dir.empty() && path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
           path.find('/', dir.size()) == std::string::npos;
}

// The texture of a cached picture with the corners outside its inscribed circle made
// transparent (a soft edge of one pixel); loaded once and kept under the file's path.
platform::Texture* roundPictureTexture(const std::string& path) {
    platform::TextureCache* cache = platform::TextureCache::getInstance();
    if (platform::Texture* done = cache->getTextureForKey(path)) return done;
    platform::Image image;
    if (!image.loadFile(path) || image.empty()) return nullptr;
    const int w = image.getWidth(), h = image.getHeight();
    const float cx = 0.5f * float(w), cy = 0.5f * float(h), r = 0.5f * float(std::min(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float cover = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            if (cover >= 1) continue;
            const uint32_t p = image.getPixel(x, y);
            const uint32_t alpha = uint32_t(float(p & 0xffu) * cover + 0.5f);
            image.setPixel(x, y, (p & 0xffffff00u) | alpha);
        }
    return cache->addImage(image, path);
}

} // namespace

const char* const SocialManager::kEndOfFriends = "-99";

SocialManager* SocialManager::getInstance() {
    static SocialManager* instance = new SocialManager();
    return instance;
}

SocialManager::SocialManager() : user(std::make_unique<Player>()) {
    pictureEndpoint = "https://" + GameHooks::string(7);
}

std::vector<Player*> SocialManager::getFriends() const {
    std::vector<Player*> out;
    out.reserve(friends.size());
    for (const auto& f : friends) out.push_back(f.get());
    return out;
}

void SocialManager::startSyncing(Player* mainUser) {
    syncState = kSyncRunning;
    friends.clear();
    user = std::make_unique<Player>();
    if (mainUser) user->copyDataFrom(mainUser);
    askNativeMainUserInfo();
}

std::unique_ptr<Player> SocialManager::generatePlayerFromData(
    const std::string& id, const std::string& firstName, const std::string& lastName, const std::string& picURL,
    const std::string& scores, int maxLevelReached, bool hasRated, int earnedCoins, int usedCoins, int activeLives,
    int maxLives, double lastTimeLifeObtained, const std::string& timesPlayed) {
    auto p = std::make_unique<Player>();
    p->setID(id);
    p->setPlayerName(firstName, lastName);
    p->setMaxLevelReached(maxLevelReached);
    p->setPicURL(picURL);
    p->hasRated = hasRated;
    p->earnedCoins = earnedCoins;
    p->usedCoins = usedCoins;
    // The lives are lowered to the record's own maximum before the maximum is taken over.
    p->activeLives = std::min(activeLives, p->maxLives);
    p->maxLives = maxLives;
    p->setLastTimeLifeObtained(lastTimeLifeObtained);
    if (isWellFormedLevelString(scores))
        p->setScoresByString(scores);
    else
        platform::log::print("__ Score ERROR_CODE");
    if (isWellFormedLevelString(timesPlayed))
        p->setTimesPlayedByString(timesPlayed);
    else
        platform::log::print("__ timesPlayedStr ERROR_CODE");
    return p;
}

void SocialManager::onMainUserInfoRetrieved(const std::string& id, const std::string& firstName,
                                            const std::string& lastName, const std::string& picURL,
                                            const std::string& scores, int maxLevelReached, bool hasRated,
                                            int earnedCoins, int usedCoins, int activeLives, int maxLives,
                                            double lastTimeLifeObtained, const std::string& timesPlayed) {
    platform::log::print("__ onMainUserInfoRetrieved id=%s, name=%s", id.c_str(), firstName.c_str());
    if (id == "-1") {
        syncState = kSyncNoUser;
        return;
    }
    std::unique_ptr<Player> remote =
        generatePlayerFromData(id, firstName, lastName, picURL, scores, maxLevelReached, hasRated, earnedCoins,
                               usedCoins, activeLives, maxLives, lastTimeLifeObtained, timesPlayed);
    const std::string localID = user->getID();
    user->setID(id);
    user->setPlayerName(firstName, lastName);
    user->setPicURL(picURL);

    if (localID == "-1" || localID == id) {
        // Keep the better value of each field; note whether the device knew more than the network.
        bool localAhead = false;
        auto takeBetter = [&](int& local, int theirs) {
            if (theirs >= local)
                local = theirs;
            else
                localAhead = true;
        };
        int level = user->getMaxLevelReached();
        takeBetter(level, remote->getMaxLevelReached());
        user->setMaxLevelReached(level);
        takeBetter(user->usedCoins, remote->usedCoins);
        takeBetter(user->earnedCoins, remote->earnedCoins);
        takeBetter(user->maxLives, remote->maxLives);
        for (int i = 0; i < Player::kLevelCapacity; ++i) {
            int score = user->getScoreForLevel(i);
            takeBetter(score, remote->getScoreForLevel(i));
            user->setScoreForLevel(i, score);
            int plays = user->getTimesPlayedForLevel(i);
            takeBetter(plays, remote->getTimesPlayedForLevel(i));
            user->setTimesPlayedForLevel(i, plays);
        }
        // A rating made on either side counts; one the network does not know yet is sent to it.
        if (remote->hasRated)
            user->hasRated = true;
        else if (user->hasRated)
            localAhead = true;
        if (remote->getLastTimeLifeObtained() > user->getLastTimeLifeObtained()) {
            user->setLastTimeLifeObtained(remote->getLastTimeLifeObtained());
            user->activeLives = std::min(remote->activeLives, user->maxLives);
        }
        // An account without saved coins is paid for its first connection.
        if (remote->earnedCoins == 0) user->earnedCoins += kFirstConnectionCoins;
        if (localAhead) uploadMainUserInfo();
    } else {
        // Another account than the one played here: the device takes over its progress.
        user->copyDataFrom(remote.get());
    }
    remote.reset();
    askNativeFriendInfo();
}

void SocialManager::onFriendsInfoRetrieved(const std::string& id, const std::string& firstName,
                                           const std::string& lastName, const std::string& picURL,
                                           const std::string& scores, int maxLevelReached) {
    if (id != kEndOfFriends) {
        friends.push_back(
            generatePlayerFromData(id, firstName, lastName, picURL, scores, maxLevelReached, true, 0, 0, 0, 0, 0, ""));
        return;
    }
    downloadPicture(user->getID(), user->getPicURL());
    for (const auto& f : friends) downloadPicture(f->getID(), f->getPicURL());
    syncState = kSyncDone;
}

std::string SocialManager::getPictureAddress(const std::string& id) const {
    return pictureEndpoint + "/" + id + "/picture?" + kPictureQuery;
}

void SocialManager::downloadPicture(const std::string& id, const std::string&) {
    const std::string path = getLocalPicturePath(id);
    // Only IDs that name a cache file are fetched: an unsafe ID would also reach the address, and a
    // four-character ID names a shipped picture that a download must not replace.
    if (path.empty() || !isInWritableFolder(path)) {
        platform::log::print("__  DOWNLOAD PICTURE skipped, no cache file for this ID");
        return;
    }
    const std::string address = getPictureAddress(id);
    platform::log::print("__  DOWNLOAD PICTURE %s", address.c_str());
    if (pictureFetcher) {
        pictureFetcher(address, path);
        return;
    }
    platform::HttpClient::getInstance()->get(address, path, [this](const platform::HttpResponse& response) {
        onPictureDownloaded(response);
    });
}

void SocialManager::onPictureDownloaded(const platform::HttpResponse& response) {
    if (response.status == 0) {
        platform::log::print("__  No Response");
        return;
    }
    if (!response.succeeded) {
        platform::log::print("__ response failed");
        platform::log::print("__ error buffer: %s", response.error.c_str());
        return;
    }
    const std::string& path = response.tag;
    if (!isInWritableFolder(path)) return;
    if (response.body.size() > kMaxPictureBytes) {
        platform::log::print("__ picture too large (%zu bytes), not kept", response.body.size());
        return;
    }
    platform::Image image;
    if (!image.loadFromMemory(response.body.data(), response.body.size()) || image.empty()) {
        platform::log::print("__ picture does not decode, not kept");
        return;
    }
    if (image.getWidth() > kMaxPictureSide || image.getHeight() > kMaxPictureSide) {
        platform::log::print("__ picture too large (%dx%d), not kept", image.getWidth(), image.getHeight());
        return;
    }
    // Written beside the old picture and renamed over it, so a failed write keeps the old one.
    const std::string temp = path + ".part";
    if (!image.savePng(temp)) {
        platform::FileUtils::getInstance()->removeFile(temp);
        return;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        platform::FileUtils::getInstance()->removeFile(temp);
        return;
    }
    // The next sprite of this player shows the new picture.
    platform::TextureCache::getInstance()->removeTextureForKey(path);
}

std::string SocialManager::getLocalPicturePath(const std::string& id) const {
    if (!isSafeFileId(id)) return "";
    // The placeholder friends' IDs have four characters and their pictures ship with the game.
    if (id.size() == 4) return "social/fake_pictures/" + id + ".png";
    return platform::FileUtils::getInstance()->getWritablePath() + id + ".png";
}

platform::Sprite* SocialManager::createSpriteForID(const std::string& id) const {
    const Player* me = GameHooks::user();
    if (!GameHooks::social() && me && id == me->getID()) return platform::Sprite::create(kMainUserPicture);
    const std::string path = getLocalPicturePath(id);
    if (!path.empty() && platform::FileUtils::getInstance()->isFileExist(path)) {
        // A downloaded picture is square; it is shown round, to sit inside the round frame.
        if (isInWritableFolder(path)) {
            if (platform::Texture* round = roundPictureTexture(path)) return platform::Sprite::createWithTexture(round);
        } else if (platform::Sprite* shipped = platform::Sprite::create(path)) {
            return shipped;
        }
    }
    return platform::Sprite::create(kDefaultPicture);
}

void SocialManager::callbackPostOnFacebook(int result) {
    if (result != 1) return;
    Player* me = GameHooks::user();
    if (!me) return;
    me->earnedCoins += 3;
    // The coins are kept at once: the post cannot be taken back.
    GameHooks::save();
}

void SocialManager::askNativeMainUserInfo() {
    platform::HostBridge::getInstance()->callStaticMethod(kHostClass, "requestMainUserInfo", "(I)V", {"1"});
}

void SocialManager::askNativeFriendInfo() {
    platform::HostBridge::getInstance()->callStaticMethod(kHostClass, "requestFriendsInfo", "()V");
}

void SocialManager::uploadMainUserInfo() {
    const Player& u = *user;
    platform::HostBridge::getInstance()->callStaticMethod(
        kHostClass, "uploadMainUserInfo", "(Ljava/lang/String;IZIIIIDLjava/lang/String;)V",
        {u.getStringScores(), std::to_string(u.getMaxLevelReached()), formatBool(u.hasRated),
         std::to_string(u.earnedCoins), std::to_string(u.usedCoins), std::to_string(u.activeLives),
         std::to_string(u.maxLives), formatDouble(u.getLastTimeLifeObtained()), u.getStringTimesPlayed()});
}

void SocialManager::postOnFacebook(const std::string& text) {
    platform::log::print("__ SocialManager::postOnFacebook %s", text.c_str());
    platform::HostBridge::getInstance()->callStaticMethod(kHostClass, "postOnFacebook", "(Ljava/lang/String;)V",
                                                          {text});
}

void SocialManager::requestRatingTheApp() {
    platform::HostBridge::getInstance()->callStaticMethod(kHostClass, "rateTheApp", "()V");
}

void SocialManager::openWebsite(const std::string& url) {
    platform::HostBridge::getInstance()->callStaticMethod(kHostClass, "openWebsite", "(Ljava/lang/String;)V",
                                                          {url});
}

void SocialManager::openRequestWindow() {
    platform::HostBridge::getInstance()->callStaticMethod(kHostClass, "openRequestWindow", "()V");
}

void SocialManager::resetForTests() {
    user = std::make_unique<Player>();
    friends.clear();
    syncState = kSyncNoUser;
    pictureEndpoint = "https://" + GameHooks::string(7);
    pictureFetcher = nullptr;
}
