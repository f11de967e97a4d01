/*
 * Drives the play and lives windows with taps and simulated time, then reads back both the windows
 * and the player's stored state. Each test builds a map for a given furthest level; where lives,
 * coins or scores matter, it writes them straight into the player before a window is used. Two
 * kinds of time are kept apart: advance runs the animations and timers, while clock is the time of
 * day the life countdown is reckoned from, so a test that needs time of day to pass moves clock by
 * hand. Level numbers are zero-based indices, one less than the number in the title.
 */
#include <string>

#include "MapFixture.h"
#include "menus/LayerNoMoreCoins.h"
#include "platform/nodes/Label.h"
#include "ui/GameWindow.h"

namespace {

using platform::Vec2;

// The play and lives windows of the map scene.
struct MapWindowsTest : MapTest {
    // The middle of a button on the screen.
    static Vec2 centreOf(GameButton* b) { return b->getParent()->convertToWorldSpace(b->getPosition()); }
    // Taps the button's place on the screen instead of calling its handler, so whether the press
    // does anything depends on the window's state at that moment. The later double-press checks
    // rely on this.
    static void press(GameButton* b) { tap(centreOf(b)); }
    // A failed ASSERT ends only this helper; the calling test runs on with the window not shown.
    void openPlay(int level) {
        play->setLevelNumber(level);
        play->showTheWindow(0);
        advance(1.f);
        ASSERT_TRUE(play->isWindowShown());
    }
    // Finds the button by its id. The result is null if the group holds no such button, and press
    // needs a real one.
    GameButton* playButton() const {
        for (GameButton* b : play->getButtonGroup().getButtons())
            if (b->getClickableID() == LayerPlayWindow::kPlayButton) return b;
        return nullptr;
    }
    // Coins are kept as two running totals, so spending raises usedCoins and leaves earnedCoins
    // alone: 300 earned and 120 used leave 180.
    int balance() const { return me()->earnedCoins - me()->usedCoins; }
    // The first level with one goal row (score only) and the first with three.
    static void findGoalLevels(int& scoreOnly, int& threeRows) {
        // Callers pass both values in as -1, which here means "not found yet", and the first match
        // stays because later levels fail the < 0 test. If nothing matches, the -1 remains and the
        // caller's ASSERT_GE stops the test. Goal rows count from 1: an empty row 2 means score
        // only, a filled row 3 means three rows.
        GameManager* gm = GameManager::getInstance();
        for (int level = 0; level <= GameManager::kLastPlayableLevel; ++level) {
            if (scoreOnly < 0 && gm->getMissionForLevel(level, 2).empty()) scoreOnly = level;
            if (threeRows < 0 && !gm->getMissionForLevel(level, 3).empty()) threeRows = level;
        }
    }
};

TEST_F(MapWindowsTest, PlayWithoutALifeOpensTheLivesWindowAndSpendsNothing) {
    build(5);
    me()->activeLives = 0;
    // Ten seconds into a thirty-minute wait, so no life comes back while the test runs.
    me()->setLastTimeLifeObtained(clock - 10);
    // A level other than the one opened below, so that an unwanted change of the active level
    // would show.
    GameManager::getInstance()->setActiveLevel(2);
    openPlay(4);
    press(playButton());
    advance(1.f);
    EXPECT_TRUE(lives->isWindowShown());
    EXPECT_TRUE(play->isWindowShown());
    EXPECT_EQ(me()->activeLives, 0);
    EXPECT_EQ(me()->getTimesPlayedForLevel(4), 0);
    EXPECT_EQ(GameManager::getInstance()->getActiveLevel(), 2);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), -1);
}

TEST_F(MapWindowsTest, PlayOnTheLastLifeSpendsItAndStartsTheLevelHalfASecondLater) {
    build(5);
    me()->activeLives = 1;
    me()->setLastTimeLifeObtained(clock - 10);
    openPlay(4);
    GameButton* button = playButton();
    press(button);
    EXPECT_EQ(me()->activeLives, 0);
    EXPECT_EQ(me()->getTimesPlayedForLevel(4), 1);
    EXPECT_EQ(GameManager::getInstance()->getActiveLevel(), 4);
    EXPECT_FALSE(play->isWindowShown());
    // A second press while the window leaves spends nothing more.
    press(button);
    EXPECT_EQ(me()->getTimesPlayedForLevel(4), 1);
    // Brackets the half second: at 0.4 s the scene has not changed, at 0.6 s it has. The life was
    // already spent at the press itself.
    advance(0.4f);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), -1);
    advance(0.2f);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneGame);
    EXPECT_FALSE(lives->isWindowShown());
    advance(1.5f);
}

