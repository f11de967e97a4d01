/*
 * Fills a notice window with the out-of-coins message and publishes it through a static pointer
 * once it is built.
 */
#include "menus/LayerNoMoreCoins.h"

LayerNoMoreCoins* LayerNoMoreCoins::pInstance = nullptr;

LayerNoMoreCoins* LayerNoMoreCoins::create() {
    auto* layer = new LayerNoMoreCoins();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerNoMoreCoins::init() {
    if (!Layer::init()) return false;
    if (!initNotice(0.8f, 0.5f, 0, "You ran out of coins! ", 1.f / 6, 0.33f)) return false;
    pInstance = this;
    return true;
}

LayerNoMoreCoins::~LayerNoMoreCoins() {
    // A newer notice may have taken the pointer, so only its current holder clears it.
    if (pInstance == this) pInstance = nullptr;
}
