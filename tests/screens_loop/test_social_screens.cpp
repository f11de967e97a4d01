// The social questions as a player sees them: ask to rate, ask to connect, disconnect.
#include "ScreensFixture.h"
#include "bridges/SocialManager.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "platform/core/EventDispatcher.h"
#include "menus/LayerAskToConnect.h"
#include "menus/LayerAskToRate.h"
#include "menus/LayerDisconnect.h"
#include "menus/LayerFacebook.h"

namespace {

struct SocialScreens : ScreensTest {
    // A plain backdrop scene on which the windows are judged.
    platform::Scene* backdrop() {
        GameManager::getInstance()->loadLocalData();
        platform::Scene* scene = platform::Scene::create();
        platform::Director::getInstance()->runWithScene(scene);
        scene->addChild(platform::LayerColor::create(platform::Color4B(30, 70, 120, 255)), 0);
        return scene;
    }
};

// The three windows share one scene and are shown in turn, the last one being closed before the
// next opens. Each wait covers both the closing and the opening, so a picture should hold a single
// window.
TEST_F(SocialScreens, AskToRateAskToConnectAndDisconnect) {
    platform::Scene* scene = backdrop();
    LayerAskToRate* rate = LayerAskToRate::create();
    LayerAskToConnect* connect = LayerAskToConnect::create();
    LayerDisconnect* disconnect = LayerDisconnect::create(nullptr);
    ASSERT_TRUE(rate && connect && disconnect);
    scene->addChild(rate, 90);
    scene->addChild(connect, 100);
    // This window has the lowest z-order of the three, so the other two would be drawn over it if
    // they were still showing.
    scene->addChild(disconnect, 60);
    rate->showTheWindow(0);
    advance(1.5f);
    expectScreen("ask_to_rate");
    rate->closeWindow();
    connect->showTheWindow(0);
    advance(1.5f);
    expectScreen("ask_to_connect");
    connect->closeWindow();
    disconnect->showTheWindow();
    advance(2.f);
    expectScreen("disconnect");
}

} // namespace

namespace {

// The level map and its play window of a connected player with two friends.
struct ConnectedScreens : ScreensTest {
    void SetUp() override {
        // The base SetUp goes first because it resets the game manager and the store; run later,
        // it would undo the data loaded here.
        ScreensTest::SetUp();
        GameManager* gm = GameManager::getInstance();
        gm->loadLocalData();
        Player user;
        user.copyDataFrom(gm->getMainUser());
        user.setID("471108");
        user.setPlayerName("Ann", "Lee");
        user.setMaxLevelReached(12);
        // The star argument cycles through 0, 1 and 2, so the twelve levels use each value four
        // times. Level 10 gets the score for 1.
        for (int level = 0; level < 12; ++level) user.setScoreForLevel(level, gm->getScoreForStars(level, level % 3));
        struct Friend {
            const char* id;
            const char* name;
            int level, score;
            uint32_t colour;
        };
        // The players are owned here and are destroyed when SetUp returns; the raw pointers in
        // list are good just for the updatePlayersInfo call below.
        std::vector<std::unique_ptr<Player>> friends;
        for (const Friend& f : {Friend{"100201", "Bea", 11, 0, 0x3366ddffu}, Friend{"100202", "Cal", 12, 0, 0x22aa55ffu},
                                Friend{"100203", "Dominique-Alexandra", 11, 0, 0xdd8822ffu}}) {
            auto p = std::make_unique<Player>();
            p->setID(f.id);
            p->setPlayerName(f.name, "X");
            p->setMaxLevelReached(f.level);
            // The two friends on level 11 get 300 more than the level 10 score for 1, and the
            // friend on level 12 gets 600 more. The user holds exactly that base score, so the
            // leaderboard has a tie and three scores above the user's.
            p->setScoreForLevel(10, gm->getScoreForStars(10, 1) + 300 * (f.level - 10));
            platform::Image(100, 100, f.colour).savePng(SocialManager::getInstance()->getLocalPicturePath(f.id));
            friends.push_back(std::move(p));
        }
        platform::Image(100, 100, 0xcc44aaffu).savePng(SocialManager::getInstance()->getLocalPicturePath("471108"));
        std::vector<Player*> list;
        for (auto& f : friends) list.push_back(f.get());
        gm->updatePlayersInfo(&user, list);
        gm->setIsGameSocial(true);
    }
    // Drags the first finger up from a point by a distance, one frame a step.
    static void dragUp(float x, float y, float distance) {
        platform::EventDispatcher* input = platform::Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, {x, y});
        for (int i = 1; i <= 20; ++i) {
            // A distance of 500 moves the finger 25 units a frame. Step 20 lands on the end point,
            // so touchEnded brings no extra jump.
            input->touchMoved(0, {x, y + distance * float(i) / 20});
            platform::Director::getInstance()->mainLoop(1.f / 60, false);
        }
        input->touchEnded(0, {x, y + distance});
    }
};

TEST_F(ConnectedScreens, FriendsOnTheMapAndInThePlayWindowsLeaderboard) {
    GameManager* gm = GameManager::getInstance();
    gm->runScene(GameManager::kSceneMap);
    LayerMapWorld* map = gm->getMapWorld();
    map->moveToLevel(0, 11, 1);
    map->popUpStars(-1, false);
    // Seeded again after the map is opened, so the 4 s of animation start from a known point
    // however many values the opening used.
    platform::Random::cosmetic().seed(11);
    advance(4.f);
    expectScreen("map_friends");
    // Level 10 is the one on which the fixture gave the friends their scores.
    gm->getPlayWindow()->setLevelNumber(10);
    gm->getPlayWindow()->showTheWindow(0);
    advance(1.5f);
    // The finger travels from y 250 to 750 in 20 frames; the 3 s that follow let the movement die
    // down before the picture.
    dragUp(150, 250, 500);
    advance(3.f);
    expectScreen("play_window_friends");
}

} // namespace

namespace {

struct ConnectionScreens : SocialScreens {
    void TearDown() override {
        // The social manager is reset first, while the rest of the fixture is still in place.
        SocialManager::getInstance()->resetForTests();
        SocialScreens::TearDown();
    }
};

TEST_F(ConnectionScreens, TheConnectionWindowAfterASuccess) {
    platform::Scene* scene = backdrop();
    LayerFacebook* facebook = LayerFacebook::create();
    ASSERT_NE(facebook, nullptr);
    scene->addChild(facebook, 50);
    // The empty fetcher keeps the test from downloading pictures, and is installed before any
    // reply can ask for one.
    SocialManager::getInstance()->setPictureFetcher([](const std::string&, const std::string&) {});
    facebook->startSyncing([](int) {});
    SocialManager* social = SocialManager::getInstance();
    // The replies are made by direct calls, after startSyncing, so the window is already waiting
    // for them.
    social->onMainUserInfoRetrieved("471108", "Ann", "Lee", "-1", "-1", 3, false, 20, 0, 5, 5, 0, "-1");
    social->onFriendsInfoRetrieved("-99", "", "", "", "", 0);
    // One whole check interval and a second more give the window time to notice the result and
    // change.
    advance(LayerFacebook::kCheckInterval + 1.f);
    expectScreen("social_connected");
}

} // namespace
