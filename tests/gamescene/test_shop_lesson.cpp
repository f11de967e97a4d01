#include "GameScreenFixture.h"
#include "board/CellCodes.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/BubbleObject.h"
#include "scene/LayerSpecialButtons.h"
#include "tutorial/LayerUserSpecialCellTutorial.h"
#include "tutorial/TutorialInfoDialogBox.h"

namespace {

using platform::Director;
using platform::Rect;
using platform::Vec2;
using Lesson = LayerUserSpecialCellTutorial;

// The shop lesson of the level that gives the specials away, on the game screen as the scene flow
// builds it, timed from the moment it enters the screen.
struct ShopLessonTest : GameScreenTest {
    Lesson* lesson = nullptr;
    LayerSpecialButtons* shop = nullptr;
    double enteredAt = 0;

    // Starts a level and runs the clock until the lesson (if any) is on the screen.
    void open(int level) {
        GameManager* gm = GameManager::getInstance();
        gm->resetForTests();
        Player blank;
        gm->updatePlayersInfo(&blank, {});
        gm->setActiveLevel(level);
        GameKernel::setSeed(7);
        GameManager::setSceneLayersForTests(true);
        platform::Scene* before = Director::getInstance()->getRunningScene();
        gm->runScene(GameManager::kSceneGame);
        game = nullptr;
        for (int i = 0; i < 120 && (Director::getInstance()->getRunningScene() == before || !game); ++i) {
            advance(1.f / 60);
            game = layerOf<GameScene>();
        }
        ASSERT_NE(Director::getInstance()->getRunningScene(), before);
        ASSERT_NE(game, nullptr);
        scene = Director::getInstance()->getRunningScene();
        shop = layerOf<LayerSpecialButtons>();
        lesson = layerOf<Lesson>();
        for (int i = 0; i < 120 && lesson && !lesson->isRunning(); ++i) advance(1.f / 60);
        enteredAt = now();
    }
    static double now() { return Director::getInstance()->getTotalTime(); }
    // Runs the clock to the given seconds after the lesson entered the screen.
    void runTo(double seconds) {
        while (now() - enteredAt < seconds - 1e-4) advance(1.f / 60);
    }
    // Waits for the board to take input, then for the button step.
    void untilButtonStep() {
        waitForInput();
        runTo(0.7);
        ASSERT_EQ(lesson->getStep(), Lesson::kButtonStep);
    }
    // Taps the colour-killer button, then waits for the bubble step.
    void untilBubbleStep() {
        untilButtonStep();
        tap(button());
        ASSERT_EQ(lesson->getStep(), Lesson::kNoStep);
        advance(0.55f);
        ASSERT_EQ(lesson->getStep(), Lesson::kBubbleStep);
    }
    Vec2 button() const { return shop->GetLocationOfTutorialBubble(); }
    Vec2 cellPoint(int row, int column) const {
        return game->convertToWorldSpace(kernel()->getPositionForCell(row, column));
    }
    int typeAt(int row, int column) const { return cell::bubbleTypeOfCode(kernel()->codeAt(row, column)); }
    static void touch(int id, const Vec2& from, const Vec2& to) {
        auto* d = Director::getInstance()->getEventDispatcher();
        d->touchBegan(id, from);
        d->touchMoved(id, to);
        d->touchEnded(id, to);
    }
    // A possible move of the board: its start and a point a tile and a half along its direction.
    std::pair<Vec2, Vec2> someMove() const {
        const auto moves = kernel()->listPossibleMoves();
        EXPECT_FALSE(moves.empty());
        const auto& m = moves.front();
        const Vec2 from = cellPoint(m.row, m.column);
        const float t = GameKernel::getTileWidth() * 1.5f;
        const Vec2 steps[5] = {{0, 0}, {0, t}, {0, -t}, {-t, 0}, {t, 0}};
        return {from, from + steps[m.direction]};
    }
};

TEST_F(ShopLessonTest, OnlyTheLevelThatGivesTheSpecialsAwayHasTheLesson) {
    for (int level : {6, 7, 8}) {
        SCOPED_TRACE(level);
        open(level);
        if (level == Lesson::kLevel) {
            ASSERT_NE(lesson, nullptr);
            EXPECT_EQ(lesson->getLocalZOrder(), 100);
            EXPECT_TRUE(lesson->getListener()->isSwallowTouches());
        } else {
            EXPECT_EQ(lesson, nullptr);
        }
    }
}

TEST_F(ShopLessonTest, FirstStepPointsAtTheColourKillerAndTakesTouchesFrom0Point6Seconds) {
    open(Lesson::kLevel);
    ASSERT_NE(lesson, nullptr);
    runTo(0.35);
    EXPECT_EQ(lesson->getChildrenCount(), 0u) << "nothing before 0.4 s";
    EXPECT_EQ(lesson->getStep(), Lesson::kNoStep);
    runTo(0.45);
    const float t = GameKernel::getTileWidth();
    const Vec2 p = button();
    EXPECT_NEAR(lesson->getShownRegion().getMidX(), p.x, 1e-3f);
    EXPECT_NEAR(lesson->getShownRegion().getMidY(), p.y, 1e-3f);
    EXPECT_NEAR(lesson->getShownRegion().size.width, 1.3f * t, 1e-3f);
    EXPECT_NEAR(lesson->getTouchRegion().getMidX(), p.x, 1e-3f);
    EXPECT_NEAR(lesson->getTouchRegion().size.height, 0.9f * t, 1e-3f);
    // Four dark sprites, the arrow and the speech box.
    EXPECT_EQ(lesson->getChildrenCount(), 6u);
    TutorialInfoDialogBox* box = lesson->getDialogBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getInstruction()->getString(), "Let me show you a trick!\nTap this!");
    const float sw = Director::getInstance()->getVisibleSize().width;
    EXPECT_NEAR(box->getBoxRectangle().size.width, 0.65f * sw, 1e-3f);
    EXPECT_NEAR(box->getBoxRectangle().size.height, 0.2f * sw, 1e-3f);
    EXPECT_EQ(box->getMascot()->getPosition(), box->getCorner(TutorialInfoDialogBox::kTopLeft));
    EXPECT_EQ(lesson->getStep(), Lesson::kNoStep) << "not yet taking touches";
    runTo(0.65);
    EXPECT_EQ(lesson->getStep(), Lesson::kButtonStep);
}

