#pragma once

#include "platform/core/Math.h"

namespace platform {
class ActionInterval;
class Scale9Sprite;
class Sprite;
} // namespace platform

// Pieces shared by the lessons and their demonstrations.
namespace tutorial {

// Seconds each picture of the finger's press and lift shows.
constexpr float kFingerFrameSeconds = 0.2f;

// The centre part of the lesson panel's picture, in picture pixels: a 23-pixel border around it.
constexpr float kPanelInset = 23.f;
constexpr float kPanelCentre = 184.f;
// Tile width per panel scale unit: the panel's borders grow with the tile.
constexpr float kPanelScaleDivisor = 137.f;

// Loads the sprite sheets the lessons draw from (the game's objects and the mascot), once.
void loadSheets();
// The tile width of the board the lessons point at.
float tileWidth();
// The lesson panel: "TutorialDialogBox.png" in nine parts, covering size points, centred on its
// position (null when the frame is missing or there is no board yet).
platform::Scale9Sprite* createPanel(const platform::Size& size);
// A finger sprite showing "fingerpoint.png" (null when the frame is missing).
platform::Sprite* createFinger();
// The press of a finger sprite: "fingerpoint.png" then "fingerpointDown.png", one frame time each.
platform::ActionInterval* pressFinger(platform::Sprite* finger);
// The lift: the same two pictures in reverse order.
platform::ActionInterval* liftFinger(platform::Sprite* finger);

} // namespace tutorial
