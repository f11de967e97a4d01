#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/BoardGeometry.h"
#include "bridges/SoundManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/AudioEngineSilent.h"
#include "platform/services/FileUtils.h"
#include "scene/PiecesObject.h"

// A running scene on the virtual clock with a pieces node at the origin, the game's sprite sheet,
// strict asset checks, a silent audio engine that counts effects, and a fixed 8 x 8 board.
struct PiecesTest : ::testing::Test {
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr float kScreenW = 640.f;
    static constexpr float kScreenH = 1136.f;

    platform::Scene* scene = nullptr;
    platform::Node* pieces = nullptr;
    platform::NullRenderer renderer;
    platform::SilentAudioEngine* audio = nullptr;
    PiecesObject::BoardOverride board;
    // Nodes the test looks at after they removed themselves.
    std::vector<platform::RefPtr<platform::Node>> kept;
    // Tests that expect a missing asset clear this.
    bool expectNoMissingAssets = true;

    void SetUp() override {
        using namespace platform;
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(&renderer);
        Director::getInstance()->setVisibleSize(Size(kScreenW, kScreenH));
        FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);

        // The sound manager's own preload is not what these tests check.
        SoundManager* sound = SoundManager::getInstance();
        sound->waitUntilReadyForTests();
        audio = new SilentAudioEngine();
        AudioEngine::setInstance(audio);
        sound->resetStateForTests();
        sound->preloadSoundEffectsNow();

        FileUtils::getInstance()->setStrict(true);
        FileUtils::getInstance()->clearMissing();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");

        Random::cosmetic().seed(20261223);
        board.geometry = BoardGeometry::fromVisibleSize(kScreenW, kScreenH);
        board.columns = 8;
        board.rows = 8;
        PiecesObject::setBoardOverride(&board);

        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        pieces = Node::create();
        scene->addChild(pieces, 10);
        // The sound manager's clock runs with the level's music, as in the game; its pop throttle needs it.
        scene->addChild(sound);
        sound->playBackgroundMusic("Musics/GameMusic1.mp3", 0, 0);
        advance(0.1f);
    }

    void TearDown() override {
        using namespace platform;
        if (expectNoMissingAssets) {
            for (const std::string& m : FileUtils::getInstance()->getMissing()) ADD_FAILURE() << "missing asset " << m;
        }
        kept.clear();
        PiecesObject::setBoardOverride(nullptr);
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::getInstance()->clearMissing();
        FileUtils::getInstance()->setStrict(false);
    }

    // Keeps a node alive until the end of the test, so that it can be checked after it removed itself.
    template <class T>
    T* keep(T* node) {
        kept.emplace_back(node);
        return node;
    }
    // Installs the board again after a change to `board`.
    void applyBoard() { PiecesObject::setBoardOverride(&board); }
    float tile() const { return board.geometry.tileWidth; }
    // Centre of a cell, from the board geometry.
    platform::Vec2 cell(int row, int column) const {
        return getPositionForCell(board.geometry, board.columns, board.rows, row, column);
    }
    // Advances the virtual clock by whole frames covering the seconds.
    void advance(float seconds, float step = kFrame) {
        int frames = int(std::ceil(seconds / step - 1e-4f));
        for (int i = 0; i < frames; ++i) platform::Director::getInstance()->mainLoop(step, false);
    }
    // Seconds advanced by mainLoop so far.
    static double now() { return platform::Director::getInstance()->getTotalTime(); }
    // Times an effect was played.
    int played(const std::string& path) const { return audio->getEffectPlayCount(path); }
    // True when a sprite shows the named frame of the sheet.
    static bool showsFrame(const platform::Sprite* sprite, const std::string& name) {
        platform::SpriteFrame* frame = platform::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    }
    // A copy of the cosmetic stream, to predict the next draws.
    static platform::Random peekCosmetic() { return platform::Random::cosmetic(); }
};
