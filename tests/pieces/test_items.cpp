// Item pieces: the lock overlay, pearls, time bombs and colour tiles.
#include <cmath>
#include <string>

#include "PiecesFixture.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/MotionStreak.h"
#include "platform/nodes/ParticleSystem.h"
#include "scene/BubbleLock.h"
#include "scene/ColorTile.h"
#include "scene/Dashboard.h"
#include "scene/PearlObject.h"
#include "scene/TimeBombObject.h"

using namespace platform;

namespace {

using ItemsTest = PiecesTest;

// Paired by index with kCornerAnchors, and in the order in which the lock adds its children; the
// level test relies on both.
const char* const kCornerFiles[4] = {"lock/ul.png", "lock/ur.png", "lock/br.png", "lock/bl.png"};
// Each anchor is the picture corner that touches the lock's centre. With {1, 0} the bottom right
// corner sits at the origin, so the picture extends up and to the left; the four together surround
// the origin.
const Vec2 kCornerAnchors[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};

// Pieces of a lock with a given picture file.
int countPieces(const BubbleLock* lock, const std::string& file, float rotation) {
    int n = 0;
    for (Node* child : lock->getChildren()) {
        auto* s = dynamic_cast<Sprite*>(child);
        // Matches part of the path, so a directory prefix on the loaded texture does not matter.
        // Sprites without a texture are skipped before the path is read.
        if (s && s->getTexture() && s->getTexture()->getPath().find(file) != std::string::npos &&
            std::fabs(s->getRotation() - rotation) < 1e-3f)
            ++n;
    }
    return n;
}

// Level 1 has four upright pieces. Level 2 adds a second set of the same four pictures turned by
// -45 degrees, which is why the pieces are counted by file and rotation together.
TEST_F(ItemsTest, LockLevelsShowOneOrTwoLayersOfCornerPieces) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        BubbleLock* lock = BubbleLock::create(level);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->getLockLevel(), level);
        EXPECT_EQ(lock->getNumberOfPieces(), 4 * level);
        ASSERT_EQ(lock->getChildrenCount(), std::size_t(4 * level));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(countPieces(lock, kCornerFiles[i], 0), 1) << kCornerFiles[i];
            EXPECT_EQ(countPieces(lock, kCornerFiles[i], -45), level == 2 ? 1 : 0) << kCornerFiles[i];
            // The upright layer comes first among the children, so indices 0 to 3 address it at
            // either level.
            const Node* piece = lock->getChildren()[std::size_t(i)];
            EXPECT_EQ(piece->getAnchorPoint(), kCornerAnchors[i]);
            EXPECT_EQ(piece->getPosition(), Vec2::ZERO);
        }
        // The upright layer covers a 100-unit bubble and no more, so a scaled lock stays inside its cell.
        Rect upright = lock->getChildren()[0]->getBoundingBox();
        // Only the upright pieces enter the union, because the turned layer is not held to the
        // 100-unit limit.
        for (std::size_t i = 1; i < 4; ++i) upright = upright.unionWith(lock->getChildren()[i]->getBoundingBox());
        EXPECT_LE(upright.size.width, 100.f + 1e-3f);
        EXPECT_LE(upright.size.height, 100.f + 1e-3f);
        EXPECT_GE(upright.size.width, 80.f);
    }
}

TEST_F(ItemsTest, ThrowingALockLayerRemovesOnlyThatLayer) {
    BubbleLock* lock = BubbleLock::create(2);
    pieces->addChild(lock);
    // Copies the pointers before unlock, since the child list shrinks later. The first four are
    // the upright pieces, which must survive the first throw.
    std::vector<Node*> upright(lock->getChildren().begin(), lock->getChildren().begin() + 4);
    // Level and piece count drop at once, while the four thrown nodes stay children until their
    // one-second flight is over. Use getNumberOfPieces, not the child count, to learn what is
    // still locked.
    lock->unlock(0);
    EXPECT_EQ(lock->getLockLevel(), 1);
    EXPECT_EQ(lock->getNumberOfPieces(), 4);
    EXPECT_EQ(played("Sounds/BubbleUnlock.wav"), 1);
    advance(0.5f);
    // The thrown pieces fly and fade while the upright ones stay put.
    for (Node* n : upright) {
        EXPECT_EQ(n->getPosition(), Vec2::ZERO);
        EXPECT_EQ(n->getOpacity(), 255);
    }
    int flying = 0;
    for (Node* n : lock->getChildren())
        if (n->getOpacity() < 255) ++flying;
    EXPECT_EQ(flying, 4);
    advance(0.5f + 2 * kFrame);
    EXPECT_EQ(lock->getChildrenCount(), 4u);
    lock->unlock(0);
    // The level stays at 1 after the last layer is thrown; only the piece count of 0 shows that
    // the lock is empty.
    EXPECT_EQ(lock->getLockLevel(), 1);
    EXPECT_EQ(lock->getNumberOfPieces(), 0);
    advance(1.f + 2 * kFrame);
    EXPECT_EQ(lock->getChildrenCount(), 0u);
    // Nothing is left to throw, but the sound still plays.
    lock->unlock(0);
    EXPECT_EQ(played("Sounds/BubbleUnlock.wav"), 3);
}

