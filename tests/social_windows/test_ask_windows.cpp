// The windows the level map drops in after some levels: ask to rate and ask to connect.
#include "SocialWindowsFixture.h"
#include "map/LayerPlayWindow.h"
#include "menus/LayerAskToConnect.h"
#include "menus/LayerAskToRate.h"
#include "menus/LayerFacebook.h"
#include "scene/LayerWinWindow.h"

namespace {

// Levels count from zero throughout: level 10 in the code is the one the player sees as level 11.
// Both ask windows are reached through their static pInstance pointers, so a map must have been
// opened before a test touches them.
struct AskWindowsTest : SocialWindowsTest {
    // A map on which a level has just been won; returns whether each window came after the celebration.
    struct Shown {
        bool rate = false, connect = false;
    };
    // Opens the map one level further than the level just won, then starts the celebration by hand
    // instead of playing the level. The result is read 0.5 s after kAskDelay, so a window that
    // comes too early fails inside this helper and one that comes too late is reported as not
    // shown.
    Shown celebrate(int level, bool newLevel) {
        LayerMapWorld* map = openMap(level + 1);
        EXPECT_NE(map, nullptr);
        // The ASSERT macros need a function that returns void, so the null case is reported by the
        // EXPECT above and left here with both flags false.
        if (!map) return {};
        map->popUpStars(level, newLevel);
        // Nothing drops in while the stars pop and the marker travels.
        runSeconds(LayerMapWorld::kAskDelay - 0.3);
        EXPECT_FALSE(dropped(LayerAskToRate::pInstance));
        EXPECT_FALSE(dropped(LayerAskToConnect::pInstance));
        // Together with the first wait this makes kAskDelay + 0.5 s, which leaves a window half a
        // second to drop in.
        runSeconds(0.8);
        return {dropped(LayerAskToRate::pInstance), dropped(LayerAskToConnect::pInstance)};
    }
};

TEST_F(AskWindowsTest, EachWindowComesAfterItsOwnLevelsOnly) {
    struct Case {
        int level;
        bool newLevel, rated, social;
        bool rate, connect;
    };
    // Levels 10, 22 and 65 ask to rate; 8, 41 and 56 ask to connect; 11 and 9 are neighbours that
    // ask nothing. Having rated silences the rating question but not the other (41), being
    // connected silences the connect question but not the rating one (22), and a replay silences
    // both.
    const Case cases[] = {
        {10, true, false, false, true, false},  {22, true, false, true, true, false},
        {65, true, false, false, true, false},  {10, true, true, false, false, false},
        {10, false, false, false, false, false}, {11, true, false, false, false, false},
        {8, true, false, false, false, true},   {41, true, true, false, false, true},
        {56, true, false, false, false, true},  {8, true, false, true, false, false},
        {8, false, false, false, false, false}, {9, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.newLevel ? " new" : " replay") +
                     (c.rated ? " rated" : "") + (c.social ? " social" : ""));
        // Both flags are written for every case because the same player and game serve the whole
        // table; a value left from the row before would change which window is due.
        me->hasRated = c.rated;
        gm->setIsGameSocial(c.social);
        const Shown shown = celebrate(c.level, c.newLevel);
        EXPECT_EQ(shown.rate, c.rate);
        EXPECT_EQ(shown.connect, c.connect);
    }
}

TEST_F(AskWindowsTest, WinningLevelElevenForTheFirstTimeEndsOnTheMapWithTheAskToRateWindow) {
    // The highest level reached equals the active level, which makes the coming win a first one.
    // On a replay the map would ask nothing.
    me->setMaxLevelReached(10);
    gm->setActiveLevel(10);
    openScene(GameManager::kSceneGame);
    LayerWinWindow* win = findLayer<LayerWinWindow>();
    ASSERT_NE(win, nullptr);
    // Ten points over the score for the first star threshold are enough to win, so the result does
    // not depend on how the board plays.
    gm->setLastScoreAchieved(gm->getScoreForStars(10, 0) + 10);
    win->showTheWindow();
    runSeconds(3);
    tap(buttonOf(win, LayerWinWindow::kClose));
    // The window leaves, the map fades in and celebrates, then the question drops in.
    runSeconds(LevelEndWindow::kLeaveDelay + 0.1);
    ASSERT_EQ(gm->getCurrentScene(), GameManager::kSceneMap);
    ASSERT_NE(LayerAskToRate::pInstance, nullptr);
    // The map has been up for about 0.1 s at most, so the window exists but must still be waiting
    // for kAskDelay.
    EXPECT_FALSE(dropped(LayerAskToRate::pInstance));
    runSeconds(LayerMapWorld::kAskDelay + 0.8);
    EXPECT_TRUE(dropped(LayerAskToRate::pInstance));
    EXPECT_FALSE(dropped(LayerAskToConnect::pInstance));
    EXPECT_EQ(findLayer<LayerAskToRate>(), LayerAskToRate::pInstance);
}

