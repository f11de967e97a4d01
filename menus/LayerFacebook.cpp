/*
 * Runs one connection attempt at a time as a small state machine: connecting, then success or
 * failure, with Retry leading back to connecting. startSyncing passes the optional sign-in gate,
 * startSyncingSignedIn stores the callback, and retryConnection starts the sync together with a
 * repeating check. checkIfLoadIsDone reads the social bridge's state and ends in onSuccess or
 * onError. All pictures, labels and buttons are built once in init; the states only show, hide and
 * animate them.
 */
#include "menus/LayerFacebook.h"

#include "app/GameManager.h"
#include "bridges/SocialManager.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Log.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"

using namespace platform;

LayerFacebook* LayerFacebook::pInstance = nullptr;

namespace {
const char* const kPlainArcs[3] = {"window/radar/radar_sig1.png", "window/radar/radar_sig2.png",
                                   "window/radar/radar_sig3.png"};
const char* const kGreenArcs[3] = {"window/radar/radar_sig1_g.png", "window/radar/radar_sig2_g.png",
                                   "window/radar/radar_sig3_g.png"};
const char* const kCheckKey = "fb_check";
// One gate serves all windows. It is built on first use, so it can be set before a window exists,
// and an empty gate means that connecting starts at once.
LayerFacebook::SignInGate& signInGate() {
    static LayerFacebook::SignInGate gate;
    return gate;
}
} // namespace

void LayerFacebook::setSignInGate(SignInGate gate) { signInGate() = std::move(gate); }

ActionInterval* actionSignalGenerator(float a, float b, float c) {
    return RepeatForever::create(Sequence::create(DelayTime::create(a / 2), FadeOut::create(0.25f),
                                                  DelayTime::create(b / 2), FadeIn::create(0.25f),
                                                  DelayTime::create(c / 2)));
}

