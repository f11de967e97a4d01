#pragma once

#include "platform/core/Node.h"

// Pieces shared by the windows that end or interrupt a level.
namespace LevelEndParts {

// Tags of the mascot's parts, for the windows that hang things on it.
enum MascotTag { kMascotBody = 1, kMascotLeftHand = 2, kMascotRightHand = 3 };

// The fish mascot assembled from its atlas parts, every part looping its own animation: happy
// (win window) or sad (lose window). bodyWidth is the width of the fish's body on screen. The
// node is 320 x 320 canvas units, scaled, anchored at its centre.
platform::Node* createMascot(bool happy, float bodyWidth);
// The canvas point where a hand holds a rope, in the mascot's units.
platform::Vec2 mascotHandPoint(bool left);

// Number of star thresholds of a level that a score reaches (0 to 3).
int starsForScore(int level, int score);

} // namespace LevelEndParts
