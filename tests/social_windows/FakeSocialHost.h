#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "app/Player.h"
#include "bridges/NativeExports.h"
#include "bridges/SocialManager.h"
#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Scheduler.h"
#include "platform/services/HostBridge.h"

// The host activity's side of the social bridge as the phone runs it, on the virtual clock: it
// registers the platform class's methods on the host bridge, answers a request for the signed-in
// user a moment later through the exported functions (the user, then each friend, then the end
// marker "-99"), records uploads, posts, ratings and invitations, and answers a post with its
// result. Pictures "download" at once as small PNG files of one colour per player.
class FakeSocialHost {
public:
    static constexpr const char* kClass = "com/zentoro/social/JavaSocialManager";

    // The signed-in user as the network keeps it.
    struct Account {
        std::string id = "471108";
        std::string firstName = "Ann";
        std::string lastName = "Lee";
        Player progress; // scores, play counts, level, coins, lives, rating
    };
    // A friend as the network lists it.
    struct Friend {
        std::string id;
        std::string firstName;
        int maxLevelReached = 0;
        std::vector<int> scores; // of the first levels
    };

    Account account;
    std::vector<Friend> friends;
    // False: the host never answers (no network).
    bool answers = true;
    // Seconds between a request and each answer.
    float delay = 0.4f;
    // What the host reports for a post (1: posted).
    int postResult = 1;

    std::vector<platform::HostBridge::Args> uploads;
    std::vector<std::string> posts;
    int ratings = 0;
    int invitations = 0;
    // The main user's earned coins at the moment the store page was asked for.
    std::vector<int> coinsWhenRated;

    FakeSocialHost() {
        account.progress.earnedCoins = 40;
        account.progress.maxLives = 5;
        account.progress.activeLives = 5;
    }

    // Registers the platform class's methods and a picture fetcher writing one-colour pictures.
    void install() {
        platform::HostBridge* bridge = platform::HostBridge::getInstance();
        bridge->unregisterAll();
        bridge->clearCallLog();
        bridge->registerMethod(kClass, "requestMainUserInfo", "(I)V", [this](const Args&) {
            later([this] { sendUser(); });
            return std::string();
        });
        bridge->registerMethod(kClass, "requestFriendsInfo", "()V", [this](const Args&) {
            later([this] { sendFriends(); });
            return std::string();
        });
        bridge->registerMethod(kClass, "uploadMainUserInfo", "(Ljava/lang/String;IZIIIIDLjava/lang/String;)V",
                               [this](const Args& a) {
                                   uploads.push_back(a);
                                   return std::string();
                               });
        bridge->registerMethod(kClass, "postOnFacebook", "(Ljava/lang/String;)V", [this](const Args& a) {
            posts.push_back(a.empty() ? "" : a[0]);
            const int result = postResult;
            later([result] { Java_com_zentoro_social_JavaSocialManager_nativeCallbackPostOnFacebook(nullptr, nullptr, result); });
            return std::string();
        });
        bridge->registerMethod(kClass, "rateTheApp", "()V", [this](const Args&) {
            ++ratings;
            const Player* me = GameManager::getInstance()->getMainUser();
            coinsWhenRated.push_back(me ? me->earnedCoins : -1);
            return std::string();
        });
        bridge->registerMethod(kClass, "openRequestWindow", "()V", [this](const Args&) {
            ++invitations;
            return std::string();
        });
        SocialManager::getInstance()->setPictureFetcher([](const std::string&, const std::string& path) {
            // A picture per player, its colour made from the path so that players differ.
            uint32_t colour = 0;
            for (char c : path) colour = colour * 31u + uint8_t(c);
            platform::Image(100, 100, colour | 0xffu).savePng(path);
        });
    }
    void uninstall() {
        platform::HostBridge::getInstance()->unregisterAll();
        platform::HostBridge::getInstance()->clearCallLog();
        SocialManager::getInstance()->resetForTests();
    }
    // How often the game called a method of the platform class.
    static int callsOf(const std::string& method) {
        int n = 0;
        for (const std::string& c : platform::HostBridge::getInstance()->getCallLog())
            if (c.rfind(std::string(kClass) + "." + method + " ", 0) == 0) ++n;
        return n;
    }

private:
    using Args = platform::HostBridge::Args;

    // Runs an answer after the delay, on the game's thread, unless the host is offline.
    void later(std::function<void()> answer) {
        if (!answers) return;
        static int serial = 0;
        platform::Director::getInstance()->getScheduler()->scheduleGlobal(
            "fake-social-host-" + std::to_string(++serial), [answer](float) { answer(); }, delay);
    }
    void sendUser() {
        const Player& p = account.progress;
        Java_com_zentoro_social_JavaSocialManager_nativeOnMainUserInfoObtained(
            nullptr, nullptr, account.id.c_str(), account.firstName.c_str(), account.lastName.c_str(), "pic",
            p.getStringScores().c_str(), p.getMaxLevelReached(), p.hasRated ? 1 : 0, p.earnedCoins, p.usedCoins,
            p.activeLives, p.maxLives, p.getLastTimeLifeObtained(), p.getStringTimesPlayed().c_str());
    }
    void sendFriends() {
        for (const Friend& f : friends) {
            Player scores;
            for (std::size_t i = 0; i < f.scores.size(); ++i) scores.setScoreForLevel(int(i), f.scores[i]);
            Java_com_zentoro_social_JavaSocialManager_nativeOnFriendsInfoObtained(
                nullptr, nullptr, f.id.c_str(), f.firstName.c_str(), "X", "pic", scores.getStringScores().c_str(),
                f.maxLevelReached);
        }
        Java_com_zentoro_social_JavaSocialManager_nativeOnFriendsInfoObtained(nullptr, nullptr, "-99", "", "", "", "", 0);
    }
};
