/*
 * Lays the lives board, coin box, wheel icon and fold-out menu over the level map and turns
 * touches on them into actions. One button group tracks the presses, while the layer decides for
 * each touch whether it may travel on to the map below. The texts are read from the main user once
 * a second. The coin animation runs on its own timers: for each coin it launches a flying picture
 * and, about when that lands, credits one coin to the user.
 */
#include "map/LayerMapButtons.h"

#include <string>

#include "app/GameManager.h"
#include "bridges/SoundManager.h"
#include "map/LayerChanceWheel.h"
#include "map/LayerLives.h"
#include "map/LayerMapWorld.h"
#include "menus/LayerPassiveContents.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Scale9Sprite.h"
#include "platform/nodes/Sprite.h"
#include "ui/FoldOutMenu.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

using namespace platform;

namespace {

// Draw order: the flying coins under the boards and buttons.
constexpr int kFlyingCoinZ = -1;
// Font sizes are given for a screen 1080 points wide.
float textSize(float size) { return size * GameManager::getInstance()->getVisibleSize().width / 1080.f; }

} // namespace

LayerMapButtons* LayerMapButtons::create(LayerPassiveContents* pages, LayerLives* lives, LayerChanceWheel* wheel) {
    auto* layer = new LayerMapButtons();
    if (layer->init(pages, lives, wheel)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// init can fail before the listeners exist, and create then deletes the layer, so both pointers
// are tested.
LayerMapButtons::~LayerMapButtons() {
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    if (touchListener) input->removeEventListener(touchListener.get());
    if (keyListener) input->removeEventListener(keyListener.get());
}

bool LayerMapButtons::init(LayerPassiveContents* pages, LayerLives* lives, LayerChanceWheel* wheel) {
    if (!Layer::init()) return false;
    // Each of these may be null; the matching button then opens nothing.
    informationPages = pages;
    livesWindow = lives;
    chanceWheel = wheel;
    group = std::make_unique<GameButtonGroup>();
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const float w = vs.width, top = vs.height;

    // The lives board: a bar with the heart at its left end and the lives text across both.
    livesBoard = Node::create();
    livesBoard->setPosition(0.22f * w, top - 0.1f * w);
    addChild(livesBoard, 1);
    const float boardHeight = 0.14f * w;
    if (Scale9Sprite* bar = Scale9Sprite::create("buttons/holder.png", Rect(50, 50, 50, 50))) {
        bar->setAnchorPoint({0, 0.5f});
        // The bar is made larger by 1/0.6 and then scaled by 0.6, so it ends up 0.33 w wide while
        // its borders are drawn at 60 percent. For w = 1080 that is 594 x 252 before scaling and
        // 356.4 x 151.2 on screen.
        bar->setContentSize(Size(0.33f * w / 0.6f, boardHeight / 0.6f));
        bar->setScale(0.6f);
        bar->setPosition(-0.13f * w, 0);
        livesBoard->addChild(bar, 0);
    }
    // The holder draws nothing itself; this size is the area onBoards tests. Centred at 0.22 w, it
    // reaches from 0.02 w to 0.42 w and so covers both the heart and the bar.
    livesBoard->setContentSize(Size(0.4f * w, boardHeight));
    GameButton* heart = GameButton::create("buttons/heart_board.png", kLives);
    GameButton* coins = GameButton::create("buttons/coin_box_board.png", kCoins);
    GameButton* wheelIcon = GameButton::create("ChanceWheel/ChanceWheelIcon.png", kWheel);
    // onBoards uses the heart and the coin box without testing them, so the layer must not come
    // into being without them.
    if (!heart || !coins || !wheelIcon) return false;
    heart->fitWidth(0.17f * w);
    heart->setPosition(0.1f * w, top - 0.1f * w);
    addChild(heart, 2);
    livesLabel = Label::createWithTTF("", "fonts/Playball.ttf", textSize(115) * 0.7f);
    livesLabel->setAnchorPoint({0, 0.5f});
    livesLabel->setPosition(0.1f * w - 0.022f * w, top - 0.105f * w);
    livesLabel->enableOutline(Color4B(90, 20, 30, 255), 2);
    addChild(livesLabel, 3);

    coins->fitWidth(0.37f * w);
    coins->setPosition(0.22f * w, top - 0.26f * w);
    addChild(coins, 2);
    coinLabel = Label::createWithTTF("", "fonts/Playball.ttf", textSize(100) * 0.75f);
    coinLabel->setAnchorPoint({0.5f, 0.5f});
    coinLabel->setPosition(0.27f * w, top - 0.265f * w);
    coinLabel->enableOutline(Color4B(10, 50, 100, 255), 2);
    addChild(coinLabel, 3);

    wheelIcon->fitWidth(0.2f * w);
    wheelIcon->setPosition(0.12f * w, top - 0.46f * w);
    addChild(wheelIcon, 2);

    // The fold-out menu rises from the bottom-left corner above its toggle.
    const float B = 0.13f * w;
    toggleHolder = Node::create();
    toggleHolder->setPosition(0.6f * B + 0.02f * w, 0.6f * B + 0.02f * w);
    addChild(toggleHolder, 5);
    GameButton* toggle = GameButton::create("buttons/popup.png", kToggle);
    if (!toggle) return false;
    toggle->setScalePersistent(B / toggle->getContentSize().width);
    toggleHolder->addChild(toggle);

    menuHolder = Node::create();
    addChild(menuHolder, 4);
    // The items' centres lie at 0.65, 1.73, 2.81 and 3.89 B. The topmost, about B high, ends near
    // 4.39 B, which just fits into 4.5 B.
    const float holderHeight = 4.5f * B;
    if (Scale9Sprite* back = Scale9Sprite::create("buttons/holder.png", Rect(50, 50, 50, 50))) {
        back->setAnchorPoint({0.5f, 0});
        back->setContentSize(Size(1.25f * B / 0.7f, holderHeight / 0.7f));
        back->setScale(0.7f);
        menuHolder->addChild(back, 0);
    }
    // The order matters beyond the layout: sound must stay at index 1 and music at index 2,
    // because the mute code addresses menuItems by those numbers.
    const int menuIds[4] = {kBack, kSound, kMusic, kHelp};
    const char* pictures[4] = {"buttons/back.png", "buttons/sound.png", "buttons/music.png", "buttons/question.png"};
    for (int i = 0; i < 4; ++i) {
        GameButton* b = GameButton::create(pictures[i], menuIds[i]);
        if (!b) return false;
        b->setScalePersistent(B / 128.f);
        b->setPosition(0, 0.65f * B + 1.08f * B * float(i));
        b->setVisible(false);
        b->setActive(false);
        menuHolder->addChild(b, 1 + i);
        menuItems[i] = b;
    }
    // The panel hangs from its bottom edge, so a y of minus its height puts it entirely below the
    // screen. For w = 1080, B is 140.4, the open y is 190.08 and the closed y is -631.8.
    menuOpenY = toggleHolder->getPositionY() + 0.6f * B;
    menuClosedY = -holderHeight;
    menuHolder->setPosition(toggleHolder->getPositionX(), menuClosedY);
    // Needs menuItems filled, so it follows the loop.
    refreshMuteButtons();

    for (GameButton* b : {heart, coins, wheelIcon, toggle}) group->addButton(b);
    // getButton searches the node tree, so the items must already be attached to their holder
    // here.
    for (int id : menuIds) group->addButton(getButton(id));
    // The tag repeats the id, so a dump of the screen names each button.
    for (GameButton* b : group->getButtons()) b->setTag(b->getClickableID());
    group->reset();

    touchListener = RefPtr<EventListenerTouchOneByOne>(EventListenerTouchOneByOne::create());
    // Swallowing would keep every touch from the map, since onTouchBegan accepts them all.
    // setPropagationToMap stops single events instead.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    keyListener = RefPtr<EventListenerKeyboard>(EventListenerKeyboard::create());
    keyListener->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    EventDispatcher* input = Director::getInstance()->getEventDispatcher();
    input->addEventListenerWithSceneGraphPriority(touchListener.get(), this);
    input->addEventListenerWithSceneGraphPriority(keyListener.get(), this);

    schedule([this](float dt) { updateTexts(dt); }, 1.0f, "updateTexts");
    updateTexts(0);
    return true;
}

GameButton* LayerMapButtons::getButton(int id) const {
    // Walks the whole tree below the layer with an explicit stack, because the toggle and the menu
    // items sit in holders rather than directly under the layer. An unknown id gives null.
    std::vector<Node*> stack(getChildren().begin(), getChildren().end());
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* b = dynamic_cast<GameButton*>(n); b && b->getClickableID() == id) return b;
        for (Node* c : n->getChildren()) stack.push_back(c);
    }
    return nullptr;
}

