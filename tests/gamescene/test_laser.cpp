/*
 * Checks one laser beam on its own: four arms with lengths in tiles, their thickness and the
 * texture that flows through them. showLaser() stretches the arms, activate() thickens the one in
 * the chosen direction, and deactivate() draws them back in, with a flicker if a direction was
 * chosen. Expected values belong to exact moments, so they depend on the sum of the advance()
 * calls before them, including the 0.35 s spent in SetUp().
 */
#include <cmath>
#include <vector>

#include "SceneFixture.h"
#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"
#include "scene/Laser.h"

namespace {

// The 540 wide screen holds 8.5 tiles, which makes a tile about 63.5 units.
constexpr float kTile = 540.f / 8.5f;

} // namespace

struct LaserTest : SceneTest {
    Laser* laser = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        laser = Laser::create(0.5f * kTile, 1, kTile);
        ASSERT_NE(laser, nullptr);
        scene->addChild(laser);
        advance(0.35f);  // the creation's retraction is over
    }
    float len(Laser::Arm a) const { return laser->getArmLengthInTiles(a); }
};

TEST_F(LaserTest, StartsIdleWithTheBeamGeometry) {
    for (int a = 0; a < 4; ++a) EXPECT_FLOAT_EQ(len(Laser::Arm(a)), 0.f) << a;
    EXPECT_EQ(laser->getActiveDirection(), 0);
    EXPECT_FLOAT_EQ(laser->getUnitScale(), kTile / 100.f);
    EXPECT_GT(laser->getRowLength(), 0.f);
    EXPECT_EQ(Laser::create(10, 5, kTile), nullptr);  // no such colour tag
    EXPECT_TRUE(missingList().empty()) << missingList();
}

TEST_F(LaserTest, ArmsStretchToTheirLengthsAndEmptyArmsPulse) {
    struct Case {
        int right, left, up, down;
    };
    for (Case c : {Case{3, 1, 0, 5}, Case{8, 0, 2, 0}, Case{0, 0, 0, 0}}) {
        laser->showLaser(c.right, c.left, c.up, c.down);
        // showLaser() takes right, left, up, down, but arms are indexed right, up, left, down.
        // Case{3, 1, 0, 5} therefore becomes {3, 0, 1, 5}.
        const int want[4] = {c.right, c.up, c.left, c.down};
        advance(0.3f);
        for (int a = 0; a < 4; ++a) {
            // An arm with no tile to cross becomes a stub that pulses: long at 0.3 s, short at 0.6
            // s and long again at 0.9 s. The other arms hold their length.
            const float expected = want[a] >= 1 ? float(want[a]) : Laser::kStubLong;
            EXPECT_NEAR(len(Laser::Arm(a)), expected, 0.02f) << a;
            // The stencil's rectangle is 100 units long: n tiles when scaled by n x unit scale.
            platform::DrawNode* s = laser->getStencil(Laser::Arm(a));
            // Up and down arms stretch along y, right and left arms along x.
            const float along = (a == 1 || a == 3) ? s->getScaleY() : s->getScaleX();
            EXPECT_NEAR(100.f * along, expected * kTile, 0.02f * kTile) << a;
        }
        advance(0.3f);
        for (int a = 0; a < 4; ++a) {
            const float expected = want[a] >= 1 ? float(want[a]) : Laser::kStubShort;
            EXPECT_NEAR(len(Laser::Arm(a)), expected, 0.02f) << a;
        }
        advance(0.3f);
        for (int a = 0; a < 4; ++a)
            if (want[a] < 1) {
                EXPECT_NEAR(len(Laser::Arm(a)), Laser::kStubLong, 0.02f) << a;
            }
    }
    EXPECT_EQ(laser->getLength(0), 0);
    // Even at its shortest a stub reaches past the touched bubble, which grows to 0.95 x 1.0526 tile.
    EXPECT_GT(Laser::kStubShort, 0.5f * 0.95f * 1.0526316f + 0.02f);
    EXPECT_GT(Laser::kStubLong, Laser::kStubShort + 0.2f);
}