TEST_F(ItemsTest, ModifyAnchorPointKeepsThePictureInPlace) {
    // The scale of 1.5 matters: the position must shift by the scaled size. Going from anchor {1,
    // 0} to the centre moves it by 0.75 of the unscaled width to the left and 0.75 of the height
    // up.
    for (const Vec2& anchor : kCornerAnchors) {
        Sprite* piece = Sprite::create("lock/ul.png");
        ASSERT_NE(piece, nullptr);
        piece->setAnchorPoint(anchor);
        piece->setPosition(30, -12);
        piece->setScale(1.5f);
        pieces->addChild(piece);
        const Rect before = piece->getBoundingBox();
        BubbleLock::ModifyAnchorPoint(piece, Vec2(0.5f, 0.5f));
        const Rect after = piece->getBoundingBox();
        EXPECT_EQ(piece->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_NEAR(after.origin.x, before.origin.x, 1e-3f);
        EXPECT_NEAR(after.origin.y, before.origin.y, 1e-3f);
    }
}

TEST_F(ItemsTest, APearlIsItsFrameSizedToTheTile) {
    PearlObject* pearl = PearlObject::create();
    ASSERT_NE(pearl, nullptr);
    EXPECT_TRUE(showsFrame(pearl, "Pearl.png"));
    EXPECT_NEAR(pearl->getBoundingBox().size.width, 0.855f * tile(), 1e-3f);
}

TEST_F(ItemsTest, APearlFliesToThePearlHolderAndIsGone) {
    Dashboard* dashboard = Dashboard::create();
    ASSERT_NE(dashboard, nullptr);
    scene->addChild(dashboard, 4);
    dashboard->DrawDashboard(20, 1000, {1000, 2000, 3000});
    board.dashboard = dashboard;
    applyBoard();
    // The holder position is relative to the dashboard, so the dashboard's own position is added
    // to get the point where the pearl lands.
    const Vec2 target = dashboard->getPearlHolderPosition() + dashboard->getPosition();

    PearlObject* pearl = keep(PearlObject::create());
    pieces->addChild(pearl, 11);
    pearl->setPosition(cell(8, 4));
    // The returned 1.6 s includes the 0.5 s delay. The pearl is still at 0.45 s, under way at 1.0
    // s, at the holder just after 1.5 s and off the board just after 1.6 s.
    EXPECT_NEAR(pearl->RemovePearl(0.5f), 1.6f, 1e-5f);
    EXPECT_EQ(played("Sounds/Pearl.wav"), 1) << "the sound plays at once, not after the delay";
    advance(0.45f);
    EXPECT_EQ(pearl->getPosition(), cell(8, 4));
    advance(0.55f);
    // On the way, the curve sweeps out towards the left edge.
    EXPECT_LT(pearl->getPositionX(), cell(8, 4).x);
    advance(0.5f + kFrame);
    EXPECT_NEAR(pearl->getPositionX(), target.x, 1e-2f);
    EXPECT_NEAR(pearl->getPositionY(), target.y, 1e-2f);
    // With equal x and y scales this comes down to a scale below 1: at 0.4 it compares 0.4 with
    // 0.7, while at 1 both sides are equal and it fails.
    EXPECT_LT(pearl->getScale(), 0.5f * pearl->getScaleY() + 0.5f);
    advance(0.1f + 2 * kFrame);
    EXPECT_EQ(pearl->getParent(), nullptr);
}

TEST_F(ItemsTest, ATimeBombShowsItsCountdownInRed) {
    for (int moves : {2, 5, 9}) {
        TimeBombObject* bomb = TimeBombObject::create(moves);
        ASSERT_NE(bomb, nullptr);
        EXPECT_EQ(bomb->getNumberOfMoves(), moves);
        EXPECT_FALSE(bomb->isTimeBombIsActivatedToExplode());
        EXPECT_TRUE(showsFrame(bomb->getBombPicture(), "goopy.png"));
        EXPECT_EQ(bomb->getChildByTag(TimeBombObject::kBombPictureTag), bomb->getBombPicture());
        EXPECT_NEAR(bomb->getBombPicture()->getBoundingBox().size.width, tile(), 1e-3f);
        Label* label = bomb->getCounterLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::to_string(moves));
        EXPECT_NEAR(label->getFontSize(), 0.55f * tile(), 1e-3f);
        EXPECT_EQ(label->getTextColor(), Color4B(255, 0, 0, 255));
        // The outline is cut down to a whole number, not rounded: a tile 70 units wide would give
        // 2.8 and so an outline of 2.
        EXPECT_EQ(label->getOutlineSize(), int(0.04f * tile()));
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0.4f, 0.5f));
        EXPECT_EQ(label->getLocalZOrder(), 1);
    }
}

