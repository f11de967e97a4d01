/*
 * Plays the chance wheel layer with real touches and frames, against a main user read from a test
 * store, and checks the spin, the payout, the countdown and the closing. A test calls build()
 * first and, when it needs touches to land, show(), because the wheel starts hidden and ignores
 * them then. Touches go in through the director's event dispatcher, and results are read back from
 * the layer, its physics, the user and the store. The clock now stands still while frames run, so
 * a test that needs time to pass moves both.
 */
#include "../menus/MenusFixture.h"

#include <cmath>

#include "map/LayerChanceWheel.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/services/KeyValueStore.h"
#include "ui/GameButton.h"

namespace {

using platform::Director;
using platform::Vec2;

class ChanceWheelTest : public MenusTest {
protected:
    // A map-like scene holding the wheel, for a main user whose last spin was secondsAgo ago.
    void build(double secondsAgo) {
        // The store has to be filled before loadLocalData() below reads it. The keys end in the id
        // listed here, -1.
        store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
        store()->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 10);
        // With 2 * 86400 seconds the day of waiting is long over and the wheel is free; with 86400
        // - 3 it stays locked for three more seconds.
        store()->setDoubleForKey("KEY_LAST_CHANCE_WHEEL_SPIN_TIME-1", now - secondsAgo);
        GameManager::getInstance()->loadLocalData();
        auto* scene = platform::Scene::create();
        Director::getInstance()->runWithScene(scene);
        scene->addChild(SoundManager::getInstance());
        wheel = LayerChanceWheel::create();
        ASSERT_NE(wheel, nullptr);
        scene->addChild(wheel, 65);
        runFrames(1);
    }
    // The 0.4 seconds of frames let the opening finish, so a test may check full opacity or send
    // touches straight afterwards.
    void show() {
        wheel->ShowTheWheel(0);
        runSeconds(0.4);
    }
    // Degrees run clockwise from straight up, hence sine for x and cosine for y: 0 is above the
    // centre, 90 to its right. At 0.7 of the radius the point lies well inside the rim.
    Vec2 onWheel(float degrees) const {
        const float r = degrees * 3.14159265f / 180.f;
        return wheel->getCentre() + Vec2(std::sin(r), std::cos(r)) * (0.7f * wheel->getRadius());
    }
    // A quick clockwise fling of the finger over the wheel, one step per frame.
    void fling(float from = 0, float by = 90, int steps = 6) {
        platform::EventDispatcher* input = Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, onWheel(from));
        // By default each step covers 90 / 6 = 15 degrees. The finger lifts right after the last
        // move, with no frame between, so it is still moving fast at the release.
        for (int i = 1; i <= steps; ++i) {
            runFrames(1);
            input->touchMoved(0, onWheel(from + by * float(i) / float(steps)));
        }
        input->touchEnded(0, onWheel(from + by));
    }
    void tap(const Vec2& p) {
        platform::EventDispatcher* input = Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, p);
        runFrames(1);
        input->touchEnded(0, p);
        runFrames(1);
    }
    // Runs until the prize display shows (at most a minute).
    bool runUntilPrize() {
        // The frame limit makes a wheel that never pays fail the test instead of hanging it.
        for (int i = 0; i < 3600 && !wheel->isPrizeShown(); ++i) runFrames(1);
        return wheel->isPrizeShown();
    }
    // The sector whose picture's axis points straight up at the hand, from the drawn pictures.
    int sectorUnderTheHand() const {
        platform::Node* wheelNode = wheel->getChildByTag(LayerChanceWheel::kWheelTag);
        int best = -1, index = 0;
        float bestAngle = 1e9f;
        for (platform::Node* child : wheelNode->getChildren()) {
            if (child->getLocalZOrder() != 1) continue; // the sectors (the lamps lie above them)
            // Adding 3600 keeps the angle positive for a wheel turned backwards. A picture at 45
            // degrees on a wheel at 300 gives 345, which the next line turns into 15 degrees from
            // the top.
            const float a = std::fmod(child->getRotation() + wheelNode->getRotation() + 3600.f, 360.f);
            const float off = std::min(a, 360.f - a);
            if (off < bestAngle) {
                bestAngle = off;
                best = index;
            }
            // Lamps were skipped above, so the index counts sectors only, in the order they were
            // added.
            ++index;
        }
        return best;
    }
    std::string caption() const { return wheel->getCaption()->getString(); }

    // Null until build() has run; the other helpers use it unchecked.
    LayerChanceWheel* wheel = nullptr;
};

