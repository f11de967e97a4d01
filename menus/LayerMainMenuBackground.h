#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace platform {
class ActionInterval;
class Node;
} // namespace platform

// The main menu's animated underwater picture: sea, rocks, a wreck, light rays, the mascot, sea
// weed, bubble blocks, the title board on its ropes, rising bubbles, swimming fish and now and
// then a bubble carrying a sea creature up the screen.
class LayerMainMenuBackground : public platform::Layer {
public:
    // Seconds between two rising creature bubbles.
    static constexpr float kCreatureInterval = 3.f;
    // Tag of the title board's holder (the ropes and the board swing together).
    static constexpr int kTitleTag = 40;

    static LayerMainMenuBackground* create();
    bool init() override;
    // Seeds the decoration's chance of every later menu with the run's seed (none: the time of each build).
    static void setDecorationSeed(std::optional<unsigned long long> seed);

    // A block of rows x columns gently wobbling bubbles, spaced by fractions of a bubble's width.
    static platform::Node* createBubbleSeries(int columns, int rows, float columnSpacing, float rowSpacing);
    // Launches one bubble with a creature inside that rises across the screen and disappears.
    void sendBubbleWithCreature(float dt);
};

// Plays the actions one after another, each eased in and out, and repeats the whole 10000 times.
platform::ActionInterval* loopActions(const std::vector<platform::ActionInterval*>& actions);
// Moves a node's anchor without moving it on screen.
void changeSpriteAnchorPoint(platform::Node* node, const platform::Vec2& anchor);
