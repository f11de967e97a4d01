/*
 * Plays the game screen's menu bar with taps and the back key, and checks what that does to the
 * bar, the shop buttons, the quit and goals windows and the sound settings. A test calls start()
 * first, since it builds the screen and fills the pointers that press() and open() read. After
 * that, taps change state at once while the bar's movement takes simulated time, so the tests call
 * advance() before they read positions or final button states.
 */
#include "GameScreenFixture.h"
#include "menus/LayerInfoGame.h"
#include "platform/nodes/Sprite.h"
#include "scene/LayerGameButtons.h"
#include "scene/LayerQuitGame.h"
#include "scene/LayerSpecialButtons.h"

namespace {

// The game screen's menu bar with the windows and the shop it drives.
struct GameButtonsTest : GameScreenTest {
    LayerGameButtons* menu = nullptr;
    LayerSpecialButtons* shop = nullptr;
    LayerQuitGame* quit = nullptr;
    LayerInfoGame* info = nullptr;

    // The mute settings belong to a SoundManager singleton and outlive the screen. The switch test
    // ends with the effects muted, so without this reset a later test would start with the wrong
    // picture and setting.
    void TearDown() override {
        SoundManager::getInstance()->muteSoundFX(false);
        SoundManager::getInstance()->muteBackgroundMusic(false);
        GameScreenTest::TearDown();
    }
    // May be called again within one test; the pointers then refer to the new screen's layers. A
    // failed ASSERT returns from this helper alone, and the calling test runs on.
    void start(int level = 9) {
        startScreen(level, 1000);
        menu = layerOf<LayerGameButtons>();
        shop = layerOf<LayerSpecialButtons>();
        quit = layerOf<LayerQuitGame>();
        info = layerOf<LayerInfoGame>();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(shop, nullptr);
        ASSERT_NE(quit, nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(menu->getLocalZOrder(), 150);
    }
    // The button's world position is read at the moment of the press, because the bar moves while
    // it opens and closes.
    void press(int id) {
        GameButton* b = menu->getButton(id);
        ASSERT_NE(b, nullptr) << id;
        tap(worldOf(b));
    }
    // Opens the bar and lets its buttons grow.
    void open() {
        press(LayerGameButtons::kToggle);
        advance(1.f);
        ASSERT_TRUE(menu->isBarOpen());
    }
    // True when every bar button is shown and can be pressed.
    bool barButtonsUp() const {
        for (int id : {LayerGameButtons::kQuit, LayerGameButtons::kSound, LayerGameButtons::kMusic, LayerGameButtons::kGoals}) {
            const GameButton* b = menu->getButton(id);
            if (!b->isVisible() || !b->getActive()) return false;
        }
        return true;
    }
    // True when every bar button is hidden and cannot be pressed.
    bool barButtonsDown() const {
        // This is stricter than the opposite of barButtonsUp(): a button that is visible but
        // inactive makes both functions return false.
        for (int id : {LayerGameButtons::kQuit, LayerGameButtons::kSound, LayerGameButtons::kMusic, LayerGameButtons::kGoals}) {
            const GameButton* b = menu->getButton(id);
            if (b->isVisible() || b->getActive()) return false;
        }
        return true;
    }
    std::string pictureOf(int id) const { return menu->getButton(id)->getSprite()->getTexture()->getPath(); }
};

TEST_F(GameButtonsTest, TheToggleOpensTheBarOverTheShopAndClosesItAgain) {
    start();
    EXPECT_TRUE(barButtonsDown());
    // A closed bar rests below the screen's lower edge at a negative y; an open one rests at y =
    // 0.
    EXPECT_LT(menu->getBar()->getPositionY(), 0);
    open();
    EXPECT_TRUE(barButtonsUp());
    EXPECT_FLOAT_EQ(menu->getBar()->getPositionY(), 0);
    EXPECT_FALSE(shop->getButtonGroup().getActive());
    // The shop does not sell while the bar is open; the touch closes the bar.
    tap(worldOf(shop->getButton(LayerSpecialButtons::kAreaBlast)));
    EXPECT_FALSE(kernel()->isUserSpecialRequested());
    EXPECT_FALSE(shop->isActivated());
    EXPECT_FALSE(menu->isBarOpen());
    advance(2.f);

    open();
    press(LayerGameButtons::kToggle);
    EXPECT_FALSE(menu->isBarOpen());
    // The shop sells again as soon as the bar is told to close, whereas the hidden buttons and the
    // resting position are checked after two more seconds.
    EXPECT_TRUE(shop->getButtonGroup().getActive());
    advance(2.f);
    EXPECT_TRUE(barButtonsDown());
    EXPECT_FLOAT_EQ(menu->getBar()->getPositionY(), menu->getBarHiddenY());
    // Open again: everything comes back up.
    open();
    EXPECT_TRUE(barButtonsUp());
}

TEST_F(GameButtonsTest, SoundAndMusicSwitchesFlipTheirSettingAndKeepTheBarOpen) {
    // Lambdas without captures convert to the plain function pointer, so muted() reads the setting
    // afresh at each call.
    struct Case {
        int id;
        const char* on;
        const char* off;
        bool (*muted)();
    };
    const Case cases[] = {
        {LayerGameButtons::kSound, "buttons/sound.png", "buttons/sound_0.png", [] { return SoundManager::getInstance()->soundFXMuted; }},
        {LayerGameButtons::kMusic, "buttons/music.png", "buttons/music_0.png", [] { return SoundManager::getInstance()->musicMuted; }},
    };
    for (const Case& c : cases) {
        start();
        open();
        ASSERT_FALSE(c.muted()) << c.id;
        EXPECT_EQ(pictureOf(c.id), c.on);
        press(c.id);
        EXPECT_TRUE(c.muted()) << c.id;
        EXPECT_EQ(pictureOf(c.id), c.off);
        EXPECT_TRUE(menu->isBarOpen()) << c.id;
        advance(1.f);
        press(c.id);
        EXPECT_FALSE(c.muted()) << c.id;
        EXPECT_EQ(pictureOf(c.id), c.on);
        EXPECT_TRUE(menu->isBarOpen()) << c.id;
        EXPECT_TRUE(barButtonsUp()) << c.id;
    }
    // A new game screen shows the setting as it stands.
    SoundManager::getInstance()->muteSoundFX(true);
    start();
    EXPECT_EQ(pictureOf(LayerGameButtons::kSound), "buttons/sound_0.png");
    // The loop left music switched on, so the sound picture alone shows the off state.
    EXPECT_EQ(pictureOf(LayerGameButtons::kMusic), "buttons/music.png");
}

TEST_F(GameButtonsTest, QuitAndGoalsOpenTheirWindowsAndCloseTheBar) {
    start();
    open();
    press(LayerGameButtons::kQuit);
    EXPECT_TRUE(quit->isWindowShown());
    EXPECT_FALSE(menu->isBarOpen());
    // Gives the window time to come in before its own button is tapped.
    advance(1.f);
    tap(buttonAt(quit, LayerQuitGame::kKeepGoing));
    EXPECT_FALSE(quit->isWindowShown());
    advance(1.f);

    open();
    press(LayerGameButtons::kGoals);
    EXPECT_TRUE(info->isWindowShown());
    EXPECT_FALSE(menu->isBarOpen());
    EXPECT_FALSE(quit->isWindowShown());
}

TEST_F(GameButtonsTest, ATouchOffTheBarClosesIt) {
    start();
    open();
    // The point is (270, 576), well above the bar at the bottom.
    tap({0.5f * 540, 0.6f * 960}); // on the board
    EXPECT_FALSE(menu->isBarOpen());
    EXPECT_TRUE(shop->getButtonGroup().getActive());
    EXPECT_FALSE(game->isLevelEnded());
}

TEST_F(GameButtonsTest, TheBackKeyOpensTheQuitWindowAndClosesTheBar) {
    start();
    open();
    backKey();
    EXPECT_TRUE(quit->isWindowShown());
    EXPECT_FALSE(menu->isBarOpen());
    // The back key on the shown window closes it and opens nothing else.
    advance(1.f);
    backKey();
    EXPECT_FALSE(quit->isWindowShown());
    EXPECT_FALSE(info->isWindowShown());
}

} // namespace
