#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../app/AppTestSupport.h"
#include "app/GameManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/services/FileUtils.h"

// The game's own scenes on the virtual clock: real layers, the game's assets in strict mode, a
// recording audio engine, a settings store in a temporary folder and a fixed game clock.
class MenusTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        GameManager::setSceneLayersForTests(true);
        platform::Director::getInstance()->setRenderer(&renderer);
        platform::Director::getInstance()->setVisibleSize(platform::Size(540, 960));
        platform::FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        platform::FileUtils::getInstance()->setStrict(true);
        platform::FileUtils::getInstance()->clearMissing();
        SoundManager::getInstance()->restartPreloadForTests();
        SoundManager::getInstance()->waitUntilReadyForTests();
    }
    void TearDown() override {
        EXPECT_TRUE(platform::FileUtils::getInstance()->getMissing().empty()) << missingList();
        AppFixture::TearDown();
        platform::Director::getInstance()->setRenderer(nullptr);
        platform::FileUtils::getInstance()->clearMissing();
        platform::FileUtils::getInstance()->setStrict(false);
    }
    // Every asset reported missing so far.
    static std::string missingList() {
        std::string all;
        for (const std::string& m : platform::FileUtils::getInstance()->getMissing()) all += m + "\n";
        return all;
    }
    // The running scene's first child layer of a type, or null.
    template <class T>
    static T* findLayer() {
        platform::Scene* scene = platform::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (platform::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }
    // A tap of the first finger, a frame down and a frame up.
    void tap(const platform::Vec2& p) {
        platform::EventDispatcher* input = platform::Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, p);
        runFrames(1);
        input->touchEnded(0, p);
        runFrames(1);
    }
    // Height of the visible screen.
    static float screenHeight() { return platform::Director::getInstance()->getVisibleSize().height; }
    // Effects played so far with that path.
    int effectsPlayed(const std::string& path) const {
        int n = 0;
        for (const AudioCall& c : audio->callsOf("playEffect"))
            if (c.path == path) ++n;
        return n;
    }

    platform::NullRenderer renderer;
};
