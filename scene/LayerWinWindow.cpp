/*
 * Records a won level and celebrates it before leading on to the map, the next level or a replay.
 * init builds everything hidden; showTheWindow compares the result with the old record, saves it,
 * then starts the score, the stars and the window. It also sets level_, newLevel_ and
 * starsGained_, which the exits pass to LevelEndFlow, so it has to run before any of them. Each
 * star reached calls onPopUpDone for its flash, wobble and burst. Sharing while not connected
 * continues in onFacebookDone once the connection reports back.
 */
#include "scene/LayerWinWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GameManager.h"
#include "bridges/SocialManager.h"
#include "bridges/SoundManager.h"
#include "menus/LayerFacebook.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "scene/LevelEndFlow.h"
#include "scene/LevelEndParts.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"
#include "ui/WindowContent.h"

namespace {

using namespace platform;

// Highest score the board shows and the progress keeps.
constexpr int kHighestScore = 999900;
// First star pop and the gap between pops, in seconds after the window was asked to show.
constexpr float kFirstPop = 1.5f;
// The pops come at 1.5, 1.97 and 2.44 s, with their cymbals at 1.24, 1.71 and 2.18 s.
constexpr float kPopGap = 0.47f;
// The cymbal comes this much before each pop.
constexpr float kCymbalLead = 0.26f;
// Levels up to this index are not shared.
constexpr int kLastUnsharedLevel = 9;
// Part of the window's inner height taken by the header (rays, stars, mascot, score, buttons).
constexpr float kHeaderShare = 0.64f;
// Depths in the window.
constexpr int kGradientZ = 1;
constexpr int kFlashZ = 150;

// A label on a button, sized in the button picture's pixels.
void labelButton(GameButton* button, const std::string& text, float size, int outline) {
    button->AddTextToGameButton(text, size, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    if (outline > 0) button->setTextOutline(Color4B(0, 0, 0, 255), outline);
}

} // namespace

// Changes the anchor without moving the picture. With a box of 100 by 80, going from (0.5, 0.5) to
// (0.5, 0) shifts the position by (0, -40). The bounding box includes the node's scale but also
// grows with rotation, so the node itself should be unrotated; the stars meet this because their
// holders carry the tilt.
void changeNodeAnchor(Node* node, const Vec2& anchor) {
    if (!node) return;
    const Size box = node->getBoundingBox().size;
    const Vec2 old = node->getAnchorPoint();
    node->setPosition(node->getPosition() + Vec2((anchor.x - old.x) * box.width, (anchor.y - old.y) * box.height));
    node->setAnchorPoint(anchor);
}

// On failure, release gives up the sole reference and destroys the layer. On success, autorelease
// leaves it to the caller to keep the layer, normally by adding it to a parent.
LayerWinWindow* LayerWinWindow::create() {
    auto* layer = new LayerWinWindow();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerWinWindow::init() {
    if (!Layer::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    if (!initEndWindow()) return false;
    const float W = getWindow()->getWindowSize().width;
    const float H = getWindow()->getWindowSize().height;
    const float m = getWindow()->getMargin().width;
    GameWindow* window = getWindow();
    // With H = 1000 and a margin of 50 the inner height is 900 and the header takes 576 of it, so
    // the header's foot, the later viewportTop, lies at 1000 - 50 - 576 = 374.
    const float innerWidth = W - 2 * m;
    const float innerHeight = H - 2 * m;
    const float headerHeight = kHeaderShare * innerHeight;
    header_ = buildHeader(innerWidth, headerHeight);

    addCloseButton(kClose);
    // The choices, in a row at the foot of the header.
    const float rowY = H - m - headerHeight + 0.085f * headerHeight;
    replayButton_ = addButton("buttons/btn_refresh.png", kReplay, Vec2(-0.36f * innerWidth, rowY));
    shareButton_ = addButton("buttons/btn_share.png", kShare, Vec2(-0.09f * innerWidth, rowY));
    nextButton_ = addButton("buttons/btn_next.png", kNext, Vec2(0.28f * innerWidth, rowY));
    // showTheWindow uses all three buttons without checking them, so a missing one must end init
    // here.
    if (!replayButton_ || !shareButton_ || !nextButton_) return false;
    labelButton(shareButton_, "Share", 70, 4);
    labelButton(nextButton_, "Next!", 76, 5);
    replayButton_->fitHeight(0.14f * innerWidth);
    shareButton_->fitHeight(0.12f * innerWidth);
    nextButton_->fitHeight(0.14f * innerWidth);

    if (!initFriendsPanel(GameManager::getInstance()->getActiveLevel())) return false;
    addContent(header_, getFriendsHolder());
    finishButtons();

    // Under the leaderboard a soft gradient, above it a dimple line.
    const float viewportTop = H - m - headerHeight;
    decorateLeaderboard(viewportTop);
    whiteFlash_ = Sprite::create("window/white_flash.png");
    // onPopUpDone uses the flash unchecked, so the window is not created without it.
    if (!whiteFlash_) return false;
    whiteFlash_->setAnchorPoint({0.5f, 0});
    whiteFlash_->setPosition(0, 0);
    whiteFlash_->setScale(W / whiteFlash_->getContentSize().width, H / whiteFlash_->getContentSize().height);
    // Stretched over the whole window but fully transparent until a star pops.
    whiteFlash_->setOpacity(0);
    window->addChild(whiteFlash_, kFlashZ);
    return true;
}

// Missing pictures are skipped instead of failing. A star may therefore be null, but its holder
// exists in any case, and popStars relies on that.
Node* LayerWinWindow::buildHeader(float width, float height) {
    Node* header = Node::create();
    header->setContentSize(Size(width, height));
    // popStars repeats this point for its sparkle, so the two must change together.
    const Vec2 starsCentre(width / 2, 0.80f * height);

    // A slowly turning glow and rays behind the stars, with a sparkle around them.
    if (Sprite* light = Sprite::create("window/radiallight.png")) {
        light->setPosition(starsCentre);
        light->setScale(1.1f * width / light->getContentSize().width);
        light->setOpacity(170);
        header->addChild(light, 0);
    }
    Node* rays = Node::create();
    rays->setPosition(starsCentre);
    for (int i = 0; i < 10; ++i) {
        Sprite* ray = Sprite::create("window/ray.png");
        if (!ray) break;
        // Anchored at the middle of its left edge, each ray turns about the stars' centre. Ten
        // rays at steps of 36 degrees fill the circle.
        ray->setAnchorPoint({0, 0.5f});
        ray->setScale(0.55f * width / ray->getContentSize().width, 0.9f);
        ray->setRotation(36.f * float(i));
        ray->setOpacity(110);
        rays->addChild(ray);
    }
    rays->runAction(RepeatForever::create(RotateBy::create(20.f, 360)));
    header->addChild(rays, 1);

    // Three stars: the middle one bigger and higher, the outer ones leaning out.
    const float xs[3] = {-0.3f, 0, 0.3f};
    const float ys[3] = {-0.03f, 0.03f, -0.03f};
    const float sizes[3] = {0.25f, 0.31f, 0.25f};
    const float tilts[3] = {-14, 0, 14};
    for (int n = 0; n < 3; ++n) {
        // The holder carries place, tilt and pop scale; the star inside keeps its fitted scale and
        // its hop. This split lets popStars grow the holder to exactly 1 whatever the picture's
        // size.
        Node* holder = Node::create();
        holder->setPosition(starsCentre + Vec2(xs[n] * width, ys[n] * height));
        holder->setRotation(tilts[n]);
        Sprite* star = Sprite::createWithSpriteFrameName("star_win_" + std::to_string(n + 1) + ".png");
        if (star) {
            star->setScale(sizes[n] * width / star->getContentSize().width);
            holder->addChild(star);
        }
        stars_[n] = star;
        starHolders_[n] = holder;
        header->addChild(holder, n == 1 ? 4 : 3);
    }

    // The happy mascot holding the scoreboard on two ropes.
    const float bodyWidth = 0.24f * getWindow()->getWindowSize().width;
    Node* mascot = LevelEndParts::createMascot(true, bodyWidth);
    mascot->setPosition(width / 2, 0.55f * height);
    header->addChild(mascot, 5);
    const float ropeLength = 105;
    for (bool left : {true, false}) {
        Sprite* rope = Sprite::createWithSpriteFrameName("Mascot_rope.png");
        if (!rope) continue;
        // Hung from its top end, the rope stretches downward and stays in the hand.
        rope->setAnchorPoint({0.5f, 1});
        rope->setPosition(LevelEndParts::mascotHandPoint(left));
        rope->setScaleY(ropeLength / rope->getContentSize().height);
        // Both targets are computed here from the resting scale, so they do not drift. The rope
        // swings between 126 and 94.5 units around its 105.
        rope->runAction(RepeatForever::create(
            Sequence::create(ScaleTo::create(1.f, 1.f, 1.2f * rope->getScaleY()), ScaleTo::create(1.f, 1.f, 0.9f * rope->getScaleY()))));
        mascot->addChild(rope, -1);
    }
    scoreboard_ = Node::create();
    if (Sprite* board = Sprite::createWithSpriteFrameName("Mascot_score_holder.png")) {
        const float boardScale = 1.15f;
        board->setScale(boardScale);
        const Size s = board->getContentSize() * boardScale;
        // The node takes the scaled board's size, because showScore centres the digits and limits
        // their width by it.
        scoreboard_->setContentSize(s);
        board->setPosition(s.width / 2, s.height / 2);
        scoreboard_->addChild(board, 0);
    }
    scoreboard_->setAnchorPoint({0.5f, 1});
    const Vec2 hands = (LevelEndParts::mascotHandPoint(true) + LevelEndParts::mascotHandPoint(false)) * 0.5f;
    // The board's top sits 93 units below the hands, overlapping the 105-unit ropes by 12 so that
    // no gap shows at rest.
    scoreboard_->setPosition(hands.x, hands.y - ropeLength + 12);
    const float d = 8;
    // Down 8 and up 8 in each round, so the board returns to its starting height.
    scoreboard_->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1.f, Vec2(0, -d)), MoveBy::create(1.f, Vec2(0, d)))));
    mascot->addChild(scoreboard_, 6);
    return header;
}

