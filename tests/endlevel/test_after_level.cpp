// What follows the end of a level: the map positioned and celebrating as the situation asks, the
// next level's play window, the notice past the last level, and the lives window on Try Again.
#include <algorithm>

#include "EndLevelFixture.h"
#include "map/LayerLives.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "map/Zoomable.h"
#include "menus/LayerNoMoreLevel.h"

namespace {

struct AfterLevelTest : EndLevelTest {
    // Advances frame by frame until the game manager has built a map (at most a few seconds).
    LayerMapWorld* waitForMap() {
        for (int frame = 0; frame < 5 * 60 && !gm->getMapWorld(); ++frame) advance(1.f / 60);
        return gm->getMapWorld();
    }
    // Where the map content stands when a level is centred as far as the edges allow.
    static platform::Vec2 viewOf(LayerMapWorld* map, int level) {
        const float s = map->getZoomable()->getScaleX();
        const float W = map->getStageWidth();
        const platform::Vec2 p = map->getLevelPosition(level);
        return {std::clamp(270 - p.x * s, 540 - W * s, 0.f), std::clamp(480 - p.y * s, 960 - 6 * W * s, 0.f)};
    }
    // The camera rests on one level until delay seconds have passed, then travels to another.
    void expectTravel(LayerMapWorld* map, int from, int to, float delay) {
        const platform::Vec2 start = viewOf(map, from), target = viewOf(map, to);
        EXPECT_NEAR(map->getZoomable()->getPosition().distance(start), 0, 1);
        advance(delay - 0.1f);
        EXPECT_NEAR(map->getZoomable()->getPosition().distance(start), 0, 1) << "moved before " << delay << " s";
        advance(2.3f);
        EXPECT_NEAR(map->getZoomable()->getPosition().distance(target), 0, 1);
    }
    LayerWinWindow* winWith(int level, int unlocked, int score) {
        startLevel(level, unlocked);
        auto* win = layerOf<LayerWinWindow>();
        gm->setLastScoreAchieved(score);
        win->showTheWindow();
        advance(3.f);
        return win;
    }
};

TEST_F(AfterLevelTest, AFirstWinTravelsToTheNewLevelAfterThreeSecondsAndCelebrates) {
    LayerWinWindow* win = winWith(5, 5, stars(5, 2));
    const int gained = win->getStarsGained();
    EXPECT_EQ(gained, 3);
    press(buttonOf(win, LayerWinWindow::kClose));
    LayerMapWorld* map = waitForMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getNewStarsCount(), gained);
    EXPECT_EQ(map->getCelebratedLevel(), 5);
    expectTravel(map, 5, 6, 3.f);
}

TEST_F(AfterLevelTest, AReplayWinTravelsOnAfterTwoSecondsWithNoNewStars) {
    me->setScoreForLevel(3, stars(3, 2));
    LayerWinWindow* win = winWith(3, 10, stars(3, 0));
    press(buttonOf(win, LayerWinWindow::kClose));
    LayerMapWorld* map = waitForMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getNewStarsCount(), 0);
    EXPECT_EQ(map->getCelebratedLevel(), 3);
    expectTravel(map, 3, 4, 2.f);
}

TEST_F(AfterLevelTest, NextOffersTheFollowingLevelUpToTheLastOne) {
    struct Case {
        int level;
        bool playWindow;
    };
    for (const Case& c : {Case{60, true}, Case{61, false}}) {
        SCOPED_TRACE(c.level);
        gm->resetForTests();
        gm->loadLocalData();
        me = gm->getMainUser();
        LayerWinWindow* win = winWith(c.level, c.level, stars(c.level, 0));
        press(buttonOf(win, LayerWinWindow::kNext));
        LayerMapWorld* map = waitForMap();
        ASSERT_NE(map, nullptr);
        // Either drops in five seconds after the map (a new level was unlocked).
        ASSERT_NE(LayerNoMoreLevel::pInstance, nullptr);
        WindowLayer* offered = c.playWindow ? static_cast<WindowLayer*>(gm->getPlayWindow()) : LayerNoMoreLevel::pInstance;
        WindowLayer* other = c.playWindow ? static_cast<WindowLayer*>(LayerNoMoreLevel::pInstance) : gm->getPlayWindow();
        EXPECT_TRUE(offered->isWindowShown());
        EXPECT_FALSE(other->isWindowShown());
        advance(4.9f);
        EXPECT_GE(offered->getWindow()->getPositionY(), 960);
        advance(1.f);
        EXPECT_NEAR(offered->getWindow()->getPositionY(), offered->getWindow()->getRestingY(), 2);
        if (c.playWindow) {
            EXPECT_EQ(gm->getPlayWindow()->getLevelNumber(), c.level + 1);
        }
    }
}

TEST_F(AfterLevelTest, LeavingALostLevelRestsTheMapOnItWithoutACelebration) {
    startLevel(9, 20);
    auto* lose = layerOf<LayerLoseWindow>();
    gm->getGameScenePointer()->EndGameWithLose();
    advance(4.5f);
    press(buttonOf(lose, LayerLoseWindow::kClose));
    LayerMapWorld* map = waitForMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCelebratedLevel(), -1);
    expectTravel(map, 9, 9, 1.f);
    EXPECT_EQ(me->getMaxLevelReached(), 20);
}

TEST_F(AfterLevelTest, TryAgainWithoutALifeOpensTheLivesWindowOverTheLoseWindow) {
    startLevel(9, 20);
    auto* lose = layerOf<LayerLoseWindow>();
    auto* lives = layerOf<LayerLives>();
    ASSERT_NE(lives, nullptr);
    EXPECT_GT(lives->getLocalZOrder(), lose->getLocalZOrder());
    gm->getGameScenePointer()->EndGameWithLose();
    me->activeLives = 0;
    me->setLastTimeLifeObtained(clock);
    advance(4.5f);
    press(buttonOf(lose, LayerLoseWindow::kTryAgain));
    EXPECT_TRUE(lives->isWindowShown());
    EXPECT_TRUE(lose->isWindowShown());
    advance(2.f);
    EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneGame);
    EXPECT_EQ(gm->getMapWorld(), nullptr);
}

} // namespace
