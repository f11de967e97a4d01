#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "app/GameManager.h"
#include "board/LevelsRepository.h"
#include "bridges/SoundManager.h"
#include "harness/LevelHarness.h"
#include "platform/core/Director.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"

// A running scene on the harness's virtual clock with the game's assets in strict mode and silent audio.
struct SceneTest : ::testing::Test {
    harness::LevelHarness h{FIZZ_TEST_ASSETS_DIR};
    platform::Scene* scene = nullptr;
    platform::NullRenderer& renderer = h.nullRenderer();
    RecordingAudioEngine* audio = nullptr;

    void SetUp() override {
        scene = h.scene();
        h.frame(1.f / 60);
    }
    void TearDown() override {
        using namespace platform;
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        if (audio) {
            SoundManager::getInstance()->waitUntilReadyForTests();
            SoundManager::getInstance()->resetStateForTests();
            AudioEngine::resetInstance();
            audio = nullptr;
        }
    }
    // Installs a recording audio engine with the effects preloaded and the sound manager in the scene.
    RecordingAudioEngine* recordAudio() {
        SoundManager* sound = SoundManager::getInstance();
        sound->waitUntilReadyForTests();
        audio = new RecordingAudioEngine();
        platform::AudioEngine::setInstance(audio);
        sound->resetStateForTests();
        sound->restartPreloadForTests();
        sound->waitUntilReadyForTests();
        platform::Director::getInstance()->mainLoop(0, false);
        sound->removeFromParentAndCleanup(false);
        scene->addChild(sound);
        audio->clear();
        return audio;
    }
    // Scheduler times at which an effect started playing.
    std::vector<double> effectTimes(const std::string& path) const {
        std::vector<double> out;
        for (const AudioCall& c : audio->callsOf("playEffect"))
            if (c.path == path) out.push_back(c.time);
        return out;
    }
    static double now() { return platform::Director::getInstance()->getScheduler()->getTime(); }
    // Advances the virtual clock in frames of the given length.
    static void advance(float seconds, float step = 1.f / 60.f) {
        int frames = int(seconds / step + 0.5f);
        for (int i = 0; i < frames; ++i) platform::Director::getInstance()->mainLoop(step, false);
    }
    // Every asset name reported missing so far, joined for a failure message.
    static std::string missingList() {
        std::string all;
        for (const std::string& m : platform::FileUtils::getInstance()->getMissing()) all += m + "\n";
        return all;
    }
    // Selects a level in the catalogue and generates its board.
    static std::vector<int> loadLevel(int level) {
        std::vector<int> matrix;
        LevelsRepository::getInstance()->setLevel(level);
        LevelsRepository::getInstance()->GenerateInitialMatrix(matrix);
        GameManager::getInstance()->setActiveLevel(level);
        return matrix;
    }
};
