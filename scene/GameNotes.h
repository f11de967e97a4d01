#pragma once

#include "platform/core/Scene.h"

namespace platform {
class ActionInterval;
} // namespace platform

// A transparent full-screen layer above the board on which short announcements appear.
class GameNotes : public platform::Layer {
public:
    // The current announcement layer (set by init).
    static GameNotes* pInstance;

    // A new layer that becomes the current instance.
    static GameNotes* create();
    // Initialises the layer and makes it the current instance.
    bool init() override;
    ~GameNotes() override;

    // Shows one announcement by note id (1 to 5); other ids show nothing.
    void sendIn(int noteId);
    // The animation of kind 1 (drop-through, 2.2 s) or 2 (zoom, 2.5 s); null for other kinds.
    platform::ActionInterval* createAction(int kind);
    // Seconds a note waits before it shows (0 for unknown ids).
    static float noteDelay(int noteId);
    // Seconds a note stays after showing, its animation's length (0 for unknown ids).
    static float noteDuration(int noteId);
};
