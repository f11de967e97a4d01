/*
 * Feeds window events to WindowPresence and checks after each one whether it reports a move to the
 * background, a move to the foreground or no change. The cases are rows of one table, each with a
 * starting state and its events. A window that never had focus counts as being in front, so losing
 * focus matters only after it was gained.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/WindowPresence.h"

using platform::WindowPresence;

namespace {

using E = WindowPresence::Event;
using C = WindowPresence::Change;

struct PresenceCase {
    const char* name;
    bool hidden, minimised, focused; // how the window stands once it is set up
    bool startsInBackground;
    std::vector<E> events;
    std::vector<C> changes;          // one per event
};

// Being hidden and being unfocused hold the window back separately. In the row that is hidden
// while unfocused, Shown lifts only the first, so the result is None, and the click then brings
// the window to the front. Restored, in contrast, ends both minimised and hidden.
TEST(WindowPresence, StartsInFrontUnlessMinimisedOrHiddenAndFollowsTheWindow) {
    const PresenceCase cases[] = {
        {"opened without focus, never focused", false, false, false, false,
         {E::Shown, E::FocusLost, E::PointerDown}, {C::None, C::None, C::None}},
        {"focused, then left and clicked back", false, false, true, false,
         {E::FocusLost, E::FocusLost, E::PointerDown, E::FocusGained}, {C::ToBackground, C::None, C::ToForeground, C::None}},
        {"unfocused, gains focus, then loses it", false, false, false, false,
         {E::FocusGained, E::FocusLost, E::FocusGained}, {C::None, C::ToBackground, C::ToForeground}},
        {"opened minimised", false, true, false, true, {E::FocusGained, E::Restored}, {C::None, C::ToForeground}},
        {"opened hidden", true, false, false, true, {E::PointerDown, E::Shown}, {C::None, C::ToForeground}},
        {"minimised and hidden, restored only", false, false, true, false,
         {E::Minimised, E::Hidden, E::Restored}, {C::ToBackground, C::None, C::ToForeground}},
        {"hidden while unfocused stays back until shown and clicked", false, false, true, false,
         {E::FocusLost, E::Hidden, E::Shown, E::PointerDown}, {C::ToBackground, C::None, C::None, C::ToForeground}},
        {"a click does not undo minimising", false, false, true, false, {E::Minimised, E::PointerDown},
         {C::ToBackground, C::None}},
    };
    for (const PresenceCase& k : cases) {
        WindowPresence p(k.hidden, k.minimised, k.focused);
        EXPECT_EQ(p.inBackground(), k.startsInBackground) << k.name;
        // Stops the test before the loop could read past the end of a shorter changes list.
        ASSERT_EQ(k.events.size(), k.changes.size()) << k.name;
        for (std::size_t i = 0; i < k.events.size(); ++i)
            EXPECT_EQ(p.onEvent(k.events[i]), k.changes[i]) << k.name << ", event " << i;
    }
}

} // namespace
