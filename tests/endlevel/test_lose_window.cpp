// Losing a level: the banner, the window coming late, and trying again with or without a life.
#include "EndLevelFixture.h"

namespace {

struct LoseWindowTest : EndLevelTest {
    LayerLoseWindow* lose = nullptr;
    // Starts a level and loses it the way the game screen does.
    void loseLevel(int level) {
        startLevel(level, 20);
        lose = layerOf<LayerLoseWindow>();
        ASSERT_NE(lose, nullptr);
        gm->getGameScenePointer()->EndGameWithLose();
    }
};

TEST_F(LoseWindowTest, TheBannerCrossesFirstAndTheWindowRestsAfterAboutFourSeconds) {
    const float sh = 960;
    loseLevel(14);
    GameWindow* window = lose->getWindow();
    platform::Node* banner = lose->getBanner();
    ASSERT_NE(banner, nullptr);
    struct Probe {
        float at;
        float bannerMin, bannerMax; // banner centre's y as a fraction of the screen height
        bool windowAbove;           // the window still above the screen
    };
    const Probe probes[] = {
        {0.5f, -1.f, 0.f, true},    // waiting below the screen
        {1.5f, 0.45f, 0.5f, true},  // risen, drifting up slowly
        {3.6f, 1.5f, 9.f, true},    // gone up and away
        {4.6f, 1.5f, 9.f, false},   // the window has dropped in
    };
    float t = 0;
    for (const Probe& p : probes) {
        advance(p.at - t);
        t = p.at;
        SCOPED_TRACE(p.at);
        const float y = banner->getPosition().y / sh;
        EXPECT_GE(y, p.bannerMin);
        EXPECT_LE(y, p.bannerMax);
        EXPECT_EQ(window->getPositionY() >= sh, p.windowAbove);
    }
    EXPECT_NEAR(window->getPositionY(), window->getRestingY(), 2);
    EXPECT_TRUE(lose->getTouchListener()->isSwallowTouches());
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(LoseWindowTest, TryAgainNeedsALife) {
    struct Case {
        int lives;
        bool restarts;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.lives);
        loseLevel(9);
        me->activeLives = c.lives;
        me->setLastTimeLifeObtained(clock); // no life regenerates meanwhile
        advance(4.5f);
        GameScene* before = gm->getGameScenePointer();
        press(buttonOf(lose, LayerLoseWindow::kTryAgain));
        EXPECT_EQ(me->activeLives, 0);
        EXPECT_EQ(me->getTimesPlayedForLevel(9), c.restarts ? 1 : 0);
        EXPECT_EQ(lose->isWindowShown(), !c.restarts);
        advance(2.f);
        EXPECT_EQ(gm->getGameScenePointer() != before, c.restarts);
        me->setTimesPlayedForLevel(9, 0);
    }
}

TEST_F(LoseWindowTest, TheGoalsShowWhichAreMet) {
    // A level with pearls as its second goal: score met, pearls not.
    int level = -1;
    for (int l = 0; l < 62 && level < 0; ++l)
        if (gm->getMissionForLevel(l, 2).rfind("Get ", 0) == 0 && gm->getMissionForLevel(l, 3).empty()) level = l;
    ASSERT_GE(level, 0);
    startLevel(level, 20);
    lose = layerOf<LayerLoseWindow>();
    gm->setAchievedGoals(1);
    gm->getGameScenePointer()->EndGameWithLose();
    platform::Node* lines = lose->getGoalLines();
    ASSERT_NE(lines, nullptr);
    std::vector<std::pair<float, std::string>> texts;
    std::vector<std::pair<float, bool>> marks;
    const std::string passed = "window/passed_sign.png";
    for (platform::Node* n : lines->getChildren()) {
        if (auto* l = dynamic_cast<platform::Label*>(n)) texts.push_back({n->getPosition().y, l->getString()});
        if (auto* s = dynamic_cast<platform::Sprite*>(n))
            marks.push_back({n->getPosition().y, s->getTexture() == platform::TextureCache::getInstance()->addImage(passed)});
    }
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(marks.size(), 2u);
    std::sort(texts.rbegin(), texts.rend());
    std::sort(marks.rbegin(), marks.rend());
    EXPECT_EQ(texts[0].second, gm->getMissionForLevel(level, 1));
    EXPECT_EQ(texts[1].second, gm->getMissionForLevel(level, 2));
    EXPECT_TRUE(marks[0].second);
    EXPECT_FALSE(marks[1].second);
    // Two lines sit just above and below the centre.
    EXPECT_FLOAT_EQ(texts[0].first, -texts[1].first);
}

} // namespace
