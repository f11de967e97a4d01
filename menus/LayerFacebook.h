#pragma once

#include <functional>

#include "platform/core/Scene.h"

// The overlay that connects the game to the social network and reports how it went through a
// callback (1 connected, -1 failed, 2 the player confirmed a success). This build has no social
// network: a connection attempt fails at once with one debug-log line, and nothing is drawn.
class LayerFacebook : public platform::Layer {
public:
    // Result values handed to the callback.
    enum Result { kConnected = 1, kFailed = -1, kConfirmed = 2 };

    // The latest instance, through which other layers of the scene reach it.
    static LayerFacebook* pInstance;

    // A hidden overlay for the running scene.
    static LayerFacebook* create();
    bool init() override;
    ~LayerFacebook() override;

    // Starts connecting and tells the callback the result.
    void startSyncing(std::function<void(int)> callback);

    // Prefer create().
    LayerFacebook() = default;

private:
    std::function<void(int)> callback_;
};
