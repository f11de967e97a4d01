/*
 * Builds every label and button of the window once, sorted into four groups, and afterwards only
 * switches those groups on and off. init lays everything out, fills it from the main user and
 * starts a one-second refresh; showing the window and a successful refill run the same refresh at
 * once. A press on the refill button goes through the purchase, which checks lives and balance
 * again before changing the user. If the balance was too small, the press leads on to the window
 * for missing coins instead.
 */
#include "map/LayerLives.h"

#include <algorithm>
#include <string>

#include "app/GameManager.h"
#include "app/Player.h"
#include "bridges/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/ParticleSystem.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"
#include "ui/GameWindow.h"

#include "menus/LayerNoMoreCoins.h"

using namespace platform;

namespace {

const char* const kPlayball = "fonts/Playball.ttf";
const char* const kPacifico = "fonts/pacifico.ttf";
const Color4B kDarkRed(80, 0, 0, 255);
const Color4B kWhite(255, 255, 255, 255);

// A label centred at a point of the window, added to a group.
Label* addText(Node* group, const std::string& text, const char* font, float size, const Vec2& at,
               const Color4B& color = kDarkRed) {
    Label* label = Label::createWithTTF(text, font, size, Size::ZERO, TextHAlignment::CENTER);
    label->setTextColor(color);
    label->setPosition(at);
    group->addChild(label, 1);
    return label;
}

} // namespace

