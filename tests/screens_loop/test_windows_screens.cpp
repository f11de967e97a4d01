// The end-of-level windows as a player sees them.
#include "ScreensFixture.h"
#include "menus/LayerNoMoreCoins.h"
#include "menus/LayerNoMoreLevel.h"
#include "scene/GameScene.h"
#include "scene/LayerLoseWindow.h"
#include "scene/LayerWinWindow.h"

namespace {

struct WindowScreens : ScreensTest {
    // A game screen on a level, with the user having reached a given level.
    void startLevel(int level, int unlocked) {
        GameManager* gm = GameManager::getInstance();
        gm->loadLocalData();
        gm->getMainUser()->setMaxLevelReached(unlocked);
        gm->setActiveLevel(level);
        gm->runScene(GameManager::kSceneGame);
        advance(1.5f);
        // The windows are judged over a plain backdrop, so that changes to the board's looks do
        // not move their references.
        platform::Scene* running = platform::Director::getInstance()->getRunningScene();
        layerOf<GameScene>()->setVisible(false);
        running->addChild(platform::LayerColor::create(platform::Color4B(30, 70, 120, 255)), 0);
        // The board's start draws a varying number of cosmetic random values: restart the stream.
        platform::Random::cosmetic().seed(11);
    }
    template <class T> static T* layerOf() {
        for (platform::Node* n : platform::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
};

TEST_F(WindowScreens, WinWindowWithTwoStars) {
    startLevel(12, 12);
    GameManager* gm = GameManager::getInstance();
    gm->setLastScoreAchieved(gm->getScoreForStars(12, 1) + 130);
    layerOf<LayerWinWindow>()->showTheWindow();
    advance(3.5f);
    expectScreen("win_two_stars");
}

TEST_F(WindowScreens, LoseBannerMidFlightAndTheWindow) {
    startLevel(14, 20);
    GameManager::getInstance()->setAchievedGoals(1);
    GameManager::getInstance()->getGameScenePointer()->EndGameWithLose();
    advance(1.5f);
    expectScreen("lose_banner");
    advance(3.5f);
    expectScreen("lose_window");
}

TEST_F(WindowScreens, NoticeWindows) {
    startLevel(3, 3);
    ASSERT_NE(LayerNoMoreCoins::pInstance, nullptr);
    LayerNoMoreCoins::pInstance->showTheWindow(0);
    advance(1.5f);
    expectScreen("no_more_coins");
    LayerNoMoreCoins::pInstance->closeWindow();
    LayerNoMoreLevel* noMoreLevel = LayerNoMoreLevel::create();
    platform::Director::getInstance()->getRunningScene()->addChild(noMoreLevel, 35);
    noMoreLevel->showTheWindow(0);
    advance(1.5f);
    expectScreen("no_more_level");
}

} // namespace
