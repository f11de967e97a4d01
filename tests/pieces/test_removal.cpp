// Bubble removal: pop timing, streaks of special bubbles, the creature's flight and removal mid-animation.
#include <cmath>
#include <string>

#include "PiecesFixture.h"
#include "platform/nodes/ParticleSystem.h"
#include "scene/BubbleLock.h"
#include "scene/BubbleObject.h"
#include "scene/ColorTile.h"
#include "scene/Dashboard.h"
#include "scene/PearlObject.h"
#include "scene/TimeBombObject.h"
#include "ui/ZentoroMotion.h"

using namespace platform;

namespace {

using RemovalTest = PiecesTest;

// Sets type 1 first and reaches any higher type through UpgradeBubble, so a special comes out of
// the same upgrade call the game piece offers. The parent holds the bubble; a test that still
// reads it after its removal wraps the result in keep().
BubbleObject* addSpecial(Node* parent, int color, int type, const Vec2& at) {
    BubbleObject* b = BubbleObject::create(color, 1);
    b->setBubbleType(1);
    if (type > 1) b->UpgradeBubble(type);
    b->setPosition(at);
    parent->addChild(b, 10);
    return b;
}

// Looks at direct children only; each dynamic_cast result counts as 0 or 1, so other children of
// the bubble do not matter.
int streaksOf(const Node* bubble) {
    int n = 0;
    for (Node* child : bubble->getChildren()) n += dynamic_cast<ZentoroMotion*>(child) != nullptr;
    return n;
}

struct RemovalCase {
    int type;
    // Passed to RemoveBubble as it is. Delays up to 0.4 all give h = 0.01, which is why 0.3 and
    // 0.0 expect the same 0.36 s.
    float delay;
    // Type 2 with delay 0.5 gives h = 0.1 and 0.1 + 1.25 = 1.35 s. The type 6 row stores no target
    // cells, so only its fixed 0.05 s is left and the delay plays no part.
    float expected; // the time the kernel waits, as the pop formulas give it
    int streaks;
    // Null for a plain pop, which has no sound of its own to count.
    const char* sound;
};

// h = max(delay - 0.4, 0.01); a plain pop takes h + 0.35.
const RemovalCase kRemovals[] = {
    {1, 0.3f, 0.01f + 0.35f, 0, nullptr},
    {1, 0.0f, 0.01f + 0.35f, 0, nullptr},
    {1, 1.0f, 0.6f + 0.35f, 0, nullptr},
    {2, 0.5f, 0.1f + 1.25f, 2, "Sounds/BubbleSwoosh.wav"},
    {3, 0.2f, 0.01f + 1.25f, 2, "Sounds/BubbleSwoosh.wav"},
    {4, 0.9f, 0.5f + 1.25f, 4, "Sounds/BubbleSwoosh.wav"},
    {5, 0.4f, 0.01f + 1.2f, 2, "Sounds/BubbleCircular.wav"},
    {6, 0.7f, 0.05f, 0, "Sounds/BubbleColorKiller.wav"},
};

// Runs each table row on a fresh bubble and checks the returned time against the moment the node
// really leaves its parent.
TEST_F(RemovalTest, EachTypeReturnsTheTimeUntilItsNodeIsGone) {
    for (const RemovalCase& c : kRemovals) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " delay " << c.delay);
        BubbleObject* b = keep(addSpecial(pieces, 2, c.type, cell(4, 4)));
        advance(0.9f);
        // Both counts are read just before the removal, so sounds from earlier rows or from the
        // upgrade cannot satisfy the checks below.
        const int pops = played("Sounds/BubblePop.wav");
        const int sounds = c.sound ? played(c.sound) : 0;
        const double start = now();
        const float d = b->RemoveBubble(c.delay);
        EXPECT_NEAR(d, c.expected, 1e-5f);
        EXPECT_EQ(streaksOf(b), c.streaks);
        if (c.sound) {
            EXPECT_EQ(played(c.sound), sounds + 1);
        }
        if (c.type > 1) {
            // addSpecial put the bubble at 10, so 12 shows that RemoveBubble itself raised it.
            EXPECT_EQ(b->getLocalZOrder(), 12) << "specials fly over the other pieces";
        } else {
            EXPECT_EQ(b->getLocalZOrder(), 10);
        }
        // Stops a frame and a half before the promised time, then moves two frames on. The removal
        // has to fall between d - 1.5 and d + 0.5 frames, so both an early and a late one fail.
        advance(d - 1.5f * kFrame);
        EXPECT_EQ(b->getParent(), pieces) << "still there at " << now() - start;
        EXPECT_EQ(played("Sounds/BubblePop.wav"), pops);
        advance(2 * kFrame);
        EXPECT_EQ(b->getParent(), nullptr) << "gone at " << now() - start;
        advance(kFrame);
        EXPECT_EQ(played("Sounds/BubblePop.wav"), pops + 1) << "the pop sound ends the removal";
        // Longer than the longest creature flight of 1.375 s, so nothing from this row is still in
        // the air when the next one starts.
        advance(1.5f);
    }
}

