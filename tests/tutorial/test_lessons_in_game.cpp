// The lessons through the real game scene on the virtual clock: each comes up at its moves-left count
// on its level, its demonstrated move is possible on the board the catalogue gives at that moment,
// and while it is up the move cycle acts only on what the lesson lets through.

#include <string>
#include <vector>

#include "board/LevelsRepository.h"
#include "tests/kernel/KernelFixture.h"
#include "tutorial/BasicMoveNodeTutorial.h"
#include "tutorial/TutorialInfoDialogBox.h"
#include "tutorial/TutorialNode.h"

using tutorial::Lesson;
using tutorial::LessonId;
using tutorial::LessonKind;

namespace {

struct LessonGameTest : KernelTest {
    void SetUp() override {
        KernelTest::SetUp();
        GameKernel::setTutorialHooks(TutorialNode::kernelHooks());
    }
    void TearDown() override {
        GameKernel::setTutorialHooks({});
        KernelTest::TearDown();
    }

    TutorialNode* node() const { return dynamic_cast<TutorialNode*>(kernel->getTutorialNode()); }
    bool gate() const { return kernel->levelState().tutorialGate; }
    int movesLeft() const { return kernel->getNumberOfAllowedTouchesLeft(); }

    // A tap (no travel) on a cell.
    void tap(int key) {
        const platform::Vec2 p = kernel->getPositionForCell(key / 100, key % 100);
        touchBegan(p);
        advance(step);
        touchEnded(p);
        advance(step);
    }

    // A possible move that does not start on a cell (the first the kernel lists).
    GameKernel::MoveOption otherMove(int notFrom) const {
        for (const GameKernel::MoveOption& m : kernel->listPossibleMoves())
            if (m.row * 100 + m.column != notFrom) return m;
        return {};
    }

    // Plays a move lesson as a new player who first tries everything else.
    void playMoveLesson(const Lesson& l) {
        SCOPED_TRACE(l.name);
        ASSERT_EQ(node()->getLesson(), l.id);
        const int r = l.startCell / 100, c = l.startCell % 100;
        // The demonstrated move is possible and selects exactly the pulsing bubbles.
        EXPECT_EQ(kernel->evaluateMove(r, c, l.direction).bubbles, l.highlightCount()) << boardText();
        EXPECT_EQ(node()->getHighlightedCells().size(), std::size_t(l.highlightCount()));
        const int moves = movesLeft(), points = score();

        // A touch on another cell does nothing at all, even where a move would be possible.
        const GameKernel::MoveOption other = otherMove(l.startCell);
        ASSERT_GT(other.bubbles, 0);
        touchBegan(kernel->getPositionForCell(other.row, other.column));
        EXPECT_FALSE(kernel->isTouchInProgress());
        EXPECT_EQ(game->getActiveLaser(), nullptr);
        touchEnded(kernel->getPositionForCell(other.row, other.column));
        swipe(other.row, other.column, other.direction);
        EXPECT_EQ(movesLeft(), moves);

        // The start cell swiped the wrong ways is released without a pop; the lesson stays.
        for (int d = 1; d <= 4; ++d) {
            if (d == l.direction) continue;
            touchBegan(kernel->getPositionForCell(r, c));
            EXPECT_TRUE(kernel->isTouchInProgress()) << "direction " << d;
            touchEnded(kernel->getPositionForCell(r, c));
            drag(r, c, offset(d, 1.f));
            ASSERT_TRUE(settle());
            EXPECT_FALSE(kernel->isTouchInProgress());
            EXPECT_EQ(movesLeft(), moves) << "direction " << d;
            EXPECT_EQ(score(), points) << "direction " << d;
            ASSERT_NE(node(), nullptr);
            EXPECT_FALSE(node()->isRetracting());
            EXPECT_TRUE(gate());
        }

        // The lesson's own move pops, and the lesson fades out.
        TutorialNode* shown = node();
        drag(r, c, offset(l.direction, 1.f));
        EXPECT_TRUE(kernel->isActionInProcess());
        EXPECT_TRUE(shown->isRetracting());
        EXPECT_FALSE(gate());
        EXPECT_FALSE(kernel->levelState().tutorialRunning);
        ASSERT_TRUE(settle());
        // A move that meets the level's goals goes on into the bonus, which spends the other moves.
        if (!kernel->isWon()) {
            EXPECT_EQ(movesLeft(), moves - 1);
        }
        EXPECT_GT(score(), points);
    }

