/*
 * Hosts one level: it takes the shared board kernel as a child, passes the first finger's touches
 * to it, and draws the effects asked of it, such as laser beams, flying scores, particle bursts
 * and comets. init registers the scene with the session and the kernel before it starts the level.
 * Winning or losing sets levelEnded_, which blocks further touches, stores the result in the
 * session, removes the kernel and calls the matching window callback. Running out of moves alone
 * does not end the level, so extra moves can still be granted.
 */
#include "scene/GameScene.h"

#include <cmath>

#include "board/GameKernel.h"
#include "bridges/SoundManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Ease.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/nodes/TextureCache.h"
#include "scene/Dashboard.h"
#include "scene/GameNotes.h"
#include "scene/Laser.h"
#include "scene/LevelSession.h"
#include "ui/ActionSmoother.h"
#include "ui/GameText.h"
#include "ui/ZentoroMotion.h"

namespace {

// A sprite that keeps its own colours under a tinted parent (its opacity still follows the parent).
class UntintedSprite : public platform::Sprite {
public:
    // The sprite with an atlas frame, or null when the frame is missing.
    static UntintedSprite* createWithSpriteFrameName(const std::string& name) {
        return platform::makeAutoreleasedWith<UntintedSprite>(
            [&](UntintedSprite* s) { return s->initWithSpriteFrameName(name); });
    }
    // Draws with white in place of the inherited tint.
    void draw(platform::Renderer& renderer, const platform::AffineTransform& t, const platform::Color4B& color) override {
        // Uses the sprite's own red, green and blue but the passed-in alpha, so a rim stays light
        // while it fades together with its number.
        Sprite::draw(renderer, t, platform::Color4B(getColor().r, getColor().g, getColor().b, color.a));
    }
};

// Lays a light rim under every digit of a number sprite, in reading order (the digits of `text`), so
// the tinted number reads on the dark board.
void addDigitRims(platform::Node* node, const std::string& text, std::size_t& next) {
    using namespace platform;
    // Walks the tree depth first. The reference `next` is shared by all recursion levels, so it
    // counts the digits found so far across nested groups. Rims go under the digit sprites, not
    // under `node`, so the child list being looped over does not change.
    if (node->getChildren().empty()) return;
    for (Node* child : node->getChildren()) {
        if (child->getChildren().empty() && dynamic_cast<Sprite*>(child) && next < text.size()) {
            if (auto* rim = UntintedSprite::createWithSpriteFrameName(std::string("num") + text[next] + "_1_rim.png")) {
                const Size cs = child->getContentSize();
                rim->setPosition(0.5f * cs.width, 0.5f * cs.height);
                // The negative depth puts the rim behind its digit.
                child->addChild(rim, -1);
            }
            // Advances even when the rim frame is missing, so the later digits still get their own
            // rims.
            ++next;
        } else {
            addDigitRims(child, text, next);
        }
    }
}

// Depths of the scene's own effects.
constexpr int kParticleZ = 10;
constexpr int kStreakZ = 14;
constexpr int kFlyingScoreZ = 15;

// Flying-score tint of a bubble colour code.
platform::Color3B tintForColor(int colorCode) {
    switch (colorCode) {
    case 1: return {0, 0, 255};
    case 2: return {0, 255, 0};
    case 3: return {255, 0, 255};
    case 4: return {255, 0, 0};
    default:
        platform::log::print("No known color found for the selection");
        platform::log::print("The color is:%d", colorCode);
        return {0, 0, 0};
    }
}

// Particle colour of a bubble colour code; false for an unknown code.
bool particleColor(int colorCode, platform::Color4F& out) {
    // An unknown code leaves `out` untouched, so a caller must have a fallback colour ready.
    switch (colorCode) {
    case 1: out = {0, 0, 1, 1}; return true;
    case 2: out = {0, 1, 0, 1}; return true;
    case 3: out = {1, 0, 1, 1}; return true;
    case 4: out = {1, 0, 0, 1}; return true;
    default: return false;
    }
}

// A radial burst of the flower preset with the settings every game-scene burst shares.
platform::ParticleSystem* makeBurst(const std::string& texturePath, float scaleFactor, int particles, float emitting,
                                    float life, float lifeVar, float speed, float speedVar, float spin, float spinVar) {
    using namespace platform;
    // Colours, blending and position are left to the caller, which also has to add the system to
    // the scene and remove it.
    auto* p = ParticleFlower::createWithTotalParticles(particles);
    if (!p) return nullptr;
    p->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    p->setGravity(Vec2(0, 0));
    p->setAngle(90);
    p->setAngleVar(360);
    p->setRadialAccel(-60);
    p->setTangentialAccel(15);
    p->setStartSize(30);
    p->setStartSizeVar(10);
    p->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    p->setEmissionRate(62.5f);
    p->setDuration(emitting);
    p->setLife(life);
    p->setLifeVar(lifeVar);
    p->setSpeed(speed);
    p->setSpeedVar(speedVar);
    p->setStartSpin(spin);
    p->setStartSpinVar(spinVar);
    if (Texture* tex = TextureCache::getInstance()->addImage(texturePath)) {
        p->setTexture(tex);
        const float tw = tex->getContentSize().width;
        // Sizes the burst relative to the screen: on a width of 1000 with factor 0.03, a texture
        // 60 wide gets scale 0.5.
        if (tw > 0) p->setScale(Director::getInstance()->getVisibleSize().width * scaleFactor / tw);
    }
    return p;
}

} // namespace