void LayerWinWindow::showTheWindow() {
    GameManager* gm = GameManager::getInstance();
    Player* me = gm->getMainUser();
    // The result is recorded once per game screen.
    if (shown_ || !me) return;
    shown_ = true;
    level_ = gm->getActiveLevel();
    const int unlocked = me->getMaxLevelReached();
    if (level_ < unlocked) shareButton_->setVisible(false);
    // The old stars are read before the record below is overwritten. A replay going from one star
    // to three gains 2, a worse replay gains 0, and a first win counts all its stars because
    // nothing was there before.
    const int starsBefore = level_ < unlocked ? LevelEndParts::starsForScore(level_, me->getScoreForLevel(level_)) : 0;
    me->onWin();
    int score = gm->getLastScoreAchieved();
    const int starsNow = LevelEndParts::starsForScore(level_, score);
    platform::log::print("newStarsAchieved=%d    oldStars=%d", starsNow, starsBefore);
    starsGained_ = std::max(0, starsNow - starsBefore);
    score = std::min(score, kHighestScore);
    // Winning the furthest open level opens the next one and stores the score as it is. A replay
    // replaces the stored score only when it beats it.
    if (level_ == unlocked) {
        newLevel_ = true;
        me->setMaxLevelReached(level_ + 1);
        me->setScoreForLevel(level_, score);
    } else {
        newLevel_ = false;
        if (score > me->getScoreForLevel(level_)) me->setScoreForLevel(level_, score);
    }
    // Saved before anything else happens, so quitting on this window loses nothing.
    gm->saveData();
    // Level indexes 0 to 9 have no sharing, and neither does a replay of a level already passed.
    if (level_ <= kLastUnsharedLevel) shareButton_->setVisible(false);

    // Without the share button the two other choices spread out.
    const float innerWidth = getWindow()->getWindowSize().width - 2 * getWindow()->getMargin().width;
    if (!shareButton_->isVisible()) {
        replayButton_->setPositionX(-0.26f * innerWidth);
        nextButton_->setPositionX(0.14f * innerWidth);
    }
    // These steps come after the new record is stored and level_ is set, which popStars needs for
    // its thresholds. The star delays count from here.
    showScore(score);
    popStars(score);
    rebuildFriendsPanel();
    showWindow();
}