TEST_F(ChanceWheelTest, AFlingSpinsStopsAndPaysTheSectorUnderTheHandSavedWithTheSpinTime) {
    build(2 * 86400.0);
    show();
    EXPECT_FALSE(wheel->getPhysics().isLocked());
    EXPECT_EQ(caption(), "Turn the wheel!");
    // Forgets earlier sounds, so that the counts below belong to this spin alone.
    audio->clear();
    fling();
    EXPECT_TRUE(wheel->getPhysics().isSpinning());
    EXPECT_FALSE(wheel->getCaption()->isVisible());
    ASSERT_TRUE(runUntilPrize());
    EXPECT_TRUE(wheel->getPhysics().isLocked());
    EXPECT_GT(effectsPlayed("Sounds/WheelTurn.mp3"), 3);
    EXPECT_EQ(effectsPlayed("Sounds/StarGame.wav"), 1);

    const ChanceWheelPhysics::Prize prize = wheel->getWonPrize();
    // Worked out from the drawn pictures, not from the physics' own formula, so a picture that
    // disagrees with the prize paid fails here.
    const ChanceWheelPhysics::Prize expected = ChanceWheelPhysics::prizeForSector(sectorUnderTheHand());
    EXPECT_EQ(prize.kind, expected.kind);
    EXPECT_EQ(prize.count, expected.count);

    // A process killed right now finds the prize and the spin time in the store.
    auto saved = platform::KeyValueStore::open(dir.path() + "/UserDefault.sqlite");
    ASSERT_NE(saved, nullptr);
    EXPECT_DOUBLE_EQ(saved->getDoubleForKey("KEY_LAST_CHANCE_WHEEL_SPIN_TIME-1", 0), now);
    if (prize.kind == ChanceWheelPhysics::kPrizeCoins) {
        EXPECT_EQ(saved->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 0), 10 + prize.count);
        // The default of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(saved->getIntegerForKey("KEY_CHANCE_WHEEL_WON_MOVES-1", -1), 0);
    } else {
        EXPECT_EQ(saved->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 0), 10);
        EXPECT_EQ(saved->getIntegerForKey("KEY_CHANCE_WHEEL_WON_MOVES-1", 0), prize.count);
    }
    // The clock has not moved since the payout, so the whole day is left.
    EXPECT_EQ(GameManager::getInstance()->getMainUser()->getStringTimeRemainedNextSpin(), "24:00:00");

    // The next touch dismisses the display; nothing more is paid and the wheel stays locked.
    runSeconds(0.3);
    const int coins = GameManager::getInstance()->getMainUser()->earnedCoins;
    tap(onWheel(45));
    EXPECT_FALSE(wheel->isPrizeShown());
    EXPECT_EQ(caption(), "Come back tomorrow\nfor another turn");
    EXPECT_TRUE(wheel->getCaption()->isVisible());
    fling();
    EXPECT_FALSE(wheel->getPhysics().isSpinning());
    runSeconds(3);
    EXPECT_EQ(GameManager::getInstance()->getMainUser()->earnedCoins, coins);
    EXPECT_DOUBLE_EQ(GameManager::getInstance()->getMainUser()->getLastChanceWheelSpin(), now);
}

TEST_F(ChanceWheelTest, EachSectorPaysItsPrizeAndMovesReplaceAnEarlierWin) {
    build(2 * 86400.0);
    Player* user = GameManager::getInstance()->getMainUser();
    for (int sector : {0, 1, 6, 11, 3}) {
        SCOPED_TRACE(sector);
        // No prize has a count of 4, so the checks below can tell moves that were kept from moves
        // that were replaced.
        user->setWonExtraMoves(4);
        const int coins = user->earnedCoins;
        // The sector's middle under the hand.
        wheel->getPhysics().setRotation(-(float(sector) * 30.f + 15.f));
        // Picks the prize directly, without a spin. For sector 3 the rotation is -105, which
        // brings its middle, drawn at 105 degrees, to the top.
        wheel->FindSelectedSpot(0);
        const ChanceWheelPhysics::Prize p = ChanceWheelPhysics::prizeForSector(sector);
        EXPECT_EQ(wheel->getWonPrize().count, p.count);
        if (p.kind == ChanceWheelPhysics::kPrizeCoins) {
            EXPECT_EQ(user->earnedCoins, coins + p.count);
            EXPECT_EQ(user->getWonExtraMoves(), 4);
        } else {
            EXPECT_EQ(user->earnedCoins, coins);
            EXPECT_EQ(user->getWonExtraMoves(), p.count);
        }
        runSeconds(0.3);
        wheel->HideTheWonItem(0);
    }
}