GameScene* GameScene::create() {
    auto* s = new GameScene();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool GameScene::init() {
    using namespace platform;
    // If this fails, session_ and kernel_ are still null, which is why the destructor checks them
    // before use.
    if (!Layer::init()) return false;
    session_ = LevelSession::current();
    session_->setGameScenePointer(this);

    const Size vs = Director::getInstance()->getVisibleSize();
    visibleWidth_ = vs.width;
    visibleHeight_ = vs.height;
    setContentSize(vs);

    auto* listener = EventListenerTouchOneByOne::create();
    // Touches stay available to other listeners even after this scene has accepted them.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    kernel_ = GameKernel::getInstance();
    tileWidth_ = GameKernel::getTileWidth();
    // The beams must exist before the kernel starts the level, because showLaser uses laserHolder_
    // without a null check.
    initLaserBeams();

    if (!getChildByTag(kKernelTag)) {
        // The kernel may still hang in the previous game screen while it fades out.
        if (kernel_->getParent()) kernel_->removeFromParentAndCleanup(true);
        addChild(kernel_, 0, kKernelTag);
    }
    // Set before initGameKernel, so the kernel already knows this scene while it sets up the
    // level.
    kernel_->setActiveScene(this);
    kernel_->initGameKernel();
    PlayBackgroundMusic();
    return true;
}

GameScene::~GameScene() {
    // The kernel and the session are shared between scenes. If a newer scene has registered itself
    // by now, its pointers must survive the end of this one, so each is cleared only when it still
    // names this scene. Reading kernel_ here also relies on the kernel outliving its removal from
    // the scene.
    if (kernel_ && kernel_->getActiveScene() == this) kernel_->setActiveScene(nullptr);
    if (session_ && session_->getGameScenePointer() == this) session_->setGameScenePointer(nullptr);
}

bool GameScene::onTouchBegan(platform::Touch* touch, platform::Event*) {
    // Returning false declines the touch, so its later moves and its end are not delivered here.
    if (touch->getId() != 0 || levelEnded_) return false;
    kernel_->ProcessTouchBegin(convertToNodeSpace(touch->getLocation()), touch->getKind());
    return true;
}

void GameScene::onTouchMoved(platform::Touch* touch, platform::Event*) {
    // The level can end while a finger is still down, so the flag is checked again here and in
    // onTouchEnded, although the touch was accepted at its start.
    if (touch->getId() != 0 || levelEnded_) return;
    kernel_->ProcessTouchMoved(convertToNodeSpace(touch->getLocation()));
}

void GameScene::onTouchEnded(platform::Touch* touch, platform::Event*) {
    if (touch->getId() != 0 || levelEnded_) return;
    kernel_->ProcessTouchEnded(convertToNodeSpace(touch->getLocation()));
}

void GameScene::initLaserBeams() {
    laserHolder_ = platform::Node::create();
    const int tags[4] = {2, 4, 3, 1};
    for (int tag : tags) {
        // The beam is half a tile wide, and its colour tag doubles as its child tag, by which
        // showLaser finds it again. A beam whose creation failed is left out.
        if (Laser* beam = Laser::create(0.5f * tileWidth_, tag, tileWidth_)) laserHolder_->addChild(beam, 1, tag);
    }
    addChild(laserHolder_, kLaserHolderZ);
}

void GameScene::showLaser(int colorTag, const platform::Vec2& origin, int right, int left, int up, int down) {
    // The four beams share one holder, so moving it places whichever beam is shown. A tag with no
    // beam leaves activeLaser_ null, and the later activate and deactivate calls then just log.
    laserHolder_->setPosition(origin);
    activeLaser_ = dynamic_cast<Laser*>(laserHolder_->getChildByTag(colorTag));
    if (activeLaser_)
        activeLaser_->showLaser(right, left, up, down);
    else
        platform::log::print("Could not find the laser beam to show");
}

void GameScene::activateLaser(int direction) {
    if (activeLaser_)
        activeLaser_->activate(direction);
    else
        platform::log::print("Could not find the laser beam to activate");
}

void GameScene::deActivateLaser() {
    if (activeLaser_) {
        activeLaser_->deactivate();
        // Only the pointer is forgotten. The beam stays in the holder, plays its closing animation
        // there and can be shown again.
        activeLaser_ = nullptr;
    } else {
        platform::log::print("Could not find the laser beam to deactivate");
    }
}

void GameScene::ShowFlyingScore(int score, const platform::Vec2& point, int colorCode, float delay) {
    using namespace platform;
    Node* number = gametext::numberSprite(score, 1, 0.08f);
    std::size_t digit = 0;
    // The sign is dropped because the rims match digits only: -250 gives "250".
    addDigitRims(number, std::to_string(score < 0 ? -score : score), digit);
    const float w = number->getContentSize().width;
    // Scales every number to 6% of the screen width, whatever its digit count: a sprite 200 wide
    // on a 1000 wide screen gets 0.3, so longer numbers get smaller digits.
    if (w > 0) number->setScale(0.06f * visibleWidth_ / w);
    number->setPosition(point);
    number->setColor(tintForColor(colorCode));
    number->setOpacity(0);
    number->setVisible(false);
    addChild(number, kFlyingScoreZ);
    // Adds a random wait of up to 99 * 0.75 / 100 = 0.7425 s, so scores created together do not
    // all rise at once.
    const float start = delay + float(Random::cosmetic().next() % 100) * 0.75f / 100.f;
    // Two sequences run side by side after the same wait: this one rises for 1 s, the other fades
    // in and out for 1.3 s. Removal belongs at the end of the longer one; at the end of the rise
    // it would cut off the last 0.3 s of the fade.
    number->runAction(Sequence::create(DelayTime::create(start), Show::create(),
                                       MoveBy::create(1.f, Vec2(0, 0.1f * visibleWidth_))));
    number->runAction(Sequence::create(DelayTime::create(start), Show::create(), FadeIn::create(0.3f),
                                       EaseSineIn::create(FadeOut::create(1.f)), RemoveSelf::create()));
}

void GameScene::RemoveBubbleParticleEffect(const platform::Vec2& point, int colorCode) {
    using namespace platform;
    auto* p = makeBurst("ParticleEffects/bubble_remove.png", 0.03f, 60, 0.33f, 0.45f, 0.1f, 140, 30, 250, 40);
    if (!p) return;
    // Red is the fallback: particleColor does not write to `c` for an unknown code.
    Color4F c(1, 0, 0, 1);
    if (!particleColor(colorCode, c)) {
        platform::log::print("No known color found for the selection");
        platform::log::print("The color is:%d", colorCode);
    }
    p->setStartColor(c);
    p->setStartColorVar(Color4F(0.1f, 0.1f, 0.1f, 0.1f));
    p->setEndColor(Color4F(1, 1, 1, 0.2f));
    p->setEndColorVar(Color4F(0.1f, 0.1f, 0.1f, 0.1f));
    if (Texture* tex = p->getTexture()) {
        const float tw = tex->getContentSize().width;
        // Spreads the starting points by up to one texture width in both directions around the
        // bubble's position, instead of emitting from a single point.
        p->setPosVar(Vec2(tw, tw));
    }
    p->setBlendAdditive(false);
    p->setPosition(point);
    addChild(p, kParticleZ);
    // Emission lasts 0.33 s and a particle lives at most 0.55 s, so the burst has long faded when
    // the node is removed after 5 s.
    p->runAction(Sequence::create(DelayTime::create(5.f), RemoveSelf::create()));
}

void GameScene::MatchColorRegionExplode_ParticleEffect(int colorCode, const platform::Vec2& point) {
    using namespace platform;
    auto* p = makeBurst("ParticleEffects/WB.png", 0.02f, 100, 0.4f, 3.f, 0.8f, 90, 40, 100, 50);
    if (!p) return;
    Color4F c;
    if (!particleColor(colorCode, c)) {
        // Unlike a removed bubble, an unknown colour here falls back to grey.
        c = Color4F(0.65f, 0.65f, 0.65f, 1);
        platform::log::print("No matching color found for the region matching clear particle effect");
    }
    p->setStartColor(c);
    p->setStartColorVar(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    p->setEndColor(c);
    p->setEndColorVar(Color4F(0, 0, 0, 0));
    p->setBlendAdditive(true);
    p->setPosition(point);
    addChild(p, kParticleZ);
    // The last particles can live until 0.4 + 3 + 0.8 = 4.2 s, so a removal delay shorter than
    // that would cut the burst off visibly.
    p->runAction(Sequence::create(DelayTime::create(5.f), RemoveSelf::create()));
}

void GameScene::TransformTouchToSpecialBubble(int row, int column, int colorCode) {
    using namespace platform;
    const std::string tail = "Motion Streak/motion_tail_b" + std::to_string(colorCode) + ".png";
    const std::string head = "Motion Streak/motion_head_b" + std::to_string(colorCode) + ".png";
    ZentoroMotion* streak =
        ZentoroMotion::create(0.2f, 0.11f * tileWidth_, 0.55f * tileWidth_, Color3B(255, 255, 255), tail, head);
    // Nothing has been added or scheduled yet, so a missing streak just skips the effect.
    if (!streak) return;
    addChild(streak, kStreakZ);

    const Vec2 a = movesCounterPosition();
    const Vec2 b = cellPosition(row, column);
    streak->setPosition(a);
    const Vec2 m = (a + b) / 2;
    Random& r = Random::cosmetic();
    const float angle = (r.next() % 2 == 0) ? float(M_PI) / 2 : -float(M_PI) / 2;
    // Turns the midpoint, taken as a vector from the layer's origin, by a quarter turn to a random
    // side and keeps a fifth of it. For a = (800, 1800) and b = (200, 600), m is (500, 1200); a
    // turn of +90 degrees gives a bend of (-240, 100). The control points become (410, 1600) and
    // (110, 1000), so the whole curve bulges to one side.
    const Vec2 bend = Vec2(m.x * std::cos(angle) - m.y * std::sin(angle), m.x * std::sin(angle) + m.y * std::cos(angle)) * 0.2f;
    BezierConfig path;
    path.controlPoint_1 = (m + a) / 2 + bend;
    path.controlPoint_2 = (m + b) / 2 + bend;
    path.endPosition = b;
    // Between 0.3 s and 0.3 + 99 * 0.002 = 0.498 s, so comets launched together arrive at slightly
    // different times.
    const float duration = 0.3f + float(r.next() % 100) * 0.002f;
    // On arrival the streak is hidden, but its node stays for another 0.5 s before removing
    // itself.
    auto* flight = Sequence::create(EaseSineInOut::create(BezierTo::create(duration, path)), Hide::create(),
                                    DelayTime::create(0.5f), RemoveSelf::create());
    streak->runActionWithFadeOut(ActionSmoother::create(flight, true), 0.2f);
}

// Note 4 has no delay in the notes table, so the banner and its voice start at once.
void GameScene::ShowBubbleWrath(float) { sendInGameNote(4); }

void GameScene::sendInGameNote(int noteId) {
    // Without a notes layer the announcement is dropped silently.
    if (GameNotes::pInstance) GameNotes::pInstance->sendIn(noteId);
}

void GameScene::EndGameWithWin(float) {
    // The score comes from the kernel, so it is read before the kernel is taken out of the scene.
    const int score = currentScore();
    levelEnded_ = true;
    session_->setLastScoreAchieved(score);
    // Removal with cleanup also stops the kernel's running actions and scheduled callbacks, so the
    // board does not play on behind the window.
    removeChildByTag(kKernelTag, true);
    platform::log::print("__ Level won with score %d", score);
    if (showWinWindow_) showWinWindow_();
}

void GameScene::EndGameWithLose() {
    levelEnded_ = true;
    // A loss is recorded as -1, which cannot be confused with a win that scored 0.
    session_->setLastScoreAchieved(-1);
    removeChildByTag(kKernelTag, true);
    platform::log::print("__ Level lost");
    // The window is asked to wait 0.8 s and the voice 1.3 s, so the voice follows half a second
    // after the window.
    if (showLoseWindow_) showLoseWindow_(0.8f);
    SoundManager::getInstance()->playSoundEffect("Sounds/vocals/vocal_oh_no.mp3", 1.3f);
}

void GameScene::onOutOfMoves() {
    // Read once up front, so the same level number decides both the ending and the voice, whatever
    // the window callback does.
    const int level = session_->getActiveLevel();
    platform::log::print("__ Out of moves on level %d", level);
    // The window offers more moves, or loses the level at once on the first levels. A bare scene
    // without the window (tools, kernel tests) keeps the board for the caller to decide.
    if (showOutOfMoveWindow_)
        showOutOfMoveWindow_();
    else if (level < kFirstLevelWithOffer)
        EndGameWithLose();
    // Lower levels skip this voice. There, a scene without the window goes through
    // EndGameWithLose, which plays its own. On level 8 without a window this voice is all that
    // happens.
    if (level >= kFirstLevelWithOffer)
        SoundManager::getInstance()->playSoundEffect("Sounds/vocals/vocal_a_o.mp3", 0.9f);
}

void GameScene::addExtraMoves(int moves) {
    using namespace platform;
    // Works after onOutOfMoves because that path, when it does not end in a loss, leaves the
    // kernel in place and levelEnded_ false, so touches are accepted again with the new moves.
    giveKernelMoves(moves);
    auto* p = makeBurst("ParticleEffects/SparkleParticle.png", 0.03f, 30, 1.f, 1.f, 0.4f, 60, 40, 200, 150);
    if (p) {
        p->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 1));
        p->setStartColorVar(Color4F(0.5f, 0.5f, 0.5f, 0.5f));
        p->setEndColor(Color4F(0, 0, 0, 1));
        p->setBlendAdditive(true);
        p->setPosition(movesCounterPosition());
        addChild(p, kParticleZ);
        p->runAction(Sequence::create(DelayTime::create(5.f), RemoveSelf::create()));
    }
    SoundManager::getInstance()->playSoundEffect("Sounds/magic_bell_2.wav", 0);
}