TEST_F(AskWindowsTest, RatingPaysFiftyFiveCoinsOnceBeforeTheStorePageAndTheFlagIsSaved) {
    openMap(11);
    me->earnedCoins = 20;
    // The spent coins are set apart from zero to show that the reward goes onto the earned total:
    // 20 + 55 = 75, whatever has been used.
    me->usedCoins = 5;
    LayerAskToRate* ask = LayerAskToRate::pInstance;
    ask->showTheWindow(0);
    runSeconds(1);
    EXPECT_NE(ask->getMessageLabel()->getString().find("get 55 coins for free!"), std::string::npos);
    tap(ask->getButton(LayerAskToRate::kRate));
    EXPECT_FALSE(ask->isWindowShown());
    EXPECT_TRUE(me->hasRated);
    EXPECT_EQ(me->earnedCoins, 75);
    // The store page opened once, with the coins already paid.
    EXPECT_EQ(host.ratings, 1);
    // The host notes the player's coins at the moment the store page is requested. A single entry
    // of 75 proves that the payment came before the request; 20 would mean it came after.
    EXPECT_EQ(host.coinsWhenRated, std::vector<int>{75});
    // The default is false, so a key that was never written fails the check. The "-1" at its end
    // is the id of a player who has not connected.
    EXPECT_TRUE(store()->getBoolForKey("KEY_HAS_RATED_PLAYER-1", false));
    EXPECT_EQ(storedCoins("-1"), 75);

    // Rating again opens the store page but pays nothing more.
    runSeconds(1);
    // The window is shown directly, since the map itself no longer asks a player who has rated.
    // This is the way to reach the button a second time and see that hasRated blocks another
    // payment.
    ask->showTheWindow(0);
    runSeconds(1);
    tap(ask->getButton(LayerAskToRate::kRate));
    EXPECT_EQ(host.ratings, 2);
    EXPECT_EQ(me->earnedCoins, 75);
    EXPECT_EQ(storedCoins("-1"), 75);

    // A later rating level does not ask a player who has rated; after a restart neither.
    gm->resetForTests();
    gm->loadLocalData();
    // The player is fetched again after the reload, so the checks below read what came back from
    // the store and not the object from before the reset.
    me = gm->getMainUser();
    EXPECT_TRUE(me->hasRated);
    EXPECT_EQ(me->earnedCoins, 75);
    LayerMapWorld* map = openMap(23);
    // Level 22 is a rating level and this counts as a first win, so the stored flag is the one
    // thing that keeps the window away.
    map->popUpStars(22, true);
    runSeconds(LayerMapWorld::kAskDelay + 0.8);
    EXPECT_FALSE(LayerAskToRate::pInstance->isWindowShown());
}

