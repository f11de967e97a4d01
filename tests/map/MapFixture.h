#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../gamescene/SceneFixture.h"
#include "app/GameManager.h"
#include "app/Player.h"
#include "map/LayerLives.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "map/Zoomable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/KeyValueStore.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"

// The map's scene on the virtual clock: a fresh main user (in a temporary store) at a chosen level,
// the map layer and its windows, and fingers through the real dispatcher.
struct MapTest : SceneTest {
    TempDir data;
    double clock = 800000000.0;
    LayerMapWorld* map = nullptr;
    LayerPlayWindow* play = nullptr;
    LayerLives* lives = nullptr;

    void SetUp() override {
        SceneTest::SetUp();
        platform::SpriteFrameCache::getInstance()->removeSpriteFrames();
        platform::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
        platform::FileUtils::getInstance()->setWritablePath(data.path());
        platform::KeyValueStore::resetInstance();
        GameManager* gm = GameManager::getInstance();
        gm->resetForTests();
        GameManager::setTimeSourceForTests([this] { return clock; });
        gm->loadLocalData();
    }
    void TearDown() override {
        GameManager::setTimeSourceForTests({});
        GameManager::getInstance()->resetForTests();
        platform::KeyValueStore::resetInstance();
        SceneTest::TearDown();
    }
    static Player* me() { return GameManager::getInstance()->getMainUser(); }
    // Builds the map for a main user whose highest unlocked level is maxLevel, with its windows.
    void build(int maxLevel) {
        me()->setMaxLevelReached(maxLevel);
        map = LayerMapWorld::create();
        ASSERT_NE(map, nullptr);
        scene->addChild(map, 1);
        lives = LayerLives::create();
        ASSERT_NE(lives, nullptr);
        play = LayerPlayWindow::create();
        ASSERT_NE(play, nullptr);
        play->setLivesWindow(lives);
        scene->addChild(play, 30);
        scene->addChild(lives, 60);
        map->setPlayWindow(play);
        advance(1.f / 60);
    }
    // Where a level's bubble is on the screen now.
    platform::Vec2 screenOf(int level) const {
        return map->getMapContent()->convertToWorldSpace(map->getLevelPosition(level));
    }
    // Puts a level's bubble in the middle of the screen at once.
    void centreOn(int level) {
        map->moveToLevel(level, level, 0);
        map->getZoomable()->stopAllActions();
        advance(1.f / 60);
    }
    static platform::EventDispatcher* input() { return platform::Director::getInstance()->getEventDispatcher(); }
    static void tap(platform::Vec2 p, int id = 0) {
        input()->touchBegan(id, p);
        input()->touchEnded(id, p);
    }
    // A drag of finger 0 in frame steps.
    static void drag(platform::Vec2 from, platform::Vec2 by, int steps) {
        input()->touchBegan(0, from);
        for (int i = 1; i <= steps; ++i) {
            advance(1.f / 60);
            input()->touchMoved(0, from + by * (float(i) / float(steps)));
        }
        input()->touchEnded(0, from + by);
    }
    // Every node below a node.
    static void collect(platform::Node* n, std::vector<platform::Node*>& out) {
        out.push_back(n);
        for (platform::Node* c : n->getChildren()) collect(c, out);
    }
    // The map content's sprites drawn from a picture file, at a depth.
    std::vector<platform::Node*> contentAt(int z) const {
        std::vector<platform::Node*> out;
        for (platform::Node* c : map->getMapContent()->getChildren())
            if (c->getLocalZOrder() == z) out.push_back(c);
        return out;
    }
};