TEST_F(ShopLessonTest, EarlyTouchesAndTouchesOffTheSpotDoNothing) {
    open(Lesson::kLevel);
    ASSERT_NE(lesson, nullptr);
    runTo(0.5);
    tap(button());
    EXPECT_FALSE(shop->isActivated()) << "before 0.6 s a tap on the button is swallowed";
    untilButtonStep();
    const int moves = kernel()->getNumberOfAllowedTouchesLeft();
    const auto move = someMove();
    touch(0, move.first, move.second);
    advance(1.f);
    EXPECT_EQ(kernel()->getNumberOfAllowedTouchesLeft(), moves) << "no move on the board";
    const float t = GameKernel::getTileWidth();
    // Ending beside the spot, or beginning off it, keeps the first step up.
    touch(0, button(), button() + Vec2(0.6f * t, 0));
    touch(0, button() + Vec2(0.6f * t, 0), button());
    // A second finger is ignored.
    touch(1, button(), button());
    EXPECT_EQ(lesson->getStep(), Lesson::kButtonStep);
    EXPECT_NE(lesson->getDialogBox(), nullptr);
}

TEST_F(ShopLessonTest, TappingTheButtonLeadsToTheBubbleStep) {
    open(Lesson::kLevel);
    ASSERT_NE(lesson, nullptr);
    untilButtonStep();
    tap(button());
    EXPECT_TRUE(shop->isActivated());
    EXPECT_TRUE(kernel()->isUserSpecialRequested());
    EXPECT_EQ(shop->getSelectedKind(), LayerSpecialButtons::kColorKiller);
    EXPECT_EQ(lesson->getStep(), Lesson::kNoStep);
    advance(0.25f);
    EXPECT_EQ(lesson->getChildrenCount(), 0u) << "the first step faded in 0.2 s";
    // Between the steps a tap on the cell is swallowed.
    tap(cellPoint(Lesson::kCellRow, Lesson::kCellColumn));
    EXPECT_EQ(typeAt(Lesson::kCellRow, Lesson::kCellColumn), cell::kPlain);
    advance(0.1f);
    ASSERT_EQ(lesson->getStep(), Lesson::kBubbleStep) << "0.3 s after the first step ended";
    const Vec2 p = cellPoint(Lesson::kCellRow, Lesson::kCellColumn);
    EXPECT_NEAR(lesson->getTouchRegion().getMidX(), p.x, 1e-3f);
    EXPECT_NEAR(lesson->getTouchRegion().getMidY(), p.y, 1e-3f);
    TutorialInfoDialogBox* box = lesson->getDialogBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getInstruction()->getString(), "Now tap this bubble!");
    const float sw = Director::getInstance()->getVisibleSize().width;
    const Rect r = box->getBoxRectangle();
    EXPECT_NEAR(r.size.width, 0.6f * sw, 1e-3f);
    EXPECT_NEAR(r.size.height, 0.17f * sw, 1e-3f);
    EXPECT_NEAR(r.getMidX(), sw / 2, 1e-3f);
    EXPECT_NEAR(r.getMinY(), p.y + 2 * GameKernel::getTileWidth(), 1e-3f);
    EXPECT_EQ(box->getMascot()->getPosition(), box->getCorner(TutorialInfoDialogBox::kBottomRight));
}

