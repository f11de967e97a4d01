/*
 * Builds the shared frame and friends panel of the end-of-level windows and carries out the choice
 * that closes them. A derived class calls initEndWindow before decorateLeaderboard, and
 * initFriendsPanel before anything that rebuilds the panel. A sign-in result comes back through
 * onFacebookDone, from where refreshAfterConnection can renew the panel. Leaving is guarded by a
 * flag, so the first choice wins.
 */
#include "scene/LevelEndWindow.h"

#include <algorithm>

#include "app/GameManager.h"
#include "menus/LayerFacebook.h"
#include "platform/core/Log.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"

bool LevelEndWindow::initEndWindow() {
    const platform::Size sc = screen();
    const float W = 0.9f * sc.width;
    // The height is capped by both the screen and the window's width. A 1000 x 2000 screen gives W
    // = 900 and H = 1575, the width's limit; a 1000 x 1500 screen gives 1320, the screen's limit.
    const float H = std::min(0.88f * sc.height, 1.75f * W);
    const float m = sc.width / 12;
    return initWindow("window/box_corner_top_left_transparent.png", platform::Size(250, 250), platform::Size(m, m),
                      platform::Size(W, H), (sc.height - H) / 2);
}

void LevelEndWindow::decorateLeaderboard(float viewportTop) {
    GameWindow* window = getWindow();
    const float m = window->getMargin().height;
    const float innerWidth = window->getWindowSize().width - 2 * window->getMargin().width;
    if (platform::Sprite* gradient = platform::Sprite::create("window/gradient.png")) {
        gradient->setAnchorPoint({0.5f, 0});
        gradient->setPosition(0, m);
        // Anchored at its bottom edge on the margin, the picture stretches upwards to end exactly
        // at viewportTop.
        gradient->setScale(innerWidth / gradient->getContentSize().width,
                           (viewportTop - m) / gradient->getContentSize().height);
        gradient->setOpacity(120);
        window->addChild(gradient, 1);
    }
    if (platform::Sprite* dimple = platform::Sprite::create("window/dimple.png")) {
        dimple->setPosition(0, viewportTop);
        dimple->setScale(innerWidth / dimple->getContentSize().width);
        window->addChild(dimple, GameWindow::kOwnerZ - 1);
    }
}

bool LevelEndWindow::initFriendsPanel(int level) {
    level_ = level;
    inviteButton_ = GameButton::create("buttons/btn_empty_bordered.png", kInvite);
    connectButton_ = GameButton::create("buttons/btn_empty_bordered.png", kConnect);
    // Both buttons are required, and this check comes before either is used or put in the group.
    if (!inviteButton_ || !connectButton_) return false;
    for (auto [button, text] : {std::pair{inviteButton_, "Invite"}, std::pair{connectButton_, "Facebook"}}) {
        button->AddTextToGameButton(text, 90, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
        button->setTextOutline(platform::Color4B(0, 0, 0, 255), 4);
        getButtonGroup().addButton(button);
    }
    // The holder and both buttons must exist before the first rebuild, which uses all three.
    friendsHolder_ = platform::Node::create();
    rebuildFriendsPanel();
    return true;
}

void LevelEndWindow::rebuildFriendsPanel() {
    // The new panel takes the buttons over before the old one goes.
    platform::Node* panel = GameManager::getInstance()->getFriendsInfoForLevel(level_, inviteButton_, connectButton_);
    friendsHolder_->removeChildByTag(kFriendsPanelTag);
    // The holder follows the size of each new panel, which may differ from the last.
    friendsHolder_->setContentSize(panel->getContentSize());
    friendsHolder_->addChild(panel, 10, kFriendsPanelTag);
}

void LevelEndWindow::leaveThen(std::function<void()> step, const char* key) {
    // One scene change per window, whatever is pressed after the first choice.
    if (leaving_) return;
    // Set before closing, so a further call during the 0.75 seconds of leaving is dropped along
    // with its step.
    leaving_ = true;
    closeWindow();
    // The step is captured by copy because it runs after this call has returned.
    scheduleOnce([step](float) { step(); }, kLeaveDelay, key);
}

void LevelEndWindow::startConnecting() {
    // Without a social layer nothing starts and no result arrives. The callback keeps a plain
    // pointer to this window, which must still exist when it is called.
    if (socialLayer_) socialLayer_->startSyncing([this](int state) { onFacebookDone(state); });
}

bool LevelEndWindow::handleSocialButton(int id) {
    if (id == kInvite) {
        GameManager::getInstance()->openSocialRequestWindow();
        return true;
    }
    if (id == kConnect) {
        startConnecting();
        return true;
    }
    return false;
}

bool LevelEndWindow::refreshAfterConnection(int state) {
    platform::log::print("____  LayerPlayWindow::onFacebookDone  state=%d", state);
    if (state != LayerFacebook::kConnected) return false;
    // The panel is renewed first, so that the window's content size is reset with the new panel in
    // place.
    rebuildFriendsPanel();
    getWindow()->resetActiveContentSize();
    return true;
}
