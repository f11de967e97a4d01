/*
 * Checks the silent audio engine, the engine that plays through SDL_mixer, and the rules that
 * decide which one the process uses. The fixture writes small sound files into a temporary folder
 * and points the shared file service at it. The tests then compare an engine's answers with the
 * mixer's own state and with the file service's lists of opened and missing names. Two tests load
 * effects on a worker thread while the main thread plays; reports made by a worker show up after
 * the main thread queue has run.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Director.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/AudioEngineMixer.h"
#include "platform/services/AudioEngineSilent.h"
#include "platform/services/FileUtils.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Writes a mono 16-bit PCM WAV file with a sine tone.
void writeWav(const std::string& path, double seconds, double hz = 440) {
    const uint32_t rate = 22050;
    // A part of a sample is cut off. One second gives 22050 samples, so 44100 data bytes and a
    // file of 44144 bytes with its 44-byte header.
    const uint32_t samples = uint32_t(seconds * rate);
    std::string out;
    out.reserve(44 + samples * 2);
    // Shifting puts the lowest byte first whatever the byte order of the machine, which is the
    // order a RIFF file needs.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(char(uint8_t(v)));
        out.push_back(char(uint8_t(v >> 8)));
    };
    auto tag = [&](const char* t) { out.append(t, 4); };
    tag("RIFF");
    // This size counts what follows the field itself: 36 more header bytes and the samples.
    u32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second: one channel of two-byte samples gives 44100. The next two values are the
    // bytes per sample frame and the bits per sample, and must agree with it.
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(samples * 2);
    // The peak of 12000 is well inside the 16-bit range of 32767, so the narrowing cast does not
    // wrap.
    for (uint32_t i = 0; i < samples; ++i)
        u16(uint16_t(int16_t(std::lround(12000 * std::sin(2 * 3.14159265358979 * hz * i / rate)))));
    // An ofstream does not create folders, so Musics or Sounds must exist before the file is
    // opened.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(out.data(), std::streamsize(out.size()));
}

// Asks the shell whether the command exists; the exit status is 0 when it does, and the output is
// thrown away.
bool haveTool(const char* name) {
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A temporary assets folder with a few sounds; the file service points at it in strict mode.
struct AudioTest : ::testing::Test {
    std::string assets;
    // Kept so that TearDown can give the shared file service its former folder back.
    std::string savedAssets;
    void SetUp() override {
        // Set before an engine opens SDL audio, so that no sound hardware is needed. The final 1
        // overrides a driver already named in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/fizz_audio_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        assets = tmpl;
        writeWav(assets + "/Musics/theme.wav", 1.0);
        writeWav(assets + "/Musics/short.wav", 0.1);
        writeWav(assets + "/Sounds/Pop.wav", 0.2, 880);
        writeWav(assets + "/Sounds/Coin.wav", 0.3, 660);
        // The temporary stream is closed at the end of the statement, so the file is complete. It
        // exists but cannot be decoded, which lets tests tell a decoding failure from a missing
        // file.
        std::ofstream(assets + "/Musics/garbage.mp3") << "this is not audio at all, just words";
        FileUtils* files = FileUtils::getInstance();
        savedAssets = files->getAssetsPath();
        files->setAssetsPath(assets);
        files->setStrict(true);
        files->clearMissing();
        Director::getInstance()->purge();
    }
    void TearDown() override {
        // Runs whatever a worker has left in the queue before the lists are cleared, so that a
        // late report does not land in the next test.
        Director::getInstance()->runMainThreadQueue();
        FileUtils* files = FileUtils::getInstance();
        files->setStrict(false);
        files->clearMissing();
        files->setAssetsPath(savedAssets);
        AudioEngine::resetInstance();
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(assets, ec);
    }
    // Names are compared exactly as the engine was given them, relative to the assets folder.
    static bool missing(const std::string& name) {
        const auto& m = FileUtils::getInstance()->getMissing();
        return std::find(m.begin(), m.end(), name) != m.end();
    }
    static bool opened(const std::string& name) {
        const auto& o = FileUtils::getInstance()->getOpened();
        return std::find(o.begin(), o.end(), name) != o.end();
    }
    // Makes an MP3 from a WAV with lame or sox; "" when neither is installed.
    std::string makeMp3(const std::string& name) {
        std::string wav = assets + "/tmp_src.wav";
        writeWav(wav, 1.0, 523);
        std::string mp3 = assets + "/" + name;
        std::string cmd;
        if (haveTool("lame"))
            cmd = "lame --quiet '" + wav + "' '" + mp3 + "'";
        else if (haveTool("sox"))
            cmd = "sox '" + wav + "' '" + mp3 + "' 2>/dev/null";
        else
            return "";
        // Success needs both a zero exit status and the finished file, so a failed conversion
        // gives "" as well. The result is the name relative to the assets folder, ready to hand to
        // an engine.
        return std::system(cmd.c_str()) == 0 && fs::exists(mp3) ? name : "";
    }
};

using SilentEngineTest = AudioTest;

} // namespace

TEST_F(SilentEngineTest, MusicFollowsPlayPauseResumeAndStop) {
    SilentAudioEngine e;
    EXPECT_FALSE(e.isBackgroundMusicPlaying());
    EXPECT_EQ(e.getCurrentMusic(), "");
    EXPECT_EQ(e.getBackgroundMusicVolume(), 1.f);

    // Pause and resume mean nothing before a song starts.
    e.resumeBackgroundMusic();
    EXPECT_FALSE(e.isBackgroundMusicPlaying());

    e.playBackgroundMusic("Musics/theme.wav", true);
    EXPECT_TRUE(e.isBackgroundMusicPlaying());
    EXPECT_TRUE(e.isBackgroundMusicLooping());
    EXPECT_EQ(e.getCurrentMusic(), "Musics/theme.wav");
    EXPECT_TRUE(opened("Musics/theme.wav"));

    // Holds one call and the state expected after it. The repeated calls show that a second pause
    // or resume changes nothing, and the last step leaves the song paused, so that the stop below
    // starts from a pause.
    struct Step {
        const char* what;
        void (SilentAudioEngine::*op)();
        bool playing, paused;
    };
    const std::vector<Step> steps = {
        {"pause", &SilentAudioEngine::pauseBackgroundMusic, false, true},
        {"pause again", &SilentAudioEngine::pauseBackgroundMusic, false, true},
        {"resume", &SilentAudioEngine::resumeBackgroundMusic, true, false},
        {"resume again", &SilentAudioEngine::resumeBackgroundMusic, true, false},
        {"pause before stop", &SilentAudioEngine::pauseBackgroundMusic, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        (e.*s.op)();
        EXPECT_EQ(e.isBackgroundMusicPlaying(), s.playing);
        EXPECT_EQ(e.isBackgroundMusicPaused(), s.paused);
        EXPECT_EQ(e.getCurrentMusic(), "Musics/theme.wav");
    }
    // The argument decides what happens to the loaded song: false keeps it in memory, while true,
    // used further down, unloads it.
    e.stopBackgroundMusic(false);
    EXPECT_FALSE(e.isBackgroundMusicPlaying());
    EXPECT_FALSE(e.isBackgroundMusicPaused());
    EXPECT_TRUE(e.isMusicLoaded("Musics/theme.wav"));
    // A stopped song does not come back on resume.
    e.resumeBackgroundMusic();
    EXPECT_FALSE(e.isBackgroundMusicPlaying());
    EXPECT_EQ(e.getCurrentMusic(), "Musics/theme.wav");

    e.playBackgroundMusic("Musics/short.wav", false);
    EXPECT_TRUE(e.isBackgroundMusicPlaying());
    EXPECT_FALSE(e.isBackgroundMusicLooping());
    EXPECT_EQ(e.getCurrentMusic(), "Musics/short.wav");
    e.stopBackgroundMusic(true);
    EXPECT_FALSE(e.isMusicLoaded("Musics/short.wav"));
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}

TEST_F(SilentEngineTest, VolumeIsClampedToZeroToOne) {
    SilentAudioEngine e;
    // The odd inputs matter most. NaN compares false with both limits, so std::clamp would hand it
    // back unchanged; here it has to become 0. Infinity has to become 1.
    const std::vector<std::pair<float, float>> table = {
        {0.5f, 0.5f}, {0.f, 0.f},   {1.f, 1.f},  {0.25f, 0.25f},
        {-0.3f, 0.f}, {1.7f, 1.f},  {std::numeric_limits<float>::quiet_NaN(), 0.f},
        {std::numeric_limits<float>::infinity(), 1.f},
    };
    for (auto [in, want] : table) {
        e.setBackgroundMusicVolume(in);
        EXPECT_EQ(e.getBackgroundMusicVolume(), want) << in;
    }
}

TEST_F(SilentEngineTest, MissingFilesAreReportedAndStartNothing) {
    SilentAudioEngine e;
    e.playBackgroundMusic("Musics/theme.wav", true);
    // A song that cannot be found still ends the one before it: nothing plays afterwards and the
    // current name is empty.
    e.playBackgroundMusic("Musics/none.mp3", true);
    EXPECT_TRUE(missing("Musics/none.mp3"));
    EXPECT_FALSE(e.isBackgroundMusicPlaying());
    EXPECT_EQ(e.getCurrentMusic(), "");
    // An id of 0 means that nothing was started, and such a call is not counted as a play.
    EXPECT_EQ(e.playEffect("Sounds/none.wav"), 0u);
    EXPECT_TRUE(missing("Sounds/none.wav"));
    EXPECT_EQ(e.getEffectPlayCount(), 0);
    e.preloadEffect("Sounds/none2.wav");
    EXPECT_TRUE(missing("Sounds/none2.wav"));
    EXPECT_FALSE(e.isEffectLoaded("Sounds/none2.wav"));
}

TEST_F(SilentEngineTest, EffectsAreCountedAndGetDistinctIds) {
    SilentAudioEngine e;
    e.preloadEffect("Sounds/Pop.wav");
    EXPECT_TRUE(e.isEffectLoaded("Sounds/Pop.wav"));
    EXPECT_FALSE(e.isEffectLoaded("Sounds/Coin.wav"));
    unsigned a = e.playEffect("Sounds/Pop.wav");
    // Coin was not preloaded, so playing it has to load it first; the isEffectLoaded check below
    // confirms this.
    unsigned b = e.playEffect("Sounds/Coin.wav", false, 1, 0, 0.5f);
    unsigned c = e.playEffect("Sounds/Pop.wav");
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(e.getEffectPlayCount(), 3);
    EXPECT_EQ(e.getEffectPlayCount("Sounds/Pop.wav"), 2);
    EXPECT_EQ(e.getEffectPlayCount("Sounds/Coin.wav"), 1);
    EXPECT_EQ(e.getLastEffect(), "Sounds/Pop.wav");
    EXPECT_TRUE(e.isEffectLoaded("Sounds/Coin.wav"));
    e.unloadEffect("Sounds/Pop.wav");
    EXPECT_FALSE(e.isEffectLoaded("Sounds/Pop.wav"));
    // The opened list records what was read, so a name stays in it after its effect is unloaded.
    EXPECT_TRUE(opened("Sounds/Pop.wav"));
    EXPECT_TRUE(opened("Sounds/Coin.wav"));
}

TEST_F(AudioTest, TheProcessWideEngineIsSilentWithTheDummyDriverOrWhenForced) {
    // Drops any engine that already exists, so that getInstance has to choose again under the
    // dummy driver set by the fixture.
    AudioEngine::resetInstance();
    AudioEngine* e = AudioEngine::getInstance();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isSilent());
    EXPECT_EQ(AudioEngine::getInstance(), e);

    // An installed engine is used as it is.
    auto* own = new SilentAudioEngine();
    AudioEngine::setInstance(own);
    EXPECT_EQ(AudioEngine::getInstance(), own);
    own->playBackgroundMusic("Musics/theme.wav", true);
    EXPECT_EQ(AudioEngine::getInstance()->getCurrentMusic(), "Musics/theme.wav");

    // Forcing silence keeps an engine that is already silent.
    AudioEngine::useSilentEngine();
    EXPECT_EQ(AudioEngine::getInstance(), own);
    // Now no engine is installed, so useSilentEngine has to provide one instead of keeping one.
    AudioEngine::resetInstance();
    AudioEngine::useSilentEngine();
    EXPECT_TRUE(AudioEngine::getInstance()->isSilent());
}

TEST_F(AudioTest, ForcingSilenceReplacesARealEngine) {
    // The real engine is chosen when the driver is not a silent one; here the dummy driver
    // stands in, so the real engine is installed by hand.
    auto real = MixerAudioEngine::create();
    ASSERT_NE(real, nullptr) << "SDL's dummy audio driver should open";
    // release ends the unique_ptr's ownership; otherwise the installed engine would be destroyed
    // with this local variable.
    AudioEngine::setInstance(real.release());
    EXPECT_FALSE(AudioEngine::getInstance()->isSilent());
    AudioEngine::useSilentEngine();
    EXPECT_TRUE(AudioEngine::getInstance()->isSilent());

    // A test's own engine is not replaced by forcing silence.
    struct Recorder : SilentAudioEngine {
        // Says that it is not silent, as a real engine does, yet still derives from
        // SilentAudioEngine. It is expected to stay installed, so the answer of isSilent alone
        // must not decide what is replaced.
        bool isSilent() const override { return false; }
    };
    auto* recorder = new Recorder();
    AudioEngine::setInstance(recorder);
    AudioEngine::useSilentEngine();
    EXPECT_EQ(AudioEngine::getInstance(), recorder);
}

TEST_F(AudioTest, RealEnginePlaysAWavThroughPauseResumeAndStop) {
    auto e = MixerAudioEngine::create();
    ASSERT_NE(e, nullptr) << "SDL's dummy audio driver should open";
    EXPECT_FALSE(e->isSilent());
    e->playBackgroundMusic("Musics/theme.wav", true);
    EXPECT_TRUE(e->isBackgroundMusicPlaying());
    EXPECT_EQ(e->getCurrentMusic(), "Musics/theme.wav");
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_WAV);
    EXPECT_TRUE(opened("Musics/theme.wav"));

    e->pauseBackgroundMusic();
    EXPECT_FALSE(e->isBackgroundMusicPlaying());
    // SDL_mixer goes on counting a paused song as playing, so the pause is checked with
    // Mix_PausedMusic and not with Mix_PlayingMusic.
    EXPECT_EQ(Mix_PausedMusic(), 1);
    e->resumeBackgroundMusic();
    EXPECT_TRUE(e->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PausedMusic(), 0);

    // The engine's 0 to 1 maps onto the mixer's 0 to 128: 0.5 gives 64 and 0.25 gives 32. Values
    // outside are clamped first, so 3 gives 128 and -1 gives 0.
    const std::vector<std::pair<float, int>> volumes = {
        {0.5f, 64}, {1.f, MIX_MAX_VOLUME}, {0.f, 0}, {0.25f, 32}, {3.f, MIX_MAX_VOLUME}, {-1.f, 0}};
    for (auto [v, mixer] : volumes) {
        e->setBackgroundMusicVolume(v);
        EXPECT_EQ(e->getMixerMusicVolume(), mixer) << v;
        // An argument of -1 reads the mixer's volume without changing it, which checks the
        // engine's own figure against the real one.
        EXPECT_EQ(Mix_VolumeMusic(-1), mixer) << v;
    }
    e->setBackgroundMusicVolume(0.75f);
    e->stopBackgroundMusic(false);
    EXPECT_FALSE(e->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_TRUE(e->isMusicLoaded("Musics/theme.wav"));
    // Volume set before a song starts applies to it.
    e->playBackgroundMusic("Musics/theme.wav", true);
    // 0.75 of 128 is 96: the volume set earlier has survived the stop and the new start.
    EXPECT_EQ(Mix_VolumeMusic(-1), 96);
    e->stopBackgroundMusic(true);
    EXPECT_FALSE(e->isMusicLoaded("Musics/theme.wav"));
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}

TEST_F(AudioTest, RealEngineNoticesWhenASongThatDoesNotLoopEnds) {
    auto e = MixerAudioEngine::create();
    ASSERT_NE(e, nullptr);
    e->playBackgroundMusic("Musics/short.wav", false);
    EXPECT_EQ(e->getCurrentMusic(), "Musics/short.wav");
    // The mixer plays in real time, not on the director's clock, so the test has to wait. The song
    // lasts 0.1 s; the 10 s deadline keeps a song that does not end from hanging the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (e->isBackgroundMusicPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop can also end at the deadline, so this check is what proves that the song finished.
    // Its name is still reported as the current music.
    EXPECT_FALSE(e->isBackgroundMusicPlaying());
    EXPECT_EQ(e->getCurrentMusic(), "Musics/short.wav");
}

TEST_F(AudioTest, RealEnginePlaysAnMp3) {
    std::string mp3 = makeMp3("Musics/tune.mp3");
    // Without an encoder the test is skipped rather than failed, since that says nothing about the
    // engine.
    if (mp3.empty()) GTEST_SKIP() << "neither lame nor sox can make an MP3 here";
    auto e = MixerAudioEngine::create();
    ASSERT_NE(e, nullptr);
    e->preloadBackgroundMusic(mp3);
    EXPECT_TRUE(e->isMusicLoaded(mp3));
    e->playBackgroundMusic(mp3, true);
    EXPECT_TRUE(e->isBackgroundMusicPlaying());
    // A null argument asks about the music now playing, so this shows that the mixer recognised
    // the file as an MP3.
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_MP3);
    EXPECT_EQ(e->getCurrentMusic(), mp3);
    // An MP3 effect decodes too.
    EXPECT_NE(e->playEffect(mp3), 0u);
    EXPECT_TRUE(e->isEffectLoaded(mp3));
}

TEST_F(AudioTest, RealEngineReportsMissingAndUndecodableFiles) {
    auto e = MixerAudioEngine::create();
    ASSERT_NE(e, nullptr);
    e->playBackgroundMusic("Musics/theme.wav", true);
    // The file can be found but not decoded. The earlier song has still ended, and the name must
    // not be reported as missing.
    e->playBackgroundMusic("Musics/garbage.mp3", true);
    EXPECT_FALSE(e->isBackgroundMusicPlaying());
    EXPECT_EQ(e->getCurrentMusic(), "");
    EXPECT_FALSE(missing("Musics/garbage.mp3"));
    e->playBackgroundMusic("Musics/absent.mp3", true);
    EXPECT_TRUE(missing("Musics/absent.mp3"));
    EXPECT_FALSE(e->isBackgroundMusicPlaying());
    EXPECT_EQ(e->playEffect("Sounds/absent.wav"), 0u);
    EXPECT_TRUE(missing("Sounds/absent.wav"));
    EXPECT_EQ(e->playEffect("Musics/garbage.mp3"), 0u);
    // Neither the absent file nor the undecodable one may leave an entry among the loaded effects.
    EXPECT_EQ(e->getLoadedEffectCount(), 0u);
}

TEST_F(AudioTest, RealEngineEffectsPlayStopAndUnloadWhilePlaying) {
    auto e = MixerAudioEngine::create();
    ASSERT_NE(e, nullptr);
    e->preloadEffect("Sounds/Pop.wav");
    EXPECT_TRUE(e->isEffectLoaded("Sounds/Pop.wav"));
    // The effects loop because Pop lasts just 0.2 s; played once, they might end before the
    // channels are counted.
    unsigned a = e->playEffect("Sounds/Pop.wav", true);
    unsigned b = e->playEffect("Sounds/Coin.wav", true, 1, -0.5f, 0.5f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // With -1 the mixer returns the number of channels that are playing, one for each of the two
    // effects.
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_EQ(e->getLoadedEffectCount(), 2u);
    e->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    // Unloading an effect that is sounding stops it first.
    e->playEffect("Sounds/Coin.wav", true);
    e->playEffect("Sounds/Pop.wav", true);
    e->unloadEffect("Sounds/Coin.wav");
    EXPECT_FALSE(e->isEffectLoaded("Sounds/Coin.wav"));
    // Only Coin's channel has stopped; Pop goes on playing.
    EXPECT_EQ(Mix_Playing(-1), 1);
    // After end the engine refuses to play: even Pop, which was loaded until now, gives 0.
    e->end();
    EXPECT_FALSE(e->isBackgroundMusicPlaying());
    EXPECT_EQ(e->playEffect("Sounds/Pop.wav"), 0u);
}

TEST_F(AudioTest, EffectsPreloadOnAWorkerWhileTheMainThreadPlays) {
    auto e = MixerAudioEngine::create();
    ASSERT_NE(e, nullptr);
    const int n = 24;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back("Sounds/fx" + std::to_string(i) + ".wav");
        // The short files differ in pitch, from 300 Hz up to 760 Hz for the last one.
        writeWav(assets + "/" + names.back(), 0.05, 300 + 20 * i);
    }
    std::atomic<bool> done{false};
    // The worker uses e, names and done by reference, so it must be joined before they go out of
    // scope. The checks in between are of the kind that does not leave the function, as destroying
    // an unjoined thread would end the program.
    std::thread worker([&] {
        for (const std::string& name : names) e->preloadEffect(name);
        e->preloadEffect("Sounds/not-there.wav");
        done = true;
    });
    // The main thread plays the same effects from the other end meanwhile, loading some itself.
    e->playBackgroundMusic("Musics/theme.wav", true);
    // A round plays effects 23, 18, 13, 8 and 3, while the worker begins at 0, so both threads
    // load and may meet on the same name. The limit of 200 rounds ends the loop even if done is
    // set late.
    for (int round = 0; round < 200 && !done; ++round)
        for (int i = n - 1; i >= 0; i -= 5) e->playEffect(names[std::size_t(i)]);
    worker.join();
    // A name loaded from both threads must count once, and the absent file not at all, which
    // leaves exactly 24.
    EXPECT_EQ(e->getLoadedEffectCount(), std::size_t(n));
    for (const std::string& name : names) EXPECT_TRUE(e->isEffectLoaded(name)) << name;
    EXPECT_TRUE(e->isBackgroundMusicPlaying());
    // Reports from the worker are made on the main thread, when its queue runs.
    EXPECT_FALSE(missing("Sounds/not-there.wav"));
    // The worker has finished, so its report is already queued; running the queue here moves the
    // name into the missing list.
    Director::getInstance()->runMainThreadQueue();
    EXPECT_TRUE(missing("Sounds/not-there.wav"));
    for (const std::string& name : names) EXPECT_TRUE(opened(name)) << name;
}

TEST_F(SilentEngineTest, EffectsPreloadOnAWorkerWhileTheMainThreadPlays) {
    SilentAudioEngine e;
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i) {
        names.push_back("Sounds/s" + std::to_string(i) + ".wav");
        writeWav(assets + "/" + names.back(), 0.01);
    }
    // The worker goes through the names in order while the main thread cycles through the same 16,
    // so either may be the first to load an effect.
    std::thread worker([&] {
        for (const std::string& name : names) e.preloadEffect(name);
    });
    int played = 0;
    // A successful play adds 1. Fifty rounds over 16 names make three full passes and two more
    // plays, of the first two names.
    for (int round = 0; round < 50; ++round) played += e.playEffect(names[std::size_t(round % 16)]) != 0;
    worker.join();
    // Run after the join, when the worker can queue nothing more, so that the missing list checked
    // below is complete.
    Director::getInstance()->runMainThreadQueue();
    EXPECT_EQ(played, 50);
    EXPECT_EQ(e.getEffectPlayCount(), 50);
    for (const std::string& name : names) EXPECT_TRUE(e.isEffectLoaded(name));
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}
