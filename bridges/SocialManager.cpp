#include "bridges/SocialManager.h"

#include "app/GameManager.h"
#include "platform/core/Log.h"
#include "platform/nodes/Sprite.h"
#include "platform/services/FileUtils.h"

namespace {

const char* const kDefaultPicture = "social/facebookpicture.png";
const char* const kMainUserPicture = "social/main_user.png";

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

} // namespace

SocialManager* SocialManager::getInstance() {
    static SocialManager* instance = new SocialManager();
    return instance;
}

std::string SocialManager::getLocalPicturePath(const std::string& id) const {
    if (!isSafeFileId(id)) return "";
    // The placeholder friends' IDs have four characters and their pictures ship with the game.
    if (id.size() == 4) return "social/fake_pictures/" + id + ".png";
    return platform::FileUtils::getInstance()->getWritablePath() + id + ".png";
}

platform::Sprite* SocialManager::createSpriteForID(const std::string& id) const {
    GameManager* gm = GameManager::getInstance();
    const Player* me = gm->getMainUser();
    if (!gm->getIsGameSocial() && me && id == me->getID()) return platform::Sprite::create(kMainUserPicture);
    const std::string path = getLocalPicturePath(id);
    if (!path.empty() && platform::FileUtils::getInstance()->isFileExist(path)) {
        if (platform::Sprite* cached = platform::Sprite::create(path)) return cached;
    }
    return platform::Sprite::create(kDefaultPicture);
}

void SocialManager::startSyncing(Player*) {
    syncState = kSyncNoUser;
    platform::log::print("__ SocialManager::startSyncing: no social network in this build, not connected");
}

void SocialManager::postOnFacebook(const std::string& text) {
    platform::log::print("__ SocialManager::postOnFacebook: not connected, nothing posted (%s)", text.c_str());
}

void SocialManager::openRequestWindow() {
    platform::log::print("__ SocialManager::openRequestWindow: not connected, no invite dialog");
}