LayerLives* LayerLives::create() {
    auto* layer = new LayerLives();
    // A failed init gives back the sole reference and so destroys the layer. On success the
    // reference is handed to the autorelease pool, so the caller must add the layer to a parent or
    // retain it.
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerLives::init() {
    if (!Layer::init()) return false;
    const Size sw = screen();
    const float w = 0.9f * sw.width;
    // The height follows the screen but is capped in proportion to the width, so a tall screen
    // does not stretch the window. At 720 x 1280, w is 648 and h is min(998.4, 1004.4) = 998.4; at
    // 720 x 1600 the cap of 1004.4 applies.
    const float h = std::min(0.78f * sw.height, 1.55f * w);
    const float m = sw.width / 14;
    if (!initWindow("window/box_corner_top_left.png", Size(340, 340), Size(m, m), Size(w, h), (sw.height - h) / 2))
        return false;
    // The window's sizes are drawn for a screen 720 points wide and shrink with a narrower one.
    const float k = std::min(1.f, sw.width / 720.f);
    GameWindow* window = getWindow();

    addCloseButton(kCloseButton);

    noLives_ = Node::create();
    lives_ = Node::create();
    waiting_ = Node::create();
    full_ = Node::create();
    for (Node* group : {noLives_, lives_, waiting_, full_}) window->addChild(group, GameWindow::kOwnerZ);

    // The "No Lives!" and "Lives:" groups share this line and the same places, which works because
    // one of the two is hidden at a time.
    const float topY = 0.82f * h;
    const float heartHeight = 160 * k;
    addText(noLives_, "No Lives!", "fonts/ChopinScript.ttf", 70 * k, {-0.17f * w, topY});
    if (Sprite* broken = Sprite::create("window/heart_broken.png")) {
        // Scaling by the picture's own height gives both hearts the same height on screen,
        // whatever size their files have.
        broken->setScale(heartHeight / broken->getContentSize().height);
        broken->setPosition(0.22f * w, topY);
        noLives_->addChild(broken);
    }
    addText(lives_, "Lives:", kPlayball, 110 * k, {-0.17f * w, topY});
    heart_ = Sprite::create("window/heart.png");
    if (heart_) {
        heart_->setScale(heartHeight / heart_->getContentSize().height);
        heart_->setPosition(0.22f * w, topY);
        lives_->addChild(heart_);
    }
    // The "0" and the empty countdown text are placeholders that the refresh at the end of init
    // replaces when there is a main user.
    livesLabel_ = addText(lives_, "0", kPlayball, 130 * k, {0.22f * w, topY + 0.04f * heartHeight}, kWhite);
    livesLabel_->enableOutline(kDarkRed, 2);

    if (Sprite* dimple = Sprite::create("window/dimple.png")) {
        dimple->setScale(0.8f * w / dimple->getContentSize().width);
        dimple->setPosition(0, 0.69f * h);
        waiting_->addChild(dimple);
    }
    addText(waiting_, "Wait Time to Next Life:", kPacifico, 40 * k, {0, 0.63f * h});
    timeLabel_ = addText(waiting_, "", kPacifico, 80 * k, {0, 0.545f * h});
    addText(waiting_, "Get All Fresh Lives Now:", kPacifico, 40 * k, {0, 0.455f * h});

    refill_ = addButton("buttons/heart_board.png", kRefillButton, {0, 0.23f * h});
    if (refill_) {
        refill_->fitWidth(400 * k);
        // The button's labels are children of its picture, so they press with it.
        Sprite* picture = refill_->getSprite();
        const Size ps = picture->getContentSize();
        // Children of the picture take on the button's scale, so their own scale is multiplied by
        // its inverse. With a button scale of 0.5, unscale is 2 and the text keeps its intended
        // size.
        const float unscale = 1 / refill_->getScalePersistent();
        Player* me = GameManager::getInstance()->getMainUser();
        Label* count = Label::createWithTTF(std::to_string(me ? me->maxLives : 5), kPlayball, 170 * k);
        count->setTextColor(kWhite);
        count->enableOutline(kWhite, 1);
        count->enableShadow(Color4B(0, 0, 0, 255), Size(10 * k, -10 * k), 0);
        count->setScale(unscale);
        count->setPosition(ps.width / 2, 0.58f * ps.height);
        picture->addChild(count, 10);
        Label* price = Label::createWithTTF(std::to_string(kRefillPrice), kPlayball, 130 * k);
        price->setTextColor(kWhite);
        price->enableOutline(kDarkRed, 2);
        price->setScale(0.55f * unscale);
        // The price ends at 0.56 of the width and the coins start at 0.58, so a longer price grows
        // to the left and never runs into the coins.
        price->setAnchorPoint({1, 0.5f});
        price->setPosition(0.56f * ps.width, 0.2f * ps.height);
        picture->addChild(price, 10);
        if (Sprite* coins = Sprite::create("window/coins.png")) {
            coins->setScale(0.45f * 130 * k * unscale / coins->getContentSize().height);
            coins->setAnchorPoint({0, 0.5f});
            coins->setPosition(0.58f * ps.width, 0.2f * ps.height);
            picture->addChild(coins, 10);
        }
        // The button moves into the waiting group so that it appears and disappears with it. The
        // extra reference keeps it alive while it has no parent, and passing false leaves its
        // actions and callbacks running.
        refill_->retain();
        refill_->removeFromParentAndCleanup(false);
        waiting_->addChild(refill_, 2);
        refill_->release();
    }

    addText(full_, "Great!\n You have a full \n set of lives!", kPlayball, 70 * k, {0, 0.5f * h});
    ok_ = addButton("buttons/btn_ok.png", kOkButton, {0, 0.17f * h});
    if (ok_) {
        ok_->fitHeight(0.09f * sw.height);
        if (Label* label = ok_->AddTextToGameButton("OK ", 80 * k, kPlayball, {0.5f, 0.5f}, {0, 0}, Size(4, -4)))
            label->enableOutline(Color4B(0, 0, 0, 255), 5);
        ok_->retain();
        ok_->removeFromParentAndCleanup(false);
        full_->addChild(ok_, 2);
        ok_->release();
    }
    finishButtons();
    updateLivesContent(0);
    schedule([this](float dt) { updateLivesContent(dt); }, 1.0f, "lives.refresh");
    return true;
}

void LayerLives::showTheWindow() {
    // Without this the window could open with content up to a second old.
    updateLivesContent(0);
    showWindow(0, 1);
}

void LayerLives::updateLivesContent(float) {
    Player* me = GameManager::getInstance()->getMainUser();
    if (!me) return;
    // The countdown credits regenerated lives first, so the count below is up to date.
    const std::string remaining = me->getStringTimeRemainedNextLive();
    const int lives = me->activeLives;
    const int max = me->maxLives;
    // With a maximum of 5, 0 lives show the no-lives and waiting groups, 3 show lives and waiting,
    // and 5 or more show lives and full.
    noLives_->setVisible(lives < 1);
    lives_->setVisible(lives >= 1);
    if (lives >= 1) livesLabel_->setString(std::to_string(lives));
    const bool waiting = lives < max;
    waiting_->setVisible(waiting);
    full_->setVisible(!waiting);
    if (waiting) timeLabel_->setString(remaining + " ");
}

bool LayerLives::refillLivesIfFundSuffice() {
    Player* me = GameManager::getInstance()->getMainUser();
    if (!me) return false;
    // Comes before the checks so that they judge the count it leaves behind.
    me->updateLives();
    // Nothing is sold to a full set of lives, and nothing on credit.
    if (me->activeLives >= me->maxLives) return false;
    if (me->earnedCoins - me->usedCoins < kRefillPrice) return false;
    // Spending raises usedCoins and leaves earnedCoins alone; the balance is their difference.
    // With 500 earned and 320 used the balance is exactly 180, so the sale goes through and
    // usedCoins becomes 500; with 321 used it is refused.
    me->usedCoins = std::min(me->usedCoins + kRefillPrice, me->earnedCoins);
    me->activeLives = me->maxLives;
    updateLivesContent(0);
    if (ParticleSystem* sparkle = ParticleSystem::create("window/lives_particle/particle_texture.plist")) {
        if (Texture* tex = GameManager::getInstance()->addImageToTextureCache("window/lives_particle/particle_texture.png"))
            sparkle->setTexture(tex);
        if (heart_) {
            const Size hs = heart_->getContentSize();
            // The sparkle is a child of the heart, so the heart's scale is divided out again. A
            // heart 175 points wide gives the effect a scale of 0.5 on the window.
            sparkle->setScale(heart_->getBoundingBox().size.width / 350.f / heart_->getScale());
            sparkle->setPosition(0.5f * hs.width, 0.4f * hs.height);
            sparkle->setAutoRemoveOnFinish(true);
            heart_->addChild(sparkle, 1000);
        }
    }
    SoundManager::getInstance()->playSoundEffect("Sounds/StageUp.wav", 0);
    return true;
}

void LayerLives::onButtonReleased(int id) {
    if (id != kRefillButton) return;
    if (refillLivesIfFundSuffice()) return;
    Player* me = GameManager::getInstance()->getMainUser();
    // A refusal with enough coins in hand had another cause, such as a full set of lives, so the
    // coins window is not offered.
    if (!me || me->earnedCoins - me->usedCoins >= kRefillPrice) return;
    if (LayerNoMoreCoins::pInstance) LayerNoMoreCoins::pInstance->showTheWindow(0);
}
