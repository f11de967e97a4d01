#pragma once

#include "platform/nodes/ParticleSystem.h"

namespace platform {

// A radial burst of warm petals: particles leave in every direction, curl slightly and fall back
// towards the emitter. Every setting can be changed after creation. Uses the built-in dot picture.
class ParticleFlower : public ParticleSystem {
public:
    // A flower with 250 particles.
    static ParticleFlower* create();
    // A flower with room for n particles (the emission rate follows n / life).
    static ParticleFlower* createWithTotalParticles(int numberOfParticles);
    // Second phase of construction: applies the flower's settings.
    bool initWithTotalParticles(int numberOfParticles);
};

// A bluish swirl: particles spiral into the emitter. Every setting can be changed after creation.
// Uses the built-in dot picture.
class ParticleGalaxy : public ParticleSystem {
public:
    // A galaxy with 200 particles.
    static ParticleGalaxy* create();
    // A galaxy with room for n particles (the emission rate follows n / life).
    static ParticleGalaxy* createWithTotalParticles(int numberOfParticles);
    // Second phase of construction: applies the galaxy's settings.
    bool initWithTotalParticles(int numberOfParticles);
};

} // namespace platform