TEST_F(MapWindowsTest, PlayFromFullLivesStartsTheRegenerationPeriod) {
    build(5);
    me()->activeLives = 5;
    // A stamp 1000 seconds old must be replaced by the present time. With a full set no wait is
    // running, so spending from five starts one; keeping the old stamp would hand the player 1000
    // seconds for free.
    me()->setLastTimeLifeObtained(clock - 1000);
    openPlay(0);
    press(playButton());
    EXPECT_EQ(me()->activeLives, 4);
    EXPECT_EQ(me()->getLastTimeLifeObtained(), clock);
    advance(1.5f);
}

TEST_F(MapWindowsTest, TheTitleAndTheGoalRowsOfALevel) {
    build(5);
    GameManager* gm = GameManager::getInstance();
    play->setLevelNumber(5);
    // Index 5 is shown as level 6, with the line break inside the title text.
    EXPECT_EQ(play->getTitleLabel()->getString(), "Level \n6");
    // A score-only level: one centred row with its target.
    int scoreOnly = -1, threeRows = -1;
    findGoalLevels(scoreOnly, threeRows);
    ASSERT_GE(scoreOnly, 0);
    ASSERT_GE(threeRows, 0);
    play->setLevelNumber(scoreOnly);
    ASSERT_EQ(play->getGoalLabels().size(), 1u);
    const std::string target = gm->getMissionForLevel(scoreOnly, 1);
    // rfind with start position 0 can match only at the front, so this tests for a prefix.
    EXPECT_EQ(target.rfind("Target score: ", 0), 0u);
    EXPECT_EQ(play->getGoalLabels()[0]->getString(), target);
    EXPECT_EQ(play->getGoalLabels()[0]->getPositionY(), 0.f);
    // Three rows spread around the same centre the single row uses: the first above 0, the second
    // on it, the third below.
    play->setLevelNumber(threeRows);
    ASSERT_EQ(play->getGoalLabels().size(), 3u);
    EXPECT_EQ(play->getGoalLabels()[1]->getPositionY(), 0.f);
    EXPECT_GT(play->getGoalLabels()[0]->getPositionY(), 0.f);
    EXPECT_LT(play->getGoalLabels()[2]->getPositionY(), 0.f);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(play->getGoalLabels()[std::size_t(row)]->getString(), gm->getMissionForLevel(threeRows, row + 1));
}

TEST_F(MapWindowsTest, PlaySitsUnderTheGoalsAndLeavesTheLowerPartToTheLeaderboard) {
    build(5);
    int scoreOnly = -1, threeRows = -1;
    findGoalLevels(scoreOnly, threeRows);
    ASSERT_GE(scoreOnly, 0);
    ASSERT_GE(threeRows, 0);
    // A box of a node in screen points.
    auto worldBox = [](platform::Node* n) {
        // The bounding box is in the parent's coordinates, so both corners go through the parent
        // and not through the node itself.
        const platform::Rect box = n->getBoundingBox();
        const Vec2 low = n->getParent()->convertToWorldSpace(box.origin);
        const Vec2 high = n->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
        return platform::Rect(low, platform::Size(high.x - low.x, high.y - low.y));
    };
    for (int level : {scoreOnly, threeRows}) {
        openPlay(level);
        const platform::Rect playBox = worldBox(playButton());
        for (platform::Label* goal : play->getGoalLabels())
            EXPECT_GT(worldBox(goal).getMinY(), playBox.getMaxY()) << goal->getString();
        // At least three tenths of the window under Play show the leaderboard's first rows.
        const float windowBottom = play->getWindow()->convertToWorldSpace(Vec2(0, 0)).y;
        const float windowHeight = play->getWindow()->getWindowSize().height;
        EXPECT_GT(playBox.getMinY() - windowBottom, 0.3f * windowHeight) << level;
        // The window is closed and given a second to leave, so the next level opens it afresh.
        play->closeWindow();
        advance(1.f);
    }
}

TEST_F(MapWindowsTest, WithoutTheSocialNetworkTheLeaderboardOffersFacebook) {
    build(5);
    me()->setScoreForLevel(3, 12340);
    play->setLevelNumber(3);
    ASSERT_NE(play->getLeaderboard(), nullptr);
    EXPECT_TRUE(play->getFacebookButton()->isVisible());
    EXPECT_FALSE(play->getInviteButton()->isVisible());
    std::vector<platform::Node*> nodes;
    // The player's own row is looked for by its score text among the leaderboard's nodes, which
    // leaves its place in the tree open.
    collect(play->getLeaderboard(), nodes);
    bool userRow = false;
    for (platform::Node* n : nodes)
        if (auto* l = dynamic_cast<platform::Label*>(n)) userRow = userRow || l->getString() == "12340";
    EXPECT_TRUE(userRow);
}