// The move count changes at once, but the label shrinks first, swaps its text when nearly
// invisible and then grows back. Code that needs the current count must ask getNumberOfMoves, not
// read the label.
TEST_F(ItemsTest, CountingDownShowsTheOldDigitUntilTheLabelIsSmallest) {
    TimeBombObject* bomb = TimeBombObject::create(4);
    pieces->addChild(bomb, 10);
    const char* const digits[] = {"3", "2", "1", "0"};
    for (const char* digit : digits) {
        SCOPED_TRACE(digit);
        const std::string before = bomb->getCounterLabel()->getString();
        EXPECT_NEAR(bomb->ReduceTimerByOne(), 0.4f, 1e-5f);
        EXPECT_EQ(bomb->getNumberOfMoves(), std::stoi(digit));
        // The old text is still there at 0.15 s, two more frames bring the new one, and the scale
        // is back to 1 within two frames after the returned 0.4 s.
        advance(0.15f);
        EXPECT_EQ(bomb->getCounterLabel()->getString(), before);
        EXPECT_LT(bomb->getCounterLabel()->getScale(), 0.2f);
        advance(2 * kFrame);
        EXPECT_EQ(bomb->getCounterLabel()->getString(), digit);
        advance(0.25f);
        EXPECT_FLOAT_EQ(bomb->getCounterLabel()->getScale(), 1.f);
    }
}

TEST_F(ItemsTest, ArmingBlinksOnceAndIsNotRestarted) {
    TimeBombObject* bomb = TimeBombObject::create(1);
    pieces->addChild(bomb, 10);
    bomb->ActivateTimeBomb();
    EXPECT_TRUE(bomb->isTimeBombIsActivatedToExplode());
    advance(0.1f);
    const Color3B half = bomb->getBombPicture()->getColor();
    EXPECT_NE(half, Color3B(255, 255, 255));
    bomb->ActivateTimeBomb();
    // One running action shows that the second call did not stack another blink on the first; the
    // colours below show that it did not replace it either.
    EXPECT_EQ(bomb->getBombPicture()->getNumberOfRunningActions(), 1u);
    // Had the blink restarted, the tint would reach its red only 0.2 s from now.
    advance(0.1f);
    // The tint peaks at 0.2 s and is back to white at 0.3 s, so the way back takes half as long as
    // the way in.
    EXPECT_EQ(bomb->getBombPicture()->getColor(), Color3B(150, 0, 0));
    advance(0.1f);
    EXPECT_EQ(bomb->getBombPicture()->getColor(), Color3B(255, 255, 255));
}

