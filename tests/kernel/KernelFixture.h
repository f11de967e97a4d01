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
#include "harness/LevelHarness.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/services/FileUtils.h"
#include "scene/BubbleObject.h"
#include "scene/Dashboard.h"
#include "scene/GameScene.h"

// A level played through the game scene on the harness: the virtual clock, strict assets and
// silent audio; every step since the level start is kept as a replay.
struct KernelTest : ::testing::Test {
    static constexpr float kFrame = harness::LevelHarness::kFrame;

    harness::LevelHarness h{FIZZ_TEST_ASSETS_DIR};
    platform::Scene* scene = nullptr;
    GameScene* game = nullptr;
    GameKernel* kernel = nullptr;
    bool expectNoMissingAssets = true;
    // Seconds per frame of advance, settle and drag.
    float& step = h.step;

    void SetUp() override {
        GameKernel::setSeed(20261223);
        // The rules play without lessons unless a test brings them (the game screen's set-up does).
        GameKernel::setTutorialHooks({});
        scene = h.scene();
        h.frame(kFrame);
    }

    void TearDown() override {
        if (expectNoMissingAssets) {
            for (const std::string& m : platform::FileUtils::getInstance()->getMissing())
                ADD_FAILURE() << "missing asset " << m;
        }
    }

    // Starts a level (optionally on a given board) as the game screen does and waits for input.
    // The seed is the one last set (the fixture's, a test's own).
    void startLevel(int level, const std::string& boardText = "") {
        static GameKernel::BoardOverride board;
        const GameKernel::BoardOverride* given = nullptr;
        if (!boardText.empty()) {
            std::string error;
            board = GameKernel::BoardOverride();
            ASSERT_TRUE(boardtext::parse(boardText, board, error)) << error;
            given = &board;
        }
        h.start(level, std::nullopt, given);
        game = h.game();
        kernel = h.kernel();
        ASSERT_NE(game, nullptr);
        settle();
    }

    // Advances the clock by seconds in steps.
    void advance(float seconds) { h.advance(seconds); }
    // Advances until input is open or the level has ended (at most maxSeconds); true when it settled.
    bool settle(float maxSeconds = 120.f) { return h.settle(maxSeconds); }
    // Touch phases at a point, through the event dispatcher (or straight to the kernel).
    void touchBegan(const platform::Vec2& p, int id = 0) { h.touchBegan(p, id); }
    void touchMoved(const platform::Vec2& p, int id = 0) { h.touchMoved(p, id); }
    void touchEnded(const platform::Vec2& p, int id = 0) { h.touchEnded(p, id); }
    static platform::Vec2 offset(int direction, float tiles) { return harness::LevelHarness::offset(direction, tiles); }
    // Touches the centre of a cell, drags by a vector in a few steps and releases.
    void drag(int row, int column, const platform::Vec2& by) { h.drag(row, column, by); }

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
