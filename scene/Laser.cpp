#include "scene/Laser.h"

#include "platform/nodes/ClippingNode.h"
#include "platform/nodes/DrawNode.h"

Laser* Laser::create(float beamWidth, int colorTag, float tileWidth) {
    auto* l = new Laser();
    if (!l->init(beamWidth, colorTag, tileWidth)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Laser::init(float beamWidth, int, float tileWidth) {
    if (!Node::init()) return false;
    beamWidth_ = beamWidth;
    tileWidth_ = tileWidth;
    unitScale_ = tileWidth / 100.f;
    return true;
}

void Laser::showLaser(int right, int left, int up, int down) {
    lengths_[0] = right;
    lengths_[1] = left;
    lengths_[2] = up;
    lengths_[3] = down;
}
void Laser::activate(int direction) { activeDirection_ = direction; }
void Laser::deactivate() { activeDirection_ = 0; }
void Laser::resetAnimations() {}
float Laser::getArmLengthInTiles(Arm) const { return 0; }
float Laser::getArmThickness(Arm) const { return 1; }
Laser::Arm Laser::armForDirection(int direction) {
    switch (direction) {
    case 1: return kArmUp;
    case 2: return kArmDown;
    case 3: return kArmLeft;
    default: return kArmRight;
    }
}
void Laser::setStencilLength(Arm, float) {}
void Laser::setArmThickness(Arm, float) {}