TEST_F(AskWindowsTest, NoCloseAndTheBackKeyOnlyClose) {
    openMap(11);
    me->earnedCoins = 20;
    // Button ids, and 0 for the back key.
    for (bool rateWindow : {true, false}) {
        for (int id : {1, 3, 0}) {
            SCOPED_TRACE(std::string(rateWindow ? "rate" : "connect") + " button " + std::to_string(id));
            SmallWindow* ask = rateWindow ? static_cast<SmallWindow*>(LayerAskToRate::pInstance)
                                          : static_cast<SmallWindow*>(LayerAskToConnect::pInstance);
            // The log is emptied in every round, so the check for an empty log further down covers
            // this button alone.
            platform::HostBridge::getInstance()->clearCallLog();
            ask->showTheWindow(0);
            runSeconds(1);
            ASSERT_TRUE(ask->isWindowShown());
            if (id == 0)
                platform::Director::getInstance()->getEventDispatcher()->keyReleased(platform::KeyCode::Back);
            else
                tap(ask->getButton(id));
            runSeconds(1);
            EXPECT_FALSE(ask->isWindowShown());
            EXPECT_EQ(me->earnedCoins, 20);
            EXPECT_FALSE(me->hasRated);
            EXPECT_FALSE(gm->getIsGameSocial());
            EXPECT_FALSE(LayerFacebook::pInstance->isWindowShown());
            // An empty log rules out any call to the host, be it the store page or a connection,
            // and not just the ones this test knows by name.
            EXPECT_TRUE(platform::HostBridge::getInstance()->getCallLog().empty());
            // The map behind is still there.
            EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneMap);
            // The back key has to stop at the window: neither the map behind it nor the game may
            // take the same key press as a wish to leave.
            EXPECT_FALSE(platform::Director::getInstance()->isEnded());
        }
    }
}

TEST_F(AskWindowsTest, ConnectSyncsAndOkRebuildsTheMapWithTheFriendsAtTheirLevels) {
    host.account.progress.earnedCoins = 0; // a new account: the first connection pays 55 coins
    // Each friend has an id, a name, a highest level and the scores. Bea and Dan share level 5 so
    // that their pictures have to make room for each other; Cal stands alone on 12.
    host.friends = {{"100201", "Bea", 5, {1200, 900}}, {"100202", "Cal", 12, {3000}}, {"100203", "Dan", 5, {}}};
    me->earnedCoins = 12;
    LayerMapWorld* map = openMap(9);
    map->popUpStars(8, true);
    runSeconds(LayerMapWorld::kAskDelay + 0.8);
    LayerAskToConnect* ask = LayerAskToConnect::pInstance;
    ASSERT_TRUE(dropped(ask));
    EXPECT_NE(ask->getMessageLabel()->getString().find("get 55 coins for free!"), std::string::npos);
    tap(ask->getButton(LayerAskToConnect::kConnect));
    EXPECT_FALSE(ask->isWindowShown());
    LayerFacebook* facebook = LayerFacebook::pInstance;
    ASSERT_NE(facebook, nullptr);
    EXPECT_TRUE(facebook->isWindowShown());
    EXPECT_EQ(FakeSocialHost::callsOf("requestMainUserInfo"), 1);
    // The host answers within a second; the first check, 1.5 s in, finds the sync done.
    runSeconds(LayerFacebook::kCheckInterval + 1);
    EXPECT_TRUE(gm->getIsGameSocial());
    EXPECT_EQ(me->getID(), "471108");
    EXPECT_EQ(me->getMaxLevelReached(), 9);
    // The reward for a first connection is added to the coins the device already had: 12 + 55 =
    // 67.
    EXPECT_EQ(me->earnedCoins, 12 + 55);
    // The device knew more than the network, so the merged record went up.
    ASSERT_EQ(host.uploads.size(), 1u);
    EXPECT_EQ(host.uploads[0][1], "9");
    EXPECT_EQ(gm->getFriendsList().size(), 3u);
    EXPECT_TRUE(store()->getBoolForKey("KEY_GAME_IS_SOCIAL", false));
    // The map stays as it was until OK.
    EXPECT_EQ(gm->getMapWorld(), map);
    GameButton* ok = facebook->getButton(LayerFacebook::kOk);
    ASSERT_TRUE(ok->isVisible());
    tap(ok);
    runSeconds(1.5);
    LayerMapWorld* fresh = gm->getMapWorld();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, map);
    EXPECT_NE(platform::log::captured().find("____  LayerAskToConnect::onFacebookDone  state=2"), std::string::npos);
    // The friends' pictures stand above their levels: two fanned out on level 6, one on level 13.
    SocialManager* social = SocialManager::getInstance();
    struct Expect {
        const char* id;
        int level;
    };
    // The levels are indices again, so 5 and 12 are the levels 6 and 13 of the comment above.
    for (const Expect& e : {Expect{"100201", 5}, Expect{"100202", 12}, Expect{"100203", 5}}) {
        SCOPED_TRACE(e.id);
        const std::vector<platform::Sprite*> pictures = spritesOf(fresh->getMapContent(), social->getLocalPicturePath(e.id));
        ASSERT_EQ(pictures.size(), 1u);
        // The distance is measured from the level's marker. A positive y with the anchor at the
        // bottom centre means that the picture's foot is above the marker, and the 80 points keep
        // it close enough to belong to that level.
        const platform::Vec2 d = pictures[0]->getPosition() - fresh->getLevelPosition(e.level);
        EXPECT_GT(d.y, 0.f);
        EXPECT_LT(d.length(), 80.f);
        EXPECT_EQ(pictures[0]->getAnchorPoint(), platform::Vec2(0.5f, 0));
    }
    const float x1 = spritesOf(fresh->getMapContent(), social->getLocalPicturePath("100201"))[0]->getPositionX();
    const float x3 = spritesOf(fresh->getMapContent(), social->getLocalPicturePath("100203"))[0]->getPositionX();
    // The two pictures lie evenly to both sides of the marker, so their x values add up to twice
    // its own: with a marker at 200, pictures at 185 and 215 give 400. Bea, first in the list, is
    // on the left.
    EXPECT_NEAR(x1 + x3, 2 * fresh->getLevelPosition(5).x, 0.5f);
    EXPECT_LT(x1, x3);
    // The main user now shows the network's picture, not the unconnected one.
    EXPECT_EQ(spritesOf(fresh->getMapContent(), "social/main_user.png").size(), 0u);
    EXPECT_EQ(spritesOf(fresh->getMapContent(), social->getLocalPicturePath("471108")).size(), 1u);
    // The camera travels to the user's level.
    runSeconds(3.5);
    // The map content scrolls, so the level's place has to be turned into screen coordinates
    // before it can be compared with the screen height.
    const platform::Vec2 spot = fresh->getMapContent()->convertToWorldSpace(fresh->getLevelPosition(9));
    EXPECT_GT(spot.y, 0.2f * screenHeight());
    EXPECT_LT(spot.y, 0.8f * screenHeight());
}

