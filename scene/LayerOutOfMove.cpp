/*
 * Sells extra moves for coins when the moves run out, or ends the level as lost. init builds the
 * hidden window once; showTheWindow then either goes straight to the loss on early levels or fills
 * the goal holder and opens the window. staysOpenFor and onButtonReleased both rely on
 * isFundEnoughForMoreMoves, one to decide whether the window remains, the other to choose between
 * paying and the no-coins window, so the two must keep using the same test. Loss and extra moves
 * both reach the game through the scene pointer held by GameManager.
 */
#include "scene/LayerOutOfMove.h"

#include <algorithm>

#include "app/GameManager.h"
#include "app/Player.h"
#include "menus/LayerNoMoreCoins.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "scene/GameScene.h"
#include "scene/GoalLines.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"

namespace {

// The goal lines, before the holder's scale.
constexpr GoalLines::Style kGoalStyle{27, 40.5f, 32.4f};

} // namespace

LayerOutOfMove* LayerOutOfMove::create() { return platform::makeAutoreleased<LayerOutOfMove>(); }

bool LayerOutOfMove::init() {
    using namespace platform;
    if (!Layer::init()) return false;
    const Size sc = screen();
    // The tighter of the two limits wins. On a 1000 by 1500 screen H is min(1350, 990) = 990, W is
    // 900 and the last argument of initWindow is (1500 - 990) / 2 = 255.
    const float H = std::min(0.9f * sc.height, 0.99f * sc.width);
    const float W = H / 1.1f;
    const float border = 0.046875f * sc.width;
    if (!initWindow("window/box_corner_top_left_3d.png", Size(130, 130), Size(border, border), Size(W, H),
                    (sc.height - H) / 2))
        return false;
    GameWindow* window = getWindow();

    Label* title = Label::createWithTTF(" Out of Moves! ", "fonts/Playball.ttf", 0.11f * W);
    title->setTextColor(Color4B(217, 0, 105, 255));
    title->enableOutline(Color4B(255, 255, 255, 255), 2);
    title->setPosition(0, 0.86f * H);
    window->addChild(title, GameWindow::kOwnerZ);

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/MascotFish.plist");
    // The mascot is optional: without its picture the window still opens, whereas a missing button
    // makes init fail.
    if (Sprite* mascot = Sprite::createWithSpriteFrameName("MascotShocked.png")) {
        const float h = mascot->getContentSize().height;
        if (h > 0) mascot->setScale(0.25f * H / h);
        mascot->setPosition(0, 0.655f * H);
        window->addChild(mascot, GameWindow::kOwnerZ);
    }

    goalLines_ = Node::create();
    goalLines_->setScale(sc.width * 1.8f / 1000);
    goalLines_->setPosition(0, 0.42f * H);
    window->addChild(goalLines_, GameWindow::kOwnerZ);

    addCloseButton(kClose);
    GameButton* keep = addButton("buttons/btn_keepgoing.png", kKeepGoing, Vec2(0.24f * W, 0.2f * H));
    GameButton* end = addButton("buttons/btn_end_game.png", kEndGame, Vec2(-0.24f * W, 0.2f * H));
    if (!keep || !end) return false;
    keep->AddTextToGameButton("Keep Going!\n+5 Moves", 44, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {0, 0});
    keep->setTextOutline(Color4B(0, 0, 0, 255), 5);
    keep->getTextLabel()->setHorizontalAlignment(TextHAlignment::CENTER);
    end->AddTextToGameButton("End Game", 44, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {0, 0});
    end->setTextOutline(Color4B(0, 0, 0, 255), 5);
    // Both as high as a quarter of the window's width, narrowed so that the two sit side by side.
    for (GameButton* b : {keep, end}) {
        const Size s = b->getContentSize();
        // The button centres lie 0.48 W apart, so a width of at most 0.44 W leaves a gap of 0.04 W
        // or more. With W = 900, a 400 by 200 picture gets min(207 / 200, 396 / 400) = 0.99.
        b->setScalePersistent(std::min(0.23f * W / s.height, 0.44f * W / s.width));
    }
    // The smaller scale respects the limits of both buttons; the larger one could push the other
    // button past its own.
    const float common = std::min(keep->getScalePersistent(), end->getScalePersistent());
    keep->setScalePersistent(common);
    end->setScalePersistent(common);

    addStillContent();
    finishButtons();
    return true;
}

void LayerOutOfMove::showTheWindow() {
    if (GameManager::getInstance()->getActiveLevel() < kFirstLevelWithOffer) {
        showLoseGameWindow();
        return;
    }
    GoalLines::rebuild(goalLines_, kGoalStyle);
    showWindow(0.2f, 0.7f);
}

// A balance of 135 passes and 134 does not; without a main user the answer is false.
bool LayerOutOfMove::isFundEnoughForMoreMoves() const {
    const Player* user = GameManager::getInstance()->getMainUser();
    return user && user->earnedCoins - user->usedCoins > kPrice - 1;
}

// Tests the funds itself, so a direct call cannot overdraw. With 500 coins earned and 365 used,
// the balance of 135 just suffices and usedCoins becomes 500.
void LayerOutOfMove::addExtraMoves() {
    Player* user = GameManager::getInstance()->getMainUser();
    if (!user || !isFundEnoughForMoreMoves()) return;
    user->usedCoins += kPrice;
    if (user->usedCoins > user->earnedCoins) user->usedCoins = user->earnedCoins;
    platform::log::print("__ Bought %d moves, %d coins left", kExtraMoves, user->earnedCoins - user->usedCoins);
    if (GameScene* game = GameManager::getInstance()->getGameScenePointer()) game->addExtraMoves(kExtraMoves);
}

void LayerOutOfMove::disappearAndStopTouch() { closeWindow(); }

void LayerOutOfMove::showLoseGameWindow() {
    if (GameScene* game = GameManager::getInstance()->getGameScenePointer()) game->EndGameWithLose();
}

void LayerOutOfMove::onBackButtonPressed() { showLoseGameWindow(); }

// An unaffordable "Keep Going!" leaves the offer open, so the player returns to it from the
// no-coins window.
bool LayerOutOfMove::staysOpenFor(int id) const { return id == kKeepGoing && !isFundEnoughForMoreMoves(); }

void LayerOutOfMove::onButtonReleased(int id) {
    if (id == kKeepGoing) {
        if (isFundEnoughForMoreMoves())
            addExtraMoves();
        else
            showNoMoreCoins();
        return;
    }
    // The close button and "End Game" both end here, as a lost level.
    showLoseGameWindow();
}

void LayerOutOfMove::showNoMoreCoins() {
    platform::log::print("__ Not enough coins for more moves");
    if (LayerNoMoreCoins::pInstance) LayerNoMoreCoins::pInstance->showTheWindow(0);
}
