/*
 * Simulates and draws a particle emitter set up from code or from a property-list description.
 * Each update first emits new particles while the system is active, then ages, moves and compacts
 * the whole list; draw turns the survivors into one batch of textured quads. A particle gets its
 * random start values and its per-second changes at birth, so later setting changes mostly affect
 * new particles. Positions are kept as an offset plus a birth origin, and the position type
 * decides which space that origin belongs to when the two are combined.
 */
#include "platform/nodes/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Director.h"
#include "platform/core/Image.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nodes/TextureCache.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Plist.h"

namespace platform {

namespace {

// Uniform value in -1..1 from the cosmetic stream.
float randMinus1To1() { return float(double(Random::cosmetic().next()) / 2147483647.0 * 2.0 - 1.0); }

Color4F clampColor(const Color4F& c) {
    return {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)};
}

// Each channel gets its own random draw, so a variance shifts the hue as well as the brightness.
Color4F randomColor(const Color4F& base, const Color4F& var) {
    return clampColor({base.r + var.r * randMinus1To1(), base.g + var.g * randMinus1To1(),
                       base.b + var.b * randMinus1To1(), base.a + var.a * randMinus1To1()});
}

constexpr const char* kBuiltinDotKey = "__builtin_particle_dot";
constexpr int kDotSize = 32;

// GL blend factor values used by particle description files.
constexpr long long kGlOne = 1;
constexpr long long kGlSrcAlpha = 770;

} // namespace

// ---------------------------------------------------------------- creation

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return makeAutoreleasedWith<ParticleSystem>([&](ParticleSystem* ps) { return ps->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return makeAutoreleasedWith<ParticleSystem>(
        [&](ParticleSystem* ps) { return ps->initWithTotalParticles(numberOfParticles); });
}

ParticleSystem::~ParticleSystem() = default;

// Starts the emitter at once: it is active and scheduled for updates when this returns. The count
// is clamped to 0..kMaxParticles, and storage is reserved so that emission up to the limit does
// not reallocate.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (!Node::init()) return false;
    totalParticles_ = std::clamp(numberOfParticles, 0, kMaxParticles);
    particles_.reserve(std::size_t(totalParticles_));
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    scheduleUpdate();
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    PlistValue dict;
    std::string error;
    if (!plist::parseFile(plistFile, dict, &error)) {
        if (!error.empty()) log::print("particle description %s: %s", plistFile.c_str(), error.c_str());
        return false;
    }
    if (dict.type() != PlistValue::Type::Dict) {
        log::print("particle description %s is not a dictionary", plistFile.c_str());
        return false;
    }
    // Keeps the trailing slash so a picture name can be appended directly: "fx/fire.plist" gives
    // "fx/", and a bare file name gives an empty prefix.
    const std::size_t slash = plistFile.find_last_of('/');
    const std::string dirname = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    const double asked = dict["maxParticles"].asDouble(0);
    if (!(asked <= kMaxParticles))
        log::print("particle description %s: maxParticles %g is more than %d; the emitter holds %d", plistFile.c_str(),
                   asked, kMaxParticles, kMaxParticles);
    return initWithDictionary(dict, dirname);
}

