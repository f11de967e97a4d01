#include <cmath>

#include "GameScreenFixture.h"
#include "board/GameKernel.h"
#include "map/LayerMapWorld.h"
#include "menus/LayerNoMoreCoins.h"
#include "platform/core/EventDispatcher.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/GameScene.h"
#include "scene/LayerOutOfMove.h"
#include "scene/LayerQuitGame.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"

namespace {

// The game screen with its out-of-moves and quit windows.
struct LevelWindowsTest : GameScreenTest {
    LayerOutOfMove* outOfMove = nullptr;
    LayerQuitGame* quit = nullptr;

    void start(int level, int coins = 0) {
        startScreen(level, coins);
        outOfMove = layerOf<LayerOutOfMove>();
        quit = layerOf<LayerQuitGame>();
        ASSERT_NE(outOfMove, nullptr);
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(outOfMove->getLocalZOrder(), 160);
        EXPECT_EQ(quit->getLocalZOrder(), 600);
    }
    // Runs out of moves and lets the offer drop in.
    void runOutOfMoves() {
        game->onOutOfMoves();
        advance(1.f);
    }
};

TEST_F(LevelWindowsTest, FirstEightLevelsAreLostAtOnceAndTheNinthOffersMoves) {
    recordAudio();
    for (int level : {7, 8}) {
        start(level);
        audio->clear();
        runOutOfMoves();
        EXPECT_EQ(game->isLevelEnded(), level == 7) << level;
        EXPECT_EQ(outOfMove->isWindowShown(), level == 8) << level;
        EXPECT_EQ(outOfMove->getWindow()->isVisible(), level == 8) << level;
        EXPECT_EQ(effectTimes("Sounds/vocals/vocal_a_o.mp3").size(), level == 8 ? 1u : 0u) << level;
        EXPECT_TRUE(platform::FileUtils::getInstance()->getMissing().empty()) << missingList();
    }
}

TEST_F(LevelWindowsTest, FiveMovesCostExactly135Coins) {
    struct Case {
        int coins;
        bool bought;
    };
    for (const Case& c : {Case{134, false}, Case{135, true}, Case{500, true}}) {
        start(8, c.coins);
        runOutOfMoves();
        const int moves = kernel()->getNumberOfAllowedTouchesLeft();
        tap(buttonAt(outOfMove, LayerOutOfMove::kKeepGoing));
        EXPECT_EQ(balance(), c.bought ? c.coins - 135 : c.coins) << c.coins;
        EXPECT_EQ(kernel()->getNumberOfAllowedTouchesLeft(), c.bought ? moves + 5 : moves) << c.coins;
        EXPECT_EQ(outOfMove->isWindowShown(), !c.bought) << c.coins;
        // Short of coins, the notice says so over the offer.
        ASSERT_NE(LayerNoMoreCoins::pInstance, nullptr);
        EXPECT_EQ(LayerNoMoreCoins::pInstance->isWindowShown(), !c.bought) << c.coins;
        EXPECT_FALSE(game->isLevelEnded()) << c.coins;
        EXPECT_LE(user()->usedCoins, user()->earnedCoins);
    }
}

TEST_F(LevelWindowsTest, DoublePressAndPressDuringTheLeavePayOnce) {
    start(8, 400);
    runOutOfMoves();
    const int moves = kernel()->getNumberOfAllowedTouchesLeft();
    const platform::Vec2 keep = buttonAt(outOfMove, LayerOutOfMove::kKeepGoing);
    tap(keep);
    tap(keep);
    advance(0.2f); // the window is on its way up
    tap(keep);
    EXPECT_EQ(balance(), 400 - 135);
    EXPECT_EQ(kernel()->getNumberOfAllowedTouchesLeft(), moves + 5);
    advance(1.f);
    EXPECT_FALSE(outOfMove->getWindow()->isVisible());
    // Out of moves again later: the offer comes back and can be bought again.
    runOutOfMoves();
    tap(buttonAt(outOfMove, LayerOutOfMove::kKeepGoing));
    EXPECT_EQ(balance(), 400 - 270);
}

TEST_F(LevelWindowsTest, EndGameCloseAndBackKeyLoseTheLevel) {
    for (int way = 0; way < 3; ++way) {
        start(8, 400);
        runOutOfMoves();
        if (way == 0) tap(buttonAt(outOfMove, LayerOutOfMove::kEndGame));
        if (way == 1) tap(buttonAt(outOfMove, LayerOutOfMove::kClose));
        if (way == 2) backKey();
        EXPECT_TRUE(game->isLevelEnded()) << way;
        EXPECT_EQ(GameManager::getInstance()->getLastScoreAchieved(), -1) << way;
        EXPECT_FALSE(outOfMove->isWindowShown()) << way;
        EXPECT_FALSE(quit->isWindowShown()) << way;
        EXPECT_EQ(balance(), 400) << way;
    }
}

// The goal lines' labels, top to bottom.
std::vector<platform::Label*> goalLabels(platform::Node* holder) {
    std::vector<platform::Label*> out;
    for (platform::Node* c : holder->getChildren())
        if (auto* l = dynamic_cast<platform::Label*>(c)) out.push_back(l);
    return out;
}

TEST_F(LevelWindowsTest, GoalLinesAreCentredOnTheHolderWithTheirMarks) {
    // A level with one goal and one with three, found in the catalogue.
    int one = -1, three = -1;
    for (int level = 8; level < 62 && (one < 0 || three < 0); ++level) {
        const bool third = !GameManager::getInstance()->getMissionForLevel(level, 3).empty();
        const bool second = !GameManager::getInstance()->getMissionForLevel(level, 2).empty();
        if (third && three < 0) three = level;
        if (!second && one < 0) one = level;
    }
    ASSERT_GE(one, 0);
    ASSERT_GE(three, 0);
    for (int level : {one, three}) {
        start(level);
        GameManager::getInstance()->setAchievedGoals(1); // the score is reached, nothing else
        runOutOfMoves();
        const std::vector<platform::Label*> labels = goalLabels(outOfMove->getGoalLines());
        ASSERT_EQ(labels.size(), level == one ? 1u : 3u);
        EXPECT_FLOAT_EQ(labels[labels.size() / 2]->getPositionY(), 0);
        EXPECT_EQ(labels[0]->getString().rfind("Target score: ", 0), 0u);
        for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_LT(labels[i]->getPositionY(), labels[i - 1]->getPositionY());
        // Marks: passed for the score, failed for the rest, each left of its line.
        std::vector<std::string> marks;
        for (platform::Node* c : outOfMove->getGoalLines()->getChildren())
            if (auto* s = dynamic_cast<platform::Sprite*>(c)) {
                marks.push_back(s->getTexture()->getPath());
                EXPECT_LT(s->getPositionX(), 0);
            }
        ASSERT_EQ(marks.size(), labels.size());
        EXPECT_EQ(marks[0], "window/passed_sign.png");
        for (std::size_t i = 1; i < marks.size(); ++i) EXPECT_EQ(marks[i], "window/failed_sign.png");
    }
}

TEST_F(LevelWindowsTest, BackKeyDuringPlayOpensTheQuitWindowAndKeepGoingReturnsToTheGame) {
    start(3);
    backKey();
    EXPECT_TRUE(quit->isWindowShown());
    EXPECT_TRUE(quit->getTouchListener()->isSwallowTouches());
    EXPECT_FALSE(goalLabels(quit->getGoalLines()).empty());
    advance(1.f);
    tap(buttonAt(quit, LayerQuitGame::kKeepGoing));
    EXPECT_FALSE(quit->isWindowShown());
    EXPECT_FALSE(quit->getTouchListener()->isSwallowTouches());
    EXPECT_FALSE(game->isLevelEnded());
    advance(1.f);
    // The back key on the shown window closes it; on a lost level it opens nothing.
    backKey();
    advance(1.f);
    backKey();
    EXPECT_FALSE(quit->isWindowShown());
    game->EndGameWithLose();
    backKey();
    EXPECT_FALSE(quit->isWindowShown());
}

TEST_F(LevelWindowsTest, QuitLeavesTheLevelForTheMapShowingThatLevel) {
    // A replay of level 20 by a player who reached level 45, two stages further up.
    start(20);
    user()->setMaxLevelReached(45);
    backKey();
    advance(1.f);
    platform::Scene* levelScene = platform::Director::getInstance()->getRunningScene();
    tap(buttonAt(quit, LayerQuitGame::kQuit));
    tap(buttonAt(quit, LayerQuitGame::kQuit)); // a second press changes nothing
    advance(1.5f);
    GameManager* gm = GameManager::getInstance();
    EXPECT_NE(platform::Director::getInstance()->getRunningScene(), levelScene);
    EXPECT_EQ(gm->getCurrentScene(), GameManager::kSceneMap);
    LayerMapWorld* map = gm->getMapWorld();
    ASSERT_NE(map, nullptr);
    // The camera travels to the level that was left.
    advance(3.f);
    const platform::Vec2 spot = map->getMapContent()->convertToWorldSpace(map->getLevelPosition(20));
    EXPECT_GT(spot.x, 0);
    EXPECT_LT(spot.x, 540);
    EXPECT_GT(spot.y, 0);
    EXPECT_LT(spot.y, 960);
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(gm->getActiveLevel(), 20);
}

TEST_F(LevelWindowsTest, BackKeyOnTheOfferLosesTheLevelWithoutOpeningTheQuitWindow) {
    start(9, 50);
    runOutOfMoves();
    tap(buttonAt(outOfMove, LayerOutOfMove::kKeepGoing)); // not enough coins: stays, the notice on top
    EXPECT_TRUE(outOfMove->isWindowShown());
    // The notice that the coins ran out came over it: the back key closes the notice first.
    ASSERT_NE(LayerNoMoreCoins::pInstance, nullptr);
    EXPECT_TRUE(LayerNoMoreCoins::pInstance->isWindowShown());
    backKey();
    EXPECT_FALSE(LayerNoMoreCoins::pInstance->isWindowShown());
    EXPECT_FALSE(game->isLevelEnded());
    backKey();
    EXPECT_TRUE(game->isLevelEnded());
    EXPECT_FALSE(quit->isWindowShown());
}

} // namespace
