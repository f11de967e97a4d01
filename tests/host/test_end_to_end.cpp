// Two players on one machine with the real social service: accounts, invites, the merge on a first
// connection, friends' pictures and scores, a post, a rating, and a service that dies mid-sync.
#include <cctype>

#include "HostFixture.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "menus/LayerInviteFriends.h"
#include "menus/LayerMainMenuButtons.h"
#include "menus/LayerSignIn.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"
#include "ui/TextField.h"

namespace {

struct EndToEnd : HostTest {
    TempDir serviceData, deviceB;
    ServiceProcess service{serviceData.path()};

    // The results the win window writes for a won level (a life spent on Play, given back by the win).
    static void winOffline(int level, int score) {
        Player* me = gm()->getMainUser();
        gm()->setActiveLevel(level);
        me->onPlayPressed();
        me->setScoreForLevel(level, score);
        me->setMaxLevelReached(std::max(me->getMaxLevelReached(), level + 1));
        me->onWin();
        gm()->saveData();
    }
    // The main menu, as the player reaches it.
    static LayerMainMenuButtons* openMainMenu() {
        gm()->runScene(GameManager::kSceneMainMenu);
        run(1.5f);
        return findLayer<LayerMainMenuButtons>();
    }
    // The service's own record of a player.
    json recordOnService(const std::string& token) {
        httplib::Client c("127.0.0.1", service.port());
        auto r = c.Get("/me", {{"Authorization", "Bearer " + token}});
        return r ? json::parse(r->body, nullptr, false) : json();
    }
    static std::string token() {
        return platform::KeyValueStore::getInstance()->getStringForKey(platform::SocialHost::kTokenKey, "");
    }
    // Every node under a node.
    static void collect(platform::Node* n, std::vector<platform::Node*>& out) {
        out.push_back(n);
        for (platform::Node* c : n->getChildren()) collect(c, out);
    }
};

// Disconnecting from the settings ends the session on the service as well: the old token is refused
// there and the next Connect goes through the sign-in window again.
TEST_F(EndToEnd, DisconnectEndsTheServiceSession) {
    ASSERT_GT(service.port(), 0);
    Answer made;
    host()->signIn(service.address(), "leaving player", "a long enough password", true, into(made));
    waitForNetwork();
    ASSERT_TRUE(made.ok) << made.message;
    const std::string oldToken = token();
    ASSERT_FALSE(oldToken.empty());
    ASSERT_TRUE(recordOnService(oldToken).is_object());

    LayerMainMenuButtons* menu = openMainMenu();
    ASSERT_NE(menu, nullptr);
    menu->disconnectFacebook();
    waitForNetwork();
    EXPECT_FALSE(host()->hasSession());
    EXPECT_TRUE(token().empty());
    EXPECT_FALSE(recordOnService(oldToken).contains("id"));
}

TEST_F(EndToEnd, TwoPlayersConnectSeeEachOtherPostRateAndSurviveALostService) {
    ASSERT_GT(service.port(), 0);
    const std::string password = "correct horse battery";

    // Player A wins two levels before any connection.
    winOffline(0, 12340);
    winOffline(1, 5670);
    const int coinsBefore = gm()->getMainUser()->earnedCoins;
    ASSERT_EQ(gm()->getMainUser()->getID(), "-1");

    // Connect with no session opens the sign-in window instead of connecting.
    LayerMainMenuButtons* menu = openMainMenu();
    ASSERT_NE(menu, nullptr);
    menu->onFacebookClicked();
    ASSERT_NE(LayerSignIn::pInstance, nullptr);
    LayerSignIn* signIn = LayerSignIn::pInstance;
    EXPECT_TRUE(signIn->isWindowShown());
    ASSERT_NE(LayerFacebook::pInstance, nullptr);
    EXPECT_FALSE(LayerFacebook::pInstance->isWindowShown());
    signIn->getField(LayerSignIn::kName)->setText("alice");
    signIn->getField(LayerSignIn::kPassword)->setText(password);
    signIn->getField(LayerSignIn::kAddress)->setText(service.address() + "/");
    signIn->submit(true);
    run(4.5f);

    // Account made, connected, merged: the device's two levels went up, with 55 coins for the new account.
    EXPECT_FALSE(signIn->isWindowShown());
    EXPECT_TRUE(gm()->getIsGameSocial());
    Player* me = gm()->getMainUser();
    const std::string idA = me->getID();
    EXPECT_EQ(idA.rfind("fm", 0), 0u) << idA;
    EXPECT_EQ(me->getMaxLevelReached(), 2);
    EXPECT_EQ(me->getScoreForLevel(0), 12340);
    EXPECT_EQ(me->earnedCoins, coinsBefore + 55);
    const std::string tokenA = token();
    ASSERT_FALSE(tokenA.empty());
    EXPECT_EQ(platform::KeyValueStore::getInstance()->getStringForKey(platform::SocialHost::kAddressKey, ""),
              service.address());
    EXPECT_EQ(storeBytes().find(password), std::string::npos) << "the password reached the settings file";
    const json remoteA = recordOnService(tokenA);
    EXPECT_EQ(remoteA.value("maxLevelReached", -1), 2);
    EXPECT_EQ(remoteA.value("earnedCoins", -1), coinsBefore + 55);
    EXPECT_EQ(remoteA.value("scores", ""), me->getStringScores());

    // A's picture, and an invite code from the invite window behind Invite.
    Answer picture;
    host()->uploadPicture(png(64, 64, 0xFF2020FFu), into(picture));
    gm()->openSocialRequestWindow();
    waitForNetwork();
    ASSERT_TRUE(picture.ok) << picture.message;
    ASSERT_NE(LayerInviteFriends::pInstance, nullptr);
    EXPECT_TRUE(LayerInviteFriends::pInstance->isWindowShown());
    const std::string code = LayerInviteFriends::pInstance->getCodeLabel()->getString();
    ASSERT_EQ(code.size(), 12u) << code;

    // Player B on another device wins one level, makes an account, takes A's code and connects.
    useDevice(deviceB.path());
    winOffline(0, 8000);
    Answer made;
    host()->signIn(service.address(), "bob", password, true, into(made));
    waitForNetwork();
    ASSERT_TRUE(made.ok) << made.message;
    menu = openMainMenu();
    ASSERT_NE(menu, nullptr);
    // B types A's code into the invite window, in small letters with a space.
    gm()->openSocialRequestWindow();
    waitForNetwork();
    LayerInviteFriends* invite = LayerInviteFriends::pInstance;
    ASSERT_NE(invite, nullptr);
    std::string typed;
    for (char c : code) typed += char(std::tolower((unsigned char)c));
    invite->getField(0)->setText(typed.substr(0, 6) + " " + typed.substr(6, 5));
    invite->getField(0)->insertText(typed.substr(11));
    invite->submit(false);
    waitForNetwork();
    EXPECT_NE(invite->getMessage()->getString().find("alice"), std::string::npos)
        << "[" << invite->getMessage()->getString() << "] busy " << invite->isBusy() << " field " << invite->getField(0)->getText();
    invite->closeWindow();
    menu->onFacebookClicked();
    EXPECT_TRUE(LayerFacebook::pInstance->isWindowShown());
    run(4.5f);
    ASSERT_TRUE(gm()->getIsGameSocial());
    ASSERT_EQ(gm()->getFriendsList().size(), 1u);
    EXPECT_EQ(gm()->getFriendsList()[0]->getID(), idA);
    EXPECT_EQ(gm()->getMainUser()->getMaxLevelReached(), 1);

    // A's picture is in B's cache; on the map it stands at A's level, one ahead of B.
    const std::string cached = SocialManager::getInstance()->getLocalPicturePath(idA);
    platform::Image onDisk;
    ASSERT_TRUE(onDisk.loadFile(cached)) << cached;
    EXPECT_EQ(onDisk.getPixel(10, 10), 0xFF2020FFu);
    gm()->runScene(GameManager::kSceneMap);
    run(2.f);
    LayerMapWorld* map = gm()->getMapWorld();
    ASSERT_NE(map, nullptr);
    bool pictureAtA = false;
    for (platform::Node* n : map->getMapContent()->getChildren()) {
        auto* s = dynamic_cast<platform::Sprite*>(n);
        if (s && n->getLocalZOrder() > LayerMapWorld::kFriendZ && n->getLocalZOrder() <= LayerMapWorld::kFriendZ + 5 &&
            s->getTexture() && s->getTexture()->getPath() == cached)
            pictureAtA = pictureAtA || n->getPosition().distance(map->getLevelPosition(2)) < 100;
    }
    EXPECT_TRUE(pictureAtA);
    // A's score on level 1 is in the play window's leaderboard, beside B's own.
    LayerPlayWindow* play = gm()->getPlayWindow();
    ASSERT_NE(play, nullptr);
    play->setLevelNumber(0);
    std::vector<platform::Node*> rows;
    collect(play->getLeaderboard(), rows);
    bool scoreA = false, scoreB = false;
    for (platform::Node* n : rows)
        if (auto* l = dynamic_cast<platform::Label*>(n)) {
            scoreA = scoreA || l->getString() == "12340";
            scoreB = scoreB || l->getString() == "8000";
        }
    EXPECT_TRUE(scoreA);
    EXPECT_TRUE(scoreB);
    const std::string tokenB = token();

    // Back on A's device: a posted win pays 3 coins and reaches B; rating pays 55 and is recorded.
    useDevice(dir.path());
    me = gm()->getMainUser();
    ASSERT_EQ(me->getID(), idA);
    ASSERT_TRUE(gm()->getIsGameSocial());
    const int coinsConnected = me->earnedCoins;
    const std::string post = "I just won Level 2 with a high score of 5670! Can you beat me? I don't think so!";
    SocialManager::getInstance()->postOnFacebook(post);
    waitForNetwork();
    EXPECT_EQ(me->earnedCoins, coinsConnected + 3);
    httplib::Client asB("127.0.0.1", service.port());
    auto posts = asB.Get("/posts", {{"Authorization", "Bearer " + tokenB}});
    ASSERT_TRUE(posts);
    const json seen = json::parse(posts->body, nullptr, false);
    ASSERT_TRUE(seen.contains("posts") && !seen["posts"].empty()) << posts->body;
    EXPECT_EQ(seen["posts"][0].value("text", ""), post);
    // What the ask-to-rate window does on Rate.
    me->hasRated = true;
    me->earnedCoins += 55;
    SocialManager::getInstance()->requestRatingTheApp();
    waitForNetwork();
    EXPECT_EQ(me->earnedCoins, coinsConnected + 3 + 55);
    EXPECT_TRUE(recordOnService(tokenA).value("hasRated", false));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], gm()->generateString(6));

    // The service dies between the user's record and the friends list: the sync fails and the
    // device keeps what it had.
    gm()->saveData();
    const std::string scoresBefore = me->getStringScores();
    const int levelBefore = me->getMaxLevelReached(), earnedBefore = me->earnedCoins;
    openMainMenu();
    platform::HostBridge::getInstance()->registerMethod(platform::SocialHost::kClassName, "requestFriendsInfo", "()V",
                                                        [this](const platform::HostBridge::Args&) {
                                                            service.kill();
                                                            host()->requestFriendsInfo();
                                                            return std::string();
                                                        });
    std::vector<int> results;
    LayerFacebook::pInstance->startSyncing([&results](int r) { results.push_back(r); });
    run(2.f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], LayerFacebook::kFailed);
    EXPECT_TRUE(LayerFacebook::pInstance->getFailureLabel()->isVisible());
    EXPECT_EQ(me->getID(), idA);
    EXPECT_EQ(me->getMaxLevelReached(), levelBefore);
    EXPECT_EQ(me->earnedCoins, earnedBefore);
    EXPECT_EQ(me->getStringScores(), scoresBefore);
    gm()->resetForTests();
    gm()->loadLocalData();
    EXPECT_EQ(gm()->getMainUser()->getID(), idA);
    EXPECT_EQ(gm()->getMainUser()->getMaxLevelReached(), levelBefore);
    EXPECT_EQ(gm()->getMainUser()->earnedCoins, earnedBefore);
}

} // namespace
