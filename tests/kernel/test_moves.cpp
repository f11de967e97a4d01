// Moves played through the scene on given boards: the codes left, the score, the moves and the goals.

#include "KernelFixture.h"

#include "scene/ColorTile.h"

namespace {

// One move on a board with its expected outcome. Refills use a single colour so that every
// board after the move is known.
struct MoveCase {
    const char* name;
    // The level sets the scoring and the goals as well as the scene: three plain bubbles give 300
    // on level 100 but 900 on level 9.
    int level;
    // A colour from 1 to 4. The test uses it minus one as an index into four weights, so another
    // value would write outside them.
    int refillColor;
    const char* board;
    // Rows and columns count from 1, and row 1 is the first line of the board text, the top of the
    // board. So 4, 1 is the first number of the fourth line.
    int row, column, direction;
    const char* expected; // the board after the move settled ("" to skip the comparison)
    int score;
    // 1 for a swipe that makes a move, 0 for one that selects too little and must leave the board
    // as it was.
    int movesSpent;
    int goals;
    const char* lockedAfter; // cell keys of locked bubbles after the move
};

// Failure messages name the case.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// Turns board text into the codes that getVisibleMatrix gives. Locks are dropped, since the matrix
// holds the plain code of a locked bubble; a test that cares about locks has to check them apart,
// as the table does with lockedAfter. A text that does not parse fails the test here, with the
// parser's message.
std::vector<int> codesOf(const std::string& text) {
    GameKernel::BoardOverride b;
    std::string error;
    EXPECT_TRUE(boardtext::parse(text, b, error)) << error;
    return b.matrix;
}

// In the first case the swipe pops the three twos of row 4. Columns 1 to 3 drop by one cell and a
// refill of fours closes the gap, so the top row reads 4 4 4 3 1, and three bubbles score 300. A
// longer selection leaves a special in its last cell, with the colour in the last digit: four twos
// leave 3002 at (4, 4), and five across leave 1002 at (4, 5).
const MoveCase kCases[] = {
    {"three plain score 300", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 2 4 3\n3 1 3 1 4\n", 4, 1, GameKernel::kRight,
     "4 4 4 3 1\n1 3 1 1 3\n3 1 3 3 1\n1 3 1 4 3\n3 1 3 1 4\n", 300, 1, 1, ""},
    {"four plain leave an area blast", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 2 2 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 4 4 3 1\n1 3 1 1 3\n3 1 3 3 1\n1 3 1 3002 3\n3 1 3 1 4\n", 400, 1, 1, ""},
    {"five across leave a horizontal line", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 2 2 2\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 4 4 4 1\n1 3 1 3 3\n3 1 3 1 1\n1 3 1 3 1002\n3 1 3 1 4\n", 500, 1, 1, ""},
    {"five down leave a vertical line", 100, 4, "2 3 1 3 1\n2 1 3 1 3\n2 3 1 3 1\n2 1 3 1 3\n2 1 3 1 4\n", 1, 1,
     GameKernel::kDown, "4 3 1 3 1\n4 1 3 1 3\n4 3 1 3 1\n4 1 3 1 3\n2002 1 3 1 4\n", 500, 1, 1, ""},
    {"swiping left selects towards the first column", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n3 4 2 2 2\n3 1 3 1 4\n", 4, 5,
     GameKernel::kLeft, "1 3 4 4 4\n3 1 1 3 1\n1 3 3 1 3\n3 4 1 3 1\n3 1 3 1 4\n", 300, 1, 1, ""},
    {"touched, locked and plain: two pop, one unlocks", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2L 2 4 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 3 4 3 1\n1 1 1 1 3\n3 3 3 3 1\n1 2 1 4 3\n3 1 3 1 4\n", 200, 1, 1, ""},
    {"touched and two locked is a move", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2L 2L 4 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 3 1 3 1\n1 1 3 1 3\n3 3 1 3 1\n1 2 2 4 3\n3 1 3 1 4\n", 100, 1, 1, ""},
    {"a locked fourth is unlocked, scores, makes nothing", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 2 2L 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 4 4 3 1\n1 3 1 1 3\n3 1 3 3 1\n1 3 1 2 3\n3 1 3 1 4\n", 400, 1, 1, ""},
    {"a level-2 lock keeps one level", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2L2 2 4 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 3 4 3 1\n1 1 1 1 3\n3 3 3 3 1\n1 2 1 4 3\n3 1 3 1 4\n", 200, 1, 1, "402"},
    {"passes over a pearl and another colour", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 13 3 2 2\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 3 1 4 4\n1 1 3 3 1\n3 3 1 1 3\n1 13 3 3 1\n3 1 3 1 4\n", 300, 1, 1, ""},
    {"a hole ends the selection", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 10 2 2\n3 1 3 1 4\n", 4, 1, GameKernel::kRight,
     "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 10 2 2\n3 1 3 1 4\n", 0, 0, 0, ""},
    {"colour tiles do not count", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 20302 2 4 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 20302 2 4 3\n3 1 3 1 4\n", 0, 0, 0, ""},
    {"a tile with one pass left explodes", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 10302 2 2 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 4 4 4 1\n1 3 1 3 3\n3 1 3 1 1\n1 3 1 3 3\n3 1 3 1 4\n", 300, 1, 1, ""},
    {"a horizontal line clears its row", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 4 3 1\n2 2 1002 4 3\n3 1 3 1 4\n", 4, 1,
     GameKernel::kRight, "4 4 4 4 4\n4 4 1 3 1\n1 3 3 1 3\n3 1 4 3 1\n3 1 3 1 4\n", 800, 1, 1, ""},
    {"six across leave a cross", 100, 4, "1 3 1 3 1 3\n3 1 3 1 3 1\n1 3 1 3 1 3\n2 2 2 2 2 2\n3 1 3 1 4 1\n", 4, 1,
     GameKernel::kRight, "4 4 4 4 4 3\n1 3 1 3 1 1\n3 1 3 1 3 3\n1 3 1 3 1 5002\n3 1 3 1 4 1\n", 600, 1, 1, ""},
    {"seven across leave a colour killer", 100, 4, "1 3 1 3 1 3 1\n3 1 3 1 3 1 3\n1 3 1 3 1 3 1\n2 2 2 2 2 2 2\n3 1 3 1 4 1 4\n",
     4, 1, GameKernel::kRight, "4 4 4 4 4 4 1\n1 3 1 3 1 3 3\n3 1 3 1 3 1 1\n1 3 1 3 1 3 4002\n3 1 3 1 4 1 4\n", 700, 1, 1,
     ""},
    {"an area blast in the corner touches three", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n2 3 1 3 1\n2 1 3 1 3\n3002 3 1 4 1\n", 3, 1,
     GameKernel::kDown, "4 4 1 3 1\n4 4 3 1 3\n4 3 1 3 1\n4 1 3 1 3\n1 3 1 4 1\n", 600, 1, 1, ""},
    {"a colour killer arms its colour for the next wave", 100, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 2 3 1\n2 2 4002 1 3\n1002 1 3 1 4\n",
     4, 1, GameKernel::kRight, "4 4 4 4 4\n4 4 4 3 1\n1 3 4 1 3\n3 1 1 3 1\n1 3 3 1 3\n", 1000, 1, 1, ""},
    {"multiplier three on level 9", 9, 4, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 2 4 3\n3 1 3 1 4\n", 4, 1, GameKernel::kRight,
     "4 4 4 3 1\n1 3 1 1 3\n3 1 3 3 1\n1 3 1 4 3\n3 1 3 1 4\n", 900, 1, 0, ""},
    {"colour 1 scores nothing on level 59", 59, 4, "2 3 2 3 2\n3 2 3 2 3\n2 3 2 3 2\n1 1 1 4 3\n3 2 3 2 4\n", 4, 1,
     GameKernel::kRight, "4 4 4 3 2\n2 3 2 2 3\n3 2 3 3 2\n2 3 2 4 3\n3 2 3 2 4\n", 0, 1, 0, ""},
};

// Joins the scene fixture with a table row, so that each case runs as a test of its own on a new
// fixture.
struct MoveTable : KernelTest, ::testing::WithParamInterface<MoveCase> {};

// Starts the case's board, makes its one swipe and compares all that the move may change. The
// start is checked first, so that a wrong result can be put down to the move.
TEST_P(MoveTable, BoardScoreMovesAndGoals) {
    const MoveCase& c = GetParam();
    startLevel(c.level, c.board);
    const int moves0 = kernel->getNumberOfAllowedTouchesLeft();
    // Stops here because a closed input would ignore the swipe, and the later checks would then
    // fail for a misleading reason.
    ASSERT_TRUE(kernel->isReadyForInput()) << "input did not open at the start";
    // The board must still be the given one before the swipe; a start that changed a cell would
    // make the expected board meaningless.
    ASSERT_EQ(kernel->getVisibleMatrix(), codesOf(c.board)) << boardText();
    // With all the weight on one colour the refill is no longer random: refillColor 4 gives the
    // weights 0 0 0 1.
    std::vector<int> weights(4, 0);
    weights[std::size_t(c.refillColor - 1)] = 1;
    GameKernel::getInstance()->setRefillWeights(weights);

    swipe(c.row, c.column, c.direction);
    EXPECT_EQ(kernel->getVisibleMatrix(), codesOf(c.expected)) << boardText();
    EXPECT_EQ(score(), c.score);
    // Compared as a difference, because the number of moves at the start depends on the level.
    EXPECT_EQ(moves0 - kernel->getNumberOfAllowedTouchesLeft(), c.movesSpent);
    EXPECT_EQ(kernel->getAchievedGoals(), c.goals);
    // Keys are row times 100 plus column, joined by spaces: a bubble still locked at (4, 2) gives
    // "402", and no locks give an empty text.
    std::string locked;
    for (int key : kernel->lockedCells()) locked += (locked.empty() ? "" : " ") + std::to_string(key);
    EXPECT_EQ(locked, c.lockedAfter);
    // Input has to reopen after a refused swipe too, not just after a chain.
    EXPECT_TRUE(kernel->isReadyForInput());
}

// GoogleTest accepts only letters, digits and underscores in a test name, and the names must
// differ. "a level-2 lock keeps one level" becomes "a_level_2_lock_keeps_one_level", so two cases
// must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Kernel, MoveTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // Changes the copy in place. The cast matters because std::isalnum is undefined for a negative
    // char.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Column 1 holds twos in rows 1 to 4. From (4, 1) only an upward swipe finds enough of them: row 4
// has no other two, and a three lies below.
const char* const kColumnOfTwos = "2 3 1 3 1\n2 1 3 1 3\n2 3 1 3 1\n2 1 3 1 3\n3 1 4 1 4\n";

TEST_F(KernelTest, DeadZoneAndSlopeDecideTheDirection) {
    struct Drag {
        float dx, dy; // in tiles
        bool move;
    };
    // The first two drags lie on either side of the dead zone's edge, about a quarter of a tile.
    // The other three are long enough but too slanted: 0.6 / 0.4 is 1.5, and an upward drag needs
    // a slope of about 2.
    const Drag drags[] = {
        {0, 0.24f, false}, {0, 0.26f, true}, {0.4f, 0.6f, false}, {0.6f, 0.4f, false}, {-0.3f, 0.45f, false},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(testing::Message() << "drag " << d.dx << ", " << d.dy);
        // Starts afresh for each drag, since one that makes a move uses up the column of twos.
        startLevel(100, kColumnOfTwos);
        const int moves0 = kernel->getNumberOfAllowedTouchesLeft();
        const float t = GameKernel::getTileWidth();
        drag(4, 1, platform::Vec2(d.dx * t, d.dy * t));
        ASSERT_TRUE(settle());
        EXPECT_EQ(moves0 - kernel->getNumberOfAllowedTouchesLeft(), d.move ? 1 : 0);
        // The direction is checked just for the drag that makes a move. A positive dy points up
        // the screen, towards row 1.
        if (d.move) {
            EXPECT_EQ(kernel->getMoveDirection(), GameKernel::kUp);
        }
        EXPECT_TRUE(kernel->isReadyForInput());
        game->removeFromParent();
    }
}

// Checks the direction rule alone, without a scene. With a tile of 100 the arguments read as
// hundredths of a tile.
TEST(KernelDirection, RatiosOfTheDrag) {
    const float t = 100;
    EXPECT_EQ(GameKernel::directionForDrag(0, 24, t), GameKernel::kNone);
    EXPECT_EQ(GameKernel::directionForDrag(0, 26, t), GameKernel::kUp);
    EXPECT_EQ(GameKernel::directionForDrag(0, -26, t), GameKernel::kDown);
    EXPECT_EQ(GameKernel::directionForDrag(-26, 0, t), GameKernel::kLeft);
    EXPECT_EQ(GameKernel::directionForDrag(26, 0, t), GameKernel::kRight);
    EXPECT_EQ(GameKernel::directionForDrag(20, 30, t), GameKernel::kNone);  // |dy| = 1.5 |dx|
    EXPECT_EQ(GameKernel::directionForDrag(30, 20, t), GameKernel::kNone);
    EXPECT_EQ(GameKernel::directionForDrag(20, 41, t), GameKernel::kUp);    // just above 2
    EXPECT_EQ(GameKernel::directionForDrag(41, -20, t), GameKernel::kRight); // just under 0.5
}

TEST_F(KernelTest, DraggingOutOfTheTouchAreaDropsTheTouch) {
    startLevel(100, kColumnOfTwos);
    const int moves0 = kernel->getNumberOfAllowedTouchesLeft();
    const platform::Vec2 start = kernel->getPositionForCell(4, 1);
    touchBegan(start);
    // Half a tile is past the dead zone, so a release at this point would have been a move.
    touchMoved(start + platform::Vec2(0, 0.5f * GameKernel::getTileWidth()));
    EXPECT_TRUE(kernel->isTouchInProgress());
    touchMoved(platform::Vec2(start.x, 20)); // under the board, outside the touch area
    EXPECT_FALSE(kernel->isTouchInProgress());
    // Coming back to a full upward swipe and releasing there must not revive the dropped touch.
    touchMoved(start + platform::Vec2(0, GameKernel::getTileWidth()));
    touchEnded(start + platform::Vec2(0, GameKernel::getTileWidth()));
    ASSERT_TRUE(settle());
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves0);
    EXPECT_EQ(kernel->getVisibleMatrix(), codesOf(kColumnOfTwos));
    EXPECT_TRUE(kernel->isReadyForInput());
}

TEST_F(KernelTest, ATouchDuringTheChainIsIgnoredEvenAfterIt) {
    // Column 5 has fours in rows 2 to 4, so the second swipe, up from (4, 5), would be a valid
    // move if it were accepted. That is what makes the count at the end meaningful.
    startLevel(100, "2 3 1 3 1\n2 1 3 1 4\n2 3 1 3 4\n2 1 3 1 4\n3 1 3 1 3\n");
    const int moves0 = kernel->getNumberOfAllowedTouchesLeft();
    drag(4, 1, offset(GameKernel::kUp, 1));
    EXPECT_TRUE(kernel->isActionInProcess());
    // A second swipe begins while the chain runs and ends after it.
    const platform::Vec2 p = kernel->getPositionForCell(4, 5);
    touchBegan(p);
    // The touch is refused when it begins, not queued until the chain is over.
    EXPECT_FALSE(kernel->isTouchInProgress());
    ASSERT_TRUE(settle());
    // By now input is open again, yet the rest of a refused touch must not be taken for a new
    // swipe.
    touchMoved(p + offset(GameKernel::kUp, 1));
    touchEnded(p + offset(GameKernel::kUp, 1));
    ASSERT_TRUE(settle());
    // One move for the first swipe; 2 would mean that the ignored touch had played the fours.
    EXPECT_EQ(moves0 - kernel->getNumberOfAllowedTouchesLeft(), 1);
}

// The row 2L 2 2 would be enough for a move if its first bubble were free. A lock further along a
// selection still counts, as the table shows, but a swipe cannot start on one.
TEST_F(KernelTest, LockedBubblesRefuseTheTouch) {
    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2L 2 2 4 3\n3 1 3 1 4\n");
    const int moves0 = kernel->getNumberOfAllowedTouchesLeft();
    swipe(4, 1, GameKernel::kRight);
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves0);
    EXPECT_FALSE(kernel->isTouchInProgress());
    ASSERT_NE(bubble(4, 1), nullptr);
    EXPECT_TRUE(bubble(4, 1)->isBubbleLocked());
}

TEST_F(KernelTest, TileWithThreePassesShowsTwo) {
    // The selection passes over the tile at (4, 2) and pops the three twos around it. That costs
    // the tile one pass: 30302 becomes 20302.
    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 30302 2 2 3\n3 1 3 1 4\n");
    swipe(4, 1, GameKernel::kRight);
    auto* tile = dynamic_cast<ColorTile*>(kernel->GetBubbleFromMatrix(4, 2));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getNumberOfMovesLeft(), 2);
    EXPECT_EQ(code(4, 2), 20302); // the code counts the passes down with the tile
    EXPECT_EQ(score(), 300);
}

TEST_F(KernelTest, PearlOnTheBottomIsCollected) {
    // Popping the twos of row 5 drops the pearl from (4, 3) to (5, 3), the bottom row, where it is
    // collected.
    startLevel(6, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n3 1 13 1 3\n2 2 2 4 1\n");
    GameKernel::getInstance()->setRefillWeights({0, 0, 0, 1});
    swipe(5, 1, GameKernel::kRight);
    EXPECT_EQ(kernel->getPearlsCollected(), 1);
    EXPECT_EQ(kernel->GetNumberOfCurrentItems(cell::kPearl), 0);
    EXPECT_EQ(kernel->getAchievedGoals(), 0); // one pearl of two, 300 of 2000
    // The pearl's own cell must be filled again as well, so the whole board has to consist of
    // bubbles.
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c) EXPECT_TRUE(cell::isBubble(code(r, c))) << boardText();
}

} // namespace

namespace {

// Runs the loop frame by frame and notes when the move counter drops, in the scheduler's time and
// not the wall clock's.
TEST_F(KernelTest, TheMoveIsSpentWhenTheLongestPopEnds) {
    startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 2 2 4 3\n3 1 3 1 4\n");
    const int moves0 = kernel->getNumberOfAllowedTouchesLeft();
    drag(4, 1, offset(GameKernel::kRight, 1));
    auto now = [] { return platform::Director::getInstance()->getScheduler()->getTime(); };
    const double released = now();
    // Stays negative if the move is not spent within 3 seconds, which then fails the lower bound
    // below.
    double spent = -1;
    while (spent < 0 && now() - released < 3) {
        platform::Director::getInstance()->mainLoop(step, false);
        if (kernel->getNumberOfAllowedTouchesLeft() == moves0 - 1) spent = now() - released;
    }
    // Pops wait 0.6 to 0.9 s, start 0.4 s before that and last 0.35 s.
    EXPECT_GE(spent, 0.55 - 1e-3);
    // The longest pop ends at 0.9 - 0.4 + 0.35 = 0.85 s. One frame is added because the drop is
    // seen only after a whole frame has run.
    EXPECT_LE(spent, 0.85 + step + 1e-3);
}

} // namespace

namespace {

TEST_F(KernelTest, ASelectionPassesOverAnEmptyCell) {
    startLevel(100, "2 1 2 2 3\n3 1 3 4 4\n4 1 4 3 3\n3 1 3 4 4\n4 1 4 3 3\n");
    // With all weights at zero the popped cells stay empty, which gives the second swipe a gap to
    // cross.
    GameKernel::getInstance()->setRefillWeights({0, 0, 0, 0}); // the refill brings nothing
    swipe(1, 2, GameKernel::kDown); // empties column 2 above a new vertical line
    ASSERT_EQ(kernel->getVisibleMatrix(), codesOf("2 0 2 2 3\n3 0 3 4 4\n4 0 4 3 3\n3 0 3 4 4\n4 2001 4 3 3\n"))
        << boardText();
    // Row 1 now reads 2 0 2 2 3. The swipe crosses the empty cell and pops the three twos.
    swipe(1, 1, GameKernel::kRight);
    EXPECT_EQ(kernel->getVisibleMatrix(), codesOf("0 0 0 0 3\n3 0 3 4 4\n4 0 4 3 3\n3 0 3 4 4\n4 2001 4 3 3\n"))
        << boardText();
    // 500 for the five ones of column 2 and 300 for the three twos.
    EXPECT_EQ(score(), 800);
    // Two moves spent from the 100 that level 100 starts with.
    EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), 98);
    // The pieces must be gone along with the codes; column 2 lost its piece in the first swipe.
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(kernel->GetBubbleFromMatrix(1, c), nullptr);
}

} // namespace

// A release that makes no move shakes the touched bubble; a tap, which is no swipe, leaves it still.
TEST_F(KernelTest, AReleaseThatMakesNoMoveShakesTheTouchedBubble) {
    struct Case {
        const char* name;
        platform::Vec2 by; // in tiles
        bool shakes;
    };
    // Row 4 reads 2 4 2 4 3, so a swipe to the right finds two twos, one short of a move, and
    // upwards there is just the touched one. The diagonal has no direction, and the tap stays
    // inside the dead zone.
    const Case cases[] = {
        {"two bubbles to the right", {1, 0}, true},
        {"one bubble upwards", {0, 1}, true},
        {"a diagonal", {1, 1}, true},
        {"a tap", {0.1f, 0}, false},
    };
    for (const Case& c : cases) {
        startLevel(100, "1 3 1 3 1\n3 1 3 1 3\n1 3 1 3 1\n2 4 2 4 3\n3 1 3 1 4\n");
        const int moves = kernel->getNumberOfAllowedTouchesLeft();
        // The pointer can be kept through the frames below because none of these drags removes the
        // bubble.
        auto* touched = dynamic_cast<BubbleObject*>(kernel->GetBubbleFromMatrix(4, 1));
        ASSERT_NE(touched, nullptr) << c.name;
        drag(4, 1, c.by * GameKernel::getTileWidth());
        // The largest turn to either side over 20 frames. A single look could catch the bubble as
        // it swings through upright.
        float widest = 0;
        for (int frame = 0; frame < 20; ++frame) {
            advance(kFrame);
            widest = std::max(widest, std::abs(touched->getRotation()));
        }
        // Works both ways: a shake must turn the bubble by more than 5 degrees, and a tap must
        // not.
        EXPECT_EQ(widest > 5.f, c.shakes) << c.name << ": turned " << widest;
        EXPECT_EQ(kernel->getNumberOfAllowedTouchesLeft(), moves) << c.name;
        // The shake must not count as an action, which would keep the kernel busy after a swipe
        // that did nothing.
        EXPECT_FALSE(kernel->isActionInProcess()) << c.name;
        EXPECT_EQ(code(4, 1), 2) << c.name;
    }
}