Vec2 LayerMapButtons::getCoinBoxPosition() const {
    GameButton* box = getButton(kCoins);
    // The position is relative to the button's parent, so the parent has to do the conversion.
    return box ? box->getParent()->convertToWorldSpace(box->getPosition()) : Vec2();
}

void LayerMapButtons::refreshMuteButtons() { FoldOutMenu::showMuteState(menuItems[1], menuItems[2]); }

void LayerMapButtons::updateTexts(float) {
    // On a scene that is leaving (the fade to the next one) the texts stay as they are.
    if (GameManager::getInstance()->getCurrentScene() != GameManager::kSceneMap) return;
    Player* user = GameManager::getInstance()->getMainUser();
    if (!user) return;
    std::string lives = std::to_string(user->activeLives) + "    ";
    if (user->activeLives == user->maxLives)
        lives += "  Full!";
    else
        lives += user->getStringTimeRemainedNextLive();
    livesLabel->setString(lives);
    coinLabel->setString(std::to_string(user->earnedCoins - user->usedCoins));
}

bool LayerMapButtons::onBoards(const Vec2& p) const {
    // The board is centred on its position.
    const Size size = livesBoard->getContentSize();
    const Rect board(livesBoard->getPositionX() - size.width / 2, livesBoard->getPositionY() - size.height / 2, size.width,
                     size.height);
    for (int id : {kLives, kCoins}) {
        GameButton* b = getButton(id);
        if (b->getBoundingBox().containsPoint(b->convertToNodeSpace(p))) return true;
    }
    return board.containsPoint(p);
}

