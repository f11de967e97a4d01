/*
 * Drives the main menu with touches and the back key, and checks what reaches the game manager,
 * the settings store and the sound manager. Stored values are written before openMenu, which loads
 * them and then builds the scene from the loaded state. Buttons are pressed where they are at that
 * moment, so one inside the bar can be tapped only after the bar has been opened and has finished
 * moving. That is why waits on the virtual clock stand between many taps and checks.
 */
#include "MenusFixture.h"

#include "bridges/SoundManager.h"
#include "map/LayerMapWorld.h"
#include "map/Zoomable.h"
#include "menus/LayerMainMenuBackground.h"
#include "menus/LayerMainMenuButtons.h"
#include "menus/LayerSettings.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

namespace {

using platform::Director;
using platform::Vec2;

class MainMenuTest : public MenusTest {
protected:
    // Loads the store as the splash would and builds the main menu.
    LayerMainMenuButtons* openMenu() {
        GameManager::getInstance()->loadLocalData();
        GameManager::getInstance()->runScene(GameManager::kSceneMainMenu);
        runFrames(2);
        // The lookup goes through the running scene, so the frames above let the scene change take
        // effect first. The result is null when the layer is absent, and tests assert on it before
        // they use the buttons.
        menu = findLayer<LayerMainMenuButtons>();
        return menu;
    }
    // The centre of a button on the screen.
    Vec2 centreOf(int id) const {
        // Needs a menu from openMenu. The position is read anew at each call, so a moving button
        // gives a different point from one frame to the next.
        GameButton* b = menu->getButton(id);
        return b->getParent()->convertToWorldSpace(b->getPosition());
    }
    void tapButton(int id) { tap(centreOf(id)); }

    LayerMainMenuButtons* menu = nullptr;
};

TEST_F(MainMenuTest, PlayTakesANewPlayerStraightIntoTheFirstLevel) {
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneMainMenu);
    // A level other than 0 is set beforehand, so the final check proves that Play itself chose the
    // first level.
    GameManager::getInstance()->setActiveLevel(9);
    tapButton(LayerMainMenuButtons::kPlay);
    // Nothing happens before the leaving animation has played.
    runSeconds(1.2);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneMainMenu);
    // The buttons are already inactive while the leaving animation plays. The scene changes
    // between about 1.2 and 1.6 s after the tap.
    EXPECT_FALSE(menu->getButtonGroup().getActive());
    runSeconds(0.4);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneGame);
    EXPECT_EQ(GameManager::getInstance()->getActiveLevel(), 0);
}

TEST_F(MainMenuTest, PlayTakesAReturningPlayerToTheMapAtTheHighestLevelReached) {
    store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
    store()->setIntegerForKey("KEY_MAX_LEVEL_REACHED_PLAYER-1", 9);
    ASSERT_NE(openMenu(), nullptr);
    tapButton(LayerMainMenuButtons::kPlay);
    runSeconds(1.5);
    ASSERT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneMap);
    LayerMapWorld* map = GameManager::getInstance()->getMapWorld();
    ASSERT_NE(map, nullptr);
    // After the fade and the camera's travel, level 10 is on screen near the middle.
    runSeconds(4);
    // Level positions are in the map content's own space; converting them to world space includes
    // the scrolling and scale applied to the map. Index 9 is level 10, as indexes start at 0.
    const Vec2 spot = map->getMapContent()->convertToWorldSpace(map->getLevelPosition(9));
    const platform::Size vs = Director::getInstance()->getVisibleSize();
    EXPECT_GT(spot.x, 0.f);
    EXPECT_LT(spot.x, vs.width);
    // On the 960 high screen this band runs from 192 to 768.
    EXPECT_GT(spot.y, 0.2f * vs.height);
    EXPECT_LT(spot.y, 0.8f * vs.height);
}

TEST_F(MainMenuTest, BackKeySavesAndEndsTheGame) {
    ASSERT_NE(openMenu(), nullptr);
    // The new amount exists only in memory, so finding 77 in the store shows that the back key
    // wrote it.
    GameManager::getInstance()->getMainUser()->earnedCoins = 77;
    Director::getInstance()->getEventDispatcher()->keyReleased(platform::KeyCode::Back);
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_EQ(store()->getIntegerForKey("KEY_EARNED_COINS_PLAYER-1", 0), 77);
    EXPECT_EQ(store()->getStringForKey("KEY_PLAYER_IDS"), "-1*");
}

TEST_F(MainMenuTest, WithTheSettingsOpenTheBackKeyClosesThemAndTheGameGoesOn) {
    ASSERT_NE(openMenu(), nullptr);
    // The settings button belongs to the bar, so the bar has to be opened and given time to arrive
    // before the button can be tapped.
    tapButton(LayerMainMenuButtons::kToggle);
    runSeconds(1);
    tapButton(LayerMainMenuButtons::kSettings);
    runSeconds(1);
    LayerSettings* settings = findLayer<LayerSettings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->isWindowShown());
    Director::getInstance()->getEventDispatcher()->keyReleased(platform::KeyCode::Back);
    EXPECT_FALSE(settings->isWindowShown());
    EXPECT_FALSE(Director::getInstance()->isEnded());
    // With the settings closed, the same key now reaches the menu and ends the game.
    Director::getInstance()->getEventDispatcher()->keyReleased(platform::KeyCode::Back);
    EXPECT_TRUE(Director::getInstance()->isEnded());
}

