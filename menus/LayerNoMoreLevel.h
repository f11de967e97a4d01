#pragma once

#include "menus/NoticeWindow.h"

// Tells the player that the next level does not exist yet.
class LayerNoMoreLevel : public NoticeWindow {
public:
    // The latest instance, through which the map and the win window show it.
    static LayerNoMoreLevel* pInstance;

    // A hidden notice for the running scene (null when its pictures cannot be loaded).
    static LayerNoMoreLevel* create();
    bool init() override;
    ~LayerNoMoreLevel() override;
};
