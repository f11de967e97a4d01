#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameManager.h"
#include "board/BoardText.h"
#include "board/CellCodes.h"
#include "board/GameKernel.h"
#include "board/LevelsRepository.h"
#include "bridges/SoundManager.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "scene/BubbleObject.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"

// A level played through the game scene on the virtual clock, with strict assets and silent audio.
struct KernelTest : ::testing::Test {
    static constexpr float kFrame = 1.f / 60.f;

    platform::Scene* scene = nullptr;
    GameScene* game = nullptr;
    GameKernel* kernel = nullptr;
    platform::NullRenderer renderer;
    // When the game scene does not route touches to the kernel itself, the test hands them over.
    bool directTouches = false;
    bool expectNoMissingAssets = true;
    float step = kFrame;

    void SetUp() override {
        using namespace platform;
        AudioEngine::useSilentEngine();
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(&renderer);
        Director::getInstance()->setVisibleSize(Size(540, 960));
        FileUtils::getInstance()->setAssetsPath(FIZZ_TEST_ASSETS_DIR);
        FileUtils::getInstance()->setStrict(true);
        FileUtils::getInstance()->clearMissing();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
        GameKernel::setSeed(20261223);
        GameKernel::setBoardOverride(nullptr);
        // The rules play without lessons unless a test brings them (the game screen's set-up does).
        GameKernel::setTutorialHooks({});
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(kFrame, false);
    }

    void TearDown() override {
        using namespace platform;
        if (expectNoMissingAssets) {
            for (const std::string& m : FileUtils::getInstance()->getMissing()) ADD_FAILURE() << "missing asset " << m;
        }
        GameKernel::setBoardOverride(nullptr);
        GameKernel::setSeed(std::nullopt);
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        Director::getInstance()->purge();
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::getInstance()->clearMissing();
        FileUtils::getInstance()->setStrict(false);
    }

    // Starts a level (optionally on a given board) as the game screen does and waits for input.
    void startLevel(int level, const std::string& boardText = "") {
        GameKernel::BoardOverride board;
        if (!boardText.empty()) {
            std::string error;
            ASSERT_TRUE(boardtext::parse(boardText, board, error)) << error;
            GameKernel::setBoardOverride(&board);
        } else {
            GameKernel::setBoardOverride(nullptr);
        }
        GameManager::getInstance()->setActiveLevel(level);
        kernel = GameKernel::getInstance();
        kernel->removeFromParentAndCleanup(true);
        game = GameScene::create();
        ASSERT_NE(game, nullptr);
        scene->addChild(game, 10);
        if (!game->getChildByTag(GameScene::kKernelTag)) {
            // The scene does not host the kernel yet: do what its start would do.
            game->addChild(kernel, 0, GameScene::kKernelTag);
            kernel->setActiveScene(game);
            kernel->initGameKernel();
            directTouches = true;
        }
        settle();
    }

    // Advances the clock by seconds in steps.
    void advance(float seconds) {
        const int n = int(std::ceil(seconds / step));
        for (int i = 0; i < n; ++i) platform::Director::getInstance()->mainLoop(step, false);
    }

    // Advances until input is open or the level has ended (at most maxSeconds); true when it settled.
    bool settle(float maxSeconds = 120.f) {
        float t = 0;
        // Let the release's own timers start before looking at the flags.
        platform::Director::getInstance()->mainLoop(step, false);
        while (t < maxSeconds) {
            if (kernel->isReadyForInput() || kernel->isGameOver()) return true;
            platform::Director::getInstance()->mainLoop(step, false);
            t += step;
        }
        return false;
    }

    // Touch phases at a point, through the event dispatcher (or straight to the kernel).
    void touchBegan(const platform::Vec2& p, int id = 0) {
        if (directTouches) {
            if (id == 0 && !game->isLevelEnded()) kernel->ProcessTouchBegin(p);
        } else {
            platform::Director::getInstance()->getEventDispatcher()->touchBegan(id, p);
        }
    }
    void touchMoved(const platform::Vec2& p, int id = 0) {
        if (directTouches) {
            if (id == 0 && !game->isLevelEnded()) kernel->ProcessTouchMoved(p);
        } else {
            platform::Director::getInstance()->getEventDispatcher()->touchMoved(id, p);
        }
    }
    void touchEnded(const platform::Vec2& p, int id = 0) {
        if (directTouches) {
            if (id == 0 && !game->isLevelEnded()) kernel->ProcessTouchEnded(p);
        } else {
            platform::Director::getInstance()->getEventDispatcher()->touchEnded(id, p);
        }
    }

    static platform::Vec2 offset(int direction, float tiles) {
        const float d = tiles * GameKernel::getTileWidth();
        switch (direction) {
        case GameKernel::kUp: return {0, d};
        case GameKernel::kDown: return {0, -d};
        case GameKernel::kLeft: return {-d, 0};
        case GameKernel::kRight: return {d, 0};
        default: return {0, 0};
        }
    }

    // Touches the centre of a cell, drags by a vector in a few steps and releases.
    void drag(int row, int column, const platform::Vec2& by) {
        const platform::Vec2 start = kernel->getPositionForCell(row, column);
        touchBegan(start);
        for (int i = 1; i <= 3; ++i) {
            touchMoved(start + by * (float(i) / 3.f));
            platform::Director::getInstance()->mainLoop(step, false);
        }
        touchEnded(start + by);
    }

    // A swipe of one tile and the wait for the board to settle.
    void swipe(int row, int column, int direction, float tiles = 1.f) {
        drag(row, column, offset(direction, tiles));
        ASSERT_TRUE(settle()) << "the board did not settle";
    }

    int code(int row, int column) const { return kernel->codeAt(row, column); }
    int score() const { return kernel->currentScore(); }
    BubbleObject* bubble(int row, int column) const {
        return dynamic_cast<BubbleObject*>(kernel->GetBubbleFromMatrix(row, column));
    }
    // The matrix as text rows, for messages.
    std::string boardText() const {
        std::string s;
        for (int r = 1; r <= kernel->getRows(); ++r) {
            for (int c = 1; c <= kernel->getColumns(); ++c) s += std::to_string(code(r, c)) + " ";
            s += "\n";
        }
        return s;
    }
};
