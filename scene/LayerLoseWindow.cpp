/*
 * Presents a lost level: a banner crosses the screen, and a window offers another try, the way
 * back to the map and a friends panel. init builds the fixed content, while showTheWindow reports
 * the loss to the player, fills the goal lines and friends panel and starts the animations.
 * Released buttons arrive in onButtonReleased, which leaves through leaveThen with the step to run
 * next, and staysOpenFor tells which buttons keep the window up. level_ is taken on showing, so
 * the return to the map relies on showTheWindow having run.
 */
#include "scene/LayerLoseWindow.h"

#include <algorithm>

#include "app/GameManager.h"
#include "bridges/SoundManager.h"
#include "menus/LayerFacebook.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "scene/GoalLines.h"
#include "scene/LevelEndFlow.h"
#include "scene/LevelEndParts.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"
#include "ui/WindowContent.h"

namespace {

using namespace platform;

// Part of the window's inner height taken by the header (mascot, goals, try again).
constexpr float kHeaderShare = 0.62f;
// Depth of the banner over the window.
constexpr int kBannerZ = 20;

} // namespace

LayerLoseWindow* LayerLoseWindow::create() {
    auto* layer = new LayerLoseWindow();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerLoseWindow::init() {
    if (!Layer::init()) return false;
    // Has to come first, since the sizes below are read from the window it sets up.
    if (!initEndWindow()) return false;
    const float W = getWindow()->getWindowSize().width;
    const float H = getWindow()->getWindowSize().height;
    const float m = getWindow()->getMargin().width;
    const float innerWidth = W - 2 * m;
    // With H = 1000 and a margin of 50 the header is 0.62 * 900 = 558 high. The try-again button
    // then sits at 950 - 0.89 * 558, about 453, and the leaderboard area starts below 950 - 558 =
    // 392.
    const float headerHeight = kHeaderShare * (H - 2 * m);
    header_ = buildHeader(innerWidth, headerHeight);

    addCloseButton(kClose);
    GameButton* tryAgain = addButton("buttons/btn_tryagain.png", kTryAgain, Vec2(0, H - m - 0.89f * headerHeight));
    if (!tryAgain) return false;
    tryAgain->AddTextToGameButton("Try Again!", 70, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    tryAgain->setTextOutline(Color4B(0, 0, 0, 255), 5);
    tryAgain->fitHeight(0.17f * innerWidth);

    // The panel must exist before its holder is handed to addContent on the next line.
    if (!initFriendsPanel(GameManager::getInstance()->getActiveLevel())) return false;
    addContent(header_, getFriendsHolder());
    finishButtons();

    const float viewportTop = H - m - headerHeight;
    decorateLeaderboard(viewportTop);
    return true;
}

Node* LayerLoseWindow::buildHeader(float width, float height) {
    Node* header = Node::create();
    header->setContentSize(Size(width, height));
    // Balloons on both sides of the sad fish, swaying.
    for (bool left : {true, false}) {
        Sprite* balloons = Sprite::create(left ? "window/baloons_left.png" : "window/baloons_right.png");
        if (!balloons) continue;
        balloons->setScale(0.21f * width / balloons->getContentSize().width);
        balloons->setAnchorPoint({0.5f, 0.05f});
        balloons->setPosition((left ? 0.17f : 0.83f) * width, 0.55f * height);
        // The two sides mirror each other: the left balloons swing between -5 and 3 degrees, the
        // right ones between 5 and -3, with 3.2 seconds for a full swing.
        balloons->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(RotateTo::create(1.6f, left ? -5 : 5)),
                                                                   EaseSineInOut::create(RotateTo::create(1.6f, left ? 3 : -3)))));
        header->addChild(balloons, 1);
    }
    Node* mascot = LevelEndParts::createMascot(false, 0.24f * getWindow()->getWindowSize().width);
    mascot->setPosition(width / 2, 0.74f * height);
    header->addChild(mascot, 2);
    // The goal lines sit between the mascot and the try-again button.
    goalLines_ = Node::create();
    goalLines_->setPosition(width / 2, 0.36f * height);
    header->addChild(goalLines_, 3);
    return header;
}

// Refreshes the lives before reading them, so asking can change the player's state. Without a main
// user the answer is no.
bool LayerLoseWindow::hasLifeLeft() const {
    Player* me = GameManager::getInstance()->getMainUser();
    if (!me) return false;
    me->updateLives();
    return me->activeLives >= 1;
}