void LayerMapButtons::setPropagationToMap(Touch* touch, Event* event) {
    // A touch on the boards must not drag the map, and neither must one that began on a button and
    // slid off, as long as the group still holds that button as pressed.
    if (onBoards(touch->getLocation()) || group->getPressedButton()) event->stopPropagation();
}

bool LayerMapButtons::onTouchBegan(Touch* touch, Event* event) {
    // The group goes first because the next two lines ask it whether this touch pressed a button.
    group->handleTouch(touch, event, 0);
    setPropagationToMap(touch, event);
    // A touch beside all buttons folds an open menu. A touch on a button leaves it open for now,
    // and onTouchEnded decides.
    if (!group->getPressedButton() && menuOpen) goDown();
    // Accepting even touches meant for the map is what brings their move and end events here.
    return true;
}

void LayerMapButtons::onTouchMoved(Touch* touch, Event* event) {
    setPropagationToMap(touch, event);
    group->handleTouch(touch, event, 1);
}

void LayerMapButtons::onTouchCancelled(Touch* touch, Event* event) {
    if (touch->getId() == 0) group->cancelClicked();
}

void LayerMapButtons::onTouchEnded(Touch* touch, Event* event) {
    // Read before the group handles the release, so the decision rests on the press as it still
    // stood.
    const bool onOverlay = onBoards(touch->getLocation()) || group->getPressedButton();
    const int id = group->handleTouch(touch, event, 2);
    if (onOverlay) event->stopPropagation();
    switch (id) {
    case kToggle:
        if (menuOpen)
            goDown();
        else
            goUp();
        break;
    case kBack: GameManager::getInstance()->runScene(GameManager::kSceneMainMenu); break;
    case kSound: FoldOutMenu::toggleSoundEffects(menuItems[1], menuItems[2]); break;
    case kMusic: FoldOutMenu::toggleMusic(menuItems[1], menuItems[2]); break;
    // These three share the folding of the menu; the id then picks the window to open.
    case kHelp:
    case kLives:
    case kWheel:
        if (id == kHelp && informationPages) informationPages->showTheWindow(1, 0);
        if (id == kLives && livesWindow) livesWindow->showTheWindow();
        if (id == kWheel && chanceWheel) chanceWheel->ShowTheWheel(0);
        if (menuOpen) goDown();
        break;
    case kCoins:
        if (menuOpen) goDown();
        break;
    default: break;
    }
}

void LayerMapButtons::onKeyReleased(KeyCode key, Event*) {
    // A hidden copy warming the caches on the loading screen does not answer the back key.
    if (GameManager::getInstance()->getCurrentScene() != GameManager::kSceneMap || !isVisible()) return;
    if (key == KeyCode::Back) GameManager::getInstance()->runScene(GameManager::kSceneMainMenu);
}

void LayerMapButtons::goUp() {
    // Set at once rather than at the end of the movement, so a tap while the menu is still moving
    // turns it round.
    menuOpen = true;
    FoldOutMenu::turnToggle(toggleHolder, true);
    FoldOutMenu::unfold(menuItems);
    // Ends a closing move still under way, including one waiting in its delay, which would
    // otherwise pull the panel down again.
    menuHolder->stopAllActions();
    menuHolder->runAction(EaseElasticOut::create(MoveTo::create(0.7f, Vec2(menuHolder->getPositionX(), menuOpenY))));
}

