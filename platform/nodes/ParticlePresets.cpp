/*
 * Configures two endless gravity-mode emitters on top of ParticleSystem. Each init runs the base
 * init first, for the particle limit and the update schedule, then overwrites the motion, size and
 * colour settings and picks the built-in dot.
 */
#include "platform/nodes/ParticlePresets.h"

namespace platform {

namespace {
constexpr int kFlowerParticles = 250;
constexpr int kGalaxyParticles = 200;
} // namespace

ParticleFlower* ParticleFlower::create() { return createWithTotalParticles(kFlowerParticles); }

ParticleFlower* ParticleFlower::createWithTotalParticles(int numberOfParticles) {
    return makeAutoreleasedWith<ParticleFlower>([&](ParticleFlower* ps) { return ps->initWithTotalParticles(numberOfParticles); });
}

bool ParticleFlower::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    setDuration(DURATION_INFINITY);
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2::ZERO);
    setSpeed(80);
    setSpeedVar(10);
    // Negative radial acceleration pulls inwards: at speed 80 this pull alone stops a particle
    // after 80 / 60 = 1.33 s, about 53 points out.
    setRadialAccel(-60);
    setRadialAccelVar(0);
    setTangentialAccel(15);
    setTangentialAccelVar(0);
    setAngle(90);
    // 90 plus or minus 360 degrees spans two full turns, so no direction is favoured.
    setAngleVar(360);
    setPosVar(Vec2::ZERO);
    setLife(4);
    setLifeVar(1);
    setStartSize(30);
    setStartSizeVar(10);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    // Needs the life set above: 250 / 4 = 62.5 particles a second keeps the emitter about full.
    setEmissionRate(float(getTotalParticles()) / getLife());
    // Warm white petals that fade out as they age.
    setStartColor({1.f, 0.9f, 0.75f, 1.f});
    // Sums above 1 are clamped at birth, so red 1 + 0.2 stays 1.
    setStartColorVar({0.2f, 0.2f, 0.25f, 0.2f});
    setEndColor({0.9f, 0.55f, 0.3f, 0.f});
    setEndColorVar({0.1f, 0.1f, 0.1f, 0.f});
    setBlendAdditive(true);
    useBuiltinTexture();
    return true;
}

ParticleGalaxy* ParticleGalaxy::create() { return createWithTotalParticles(kGalaxyParticles); }

ParticleGalaxy* ParticleGalaxy::createWithTotalParticles(int numberOfParticles) {
    return makeAutoreleasedWith<ParticleGalaxy>([&](ParticleGalaxy* ps) { return ps->initWithTotalParticles(numberOfParticles); });
}

bool ParticleGalaxy::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    setDuration(DURATION_INFINITY);
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2::ZERO);
    setSpeed(60);
    setSpeedVar(10);
    setRadialAccel(-80);
    setRadialAccelVar(0);
    // As strong as the inward pull, so the path bends sideways as much as it is drawn in.
    setTangentialAccel(80);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    setPosVar(Vec2::ZERO);
    setLife(4);
    setLifeVar(1);
    setStartSize(37);
    setStartSizeVar(10);
    setEndSize(START_SIZE_EQUAL_TO_END_SIZE);
    // 200 / 4 = 50 particles a second, again read from the life set above.
    setEmissionRate(float(getTotalParticles()) / getLife());
    // Deep blue at birth, paling towards cyan while fading out.
    setStartColor({0.12f, 0.25f, 0.76f, 1.f});
    setStartColorVar({0.f, 0.f, 0.2f, 0.1f});
    setEndColor({0.3f, 0.6f, 1.f, 0.f});
    setEndColorVar({0.f, 0.f, 0.f, 0.f});
    setBlendAdditive(true);
    useBuiltinTexture();
    return true;
}

} // namespace platform
