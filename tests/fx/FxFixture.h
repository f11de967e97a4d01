#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"

// A running scene on the virtual clock with a counting renderer, strict asset checks and a
// scratch folder for files the tests write.
struct FxTest : ::testing::Test {
    platform::Scene* scene = nullptr;
    platform::NullRenderer renderer;
    std::string dir;

    void SetUp() override {
        using namespace platform;
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(&renderer);
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->setStrict(true);
        FileUtils::getInstance()->clearMissing();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = (std::filesystem::temp_directory_path() /
               (std::string("fizz_fx_") + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" +
                info->name()))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        using namespace platform;
        Director::getInstance()->purge();
        TextureCache::getInstance()->removeAllTextures();
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::getInstance()->clearMissing();
        FileUtils::getInstance()->setStrict(false);
        std::filesystem::remove_all(dir);
    }
    // Advances the virtual clock in frames of the given length, without drawing.
    void advance(float seconds, float step = 1.f / 60.f) {
        int frames = int(seconds / step + 0.5f);
        for (int i = 0; i < frames; ++i) platform::Director::getInstance()->mainLoop(step, false);
    }
    // True when the missing-asset list names the asset.
    static bool reported(const std::string& name) {
        for (const std::string& m : platform::FileUtils::getInstance()->getMissing())
            if (m == name) return true;
        return false;
    }
};