// With delay 0.3, h is 0.01: the creature leaves at 0.31 s and the bubble at 0.36 s. Each wait
// below steps whole frames to just before or just after one of these moments.
TEST_F(RemovalTest, APlainPopWaitsAFrameAndTheCreatureLeavesJustBeforeTheEnd) {
    BubbleObject* b = keep(addSpecial(pieces, 3, 1, cell(5, 2)));
    // Both pointers are taken before the removal, because getCreature() returns null once the
    // creature has left.
    Sprite* main = b->getMainPicture();
    Sprite* creature = b->getCreature();
    const float base = main->getScale();
    const double start = now();
    EXPECT_NEAR(b->RemoveBubble(0.3f), 0.36f, 1e-5f);
    // The pop waits 0.01 s, then grows, whitens and fades.
    advance(kFrame);
    advance(kFrame);
    EXPECT_GT(main->getScale(), base);
    EXPECT_LT(main->getOpacity(), 170);
    EXPECT_EQ(creature->getOpacity(), 255);
    while (now() - start < 0.30) advance(kFrame);
    // Checked at about 0.30 s, on the near side of the 0.31 s departure; the next wait goes to the
    // far side.
    EXPECT_EQ(creature->getParent(), b);
    while (now() - start < 0.32) advance(kFrame);
    EXPECT_NE(creature->getParent(), b) << "the creature left at 0.31 s";
    EXPECT_EQ(b->getCreature(), nullptr);
    while (now() - start < 0.345) advance(kFrame);
    EXPECT_EQ(b->getParent(), pieces);
    while (now() - start < 0.375) advance(kFrame);
    EXPECT_EQ(b->getParent(), nullptr) << "the node is gone at 0.36 s";
}

TEST_F(RemovalTest, TheCreatureFliesToTheScoreCounterAndDisappears) {
    Dashboard* dashboard = Dashboard::create();
    ASSERT_NE(dashboard, nullptr);
    scene->addChild(dashboard, 4);
    dashboard->DrawDashboard(20, 1000, {1000, 2000, 3000});
    // The board gets its dashboard before the bubble is removed, so the counter position read here
    // is the goal of the flight.
    board.dashboard = dashboard;
    applyBoard();
    const Vec2 counter = dashboard->getScoreCounterLabelPosition();

    BubbleObject* b = addSpecial(pieces, 1, 1, cell(7, 3));
    Sprite* creature = b->getCreature();
    // The creature is read after it has left its bubble and its later parent, so the test holds
    // its own reference until the release at the end.
    creature->retain();
    b->RemoveBubble(0.4f);
    // Delay 0.4 again gives h = 0.01, so the creature leaves at 0.31 s; one more frame makes sure
    // it has a new parent.
    advance(0.31f + kFrame);
    ASSERT_NE(creature->getParent(), nullptr);
    EXPECT_EQ(creature->getLocalZOrder(), 15);
    // The flight has to begin at the bubble's cell although the parent has changed, so a jump at
    // the handover would show here.
    EXPECT_NEAR(creature->getPositionX(), cell(7, 3).x, 0.05f * tile());
    // The flight lasts 0.9 to 1.375 s and ends within a tile of the counter, grown and shrunk.
    float closest = 1e9f;
    // Stays -1 if the creature never disappears, which then fails the lower bound below.
    double gone = -1;
    const double start = now();
    while (now() - start < 1.6) {
        // Overwritten every frame while the creature has a parent, so it ends up as the distance
        // in the last frame before it vanished, not the smallest one.
        if (creature->getParent()) closest = (creature->getPosition() - counter).length();
        else if (gone < 0) gone = now() - start;
        advance(kFrame);
    }
    EXPECT_GE(gone, 0.9 - 0.05);
    EXPECT_LE(gone, 1.375 + 0.05);
    EXPECT_LT(closest, 1.01f * tile() + 1.f);
    creature->release();
}

