#pragma once

#include <optional>

#include "SceneFixture.h"
#include "board/GameKernel.h"
#include "platform/core/EventDispatcher.h"
#include "scene/GameScene.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/WindowLayer.h"

// The first layer of a type among the running scene's children.
template <class T>
T* layerOf() {
    for (platform::Node* n : platform::Director::getInstance()->getRunningScene()->getChildren())
        if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
}

// The game screen as the scene flow builds it, with a main user whose coins the test sets.
struct GameScreenTest : SceneTest {
    GameScene* game = nullptr;

    void TearDown() override {
        GameKernel::setSeed(std::nullopt);
        GameManager::getInstance()->resetForTests();
        SceneTest::TearDown();
    }
    // Starts a level on the game screen and waits until the board takes input.
    void startScreen(int level, int coins = 0) {
        GameManager* gm = GameManager::getInstance();
        gm->resetForTests();
        Player blank;
        gm->updatePlayersInfo(&blank, {});
        user()->earnedCoins = coins;
        user()->usedCoins = 0;
        gm->setActiveLevel(level);
        GameKernel::setSeed(7);
        GameManager::setSceneLayersForTests(true);
        gm->runScene(GameManager::kSceneGame);
        advance(1.2f); // the fade into the game screen
        scene = platform::Director::getInstance()->getRunningScene();
        game = layerOf<GameScene>();
        ASSERT_NE(game, nullptr);
        waitForInput();
    }
    // Lets the board settle until it takes input again.
    static void waitForInput() {
        for (int i = 0; i < 900 && !kernel()->isReadyForInput(); ++i) advance(1.f / 60);
        ASSERT_TRUE(kernel()->isReadyForInput());
    }
    static GameKernel* kernel() { return GameKernel::getInstance(); }
    static Player* user() { return GameManager::getInstance()->getMainUser(); }
    static int balance() { return user()->earnedCoins - user()->usedCoins; }
    // Where a button sits on the screen.
    static platform::Vec2 worldOf(const GameButton* b) { return b->getParent()->convertToWorldSpace(b->getPosition()); }
    // Where a window's button sits on the screen.
    static platform::Vec2 buttonAt(WindowLayer* layer, int id) {
        for (GameButton* b : layer->getButtonGroup().getButtons())
            if (b->getClickableID() == id) return worldOf(b);
        ADD_FAILURE() << "no button " << id;
        return {};
    }
    static void tap(const platform::Vec2& p) {
        auto* d = platform::Director::getInstance()->getEventDispatcher();
        d->touchBegan(0, p);
        d->touchEnded(0, p);
    }
    // A finger that goes down at one point, moves to another and lifts there.
    static void drag(const platform::Vec2& from, const platform::Vec2& to) {
        auto* d = platform::Director::getInstance()->getEventDispatcher();
        d->touchBegan(0, from);
        d->touchMoved(0, to);
        d->touchEnded(0, to);
    }
    static void backKey() { platform::Director::getInstance()->getEventDispatcher()->keyReleased(platform::KeyCode::Back); }
};