// Reads each setting by key. Most missing numbers become 0, while a missing duration means endless
// and a missing end size means constant size.
bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& dirname) {
    // Numbers of a file are bounded before they become floats, so no value is out of range.
    auto num = [&d](const char* key, double def = 0) {
        // NaN and infinity fall back to the default, because clamp cannot bound a NaN.
        const double v = d[key].asDouble(def);
        return std::isfinite(v) ? float(std::clamp(v, -1e9, 1e9)) : float(def);
    };
    const double asked = d["maxParticles"].asDouble(0);
    // Compared as a double before the cast, so a huge value cannot overflow int. 250.7 becomes
    // 250, a value above the limit becomes the limit, and negatives and NaN become 0.
    const int maxParticles = asked >= 0 && asked <= kMaxParticles ? int(asked) : asked > 0 ? kMaxParticles : 0;
    // Must come before the emission rate is worked out below, which uses the clamped particle
    // count.
    if (!initWithTotalParticles(maxParticles)) return false;

    angle_ = num("angle");
    angleVar_ = num("angleVariance");
    duration_ = num("duration", DURATION_INFINITY);

    const long long src = d["blendFuncSource"].asInt(kGlSrcAlpha);
    const long long dst = d["blendFuncDestination"].asInt(771);
    // Only two blend modes exist here: any factor pair other than these additive ones is drawn
    // with ordinary alpha.
    additive_ = dst == kGlOne && (src == kGlSrcAlpha || src == kGlOne);

    startColor_ = {num("startColorRed"), num("startColorGreen"), num("startColorBlue"), num("startColorAlpha")};
    startColorVar_ = {num("startColorVarianceRed"), num("startColorVarianceGreen"), num("startColorVarianceBlue"),
                      num("startColorVarianceAlpha")};
    endColor_ = {num("finishColorRed"), num("finishColorGreen"), num("finishColorBlue"), num("finishColorAlpha")};
    endColorVar_ = {num("finishColorVarianceRed"), num("finishColorVarianceGreen"), num("finishColorVarianceBlue"),
                    num("finishColorVarianceAlpha")};

    startSize_ = num("startParticleSize");
    startSizeVar_ = num("startParticleSizeVariance");
    endSize_ = num("finishParticleSize", START_SIZE_EQUAL_TO_END_SIZE);
    endSizeVar_ = num("finishParticleSizeVariance");

    sourcePosition_ = {num("sourcePositionx"), num("sourcePositiony")};
    posVar_ = {num("sourcePositionVariancex"), num("sourcePositionVariancey")};

    startSpin_ = num("rotationStart");
    startSpinVar_ = num("rotationStartVariance");
    endSpin_ = num("rotationEnd");
    endSpinVar_ = num("rotationEndVariance");

    mode_ = d["emitterType"].asInt(0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    gravity_ = {num("gravityx"), num("gravityy")};
    speed_ = num("speed");
    speedVar_ = num("speedVariance");
    radialAccel_ = num("radialAcceleration");
    radialAccelVar_ = num("radialAccelVariance");
    tangentialAccel_ = num("tangentialAcceleration");
    tangentialAccelVar_ = num("tangentialAccelVariance");

    // The file's maxRadius is where a particle starts and minRadius where it ends, so the usual
    // motion is inwards.
    startRadius_ = num("maxRadius");
    startRadiusVar_ = num("maxRadiusVariance");
    endRadius_ = num("minRadius");
    endRadiusVar_ = num("minRadiusVariance");
    rotatePerSecond_ = num("rotatePerSecond");
    rotatePerSecondVar_ = num("rotatePerSecondVariance");

    switch (d["positionType"].asInt(0)) {
    case 1: positionType_ = PositionType::RELATIVE; break;
    case 2: positionType_ = PositionType::GROUPED; break;
    default: positionType_ = PositionType::FREE; break;
    }

    life_ = num("particleLifespan");
    lifeVar_ = num("particleLifespanVariance");
    // Enough to refill the emitter once per lifetime: 200 particles living 4 s give 50 a second. A
    // life of 0 or less gives rate 0, which emits nothing.
    emissionRate_ = life_ > 0 ? float(totalParticles_) / life_ : 0.f;

    const std::string textureName = d["textureFileName"].asString();
    if (textureName.empty()) {
        useBuiltinTexture();
    } else {
        // A leading slash marks an absolute path; other names are looked up beside the
        // description. A picture that fails to load is replaced by the built-in dot, so the init
        // still succeeds.
        const std::string path = textureName.front() == '/' ? textureName : dirname + textureName;
        Texture* tex = TextureCache::getInstance()->addImage(path);
        if (tex)
            setTexture(tex);
        else
            useBuiltinTexture();
    }
    return true;
}

// Clearing the flag stops draw from swapping this texture for the built-in dot.
void ParticleSystem::setTexture(Texture* texture) {
    texture_ = texture;
    builtinTexture_ = false;
}

// All emitters share one cached dot, which is drawn and uploaded only when the cache lacks it and
// a renderer exists. Without either, the texture is left null.
void ParticleSystem::useBuiltinTexture() {
    builtinTexture_ = true;
    TextureCache* cache = TextureCache::getInstance();
    Texture* tex = cache->getTextureForKey(kBuiltinDotKey);
    if (!tex && Director::getInstance()->getRenderer()) {
        // A soft white dot: full in the middle, fading smoothly to nothing at the rim.
        Image dot(kDotSize, kDotSize, 0xFFFFFF00u);
        const float c = (kDotSize - 1) * 0.5f;
        for (int y = 0; y < kDotSize; ++y)
            for (int x = 0; x < kDotSize; ++x) {
                // Distance from the centre as a share of the half width. The pixel grid runs from
                // 0 to 31, so the centre lies at 15.5, and the corners come out above 1 and are
                // clamped to transparent.
                const float r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (kDotSize * 0.5f);
                const float a = std::clamp(1.f - r, 0.f, 1.f);
                // The smoothstep curve a * a * (3 - 2a) flattens both ends: a = 0.5 gives 0.5, or
                // alpha 128, while a = 0.1 gives only 0.028. The colour stays white so particle
                // colours tint it unchanged.
                const uint32_t alpha = uint32_t(std::lround(a * a * (3 - 2 * a) * 255.f));
                dot.setPixel(x, y, 0xFFFFFF00u | alpha);
            }
        tex = cache->addImage(dot, kBuiltinDotKey);
    }
    texture_ = tex;
}

// Lowering the limit cuts live particles off the end of the list at once. The emission rate is
// left as it was.
void ParticleSystem::setTotalParticles(int n) {
    totalParticles_ = std::clamp(n, 0, kMaxParticles);
    if (int(particles_.size()) > totalParticles_) particles_.resize(std::size_t(totalParticles_));
    particles_.reserve(std::size_t(totalParticles_));
}

// ---------------------------------------------------------------- life cycle

void ParticleSystem::stopSystem() {
    // Ends emission only; live particles keep moving in update until they expire.
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Restarts from empty, unlike stopSystem, and drops the live particles immediately.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// The lifetime is drawn first because the per-second changes below divide by it. The world
// transform is read only for FREE positions; other types may pass anything.
void ParticleSystem::addParticle(const AffineTransform& world) {
    Particle p;
    p.timeToLive = std::max(0.f, life_ + lifeVar_ * randMinus1To1());
    p.pos = {sourcePosition_.x + posVar_.x * randMinus1To1(), sourcePosition_.y + posVar_.y * randMinus1To1()};

    const Color4F start = randomColor(startColor_, startColorVar_);
    const Color4F end = randomColor(endColor_, endColorVar_);
    p.color = start;
    // Turns a total change into a rate: alpha going from 1 to 0 over 4 s changes by -0.25 a
    // second. A zero lifetime gives rate 0 instead of a division by zero; such a particle is
    // removed in the same update.
    const float inv = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                    (end.a - start.a) * inv};

    p.size = std::max(0.f, startSize_ + startSizeVar_ * randMinus1To1());
    // The marker is compared exactly and is not a size; the particle keeps its own random start
    // size, and the end variance is ignored.
    if (endSize_ == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, endSize_ + endSizeVar_ * randMinus1To1());
        p.deltaSize = (endSize - p.size) * inv;
    }

    p.rotation = startSpin_ + startSpinVar_ * randMinus1To1();
    const float endSpin = endSpin_ + endSpinVar_ * randMinus1To1();
    p.deltaRotation = (endSpin - p.rotation) * inv;

    // FREE remembers the emitter's world place at birth, RELATIVE its place in the parent. GROUPED
    // needs no origin because it follows the node's full transform.
    if (positionType_ == PositionType::FREE)
        p.origin = world.apply(Vec2::ZERO);
    else if (positionType_ == PositionType::RELATIVE)
        p.origin = getNodeToParentTransform().apply(Vec2::ZERO);

    const float a = degToRad(angle_ + angleVar_ * randMinus1To1());
    if (mode_ == Mode::GRAVITY) {
        const float speed = speed_ + speedVar_ * randMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * randMinus1To1();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randMinus1To1();
    } else {
        const float startRadius = startRadius_ + startRadiusVar_ * randMinus1To1();
        p.radius = startRadius;
        if (endRadius_ == START_RADIUS_EQUAL_TO_END_RADIUS) {
            p.deltaRadius = 0;
        } else {
            const float endRadius = endRadius_ + endRadiusVar_ * randMinus1To1();
            p.deltaRadius = (endRadius - startRadius) * inv;
        }
        p.angle = a;
        // Despite the field's name it holds radians per second, so update can add it straight to
        // the angle, which is in radians too.
        p.degreesPerSecond = degToRad(rotatePerSecond_ + rotatePerSecondVar_ * randMinus1To1());
        // Replaces the position drawn above, so the position variance has no effect in radius
        // mode.
        p.pos = sourcePosition_ + Vec2(std::cos(a), std::sin(a)) * p.radius;
    }
    particles_.push_back(p);
}