void LayerLoseWindow::showTheWindow(float extra) {
    GameManager* gm = GameManager::getInstance();
    // A second call must do nothing, or the loss would be reported to the player twice and another
    // sparkle and banner added.
    if (shown_) return;
    shown_ = true;
    level_ = gm->getActiveLevel();
    if (Player* me = gm->getMainUser()) me->onLose();
    SoundManager* sound = SoundManager::getInstance();
    sound->playBackgroundMusic("Musics/lose.mp3", 2, 1.3f);
    sound->playSoundEffect("Sounds/LoseMessage.wav", 0.7f);

    GoalLines::Style style;
    style.fontSize = 32;
    style.lineSpacing = 1.6f * 32;
    style.markHeight = 1.1f * 32;
    GoalLines::rebuild(goalLines_, style);
    // The sparkle starts with the window (a hidden window spends nothing on it).
    const Size headerSize = header_->getContentSize();
    if (ParticleSystem* sparkle = ParticleSystem::create("window/sparkle_lose.plist")) {
        sparkle->setPosition(headerSize.width / 2, 0.8f * headerSize.height);
        header_->addChild(sparkle, 0);
    }
    rebuildFriendsPanel();
    // 2.2 + 0.7 = 2.9 matches the run of the banner, 0.7 + 0.44 + 1.32 + 0.44 seconds, so a change
    // to one timing calls for the same change in the other. The banner does not get extra and
    // starts its own wait at once.
    showWindow(extra + 2.2f + 0.7f, 1);
    runBanner();
}

// The banner is a child of the layer, not of the window, so it moves on its own. It waits below
// the screen, shoots up to 0.45 of the height, drifts to the middle and leaves over the top. At
// the end it is hidden but stays a child.
void LayerLoseWindow::runBanner() {
    const Size sc = screen();
    const float W = sc.width, H = sc.height;
    banner_ = Node::create();
    Sprite* picture = Sprite::create("window/game_banner.png");
    if (picture) {
        picture->setScale(W / picture->getContentSize().width);
        banner_->addChild(picture, 0);
    }
    Label* title = Label::createWithTTF(" Out of Moves! ", "fonts/Playball.ttf", 0.07f * W);
    title->setTextColor(Color4B(70, 0, 90, 255));
    title->setPosition(0, 0.09f * W);
    banner_->addChild(title, 1);
    Label* failed = Label::createWithTTF(" Level Failed... ", "fonts/pacifico.ttf", 0.1f * W);
    failed->setTextColor(Color4B(255, 255, 255, 255));
    failed->enableShadow(Color4B(0, 0, 0, 190), Size(0.007f * W, -0.007f * W), 1);
    failed->setPosition(0, -0.07f * W);
    banner_->addChild(failed, 1);
    banner_->setPosition(W / 2, -W / 2);
    addChild(banner_, kBannerZ);
    banner_->runAction(Sequence::create(DelayTime::create(0.7f),
                                        EaseExponentialOut::create(MoveTo::create(0.44f, Vec2(W / 2, 0.45f * H))),
                                        MoveTo::create(1.32f, Vec2(W / 2, 0.5f * H)),
                                        EaseBackIn::create(MoveTo::create(0.44f, Vec2(W / 2, W + H))), Hide::create()));
}

// Has to agree with onButtonReleased: try again keeps the window up exactly when no life is left,
// because the lives window opens then instead of a new game.
bool LayerLoseWindow::staysOpenFor(int id) const {
    if (id == kInvite || id == kConnect) return true;
    return id == kTryAgain && !hasLifeLeft();
}

void LayerLoseWindow::onButtonReleased(int id) {
    GameManager* gm = GameManager::getInstance();
    switch (id) {
    case kClose: leaveThen([this] { GoToMapMenu(0); }, "lose.map"); break;
    case kTryAgain:
        if (!hasLifeLeft()) {
            LevelEndFlow::showLivesWindow(livesLayer_);
            break;
        }
        // The main user can't be null here, since hasLifeLeft is false without one. The press is
        // reported before leaving, ahead of the restart.
        gm->getMainUser()->onPlayPressed();
        leaveThen([this] { RestartTheGame(0); }, "lose.retry");
        break;
    default: handleSocialButton(id); break;
    }
}

void LayerLoseWindow::onBackKeyClosed() { onBackButtonPressed(); }

// The back key takes the same way out as the close button, with the same action and label.
void LayerLoseWindow::onBackButtonPressed() {
    leaveThen([this] { GoToMapMenu(0); }, "lose.map");
}

void LayerLoseWindow::onFacebookDone(int state) { refreshAfterConnection(state); }

// Uses the level stored on showing, not the active level at the time the window has gone.
void LayerLoseWindow::GoToMapMenu(float) { LevelEndFlow::showMapAfterLoss(level_); }

void LayerLoseWindow::RestartTheGame(float) { LevelEndFlow::restartLevel(); }