// A stored cell is row * 100 + column, so 307 is row 3, column 7. The test predicts the random
// flight times, then checks the returned time and where each streak ends.
TEST_F(RemovalTest, AColourKillerThrowsOneStreakPerStoredCell) {
    board.columns = 7;
    board.rows = 7;
    applyBoard();
    BubbleObject* killer = keep(addSpecial(pieces, 4, 6, cell(4, 4)));
    advance(0.9f);
    const std::vector<int> targets = {101, 307, 702, 505};
    killer->setRowColForSameColorBubbles(targets);
    EXPECT_EQ(killer->getRowColForSameColorBubbles(), targets);
    // Predict the flight times: per target two control-point draws, then the flight draw.
    Random next = peekCosmetic();
    float longest = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // These two results are thrown away, but the draws must happen in this order or the third
        // would not be the one the flight uses. A flight draw of 40 gives 0.7 + 0.1 + 0.2 = 1.0 s.
        next.mod(100);
        next.mod(100);
        longest = std::max(longest, 0.7f + float(next.mod(100)) * 0.0025f + 0.2f);
    }
    const float d = killer->RemoveBubble(0.2f);
    // The slowest streak decides the time, and the 0.2 s delay does not enter it.
    EXPECT_NEAR(d, longest + 0.05f, 1e-5f);
    EXPECT_EQ(streaksOf(killer), 4);
    // The streaks end on their target cells, in the killer's own coordinates.
    std::vector<ZentoroMotion*> streaks;
    for (Node* child : killer->getChildren())
        if (auto* z = dynamic_cast<ZentoroMotion*>(child)) streaks.push_back(z);
    // Stops two frames early because the streaks are children of the killer and are read while it
    // is still there.
    advance(d - 2 * kFrame);
    ASSERT_EQ(streaks.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Target 101 gives cell(1, 1) - cell(4, 4), since a streak's position is relative to the
        // killer.
        const Vec2 offset = cell(targets[i] / 100, targets[i] % 100) - cell(4, 4);
        EXPECT_NEAR((streaks[i]->getCurrentPosition() - offset).length(), 0.f, 1e-2f) << targets[i];
    }
    advance(4 * kFrame);
    EXPECT_EQ(killer->getParent(), nullptr);
}

TEST_F(RemovalTest, LineStreaksRunToOppositeEndsOfTheirLine) {
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        BubbleObject* b = addSpecial(pieces, 1, type, cell(4, 4));
        advance(0.9f);
        b->RemoveBubble(0.4f);
        std::vector<ZentoroMotion*> streaks;
        for (Node* child : b->getChildren())
            if (auto* z = dynamic_cast<ZentoroMotion*>(child)) streaks.push_back(z);
        ASSERT_EQ(streaks.size(), 2u);
        // The removal takes 0.01 + 1.25 = 1.26 s, so after one second the streaks are still
        // flying. The 0.5 s at the end of the loop carries it past the removal.
        advance(1.f);
        const Vec2 a = streaks[0]->getCurrentPosition(), c = streaks[1]->getCurrentPosition();
        if (type == 2) {
            EXPECT_GT(a.x, tile());
            EXPECT_LT(c.x, -tile());
            EXPECT_LT(std::fabs(a.y), 0.3f * tile());
        } else {
            EXPECT_GT(a.y, tile());
            EXPECT_LT(c.y, -tile());
            EXPECT_LT(std::fabs(a.x), 0.3f * tile());
        }
        advance(0.5f);
    }
}

// setBubbleType is never called here. RemoveBubble then returns 0 and leaves both the node and its
// creature where they are.
TEST_F(RemovalTest, AnUnsetTypeRemovesNothing) {
    BubbleObject* b = BubbleObject::create(2, 1);
    pieces->addChild(b);
    EXPECT_EQ(b->RemoveBubble(0.3f), 0.f);
    advance(1.f);
    EXPECT_EQ(b->getParent(), pieces);
    EXPECT_NE(b->getCreature(), nullptr);
}