void LayerWinWindow::showScore(int score) {
    Node* number = GameManager::getNumberSprite(score, 1, 0.07f);
    const Size board = scoreboard_->getContentSize();
    // 2.25 times the digits' size, narrower for a long score so it stays on the board.
    float scale = 2.25f;
    const float widest = 0.82f * board.width;
    // On a board 300 wide the limit is 246: digits 100 wide fit at 2.25 (225), while digits 150
    // wide would need 337.5 and are reduced to 1.64.
    if (number->getContentSize().width * scale > widest) scale = widest / number->getContentSize().width;
    number->setScale(scale);
    number->setPosition(board.width / 2, board.height / 2);
    scoreboard_->addChild(number, 200);

    const float contentHeight = getWindow()->getWindowSize().height;
    if (ParticleSystem* flower = ParticleFlower::createWithTotalParticles(60)) {
        flower->setDuration(1.2f);
        if (Texture* tex = GameManager::getInstance()->addImageToTextureCache("window/sparkle_particle.png")) flower->setTexture(tex);
        flower->setScale(0.0008f * contentHeight);
        flower->setPositionType(ParticleSystem::PositionType::GROUPED);
        flower->setPosition(board.width / 2, board.height / 2);
        // The flower burst ends after its duration and then removes itself from the board.
        flower->setAutoRemoveOnFinish(true);
        scoreboard_->addChild(flower, 500);
    }
    if (ParticleSystem* sparkle = ParticleSystem::create("window/sparkle.plist")) {
        sparkle->setScale(0.002f * contentHeight);
        sparkle->setPositionType(ParticleSystem::PositionType::GROUPED);
        sparkle->setPosition(board.width / 2, board.height / 2);
        scoreboard_->addChild(sparkle, 0);
    }
}

