#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace platform {
class DrawNode;
class EventListenerTouchOneByOne;
class Label;
} // namespace platform

class LayerFacebook;

// The loading screen shown at launch: the picture, the logo and "Loading ..." with a progress bar
// while the saved state is read, the picture sheets are loaded and the map's pictures are warmed
// up; then it moves on to the main menu. It swallows every touch.
class LayerSplash : public platform::Layer {
public:
    // Seconds between the splash appearing and the loading starting.
    static constexpr float kLoadingDelay = 0.5f;

    // A splash that hands the social sign-in to the scene's overlay (which may be null).
    static LayerSplash* create(LayerFacebook* facebook);
    bool init(LayerFacebook* facebook);
    ~LayerSplash() override;

    // The loading step: starts the loading work, one piece per frame.
    void startLoading(float dt);
    // End of loading (1: connected, -1: no connection or an error): restores the effects' mute
    // and runs the main menu.
    void onFacebookDone(int state);

    // Fraction of the loading work done, 0 to 1.
    float getProgress() const;
    // True from the start of loading until the main menu is asked for.
    bool isLoading() const { return loading; }

private:
    // Runs the next piece of the loading work; called every frame while loading.
    void loadNextPiece(float dt);
    // The pieces of loading work, in order.
    void listLoadingWork();
    // Redraws the progress bar.
    void drawProgress();

    LayerFacebook* facebook = nullptr;
    bool effectsWereMuted = false;
    bool loading = false;
    bool done = false;
    std::vector<std::function<void()>> work;
    std::size_t workDone = 0;
    platform::Label* loadingLabel = nullptr;
    platform::DrawNode* progressBar = nullptr;
    platform::EventListenerTouchOneByOne* listener = nullptr;
};