TEST_F(MainMenuTest, ConnectIsHiddenWhileConnectedAndBackAfterADisconnect) {
    // The flag has to be in the store before the menu is built, because the button's first
    // visibility follows from the loaded state.
    store()->setBoolForKey("KEY_GAME_IS_SOCIAL", true);
    store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_FALSE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
    menu->disconnectFacebook();
    EXPECT_TRUE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
    EXPECT_FALSE(GameManager::getInstance()->getIsGameSocial());
    // The default is true, so a missing key would fail here; only a stored false passes.
    EXPECT_FALSE(store()->getBoolForKey("KEY_GAME_IS_SOCIAL", true));
}

TEST_F(MainMenuTest, ConnectWithoutNetworkKeepsTheButton) {
    ASSERT_NE(openMenu(), nullptr);
    tapButton(LayerMainMenuButtons::kConnect);
    runFrames(2);
    EXPECT_TRUE(menu->getButton(LayerMainMenuButtons::kConnect)->isVisible());
    EXPECT_FALSE(GameManager::getInstance()->getIsGameSocial());
}

TEST_F(MainMenuTest, SoundAndMusicButtonsShowTheMuteStateFromTheStart) {
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "not muted");
        store()->setBoolForKey("KEY_IS_SOUND_MUTE", muted);
        // Music gets the opposite of sound, so code that mixed up the two settings would fail in
        // both rounds.
        store()->setBoolForKey("KEY_IS_MUSIC_MUTE", !muted);
        store()->setStringForKey("KEY_PLAYER_IDS", "-1*");
        // Without the reset, the manager would carry the first round's state into the second, and
        // the newly stored values might not be what the menu shows.
        GameManager::getInstance()->resetForTests();
        ASSERT_NE(openMenu(), nullptr);
        auto picture = [&](int id) {
            return menu->getButton(id)->getSprite()->getTexture()->getPath();
        };
        // The _0 pictures stand for muted. With muted true, sound starts as sound_0.png and music
        // as music.png; after both taps they have swapped to sound.png and music_0.png.
        EXPECT_NE(picture(LayerMainMenuButtons::kSound).find(muted ? "sound_0.png" : "sound.png"), std::string::npos);
        EXPECT_NE(picture(LayerMainMenuButtons::kMusic).find(muted ? "music.png" : "music_0.png"), std::string::npos);
        // Open the bar and toggle both.
        tapButton(LayerMainMenuButtons::kToggle);
        runSeconds(1);
        ASSERT_TRUE(menu->isBarOpen());
        tapButton(LayerMainMenuButtons::kSound);
        tapButton(LayerMainMenuButtons::kMusic);
        EXPECT_EQ(SoundManager::getInstance()->soundFXMuted, !muted);
        EXPECT_EQ(SoundManager::getInstance()->musicMuted, muted);
        EXPECT_NE(picture(LayerMainMenuButtons::kSound).find(muted ? "sound.png" : "sound_0.png"), std::string::npos);
        EXPECT_NE(picture(LayerMainMenuButtons::kMusic).find(muted ? "music_0.png" : "music.png"), std::string::npos);
        Director::getInstance()->purge();
    }
}

TEST_F(MainMenuTest, BarOpensAndClosesAndItsButtonsOnlyWorkWhileOpen) {
    ASSERT_NE(openMenu(), nullptr);
    // The closed position serves twice: as the baseline that the open bar must rise above, and as
    // the place tapped at the end.
    const Vec2 soundSpot = centreOf(LayerMainMenuButtons::kSound);
    // Closed: the sound button lies below the screen and is inactive.
    EXPECT_FALSE(menu->getButton(LayerMainMenuButtons::kSound)->getActive());
    const bool before = SoundManager::getInstance()->soundFXMuted;
    tapButton(LayerMainMenuButtons::kToggle);
    runSeconds(1);
    EXPECT_TRUE(menu->isBarOpen());
    EXPECT_GT(centreOf(LayerMainMenuButtons::kSound).y, soundSpot.y);
    EXPECT_GT(centreOf(LayerMainMenuButtons::kSound).y, 0.f);
    EXPECT_TRUE(menu->getButton(LayerMainMenuButtons::kSound)->isVisible());
    // Touching Play while the bar is open closes the bar as well.
    platform::EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    input->touchBegan(0, centreOf(LayerMainMenuButtons::kPlay));
    // The bar closes as soon as the finger goes down, not when it is lifted.
    EXPECT_FALSE(menu->isBarOpen());
    // The touch is cancelled instead of ended so that Play does not fire; otherwise the game would
    // leave the menu and the last check would fail.
    input->touchCancelled(0, {0, 0});
    runSeconds(2);
    // Buttons are hidden only once the bar has moved away, so this check needs the wait before it.
    EXPECT_FALSE(menu->getButton(LayerMainMenuButtons::kSound)->isVisible());
    EXPECT_LT(centreOf(LayerMainMenuButtons::kSound).y, 0.f);
    tap(soundSpot);
    EXPECT_EQ(SoundManager::getInstance()->soundFXMuted, before);
    EXPECT_EQ(GameManager::getInstance()->getCurrentScene(), GameManager::kSceneMainMenu);
}

TEST_F(MainMenuTest, CreatureBubblesRiseAndLeave) {
    ASSERT_NE(openMenu(), nullptr);
    LayerMainMenuBackground* background = findLayer<LayerMainMenuBackground>();
    ASSERT_NE(background, nullptr);
    const std::size_t before = background->getChildrenCount();
    // The extra 0.1 s carries the clock just past one interval, enough for exactly one new bubble.
    runSeconds(LayerMainMenuBackground::kCreatureInterval + 0.1);
    EXPECT_EQ(background->getChildrenCount(), before + 1);
    // The slowest bubble rises for 6 / 0.4 = 15 s and is then removed.
    runSeconds(15.5);
    // This is an upper bound and not an exact count, because new bubbles keep arriving during the
    // wait while earlier ones leave.
    EXPECT_LE(background->getChildrenCount(), before + 6);
}

} // namespace
