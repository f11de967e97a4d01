// Connecting and disconnecting from the main menu and its settings, and the splash's sync.
#include "SocialWindowsFixture.h"
#include "map/LayerSplash.h"
#include "menus/LayerDisconnect.h"
#include "menus/LayerFacebook.h"
#include "menus/LayerMainMenuButtons.h"
#include "menus/LayerSettings.h"

namespace {

// Drives the menu by taps, as a player would. The menu pointer is filled by openMenu, so that has
// to run before openSettings or connectFromTheMenu.
struct MenuConnectionTest : SocialWindowsTest {
    LayerMainMenuButtons* menu = nullptr;
    void openMenu() {
        openScene(GameManager::kSceneMainMenu);
        menu = findLayer<LayerMainMenuButtons>();
        ASSERT_NE(menu, nullptr);
    }
    // Opens the settings through the menu's fold-out bar.
    LayerSettings* openSettings() {
        // The settings button sits in the folded bar, so the bar is opened first and given a
        // second to unfold before the next tap.
        tap(menu->getButton(LayerMainMenuButtons::kToggle));
        runSeconds(1);
        tap(menu->getButton(LayerMainMenuButtons::kSettings));
        runSeconds(1);
        LayerSettings* settings = findLayer<LayerSettings>();
        // The pointer is tested before it is used, so a missing layer is reported here as a
        // failure and handed back as null, which the callers check for.
        EXPECT_TRUE(settings && settings->isWindowShown());
        return settings;
    }
    // Connects through the menu's Connect button and the connection window's OK.
    void connectFromTheMenu() {
        tap(menu->getButton(LayerMainMenuButtons::kConnect));
        // The connection window looks for the result at intervals, so the wait has to cover its
        // first check; the extra second is a margin.
        runSeconds(LayerFacebook::kCheckInterval + 1);
        ASSERT_TRUE(gm->getIsGameSocial());
        tap(LayerFacebook::pInstance->getButton(LayerFacebook::kOk));
        runSeconds(1);
    }
};

TEST_F(MenuConnectionTest, ConnectOnTheMenuSyncsHidesTheButtonAndTheSettingsOfferInviteAndDisconnect) {
    host.friends = {{"100201", "Bea", 5, {1200}}};
    // The network's record is ahead of the new player on the device, so the 14 expected below can
    // have come from the sync alone.
    host.account.progress.setMaxLevelReached(14);
    openMenu();
    ASSERT_TRUE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
    connectFromTheMenu();
    EXPECT_FALSE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
    EXPECT_EQ(me->getID(), "471108");
    EXPECT_EQ(me->getMaxLevelReached(), 14);
    EXPECT_FALSE(LayerFacebook::pInstance->isWindowShown());
    // Connected, the menu's Connect and the settings' social sign invite friends.
    LayerSettings* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->getButton(LayerSettings::kDisconnect)->isVisible());
    EXPECT_TRUE(showsText(settings->getButton(LayerSettings::kSocial), "Invite"));
    tap(settings->getButton(LayerSettings::kSocial));
    runSeconds(1);
    EXPECT_EQ(host.invitations, 1);
    EXPECT_FALSE(LayerFacebook::pInstance->isWindowShown());
}