TEST_F(ItemsTest, AnExplosionThrowsNineTarBlobsAndRemovesTheBomb) {
    TimeBombObject* bomb = keep(TimeBombObject::create(0));
    pieces->addChild(bomb, 10, 546);
    bomb->setPosition(cell(4, 4));
    const float a = bomb->getBombPicture()->getBoundingBox().size.width;
    // Predict the blob flights from the cosmetic stream: five draws per blob, the flight time last.
    Random next = peekCosmetic();
    float longest = 0;
    for (int i = 0; i < 9; ++i) {
        // The first four draws are thrown away only to reach the fifth. A change in the number or
        // order of draws per blob in Explode breaks this prediction.
        for (int k = 0; k < 4; ++k) next.mod(100);
        // A draw of 0 gives 0.95 s and a draw of 99 gives 1.247 s. Explode returns the longest
        // without the final 0.3 s, hence the bounds 0.65 and 0.947 below.
        longest = std::max(longest, 0.25f + 0.4f + float(next.mod(100)) * 0.003f + 0.3f);
    }
    const float swellFrom = bomb->getBombPicture()->getScale();
    const float d = bomb->Explode(0);
    EXPECT_NEAR(d, longest - 0.3f, 1e-5f);
    EXPECT_GE(d, 0.65f - 1e-5f);
    EXPECT_LE(d, 0.947f + 1e-5f);
    EXPECT_EQ(played("Sounds/Bomb.wav"), 1);
    EXPECT_FALSE(bomb->getCounterLabel()->isVisible());
    int blobs = 0, streaks = 0;
    for (Node* child : bomb->getChildren()) {
        if (dynamic_cast<MotionStreak*>(child)) {
            ++streaks;
            // Layer 2 puts the streaks beneath the blob heads on layer 3. The counting also
            // depends on it, as any other child on layer 3 is taken for a blob sprite.
            EXPECT_EQ(child->getLocalZOrder(), 2);
        } else if (child->getLocalZOrder() == 3) {
            ++blobs;
            auto* s = static_cast<Sprite*>(child);
            EXPECT_NE(s->getTexture()->getPath().find("Motion Streak/BombTarHead.png"), std::string::npos);
            EXPECT_GE(s->getBoundingBox().size.width, 0.4f * a - 1e-3f);
            EXPECT_LE(s->getBoundingBox().size.width, 0.45f * a + 1e-3f);
        }
    }
    EXPECT_EQ(blobs, 9);
    EXPECT_EQ(streaks, 9);
    advance(0.2f);
    EXPECT_NEAR(bomb->getBombPicture()->getScale(), 2.5f * swellFrom, 0.1f * swellFrom);
    advance(0.05f + kFrame);
    // The picture swells to 2.5 times its scale in 0.2 s, then collapses within 0.05 s to 2.5 *
    // 0.025 = 0.0625 of the starting scale.
    EXPECT_NEAR(bomb->getBombPicture()->getScale(), 2.5f * 0.025f * swellFrom, 1e-3f);
    // Brings the total to longest + 0.05 s. The bomb must still be on the board then, because
    // blobs and streaks are its children and would vanish with it.
    advance(longest + 0.05f - 0.25f - kFrame);
    EXPECT_EQ(bomb->getParent(), pieces);
    advance(0.05f + 2 * kFrame);
    EXPECT_EQ(bomb->getParent(), nullptr);
}

TEST_F(ItemsTest, ARemovedBombDropsOffTheBoard) {
    TimeBombObject* bomb = keep(TimeBombObject::create(3));
    pieces->addChild(bomb, 10);
    bomb->setPosition(cell(8, 2));
    // The result is the 0.3 s delay plus 0.2 s of falling. The checks fall at 0.28 s, before the
    // drop, at 0.43 s, during it, and just after 0.5 s.
    EXPECT_NEAR(bomb->RemoveTimeBomb(0.3f), 0.5f, 1e-5f);
    advance(0.28f);
    EXPECT_EQ(bomb->getPosition(), cell(8, 2));
    advance(0.15f);
    EXPECT_LT(bomb->getPositionY(), cell(8, 2).y);
    advance(0.07f + 2 * kFrame);
    EXPECT_EQ(bomb->getParent(), nullptr);
}

struct TileCase {
    int color;
    Color3B tint;
    Color4F burst;
};

// Tints use bytes from 0 to 255, burst colours floats from 0 to 1. The two usually agree, but
// colour 7 has a grey tint and bursts in the same red as colour 4.
const TileCase kTiles[] = {
    {1, Color3B(0, 0, 255), Color4F(0, 0, 1, 1)},       {2, Color3B(0, 255, 0), Color4F(0, 1, 0, 1)},
    {3, Color3B(255, 0, 255), Color4F(1, 0, 1, 1)},     {4, Color3B(255, 0, 0), Color4F(1, 0, 0, 1)},
    {7, Color3B(166, 166, 166), Color4F(1, 0, 0, 1)},
};

// Returns the first particle system among the direct children, or null, which the tests read as
// the burst having removed itself.
ParticleSystem* burstOf(Node* tile) {
    for (Node* child : tile->getChildren())
        if (auto* p = dynamic_cast<ParticleSystem*>(child)) return p;
    return nullptr;
}

