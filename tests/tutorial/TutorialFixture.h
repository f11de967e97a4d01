#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/GameKernel.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/FileUtils.h"

// A running scene on the virtual clock with the game's assets in strict mode, for the lessons'
// pieces outside a level. The screen size can be changed before build().
struct TutorialTest : ::testing::Test {
    static constexpr float kFrame = 1.f / 60.f;

    platform::Scene* scene = nullptr;
    platform::NullRenderer renderer;
    // Nodes the test looks at after they removed themselves.
    std::vector<platform::RefPtr<platform::Node>> kept;

    void SetUp() override { build(540, 960); }

    // Starts a fresh scene on a screen of width x height points.
    void build(float width, float height) {
        using namespace platform;
        kept.clear();
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(&renderer);
        Director::getInstance()->setVisibleSize(Size(width, height));
        FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        FileUtils::getInstance()->setStrict(true);
        FileUtils::getInstance()->clearMissing();
        GameKernel::getInstance(); // lays the board out for this screen
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        advance(kFrame);
    }

    void TearDown() override {
        using namespace platform;
        for (const std::string& m : FileUtils::getInstance()->getMissing()) ADD_FAILURE() << "missing asset " << m;
        kept.clear();
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::getInstance()->clearMissing();
        FileUtils::getInstance()->setStrict(false);
    }

    // Keeps a node alive until the end of the test.
    template <class T>
    T* keep(T* node) {
        kept.emplace_back(node);
        return node;
    }
    // Advances the virtual clock by whole frames covering the seconds.
    void advance(float seconds) {
        const int frames = int(std::ceil(seconds / kFrame - 1e-3f));
        for (int i = 0; i < frames; ++i) platform::Director::getInstance()->mainLoop(kFrame, false);
    }
    static float tile() { return GameKernel::getTileWidth(); }
    static platform::Size screen() { return platform::Director::getInstance()->getVisibleSize(); }
    // True when a sprite shows the named frame of the sheets.
    static bool showsFrame(const platform::Sprite* sprite, const std::string& name) {
        platform::SpriteFrame* frame = platform::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    }
    // A node's box on the screen.
    static platform::Rect screenBox(const platform::Node* node) {
        const platform::Size s = node->getContentSize();
        const platform::Vec2 a = node->convertToWorldSpace({0, 0});
        const platform::Vec2 b = node->convertToWorldSpace({s.width, s.height});
        return platform::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
};