void LayerWinWindow::popStars(int score) {
    const float contentHeight = getWindow()->getWindowSize().height;
    // The sparkle around the stars starts with the window (a hidden window spends nothing on it).
    const Size headerSize = header_->getContentSize();
    if (ParticleSystem* sparkle = ParticleSystem::create("window/sparkle_win.plist")) {
        // A header 720 wide gives scale 1.
        sparkle->setScale(0.55f * headerSize.width / 396);
        sparkle->setPosition(Vec2(headerSize.width / 2, 0.80f * headerSize.height));
        header_->addChild(sparkle, 2);
    }
    for (int n = 0; n < 3; ++n) {
        Node* holder = starHolders_[n];
        // A star whose threshold is missed is hidden together with its holder, and gets neither
        // pop nor cymbal.
        if (score < GameManager::getInstance()->getScoreForStars(level_, n)) {
            holder->setVisible(false);
            continue;
        }
        const float at = kFirstPop + kPopGap * float(n);
        // Almost nothing until the pop. The callback sits before the growth in the sequence, so
        // flash and wobble start together with it.
        holder->setScale(0.001f);
        holder->runAction(Sequence::create(DelayTime::create(at), CallFunc::create([this, holder] { onPopUpDone(holder); }),
                                           EaseBounceOut::create(ScaleTo::create(0.5f, 1.f))));
        SoundManager::getInstance()->playSoundEffect("Sounds/StarCymbal.wav", at - kCymbalLead);
    }
    // The stars hop for ever, the middle one first.
    const int order[3] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
        Sprite* star = stars_[order[i]];
        if (!star) continue;
        // Anchored at its foot, the star squashes and stretches from the ground instead of around
        // its middle.
        changeNodeAnchor(star, Vec2(0.5f, 0));
        const float s = star->getScaleX();
        const float lift = 0.03f * contentHeight;
        // Recover from the squash, rise, fall, squash to 0.8 of the height. One hop takes 0.8 s,
        // so 1000 of them last 800 s. The starts are 0.1 s apart, in the sequence middle, left,
        // right.
        auto* hop = Sequence::create(EaseSineIn::create(ScaleTo::create(0.2f, s, s)),
                                     EaseSineOut::create(MoveBy::create(0.2f, Vec2(0, lift))),
                                     EaseSineIn::create(MoveBy::create(0.2f, Vec2(0, -lift))),
                                     EaseSineOut::create(ScaleTo::create(0.2f, s, 0.8f * s)));
        star->runAction(Sequence::create(DelayTime::create(0.1f * float(i)), Repeat::create(hop, 1000)));
    }
}