// Emission comes before ageing, so new particles are also moved by this dt, and a slot freed in
// this call is filled in the next one at the earliest.
void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        // This is the interval between particles, not a frequency: 50 a second gives 0.02 s.
        const float rate = 1.f / emissionRate_;
        if (int(particles_.size()) < totalParticles_) emitCounter_ += dt;
        if (emitCounter_ >= rate) {
            // Computed once per batch, and only for FREE, the one type whose birth origin uses it.
            const AffineTransform world =
                positionType_ == PositionType::FREE ? getNodeToWorldTransform() : AffineTransform::IDENTITY;
            // A long frame catches up: with an interval of 0.02 s, a dt of 0.05 s emits two
            // particles and carries 0.01 s over.
            while (int(particles_.size()) < totalParticles_ && emitCounter_ >= rate) {
                addParticle(world);
                emitCounter_ -= rate;
            }
        }
        // A full system does not bank emission time for later.
        if (int(particles_.size()) >= totalParticles_) emitCounter_ = std::min(emitCounter_, rate);
        elapsed_ += dt;
        // Stopping here still lets the loop below age the particles already out.
        if (duration_ != DURATION_INFINITY && duration_ < elapsed_) stopSystem();
    } else if (active_) {
        // With no emission the clock still runs, so a limited duration ends and the system can
        // remove itself.
        elapsed_ += dt;
        if (duration_ != DURATION_INFINITY && duration_ < elapsed_) stopSystem();
    }

    // The index advances only past survivors, because a removed slot is refilled with the last
    // particle, which still has to be updated. List order is therefore not birth order, and an
    // index may name another particle after an update.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            // Radial points from the node's origin, not from the source position, and tangential
            // is that turned 90 degrees anticlockwise. At (3, 0) with accelerations -80 and 80 the
            // pull is (-80, 80).
            Vec2 radial = p.pos.getNormalized();
            Vec2 tangential(-radial.y, radial.x);
            radial *= p.radialAccel;
            tangential *= p.tangentialAccel;
            // Velocity changes before position, so the new speed already applies to this step.
            p.dir += (radial + tangential + gravity_) * dt;
            p.pos += p.dir * dt;
        } else {
            // Radius mode recomputes the position from angle and radius, so a changed source
            // position moves live particles as well.
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = sourcePosition_ + Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Kept last because removal from the parent may release the final reference to this object; no
    // member may be touched after it.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_) {
        unscheduleUpdate();
        removeFromParent();
    }
}

