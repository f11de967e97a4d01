/*
 * Fills a notice window with the message for players who have run out of levels, and publishes it
 * once it is built.
 */
#include "menus/LayerNoMoreLevel.h"

LayerNoMoreLevel* LayerNoMoreLevel::pInstance = nullptr;

LayerNoMoreLevel* LayerNoMoreLevel::create() {
    auto* layer = new LayerNoMoreLevel();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerNoMoreLevel::init() {
    if (!Layer::init()) return false;
    // The level number is fixed text, so it has to be changed by hand when levels are added.
    const std::string message = std::string("Wow! You are ahead of us! We have not made level ") + "63" +
                                " yet! We are making it right now! Please let us know on" +
                                " 'Fizzlemoor' Facebook page that " +
                                "you have reached this level and we will work even harder to update the levels faster!";
    if (!initNotice(0.9f, 0, 0.4f, message, 1.f / 14, 0.22f)) return false;
    // Set last, so a failed notice never replaces a working one.
    pInstance = this;
    return true;
}

LayerNoMoreLevel::~LayerNoMoreLevel() {
    if (pInstance == this) pInstance = nullptr;
}
