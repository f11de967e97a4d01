// Winning a level: the result recorded and saved, the stars popping, the choices.
#include "EndLevelFixture.h"

namespace {

struct WinWindowTest : EndLevelTest {
    LayerWinWindow* win = nullptr;
    // Starts a level and wins it with a score.
    void winWith(int level, int unlocked, int score) {
        startLevel(level, unlocked);
        win = layerOf<LayerWinWindow>();
        ASSERT_NE(win, nullptr);
        gm->setLastScoreAchieved(score);
        win->showTheWindow();
    }
};

TEST_F(WinWindowTest, AFirstWinUnlocksTheNextLevelGivesTheLifeBackAndIsSavedAtOnce) {
    me->activeLives = 3;
    const int score = stars(5, 0) + 10;
    winWith(5, 5, score);
    EXPECT_TRUE(win->isNewLevel());
    EXPECT_EQ(me->getMaxLevelReached(), 6);
    EXPECT_EQ(me->getScoreForLevel(5), score);
    EXPECT_EQ(me->activeLives, 4);
    EXPECT_EQ(win->getStarsGained(), 1);
    // Level indexes up to 9 are not shared.
    EXPECT_FALSE(win->getShareButton()->isVisible());
    // In the store already, while the game screen is still running.
    EXPECT_EQ(storedMaxLevel(), 6);
    EXPECT_EQ(storedScore(5), score / 10 * 10);
    EXPECT_TRUE(win->isWindowShown());
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(WinWindowTest, AReplayKeepsTheBestScoreAndCountsOnlyStarsBeyondTheOldBest) {
    const int level = 3;
    const int t0 = stars(level, 0), t1 = stars(level, 1), t2 = stars(level, 2);
    struct Case {
        int oldBest, score, gained, best;
    };
    const Case cases[] = {
        {t1 + 5, t0 + 5, 0, t1 + 5}, // lower score, fewer stars
        {t0, t2, 2, t2},             // one star before, three now
        {t1, t1 + 50, 0, t1 + 50},   // same stars, higher score
        {0, t1, 2, t1},              // unlocked beyond but never scored
        {t2, 2000000, 0, 999900},    // a score beyond the board is capped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.oldBest) + " -> " + std::to_string(c.score));
        me->setScoreForLevel(level, c.oldBest);
        winWith(level, 10, c.score);
        EXPECT_FALSE(win->isNewLevel());
        EXPECT_EQ(win->getStarsGained(), c.gained);
        EXPECT_EQ(me->getScoreForLevel(level), c.best);
        EXPECT_EQ(me->getMaxLevelReached(), 10);
        EXPECT_FALSE(win->getShareButton()->isVisible());
    }
}

TEST_F(WinWindowTest, TwoStarsPopAfterOneAndAHalfSecondsAndTheCymbalsComeFirst) {
    recordAudio();
    const int level = 12;
    winWith(level, level, stars(level, 1) + 1);
    const double shown = now();
    EXPECT_TRUE(win->getShareButton()->isVisible());
    double popped[3] = {-1, -1, -1};
    for (int frame = 0; frame < 3 * 60; ++frame) {
        advance(1.f / 60);
        for (int n = 0; n < 3; ++n)
            if (popped[n] < 0 && win->getStarHolder(n)->getScale() > 0.01f) popped[n] = now() - shown;
    }
    EXPECT_NEAR(popped[0], 1.5, 2.5 / 60);
    EXPECT_NEAR(popped[1], 1.97, 2.5 / 60);
    EXPECT_FALSE(win->getStarHolder(2)->isVisible());
    const std::vector<double> cymbals = effectTimes("Sounds/StarCymbal.wav");
    ASSERT_EQ(cymbals.size(), 2u);
    EXPECT_NEAR(cymbals[0] - shown, 1.24, 1.5 / 60);
    EXPECT_NEAR(cymbals[1] - shown, 1.71, 1.5 / 60);
    // Each pop wobbles the window and ends at rest.
    EXPECT_FLOAT_EQ(win->getScale(), 1.f);
}

TEST_F(WinWindowTest, ReplayingSpendsALifeAndStartsANewScreenOnTheLevelAfterTheLeave) {
    winWith(4, 4, stars(4, 0));
    advance(1.f);
    const int lives = me->activeLives;
    GameScene* before = gm->getGameScenePointer();
    press(buttonOf(win, LayerWinWindow::kReplay));
    EXPECT_EQ(me->activeLives, lives - 1);
    EXPECT_EQ(me->getTimesPlayedForLevel(4), 1);
    EXPECT_FALSE(win->isWindowShown());
    // A second press during the leave does nothing more.
    press(buttonOf(win, LayerWinWindow::kReplay));
    EXPECT_EQ(me->activeLives, lives - 1);
    advance(0.7f);
    EXPECT_EQ(gm->getGameScenePointer(), before);
    advance(0.1f);
    EXPECT_NE(gm->getGameScenePointer(), before);
    EXPECT_EQ(gm->getActiveLevel(), 4);
    EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneGame);
}

TEST_F(WinWindowTest, ShareConnectsFirstWhenNotConnectedAndPostsTheResultWhenConnected) {
    const int level = 12;
    const int score = stars(level, 0) + 7;
    for (bool social : {false, true}) {
        SCOPED_TRACE(social);
        gm->setIsGameSocial(social);
        winWith(level, level, score);
        advance(1.f);
        platform::log::startCapture();
        press(buttonOf(win, LayerWinWindow::kShare));
        const std::string log = platform::log::stopCapture();
        // Without a connection the sign-in runs (and fails here) and the window stays open.
        EXPECT_EQ(log.find("__ LayerFacebook::startSyncing") != std::string::npos, !social);
        EXPECT_EQ(win->isWindowShown(), !social);
        const std::string post = "I just won Level " + std::to_string(level + 1) + " with a high score of " +
                                 std::to_string(score) + "! Can you beat me? I don't think so!";
        EXPECT_EQ(log.find(post) != std::string::npos, social) << log;
        me->setMaxLevelReached(level);
    }
    gm->setIsGameSocial(false);
}

} // namespace
