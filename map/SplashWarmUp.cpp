#include "map/SplashWarmUp.h"

#include <cstdio>
#include <string>

#include "map/LayerSplash.h"
#include "platform/nodes/SpriteFrame.h"

std::vector<std::function<void()>> splashWarmUpWork(LayerSplash*) {
    std::vector<std::function<void()>> work;
    for (int stage = 1; stage <= 6; ++stage) {
        work.push_back([stage] {
            char plist[64];
            std::snprintf(plist, sizeof plist, "SpriteSheets/MapStage%02d.plist", stage);
            platform::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
        });
    }
    return work;
}
