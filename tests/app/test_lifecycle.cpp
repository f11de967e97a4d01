// Start-up, scene changes with their music, the background and foreground events, the ads ticker
// and the entry points the host calls.
#include <cstdlib>
#include <set>

#include "AppTestSupport.h"
#include "app/AppDelegate.h"
#include "app/GameManager.h"
#include "board/GameKernel.h"
#include "bridges/AdsManager.h"
#include "bridges/NativeExports.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/core/Renderer.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/HostBridge.h"

namespace {

using LifecycleTest = AppFixture;
using AdsTest = AppFixture;
using ExportsTest = AppFixture;

// Runs the application layer inside the test process and checks what it leaves in the director,
// the audio record, the store and the host bridge. Tests step frames to move scenes and music
// along, and add to `now` to move the game clock that lives and the ads ticker count by. Many of
// the objects are process-wide singletons, so tests first put the values they depend on in place,
// and some undo their changes at the end. Host entry points are called both by name through the
// bridge and directly as C functions.
constexpr double kEps = 1e-4;

platform::Director* director() { return platform::Director::getInstance(); }
GameManager* gm() { return GameManager::getInstance(); }

// Class names in JNI form, with slashes. Bridge calls pass one of them with a method name and a
// JNI signature; "(II)V" takes two ints and returns nothing.
const char* const kActivity = "com/zentoro/fizzlemoorgame/AppActivity";
const char* const kAds = "com/zentoro/social/JavaAdsManager";
const char* const kSocial = "com/zentoro/social/JavaSocialManager";

TEST_F(LifecycleTest, LaunchShowsTheFirstSceneWithoutAFade) {
    // The stats, the interval and the active level get values that differ from the expected ones,
    // so the checks below show that launching replaces them: 0.5 s becomes 1/60 s and level 9
    // becomes 0.
    director()->setDisplayStats(true);
    director()->setAnimationInterval(0.5);
    gm()->setActiveLevel(9);
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(gm()->getActiveLevel(), 0);
    ASSERT_NE(director()->getRunningScene(), nullptr);
    EXPECT_FALSE(director()->isInTransition());
    runFrames(1);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(SoundManager::getInstance()->getParent(), director()->getRunningScene());
    // The loading step ran: the main user exists.
    ASSERT_NE(gm()->getMainUser(), nullptr);
    EXPECT_EQ(gm()->getMainUser()->getID(), "-1");
    EXPECT_EQ(gm()->getCurrentScene(), GameManager::kSceneSplash);
    // This test does not call registerNativeExports itself, so the launch has to have registered
    // these methods.
    platform::HostBridge* bridge = platform::HostBridge::getInstance();
    EXPECT_TRUE(bridge->hasMethod(kActivity, "resumeMusicNative", "()V"));
    EXPECT_TRUE(bridge->hasMethod(kAds, "nativeOnAdsShown", "(II)V"));
    EXPECT_TRUE(bridge->hasMethod(kSocial, "nativeGetString", "(I)Ljava/lang/String;"));
    EXPECT_TRUE(bridge->hasMethod(kSocial, "nativeCallbackPostOnFacebook", "(I)V"));
}

TEST_F(LifecycleTest, LaterSceneChangesFadeForOneSecondAndCarryTheSoundManager) {
    gm()->runScene(GameManager::kSceneSplash);
    // Kept for comparison only. The pointer is not followed after the change, when the old scene
    // may be gone.
    platform::Scene* first = director()->getRunningScene();
    runFrames(3);
    gm()->runScene(GameManager::kSceneMainMenu);
    runFrames(1);
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_NE(director()->getRunningScene(), first);
    // The sound manager is a node with a single parent. It has to hang on the new scene while the
    // fade is still running, or it would go away with the old one.
    EXPECT_EQ(SoundManager::getInstance()->getParent(), director()->getRunningScene());
    EXPECT_TRUE(SoundManager::getInstance()->isRunning());
    // At 60 frames a second the fade takes 60 frames: 1 + 50 = 51 are still inside it, and 12 more
    // make 63, past its end.
    runFrames(50);
    EXPECT_TRUE(director()->isInTransition());
    runFrames(12);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(gm()->getCurrentScene(), GameManager::kSceneMainMenu);
}

TEST_F(LifecycleTest, MusicFollowsTheSceneChanges) {
    struct Case {
        const char* name;
        std::vector<int> before; // scenes shown before the change
        int next;
        // True when the change must start the main theme exactly once, false when it must start no
        // track.
        bool startsMain;
        // True when the volume is first stepped down, which delays the start of the theme.
        bool fades;
    };
    const Case cases[] = {
        {"first arrival at the main menu", {0}, 1, true, false},
        {"main menu to the map keeps the theme", {0, 1}, 2, false, false},
        {"back from a level to the map", {0, 1, 3}, 2, true, true},
        {"map to a level leaves the music to the level", {0, 1, 2}, 3, false, false},
        {"menu straight into a level", {0, 1}, 3, false, false},
        {"map back to the main menu", {0, 1, 2}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // googletest sets the fixture up once per test, not once per case. Doing it by hand gives
        // each case a clean state, and the last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        for (int id : c.before) {
            gm()->runScene(id);
            // 2.5 s outlasts both the one-second scene fade and the 1.91 s a delayed theme needs,
            // so nothing from this step is still pending when the next scene comes.
            runSeconds(2.5);
        }
        // Drops the calls made on the way to the starting scene, so that only those caused by the
        // change under test are counted.
        audio->clear();
        const double t0 = director()->getScheduler()->getTime();
        gm()->runScene(c.next);
        runSeconds(2.5);
        const auto plays = audio->callsOf("playMusic");
        if (c.startsMain) {
            ASSERT_EQ(plays.size(), 1u);
            EXPECT_EQ(plays[0].path, "Musics/main.mp3");
            // The theme is due 0.01 s after the change, or 1.91 s after it when the volume is
            // stepped down first. It can start only on a frame, hence the tolerance of one frame.
            EXPECT_NEAR(plays[0].time - t0, c.fades ? 1.91 : 0.01, 1.0 / 60 + kEps);
        } else {
            // The scene change itself leaves the music alone (a level picks its own track).
            EXPECT_TRUE(plays.empty());
        }
        const auto volumes = audio->callsOf("volume");
        if (c.fades) {
            // The volume falls by a quarter at a time, 0.2 s apart. Only the first three steps are
            // checked; more calls may follow them.
            ASSERT_GE(volumes.size(), 3u);
            EXPECT_FLOAT_EQ(volumes[0].value, 0.75f);
            EXPECT_FLOAT_EQ(volumes[1].value, 0.5f);
            EXPECT_FLOAT_EQ(volumes[2].value, 0.25f);
            EXPECT_NEAR(volumes[1].time - volumes[0].time, 0.2, kEps);
        } else {
            // Volume calls are allowed here as long as they set full volume, and having none
            // passes too.
            for (const AudioCall& v : volumes) EXPECT_FLOAT_EQ(v.value, 1.f);
        }
        EXPECT_EQ(gm()->getCurrentScene(), c.next);
    }
}

TEST_F(LifecycleTest, BackgroundSavesAndStopsAndForegroundWaitsForTheHostToResumeMusic) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    runSeconds(1);
    gm()->getMainUser()->setMaxLevelReached(6);
    // The ticker is set to 0 and starts counting at the present `now`, so the 100 s added next are
    // the whole count the save must hold.
    AdsManager::getInstance()->setAppTickerCount(0);
    AdsManager::getInstance()->onAppResume();
    now += 100;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(audio->callsOf("pauseMusic").size(), 1u);
    // Drops the open store, so the values below are read back from the file and not from memory.
    platform::KeyValueStore::resetInstance();
    EXPECT_EQ(store()->getStringForKey("KEY_PLAYER_IDS"), "-1*");
    EXPECT_EQ(store()->getIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1"), 6);
    EXPECT_NEAR(store()->getDoubleForKey("KEY_TICKER_COUNTS"), 100, 1e-6);

    now += 5000; // away
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(audio->callsOf("resumeMusic").empty());
    now += 60;
    // 100 s before the background plus 60 s after the return make 160. The 5000 s away are left
    // out because the ticker was stopped in between.
    EXPECT_NEAR(AdsManager::getInstance()->getAppTickerCount(), 160, 1e-6);

    // Returning to the foreground leaves the music paused; it is the host's call that resumes it.
    // The call is made by name and then directly, and each adds one resumeMusic.
    platform::HostBridge::getInstance()->callStaticMethod(kActivity, "resumeMusicNative", "()V");
    EXPECT_EQ(audio->callsOf("resumeMusic").size(), 1u);
    Java_com_zentoro_fizzlemoorgame_AppActivity_resumeMusicNative(nullptr, nullptr);
    EXPECT_EQ(audio->callsOf("resumeMusic").size(), 2u);
}

TEST_F(LifecycleTest, ClockSeamDrivesLifeRegenerationOfTheLoadedUser) {
    gm()->loadLocalData();
    Player* me = gm()->getMainUser();
    me->onPlayPressed();
    // The loaded user has 5 lives, so spending one starts a full period of 1800 s, shown as 30:00.
    EXPECT_EQ(me->activeLives, 4);
    EXPECT_EQ(me->getStringTimeRemainedNextLive(), "30:00");
    // 1799 of the 1800 s leave one second. Nothing here calls updateLives, so it is asking for the
    // text that adds the life once the period is over; the empty text means the stock is full
    // again.
    now += 1799;
    EXPECT_EQ(me->getStringTimeRemainedNextLive(), "00:01");
    now += 1;
    EXPECT_EQ(me->getStringTimeRemainedNextLive(), "");
    EXPECT_EQ(me->activeLives, 5);
}

TEST_F(LifecycleTest, TheRunsOwnSeedDecidesTheLevelStartAndNoSeedTakesAFreshOne) {
    GameManager::setSceneLayersForTests(true);
    // A seed left from before the launch. The run's own 4242 must win over it, and the unseeded
    // run must not fall back to it.
    GameKernel::setSeed(5);
    platform::RunOptions seeded;
    seeded.level = 3;
    seeded.hasSeed = true;
    seeded.seed = 4242;
    AppDelegate first(seeded);
    ASSERT_TRUE(first.applicationDidFinishLaunching());
    runFrames(2);
    EXPECT_EQ(gm()->getCurrentScene(), GameManager::kSceneGame);
    EXPECT_EQ(GameKernel::getLastSeed(), 4242u);

    platform::RunOptions unseeded;
    unseeded.level = 3;
    AppDelegate second(unseeded);
    ASSERT_TRUE(second.applicationDidFinishLaunching());
    runFrames(2);
    // A fresh seed is not known beforehand, so the test can only name the values it must not be.
    EXPECT_NE(GameKernel::getLastSeed(), 4242u) << "a run without --seed keeps no earlier seed";
    EXPECT_NE(GameKernel::getLastSeed(), 5u);
    // The seed is static and would outlive this test, so it is cleared for the tests that follow.
    GameKernel::setSeed(std::nullopt);
}

TEST_F(AdsTest, TickerCases) {
    AdsManager* ads = AdsManager::getInstance();
    struct Step {
        double advance; // game-clock seconds passing before the call
        enum { Stop, Resume, Read } call;
    };
    struct Case {
        const char* name;
        double start;
        std::vector<Step> steps;
        double expected;
    };
    // In the second case the count is 10 + 20 = 30 at the stop, the 5000 s away are skipped, and
    // 15 more make 45. In the last one 100 - 400 = -300 is below zero at the stop, so the count
    // becomes 0 and stays there while stopped.
    const Case cases[] = {
        {"foreground time counts", 0, {{30, Step::Read}}, 30},
        {"background time is not counted", 10, {{20, Step::Stop}, {5000, Step::Resume}, {15, Step::Read}}, 45},
        {"saved 550 s plus 60 s of play", 550, {{60, Step::Read}}, 610},
        {"clock set back shrinks the ticker", 100, {{-40, Step::Read}}, 60},
        {"a negative ticker starts again at 0", 100, {{-400, Step::Stop}, {0, Step::Read}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads->setAppTickerCount(c.start);
        // `now` runs on from case to case, so resuming takes the present moment as the new
        // starting point; time used up by earlier cases does not count.
        ads->onAppResume();
        // No case expects -1, so a case that never reads the ticker would fail.
        double result = -1;
        for (const Step& s : c.steps) {
            now += s.advance;
            if (s.call == Step::Stop) ads->onAppStop();
            if (s.call == Step::Resume) ads->onAppResume();
            if (s.call == Step::Read) result = ads->getAppTickerCount();
        }
        EXPECT_NEAR(result, c.expected, 1e-6);
    }
}

TEST_F(AdsTest, ShowingAnAdvertisementStartsTheCountAgain) {
    AdsManager* ads = AdsManager::getInstance();
    ads->setAppTickerCount(550);
    ads->onAppResume();
    now += 60;
    // 550 + 60 = 610 has to lie above the threshold, so that the reset below starts from a count
    // at which an advertisement is due.
    ASSERT_GT(ads->getAppTickerCount(), AdsManager::kAdsThreshold);
    platform::log::startCapture();
    ads->showAds(2);
    EXPECT_NE(platform::log::stopCapture().find("__ AdsManager::showAds"), std::string::npos);
    EXPECT_DOUBLE_EQ(ads->getAppTickerCount(), 0);
    // There is no onAppResume after showAds, so reaching 12 shows that the ticker keeps running
    // from the moment of the reset.
    now += 12;
    EXPECT_DOUBLE_EQ(ads->getAppTickerCount(), 12);
}

TEST_F(ExportsTest, AdsShownReachesTheTickerByNameAndDirectly) {
    AdsManager* ads = AdsManager::getInstance();
    registerNativeExports();
    platform::HostBridge* bridge = platform::HostBridge::getInstance();
    struct Case {
        bool viaBridge;
        int shown;
        double expected;
    };
    // Only a second argument of exactly 1 counts as shown and sets the ticker to 0. Both 0 and 2
    // leave the 300 s as they were.
    const Case cases[] = {{true, 1, 0}, {true, 0, 300}, {false, 1, 0}, {false, 2, 300}};
    for (const Case& c : cases) {
        ads->setAppTickerCount(300);
        ads->onAppResume();
        if (c.viaBridge)
            bridge->callStaticMethod(kAds, "nativeOnAdsShown", "(II)V", {"2", std::to_string(c.shown)});
        else
            Java_com_zentoro_social_JavaAdsManager_nativeOnAdsShown(nullptr, nullptr, 2, c.shown);
        EXPECT_DOUBLE_EQ(ads->getAppTickerCount(), c.expected) << c.viaBridge << " shown " << c.shown;
    }
}

TEST_F(ExportsTest, GetStringAnswersTheNineConfigurationTypes) {
    registerNativeExports();
    platform::HostBridge* bridge = platform::HostBridge::getInstance();
    std::set<std::string> seen;
    for (int type = 1; type <= 9; ++type) {
        char* direct = Java_com_zentoro_social_JavaSocialManager_nativeGetString(nullptr, nullptr, type);
        ASSERT_NE(direct, nullptr);
        // The returned buffer belongs to the caller and must go back through std::free, so the
        // text is copied out first.
        const std::string value = direct;
        std::free(direct);
        EXPECT_FALSE(value.empty()) << type;
        EXPECT_EQ(value, gm()->generateString(type));
        EXPECT_EQ(bridge->callStaticMethod(kSocial, "nativeGetString", "(I)Ljava/lang/String;", {std::to_string(type)}),
                  value);
        seen.insert(value);
    }
    // A set keeps equal strings once, so nine entries mean that no two types share an answer.
    EXPECT_EQ(seen.size(), 9u);
    // Types just outside 1 to 9, and a negative one, give an empty string and not null. That
    // string is allocated too and has to be freed.
    for (int type : {0, 10, -1}) {
        char* s = Java_com_zentoro_social_JavaSocialManager_nativeGetString(nullptr, nullptr, type);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, "");
        std::free(s);
    }
}

TEST_F(ExportsTest, SocialEntriesAreSafeToCallAndLeaveTheStateAlone) {
    registerNativeExports();
    gm()->loadLocalData();
    // Read before the calls, to show later that none of them changed the user.
    const int coins = gm()->getMainUser()->earnedCoins;
    // Every string here is null, so the entry point has to cope with missing text from the host.
    Java_com_zentoro_social_JavaSocialManager_nativeOnMainUserInfoObtained(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 1, 10, 2, 3, 5, 12.5, nullptr);
    Java_com_zentoro_social_JavaSocialManager_nativeOnFriendsInfoObtained(nullptr, nullptr, "-99", nullptr, nullptr,
                                                                          nullptr, nullptr, 0);
    Java_com_zentoro_social_JavaSocialManager_nativeCallbackPostOnFacebook(nullptr, nullptr, 0);
    platform::HostBridge* bridge = platform::HostBridge::getInstance();
    platform::log::startCapture();
    // The signature names thirteen parameters but only two values are passed, and the friends call
    // below passes none of its six. The bridge calls must get through with the rest missing.
    bridge->callStaticMethod(kSocial, "nativeOnMainUserInfoObtained",
                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                             "String;IZIIIIDLjava/lang/String;)V",
                             {"77", "Zed"});
    bridge->callStaticMethod(kSocial, "nativeOnFriendsInfoObtained",
                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
                             "String;I)V",
                             {});
    const std::string log = platform::log::stopCapture();
    // The log shows that the values arrived, while the checks after it show that they were not
    // taken over: the main user keeps the ID -1 and not 77.
    EXPECT_NE(log.find("id=77, name=Zed"), std::string::npos) << log;
    EXPECT_EQ(gm()->getMainUser()->getID(), "-1");
    EXPECT_EQ(gm()->getMainUser()->earnedCoins, coins);
    EXPECT_TRUE(gm()->getFriendsList().empty());
}

TEST_F(LifecycleTest, PicturesGoIntoTheTextureCacheOnce) {
    platform::NullRenderer renderer;
    director()->setRenderer(&renderer);
    // Empties the shared cache first, so the first request has to load the file.
    platform::TextureCache::getInstance()->removeAllTextures();
    const std::string path = dir.path() + "/picture.png";
    // Width and height differ, so swapping them would show in the size checks.
    ASSERT_TRUE(platform::Image(6, 4, 0xff0000ffu).savePng(path));
    platform::Texture* tex = gm()->addImageToTextureCache(path);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->getPixelsWide(), 6);
    EXPECT_EQ(tex->getPixelsHigh(), 4);
    // The same pointer comes back for the same path, so the picture is not loaded into a second
    // texture. A path without a file gives null.
    EXPECT_EQ(gm()->addImageToTextureCache(path), tex);
    EXPECT_EQ(gm()->addImageToTextureCache(dir.path() + "/missing.png"), nullptr);
    // The renderer is a local object. The textures are dropped while it is still set, and the
    // director lets go of it before it is destroyed.
    platform::TextureCache::getInstance()->removeAllTextures();
    director()->setRenderer(nullptr);
}

TEST_F(ExportsTest, CountsUtf8Characters) {
    struct Case {
        std::string text;
        int count;
    };
    // The literal before "b" is split because b is a hex digit and would be read as part of the
    // escape. A cut sequence counts as one character, and so does 0xfe, which never occurs in
    // valid UTF-8.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xc3\xa9\xc3\xa9\xe2\x82\xac", 3}, // two 2-byte characters and one 3-byte character
        {"a\xf0\x9f\x98\x80" "b", 3},
        {"\xe2\x82", 1}, // cut in the middle of a character
        {"\xfe", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GameManager::countUTFcharacters(c.text), c.count) << c.text;
}

} // namespace