void LayerWinWindow::onPopUpDone(Node* star) {
    // Drops a flash still running from the previous star, so the new one fades in and out
    // undisturbed.
    whiteFlash_->stopAllActions();
    whiteFlash_->runAction(Sequence::create(FadeTo::create(0.1f, 255), FadeTo::create(0.1f, 0)));
    // The whole window wobbles: 1.12, 1, 1.04, 1, 1.024, 1, then rest.
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 6; ++i) {
        // The cosine is 1 for even i and about -1 for odd i, so odd steps return to 1 and even
        // ones add 0.12 / (i + 1): 0.12, 0.04, 0.024. All steps together take 0.4 s, less than the
        // 0.47 s between two pops.
        const float s = 1 + float(std::cos(3.1415 * i) + 1) * 0.06f / float(i + 1);
        steps.push_back(EaseSineInOut::create(ScaleTo::create(0.05f, s)));
    }
    steps.push_back(EaseSineInOut::create(ScaleTo::create(0.1f, 1.f)));
    // Stopping by tag ends an earlier wobble without touching other actions that run on the layer.
    stopActionByTag(kWobbleTag);
    Action* wobble = runAction(Sequence::create(steps));
    wobble->setTag(kWobbleTag);

    ParticleSystem* lava = ParticleSystem::create("window/WinLava.plist");
    if (!lava) return;
    if (Texture* tex = GameManager::getInstance()->addImageToTextureCache("window/particle_star_1.png")) lava->setTexture(tex);
    lava->setTotalParticles(100);
    lava->setDuration(0.7f);
    lava->setRadialAccel(0);
    lava->setLife(1.5f);
    lava->setLifeVar(0.5f);
    lava->setSpeed(100);
    lava->setSpeedVar(50);
    lava->setPositionType(ParticleSystem::PositionType::FREE);
    lava->setScale(screen().width / 800);
    // The burst belongs to the layer, since the star's holder is still at scale 0.001 now and
    // would shrink it. The holder's origin is converted to the layer's coordinates instead.
    lava->setPosition(convertToNodeSpace(star->convertToWorldSpace(Vec2(0, 0))));
    lava->setAutoRemoveOnFinish(true);
    addChild(lava, 50);
}

// Inviting and connecting happen over this window. Sharing keeps it open while there is no
// connection yet; once connected, sharing leaves it.
bool LayerWinWindow::staysOpenFor(int id) const {
    if (id == kInvite || id == kConnect) return true;
    return id == kShare && !GameManager::getInstance()->getIsGameSocial();
}

void LayerWinWindow::onButtonReleased(int id) {
    GameManager* gm = GameManager::getInstance();
    switch (id) {
    case kClose: leaveThen([this] { GoToMapMenu(0); }, "win.map"); break;
    case kNext: leaveThen([this] { GoToNextLevel(0); }, "win.next"); break;
    case kShare:
        if (gm->getIsGameSocial()) {
            postStatusNowAndGoToMap();
        } else if (socialLayer_) {
            // Remembers the wish to share, so that onFacebookDone can post after a successful
            // connection. With neither a connection nor a social layer the press does nothing.
            postAfterConnecting_ = true;
            startConnecting();
        }
        break;
    case kReplay:
        // The player is told of the new attempt before the window leaves and the level restarts.
        if (Player* me = gm->getMainUser()) me->onPlayPressed();
        leaveThen([this] { RestartTheGame(0); }, "win.replay");
        break;
    default: handleSocialButton(id); break;
    }
}

void LayerWinWindow::onBackKeyClosed() { onBackButtonPressed(); }

void LayerWinWindow::onBackButtonPressed() {
    leaveThen([this] { GoToMapMenu(0); }, "win.map");
}

// Posts the win and leaves for the next level, the same way as "Next!". Level indexes start at 0,
// so index 11 is announced as Level 12.
void LayerWinWindow::postStatusNowAndGoToMap() {
    const GameManager* gm = GameManager::getInstance();
    leaveThen([this] { GoToNextLevel(0); }, "win.next");
    SocialManager::getInstance()->postOnFacebook("I just won Level " + std::to_string(level_ + 1) +
                                                 " with a high score of " + std::to_string(gm->getLastScoreAchieved()) +
                                                 "! Can you beat me? I don't think so!");
}

// Posts only if a share press started the connection and the game is now connected; otherwise the
// window just shows the refreshed state.
void LayerWinWindow::onFacebookDone(int state) {
    if (!refreshAfterConnection(state)) return;
    if (postAfterConnecting_ && GameManager::getInstance()->getIsGameSocial()) postStatusNowAndGoToMap();
}

// The time argument is ignored here and in the two methods below.
void LayerWinWindow::GoToMapMenu(float) { LevelEndFlow::showMapAfterWin(level_, newLevel_, starsGained_); }

void LayerWinWindow::GoToNextLevel(float) { LevelEndFlow::offerNextLevel(level_, newLevel_, starsGained_); }

void LayerWinWindow::RestartTheGame(float) { LevelEndFlow::restartLevel(); }
