#include "scene/TimeBombObject.h"

#include "platform/nodes/Label.h"

TimeBombObject* TimeBombObject::create(int moves) { return platform::makeAutoreleased<TimeBombObject>(moves); }

bool TimeBombObject::init(int moves) {
    if (!Sprite::init()) return false;
    numberOfMoves_ = moves;
    return true;
}

float TimeBombObject::ReduceTimerByOne() { return 0.4f; }
void TimeBombObject::ActivateTimeBomb() {}
float TimeBombObject::Explode(float dt) { return 0; }
float TimeBombObject::RemoveTimeBomb(float delay) { return delay + 0.2f; }
