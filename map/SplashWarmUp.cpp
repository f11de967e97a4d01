#include "map/SplashWarmUp.h"

#include <cstdio>
#include <string>

#include "map/LayerMapButtons.h"
#include "map/LayerMapWorld.h"
#include "map/LayerPlayWindow.h"
#include "map/LayerSplash.h"
#include "platform/nodes/SpriteFrame.h"

namespace {

// Depth of the hidden warm-up layers, far below the loading screen.
constexpr int kWarmUpZ = -1000;

// Adds a layer to the loading screen's scene, hidden, so its pictures reach the caches.
void addHidden(LayerSplash* splash, platform::Node* layer) {
    if (!layer || !splash->getParent()) return;
    layer->setVisible(false);
    splash->getParent()->addChild(layer, kWarmUpZ);
}

} // namespace

std::vector<std::function<void()>> splashWarmUpWork(LayerSplash* splash) {
    std::vector<std::function<void()>> work;
    for (int stage = 1; stage <= 6; ++stage) {
        work.push_back([stage] {
            char plist[64];
            std::snprintf(plist, sizeof plist, "SpriteSheets/MapStage%02d.plist", stage);
            platform::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
        });
    }
    work.push_back([splash] {
        LayerMapWorld* map = LayerMapWorld::create();
        addHidden(splash, map);
        if (map && map->getParent()) {
            map->moveToLevel(0, 0, 0.01f);
            map->popUpStars(-1, false);
        }
    });
    work.push_back([splash] { addHidden(splash, LayerPlayWindow::create()); });
    work.push_back([splash] { addHidden(splash, LayerMapButtons::create(nullptr, nullptr, nullptr)); });
    return work;
}
