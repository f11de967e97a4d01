#pragma once

#include "platform/core/Math.h"

namespace platform {
class ActionInterval;
class Node;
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
// Opacity the lessons darken the screen to, and the seconds it takes.
constexpr int kDarkOpacity = 180;
constexpr float kDarkenSeconds = 0.2f;

// A black sprite over an area of the screen, added to parent at depth z with a tag, fading in from
// almost clear to the lessons' darkness (nothing for an empty area).
void addDarkSprite(platform::Node* parent, const platform::Rect& area, int z, int tag = -1);
// Darkens everything outside the rectangle (screen coordinates) with four black sprites added to
// parent at depth z, each fading in from almost clear.
void coverRegion(platform::Node* parent, const platform::Rect& region, int z);
// An arrow of "Arrow.png", 0.15 x 0.08 of the screen, at a point, turned by rotation degrees: it
// appears after wait seconds and bobs by the offset and back, 50 times. Null when the frame is missing.
platform::Sprite* addArrow(platform::Node* parent, const platform::Vec2& at, float rotation, const platform::Vec2& bob,
                           int z, float wait = 0.8f);
// A finger sprite showing "fingerpoint.png" (null when the frame is missing).
platform::Sprite* createFinger();
// The press of a finger sprite: "fingerpoint.png" then "fingerpointDown.png", one frame time each.
platform::ActionInterval* pressFinger(platform::Sprite* finger);
// The lift: the same two pictures in reverse order.
platform::ActionInterval* liftFinger(platform::Sprite* finger);

} // namespace tutorial