void LayerMapButtons::goDown() {
    menuOpen = false;
    FoldOutMenu::turnToggle(toggleHolder, false);
    FoldOutMenu::fold(menuItems, false, [this](Node* n) { scaleDownDone(n); });
    menuHolder->stopAllActions();
    // The delay gives the items 0.35 s to fold before the panel sinks away beneath them.
    menuHolder->runAction(Sequence::create(
        DelayTime::create(0.35f), EaseElasticOut::create(MoveTo::create(0.7f, Vec2(menuHolder->getPositionX(), menuClosedY)))));
}

// Passed to fold as its callback. The item is hidden, not removed, because menuItems keeps
// pointing to it for the next opening.
void LayerMapButtons::scaleDownDone(Node* node) { node->setVisible(false); }

void LayerMapButtons::showCoinAnimation(int count, float delay) {
    // Also protects the repeat count below: count - 1 as an unsigned number would become huge for
    // a count of 0.
    if (count < 1) return;
    GameButton* box = getButton(kCoins);
    if (box) {
        // Each round waits 0.25 s and swings for 4/16 s, ending upright. With a delay of 0 the
        // first swing starts at 0.9 s, shortly before the first coin arrives at about 1 s.
        std::vector<FiniteTimeAction*> wiggle = {DelayTime::create(delay + 1 - 0.25f - 0.1f)};
        for (int i = 0; i < count; ++i) {
            wiggle.push_back(DelayTime::create(0.25f));
            for (float angle : {7.f, -5.f, 3.f, 0.f}) wiggle.push_back(RotateTo::create(1.f / 16, angle));
        }
        box->getSprite()->runAction(Sequence::create(wiggle));
    }
    // The repeat count leaves out the first call, so count - 1 gives exactly count credits. The
    // first comes at delay + 1, matching the one-second flight of a coin launched at delay + 0.01.
    schedule([this](float) { addOneCoin(); }, kCoinInterval, unsigned(count - 1), delay + 1, "addOneCoin");
    // Every launch has a key of its own, since a second timer under the same key would not run
    // beside the first.
    for (int i = 0; i < count; ++i)
        scheduleOnce([this](float) { ShootACoin(); }, delay + kCoinInterval * float(i) + 0.01f,
                     "ShootACoin" + std::to_string(i));
}

void LayerMapButtons::addOneCoin() {
    Player* user = GameManager::getInstance()->getMainUser();
    if (!user) return;
    // The animation itself pays the coins, so a caller must not add the same coins to the user as
    // well. The label is set here so that the number climbs coin by coin instead of waiting for
    // the next refresh.
    user->earnedCoins += 1;
    coinLabel->setString(std::to_string(user->earnedCoins - user->usedCoins));
}

void LayerMapButtons::ShootACoin() {
    SoundManager::getInstance()->playSoundEffect("Sounds/Coin.wav", 0.7f);
    Sprite* coin = Sprite::create("maps/newmap/coin_sheet.png", Rect(64, 0, 64, 64));
    if (!coin) return;
    const Size vs = GameManager::getInstance()->getVisibleSize();
    coin->setScale(0.08f * vs.width / 64.f);
    LayerMapWorld* map = GameManager::getInstance()->getMapWorld();
    // Coins start from the map's current country, or from the middle of the screen when there is
    // no map.
    const Vec2 from = map ? map->getCountryXYPosition() : Vec2(vs.width / 2, vs.height / 2);
    // Aims left of the box's centre: with the box at 0.22 w, the coins land at 0.09 w, still
    // inside its 0.37 w width.
    const Vec2 to = getCoinBoxPosition() - Vec2(0.13f * vs.width, 0);
    coin->setPosition(from);
    addChild(coin, kFlyingCoinZ);
    // The coin turns through its seven frames, 0.04 s each, ten times over.
    std::vector<FiniteTimeAction*> frames;
    for (int f = 0; f < 7; ++f) {
        const Rect rect(64.f * float(f + 1), 0, 64, 64);
        frames.push_back(CallFunc::create([coin, rect] { coin->setTextureRect(rect); }));
        frames.push_back(DelayTime::create(0.04f));
    }
    // Ten turns last 2.8 s, longer than the flight, so the coin spins until it is removed. The
    // frame callbacks hold a bare pointer to the coin, which works because the coin itself runs
    // them.
    coin->runAction(Repeat::create(Sequence::create(frames), 10));
    // The arc rises by 80 percent of the climb: from y 600 to y 1600 that is 800. When the target
    // lies lower than the start, a small arc of 10 replaces the negative height.
    float height = 0.8f * (to.y - from.y);
    if (height < 0) height = 10;
    coin->runAction(Sequence::create(JumpTo::create(1, to, height, 1), RemoveSelf::create()));
}