TEST_F(ItemsTest, ColourTilesAreTintedAndBurstInTheirColour) {
    for (const TileCase& c : kTiles) {
        SCOPED_TRACE(c.color);
        ColorTile* tileNode = ColorTile::create(c.color, 3);
        ASSERT_NE(tileNode, nullptr);
        pieces->addChild(tileNode, 12);
        EXPECT_EQ(tileNode->getNumberOfMovesLeft(), 3);
        EXPECT_EQ(tileNode->getRegionPicture()->getColor(), c.tint);
        EXPECT_NE(tileNode->getRegionPicture()->getTexture()->getPath().find("AuxiliarySprites/WhiteRegion.png"),
                  std::string::npos);
        EXPECT_NEAR(tileNode->getRegionPicture()->getBoundingBox().size.width, 0.95f * tile(), 1e-3f);
        EXPECT_EQ(tileNode->getRegionPicture()->getLocalZOrder(), 1);
        EXPECT_EQ(tileNode->getCounterLabel()->getString(), "3");
        EXPECT_NEAR(tileNode->getCounterLabel()->getFontSize(), 0.7f * tile(), 1e-3f);
        EXPECT_EQ(tileNode->getCounterLabel()->getLocalZOrder(), 2);

        // Count, label and burst are all checked before the clock moves, so a pass without delay
        // must take effect inside the call.
        tileNode->reduceNumberOfMoves(0);
        EXPECT_EQ(tileNode->getNumberOfMovesLeft(), 2);
        EXPECT_EQ(tileNode->getCounterLabel()->getString(), "2");
        ParticleSystem* burst = burstOf(tileNode);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->getLocalZOrder(), 10);
        EXPECT_EQ(burst->getTotalParticles(), 60);
        EXPECT_FLOAT_EQ(burst->getDuration(), 0.33f);
        EXPECT_EQ(burst->getStartColor(), c.burst);
        EXPECT_FALSE(burst->isBlendAdditive());
        // Scale times texture width is the size on screen, so a particle covers 3 % of the screen
        // width whatever the size of its picture.
        EXPECT_NEAR(burst->getScale() * float(burst->getTexture()->getPixelsWide()), 0.03f * kScreenW, 1e-3f);
        advance(0.3f);
        EXPECT_GT(burst->getParticleCount(), 0);
        advance(4.8f);
        EXPECT_EQ(burstOf(tileNode), nullptr) << "the burst removes itself after 5 s";
        tileNode->removeFromParent();
    }
}

TEST_F(ItemsTest, TheLastPassShrinksTheTileAndRemovesItFiveSecondsLater) {
    ColorTile* tileNode = keep(ColorTile::create(2, 1));
    pieces->addChild(tileNode, 12);
    // Called directly, without reduceNumberOfMoves. It starts a bigger burst than an ordinary
    // pass: 250 particles over 0.5 s instead of 60 over 0.33 s.
    tileNode->finishAndExplode(0);
    ParticleSystem* burst = burstOf(tileNode);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getTotalParticles(), 250);
    EXPECT_FLOAT_EQ(burst->getDuration(), 0.5f);
    advance(0.05f);
    EXPECT_GT(tileNode->getRegionPicture()->getScale(), 0.f);
    advance(0.4f);
    EXPECT_LT(tileNode->getCounterLabel()->getScale(), 0.01f);
    EXPECT_LT(tileNode->getRegionPicture()->getScale(), 0.01f);
    // Now 4.9 s in, the shrunken tile must still have its parent: the burst is its child and would
    // be cut off with it. By 5.05 s it is gone.
    advance(4.45f);
    EXPECT_EQ(tileNode->getParent(), pieces);
    advance(0.15f);
    EXPECT_EQ(tileNode->getParent(), nullptr);
}

TEST_F(ItemsTest, AHeldSelectionMakesTheTilePulseUntilReleased) {
    ColorTile* tileNode = ColorTile::create(4, 2);
    pieces->addChild(tileNode, 12);
    const float rest = tileNode->getRegionScale();
    tileNode->ActivateTile(true);
    float lo = 10, hi = 0;
    // Samples the scale over 120 frames to catch both extremes of the pulse. Frames may miss the
    // exact peak, so the bounds allow 1 % of the resting scale.
    for (int i = 0; i < 120; ++i) {
        advance(kFrame);
        lo = std::min(lo, tileNode->getRegionPicture()->getScale());
        hi = std::max(hi, tileNode->getRegionPicture()->getScale());
    }
    EXPECT_NEAR(hi, 1.08f * rest, 0.01f * rest);
    EXPECT_NEAR(lo, 0.93f * rest, 0.01f * rest);
    tileNode->ActivateTile(false);
    advance(0.1f + kFrame);
    // The release must restore the exact resting scale, not a nearby one, or repeated selections
    // could let the tile's size drift.
    EXPECT_FLOAT_EQ(tileNode->getRegionPicture()->getScale(), rest);
    EXPECT_EQ(tileNode->getRegionPicture()->getNumberOfRunningActions(), 0u);
}

} // namespace
