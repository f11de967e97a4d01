/*
 * Offers a connection for coins and, on a yes, hands the work to the Facebook window with a
 * callback. Only a successful result replaces the scene with a fresh map, opened at the player's
 * highest level.
 */
#include "menus/LayerAskToConnect.h"

#include <string>

#include "app/GameManager.h"
#include "bridges/SocialManager.h"
#include "menus/LayerFacebook.h"
#include "menus/MainMenuWindows.h"
#include "platform/core/Log.h"
#include "ui/GameButton.h"

LayerAskToConnect* LayerAskToConnect::pInstance = nullptr;

LayerAskToConnect* LayerAskToConnect::create() {
    auto* layer = new LayerAskToConnect();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerAskToConnect::init() {
    if (!Layer::init()) return false;
    const platform::Size sc = screen();
    const float W = 0.9f * sc.width, H = 0.4f * sc.height;
    if (!initSmallWindow(W, H)) return false;
    GameButton* connect = addLabelledButton("buttons/btn_connect.png", kConnect, 0.2f, 0.27f, "Connect", 57, 0, {4, -4}, 0);
    GameButton* no = addLabelledButton("buttons/btn_no.png", kNo, -0.25f, 0.27f, "No", 67, 0, {4, -4}, 5);
    if (!connect || !no) return false;
    // Sized by height here and by width on the next line: on a screen 640 wide, Connect becomes
    // 76.8 high and No 115.2 wide, whatever the size of their pictures.
    connect->setScalePersistent(0.12f * sc.width / connect->getContentSize().height);
    no->setScalePersistent(0.18f * sc.width / no->getContentSize().width);
    addMessage("Connect to Facebook to check your friends' scores and get " +
                   std::to_string(SocialManager::kFirstConnectionCoins) + " coins for free!",
               "fonts/Lato.ttf", 0.09f * H, 2.5f);
    finishSmallWindow();
    pInstance = this;
    return true;
}

LayerAskToConnect::~LayerAskToConnect() {
    // A newer window may have taken the pointer already; clearing it without the test would hide
    // that one.
    if (pInstance == this) pInstance = nullptr;
}

void LayerAskToConnect::onButtonReleased(int id) {
    // Buttons other than Connect need nothing here, and a player who is already connected starts
    // no second sync.
    if (id != kConnect || GameManager::getInstance()->getIsGameSocial()) return;
    LayerFacebook* facebook = facebook_ ? facebook_ : LayerFacebook::pInstance;
    if (facebook) facebook->startSyncing([this](int state) { onFacebookDone(state); });
}

void LayerAskToConnect::onFacebookDone(int state) {
    platform::log::print("____  LayerAskToConnect::onFacebookDone  state=%d", state);
    if (state != 2) return;
    GameManager* gm = GameManager::getInstance();
    // The map must be running before it is moved to a level. From here on only locals are used,
    // not members of this window, whose scene is being replaced.
    gm->runScene(GameManager::kSceneMap);
    const Player* me = gm->getMainUser();
    showMapAtLevel(me ? me->getMaxLevelReached() : 0);
}
