#pragma once

#include <functional>
#include <map>

#include <SDL.h>

#include "platform/backends/WindowPresence.h"
#include "platform/core/Math.h"

namespace platform {

class SdlRenderer;

// Starts SDL's video and events with the hints the window and the page share (mouse and touch
// kept apart, smooth scaling); false with a message on stderr when SDL cannot start.
bool startSdlVideo();

// Turns SDL's mouse, touch and keyboard events into the director's touches and keys, and hands the
// window's events (and every press, which shows the window is in use) to the caller, who decides
// about background and foreground. Shared by the desktop window and the browser.
// The left mouse button is finger 0; the right button adds a second finger mirrored around the
// screen centre (for pinching); the wheel zooms through a short pinch. Real fingers take the lowest
// ids free of other fingers and held buttons, so on a touch screen the first finger is 0.
class SdlInput {
public:
    // Called with each window event and each press.
    using WindowHandler = std::function<void(WindowPresence::Event)>;
    SdlInput(SDL_Window* window, SdlRenderer& renderer, WindowHandler onWindow);
    // Handles one event (others than input and window events are ignored).
    void handle(const SDL_Event& e);

private:
    // Window coordinates to world points (window and output sizes differ on HiDPI screens).
    Vec2 toWorld(float x, float y) const;
    // Normalised finger coordinates to world points.
    Vec2 fingerToWorld(float nx, float ny) const;
    // The small touch id of an SDL finger, given on first sight.
    int fingerId(SDL_FingerID f);

    SDL_Window* window_;
    SdlRenderer& renderer_;
    WindowHandler onWindow_;
    std::map<SDL_FingerID, int> fingers_;
    bool leftDown_ = false, rightDown_ = false;
    Vec2 pinchCentre_;
};

} // namespace platform
