#include "scene/PearlObject.h"

PearlObject* PearlObject::create() { return platform::makeAutoreleased<PearlObject>(); }

bool PearlObject::init() { return Sprite::init(); }

float PearlObject::RemovePearl(float delay) { return delay + 1.1f; }