TEST_F(AskWindowsTest, ConnectWhileAlreadyConnectedOnlyClosesTheWindow) {
    openMap(9);
    connectNow();
    LayerAskToConnect* ask = LayerAskToConnect::pInstance;
    ask->showTheWindow(0);
    runSeconds(1);
    tap(ask->getButton(LayerAskToConnect::kConnect));
    runSeconds(2);
    EXPECT_FALSE(ask->isWindowShown());
    EXPECT_FALSE(LayerFacebook::pInstance->isWindowShown());
    EXPECT_EQ(FakeSocialHost::callsOf("requestMainUserInfo"), 0);
}

TEST_F(AskWindowsTest, AFailedConnectionFromTheAskWindowLeavesTheMapAndTheProgressAlone) {
    host.answers = false;
    LayerMapWorld* map = openMap(9);
    me->setScoreForLevel(3, 4500);
    LayerAskToConnect::pInstance->showTheWindow(0);
    runSeconds(1);
    tap(LayerAskToConnect::pInstance->getButton(LayerAskToConnect::kConnect));
    // Eight checks pass without an answer, after which the window offers Retry; the extra half
    // second lets the last check happen first.
    runSeconds(8 * LayerFacebook::kCheckInterval + 0.5);
    LayerFacebook* facebook = LayerFacebook::pInstance;
    EXPECT_TRUE(facebook->getButton(LayerFacebook::kRetry)->isVisible());
    EXPECT_FALSE(gm->getIsGameSocial());
    tap(facebook->getButton(LayerFacebook::kClose));
    runSeconds(1.5);
    // The same map object remains because closing after a failure rebuilds nothing, unlike OK
    // after a finished sync. The player also keeps the unconnected id "-1".
    EXPECT_EQ(gm->getMapWorld(), map);
    EXPECT_EQ(me->getID(), "-1");
    EXPECT_EQ(me->getScoreForLevel(3), 4500);
    EXPECT_EQ(me->getMaxLevelReached(), 9);
}

} // namespace
