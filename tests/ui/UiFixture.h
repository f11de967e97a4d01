#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../gamescene/SceneFixture.h"
#include "platform/core/EventDispatcher.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"

// Input through the real dispatcher, as the windowed and headless runners deliver it.
struct Finger {
    static platform::EventDispatcher* dispatcher() { return platform::Director::getInstance()->getEventDispatcher(); }
    static void down(float x, float y, int id = 0) { dispatcher()->touchBegan(id, {x, y}); }
    static void move(float x, float y, int id = 0) { dispatcher()->touchMoved(id, {x, y}); }
    static void up(float x, float y, int id = 0) { dispatcher()->touchEnded(id, {x, y}); }
    static void tap(float x, float y, int id = 0) {
        down(x, y, id);
        up(x, y, id);
    }
    static void backKey() { dispatcher()->keyReleased(platform::KeyCode::Back); }
};

// A layer that owns a button group and passes its touches to it, recording every released id.
class GroupOwner : public platform::Layer {
public:
    static GroupOwner* create() {
        auto* o = new GroupOwner();
        o->init();
        o->autorelease();
        return o;
    }
    bool init() override {
        Layer::init();
        auto* l = platform::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](platform::Touch* t, platform::Event* e) {
            began.push_back(group.handleTouch(t, e, 0));
            return true;
        };
        l->onTouchMoved = [this](platform::Touch* t, platform::Event* e) { group.handleTouch(t, e, 1); };
        l->onTouchEnded = [this](platform::Touch* t, platform::Event* e) { released.push_back(group.handleTouch(t, e, 2)); };
        platform::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
        return true;
    }
    // A button of the ok picture at a point, scaled to a width, added to this layer and the group.
    GameButton* add(int id, platform::Vec2 at, float width = 180, bool idle = true) {
        GameButton* b = GameButton::create("buttons/btn_ok.png", id, idle);
        b->fitWidth(width);
        b->setPosition(at);
        addChild(b);
        group.addButton(b);
        return b;
    }
    GameButtonGroup group;
    std::vector<int> began;
    std::vector<int> released;
};

// A scene test with helpers for the window toolkit.
struct UiTest : SceneTest {
    // Lets actions settle.
    static void settle(float seconds = 1.f) { advance(seconds); }
};
