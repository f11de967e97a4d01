#pragma once

#include <string>

#include "../menus/MenusFixture.h"
#include "FakeSocialHost.h"
#include "bridges/SocialManager.h"
#include "map/LayerMapWorld.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "platform/nodes/TextureCache.h"
#include "ui/GameButton.h"
#include "ui/GameButtonGroup.h"
#include "ui/GameWindow.h"
#include "ui/WindowLayer.h"

// The game's real scenes on the virtual clock with a host activity that answers the social
// bridge: a fresh main user, the network's account "471108" and its friends.
class SocialWindowsTest : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        SocialManager::getInstance()->resetForTests();
        host.install();
        gm->loadLocalData();
        me = gm->getMainUser();
        platform::log::startCapture();
    }
    void TearDown() override {
        platform::log::stopCapture();
        host.uninstall();
        MenusTest::TearDown();
    }

    // A tap of the first finger on the centre of a button, which must be shown and on screen.
    void tap(GameButton* button) {
        ASSERT_NE(button, nullptr);
        const platform::Vec2 p = button->convertToWorldSpace(platform::Vec2(0, 0));
        const platform::Size vs = platform::Director::getInstance()->getVisibleSize();
        ASSERT_TRUE(p.x > 0 && p.y > 0 && p.x < vs.width && p.y < vs.height) << "button off screen";
        platform::EventDispatcher* input = platform::Director::getInstance()->getEventDispatcher();
        input->touchBegan(0, p);
        runFrames(1);
        input->touchEnded(0, p);
        runFrames(1);
    }
    // Drags a window's content up by a long way and lets it settle at the end of its list.
    void scrollToTheEnd(WindowLayer* layer) {
        const float midY = layer->getWindow()->getRestingY() + 0.5f * layer->getWindow()->getWindowSize().height;
        platform::EventDispatcher* input = platform::Director::getInstance()->getEventDispatcher();
        const float x = layer->getWindow()->convertToWorldSpace(platform::Vec2(0, 0)).x - 0.3f * layer->getWindow()->getWindowSize().width;
        input->touchBegan(0, {x, midY - 250});
        for (int i = 1; i <= 20; ++i) {
            input->touchMoved(0, {x, midY - 250 + 30.f * float(i)});
            runFrames(1);
        }
        input->touchEnded(0, {x, midY + 350});
        runSeconds(3);
    }
    // The button of a window with a clickable id, or null.
    static GameButton* buttonOf(WindowLayer* layer, int id) {
        for (GameButton* b : layer->getButtonGroup().getButtons())
            if (b->getClickableID() == id) return b;
        return nullptr;
    }
    // True when a window is shown and has dropped onto the screen (a delayed one waits above it).
    static bool dropped(WindowLayer* layer) {
        if (!layer || !layer->isWindowShown()) return false;
        return layer->getWindow()->getPositionY() < layer->getWindow()->getScreenSize().height - 1;
    }
    // Builds a scene and lets its fade finish.
    void openScene(int id) {
        gm->runScene(id);
        runSeconds(1.2);
    }
    // The level map with the main user at a level.
    LayerMapWorld* openMap(int unlocked) {
        me->setMaxLevelReached(unlocked);
        openScene(GameManager::kSceneMap);
        return gm->getMapWorld();
    }
    // Marks the game connected to the network's account, as a finished sync leaves it.
    void connectNow() {
        me->setID(host.account.id);
        me->setPlayerName(host.account.firstName, host.account.lastName);
        gm->setIsGameSocial(true);
    }
    // True when some label under a node shows a text.
    static bool showsText(platform::Node* node, const std::string& text) {
        if (!node) return false;
        if (auto* label = dynamic_cast<platform::Label*>(node); label && label->getString() == text) return true;
        for (platform::Node* child : node->getChildren())
            if (showsText(child, text)) return true;
        return false;
    }
    // The sprites under a node that show a picture file.
    static std::vector<platform::Sprite*> spritesOf(platform::Node* node, const std::string& path) {
        std::vector<platform::Sprite*> out;
        platform::Texture* texture = platform::TextureCache::getInstance()->addImage(path);
        if (!node || !texture) return out;
        std::vector<platform::Node*> todo{node};
        while (!todo.empty()) {
            platform::Node* n = todo.back();
            todo.pop_back();
            if (auto* s = dynamic_cast<platform::Sprite*>(n); s && s->getTexture() == texture) out.push_back(s);
            for (platform::Node* c : n->getChildren()) todo.push_back(c);
        }
        return out;
    }
    // The earned coins the store holds for a player.
    int storedCoins(const std::string& id) { return store()->getIntegerForKey("KEY_EARNED_COINS_PLAYER" + id, -1); }

    GameManager* gm = GameManager::getInstance();
    Player* me = nullptr;
    FakeSocialHost host;
};
