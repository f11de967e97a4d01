#pragma once

#include "scene/PiecesObject.h"

// A pearl: falls like a bubble and flies to the pearl counter when it reaches the bottom.
class PearlObject : public PiecesObject {
public:
    // A pearl sized to the tile, or null when its frame is missing.
    static PearlObject* create();
    // Second phase of construction: the pearl picture sized to the tile.
    bool initPearl();

    // Flies to the dashboard's pearl holder after delay and removes itself; returns delay + 1.1.
    float RemovePearl(float delay);

    // Prefer create().
    PearlObject() = default;
};
