#pragma once

#include <functional>
#include <vector>

class LayerFacebook;
class LayerSplash;

// The map's share of the loading screen's work, one piece per frame: its picture sheets and a
// hidden map, play window and map buttons that fill the caches.
std::vector<std::function<void()>> splashWarmUpWork(LayerSplash* splash);

// Starts the social sign-in of the loading screen's overlay; done receives its result.
void splashStartSyncing(LayerFacebook* facebook, std::function<void(int)> done);