// ---------------------------------------------------------------- drawing

AffineTransform ParticleSystem::parentWorldFrom(const AffineTransform& world) const {
    // World is the parent's world times the node's own transform, so multiplying by the inverse on
    // the right leaves the parent's part.
    return world * getNodeToParentTransform().inverse();
}

// With the emitter moved from x = 100 to 200 and a particle offset of 5, FREE stays at 105 while
// GROUPED jumps to 205. RELATIVE ignores the node's own move but follows the parent's. In every
// mode the node's current rotation and scale still act on the offset.
Vec2 ParticleSystem::particleCenter(const Particle& p, const AffineTransform& world,
                                    const AffineTransform& parentWorld) const {
    switch (positionType_) {
    case PositionType::FREE: return p.origin + world.applyVector(p.pos);
    case PositionType::RELATIVE: return parentWorld.apply(p.origin) + world.applyVector(p.pos);
    case PositionType::GROUPED: break;
    }
    return world.apply(p.pos);
}

Vec2 ParticleSystem::getParticleWorldPosition(int index) const {
    if (index < 0 || index >= int(particles_.size())) return {};
    const AffineTransform world = getNodeToWorldTransform();
    return particleCenter(particles_[std::size_t(index)], world, parentWorldFrom(world));
}

float ParticleSystem::getParticleSize(int index) const {
    if (index < 0 || index >= int(particles_.size())) return 0;
    return particles_[std::size_t(index)].size;
}