TEST_F(RemovalTest, TheTutorialPopRemovesTheBubbleWithoutFlightOrSound) {
    BubbleObject* b = keep(addSpecial(pieces, 2, 1, cell(3, 3)));
    Sprite* creature = b->getCreature();
    b->BasicMoveTutorialRemoveBubble(0.5f);
    // The bubble goes between 0.83 and 0.88 s, which fits the 0.5 s delay plus a pop of 0.35 s.
    // Its creature stays a child until then instead of flying off.
    advance(0.83f);
    EXPECT_EQ(b->getParent(), pieces);
    EXPECT_EQ(creature->getParent(), b);
    advance(0.05f);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(played("Sounds/BubblePop.wav"), 0);
}

TEST_F(RemovalTest, ADeselectionDuringTheRemovalDoesNotCancelIt) {
    BubbleObject* b = keep(addSpecial(pieces, 4, 1, cell(6, 6)));
    b->setUnActivatedPosition(cell(6, 6));
    b->Vibrate();
    const float d = b->RemoveBubble(0.5f);
    // Comes after RemoveBubble on purpose: ending the vibration must leave the removal that is
    // already running alone.
    b->DeActivateBubble();
    advance(d + 2 * kFrame);
    EXPECT_EQ(b->getParent(), nullptr);
}

// Every animation of every piece, then the piece goes away in the middle of it.
TEST_F(RemovalTest, PiecesRemovedMidAnimationAreSafe) {
    // Each cut stops the same crowd of animations at another stage, from just begun to mostly
    // done. The pieces get several overlapping orders at once, so their actions compete when the
    // layer is cleared.
    for (float cut : {0.05f, 0.3f, 0.7f, 1.2f}) {
        SCOPED_TRACE(cut);
        std::vector<RefPtr<Node>> held;
        BubbleObject* plain = addSpecial(pieces, 1, 1, cell(2, 2));
        plain->Drop(5, 2, -2);
        plain->LockBubble(0.1f, 2);
        plain->UnlockBubble(0.2f);
        plain->ActivateBubble();
        plain->Vibrate();
        plain->suggestBubbleForNextMoveAction();
        plain->RemoveBubble(0.6f);
        for (int type = 2; type <= 6; ++type) {
            BubbleObject* s = addSpecial(pieces, type % 4 + 1, type, cell(3, type));
            s->setRowColForSameColorBubbles({101, 808});
            s->activateBubbleForExplodingSpecial(0.1f);
            s->ShineBubble(true);
            s->RemoveBubble(0.5f);
        }
        BubbleObject* dancer = addSpecial(pieces, 3, 1, cell(7, 7));
        dancer->DanceMove(0);
        dancer->HighlightBubbleForTutorial();
        PearlObject* pearl = PearlObject::create();
        pieces->addChild(pearl, 11);
        pearl->RemovePearl(0.2f);
        TimeBombObject* bomb = TimeBombObject::create(2);
        pieces->addChild(bomb, 10);
        bomb->ReduceTimerByOne();
        bomb->ActivateTimeBomb();
        bomb->Explode(0);
        ColorTile* tileNode = ColorTile::create(3, 2);
        pieces->addChild(tileNode, 12);
        tileNode->ActivateTile(true);
        tileNode->reduceNumberOfMoves(0);
        tileNode->finishAndExplode(0);
        BubbleLock* lock = BubbleLock::create(2);
        pieces->addChild(lock);
        lock->unlock(0);

        advance(cut);
        // Keep a few alive outside the scene to check that detached pieces stay quiet too.
        held.emplace_back(pieces->getChildren().empty() ? nullptr : pieces->getChildren().front());
        // Detaches everything at once. The held piece lives on without a parent for two seconds,
        // and the count of 0 afterwards shows that no leftover action added anything back to the
        // layer.
        pieces->removeAllChildren();
        advance(2.f);
        EXPECT_EQ(pieces->getChildrenCount(), 0u);
        // Drops the last reference to the held piece; the six seconds that follow would expose a
        // callback still pointing at it.
        held.clear();
        advance(6.f);
    }
}

} // namespace