TEST_F(ChanceWheelTest, ASlowReleaseSpinsNothingAndTheWheelCanBeTurnedAgain) {
    build(2 * 86400.0);
    show();
    platform::EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    input->touchBegan(0, onWheel(10));
    runSeconds(1);
    // A fifth of a degree in a whole second, against 15 degrees a frame in fling(), is too slow to
    // start a spin.
    input->touchMoved(0, onWheel(10.2f));
    runSeconds(1);
    input->touchEnded(0, onWheel(10.2f));
    runFrames(1);
    EXPECT_FALSE(wheel->getPhysics().isSpinning());
    EXPECT_FALSE(wheel->getPhysics().isLocked());
    fling();
    EXPECT_TRUE(wheel->getPhysics().isSpinning());
}

TEST_F(ChanceWheelTest, CountdownTicksEachSecondAndUnlocksAtZeroButNotBeforeThePrizeIsPaid) {
    build(86400.0 - 3);
    EXPECT_TRUE(wheel->getPhysics().isLocked());
    EXPECT_EQ(caption(), "00:00:03\nto your next turn");
    show();
    fling();
    EXPECT_FALSE(wheel->getPhysics().isSpinning());
    // The clock and the frames advance together: the clock changes the time left, and the frames
    // let the caption's timer notice it.
    now += 1;
    runSeconds(1);
    EXPECT_EQ(caption(), "00:00:02\nto your next turn");
    now += 1;
    runSeconds(1);
    EXPECT_EQ(caption(), "00:00:01\nto your next turn");
    now += 1;
    runSeconds(1);
    EXPECT_EQ(caption(), "Turn the wheel!");
    EXPECT_FALSE(wheel->getPhysics().isLocked());
    fling();
    ASSERT_TRUE(wheel->getPhysics().isSpinning());
    // The timer keeps ticking "0" until the prize is paid: the stopped wheel must stay locked.
    for (int i = 0; i < 3600 && wheel->getPhysics().isSpinning(); ++i) runFrames(1);
    ASSERT_TRUE(wheel->getPhysics().isLocked());
    // Longer than one second, so the countdown ticks at least once between the stop and the
    // payout.
    runSeconds(1.2);
    fling();
    EXPECT_FALSE(wheel->getPhysics().isSpinning());
    EXPECT_TRUE(runUntilPrize());
    runSeconds(2);
    EXPECT_TRUE(wheel->getPhysics().isLocked());
    // Paying stored a new spin time, so the countdown starts again from a full day.
    EXPECT_EQ(caption(), "24:00:00\nto your next turn");
}

TEST_F(ChanceWheelTest, TheBackButtonClosesTheWheelAndItTakesNoTouchesWhileHidden) {
    build(2 * 86400.0);
    EXPECT_FALSE(wheel->isVisible());
    fling();
    EXPECT_FALSE(wheel->getPhysics().isDragging());
    show();
    EXPECT_TRUE(wheel->isVisible());
    GameButton* back = static_cast<GameButton*>(wheel->getChildByTag(LayerChanceWheel::kBackTag));
    tap(back->getPosition());
    runSeconds(0.3);
    EXPECT_FALSE(wheel->isVisible());
    fling();
    EXPECT_FALSE(wheel->getPhysics().isSpinning());
    // Shown again, it is whole again.
    show();
    // Closing must not leave the layer faded for the next opening.
    EXPECT_EQ(wheel->getOpacity(), 255);
    fling();
    EXPECT_TRUE(wheel->getPhysics().isSpinning());
}

} // namespace
