/*
 * Builds the main menu's buttons and turns touches into actions. Touch events pass through the
 * shared button group, which reports the id of a completed press, and onTouchEnded switches on
 * that id. Play starts the fades and a particle burst, then a delayed call changes the scene. The
 * flag barOpen follows goUp and goDown, and decides both what the toggle does and whether a touch
 * elsewhere folds the bar. Connect goes through the social window, whose result comes back as a
 * state that shows or hides the button.
 */
#include "menus/LayerMainMenuButtons.h"

#include <algorithm>

#include "app/GameManager.h"
#include "menus/LayerFacebook.h"
#include "menus/MainMenuWindows.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/SocialHost.h"
#include "ui/FoldOutMenu.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

using namespace platform;

namespace {

// Tags of the Play button's particle burst.
constexpr int kBurstTag = 77;
// Font sizes are given for a screen 1080 points wide.
float textSize(float size) { return size * GameManager::getInstance()->getVisibleSize().width / 1080.f; }

} // namespace

LayerMainMenuButtons* LayerMainMenuButtons::create(LayerPassiveContents* pages, LayerSettings* settings,
                                                   LayerFacebook* facebook) {
    // The new layer is handed to autorelease only after init succeeds. A failed one is deleted
    // here, so the caller gets either a usable layer or null.
    auto* layer = new LayerMainMenuButtons();
    if (layer->init(pages, settings, facebook)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Both listeners hold callbacks that capture this, so they are removed before the layer goes. The
// checks are needed because init can fail before either listener has been created.
LayerMainMenuButtons::~LayerMainMenuButtons() {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    if (touchListener) input->removeEventListener(touchListener.get());
    if (keyListener) input->removeEventListener(keyListener.get());
}

bool LayerMainMenuButtons::init(LayerPassiveContents* pages, LayerSettings* settings, LayerFacebook* facebook) {
    if (!Layer::init()) return false;
    informationPages = pages;
    settingsWindow = settings;
    socialWindow = facebook;
    group = std::make_unique<GameButtonGroup>();
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const float SW = vs.width, SH = vs.height;

    // The overlay is optional: without its picture the menu still works and Play merely skips the
    // darkening. It is stretched separately in each direction to fill the screen, sits below the
    // buttons and stays transparent until Play is pressed.
    overlay = Sprite::create("mainmenu/overlay_filter.png");
    if (overlay) {
        overlay->setAnchorPoint({0, 0});
        overlay->setScale(SW / overlay->getContentSize().width, SH / overlay->getContentSize().height);
        overlay->setOpacity(0);
        addChild(overlay, -1);
    }

    playButton = GameButton::create("buttons/btn_play.png", kPlay);
    connectButton = GameButton::create("buttons/btn_connect.png", kConnect);
    if (!playButton || !connectButton) return false;
    // Makes the Play picture 17% of the screen height wide: at a height of 1920 that is about 326,
    // whatever the size of the picture file.
    const float playScale = 0.17f * SH / playButton->getContentSize().width;
    playButton->setScalePersistent(playScale);
    playButton->setPosition(SW / 2, 0.6f * SH);
    if (Label* text = playButton->AddTextToGameButton("Play", textSize(85), "fonts/Playball.ttf", {0.5f, 0.5f},
                                                      {0, 22 * playButton->getContentSize().height / 150.f * 0.5f},
                                                      Size(0, 0)))
        text->disableEffect();
    playButton->setTextLabelColor(Color4B(0, 0, 0, 255));
    connectButton->setScalePersistent(1.1f * playScale);
    connectButton->setPosition(SW / 2, 0.45f * SH);
    connectButton->AddTextToGameButton("Connect", textSize(55), "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0},
                                       Size(textSize(4), -textSize(4)));
    connectButton->setTextOutline(Color4B(20, 40, 110, 255), 2);
    // Connect is offered only while the game has no social connection. Its visibility is also what
    // the Play branch tests before fading it.
    connectButton->setVisible(!GameManager::getInstance()->getIsGameSocial());
    addChild(playButton, 1);
    addChild(connectButton, 1);

    // The fold-out bar along the bottom edge, with its toggle at the left.
    const char* const pictures[4] = {"buttons/settings.png", "buttons/sound.png", "buttons/music.png",
                                     "buttons/question.png"};
    // The ids run parallel to the pictures, and the built buttons are read back by the same
    // positions below, so a change of order has to be made in all three places.
    const int ids[4] = {kSettings, kSound, kMusic, kHelp};
    if (!FoldOutMenu::buildBottomBar(this, 3, 2, 0.13f * SW, "buttons/popup.png", kToggle, pictures, ids, menu))
        return false;
    toggleButton = menu.toggle;
    settingsButton = menu.buttons[0];
    soundButton = menu.buttons[1];
    musicButton = menu.buttons[2];
    helpButton = menu.buttons[3];
    refreshMuteButtons();

    // Only buttons added to the group receive touches through it, and getButton searches the same
    // group, so a new button has to be listed here as well.
    for (GameButton* b : {playButton, connectButton, toggleButton, helpButton, settingsButton, soundButton, musicButton}) {
        // The tag repeats the id, so a dump of the screen names each button.
        b->setTag(b->getClickableID());
        group->addButton(b);
    }
    group->reset();
    barOpen = false;

    touchListener = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    // Touches are not swallowed, so listeners behind this layer can still receive them.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    keyListener = RefPtr<EventListenerKeyboard>(EventListenerKeyboard::create());
    keyListener->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    input->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
    input->addEventListenerWithSceneGraphPriority(keyListener.get(), this);
    return true;
}

GameButton* LayerMainMenuButtons::getButton(int id) const {
    for (GameButton* b : group->getButtons())
        if (b->getClickableID() == id) return b;
    return nullptr;
}

void LayerMainMenuButtons::refreshMuteButtons() { FoldOutMenu::showMuteState(soundButton, musicButton); }

bool LayerMainMenuButtons::onTouchBegan(Touch* touch, Event* event) {
    // The last argument is the phase of the touch: 0 began, 1 moved, 2 ended. The group has to
    // handle the touch first, because the pressed button is read from it on the next line.
    group->handleTouch(touch, event, 0);
    GameButton* pressed = group->getPressedButton();
    // A touch on nothing, on Play or on Connect folds the open bar. The toggle is left out because
    // it acts on release: folding here would clear barOpen, and the release would then open the
    // bar again.
    if (barOpen && (!pressed || pressed == playButton || pressed == connectButton)) goDown();
    return true;
}

void LayerMainMenuButtons::onTouchMoved(Touch* touch, Event* event) { group->handleTouch(touch, event, 1); }

void LayerMainMenuButtons::onTouchEnded(Touch* touch, Event* event) {
    const int id = group->handleTouch(touch, event, 2);
    const Size vs = GameManager::getInstance()->getVisibleSize();
    switch (id) {
    case kPlay: {
        // The scene changes after 1.4 seconds, which leaves time for the button fades of 0.8 and
        // 1.2 seconds to finish.
        scheduleOnce([this](float dt) { runMapScene(dt); }, kLeaveDelay, "runMapScene");
        auto fadeOut = [](Node* n, float seconds) {
            if (!n) return;
            n->runAction(EaseSineOut::create(FadeOut::create(seconds)));
        };
        // Picture and label are faded by separate actions, and the helper skips a null node.
        if (connectButton->isVisible()) {
            fadeOut(connectButton->getSprite(), 1.2f);
            fadeOut(connectButton->getTextLabel(), 1.2f);
        }
        fadeOut(playButton->getSprite(), 0.8f);
        fadeOut(playButton->getTextLabel(), 0.8f);
        if (ParticleGalaxy* burst = ParticleGalaxy::createWithTotalParticles(700)) {
            // The preset's particle sizes are scaled from a screen 800 wide: at 1080 the factor is
            // 1.35. Speed and gravity come straight from the width, here 216 and 648, and the
            // positive vertical gravity pulls the stars upward.
            const float k = vs.width / 800.f;
            burst->setTexture(TextureCache::getInstance()->addImage("ParticleEffects/particle_star_1.png"));
            burst->setSpeed(vs.width / 5);
            burst->setGravity(Vec2(0, 0.6f * vs.width));
            burst->setStartSize(burst->getStartSize() * k);
            burst->setStartSizeVar(burst->getStartSizeVar() * k);
            burst->setEndSize(burst->getEndSize() * k);
            burst->setPosVar(Vec2(0.1f * vs.width, 0.1f * vs.width));
            burst->setStartColor(Color4F(1.f, 0.85f, 0.35f, 1.f));
            burst->setEndColor(Color4F(1.f, 1.f, 1.f, 0.f));
            burst->setDuration(0.6f);
            burst->setAutoRemoveOnFinish(true);
            burst->setPosition(playButton->getPosition());
            // Depth 0 puts the burst above the overlay at -1 and behind the buttons at 1.
            addChild(burst, 0, kBurstTag);
        }
        // This fade lasts longer than the delay before leaving. With the sine easing, opacity is
        // at about 139 of 255 after 1.4 seconds, so the scene changes while the screen is still
        // darkening.
        if (overlay) overlay->runAction(EaseSineIn::create(FadeTo::create(2, 255)));
        // Play has been taken, so the group is made inactive for the rest of the delay.
        group->setActive(false);
        log::print("LayerMainMenuButtons code ended");
        break;
    }
    case kConnect: onFacebookClicked(); break;
    case kToggle:
        if (barOpen)
            goDown();
        else
            goUp();
        break;
    case kSettings:
        openSettingsWindow(settingsWindow);
        // Settings and help fold the bar as they open their windows, while sound and music leave
        // it open so that both can be switched in turn.
        goDown();
        break;
    case kSound: FoldOutMenu::toggleSoundEffects(soundButton, musicButton); break;
    case kMusic: FoldOutMenu::toggleMusic(soundButton, musicButton); break;
    case kHelp:
        openInformationPage(informationPages, 1, 0);
        goDown();
        break;
    default: break;
    }
}

void LayerMainMenuButtons::onKeyReleased(KeyCode key, Event*) {
    if (key != KeyCode::Back) return;
    // Saving comes first because the next call ends the game.
    GameManager::getInstance()->saveData();
    Director::getInstance()->end();
}

void LayerMainMenuButtons::goUp() {
    FoldOutMenu::turnToggle(menu.toggleHolder, true);
    // The flag changes at once, not when the 0.7 second slide is over, so a toggle press during
    // the animation already reverses it.
    barOpen = true;
    FoldOutMenu::unfold(menu.buttons);
    FoldOutMenu::slideBar(menu, true, 0.7f);
}

void LayerMainMenuButtons::goDown() {
    FoldOutMenu::turnToggle(menu.toggleHolder, false);
    barOpen = false;
    // Each folded button is passed to scaleDownDone when its animation ends; hiding it earlier
    // would cut the animation short.
    FoldOutMenu::fold(menu.buttons, true, [this](Node* n) { scaleDownDone(n); });
    FoldOutMenu::slideBar(menu, false, 0.7f);
}

void LayerMainMenuButtons::scaleDownDone(Node* node) { FoldOutMenu::hideFolded(node); }

void LayerMainMenuButtons::runMapScene(float) {
    GameManager* game = GameManager::getInstance();
    Player* user = game->getMainUser();
    // A missing user counts as level 0 and so goes straight into the game like a new player. With
    // 12 as the highest level reached, the map opens at 12.
    const int level = user ? user->getMaxLevelReached() : 0;
    if (level > 0) {
        // The map scene is started before the map is told which level to show.
        game->runScene(GameManager::kSceneMap);
        showMapAtLevel(level);
    } else {
        game->setActiveLevel(0);
        game->runScene(GameManager::kSceneGame);
    }
}

void LayerMainMenuButtons::onFacebookClicked() {
    GameManager* game = GameManager::getInstance();
    if (game->getIsGameSocial()) {
        game->openSocialRequestWindow();
        return;
    }
    // Without a social window the press does nothing. The callback captures this, so the layer has
    // to exist until the result arrives.
    if (socialWindow) socialWindow->startSyncing([this](int state) { onFacebookDone(state); });
}

void LayerMainMenuButtons::onFacebookDone(int state) {
    log::print("____  LayerMainMenuButtons::onFacebookDone  state=%d", state);
    // Any state other than 1 or -1 leaves the button as it is.
    if (state == 1) connectButton->setVisible(false);
    if (state == -1) connectButton->setVisible(true);
}

void LayerMainMenuButtons::disconnectFacebook() {
    connectButton->setVisible(true);
    GameManager* game = GameManager::getInstance();
    // The flag and the social data are cleared before saving, so that the saved game no longer
    // holds the connection.
    game->setIsGameSocial(false);
    game->clearSocialData();
    game->saveData();
    // The service session ends too, so the next Connect asks who is playing.
    platform::SocialHost::getInstance()->signOut();
}
