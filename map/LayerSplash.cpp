/*
 * Shows the launch picture and runs the loading as a queue of small functions, one per scheduler
 * tick, so the bar can be redrawn between them. After the layer is set up, a delayed callback
 * fills the queue and starts the ticking. Once the queue is used up, control goes either through
 * the social overlay's sync or straight on to the shared ending, which restores the sound effects'
 * mute and asks for the main menu. The loading and done flags keep the start and the ending from
 * running twice.
 */
#include "map/LayerSplash.h"

#include <algorithm>
#include <cstdio>

#include "app/GameManager.h"
#include "bridges/SoundManager.h"
#include "map/SplashWarmUp.h"
#include "menus/LayerFacebook.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"
#include "platform/nodes/DrawNode.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/SpriteFrame.h"

using namespace platform;

namespace {

// Size of the progress bar as fractions of the screen width.
constexpr float kBarWidth = 0.6f;
constexpr float kBarHeight = 0.03f;

} // namespace

LayerSplash* LayerSplash::create(LayerFacebook* facebook) {
    auto* layer = new LayerSplash();
    if (layer->init(facebook)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The listener was retained in init, so it is still valid here and that reference has to be given
// back. It stays null if init failed before creating it.
LayerSplash::~LayerSplash() {
    if (listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        listener->release();
    }
}

bool LayerSplash::init(LayerFacebook* socialOverlay) {
    if (!Layer::init()) return false;
    facebook = socialOverlay;
    const Size vs = GameManager::getInstance()->getVisibleSize();
    const Vec2 centre(vs.width / 2, vs.height / 2);

    if (Sprite* bg = Sprite::create("splash/splash_bg.png")) {
        bg->setPosition(centre);
        bg->setScale(vs.width / bg->getContentSize().width, vs.height / bg->getContentSize().height);
        addChild(bg, 0);
    }
    // Without a logo picture the label hangs from the screen centre. The logo stands on the centre
    // line, so its lower edge gives the label's top.
    float logoBottom = centre.y;
    if (Sprite* logo = Sprite::create("splash/logo.png")) {
        logo->setAnchorPoint({0.5f, 0});
        logo->setPosition(centre);
        logo->setScale(0.8f * vs.width / logo->getContentSize().width);
        addChild(logo, 10);
        logoBottom = logo->getBoundingBox().getMinY();
    }
    loadingLabel = Label::createWithSystemFont("Loading ...", "fonts/ubuntu_r.ttf", 0.08f * vs.width);
    loadingLabel->setAnchorPoint({0.5f, 1});
    loadingLabel->setPosition(vs.width / 2, logoBottom);
    loadingLabel->setTextColor(Color4B(255, 255, 255, 255));
    // The outline is 0.002 of the screen width cut to a whole number: 2 at a width of 1000, 0
    // below 500.
    loadingLabel->enableOutline(Color4B(255, 255, 255, 255), int(0.08f * vs.width * 0.025f));
    loadingLabel->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4), 0);
    addChild(loadingLabel, 20);

    // The progress bar sits under the label and shows once loading has started.
    progressBar = DrawNode::create();
    progressBar->setPosition(vs.width / 2, loadingLabel->getBoundingBox().getMinY() - 0.04f * vs.width);
    progressBar->setVisible(false);
    addChild(progressBar, 20);

    scheduleOnce([this](float dt) { startLoading(dt); }, kLoadingDelay, "startLoading");

    listener = EventListenerTouchOneByOne::create();
    listener->retain();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, which is what makes the swallowing take effect for the
    // layers below.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchMoved = [](Touch*, Event*) {};
    listener->onTouchEnded = [](Touch*, Event*) {};
    listener->onTouchCancelled = [](Touch*, Event*) {};
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void LayerSplash::listLoadingWork() {
    work.clear();
    work.push_back([] { GameManager::getInstance()->loadLocalData(); });
    // The warm-up makes no sound; the user's setting is put back when loading ends.
    work.push_back([this] {
        // The setting is read when this piece runs, after the local data piece, not when the list
        // is built.
        SoundManager* sound = SoundManager::getInstance();
        effectsWereMuted = sound->soundFXMuted;
        sound->muteSoundFX(true);
    });
    work.push_back([] {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        frames->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist", "SpriteSheets/GameSceneObjects.png");
        frames->addSpriteFramesWithFile("SpriteSheets/MascotFish.plist", "SpriteSheets/MascotFish.png");
    });
    for (std::function<void()>& piece : splashWarmUpWork(this)) work.push_back(std::move(piece));
}

void LayerSplash::startLoading(float) {
    // A second call during or after loading must not rebuild the queue, as that would reset
    // workDone and save the muted state as the user's setting.
    if (loading || done) return;
    loading = true;
    listLoadingWork();
    workDone = 0;
    progressBar->setVisible(true);
    drawProgress();
    schedule([this](float dt) { loadNextPiece(dt); }, "loadNextPiece");
}

void LayerSplash::loadNextPiece(float) {
    if (workDone < work.size()) {
        // The index moves on before the piece runs. The tick after the last piece finds nothing
        // left and ends the loading, so N pieces take N + 1 ticks.
        work[workDone++]();
        drawProgress();
        return;
    }
    // Ticking stops first, otherwise the next tick would start another sync while this one is
    // pending.
    unschedule("loadNextPiece");
    // Without a social connection the loading ends here; with one, the overlay syncs first.
    if (GameManager::getInstance()->getIsGameSocial() && facebook) {
        facebook->setVisible(false);
        facebook->startSyncing([this](int state) { onFacebookDone(state); });
        return;
    }
    onFacebookDone(-1);
}

float LayerSplash::getProgress() const {
    if (done) return 1;
    // Guards the division before the list is filled. With 3 of 12 pieces run the result is 0.25.
    if (work.empty()) return 0;
    return float(workDone) / float(work.size());
}

void LayerSplash::drawProgress() {
    const float w = GameManager::getInstance()->getVisibleSize().width;
    const float bw = kBarWidth * w, bh = kBarHeight * w;
    progressBar->clear();
    progressBar->drawSolidRect(Vec2(-bw / 2 - 3, -bh / 2 - 3), Vec2(bw / 2 + 3, bh / 2 + 3), Color4F(0.1f, 0.15f, 0.3f, 0.75f));
    // The bar is drawn around the node's origin and grows from its left end: at a screen width of
    // 1000 it spans -300 to 300, and half progress fills -300 to 0.
    progressBar->drawSolidRect(Vec2(-bw / 2, -bh / 2), Vec2(-bw / 2 + bw * getProgress(), bh / 2),
                               Color4F(1.f, 0.85f, 0.3f, 1.f));
}

void LayerSplash::onFacebookDone(int state) {
    // Only the first result counts, so the mute is restored and the menu requested once.
    if (done) return;
    done = true;
    loading = false;
    log::print("____  LayerSplash::onFacebookDone  state=%d", state);
    SoundManager::getInstance()->muteSoundFX(effectsWereMuted);
    if (state == 1) {
        log::print("__ social connection is successfully done ");
        unscheduleAllCallbacks();
    } else if (state == -1) {
        log::print("__ social connection threw an error ");
    }
    // With done set, getProgress returns 1 and the bar is drawn full.
    drawProgress();
    GameManager::getInstance()->runScene(GameManager::kSceneMainMenu);
}
