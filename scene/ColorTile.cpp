#include "scene/ColorTile.h"

#include "platform/nodes/Label.h"

ColorTile* ColorTile::create(int color, int passes) { return platform::makeAutoreleased<ColorTile>(color, passes); }

bool ColorTile::init(int color, int passes) {
    if (!Sprite::init()) return false;
    color_ = color;
    passesLeft_ = passes;
    return true;
}

void ColorTile::ActivateTile(bool on) {}
void ColorTile::reduceNumberOfMoves(float dt) {}
void ColorTile::finishAndExplode(float dt) {}
void ColorTile::RunParticleEffectWith(float emittingTime, int particleCount) {}