void GameScene::PlayBackgroundMusic() {
    SoundManager::getInstance()->playBackgroundMusic(musicForLevel(session_->getActiveLevel()), 1, 0.9f);
}

const char* GameScene::musicForLevel(int levelIndex) {
    // The limits are inclusive and tested in rising order: 7 gives the first track, 8 to 19 the
    // second, 20 to 33 the third. Levels 34 to 48 return to the second track and later ones to the
    // first.
    if (levelIndex <= 7) return "Musics/GameMusic1.mp3";
    if (levelIndex <= 19) return "Musics/GameMusic2.mp3";
    if (levelIndex <= 33) return "Musics/GameMusic3.mp3";
    if (levelIndex <= 48) return "Musics/GameMusic2.mp3";
    return "Musics/GameMusic1.mp3";
}

platform::Vec2 GameScene::movesCounterPosition() const {
    Dashboard* dash = kernel_ ? kernel_->getDashboardNode() : nullptr;
    // Without a dashboard the effects use a point 84% across the screen at its top edge, so the
    // comet and the sparkle still have a place to start.
    return dash ? dash->getTouchCounterPosition() : platform::Vec2(0.84f * visibleWidth_, visibleHeight_);
}

platform::Vec2 GameScene::cellPosition(int row, int column) const { return kernel_->getPositionForCell(row, column); }

int GameScene::currentScore() const { return kernel_ ? kernel_->currentScore() : 0; }

void GameScene::giveKernelMoves(int moves) { kernel_->addExtraMoves(moves); }
