// The social buttons of the play, win and lose windows: connect, invite and share.
#include "SocialWindowsFixture.h"
#include "map/LayerPlayWindow.h"
#include "menus/LayerFacebook.h"
#include "scene/GameScene.h"
#include "scene/LayerLoseWindow.h"
#include "scene/LayerWinWindow.h"

namespace {

// A level that the placeholder friends never reached, so its leaderboard starts empty.
constexpr int kLevel = 55;

struct LevelWindowsTest : SocialWindowsTest {
    void SetUp() override {
        SocialWindowsTest::SetUp();
        std::vector<int> scores(kLevel + 1, 0);
        scores[kLevel] = 4200;
        host.friends = {{"100201", "Bea", kLevel + 1, scores}};
    }
    // The leaderboard row of a rank and a first name.
    static std::string row(int rank, const std::string& name) {
        return "  " + std::to_string(rank) + "." + std::string(11, ' ') + name;
    }
    // A game screen on kLevel, the user having reached it.
    void openLevel() {
        me->setMaxLevelReached(kLevel);
        gm->setActiveLevel(kLevel);
        openScene(GameManager::kSceneGame);
    }
    // Shows the win window after a first win of kLevel with a score.
    LayerWinWindow* win(int score) {
        openLevel();
        LayerWinWindow* window = findLayer<LayerWinWindow>();
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        gm->setLastScoreAchieved(score);
        window->showTheWindow();
        runSeconds(3);
        EXPECT_TRUE(window->getShareButton()->isVisible());
        return window;
    }
    std::string postText(int score) const {
        return "I just won Level " + std::to_string(kLevel + 1) + " with a high score of " + std::to_string(score) +
               "! Can you beat me? I don't think so!";
    }
};

TEST_F(LevelWindowsTest, ThePlayWindowConnectsShowsTheFriendsScoresAndThenInvites) {
    openMap(kLevel);
    LayerPlayWindow* play = gm->getPlayWindow();
    ASSERT_NE(play, nullptr);
    play->setLevelNumber(kLevel);
    play->showTheWindow(0);
    runSeconds(1.5);
    EXPECT_TRUE(play->getFacebookButton()->isVisible());
    EXPECT_FALSE(play->getInviteButton()->isVisible());
    EXPECT_FALSE(showsText(play->getLeaderboard(), row(1, "Bea")));
    tap(play->getFacebookButton());
    ASSERT_TRUE(LayerFacebook::pInstance->isWindowShown());
    runSeconds(LayerFacebook::kCheckInterval + 1);
    ASSERT_TRUE(gm->getIsGameSocial());
    // The leaderboard of the same level is rebuilt at once with the friend's score.
    EXPECT_EQ(play->getLevelNumber(), kLevel);
    EXPECT_TRUE(showsText(play->getLeaderboard(), row(1, "Bea")));
    EXPECT_TRUE(showsText(play->getLeaderboard(), "4200"));
    EXPECT_TRUE(play->getInviteButton()->isVisible());
    EXPECT_FALSE(play->getFacebookButton()->isVisible());
    // Closing the connection window keeps the play window, whose Invite reaches the host.
    tap(LayerFacebook::pInstance->getButton(LayerFacebook::kClose));
    runSeconds(1);
    EXPECT_TRUE(play->isWindowShown());
    EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneMap);
    // The leaderboard grew by the friend's row: Invite scrolls into view.
    scrollToTheEnd(play);
    tap(play->getInviteButton());
    EXPECT_EQ(host.invitations, 1);
    EXPECT_TRUE(play->isWindowShown());
}

TEST_F(LevelWindowsTest, ShareOnAFirstWinPostsTheResultAndThePaidCoinsAreSavedAtOnce) {
    struct Case {
        int result, paid;
    };
    for (const Case c : {Case{1, 3}, Case{0, 0}}) {
        SCOPED_TRACE(c.result);
        host.postResult = c.result;
        host.posts.clear();
        connectNow();
        const int score = gm->getScoreForStars(kLevel, 1) + 40;
        LayerWinWindow* window = win(score);
        ASSERT_NE(window, nullptr);
        const int before = me->earnedCoins;
        ASSERT_EQ(storedCoins("471108"), before);
        tap(window->getShareButton());
        ASSERT_EQ(host.posts, std::vector<std::string>{postText(score)});
        EXPECT_FALSE(window->isWindowShown());
        runSeconds(host.delay + 0.1);
        EXPECT_EQ(me->earnedCoins, before + c.paid);
        EXPECT_EQ(storedCoins("471108"), before + c.paid);
        // Then the map, with the next level offered.
        runSeconds(2);
        EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneMap);
    }
}

