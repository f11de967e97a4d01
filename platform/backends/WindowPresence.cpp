#include "platform/backends/WindowPresence.h"

namespace platform {

WindowPresence::WindowPresence(bool hidden, bool minimised, bool focused)
    : hidden_(hidden), minimised_(minimised), hadFocus_(focused) {}

WindowPresence::Change WindowPresence::onEvent(Event e) {
    const bool before = inBackground();
    switch (e) {
    case Event::Shown: hidden_ = false; break;
    case Event::Hidden: hidden_ = true; break;
    case Event::Minimised: minimised_ = true; break;
    case Event::Restored:
        minimised_ = false;
        hidden_ = false;
        break;
    case Event::FocusGained:
        hadFocus_ = true;
        unfocused_ = false;
        break;
    case Event::FocusLost:
        // A window that never had focus has nothing to lose.
        if (hadFocus_) unfocused_ = true;
        break;
    case Event::PointerDown:
        // The player is using the window: it is in front whatever the focus events said.
        unfocused_ = false;
        break;
    }
    const bool after = inBackground();
    if (before == after) return Change::None;
    return after ? Change::ToBackground : Change::ToForeground;
}

} // namespace platform
