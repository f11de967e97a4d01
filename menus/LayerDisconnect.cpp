/*
 * Asks for confirmation and passes a yes on to the main menu. The window is built hidden through
 * create and init and dropped in later by showTheWindow; a released button ends in
 * onButtonReleased, where only the disconnect id has an effect.
 */
#include "menus/LayerDisconnect.h"

#include <string>

#include "menus/LayerMainMenuButtons.h"
#include "ui/GameButton.h"

LayerDisconnect* LayerDisconnect::create(LayerMainMenuButtons* menu) {
    auto* layer = new LayerDisconnect();
    if (!layer->init(menu)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerDisconnect::init(LayerMainMenuButtons* menu) {
    if (!Layer::init()) return false;
    mainMenu_ = menu;
    const platform::Size sc = screen();
    const float W = 0.9f * sc.width, H = 0.4f * sc.height;
    if (!initSmallWindow(W, H)) return false;
    GameButton* disconnect =
        addLabelledButton("buttons/btn_disconnect.png", kDisconnect, 0.21f, 0.27f, "Disconnect", 75, 0.13f, {4, -4}, 6);
    GameButton* no = addLabelledButton("buttons/btn_no.png", kNo, -0.25f, 0.27f, "No", 87, 0, {4, -4}, 5);
    if (!disconnect || !no) return false;
    // One button is fitted by height and the other by width, both against the screen's width: a
    // picture 200 high on a screen 1000 wide gets 0.12 * 1000 / 200 = 0.6.
    disconnect->setScalePersistent(0.12f * sc.width / disconnect->getContentSize().height);
    no->setScalePersistent(0.18f * sc.width / no->getContentSize().width);
    addMessage(std::string("Are you sure you want to disconnect your facebook? ") +
                   "This will stop saving your progress on the servers.",
               "fonts/Lato.ttf", H / 12, 3.5f);
    finishSmallWindow();
    return true;
}

void LayerDisconnect::showTheWindow() { SmallWindow::showTheWindow(kShowDelay); }

void LayerDisconnect::onButtonReleased(int id) {
    // With no menu set, a confirmed disconnect changes nothing.
    if (id == kDisconnect && mainMenu_) mainMenu_->disconnectFacebook();
}
