/*
 * Runs the map scene for a stored player and checks the overlay's texts, menu and coin reward, and
 * how it shares touches and the back key with the map and the wheel. openMap writes the player's
 * record, loads it and only then starts the scene, so each test begins from the level and lives it
 * passes in. Two clocks are in play: runSeconds advances animations, while the lives countdown
 * follows now, which stands still until a test moves it.
 */
#include "MenusFixture.h"

#include <string>

#include "map/LayerChanceWheel.h"
#include "map/LayerMapButtons.h"
#include "map/LayerMapWorld.h"
#include "map/Zoomable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"

namespace {

using platform::Director;
using platform::Vec2;

class MapButtonsTest : public MenusTest {
protected:
    // The map scene for a player who has won levels up to the given index.
    void openMap(int maxLevel, int lives) {
        store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
        store()->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", maxLevel);
        store()->setIntegerForKey("KEY_ACTIVE_LIVES_PLAYER-1", lives);
        // The last life is stamped with the current time, so no waiting time has built up when the
        // map opens.
        store()->setDoubleForKey("KEY_LAST_LIFE_PLAYER-1", now);
        store()->setIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 20);
        GameManager::getInstance()->loadLocalData();
        GameManager::getInstance()->runScene(GameManager::kSceneMap);
        runFrames(2);
        buttons = findLayer<LayerMapButtons>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneMap);
    }
    Vec2 centreOf(int id) const {
        GameButton* b = buttons->getButton(id);
        return b->getParent()->convertToWorldSpace(b->getPosition());
    }
    // The balance shown on the coin label, worked out from two totals, so a change to either one
    // moves it.
    int coins() const {
        Player* u = GameManager::getInstance()->getMainUser();
        return u->earnedCoins - u->usedCoins;
    }

    LayerMapButtons* buttons = nullptr;
};

TEST_F(MapButtonsTest, LivesBoardReadsFullOrTheCountdown) {
    openMap(3, 5);
    runSeconds(1.1);
    EXPECT_EQ(buttons->getLivesLabel()->getString(), "5      Full!");
    EXPECT_EQ(buttons->getCoinLabel()->getString(), "20");
    GameManager::getInstance()->getMainUser()->onPlayPressed();
    now += 65;
    runSeconds(1.1);
    // The press used one of the five lives and started a 30 minute wait: 1800 s less the 65 s
    // added to now is 1735 s, or 28:55.
    EXPECT_EQ(buttons->getLivesLabel()->getString(), "4    28:55");
}

TEST_F(MapButtonsTest, EachNewStarAddsOneCoinHalfASecondApart) {
    openMap(3, 5);
    runSeconds(1.1);
    const int before = coins();
    // Earlier sounds are cleared so that the count of coin effects below covers this animation
    // alone.
    audio->clear();
    buttons->showCoinAnimation(2, 1);
    // The checks stand 0.05 s either side of each coin: none at 1.95 s, one at 2.05 s, still one
    // at 2.45 s and two at 2.55 s.
    runSeconds(1.95);
    EXPECT_EQ(coins(), before);
    runSeconds(0.1); // 2.05 s: the first coin
    EXPECT_EQ(coins(), before + 1);
    EXPECT_EQ(buttons->getCoinLabel()->getString(), std::to_string(before + 1));
    runSeconds(0.4); // 2.45 s
    EXPECT_EQ(coins(), before + 1);
    runSeconds(0.1); // 2.55 s: the second
    EXPECT_EQ(coins(), before + 2);
    runSeconds(3);
    EXPECT_EQ(coins(), before + 2);
    EXPECT_EQ(effectsPlayed("Sounds/Coin.wav"), 2);
    // No stars, no coins.
    buttons->showCoinAnimation(0, 1);
    runSeconds(3);
    EXPECT_EQ(coins(), before + 2);
}

TEST_F(MapButtonsTest, ADragFromTheCoinBoxDoesNotMoveTheMap) {
    openMap(3, 5);
    runSeconds(2);
    Zoomable* zoom = GameManager::getInstance()->getMapWorld()->getZoomable();
    // The map must be at rest before this is read, or the camera's own travel would be taken for
    // the effect of the drag.
    const Vec2 start = zoom->getPosition();
    platform::EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    const Vec2 box = centreOf(LayerMapButtons::kCoins);
    input->touchBegan(0, box);
    for (int i = 1; i <= 10; ++i) {
        runFrames(1);
        // Each offset is measured from the starting point, so ten steps of 30 end at 300 below it,
        // where the finger is lifted.
        input->touchMoved(0, box + Vec2(0, -30.f * float(i)));
    }
    input->touchEnded(0, box + Vec2(0, -300));
    runSeconds(1);
    EXPECT_EQ(zoom->getPosition(), start);
    // The same drag elsewhere does move it.
    const Vec2 open(300, 500);
    input->touchBegan(0, open);
    for (int i = 1; i <= 10; ++i) {
        runFrames(1);
        input->touchMoved(0, open + Vec2(0, -30.f * float(i)));
    }
    input->touchEnded(0, open + Vec2(0, -300));
    runSeconds(1);
    // This shows that the drag is long enough to scroll the map, which gives the unchanged
    // position above its meaning.
    EXPECT_NE(zoom->getPosition(), start);
}

TEST_F(MapButtonsTest, TheMenuOpensAndATouchOnTheMapClosesIt) {
    openMap(3, 5);
    runSeconds(1);
    tap(centreOf(LayerMapButtons::kToggle));
    runSeconds(1);
    ASSERT_TRUE(buttons->isMenuOpen());
    EXPECT_TRUE(buttons->getButton(LayerMapButtons::kSound)->isVisible());
    const bool muted = SoundManager::getInstance()->soundFXMuted;
    tap(centreOf(LayerMapButtons::kSound));
    EXPECT_EQ(SoundManager::getInstance()->soundFXMuted, !muted);
    // A tap on one of the menu's own buttons leaves it open; only the touch outside it, next,
    // closes it.
    EXPECT_TRUE(buttons->isMenuOpen());
    tap({400, 400});
    EXPECT_FALSE(buttons->isMenuOpen());
    runSeconds(2);
    // The open state drops at once, but the buttons stay visible until the closing movement is
    // over, hence the two seconds.
    EXPECT_FALSE(buttons->getButton(LayerMapButtons::kSound)->isVisible());
}

TEST_F(MapButtonsTest, TheWheelIconOpensTheWheelAndBackLeavesForTheMenu) {
    openMap(3, 5);
    runSeconds(1);
    // The wheel layer is part of the map scene from the start and merely hidden, so it can be
    // found before the icon is tapped.
    LayerChanceWheel* wheel = findLayer<LayerChanceWheel>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->isVisible());
    tap(centreOf(LayerMapButtons::kWheel));
    EXPECT_TRUE(wheel->isVisible());
    // The back key first closes the wheel, then leaves the map.
    Director::getInstance()->getEventDispatcher()->keyReleased(platform::KeyCode::Back);
    runSeconds(0.5);
    EXPECT_FALSE(wheel->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneMap);
    Director::getInstance()->getEventDispatcher()->keyReleased(platform::KeyCode::Back);
    runFrames(1);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneMainMenu);
}

} // namespace
