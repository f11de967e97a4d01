#include "map/LayerPlayWindow.h"

#include <algorithm>
#include <string>

#include "app/GameManager.h"
#include "app/Player.h"
#include "bridges/AdsManager.h"
#include "map/LayerLives.h"
#include "map/LayerMapWorld.h"
#include "menus/LayerFacebook.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"

using namespace platform;

namespace {

const Color4B kDarkRed(80, 0, 0, 255);
const char* const kTitleFont = "fonts/Playball.ttf";
const char* const kGoalFont = "fonts/comicsans.ttf";
// Seconds of use after which opening the window may show an ad.
constexpr double kAdsAfterSeconds = 600;
// Fractions of the inner height: the title holder, the goal rows' centre and the lowest centre of
// the Play button.
constexpr float kHolderFraction = 0.3f;
constexpr float kGoalsFraction = 0.56f;
constexpr float kPlayFraction = 0.2f;
// Points between two goal rows, and from the lowest row's centre to the Play button's top.
constexpr float kGoalRowStep = 40;
constexpr float kGoalsToPlay = 36;

} // namespace

LayerPlayWindow* LayerPlayWindow::create() {
    auto* layer = new LayerPlayWindow();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerPlayWindow::init() {
    if (!Layer::init()) return false;
    const Size sw = screen();
    float w = 0.9f * sw.width;
    float h = 1.35f * w;
    if (h > 0.9f * sw.height) {
        w *= 0.9f * sw.height / h;
        h = 0.9f * sw.height;
    }
    const float m = sw.width / 14;
    // An opaque frame: the map behind is bright and busy, and would show through a see-through one.
    if (!initWindow("window/box_corner_top_left.png", Size(340, 340), Size(m, m), Size(w, h),
                    (sw.height - h) / 2))
        return false;
    innerWidth_ = w - 2 * m;
    innerHeight_ = h - 2 * m;

    play_ = addButton("buttons/btn_play_window.png", kPlayButton, {0, 0});
    if (play_) {
        const float size = 0.8f * std::min(0.26f * innerHeight_, 0.5f * innerWidth_);
        play_->fitHeight(size);
        if (Label* label = play_->AddTextToGameButton("Play!", 110, kTitleFont, {0.5f, 0.5f}, {0, 0}, Size(5, -5)))
            label->enableOutline(Color4B(255, 255, 255, 255), 2);
    }
    addCloseButton(kCloseButton);
    invite_ = addButton("buttons/btn_empty_bordered.png", kInviteButton, {0, 0});
    connect_ = addButton("buttons/btn_empty_bordered.png", kFacebookButton, {0, 0});

    // The header: the level holder carrying the title.
    holder_ = Node::create();
    holder_->setContentSize(Size(innerWidth_, kHolderFraction * innerHeight_));
    if (Sprite* plate = Sprite::create("window/level_holder.png")) {
        const Size ps = plate->getContentSize();
        const float scale = std::min(innerWidth_ / ps.width, kHolderFraction * innerHeight_ / ps.height);
        plate->setScale(scale);
        plate->setPosition(innerWidth_ / 2, kHolderFraction * innerHeight_ / 2);
        holder_->addChild(plate);
    }
    viewportHeight_ = innerHeight_ - kHolderFraction * innerHeight_;

    scrollNode_ = Node::create();
    scrollNode_->setContentSize(Size(innerWidth_, viewportHeight_));
    goalsNode_ = Node::create();
    scrollNode_->addChild(goalsNode_, 2);
    leaderboardHolder_ = Node::create();
    scrollNode_->addChild(leaderboardHolder_, 1);
    // Play stays in the scrolling part, above the leaderboard.
    if (play_) {
        play_->retain();
        play_->removeFromParentAndCleanup(false);
        scrollNode_->addChild(play_, 3);
        play_->release();
    }
    addContent(holder_, scrollNode_);
    finishButtons();
    setLevelNumber(0);
    return true;
}

void LayerPlayWindow::setLevelNumber(int level) {
    level_ = std::clamp(level, 0, GameManager::kLastPlayableLevel);
    GameManager* gm = GameManager::getInstance();

    // The title on the level holder.
    if (title_) title_->removeFromParent();
    const float holderHeight = kHolderFraction * innerHeight_;
    const float fontSize = 0.33f * holderHeight;
    title_ = Label::createWithTTF("Level \n" + std::to_string(level_ + 1), kTitleFont, fontSize, Size::ZERO,
                                  TextHAlignment::CENTER);
    const int outline = std::max(1, int(0.07f * fontSize));
    title_->enableOutline(kDarkRed, outline);
    title_->enableShadow(Color4B(80, 0, 0, 180), Size(float(outline), -float(outline)), 0);
    title_->setPosition(innerWidth_ / 2, holderHeight / 2);
    holder_->addChild(title_, 5);

    // The goal rows, each with its bullet.
    goalsNode_->removeAllChildren();
    goals_.clear();
    for (int row = 1; row <= 3; ++row) {
        const std::string text = gm->getMissionForLevel(level_, row);
        if (text.empty()) continue;
        Label* label = Label::createWithTTF(text, kGoalFont, 30);
        label->setTextColor(kDarkRed);
        goalsNode_->addChild(label, 1);
        goals_.push_back(label);
    }
    const float rowStep = kGoalRowStep;
    const float n = float(goals_.size());
    for (std::size_t i = 0; i < goals_.size(); ++i) {
        Label* label = goals_[i];
        // One row sits on the centre line, two just above and below it, three with the second centred.
        const float y = (n - 1) / 2 * rowStep - float(i) * rowStep;
        label->setPosition(0, y);
        if (Sprite* bullet = Sprite::create("window/bullet_sign.png")) {
            bullet->setAnchorPoint({1, 0.6f});
            bullet->setScale(24.f / bullet->getContentSize().height);
            bullet->setPosition(-label->getContentSize().width / 2 - 6, y);
            goalsNode_->addChild(bullet, 1);
        }
    }

    // The leaderboard, rebuilt for the level (it takes the invite and connect buttons along).
    Node* board = gm->getFriendsInfoForLevel(level_, invite_, connect_);
    // The leaderboard sizes its buttons, so their texts are set after it.
    if (invite_) invite_->AddTextToGameButton("Invite", 44, kTitleFont, {0.5f, 0.5f}, {0, 0}, Size(3, -3));
    if (connect_) connect_->AddTextToGameButton("Facebook", 44, kTitleFont, {0.5f, 0.5f}, {0, 0}, Size(3, -3));
    if (leaderboard_) leaderboard_->removeFromParent();
    leaderboardHolder_->removeAllChildren();
    leaderboard_ = board;
    layoutScrollNode();
}

void LayerPlayWindow::layoutScrollNode() {
    const float playHeight = play_ ? play_->getContentSize().height * play_->getScalePersistent() : 0;
    // Play sits just under the goal rows (never lower than its usual place), so that the first
    // screen keeps the room under it for the first rows of the leaderboard.
    const float goalsBottom = kGoalsFraction * innerHeight_ - float(std::max<std::size_t>(goals_.size(), 1) - 1) / 2 * kGoalRowStep;
    const float playY = std::max(kPlayFraction * innerHeight_, goalsBottom - kGoalsToPlay - playHeight / 2);
    // Room under the Play button on the first screen, where the leaderboard starts.
    const float below = std::max(0.f, playY - playHeight / 2 - 12);
    float boardHeight = 0;
    leaderboardHolder_->removeAllChildren();
    if (leaderboard_) {
        const Size bs = leaderboard_->getContentSize();
        const float scale = bs.width > 0 ? innerWidth_ / bs.width : 1;
        boardHeight = bs.height * scale;
        leaderboard_->setScale(scale);
        leaderboard_->setAnchorPoint({0, 0});
        leaderboard_->setPosition(0, 0);
        if (Sprite* gradient = Sprite::create("window/gradient.png")) {
            gradient->setAnchorPoint({0, 0});
            gradient->setScale(innerWidth_ / gradient->getContentSize().width,
                               boardHeight / gradient->getContentSize().height);
            leaderboardHolder_->addChild(gradient, 0);
        }
        if (Sprite* dimple = Sprite::create("window/dimple.png")) {
            dimple->setAnchorPoint({0.5f, 0.5f});
            dimple->setScale(0.9f * innerWidth_ / dimple->getContentSize().width);
            dimple->setPosition(innerWidth_ / 2, boardHeight);
            leaderboardHolder_->addChild(dimple, 2);
        }
        leaderboardHolder_->addChild(leaderboard_, 1);
    }
    // The first screen shows the goals and Play where the window's layout puts them; the
    // leaderboard follows below and scrolls into view.
    const float total = std::max(viewportHeight_, viewportHeight_ + boardHeight - below);
    const float firstScreenBase = total - viewportHeight_;
    scrollNode_->setContentSize(Size(innerWidth_, total));
    goalsNode_->setPosition(innerWidth_ / 2, firstScreenBase + kGoalsFraction * innerHeight_);
    if (play_) play_->setPosition(innerWidth_ / 2, firstScreenBase + playY);
    leaderboardHolder_->setPosition(0, std::max(0.f, firstScreenBase - boardHeight + below));
    if (GameWindow* window = getWindow()) window->resetActiveContentSize();
}

void LayerPlayWindow::showTheWindow(float delay) {
    showWindow(delay, 1);
    if (AdsManager::getInstance()->getAppTickerCount() > kAdsAfterSeconds) AdsManager::getInstance()->showAds(2);
}

void LayerPlayWindow::runTheGame(float) { GameManager::getInstance()->runScene(GameManager::kSceneGame); }

bool LayerPlayWindow::staysOpenFor(int id) const {
    if (id == kInviteButton || id == kFacebookButton) return true;
    if (id != kPlayButton) return false;
    // Without a life the window stays while the lives window opens over it.
    Player* me = GameManager::getInstance()->getMainUser();
    if (!me) return true;
    me->updateLives();
    return me->activeLives <= 0;
}

void LayerPlayWindow::onButtonReleased(int id) {
    GameManager* gm = GameManager::getInstance();
    switch (id) {
    case kPlayButton: {
        Player* me = gm->getMainUser();
        if (!me) return;
        me->updateLives();
        if (me->activeLives <= 0) {
            if (livesWindow_) livesWindow_->showTheWindow();
            return;
        }
        gm->setActiveLevel(level_);
        me->onPlayPressed();
        // Only one start per press: the window is leaving and takes no more presses.
        scheduleOnce([this](float dt) { runTheGame(dt); }, kStartDelay, "play.start");
        break;
    }
    case kInviteButton: gm->openSocialRequestWindow(); break;
    case kFacebookButton:
        if (facebook_) facebook_->startSyncing([this](int state) { onFacebookDone(state); });
        break;
    default: break;
    }
}

void LayerPlayWindow::onFacebookDone(int state) {
    log::print("____  LayerPlayWindow::onFacebookDone  state=%d", state);
    GameManager* gm = GameManager::getInstance();
    if (state == 1) {
        setLevelNumber(level_);
    } else if (state == 2) {
        gm->runScene(GameManager::kSceneMap);
        if (LayerMapWorld* map = gm->getMapWorld()) {
            const Player* me = gm->getMainUser();
            map->moveToLevel(0, me ? me->getMaxLevelReached() : 0, 1);
            map->popUpStars(-1, false);
        }
    }
}