    // Dismisses an informing lesson or a first step with a swipe that would be a move.
    void dismiss(const Lesson& l) {
        SCOPED_TRACE(l.name);
        ASSERT_EQ(node()->getLesson(), l.id);
        const int moves = movesLeft(), points = score();
        TutorialNode* shown = node();
        const GameKernel::MoveOption m = otherMove(0);
        ASSERT_GT(m.bubbles, 0);
        swipe(m.row, m.column, m.direction);
        EXPECT_EQ(movesLeft(), moves);
        EXPECT_EQ(score(), points);
        if (l.kind == LessonKind::Informing) {
            EXPECT_TRUE(shown->isRetracting());
            EXPECT_FALSE(gate());
            // The next touch plays normally.
            swipe(m.row, m.column, m.direction);
            EXPECT_EQ(movesLeft(), moves - 1);
        } else {
            ASSERT_EQ(node(), shown);
            EXPECT_EQ(node()->getLesson(), l.next);
            EXPECT_TRUE(gate());
        }
    }

    // Plays every lesson of the level in order, from its start to its last lesson.
    void playLessonsOf(int level) {
        startLevel(level);
        const std::vector<int> list = LevelsRepository::getInstance()->getTutorialMoves();
        ASSERT_FALSE(list.empty());
        for (std::size_t i = 0; i < list.size(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            // Between lessons the player makes free moves until the count is due.
            while (movesLeft() > list[i] && !kernel->isGameOver()) {
                ASSERT_FALSE(gate());
                const GameKernel::MoveOption m = otherMove(0);
                ASSERT_GT(m.bubbles, 0);
                swipe(m.row, m.column, m.direction);
            }
            ASSERT_EQ(movesLeft(), list[i]);
            ASSERT_NE(node(), nullptr) << "no lesson at " << list[i] << " moves left";
            EXPECT_FALSE(node()->isRetracting());
            EXPECT_TRUE(gate());
            EXPECT_EQ(game->getChildByTag(TutorialNode::kTag), node());
            const Lesson* l = tutorial::lesson(tutorial::dispatch(level, list, list[i]));
            ASSERT_NE(l, nullptr);
            ASSERT_EQ(node()->getLesson(), l->id) << "shown: " << int(node()->getLesson());
            while (l) {
                if (l->id == LessonId::BasicMoveSpecialNode) {
                    playOpening();
                    l = tutorial::lesson(l->next);
                } else if (l->kind == LessonKind::Move) {
                    playMoveLesson(*l);
                    l = nullptr;
                } else {
                    dismiss(*l);
                    l = l->kind == LessonKind::FirstStep ? tutorial::lesson(l->next) : nullptr;
                }
                if (HasFatalFailure()) return;
            }
        }
    }

    // The opening: nothing counts for 3.5 s, then a touch brings the first move lesson after 1.0 s.
    void playOpening() {
        ASSERT_EQ(node()->getLesson(), LessonId::BasicMoveSpecialNode);
        EXPECT_EQ(node()->getNumberOfHighlightedBubbles(), 3);
        EXPECT_TRUE(kernel->getSuggestionList().empty());
        ASSERT_NE(dynamic_cast<BasicMoveNodeTutorial*>(node()->getChildByTag(TutorialNode::kDemonstrationTag)), nullptr);
        ASSERT_NE(node()->getChildByTag(TutorialNode::kDimmerTag), nullptr);
        advance(3.4f);
        tap(502);
        EXPECT_EQ(node()->getLesson(), LessonId::BasicMoveSpecialNode);
        EXPECT_FALSE(node()->isDismissAllowed());
        advance(0.15f);
        EXPECT_TRUE(node()->isDismissAllowed());
        tap(305);
        EXPECT_EQ(node()->getLesson(), LessonId::BasicMoveHorizontal);
        EXPECT_EQ(node()->getDialogBox(), nullptr);
        EXPECT_EQ(node()->getChildByTag(TutorialNode::kDemonstrationTag), nullptr);
        EXPECT_EQ(node()->getChildByTag(TutorialNode::kDimmerTag), nullptr);
        // During the pause the first move lesson already judges the touches.
        touchBegan(kernel->getPositionForCell(1, 1));
        EXPECT_FALSE(kernel->isTouchInProgress());
        touchEnded(kernel->getPositionForCell(1, 1));
        advance(0.9f);
        EXPECT_EQ(node()->getDialogBox(), nullptr);
        advance(0.15f);
        ASSERT_NE(node()->getDialogBox(), nullptr);
        EXPECT_FALSE(node()->isIntroPending());
        EXPECT_EQ(node()->getNumberOfHighlightedBubbles(), 3);
    }
};

struct EveryLessonLevel : LessonGameTest, ::testing::WithParamInterface<std::tuple<int, uint64_t>> {};

} // namespace

TEST_P(EveryLessonLevel, ShowsItsLessonsInTurnAndLetsThroughOnlyTheirTouches) {
    GameKernel::setSeed(std::get<1>(GetParam()));
    playLessonsOf(std::get<0>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLessonLevel,
                         ::testing::Combine(::testing::Values(0, 1, 4, 6, 8, 14, 34),
                                            ::testing::Values(uint64_t(20261223), uint64_t(7))));

TEST_F(LessonGameTest, ALevelWithoutTutorialMovesNeverCreatesALesson) {
    startLevel(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kernel->getTutorialNode(), nullptr);
        const GameKernel::MoveOption m = otherMove(0);
        ASSERT_GT(m.bubbles, 0);
        swipe(m.row, m.column, m.direction);
    }
    EXPECT_EQ(game->getChildByTag(TutorialNode::kTag), nullptr);
}

TEST_F(LessonGameTest, RemovingTheLessonNodeOpensTheGateWithIt) {
    // However the lesson goes (its scene, the back key, a window), input never stays closed.
    startLevel(1);
    ASSERT_NE(node(), nullptr);
    ASSERT_TRUE(gate());
    node()->removeFromParent();
    advance(step);
    EXPECT_EQ(kernel->getTutorialNode(), nullptr);
    EXPECT_FALSE(gate());
    EXPECT_FALSE(kernel->levelState().tutorialRunning);
    const int moves = movesLeft();
    const GameKernel::MoveOption m = otherMove(502);
    ASSERT_GT(m.bubbles, 0);
    swipe(m.row, m.column, m.direction);
    EXPECT_EQ(movesLeft(), moves - 1);
    // The next entry of the list still brings its lesson.
    EXPECT_NE(node(), nullptr);
}

TEST_F(LessonGameTest, LeavingTheGameScreenClearsTheGate) {
    startLevel(6);
    ASSERT_NE(node(), nullptr);
    ASSERT_TRUE(gate());
    game->removeFromParent();
    game = nullptr;
    advance(step);
    EXPECT_EQ(kernel->getTutorialNode(), nullptr);
    EXPECT_FALSE(gate());
    EXPECT_FALSE(kernel->levelState().tutorialRunning);
}

TEST_F(LessonGameTest, ALessonWithoutARowShowsNothingAndLetsEveryTouchThrough) {
    startLevel(2);
    GameManager::getInstance()->setActiveLevel(3);
    TutorialNode* empty = TutorialNode::create();
    ASSERT_NE(empty, nullptr);
    game->addChild(empty, TutorialNode::kZOrder);
    empty->ShowTutorial(3, 17);
    EXPECT_EQ(empty->getLesson(), LessonId::None);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    EXPECT_EQ(empty->getNumberOfHighlightedBubbles(), 0);
    EXPECT_TRUE(empty->ProcessTouchBegin(kernel->getPositionForCell(1, 1)));
    EXPECT_TRUE(empty->ProcessTouchEnd(kernel->getPositionForCell(1, 1), GameKernel::kUp));
    // It leaves with the move it let through.
    EXPECT_TRUE(empty->isRetracting());
}

TEST_F(LessonGameTest, ALessonWhoseMoveTheBoardCannotMakeShowsNothing) {
    // Level 1 on a board where the bubble at row 5, column 2 has no partner to its right.
    std::string board;
    for (int r = 1; r <= 7; ++r) {
        for (int c = 1; c <= 7; ++c) board += std::to_string(r == 1 ? 1 : (r + c) % 4 + 1) + " ";
        board += "\n";
    }
    startLevel(1, board);
    ASSERT_NE(node(), nullptr);
    EXPECT_EQ(node()->getLesson(), LessonId::None);
    EXPECT_EQ(node()->getChildrenCount(), 0u);
    const int moves = movesLeft();
    swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(movesLeft(), moves - 1);
}

TEST_F(LessonGameTest, TheFirstLevelPlayedAsANewPlayerFollowsItsFourLessonsToTheWin) {
    playLessonsOf(0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(gate());
    for (int n = 0; n < 10 && !kernel->isGameOver(); ++n) {
        const GameKernel::MoveOption m = otherMove(0);
        ASSERT_GT(m.bubbles, 0);
        swipe(m.row, m.column, m.direction);
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(kernel->isWon());
    EXPECT_GE(score(), kernel->getStarScores()[0]);
    EXPECT_TRUE(kernel->getTutorialNode() == nullptr || node()->isRetracting());
}
