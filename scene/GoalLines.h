#pragma once

#include <string>

namespace platform {
class Node;
}

// The goals of the active level as lines of text, each with a tick or a cross to its left, stacked
// top to bottom and centred on the holder's origin (with three lines the middle one sits on it).
// Used by the windows that list the goals; rebuilt each time such a window is shown.
namespace GoalLines {

// How the lines look: the font size, the distance between lines, and the height of the marks
// (0 keeps the pictures' own size).
struct Style {
    float fontSize = 32;
    float lineSpacing = 48;
    float markHeight = 0;
};

// Replaces the holder's children by one line per goal of the active level: goal 1 always, goals 2
// and 3 when their text is not empty; marked by the achieved-goals string ('1' = met).
// Returns the number of lines.
int rebuild(platform::Node* holder, const Style& style);

} // namespace GoalLines
