// The sound manager: preload, pop throttle, delayed effects, fades, song starts and muting.
#include <cmath>

#include "AppTestSupport.h"
#include "app/GameManager.h"
#include "bridges/SoundManager.h"

namespace {

using SoundTest = AppFixture;

// Tolerance, in seconds, for comparing recorded call times.
constexpr double kEps = 1e-4;

// Opens the gate however the test ends, so the preload thread never stays blocked.
struct GateOpener {
    RecordingAudioEngine* engine;
    ~GateOpener() {
        // The gate has to open before the wait. In the other order the wait would never end,
        // because the preload thread is still held at the gate.
        engine->openGate();
        SoundManager::getInstance()->waitUntilReadyForTests();
    }
};

TEST_F(SoundTest, PreloadsTheListedEffectsInOrderOnAnotherThread) {
    SoundManager* sm = SoundManager::getInstance();
    // Closing the gate before the restart keeps the new preload from finishing before the checks
    // that expect it to be unfinished.
    audio->closeGate();
    GateOpener opener{audio};
    sm->restartPreloadForTests();
    EXPECT_FALSE(sm->areEffectsReady());
    // Requested before the preload is done: dropped, not queued.
    sm->playSoundEffect("Sounds/Coin.wav", 0);
    sm->playSoundEffect("Sounds/ButtonUp.wav", 0.2f);
    // Thirty frames are about half a second, longer than the 0.2 s delay, so a queued effect would
    // have sounded by now.
    runFrames(30);
    EXPECT_TRUE(audio->callsOf("playEffect").empty());
    EXPECT_EQ(sm->getChildrenCount(), 0u);

    audio->openGate();
    sm->waitUntilReadyForTests();
    EXPECT_TRUE(sm->areEffectsReady());
    // The calls are read only after the wait, when the other thread has recorded its whole list.
    const auto preloads = audio->callsOf("preloadEffect");
    ASSERT_EQ(preloads.size(), 27u);
    const auto& list = sm->getEffectList();
    ASSERT_EQ(list.size(), 27u);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(preloads[i].path, list[i]);
    EXPECT_EQ(list.front(), "Sounds/ButtonDown.wav");
    EXPECT_EQ(list[10], "Sounds/BubblePop.wav");
    EXPECT_EQ(list.back(), "Sounds/vocals/vocal_bubbleblast.mp3");

    sm->playSoundEffect("Sounds/Coin.wav", 0);
    const auto plays = audio->callsOf("playEffect");
    // Exactly one play also shows that the two early requests were not kept and sounded later.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "Sounds/Coin.wav");
    EXPECT_FLOAT_EQ(plays[0].value, 1.f);
}

TEST_F(SoundTest, PopsCloserThanThirtyMillisecondsSoundOnce) {
    SoundManager* sm = SoundManager::getInstance();
    runSceneWithSoundManager();
    sm->playBackgroundMusic("Musics/main.mp3", 0, 0);
    runSeconds(1);
    struct Pop {
        int framesBefore; // frames run before this pop
        float delay;
    };
    struct Case {
        const char* name;
        std::vector<Pop> pops;
        std::size_t sounded;
    };
    // A pop sounds only if it is due at least 30 ms after the latest due time already taken. In
    // the fifth case the first pop is due at 50 ms and the second at about 17 ms; they are 33 ms
    // apart, but the second comes before the first, so one sound is expected. Six frames are 100
    // ms, 50 ms past the delayed pop, so both sound.
    const Case cases[] = {
        {"10 ms apart by delay", {{0, 0}, {0, 0.01f}}, 1},
        {"40 ms apart by delay", {{0, 0}, {0, 0.04f}}, 2},
        {"one frame apart", {{0, 0}, {1, 0}}, 1},
        {"three frames apart", {{0, 0}, {3, 0}}, 2},
        {"a pop due before a delayed one", {{0, 0.05f}, {1, 0}}, 1},
        {"a delayed pop, then one 17 ms after it", {{0, 0.05f}, {4, 0}}, 1},
        {"a delayed pop, then one 50 ms after it", {{0, 0.05f}, {6, 0}}, 2},
        {"three in one frame", {{0, 0}, {0, 0}, {0, 0}}, 1},
    };
    for (const Case& c : cases) {
        // A quiet second puts the last pop of the previous case far outside the 30 ms window, so
        // the cases do not affect each other.
        runSeconds(1);
        audio->clear();
        for (const Pop& p : c.pops) {
            runFrames(p.framesBefore);
            sm->playSoundEffect("Sounds/BubblePop.wav", p.delay);
        }
        runSeconds(0.5);
        EXPECT_EQ(audio->callsOf("playEffect").size(), c.sounded) << c.name;
    }
}

TEST_F(SoundTest, OtherEffectsAreNotThrottled) {
    SoundManager* sm = SoundManager::getInstance();
    runSceneWithSoundManager();
    sm->playBackgroundMusic("Musics/main.mp3", 0, 0);
    runSeconds(1);
    audio->clear();
    sm->playSoundEffect("Sounds/Coin.wav", 0);
    sm->playSoundEffect("Sounds/Coin.wav", 0);
    // This request comes due 10 ms after the two coins, which share a frame. Pops this close would
    // be merged, but here all three must sound.
    sm->playSoundEffect("Sounds/BubbleDrop.wav", 0.01f);
    runSeconds(0.2);
    EXPECT_EQ(audio->callsOf("playEffect").size(), 3u);
}

TEST_F(SoundTest, MutedEffectsAreDropped) {
    SoundManager* sm = SoundManager::getInstance();
    runSceneWithSoundManager();
    sm->muteSoundFX(true);
    sm->playSoundEffect("Sounds/Coin.wav", 0);
    sm->playSoundEffect("Sounds/Coin.wav", 0.1f);
    // The wait runs past the 0.1 s delay, so a delayed effect that was only postponed by muting
    // would show up here.
    runSeconds(0.3);
    EXPECT_TRUE(audio->callsOf("playEffect").empty());
    sm->muteSoundFX(false);
    sm->playSoundEffect("Sounds/Coin.wav", 0);
    // A count of one means that unmuting did not replay the requests dropped earlier.
    EXPECT_EQ(audio->callsOf("playEffect").size(), 1u);
}

TEST_F(SoundTest, MapReturnFadeStepsAndStartsTheMainTheme) {
    SoundManager* sm = SoundManager::getInstance();
    runSceneWithSoundManager();
    sm->playBackgroundMusic("Musics/GameMusic1.mp3", 0, 0);
    runSeconds(1);
    audio->clear();
    const double t0 = platform::Director::getInstance()->getScheduler()->getTime();
    sm->playBackgroundMusic("Musics/main.mp3", 1, 0.9f);
    runSeconds(2.5);

    const auto volumes = audio->callsOf("volume");
    ASSERT_GE(volumes.size(), 4u);
    // Each step takes a quarter off the full volume, one step every 0.2 s: 0.75 at 0.2 s, 0.5 at
    // 0.4 s and 0.25 at 0.6 s.
    const float expected[] = {0.75f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(volumes[i].value, expected[i]);
        EXPECT_NEAR(volumes[i].time - t0, 0.2 * (i + 1), kEps);
    }
    // The fourth step would reach 0: the music is paused and stopped instead.
    const auto pauses = audio->callsOf("pauseMusic");
    // The steps go on after the volume is used up, so the pause is repeated at 0.8, 1.0 and 1.2 s.
    ASSERT_EQ(pauses.size(), 3u); // steps 4, 5 and 6
    EXPECT_NEAR(pauses[0].time - t0, 0.8, kEps);
    EXPECT_NEAR(pauses[2].time - t0, 1.2, kEps);

    const auto plays = audio->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "Musics/main.mp3");
    EXPECT_FLOAT_EQ(plays[0].value, 1.f); // looping
    // The start comes 0.01 s after the sum of the two numbers passed in, 1 + 0.9. The volume
    // returns to full at the same moment, otherwise the new song would play at the faded level.
    EXPECT_NEAR(plays[0].time - t0, 1.91, kEps);
    EXPECT_FLOAT_EQ(volumes.back().value, 1.f);
    EXPECT_NEAR(volumes.back().time - t0, 1.91, kEps);
    EXPECT_FLOAT_EQ(sm->getMusicVolume(), 1.f);
}

