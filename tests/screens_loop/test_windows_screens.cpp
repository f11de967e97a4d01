// The end-of-level windows as a player sees them.
#include "ScreensFixture.h"
#include "map/LayerLives.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "map/Zoomable.h"
#include "bridges/SocialManager.h"
#include "menus/LayerFacebook.h"
#include "menus/LayerNoMoreCoins.h"
#include "menus/LayerNoMoreLevel.h"
#include "menus/LayerInviteFriends.h"
#include "menus/LayerSignIn.h"
#include "ui/TextField.h"
#include "scene/GameScene.h"
#include "scene/LayerGameButtons.h"
#include "scene/LayerLoseWindow.h"
#include "scene/LayerSpecialButtons.h"
#include "scene/LayerWinWindow.h"

namespace {

struct WindowScreens : ScreensTest {
    // A game screen on a level, with the user having reached a given level.
    void startLevel(int level, int unlocked) {
        GameManager* gm = GameManager::getInstance();
        gm->loadLocalData();
        // The level reached and the active level are set before runScene, so that the game screen
        // is built with them.
        gm->getMainUser()->setMaxLevelReached(unlocked);
        gm->setActiveLevel(level);
        gm->runScene(GameManager::kSceneGame);
        // The lookups below go through the running scene, so frames must pass for the new scene to
        // take over first.
        advance(1.5f);
        // The windows are judged over a plain backdrop, so that changes to the board's looks do
        // not move their references.
        platform::Scene* running = platform::Director::getInstance()->getRunningScene();
        layerOf<GameScene>()->setVisible(false);
        layerOf<LayerSpecialButtons>()->setVisible(false);
        layerOf<LayerGameButtons>()->setVisible(false);
        running->addChild(platform::LayerColor::create(platform::Color4B(30, 70, 120, 255)), 0);
        // The board's start draws a varying number of cosmetic random values: restart the stream.
        platform::Random::cosmetic().seed(11);
    }
    // Goes through the direct children of the running scene and returns the first that is a T or
    // derives from it, or null when there is none. Deeper nodes are not searched. Callers use the
    // result unchecked, so T must be a layer that the scene really holds.
    template <class T> static T* layerOf() {
        for (platform::Node* n : platform::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
};

TEST_F(WindowScreens, WinWindowWithTwoStars) {
    startLevel(12, 12);
    GameManager* gm = GameManager::getInstance();
    // The score lies 130 above the mark for argument 1, clear of the boundary. It is stored before
    // the window opens, since the window is shown without being passed a score.
    gm->setLastScoreAchieved(gm->getScoreForStars(12, 1) + 130);
    layerOf<LayerWinWindow>()->showTheWindow();
    advance(3.5f);
    expectScreen("win_two_stars");
}

// One defeat is pictured twice on the same clock: the banner 1.5 s after EndGameWithLose and the
// window at 5 s.
TEST_F(WindowScreens, LoseBannerMidFlightAndTheWindow) {
    startLevel(14, 20);
    GameManager::getInstance()->setAchievedGoals(1);
    GameManager::getInstance()->getGameScenePointer()->EndGameWithLose();
    advance(1.5f);
    expectScreen("lose_banner");
    advance(3.5f);
    expectScreen("lose_window");
}

TEST_F(WindowScreens, NoticeWindows) {
    startLevel(3, 3);
    ASSERT_NE(LayerNoMoreCoins::pInstance, nullptr);
    LayerNoMoreCoins::pInstance->showTheWindow(0);
    advance(1.5f);
    expectScreen("no_more_coins");
    LayerNoMoreCoins::pInstance->closeWindow();
    LayerNoMoreLevel* noMoreLevel = LayerNoMoreLevel::create();
    // The game scene already brings a LayerNoMoreCoins, but this window is created by the test and
    // has to be added to the scene by hand.
    platform::Director::getInstance()->getRunningScene()->addChild(noMoreLevel, 35);
    noMoreLevel->showTheWindow(0);
    advance(1.5f);
    expectScreen("no_more_level");
}

TEST_F(WindowScreens, ConnectionWindowWhileConnectingAndAfterAFailure) {
    startLevel(3, 3);
    LayerFacebook* facebook = LayerFacebook::create();
    ASSERT_NE(facebook, nullptr);
    platform::Director::getInstance()->getRunningScene()->addChild(facebook, 400);
    // With no reply yet, the window stays in its connecting state for the first picture. The later
    // call to onMainUserInfoRetrieved with id "-1" plays the failed reply.
    facebook->startSyncing([](int) {});
    advance(1.f);
    expectScreen("social_connecting");
    SocialManager::getInstance()->onMainUserInfoRetrieved("-1", "", "", "", "", 0, false, 0, 0, 0, 0, 0, "");
    advance(1.5f);
    expectScreen("social_failed");
}

TEST_F(WindowScreens, SignInWindowWithTypedFieldsAndAnError) {
    startLevel(3, 3);
    LayerSignIn* signIn = LayerSignIn::create();
    ASSERT_NE(signIn, nullptr);
    platform::Director::getInstance()->getRunningScene()->addChild(signIn, 400);
    signIn->showTheWindow([] {});
    platform::EventDispatcher* keys = platform::Director::getInstance()->getEventDispatcher();
    // textInput names no field and reaches the focused one, so focusField has to come before each
    // piece of typing.
    signIn->focusField(LayerSignIn::kName);
    keys->textInput("Annabel Lee");
    signIn->focusField(LayerSignIn::kPassword);
    keys->textInput("sea kingdom");
    advance(1.5f);
    expectScreen("sign_in");
    // A password too short for the service is refused on the window itself.
    signIn->getField(LayerSignIn::kPassword)->setText("short");
    // The direct setText has replaced the eleven typed characters with five, while the name stays
    // filled in, so the password is what gets refused.
    signIn->submit(false);
    advance(0.5f);
    expectScreen("sign_in_error");
    // Text editing is a state of the dispatcher, not of the window, so the test switches it off
    // before it ends.
    keys->setTextEditing(false);
}

TEST_F(WindowScreens, InviteWindowWithTheCodeToShare) {
    startLevel(3, 3);
    LayerInviteFriends* invite = LayerInviteFriends::create();
    ASSERT_NE(invite, nullptr);
    platform::Director::getInstance()->getRunningScene()->addChild(invite, 400);
    invite->showTheWindow(false);
    invite->showCode("K7Q2M9XW4PLA");
    // The test focuses no field here; the text depends on the window having focused its own field
    // when it opened.
    platform::Director::getInstance()->getEventDispatcher()->textInput("B3XT");
    advance(1.5f);
    expectScreen("invite_friends");
    platform::Director::getInstance()->getEventDispatcher()->setTextEditing(false);
}

} // namespace

namespace {

// The level map as the main menu's Play shows it, with the user on level 13.
struct MapScreens : ScreensTest {
    // Levels count from zero: with unlocked = 12, levels 0 to 11 get scores and the map moves to
    // index 12, which the player knows as level 13. The scores are stored before runScene so that
    // the map opens with them.
    LayerMapWorld* openMap(int unlocked) {
        GameManager* gm = GameManager::getInstance();
        gm->loadLocalData();
        Player* me = gm->getMainUser();
        me->setMaxLevelReached(unlocked);
        for (int level = 0; level < unlocked; ++level) me->setScoreForLevel(level, gm->getScoreForStars(level, level % 3));
        gm->runScene(GameManager::kSceneMap);
        LayerMapWorld* map = gm->getMapWorld();
        map->moveToLevel(0, unlocked, 1);
        map->popUpStars(-1, false);
        // Opening the map may draw a varying number of cosmetic values, so the stream restarts
        // just before the frames that lead to the picture.
        platform::Random::cosmetic().seed(11);
        advance(4.f);
        return map;
    }
};

TEST_F(MapScreens, AtTheStartScaleAndFullyZoomedOut) {
    LayerMapWorld* map = openMap(12);
    expectScreen("map_start_scale");
    // The point (270, 480) is the middle of the 540 x 960 view. Half a second of frames after each
    // request lets the zoom play out, and six requests are enough to reach the limit, which the
    // check below expects to within 0.001.
    for (int i = 0; i < 6; ++i) {
        map->getZoomable()->zoomAround(platform::Vec2(270, 480), 0.5f);
        advance(0.5f);
    }
    advance(2.f);
    EXPECT_NEAR(map->getZoomable()->getScaleX(), map->getZoomable()->getMinScale(), 1e-3);
    expectScreen("map_zoomed_out");
}

TEST_F(MapScreens, PlayAndLivesWindows) {
    openMap(12);
    GameManager* gm = GameManager::getInstance();
    gm->getPlayWindow()->setLevelNumber(12);
    gm->getPlayWindow()->showTheWindow(0);
    advance(1.5f);
    expectScreen("play_window");
    gm->getPlayWindow()->closeWindow();
    gm->getMainUser()->activeLives = 2;
    // This is 600 before the fixture's fixed time of 800000000, so the waiting time on the window
    // is the same on each run. It is set with the lives before the window is shown.
    gm->getMainUser()->setLastTimeLifeObtained(800000000.0 - 600);
    for (platform::Node* n : platform::Director::getInstance()->getRunningScene()->getChildren())
        if (auto* lives = dynamic_cast<LayerLives*>(n)) lives->showTheWindow();
    advance(1.5f);
    expectScreen("lives_window");
}

} // namespace
