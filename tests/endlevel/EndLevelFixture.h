#pragma once

#include "../ui/UiFixture.h"
#include "board/GameKernel.h"
#include "platform/services/KeyValueStore.h"
#include "scene/GameScene.h"
#include "scene/LayerLoseWindow.h"
#include "scene/LayerWinWindow.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameWindow.h"

// A game screen built by the game manager, with a fresh main user saved in a temporary folder and
// a fixed game clock, on the virtual clock.
struct EndLevelTest : SceneTest {
    TempDir data;
    GameManager* gm = GameManager::getInstance();
    Player* me = nullptr;
    double clock = 800000000.0;

    void SetUp() override {
        SceneTest::SetUp();
        platform::FileUtils::getInstance()->setWritablePath(data.path());
        platform::KeyValueStore::resetInstance();
        gm->resetForTests();
        GameManager::setTimeSourceForTests([this] { return clock; });
        gm->loadLocalData();
        GameKernel::setSeed(7);
        me = gm->getMainUser();
    }
    void TearDown() override {
        SoundManager::getInstance()->removeFromParentAndCleanup(false);
        platform::Director::getInstance()->purge();
        gm->resetForTests();
        GameManager::setTimeSourceForTests({});
        GameKernel::setSeed(std::nullopt);
        platform::KeyValueStore::resetInstance();
        SceneTest::TearDown();
    }
    // A game screen on a level, the user having unlocked up to another one.
    void startLevel(int level, int unlocked) {
        me->setMaxLevelReached(unlocked);
        gm->setActiveLevel(level);
        gm->runScene(GameManager::kSceneGame);
        advance(1.2f);
    }
    template <class T> static T* layerOf() {
        for (platform::Node* n : platform::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
    // Taps the centre of a button.
    static void press(platform::Node* button) {
        const platform::Vec2 p = button->convertToWorldSpace(platform::Vec2(0, 0));
        Finger::tap(p.x, p.y);
    }
    // The button of a window with a clickable id.
    static GameButton* buttonOf(WindowLayer* layer, int id) {
        for (GameButton* b : layer->getButtonGroup().getButtons())
            if (b->getClickableID() == id) return b;
        return nullptr;
    }
    // Star thresholds of a level.
    int stars(int level, int n) const { return gm->getScoreForStars(level, n); }
    // The main user's progress as the store holds it.
    static int storedMaxLevel() {
        return platform::KeyValueStore::getInstance()->getIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", -1);
    }
    static int storedScore(int level) {
        Player p;
        p.setScoresByString(platform::KeyValueStore::getInstance()->getStringForKey("KEY_SCORES_PLAYER-1"));
        return p.getScoreForLevel(level);
    }
};