TEST_F(MenuConnectionTest, DisconnectKeepsTheIdAndTheProgressAndForgetsTheFriends) {
    host.friends = {{"100201", "Bea", 5, {1200}}, {"100202", "Cal", 7, {}}};
    me->setMaxLevelReached(6);
    me->setScoreForLevel(2, 3100);
    me->earnedCoins = 90;
    openMenu();
    connectFromTheMenu();
    // Both friends must be there before disconnecting, or the empty list checked later would prove
    // nothing.
    ASSERT_EQ(gm->getFriendsList().size(), 2u);
    LayerSettings* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // Disconnect hangs at the foot of the list.
    scrollToTheEnd(settings);
    tap(settings->getButton(LayerSettings::kDisconnect));
    LayerDisconnect* disconnect = findLayer<LayerDisconnect>();
    ASSERT_NE(disconnect, nullptr);
    // The question waits until the settings have left.
    runSeconds(LayerDisconnect::kShowDelay - 0.2);
    EXPECT_FALSE(dropped(disconnect));
    // This ends 0.6 s after kShowDelay, while the check before it fell 0.2 s short of the delay,
    // so the two enclose the moment the window starts to drop.
    runSeconds(0.8);
    ASSERT_TRUE(dropped(disconnect));
    EXPECT_NE(disconnect->getMessageLabel()->getString().find("stop saving your progress on the servers."),
              std::string::npos);
    runSeconds(1);
    tap(disconnect->getButton(LayerDisconnect::kDisconnect));
    EXPECT_FALSE(disconnect->isWindowShown());
    EXPECT_FALSE(gm->getIsGameSocial());
    EXPECT_TRUE(gm->getFriendsList().empty());
    // The player stays under the network's id and does not fall back to "-1", so the progress
    // remains filed under the same id as while connected.
    EXPECT_EQ(me->getID(), "471108");
    EXPECT_EQ(me->getPlayerName(0), "Me");
    EXPECT_EQ(me->getMaxLevelReached(), 6);
    EXPECT_EQ(me->getScoreForLevel(2), 3100);
    EXPECT_EQ(me->earnedCoins, 90);
    // The menu was not opened again, so the button must have come back on the menu that is already
    // showing.
    EXPECT_TRUE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
    // Saved at once: a restart finds the same player, not connected, without friends.
    EXPECT_FALSE(store()->getBoolForKey("KEY_GAME_IS_SOCIAL", true));
    // The list of stored ids holds the player's own and neither friend's, 100201 or 100202.
    EXPECT_EQ(store()->getStringForKey("KEY_PLAYER_IDS"), "471108*");
    gm->resetForTests();
    gm->loadLocalData();
    Player* again = gm->getMainUser();
    EXPECT_EQ(again->getID(), "471108");
    EXPECT_EQ(again->getMaxLevelReached(), 6);
    EXPECT_EQ(again->getScoreForLevel(2), 3100);
    EXPECT_FALSE(gm->getIsGameSocial());
    EXPECT_TRUE(gm->getFriendsList().empty());
}

TEST_F(MenuConnectionTest, NoAndCloseInTheDisconnectWindowStayConnected) {
    host.friends = {{"100201", "Bea", 5, {1200}}};
    openMenu();
    connectFromTheMenu();
    LayerDisconnect* disconnect = findLayer<LayerDisconnect>();
    ASSERT_NE(disconnect, nullptr);
    for (int id : {LayerDisconnect::kNo, LayerDisconnect::kClose}) {
        SCOPED_TRACE(id);
        // The window is opened directly in each round, without the settings and their delay,
        // because the first button has already closed it.
        disconnect->showTheWindow();
        runSeconds(1.5);
        tap(disconnect->getButton(id));
        runSeconds(1);
        EXPECT_FALSE(disconnect->isWindowShown());
        EXPECT_TRUE(gm->getIsGameSocial());
        // The friend has to be still in the list as well, since a disconnection would empty it
        // even if the flag were put back.
        EXPECT_EQ(gm->getFriendsList().size(), 1u);
        EXPECT_FALSE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
    }
}

TEST_F(MenuConnectionTest, TheSplashSyncsAConnectedPlayerBeforeTheMenu) {
    // A player who connected in an earlier run; the network knows more by now.
    connectNow();
    me->setMaxLevelReached(4);
    gm->saveData();
    // The game's state is dropped after saving, so the splash has to start from the store, as in a
    // new run. From here on the player is read through gm, because me was fetched before the
    // reset.
    gm->resetForTests();
    // The device saved level 4 and the network holds 9, so a 9 in the menu shows that the sync
    // took place and its result was taken over.
    host.account.progress.setMaxLevelReached(9);
    host.friends = {{"100201", "Bea", 5, {1200}}};
    gm->runScene(GameManager::kSceneSplash);
    runSeconds(LayerSplash::kLoadingDelay + 0.3);
    // The splash is still up 0.3 s after its loading delay: a connected player has to wait for the
    // sync before the menu comes.
    ASSERT_EQ(gm->getCurrentScene(), GameManager::kSceneSplash);
    // The overlay syncs unseen and the menu follows once the first check finds it done.
    runSeconds(LayerFacebook::kCheckInterval + 1.5);
    ASSERT_EQ(gm->getCurrentScene(), GameManager::kSceneMainMenu);
    // One request of each kind means that the splash synced once and that the menu did not start a
    // second sync.
    EXPECT_EQ(FakeSocialHost::callsOf("requestMainUserInfo"), 1);
    EXPECT_EQ(FakeSocialHost::callsOf("requestFriendsInfo"), 1);
    EXPECT_EQ(gm->getMainUser()->getMaxLevelReached(), 9);
    EXPECT_EQ(gm->getFriendsList().size(), 1u);
    EXPECT_NE(platform::log::captured().find("__ social connection is successfully done"), std::string::npos);
    runFrames(2);
    // This local pointer stands in for the fixture's menu member, which openMenu never filled in
    // this test.
    LayerMainMenuButtons* menu = findLayer<LayerMainMenuButtons>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
}

} // namespace
