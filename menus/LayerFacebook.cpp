#include "menus/LayerFacebook.h"

#include "app/GameManager.h"
#include "bridges/SocialManager.h"
#include "platform/core/Log.h"

LayerFacebook* LayerFacebook::pInstance = nullptr;

LayerFacebook* LayerFacebook::create() {
    auto* layer = new LayerFacebook();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerFacebook::init() {
    if (!Layer::init()) return false;
    setVisible(false);
    pInstance = this;
    return true;
}

LayerFacebook::~LayerFacebook() {
    if (pInstance == this) pInstance = nullptr;
}

void LayerFacebook::startSyncing(std::function<void(int)> callback) {
    platform::log::print("__ LayerFacebook::startSyncing");
    callback_ = std::move(callback);
    SocialManager::getInstance()->startSyncing(GameManager::getInstance()->getMainUser());
    // Without a network the sync ends at once with no user: the connection failed.
    platform::log::print("__ LayerFacebook: not connected, the connection is reported as failed");
    if (callback_) {
        // The callback may replace this layer's callback; run a copy.
        auto done = callback_;
        done(kFailed);
    }
}
