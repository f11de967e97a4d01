#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "bridges/SoundManager.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "platform/services/KeyValueStore.h"

// One call made to the audio engine, stamped with the virtual clock.
struct AudioCall {
    std::string op;
    std::string path;
    float value = 0;
    double time = 0;
};

// An audio engine that records every call; preloading can be held back by a gate.
class RecordingAudioEngine : public platform::AudioEngine {
public:
    void preloadBackgroundMusic(const std::string& path) override { record("preloadMusic", path); }
    void playBackgroundMusic(const std::string& path, bool loop) override {
        record("playMusic", path, loop ? 1.f : 0.f);
        current_ = path;
        playing_ = true;
    }
    void stopBackgroundMusic(bool releaseData) override {
        record("stopMusic", "", releaseData ? 1.f : 0.f);
        playing_ = false;
    }
    void pauseBackgroundMusic() override { record("pauseMusic"); }
    void resumeBackgroundMusic() override { record("resumeMusic"); }
    bool isBackgroundMusicPlaying() const override { return playing_; }
    void setBackgroundMusicVolume(float volume) override {
        record("volume", "", volume);
        volume_ = volume;
    }
    float getBackgroundMusicVolume() const override { return volume_; }
    std::string getCurrentMusic() const override { return current_; }
    void preloadEffect(const std::string& path) override {
        {
            std::unique_lock<std::mutex> lock(gateMutex_);
            gateCv_.wait(lock, [&] { return gateOpen_; });
        }
        record("preloadEffect", path);
    }
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        record("playEffect", path, gain);
        return 1;
    }
    void stopAllEffects() override { record("stopAllEffects"); }
    void unloadEffect(const std::string& path) override { record("unloadEffect", path); }
    void end() override { record("end"); }

    // Holds preloadEffect calls until openGate().
    void closeGate() {
        std::lock_guard<std::mutex> lock(gateMutex_);
        gateOpen_ = false;
    }
    void openGate() {
        {
            std::lock_guard<std::mutex> lock(gateMutex_);
            gateOpen_ = true;
        }
        gateCv_.notify_all();
    }
    // A copy of the calls so far.
    std::vector<AudioCall> calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The calls with one operation name.
    std::vector<AudioCall> callsOf(const std::string& op) const {
        std::vector<AudioCall> out;
        for (const AudioCall& c : calls())
            if (c.op == op) out.push_back(c);
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

private:
    void record(const std::string& op, const std::string& path = "", float value = 0) {
        const double t = platform::Director::getInstance()->getScheduler()->getTime();
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({op, path, value, t});
    }

    mutable std::mutex mutex_;
    std::vector<AudioCall> calls_;
    std::mutex gateMutex_;
    std::condition_variable gateCv_;
    bool gateOpen_ = true;
    std::string current_;
    bool playing_ = false;
    float volume_ = 1;
};

// A fresh temporary folder, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fizz-app-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Puts the director, the game manager, the sound manager and the store back to a fresh state,
// with a recording audio engine, a settings store in a temporary folder and a fixed clock.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Director::getInstance()->purge();
        // The preload thread must not be using the old engine when it is replaced.
        SoundManager::getInstance()->waitUntilReadyForTests();
        audio = new RecordingAudioEngine();
        platform::AudioEngine::setInstance(audio);
        SoundManager::getInstance()->resetStateForTests();
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        GameManager::getInstance()->resetForTests();
        // The flow and the music are checked on their own, whatever layers the scenes have.
        GameManager::setSceneLayersForTests(false);
        platform::FileUtils::getInstance()->setWritablePath(dir.path());
        platform::KeyValueStore::resetInstance();
        now = 800000000.0;
        GameManager::setTimeSourceForTests([this] { return now; });
    }

    void TearDown() override {
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        platform::Director::getInstance()->purge();
        SoundManager::getInstance()->resetStateForTests();
        GameManager::getInstance()->resetForTests();
        GameManager::setTimeSourceForTests({});
        GameManager::setSceneLayersForTests(true);
        platform::KeyValueStore::resetInstance();
    }

    // Advances the virtual clock in 1/60 s frames.
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) platform::Director::getInstance()->mainLoop(1.f / 60, false);
    }
    // Advances the virtual clock by at least the given seconds.
    void runSeconds(double seconds) { runFrames(int(seconds * 60 + 0.5)); }
    // A running scene holding the sound manager, so that its timers advance.
    void runSceneWithSoundManager() {
        auto* scene = platform::Scene::create();
        platform::Director::getInstance()->runWithScene(scene);
        scene->addChild(SoundManager::getInstance());
    }
    // The settings store the game uses.
    platform::KeyValueStore* store() { return platform::KeyValueStore::getInstance(); }

    TempDir dir;
    RecordingAudioEngine* audio = nullptr;
    double now = 0;
};