TEST_F(SoundTest, NewSongCancelsAPendingFade) {
    SoundManager* sm = SoundManager::getInstance();
    runSceneWithSoundManager();
    sm->playBackgroundMusic("Musics/main.mp3", 1, 0.9f);
    // Only the step at 0.2 s falls within this time; the next one would come at 0.4 s.
    runSeconds(0.3); // one fade step done
    sm->playBackgroundMusic("Musics/win.mp3", 0, 0);
    // Three seconds reach well past 1.91 s, when the cancelled request would have started its own
    // song.
    runSeconds(3);
    const auto plays = audio->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "Musics/win.mp3");
    // After the new song started, no fade step and no second start followed.
    for (const AudioCall& c : audio->calls())
        if (c.time > plays[0].time + kEps) ADD_FAILURE() << c.op << " at " << c.time;
    EXPECT_TRUE(audio->callsOf("pauseMusic").empty());
}

TEST_F(SoundTest, MutedMusicStillStartsAtVolumeZero) {
    SoundManager* sm = SoundManager::getInstance();
    runSceneWithSoundManager();
    sm->muteBackgroundMusic(true);
    ASSERT_FALSE(audio->callsOf("volume").empty());
    EXPECT_FLOAT_EQ(audio->callsOf("volume").back().value, 0.f);
    // Dropping the volume call made by muting leaves only what the song start itself sets.
    audio->clear();
    sm->playBackgroundMusic("Musics/main.mp3", 0, 0);
    runSeconds(0.1);
    const auto plays = audio->callsOf("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    for (const AudioCall& v : audio->callsOf("volume")) EXPECT_FLOAT_EQ(v.value, 0.f);
    // The loop above also passes when the start sets no volume, so the engine's own volume is
    // checked too.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.f);

    // Unmuting brings the volume back at once; muting twice does nothing more.
    audio->clear();
    sm->muteBackgroundMusic(false);
    ASSERT_EQ(audio->callsOf("volume").size(), 1u);
    EXPECT_FLOAT_EQ(audio->callsOf("volume")[0].value, 1.f);
    sm->muteBackgroundMusic(false);
    EXPECT_EQ(audio->callsOf("volume").size(), 1u);
    // The song was already running silently, so unmuting changes its volume and must not start it
    // again.
    EXPECT_TRUE(audio->callsOf("playMusic").empty());
}

TEST_F(SoundTest, MutedFadeStopsWithoutRaisingTheVolume) {
    SoundManager* sm = SoundManager::getInstance();
    runSceneWithSoundManager();
    sm->playBackgroundMusic("Musics/GameMusic2.mp3", 0, 0);
    runSeconds(0.5);
    sm->muteBackgroundMusic(true);
    audio->clear();
    sm->playBackgroundMusic("Musics/main.mp3", 1, 0.9f);
    runSeconds(2.5);
    // The fade steps of 0.75, 0.5 and 0.25 must not be written while muted, as they would make the
    // old song audible again.
    for (const AudioCall& v : audio->callsOf("volume")) EXPECT_FLOAT_EQ(v.value, 0.f);
    ASSERT_EQ(audio->callsOf("playMusic").size(), 1u);
}

TEST_F(SoundTest, DelayedEffectPlaysAfterASceneChange) {
    SoundManager* sm = SoundManager::getInstance();
    GameManager* gm = GameManager::getInstance();
    gm->runScene(GameManager::kSceneSplash);
    runSeconds(0.5);
    audio->clear();
    const double t0 = platform::Director::getInstance()->getScheduler()->getTime();
    sm->playSoundEffect("Sounds/StarGame.wav", 0.5f);
    // A delayed effect waits in a child node of the manager, so it lives only as long as the
    // manager keeps its children through the scene change.
    EXPECT_EQ(sm->getChildrenCount(), 1u);
    // Six frames are 0.1 s, so the scene changes while the effect is still waiting.
    runFrames(6);
    gm->runScene(GameManager::kSceneMap);
    runSeconds(1.5);
    const auto plays = audio->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "Sounds/StarGame.wav");
    EXPECT_GE(plays[0].time - t0, 0.5 - kEps);
    // The delay is counted in whole frames, so up to two frames of lateness are accepted.
    EXPECT_LE(plays[0].time - t0, 0.5 + 1.0 / 30);
    // The holder removed itself and the manager sits in the new scene.
    EXPECT_EQ(sm->getChildrenCount(), 0u);
    EXPECT_EQ(sm->getParent(), platform::Director::getInstance()->getRunningScene());
}

} // namespace
