#pragma once

#include <functional>
#include <vector>

class LayerSplash;

// The map's share of the loading screen's work, one piece per frame: its picture sheets and a
// hidden map, play window and map buttons that fill the caches.
std::vector<std::function<void()>> splashWarmUpWork(LayerSplash* splash);
