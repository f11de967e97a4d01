/*
 * Asks for a rating in return for coins. The reward is booked and saved first, and then the
 * request goes to the social bridge; it is paid on the button press, not on proof of a review.
 */
#include "menus/LayerAskToRate.h"

#include <string>

#include "app/GameManager.h"
#include "bridges/SocialManager.h"
#include "platform/core/Log.h"
#include "ui/GameButton.h"

LayerAskToRate* LayerAskToRate::pInstance = nullptr;

LayerAskToRate* LayerAskToRate::create() {
    auto* layer = new LayerAskToRate();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerAskToRate::init() {
    if (!Layer::init()) return false;
    const platform::Size sc = screen();
    const float W = 0.9f * sc.width, H = 0.4f * sc.height;
    if (!initSmallWindow(W, H)) return false;
    GameButton* rate = addLabelledButton("buttons/btn_rate.png", kRate, 0.2f, 0.27f, "Rate 5-star", 74, -0.11f, {3, -3}, 2);
    GameButton* no = addLabelledButton("buttons/btn_no.png", kNo, -0.25f, 0.27f, "No", 87, 0, {4, -4}, 5);
    if (!rate || !no) return false;
    // On a screen 640 wide, Rate becomes 96 high and No 144 wide.
    rate->setScalePersistent(0.15f * sc.width / rate->getContentSize().height);
    no->setScalePersistent(0.225f * sc.width / no->getContentSize().width);
    // The amount shown comes from the same constant that rateTheGame pays, so text and reward stay
    // equal.
    addMessage("Give Fizzlemoor a 5-star review and get " + std::to_string(kRatingCoins) + " coins for free!",
               "fonts/Lato.ttf", H / 10, 3.5f);
    finishSmallWindow();
    pInstance = this;
    return true;
}

LayerAskToRate::~LayerAskToRate() {
    if (pInstance == this) pInstance = nullptr;
}

void LayerAskToRate::rateTheGame() {
    GameManager* gm = GameManager::getInstance();
    // Without a main user nothing is paid or saved, but the rating request below still goes out.
    if (Player* me = gm->getMainUser()) {
        // The coins come with the first rating only, and are kept before the store page opens.
        if (!me->hasRated) me->earnedCoins += kRatingCoins;
        me->hasRated = true;
        gm->saveData();
    }
    platform::log::print("__ LayerAskToRate: rating the game");
    SocialManager::getInstance()->requestRatingTheApp();
}

void LayerAskToRate::onButtonReleased(int id) {
    if (id == kRate) rateTheGame();
}
