#pragma once

namespace platform {

// Decides from a desktop window's events whether the application runs in the foreground or the
// background. A window starts in the foreground unless it opens minimised or hidden: a window
// manager that does not focus new windows (or a virtual display with none) must not leave the game
// stopped. Losing focus sends it to the background only once the window had focus, and a click
// into the window brings it back even where no focus event ever comes.
class WindowPresence {
public:
    // What happened to the window.
    enum class Event { Shown, Hidden, Minimised, Restored, FocusGained, FocusLost, PointerDown };
    // The change the application is told about.
    enum class Change { None, ToBackground, ToForeground };

    // The state of a window once it is set up (events of the setting up itself are not replayed).
    WindowPresence(bool hidden, bool minimised, bool focused);
    // Takes one event and returns the change it makes.
    Change onEvent(Event e);
    // True while the application is in the background.
    bool inBackground() const { return hidden_ || minimised_ || unfocused_; }

private:
    bool hidden_, minimised_, unfocused_ = false;
    bool hadFocus_;
};

} // namespace platform
