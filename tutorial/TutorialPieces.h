#pragma once

namespace platform {
class ActionInterval;
class Sprite;
} // namespace platform

// Pieces shared by the lessons and their demonstrations.
namespace tutorial {

// Seconds each picture of the finger's press and lift shows.
constexpr float kFingerFrameSeconds = 0.2f;

// Loads the sprite sheets the lessons draw from (the game's objects and the mascot), once.
void loadSheets();
// The tile width of the board the lessons point at.
float tileWidth();
// A finger sprite showing "fingerpoint.png" (null when the frame is missing).
platform::Sprite* createFinger();
// The press of a finger sprite: "fingerpoint.png" then "fingerpointDown.png", one frame time each.
platform::ActionInterval* pressFinger(platform::Sprite* finger);
// The lift: the same two pictures in reverse order.
platform::ActionInterval* liftFinger(platform::Sprite* finger);

} // namespace tutorial
