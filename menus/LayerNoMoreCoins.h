#pragma once

#include "menus/NoticeWindow.h"

// Tells the player that the coins do not cover a purchase.
class LayerNoMoreCoins : public NoticeWindow {
public:
    // The latest instance, through which the windows that sell things show it.
    static LayerNoMoreCoins* pInstance;

    // A hidden notice for the running scene (null when its pictures cannot be loaded).
    static LayerNoMoreCoins* create();
    bool init() override;
    ~LayerNoMoreCoins() override;
};