// The bubble step ends with the touch, wherever the finger lifts: the kernel always sees a tap on
// the cell's centre and places the special there, free, and the lesson goes.
TEST_F(ShopLessonTest, TappingTheBubblePlacesTheSpecialAndEndsTheLesson) {
    const float lifts[] = {0.f, 3.f};
    for (float lift : lifts) {
        SCOPED_TRACE(lift);
        open(Lesson::kLevel);
        ASSERT_NE(lesson, nullptr);
        platform::RefPtr<Lesson> kept(lesson);
        untilBubbleStep();
        const Vec2 p = cellPoint(Lesson::kCellRow, Lesson::kCellColumn);
        const float t = GameKernel::getTileWidth();
        const int coins = balance();
        platform::log::startCapture();
        touch(0, p + Vec2(0.3f * t, 0.3f * t), p + Vec2(lift * t, 0));
        const std::string lines = platform::log::stopCapture();
        EXPECT_NE(lines.find("Tut step 201"), std::string::npos) << lines;
        EXPECT_EQ(typeAt(Lesson::kCellRow, Lesson::kCellColumn), cell::kColorKiller);
        EXPECT_FALSE(kernel()->isUserSpecialRequested());
        EXPECT_FALSE(shop->isWaiting());
        EXPECT_EQ(balance(), coins) << "free on this level";
        EXPECT_EQ(lesson->getStep(), Lesson::kNoStep);
        EXPECT_EQ(lesson->getListener(), nullptr) << "nothing is taken any more";
        advance(0.25f);
        EXPECT_EQ(lesson->getParent(), nullptr) << "faded out and gone";
        // The placed colour killer goes off as the kernel's own specials do, with nothing in the way.
        advance(3.f);
        EXPECT_GT(kernel()->currentScore(), 0);
        EXPECT_NE(typeAt(Lesson::kCellRow, Lesson::kCellColumn), cell::kColorKiller);
    }
}

} // namespace