TEST_F(LevelWindowsTest, ShareBeforeConnectingConnectsFirstAndThenPosts) {
    const int score = gm->getScoreForStars(kLevel, 0) + 70;
    LayerWinWindow* window = win(score);
    ASSERT_NE(window, nullptr);
    tap(window->getShareButton());
    // The win window stays while the connection window works over it.
    EXPECT_TRUE(window->isWindowShown());
    EXPECT_TRUE(LayerFacebook::pInstance->isWindowShown());
    EXPECT_TRUE(host.posts.empty());
    runSeconds(LayerFacebook::kCheckInterval + 0.2);
    ASSERT_TRUE(gm->getIsGameSocial());
    EXPECT_EQ(host.posts, std::vector<std::string>{postText(score)});
    const int before = me->earnedCoins;
    runSeconds(host.delay + 0.1);
    EXPECT_EQ(me->earnedCoins, before + 3);
    EXPECT_EQ(storedCoins("471108"), before + 3);
}

TEST_F(LevelWindowsTest, TheLoseWindowConnectsRebuildsItsPanelAndInvites) {
    openLevel();
    gm->setAchievedGoals(0);
    gm->getGameScenePointer()->EndGameWithLose();
    runSeconds(5);
    LayerLoseWindow* lose = findLayer<LayerLoseWindow>();
    ASSERT_NE(lose, nullptr);
    ASSERT_TRUE(lose->isWindowShown());
    GameButton* connect = buttonOf(lose, LevelEndWindow::kConnect);
    GameButton* invite = buttonOf(lose, LevelEndWindow::kInvite);
    EXPECT_TRUE(connect->isVisible());
    EXPECT_FALSE(invite->isVisible());
    EXPECT_FALSE(showsText(lose->getFriendsHolder(), row(1, "Bea")));
    tap(connect);
    runSeconds(LayerFacebook::kCheckInterval + 1);
    ASSERT_TRUE(gm->getIsGameSocial());
    EXPECT_TRUE(showsText(lose->getFriendsHolder(), row(1, "Bea")));
    EXPECT_TRUE(invite->isVisible());
    EXPECT_FALSE(connect->isVisible());
    tap(LayerFacebook::pInstance->getButton(LayerFacebook::kOk));
    runSeconds(1);
    EXPECT_TRUE(lose->isWindowShown());
    tap(invite);
    EXPECT_EQ(host.invitations, 1);
    EXPECT_TRUE(lose->isWindowShown());
}

} // namespace

namespace {

TEST_F(LevelWindowsTest, TheWinWindowsConnectButtonConnectsWithoutPostingAndItsInviteReachesTheHost) {
    ASSERT_GT(gm->getScoreForStars(kLevel, 0), 4200);
    LayerWinWindow* window = win(gm->getScoreForStars(kLevel, 0) + 10);
    ASSERT_NE(window, nullptr);
    GameButton* connect = buttonOf(window, LevelEndWindow::kConnect);
    GameButton* invite = buttonOf(window, LevelEndWindow::kInvite);
    ASSERT_TRUE(connect->isVisible());
    EXPECT_FALSE(showsText(window->getFriendsHolder(), "4200"));
    scrollToTheEnd(window);
    tap(connect);
    EXPECT_TRUE(window->isWindowShown());
    runSeconds(LayerFacebook::kCheckInterval + 1);
    ASSERT_TRUE(gm->getIsGameSocial());
    // Connecting from the panel posts nothing; the panel now lists the friend below the winner.
    EXPECT_TRUE(host.posts.empty());
    EXPECT_TRUE(showsText(window->getFriendsHolder(), row(2, "Bea")));
    EXPECT_TRUE(showsText(window->getFriendsHolder(), "4200"));
    EXPECT_TRUE(invite->isVisible());
    tap(LayerFacebook::pInstance->getButton(LayerFacebook::kClose));
    runSeconds(1);
    scrollToTheEnd(window);
    tap(invite);
    EXPECT_EQ(host.invitations, 1);
    EXPECT_TRUE(window->isWindowShown());
    EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneGame);
}

} // namespace
