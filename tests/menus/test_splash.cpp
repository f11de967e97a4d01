/*
 * Starts the splash scene, steps the frames and checks what it loads and when it hands over to the
 * next scene, together with its progress, its muting of sounds, its wait for the network and its
 * hold on touches. Tests that need a certain player write the store before they run the scene. The
 * outcome is mostly read from GameManager, because the splash itself goes away with its scene; a
 * test that still reads it after the change must hold a reference.
 */
#include "MenusFixture.h"

#include "bridges/SoundManager.h"
#include "map/LayerSplash.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"

namespace {

using platform::Director;

// The splash of the running scene, or null.
LayerSplash* runningSplash() {
    platform::Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    // Looks at the direct children of the scene only, and gives null once another scene has taken
    // over.
    for (platform::Node* child : scene->getChildren())
        if (auto* splash = dynamic_cast<LayerSplash*>(child)) return splash;
    return nullptr;
}

class SplashTest : public MenusTest {};

TEST_F(SplashTest, FirstRunLoadsAFreshUserAndLeavesForTheMainMenu) {
    GameManager* game = GameManager::getInstance();
    game->runScene(GameManager::kSceneSplash);
    EXPECT_EQ(game->getCurrentScene(), GameManager::kSceneSplash);
    LayerSplash* splash = runningSplash();
    ASSERT_NE(splash, nullptr);
    // Nothing is read before the loading delay.
    runSeconds(0.4);
    // At 0.4 s the main user is still null, so code that runs during the delay cannot count on
    // one.
    EXPECT_EQ(game->getMainUser(), nullptr);
    EXPECT_FALSE(splash->isLoading());
    runSeconds(2);
    ASSERT_NE(game->getMainUser(), nullptr);
    // With no player stored by this test, the user that loading produces has the id "-1".
    EXPECT_EQ(game->getMainUser()->getID(), "-1");
    EXPECT_EQ(game->getCurrentScene(), GameManager::kSceneMainMenu);
    // The main theme starts on the first arrival at the menu.
    bool theme = false;
    // Results are joined with "or", so other music calls before or after the main theme do not
    // matter.
    for (const AudioCall& c : audio->callsOf("playMusic")) theme = theme || c.path == "Musics/main.mp3";
    EXPECT_TRUE(theme);
}

TEST_F(SplashTest, ProgressRisesStepByStepToFull) {
    GameManager::getInstance()->runScene(GameManager::kSceneSplash);
    LayerSplash* splash = runningSplash();
    ASSERT_NE(splash, nullptr);
    // The change of scene would otherwise free the splash while the loop and the check after it
    // still read its progress.
    splash->retain();
    runSeconds(LayerSplash::kLoadingDelay);
    float last = splash->getProgress();
    int rises = 0;
    // Ends as soon as the scene changes, and after 120 frames at the latest, so a splash that
    // never finishes fails the checks below instead of hanging the run.
    for (int frame = 0; frame < 120 && GameManager::getInstance()->getCurrentScene() == GameManager::kSceneSplash;
         ++frame) {
        runFrames(1);
        const float p = splash->getProgress();
        EXPECT_GE(p, last);
        // A frame without progress is allowed but not counted; only a fall is an error.
        if (p > last) ++rises;
        last = p;
    }
    EXPECT_FLOAT_EQ(splash->getProgress(), 1.f);
    EXPECT_GE(rises, 5); // the bar moves in several steps, not in one jump
    splash->release();
}

TEST_F(SplashTest, WarmUpIsSilentAndTheMuteSettingComesBackAsItWas) {
    for (bool storedMute : {false, true}) {
        SCOPED_TRACE(storedMute ? "stored muted" : "stored not muted");
        store()->setBoolForKey("KEY_IS_SOUND_MUTE", storedMute);
        store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
        store()->flush();
        GameManager::getInstance()->resetForTests();
        // The effects start out audible in both rounds, so the mute that the loop below waits for
        // must come from the splash.
        SoundManager::getInstance()->muteSoundFX(false);
        GameManager::getInstance()->runScene(GameManager::kSceneSplash);
        LayerSplash* splash = runningSplash();
        ASSERT_NE(splash, nullptr);
        runSeconds(LayerSplash::kLoadingDelay);
        // Run until the user is loaded and the effects are muted, then ask for a sound.
        while (splash->isLoading() && !SoundManager::getInstance()->soundFXMuted) runFrames(1);
        // The loop also ends when loading is over, and in that case the sound request would prove
        // nothing about the warm-up.
        ASSERT_TRUE(splash->isLoading());
        audio->clear();
        SoundManager::getInstance()->playSoundEffect("Sounds/Coin.wav", 0);
        runFrames(1);
        EXPECT_EQ(effectsPlayed("Sounds/Coin.wav"), 0);
        runSeconds(2);
        EXPECT_NE(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneSplash);
        // Both stored values are needed: false shows that the warm-up mute is lifted, true shows
        // that it is not lifted blindly.
        EXPECT_EQ(SoundManager::getInstance()->soundFXMuted, storedMute);
        // Drops the running scene so that the next round starts its own splash from nothing.
        Director::getInstance()->purge();
    }
}

TEST_F(SplashTest, AConnectedUserWithoutNetworkStillReachesTheMenu) {
    store()->setBoolForKey("KEY_GAME_IS_SOCIAL", true);
    store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
    store()->flush();
    GameManager::getInstance()->runScene(GameManager::kSceneSplash);
    // No host answers: the sync gives up at its eighth check, 12 s after it started.
    runSeconds(2);
    // After 2 s the user without a network is still held on the splash, where the first-run test
    // has already reached the menu.
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneSplash);
    // Makes 14 s in total, which covers the loading delay plus the 12 s the sync takes to give up.
    runSeconds(12);
    // A failed sync does not disconnect the player: the social flag keeps its stored value.
    EXPECT_TRUE(GameManager::getInstance()->getIsGameSocial());
    EXPECT_NE(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneSplash);
}

TEST_F(SplashTest, SwallowsEveryTouch) {
    GameManager::getInstance()->runScene(GameManager::kSceneSplash);
    // A listener on a node under the splash never hears of the touch.
    platform::Scene* scene = Director::getInstance()->getRunningScene();
    auto* below = platform::Node::create();
    // The negative order puts the node beneath siblings of order zero or more, so heard can only
    // rise if the splash lets the touch through.
    scene->addChild(below, -5);
    int heard = 0;
    auto* listener = platform::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](platform::Touch*, platform::Event*) {
        ++heard;
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    runFrames(1);
    Director::getInstance()->getEventDispatcher()->touchBegan(0, {270, 480});
    Director::getInstance()->getEventDispatcher()->touchEnded(0, {270, 480});
    EXPECT_EQ(heard, 0);
}

} // namespace