TEST_F(MapWindowsTest, TheRefillNeedsTheWholePriceAndNeverTakesMoreThanTheBalance) {
    struct Case {
        int earned;
        int used;
        int livesBefore;
        bool refills;
        int balanceAfter;
    };
    // The price is 180: 179 falls one short, 180 and 300 - 120 hit it exactly and leave 0, and 200
    // leaves 20. The last case has coins enough but a full set of lives, so nothing is bought.
    const Case cases[] = {{179, 0, 0, false, 179}, {180, 0, 0, true, 0},    {300, 120, 1, true, 0},
                          {200, 0, 2, true, 20},   {400, 0, 5, false, 400}};
    for (const Case& c : cases) {
        build(5);
        LayerNoMoreCoins* notice = LayerNoMoreCoins::create();
        ASSERT_NE(notice, nullptr);
        scene->addChild(notice, 110);
        me()->earnedCoins = c.earned;
        me()->usedCoins = c.used;
        me()->activeLives = c.livesBefore;
        me()->setLastTimeLifeObtained(clock - 10);
        lives->showTheWindow();
        advance(1.f);
        if (c.livesBefore < me()->maxLives) {
            press(lives->getRefillButton());
        } else {
            // With a full set the refill is asked for directly, and it must refuse by itself
            // without relying on the button being out of reach.
            EXPECT_FALSE(lives->refillLivesIfFundSuffice());
        }
        EXPECT_EQ(me()->activeLives, c.refills ? me()->maxLives : c.livesBefore) << c.earned;
        EXPECT_EQ(balance(), c.balanceAfter) << c.earned;
        EXPECT_LE(me()->usedCoins, me()->earnedCoins);
        // Too few coins bring up the notice; the lives window stays, showing the full set at once
        // when the refill went through.
        advance(0.7f);
        // The notice is about coins, so a refusal because of full lives must not bring it up.
        EXPECT_EQ(notice->isWindowShown(), !c.refills && c.livesBefore < me()->maxLives) << c.earned;
        EXPECT_TRUE(lives->isWindowShown());
        EXPECT_EQ(lives->getFullGroup()->isVisible(), c.refills || c.livesBefore >= me()->maxLives);
        EXPECT_EQ(lives->getWaitingGroup()->isVisible(), !lives->getFullGroup()->isVisible());
        // Pressing where the refill was once more buys nothing more.
        const int used = me()->usedCoins;
        press(lives->getRefillButton());
        EXPECT_EQ(me()->usedCoins, used);
        // The next case builds a new map and windows in the same scene; leftovers from this one
        // would still be there to take its taps.
        map->removeFromParent();
        play->removeFromParent();
        lives->removeFromParent();
        notice->removeFromParent();
        advance(1.f);
    }
}

TEST_F(MapWindowsTest, TheCountdownTicksEverySecondAndANewLifeShowsWithoutReopening) {
    build(5);
    me()->activeLives = 2;
    // 65 seconds of the thirty minutes have gone: 30:00 - 1:05 = 28:55. The label text ends in a
    // space.
    me()->setLastTimeLifeObtained(clock - 65);
    lives->showTheWindow();
    EXPECT_EQ(lives->getTimeLabel()->getString(), "28:55 ");
    EXPECT_EQ(lives->getLivesLabel()->getString(), "2");
    EXPECT_TRUE(lives->getLivesGroup()->isVisible());
    EXPECT_FALSE(lives->getNoLivesGroup()->isVisible());
    clock += 1;
    // Slightly more than a second, so that the once-a-second update is sure to have run.
    advance(1.05f);
    EXPECT_EQ(lives->getTimeLabel()->getString(), "28:54 ");
    // 66 seconds had passed, and 28 * 60 + 54 = 1734 more make exactly 1800. The third life
    // arrives and the next wait starts at the full 30:00.
    clock += 28 * 60 + 54;
    advance(1.05f);
    EXPECT_EQ(lives->getLivesLabel()->getString(), "3");
    EXPECT_EQ(lives->getTimeLabel()->getString(), "30:00 ");
}

TEST_F(MapWindowsTest, NoLivesAndFullLivesShowTheirOwnGroups) {
    build(5);
    me()->activeLives = 0;
    me()->setLastTimeLifeObtained(clock - 5);
    lives->showTheWindow();
    EXPECT_TRUE(lives->getNoLivesGroup()->isVisible());
    EXPECT_FALSE(lives->getLivesGroup()->isVisible());
    EXPECT_TRUE(lives->getWaitingGroup()->isVisible());
    me()->activeLives = 5;
    // Refreshes the groups at once instead of waiting for the next tick.
    lives->updateLivesContent(0);
    EXPECT_FALSE(lives->getNoLivesGroup()->isVisible());
    EXPECT_TRUE(lives->getLivesGroup()->isVisible());
    EXPECT_FALSE(lives->getWaitingGroup()->isVisible());
    EXPECT_TRUE(lives->getFullGroup()->isVisible());
    EXPECT_TRUE(missingList().empty()) << missingList();
}

} // namespace
