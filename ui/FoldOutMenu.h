#pragma once

#include <functional>

namespace platform {
class Node;
} // namespace platform

class GameButton;

// The animations the fold-out menus share (main menu, level map, game screen): a toggle that turns
// over while its menu is open, and four menu buttons that spring open one after another and fold
// away in the reverse order.
namespace FoldOutMenu {

// The four buttons of a menu, in the order they open.
using Buttons = GameButton* const (&)[4];

// A menu along the bottom edge: the toggle in its holder at the lower-left corner, and the bar of
// four buttons that rises from below the screen edge to y = 0 while open.
struct BottomBar {
    platform::Node* toggleHolder = nullptr;
    GameButton* toggle = nullptr;
    platform::Node* bar = nullptr;
    GameButton* buttons[4] = {};
    // The bar's y while closed: its height below the screen edge.
    float closedY = 0;
};
// Builds a bottom bar in parent (toggle holder at z toggleZ, bar at z barZ) with the toggle picture
// and the four buttons' pictures and ids, every button unit wide (0.13 of the screen width); the
// bar buttons start hidden and inactive. False when a picture is missing.
bool buildBottomBar(platform::Node* parent, int toggleZ, int barZ, float unit, const char* togglePicture, int toggleId,
                    const char* const (&pictures)[4], const int (&ids)[4], BottomBar& out);
// Moves a bottom bar up to y = 0 in 0.7 s, or down to its closed y in closeSeconds after 0.35 s.
void slideBar(const BottomBar& bar, bool open, float closeSeconds);

// Turns the toggle's holder to 180 degrees (open) or back to 0 over 0.3 s.
void turnToggle(platform::Node* holder, bool open);
// Activates and shows the buttons, which grow from nothing to their resting scale one after another.
void unfold(Buttons buttons);
// Deactivates the buttons, which shrink away last to first (fading over 0.9 s when fade is set);
// done runs on each button at the end of its animation.
void fold(Buttons buttons, bool fade, const std::function<void(platform::Node*)>& done);
// Hides a folded button and gives its picture back its full opacity for the next opening.
void hideFolded(platform::Node* button);
// Shows the pictures of the sound and music buttons that match the mute settings.
void showMuteState(GameButton* sound, GameButton* music);
// Flips the mute setting of the sound effects or of the music, and shows it on the two buttons.
void toggleSoundEffects(GameButton* sound, GameButton* music);
void toggleMusic(GameButton* sound, GameButton* music);

} // namespace FoldOutMenu
