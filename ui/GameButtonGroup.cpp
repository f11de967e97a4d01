/*
 * Turns the touch phases of one finger into a press, a cancel or a click: the began phase stores
 * the button it hit, and later phases test that button alone until a release, a slide off or
 * reset() clears it.
 */
#include "ui/GameButtonGroup.h"

#include "platform/core/EventDispatcher.h"
#include "ui/GameButton.h"

GameButtonGroup::~GameButtonGroup() {
    for (GameButton* b : buttons_) b->release();
}

void GameButtonGroup::addButton(GameButton* button) {
    if (!button) return;
    button->retain();
    buttons_.push_back(button);
}

void GameButtonGroup::reset() {
    pressed_ = nullptr;
    for (GameButton* b : buttons_) b->stayUp();
}

void GameButtonGroup::cancelClicked() {
    if (!pressed_) return;
    pressed_->goUp();
    pressed_ = nullptr;
}

int GameButtonGroup::handleTouch(platform::Touch* touch, platform::Event*, int phase) {
    if (!touch || touch->getId() != 0 || !active_) return -1;
    switch (phase) {
    case 0:
        pressed_ = nullptr;
        for (GameButton* b : buttons_) {
            if (b->getActive() && b->isTouchOnButton(touch)) {
                pressed_ = b;
                b->goDown();
                return b->getClickableID();
            }
        }
        return -1;
    case 1:
        if (pressed_ && !pressed_->isTouchOnButton(touch)) cancelClicked();
        return -1;
    case 2: {
        if (!pressed_) return -1;
        GameButton* b = pressed_;
        pressed_ = nullptr;
        // The button is tested again: one turned inactive while held still springs back below but
        // yields -1 instead of its id.
        const int id = b->getActive() && b->isTouchOnButton(touch) ? b->getClickableID() : -1;
        b->goUp();
        return id;
    }
    default:
        return -1;
    }
}