Color4F ParticleSystem::getParticleColor(int index) const {
    if (index < 0 || index >= int(particles_.size())) return {};
    // Stored colours may drift slightly past 0..1 through repeated additions, so they are clamped
    // when read.
    return clampColor(particles_[std::size_t(index)].color);
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) {
    // The built-in dot follows the cache: a new renderer (or a purged cache) gets a fresh upload.
    if (builtinTexture_ && TextureCache::getInstance()->getTextureForKey(kBuiltinDotKey) != texture_.get())
        useBuiltinTexture();
    if (particles_.empty()) return;
    const AffineTransform parentWorld = parentWorldFrom(transform);
    // Brings the node's colour and opacity to 0..1 so they can multiply each particle's colour.
    const float tint[4] = {color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f};

    // A quad takes four corner vertices and two triangles, hence 4 and 6 per particle. The buffers
    // are members so their capacity is reused between frames.
    vertices_.resize(particles_.size() * 4);
    indices_.resize(particles_.size() * 6);
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const Vec2 center = particleCenter(p, transform, parentWorld);
        const float h = p.size * 0.5f;
        // Spin is clockwise in degrees; y points up, so the angle is negated.
        const float rad = -degToRad(p.rotation);
        const float cr = std::cos(rad), sr = std::sin(rad);
        // Spins the corner about the particle's centre first, then applies the node's rotation and
        // scale without its translation, which the centre already includes.
        auto corner = [&](float x, float y) {
            return center + transform.applyVector(Vec2(x * cr - y * sr, x * sr + y * cr));
        };
        const Color4F pc = clampColor(p.color);
        const Color4B c =
            Color4F(pc.r * tint[0], pc.g * tint[1], pc.b * tint[2], pc.a * tint[3]).toColor4B();
        Vertex* v = &vertices_[i * 4];
        // Corners run anticlockwise from the bottom left; v is 1 at the bottom because picture
        // rows count downwards.
        v[0] = {corner(-h, -h), c, 0.f, 1.f};
        v[1] = {corner(h, -h), c, 1.f, 1.f};
        v[2] = {corner(h, h), c, 1.f, 0.f};
        v[3] = {corner(-h, h), c, 0.f, 0.f};
        const int b = int(i * 4);
        int* idx = &indices_[i * 6];
        // The triangles share the diagonal from corner 0 to corner 2. The second particle starts
        // at b = 4 and gives 4, 5, 6 and 4, 6, 7.
        idx[0] = b;
        idx[1] = b + 1;
        idx[2] = b + 2;
        idx[3] = b;
        idx[4] = b + 2;
        idx[5] = b + 3;
    }
    renderer.drawTriangles(texture_.get(), vertices_.data(), int(vertices_.size()), indices_.data(),
                           int(indices_.size()), additive_ ? BlendMode::Additive : BlendMode::Alpha);
}

} // namespace platform