TEST_F(LaserTest, ActivateThickensOneArmAndRepeatsAreIgnored) {
    laser->showLaser(2, 2, 2, 2);
    // Directions are numbered apart from the arm indexes: 1 is up, 3 is left, 4 is right and 0 is
    // none.
    laser->activate(3);
    advance(0.05f);
    // Halfway through the 0.1 s change from 1 to 2. Had the repeated call below started the
    // animation anew, the arm would not reach 2 on time.
    const float half = laser->getArmThickness(Laser::kArmLeft);
    EXPECT_GT(half, 1.2f);
    EXPECT_LT(half, 1.8f);
    laser->activate(3);  // same direction: the running animation goes on
    advance(0.05f);
    EXPECT_NEAR(laser->getArmThickness(Laser::kArmLeft), 2.f, 1e-3f);
    for (Laser::Arm a : {Laser::kArmRight, Laser::kArmUp, Laser::kArmDown})
        EXPECT_NEAR(laser->getArmThickness(a), 1.f, 1e-3f) << a;
    // Up and down arms thicken across x.
    laser->activate(1);
    advance(0.1f);
    EXPECT_NEAR(laser->getArm(Laser::kArmUp)->getScaleX(), 2.f, 1e-3f);
    EXPECT_NEAR(laser->getArm(Laser::kArmUp)->getScaleY(), 1.f, 1e-3f);
    EXPECT_NEAR(laser->getArmThickness(Laser::kArmLeft), 1.f, 1e-3f);
    laser->activate(0);
    advance(0.1f);
    for (int a = 0; a < 4; ++a) EXPECT_NEAR(laser->getArmThickness(Laser::Arm(a)), 1.f, 1e-3f) << a;
}

TEST_F(LaserTest, ReleaseFlickersTheChosenArmAndSnapsItOff) {
    laser->showLaser(4, 2, 3, 1);
    advance(0.3f);
    laser->activate(4);
    advance(0.1f);
    laser->deactivate();
    EXPECT_EQ(laser->getActiveDirection(), 0);
    EXPECT_FLOAT_EQ(len(Laser::kArmRight), 4.f);  // full length at once
    // k grows by 2 every 0.05 s, so ten steps cover half a second. The thickness follows sin(k) +
    // 1.9: 1.9 at k = 0, about 2.81 at k = 2 and about 1.14 at k = 4.
    for (int k = 0; k <= 18; k += 2) {
        advance(0.05f);
        EXPECT_NEAR(laser->getArmThickness(Laser::kArmRight), std::sin(float(k)) + 1.9f, 0.02f) << k;
        // The chosen arm keeps its full length for half a second.
        if (k < 18) {
            EXPECT_FLOAT_EQ(len(Laser::kArmRight), 4.f) << k;
        }
    }
    // The others are gone since 0.3 s.
    for (Laser::Arm a : {Laser::kArmUp, Laser::kArmLeft, Laser::kArmDown}) EXPECT_FLOAT_EQ(len(a), 0.f) << a;
    // The length at k = 18 is left unchecked because the arm snaps off around that moment; one
    // step later it must be 0.
    advance(0.05f);
    EXPECT_FLOAT_EQ(len(Laser::kArmRight), 0.f);
}

TEST_F(LaserTest, ReleaseWithoutDirectionRetractsAllInAThirdOfASecond) {
    laser->showLaser(3, 3, 3, 3);
    advance(0.3f);
    laser->deactivate();
    // Halfway through the retraction the arms are shorter but not gone, and none is thickened
    // because no direction was chosen.
    advance(0.15f);
    for (int a = 0; a < 4; ++a) {
        EXPECT_GT(len(Laser::Arm(a)), 0.1f) << a;
        EXPECT_LT(len(Laser::Arm(a)), 3.f) << a;
        EXPECT_NEAR(laser->getArmThickness(Laser::Arm(a)), 1.f, 1e-3f) << a;
    }
    advance(0.15f);
    for (int a = 0; a < 4; ++a) EXPECT_NEAR(len(Laser::Arm(a)), 0.f, 1e-4f) << a;
}

TEST_F(LaserTest, TextureRowsScrollOutwardHalfACycleApart) {
    const float L = laser->getRowLength();
    // Second row: from -L to +L in 6 s, starting at once; first row waits 3 s.
    platform::Node* first = laser->getTextureRow(Laser::kArmUp, 0);
    platform::Node* second = laser->getTextureRow(Laser::kArmUp, 1);
    // SetUp() has already used 0.35 s, so this reaches 3 s after creation: the second row is half
    // through its 6 s run and the first is about to start.
    advance(3.f - 0.35f);
    EXPECT_NEAR(second->getPositionY(), 0.f, 0.01f * L);
    EXPECT_NEAR(first->getPositionY(), -L, 0.01f * L);
    advance(3.f);
    EXPECT_NEAR(first->getPositionY(), 0.f, 0.01f * L);
    // At 6 s the second row is either at the end, +L, or already back at the start, -L, so the
    // absolute value is compared.
    EXPECT_NEAR(std::fabs(second->getPositionY()), L, 0.02f * L);
    platform::Node* left = laser->getTextureRow(Laser::kArmLeft, 0);
    EXPECT_NEAR(left->getPositionX(), 0.f, 0.01f * L);
    advance(1.5f);
    EXPECT_LT(left->getPositionX(), 0.f);  // the left arm flows towards negative x
}
