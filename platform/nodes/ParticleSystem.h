#pragma once

#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Renderer.h"

namespace platform {

class PlistValue;

// An emitter of textured, coloured, spinning quads. Particles are born at the emission rate while
// the system is active, live for their life span and are drawn in one batch. It advances on the
// virtual clock through update(dt) and draws its randomness from the cosmetic stream.
class ParticleSystem : public Node {
public:
    // How particles move: by speed and accelerations, or around the emitter on a shrinking radius.
    enum class Mode { GRAVITY, RADIUS };
    // Where live particles stay when the emitter moves.
    enum class PositionType {
        FREE,     // in the world, where they were emitted
        RELATIVE, // in the emitter's parent, where they were emitted
        GROUPED,  // attached to the emitter
    };
    // Duration meaning "emit until stopped".
    static constexpr float DURATION_INFINITY = -1;
    // End size (or end radius) meaning "the same as at the start".
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1;

    // Most particles one emitter holds; a description asking for more gets this many.
    static constexpr int kMaxParticles = 10000;

    // An emitter described by a particle description file; null when it cannot be read.
    static ParticleSystem* create(const std::string& plistFile);
    // An emitter with room for n particles and every other setting at its neutral default.
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    // Second phase of construction: room for n particles (0 to kMaxParticles).
    bool initWithTotalParticles(int numberOfParticles);
    // Second phase of construction from a description file.
    bool initWithFile(const std::string& plistFile);
    // Second phase of construction from a parsed description; dirname is prefixed to its texture name.
    bool initWithDictionary(const PlistValue& dict, const std::string& dirname);
    ~ParticleSystem() override;

    // ---- life cycle
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Kills every particle and starts emitting again from the beginning.
    void resetSystem();
    // True while the system emits.
    bool isActive() const { return active_; }
    // Live particles.
    int getParticleCount() const { return int(particles_.size()); }
    // True when every slot holds a live particle.
    bool isFull() const { return int(particles_.size()) >= totalParticles_; }
    // When set, the node removes itself once it stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    // Advances emission and every particle by dt seconds.
    void update(float dt) override;
    // Draws every live particle in one batch.
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) override;

    // ---- emission
    // Seconds of emission (DURATION_INFINITY = forever).
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    // Particles born per second.
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    // Most particles alive at once (0 to kMaxParticles).
    void setTotalParticles(int n);
    int getTotalParticles() const { return totalParticles_; }
    // Seconds each particle lives, with variance.
    void setLife(float v) { life_ = v; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    // Direction of emission in degrees (counter-clockwise from +x), with variance.
    void setAngle(float v) { angle_ = v; }
    float getAngle() const { return angle_; }
    void setAngleVar(float v) { angleVar_ = v; }
    float getAngleVar() const { return angleVar_; }
    // Offset of the emission point from the node's origin.
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    // Half-extent of the random box around the emission point.
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    // Where live particles stay when the emitter moves.
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    // Gravity or radius movement.
    void setEmitterMode(Mode m) { mode_ = m; }
    Mode getEmitterMode() const { return mode_; }

    // ---- gravity mode
    // Starting speed in points per second, with variance.
    void setSpeed(float v) { speed_ = v; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }
    // Constant acceleration in points per second squared.
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    // Acceleration away from the emission point, with variance.
    void setRadialAccel(float v) { radialAccel_ = v; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    // Acceleration around the emission point (counter-clockwise), with variance.
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }

    // ---- radius mode
    // Distance from the emission point at birth, with variance.
    void setStartRadius(float v) { startRadius_ = v; }
    float getStartRadius() const { return startRadius_; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    float getStartRadiusVar() const { return startRadiusVar_; }
    // Distance at death (START_RADIUS_EQUAL_TO_END_RADIUS keeps the start radius), with variance.
    void setEndRadius(float v) { endRadius_ = v; }
    float getEndRadius() const { return endRadius_; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    float getEndRadiusVar() const { return endRadiusVar_; }
    // Degrees per second turned around the emission point, with variance.
    void setRotatePerSecond(float v) { rotatePerSecond_ = v; }
    float getRotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }
    float getRotatePerSecondVar() const { return rotatePerSecondVar_; }

    // ---- looks
    // Size in points at birth, with variance.
    void setStartSize(float v) { startSize_ = v; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float getStartSizeVar() const { return startSizeVar_; }
    // Size at death (START_SIZE_EQUAL_TO_END_SIZE keeps the start size), with variance.
    void setEndSize(float v) { endSize_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float getEndSizeVar() const { return endSizeVar_; }
    // Colour at birth, with per-channel variance.
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    // Colour at death, with per-channel variance.
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    // Spin in degrees (clockwise) at birth and at death, with variance.
    void setStartSpin(float v) { startSpin_ = v; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    float getStartSpinVar() const { return startSpinVar_; }
    void setEndSpin(float v) { endSpin_ = v; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    float getEndSpinVar() const { return endSpinVar_; }
    // Additive blending (light) instead of ordinary alpha blending.
    void setBlendAdditive(bool on) { additive_ = on; }
    bool isBlendAdditive() const { return additive_; }
    // Picture drawn on each particle (null draws flat squares).
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }

    // Where a live particle is drawn, in world points (for tests and debugging).
    Vec2 getParticleWorldPosition(int index) const;
    // Size of a live particle in points.
    float getParticleSize(int index) const;
    // Colour of a live particle.
    Color4F getParticleColor(int index) const;

    // Prefer create().
    ParticleSystem() = default;

protected:
    // Uses the generated round dot picture (shared through the texture cache) as the texture.
    void useBuiltinTexture();

private:
    struct Particle {
        Vec2 pos;      // offset from the emission origin, in the node's units
        Vec2 origin;   // emission origin: world point (free) or parent point (relative)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    // Gives birth to one particle.
    void addParticle(const AffineTransform& world);
    // Centre of a particle in world points, given the node's and its parent's world transforms.
    Vec2 particleCenter(const Particle& p, const AffineTransform& world, const AffineTransform& parentWorld) const;
    // The parent's world transform derived from the node's.
    AffineTransform parentWorldFrom(const AffineTransform& world) const;

    std::vector<Particle> particles_;
    int totalParticles_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;

    float duration_ = DURATION_INFINITY;
    float emissionRate_ = 0;
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    Vec2 sourcePosition_, posVar_;
    PositionType positionType_ = PositionType::FREE;
    Mode mode_ = Mode::GRAVITY;

    float speed_ = 0, speedVar_ = 0;
    Vec2 gravity_;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;

    float startRadius_ = 0, startRadiusVar_ = 0;
    float endRadius_ = START_RADIUS_EQUAL_TO_END_RADIUS, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;

    float startSize_ = 0, startSizeVar_ = 0;
    float endSize_ = START_SIZE_EQUAL_TO_END_SIZE, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    bool additive_ = false;
    RefPtr<Texture> texture_;
    bool builtinTexture_ = false;

    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace platform
