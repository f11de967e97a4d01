#include "GameScreenFixture.h"
#include "tutorial/TutorialNode.h"

namespace {

// A game screen built by the scene flow, then bare game boards built after it in the same process.
struct LessonHooksTest : GameScreenTest {
    // The lesson node on the board of the running game screen, if any.
    static platform::Node* lessonOn(GameScene* g) { return g ? g->getChildByTag(TutorialNode::kTag) : nullptr; }
    // Builds a bare board of a level on a fresh scene, as a test of the board alone does.
    GameScene* bareBoard(int level) {
        h.newScene();
        scene = h.scene();
        GameManager::getInstance()->setActiveLevel(level);
        GameScene* bare = GameScene::create();
        if (!bare) return nullptr;
        scene->addChild(bare, 10);
        waitForInput();
        return bare;
    }
    // True when a finger put down on a cell of the board starts a touch of the kernel.
    static bool touchStartsOn(int row, int column) {
        const platform::Vec2 cell = kernel()->getPositionForCell(row, column);
        auto* input = platform::Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, cell);
        advance(1.f / 60);
        const bool started = kernel()->isTouchInProgress();
        input->touchEnded(0, cell);
        advance(1.f / 60);
        return started;
    }
};

} // namespace

// Regression: once a game screen had been shown, its lesson hooks stayed in the kernel, so a level-0
// board built later in the same process came up with a lesson that caught the first finger.
TEST_F(LessonHooksTest, LessonHooksOfAGoneGameScreenCatchNoTouchOfALaterBoard) {
    startScreen(0);
    ASSERT_NE(lessonOn(game), nullptr) << "the first level opens with a lesson";
    GameScene* bare = bareBoard(0);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(lessonOn(bare), nullptr);
    EXPECT_TRUE(touchStartsOn(3, 3));
}

// A game screen built while the previous one still shows (playing the level again) keeps its lessons
// after the old screen goes.
TEST_F(LessonHooksTest, ANewGameScreenKeepsItsLessonsWhenTheOldOneGoes) {
    startScreen(0);
    ASSERT_NE(lessonOn(game), nullptr);
    GameScene* old = game;
    startScreen(0);
    EXPECT_NE(game, old);
    EXPECT_NE(lessonOn(game), nullptr);
    advance(2.f); // the old screen is long gone
    // The lesson still judges the touches: one on a cell it does not point at starts nothing.
    EXPECT_FALSE(touchStartsOn(3, 3));
}
