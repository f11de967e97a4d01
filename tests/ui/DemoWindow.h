#pragma once

#include <vector>

#include "UiFixture.h"
#include "ui/GameWindow.h"
#include "ui/WindowContent.h"
#include "ui/WindowLayer.h"

// A window as the game builds them: 0.9 x 0.5 of the screen, centred, a close button (1), an action
// button on the frame (2), and a tall scrolling content with a button near its top (3) and one
// that straddles the viewport's bottom edge (5). It records what its buttons and the back key did.
class DemoWindow : public WindowLayer {
public:
    static DemoWindow* create(bool secondStaysOpen = false) {
        auto* d = new DemoWindow();
        d->secondStaysOpen_ = secondStaysOpen;
        if (!d->init()) {
            d->release();
            return nullptr;
        }
        d->autorelease();
        return d;
    }
    bool init() override {
        if (!Layer::init()) return false;
        const platform::Size s = screen();
        const platform::Size size(0.9f * s.width, 0.5f * s.height);
        if (!initWindow("window/box_corner_top_left_3d_khaki.png", {130, 130}, {s.width / 32, s.width / 32}, size,
                        (s.height - size.height) / 2))
            return false;
        addCloseButton();
        action = addButton("buttons/btn_ok.png", 2, {-100, 60});
        action->fitWidth(120);
        auto* header = platform::Node::create();
        header->setContentSize({400, 50});
        auto* scroll = platform::Node::create();
        scroll->setContentSize({400, 1000});
        inside = GameButton::create("buttons/btn_ok.png", 3);
        inside->fitWidth(150);
        inside->setPosition(200, 950);
        scroll->addChild(inside);
        straddling = GameButton::create("buttons/btn_ok.png", 5);
        straddling->fitWidth(150);
        straddling->setPosition(200, 644.8f);
        scroll->addChild(straddling);
        content = addContent(header, scroll);
        getButtonGroup().addButton(inside);
        getButtonGroup().addButton(straddling);
        finishButtons();
        return true;
    }
    bool staysOpenFor(int id) const override { return secondStaysOpen_ && id == 2; }
    void onButtonReleased(int id) override {
        actions.push_back(id);
        shownWhenActing.push_back(isWindowShown());
    }
    void onBackKeyClosed() override { ++backKeyCloses; }

    GameButton* action = nullptr;
    GameButton* inside = nullptr;
    GameButton* straddling = nullptr;
    WindowContent* content = nullptr;
    std::vector<int> actions;
    std::vector<bool> shownWhenActing;
    int backKeyCloses = 0;

private:
    bool secondStaysOpen_ = false;
};
