#pragma once

#include "scene/PiecesObject.h"

namespace platform {
class Label;
}

// A coloured tile fixed in its cell, showing the passes it still needs; it bursts on the last pass.
class ColorTile : public PiecesObject {
public:
    // A tile of colour 1 to 4 needing the passes, or null.
    static ColorTile* create(int color, int passes);
    // Second phase of construction.
    bool init(int color, int passes);

    // Passes still needed.
    int getNumberOfMovesLeft() const { return passesLeft_; }
    // The tile's colour code.
    int getTileColor() const { return color_; }
    // Pulses (on) while a held selection includes the tile, or stops (off).
    void ActivateTile(bool on);
    // One pass: the count drops by one, with a small burst.
    void reduceNumberOfMoves(float dt = 0);
    // Last pass: shrinks, bursts and removes itself 5 s later.
    void finishAndExplode(float dt = 0);
    // A burst of particles in the tile's colour at its centre.
    void RunParticleEffectWith(float emittingTime, int particleCount);

    // The passes label.
    platform::Label* getCounterLabel() const { return counterLabel_; }
    // The tinted region picture.
    platform::Sprite* getRegionPicture() const { return regionPicture_; }
    // Rest scale of the region picture.
    float getRegionScale() const { return regionScale_; }

    // Prefer create().
    ColorTile() = default;

private:
    int color_ = 0;
    int passesLeft_ = 0;
    float tileWidth_ = 0;
    float regionScale_ = 1;
    platform::Label* counterLabel_ = nullptr;
    platform::Sprite* regionPicture_ = nullptr;
};