LayerFacebook* LayerFacebook::create() {
    auto* layer = new LayerFacebook();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// A and B are the width and height of the radar body. The header is 3 * A wide, so x = 1.5 * A is
// its middle. A missing picture gives null, which makes init fail.
Node* LayerFacebook::makeRadar(const char* const arcs[3], bool blinking, float A, float B) {
    Node* radar = Node::create();
    radar->setCascadeOpacityEnabled(true);
    Sprite* body = Sprite::create("window/radar/radar_body.png");
    if (!body) return nullptr;
    body->setPosition(1.5f * A, 0);
    radar->addChild(body);
    const float k[3] = {0.3f, 0.4f, 0.52f};
    // The green arcs blink one after the other: a wave of 1.25 s outwards.
    const float waves[3][3] = {{0, 0.25f, 1.25f}, {0.5f, 0.25f, 0.75f}, {1, 0.25f, 0.25f}};
    for (int i = 0; i < 3; ++i) {
        Sprite* arc = Sprite::create(arcs[i]);
        if (!arc) return nullptr;
        // The arcs climb a diagonal from the body: with B = 100 they stand 30, 40 and 52 units to
        // the right and equally far up.
        arc->setPosition(1.5f * A + k[i] * B, k[i] * B);
        radar->addChild(arc, 1);
        // The green arc lies exactly over the plain one, so fading it out uncovers the plain arc
        // instead of leaving a gap.
        if (blinking) {
            Sprite* green = Sprite::create(kGreenArcs[i]);
            if (!green) return nullptr;
            green->setPosition(arc->getPosition());
            radar->addChild(green, 2);
            // The rows must add up to the same length or the arcs drift out of step. The first
            // gives 0 + 0.25 + 0.125 + 0.25 + 0.625 = 1.25 s, and the other two also reach 1.25 s,
            // with their fades starting 0.25 s and 0.5 s later.
            green->runAction(actionSignalGenerator(waves[i][0], waves[i][1], waves[i][2]));
        }
    }
    return radar;
}

bool LayerFacebook::init() {
    if (!Layer::init()) return false;
    const Size sc = screen();
    const float side = 0.75f * sc.width;
    if (!initWindow("window/box_corner_top_left_3d_blue.png", Size(80, 80), Size(sc.width / 16, sc.width / 16),
                    Size(side, side), (sc.height - side) / 2))
        return false;
    // The back key is locked while a connection runs; onSuccess and onError unlock it.
    getWindow()->setBackKeyCloses(false);

    // This sprite only serves to measure the radar body and is not added to a parent.
    Sprite* probe = Sprite::create("window/radar/radar_body.png");
    if (!probe) return false;
    const float A = probe->getContentSize().width, B = probe->getContentSize().height;
    Node* header = Node::create();
    header->setContentSize(Size(3 * A, B));
    searchingRadar = makeRadar(kPlainArcs, true, A, B);
    successRadar = makeRadar(kGreenArcs, false, A, B);
    failureRadar = makeRadar(kPlainArcs, false, A, B);
    if (!searchingRadar || !successRadar || !failureRadar) return false;
    // The three radars lie on the same spot, and the states choose between them by visibility.
    header->addChild(searchingRadar, 10);
    header->addChild(successRadar, 5);
    header->addChild(failureRadar, 1);

    refreshIcon = Sprite::create("window/refresh.png");
    if (!refreshIcon) return false;
    refreshIcon->setScale(1.5f);
    refreshIcon->setPosition(1.5f * A, -1.3f * B);
    refreshIcon->runAction(RepeatForever::create(RotateBy::create(0.8f, 90)));
    header->addChild(refreshIcon, 10);

    // Dark text reads on the light window; a long text is scaled down to the window's inner width.
    const float room = 0.85f * (side - 2 * sc.width / 16);
    // The inner width is the side less a border of 1/16 screen width at each edge, times 0.85: on
    // a screen 1000 wide, (750 - 125) * 0.85 = 531. A text 700 wide is then scaled to about 0.76.
    // The three labels share one place, so one at a time should show.
    auto label = [&](const char* text) {
        Label* l = Label::createWithTTF(text, "fonts/ubuntu_r.ttf", 60);
        l->setTextColor(Color4B(20, 50, 110, 255));
        if (l->getContentSize().width > room) l->setScale(room / l->getContentSize().width);
        l->setAnchorPoint({0.5f, 0});
        l->setPosition(1.5f * A, -0.85f * B);
        header->addChild(l, 10);
        return l;
    };
    successLabel = label("Connection Successful!");
    failureLabel = label("Connection failed...");
    connectingLabel = label("Connecting...");

    Node* scroll = Node::create();
    scroll->setContentSize(Size(5, 5));
    // The header must be in the window before the icon's place is converted below, because the
    // conversion goes through the header's parents.
    addContent(header, scroll);

    // The header is laid out at the top of the window; the buttons stand where the refresh icon turns.
    const Vec2 iconInWindow = getWindow()->convertToNodeSpace(header->convertToWorldSpace(refreshIcon->getPosition()));
    closeButton = addCloseButton(kClose);
    okButton = addButton("buttons/btn_ok.png", kOk, iconInWindow);
    retryButton = addButton("buttons/btn_retry.png", kRetry, iconInWindow);
    if (!closeButton || !okButton || !retryButton) return false;
    okButton->AddTextToGameButton("OK ", 70, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    okButton->setTextOutline(Color4B(0, 0, 0, 255), 5);
    // 3 * A is the header's width, so OK takes 30% of it and Retry below takes 40%.
    okButton->setScalePersistent(0.3f * 3 * A / okButton->getContentSize().width);
    retryButton->AddTextToGameButton("Retry!", 60, "fonts/Playball.ttf", {0.5f, 0.5f}, {0, 0}, {4, -4});
    retryButton->setTextOutline(Color4B(0, 0, 0, 255), 3);
    retryButton->setScalePersistent(0.4f * 3 * A / retryButton->getContentSize().width);
    finishButtons();
    for (GameButton* b : {closeButton, okButton, retryButton}) {
        b->setVisible(false);
        b->setActive(false);
    }
    successLabel->setVisible(false);
    failureLabel->setVisible(false);
    // The instance is published only after the whole window has been built, so a failed init never
    // leaves a pointer to a half-made one.
    pInstance = this;
    return true;
}

LayerFacebook::~LayerFacebook() {
    // A newer window may have taken over the pointer, and that one must stay reachable.
    if (pInstance == this) pInstance = nullptr;
}

GameButton* LayerFacebook::getButton(int id) const {
    return id == kClose ? closeButton : id == kOk ? okButton : id == kRetry ? retryButton : nullptr;
}

// Works on scale and visibility and leaves opacity alone. The node ends at scale 0.01, so showing
// it again takes both setVisible and a scale action.
ActionInterval* LayerFacebook::fadeOutInvisible(float dt) {
    return Sequence::create(EaseBounceIn::create(ScaleTo::create(dt, 0.01f)), Hide::create());
}

void LayerFacebook::bounceIn(GameButton* button) {
    // An unfinished shrink ends in Hide and would make the button vanish again after the bounce,
    // so it is stopped first.
    button->stopAllActions();
    button->setVisible(true);
    button->setActive(true);
    button->setScale(0.01f);
    button->runAction(EaseBounceOut::create(ScaleTo::create(0.5f, button->getScalePersistent())));
}

void LayerFacebook::shrinkAway(GameButton* button) {
    // The button is switched off at once, though it remains in sight for the half second of
    // shrinking. A hidden one needs no animation.
    button->setActive(false);
    if (!button->isVisible()) return;
    button->stopAllActions();
    button->runAction(fadeOutInvisible(0.5f));
}

// Fading out lowers the opacity and leaves the visible flag set. The shown label still needs
// setVisible, since the success and failure labels start hidden. Stopping old actions keeps an
// unfinished fade from working against the new one.
void LayerFacebook::showOnlyLabel(Label* shown) {
    for (Label* l : {connectingLabel, successLabel, failureLabel}) {
        l->stopAllActions();
        if (l == shown) {
            l->setVisible(true);
            l->runAction(FadeIn::create(0.5f));
        } else {
            l->runAction(FadeOut::create(0.5f));
        }
    }
}

void LayerFacebook::startSyncing(std::function<void(int)> callback) {
    if (signInGate()) {
        // The window stays alive until the sign-in window is done with it.
        RefPtr<LayerFacebook> self(this);
        // The callback is copied into the closure, so it is still intact for the direct call below
        // when the gate declines.
        auto proceed = [self, callback] { self->startSyncingSignedIn(callback); };
        if (signInGate()(*this, proceed)) return;
    }
    startSyncingSignedIn(std::move(callback));
}

void LayerFacebook::startSyncingSignedIn(std::function<void(int)> callback) {
    // The buttons are hidden outright before retryConnection runs. Its shrinkAway then only
    // switches them off, and no leftover button is seen shrinking as the window comes in.
    for (GameButton* b : {closeButton, okButton, retryButton}) {
        b->setVisible(false);
        b->setActive(false);
    }
    successLabel->setVisible(false);
    failureLabel->setVisible(false);
    callback_ = std::move(callback);
    retryConnection();
    showWindow();
    log::print("__ LayerFacebook::startSyncing");
}

// Serves both the first attempt and the Retry button. The counter returns to zero and the old
// check is removed by its key before a new one is scheduled, so two timers never count at once.
void LayerFacebook::retryConnection() {
    getWindow()->setBackKeyCloses(false);
    checks = 0;
    for (GameButton* b : {closeButton, okButton, retryButton}) shrinkAway(b);
    refreshIcon->setVisible(true);
    refreshIcon->setScale(0.01f);
    // The scaling runs beside the endless rotation started in init; stopping all of the icon's
    // actions here would end that rotation too.
    refreshIcon->runAction(EaseBounceOut::create(ScaleTo::create(0.5f, 1.5f)));
    showOnlyLabel(connectingLabel);
    searchingRadar->setVisible(true);
    successRadar->setVisible(false);
    failureRadar->setVisible(false);
    unschedule(kCheckKey);
    SocialManager::getInstance()->startSyncing(GameManager::getInstance()->getMainUser());
    schedule([this](float dt) { checkIfLoadIsDone(dt); }, kCheckInterval, kCheckKey);
}

void LayerFacebook::checkIfLoadIsDone(float dt) {
    ++checks;
    GameManager* gm = GameManager::getInstance();
    const Player* me = gm->getMainUser();
    log::print("__ LayerFacebook::checkIfLoadisdone ID=%s", me ? me->getID().c_str() : "");
    SocialManager* social = SocialManager::getInstance();
    const int state = social->getSyncState();
    // Checks 1 to 7 may find the sync still running and wait. The eighth comes about 8 * 1.5 = 12
    // s after the start and ends in onError whatever the state is.
    if (state == SocialManager::kSyncRunning && checks <= kMaxWaitingChecks) {
        log::print("__ Social is getting updated dt=%.2f", dt);
        return;
    }
    // Polling stops before the result is handled; Retry schedules it afresh.
    unschedule(kCheckKey);
    if (state == SocialManager::kSyncNoUser || checks > kMaxWaitingChecks) {
        log::print("__ Social connection threw an error dt=%.2f", dt);
        onError();
        return;
    }
    log::print("__ Social connection is successful dt=%.2f", dt);
    // The players are updated and saved before onSuccess, so the callback already finds the new
    // data in place.
    gm->updatePlayersInfo(social->getUser(), social->getFriends());
    gm->setIsGameSocial(true);
    gm->saveData();
    onSuccess();
}

void LayerFacebook::onSuccess() {
    getWindow()->setBackKeyCloses(true);
    log::print("__ LayerFacebook::onSuccess");
    if (callback_) {
        // A copy is called because the callback may start another sync on this window, which
        // replaces callback_ while it runs. The stored one is kept, since OK reports through it
        // later.
        auto done = callback_;
        done(kConnected);
    }
    bounceIn(closeButton);
    bounceIn(okButton);
    shrinkAway(retryButton);
    refreshIcon->runAction(fadeOutInvisible(0.5f));
    showOnlyLabel(successLabel);
    successRadar->setVisible(true);
    searchingRadar->setVisible(false);
    failureRadar->setVisible(false);
}

void LayerFacebook::onError() {
    getWindow()->setBackKeyCloses(true);
    log::print("__ LayerFacebook::onError");
    // The callback can hear more than one result: kFailed now, and kConnected after a Retry that
    // works.
    if (callback_) {
        auto done = callback_;
        done(kFailed);
    }
    bounceIn(closeButton);
    bounceIn(retryButton);
    shrinkAway(okButton);
    refreshIcon->runAction(fadeOutInvisible(0.5f));
    showOnlyLabel(failureLabel);
    failureRadar->setVisible(true);
    searchingRadar->setVisible(false);
    successRadar->setVisible(false);
}

void LayerFacebook::disappearTheWindow(float) { closeWindow(); }

void LayerFacebook::onButtonReleased(int id) {
    switch (id) {
    case kClose:
        // Closing tells the callback nothing. Both ways out share one timer key and wait 0.1 s
        // before the window leaves.
        scheduleOnce([this](float dt) { disappearTheWindow(dt); }, 0.1f, "fb_leave");
        break;
    case kRetry: retryConnection(); break;
    case kOk:
        if (callback_) {
            auto done = callback_;
            done(kConfirmed);
        }
        scheduleOnce([this](float dt) { disappearTheWindow(dt); }, 0.1f, "fb_leave");
        break;
    default: break;
    }
}
