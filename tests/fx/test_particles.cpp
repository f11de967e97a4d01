/*
 * Checks particle systems from the outside: property-list descriptions are written to the
 * fixture's directory and loaded, and emitters built in code are run for simulated time and
 * measured. Nearly all timed tests follow one path: create and configure a system, add it to the
 * fixture's scene, call advance, then read particle counts, positions or sizes. Particles come out
 * in whole frames, so counts are usually checked as ranges around rate times time. The scene, the
 * texture cache, the list of missing files and the cosmetic random generator are shared state,
 * which is why looped cases remove their system before the next one starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "FxFixture.h"
#include "platform/core/Image.h"
#include "platform/core/Random.h"
#include "platform/nodes/ParticlePresets.h"
#include "platform/nodes/ParticleSystem.h"

using namespace platform;

namespace {

using Keys = std::map<std::string, std::string>;

// Every key of a particle description with a distinct value, so a swapped key shows up.
Keys fullDescription() {
    // The radius keys are filled in although emitterType is 0, because the loader is expected to
    // store the settings of both modes whichever one is active. There is no key for the emission
    // rate; it has to be derived from maxParticles and particleLifespan.
    return {
        {"maxParticles", "123"},           {"duration", "2.5"},
        {"emitterType", "0"},              {"angle", "45"},
        {"angleVariance", "7"},            {"speed", "110"},
        {"speedVariance", "11"},           {"gravityx", "3"},
        {"gravityy", "-9"},                {"radialAcceleration", "-21"},
        {"radialAccelVariance", "2.5"},    {"tangentialAcceleration", "13"},
        {"tangentialAccelVariance", "1.5"}, {"particleLifespan", "1.5"},
        {"particleLifespanVariance", "0.25"}, {"startParticleSize", "33"},
        {"startParticleSizeVariance", "4"}, {"finishParticleSize", "12"},
        {"finishParticleSizeVariance", "3"}, {"rotationStart", "10"},
        {"rotationStartVariance", "5"},    {"rotationEnd", "190"},
        {"rotationEndVariance", "6"},      {"startColorRed", "0.9"},
        {"startColorGreen", "0.8"},        {"startColorBlue", "0.7"},
        {"startColorAlpha", "0.6"},        {"startColorVarianceRed", "0.05"},
        {"startColorVarianceGreen", "0.06"}, {"startColorVarianceBlue", "0.07"},
        {"startColorVarianceAlpha", "0.08"}, {"finishColorRed", "0.1"},
        {"finishColorGreen", "0.2"},       {"finishColorBlue", "0.3"},
        {"finishColorAlpha", "0.4"},       {"finishColorVarianceRed", "0.01"},
        {"finishColorVarianceGreen", "0.02"}, {"finishColorVarianceBlue", "0.03"},
        {"finishColorVarianceAlpha", "0.04"}, {"sourcePositionVariancex", "17"},
        {"sourcePositionVariancey", "19"}, {"blendFuncSource", "770"},
        {"blendFuncDestination", "1"},     {"maxRadius", "80"},
        {"maxRadiusVariance", "8"},        {"minRadius", "5"},
        {"minRadiusVariance", "2"},        {"rotatePerSecond", "30"},
        {"rotatePerSecondVariance", "4"},  {"positionType", "2"},
        {"textureFileName", "dot.png"},
    };
}

// Writes a property list dictionary; numbers as <real>, the texture name as <string>.
void writePlist(const std::string& path, const Keys& keys) {
    // The stream closes when the function returns, so the file is complete before a test passes
    // its path to ParticleSystem::create.
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n";
    // The map iterates in key order, not in the order of the table above, so textureFileName comes
    // out last. Values are written without XML escaping and must not contain characters such as <
    // or &.
    for (const auto& [k, v] : keys) {
        // Whole numbers such as maxParticles and emitterType also go out as real, so the loader
        // has to accept a real where it needs an integer.
        const bool text = k == "textureFileName";
        out << "  <key>" << k << "</key>\n  <" << (text ? "string" : "real") << ">" << v << "</"
            << (text ? "string" : "real") << ">\n";
    }
    out << "</dict>\n</plist>\n";
}

void writeDot(const std::string& path) {
    Image img(8, 8, 0xFFFFFFFFu);
    // A failed ASSERT leaves only this helper, not the calling test, and it compiles only because
    // the helper returns void.
    ASSERT_TRUE(img.savePng(path));
}

struct ParticleTest : FxTest {
    // A plain gravity emitter with no variance: particles stand still where they are born.
    ParticleSystem* still(int total, float rate, float life) {
        // Speed, gravity and the variances keep their defaults, and tests that compare exact
        // positions rely on those being zero. The system is returned without a parent, so callers
        // can still change settings before adding it to the scene.
        ParticleSystem* ps = ParticleSystem::createWithTotalParticles(total);
        ps->setEmissionRate(rate);
        ps->setLife(life);
        ps->setStartSize(4);
        return ps;
    }
};

} // namespace

TEST_F(ParticleTest, DescriptionFileSetsEverySetting) {
    // The image must exist before the description is loaded. The name in the description is
    // relative and is looked up next to the property list.
    writeDot(dir + "/dot.png");
    writePlist(dir + "/fx.plist", fullDescription());
    ParticleSystem* ps = ParticleSystem::create(dir + "/fx.plist");
    ASSERT_NE(ps, nullptr);

    // Pairs each getter with a name, so that one loop can compare them all and a failure tells
    // which setting is wrong.
    const std::vector<std::pair<const char*, float>> floats = {
        {"duration", ps->getDuration()},
        {"angle", ps->getAngle()},
        {"angleVar", ps->getAngleVar()},
        {"speed", ps->getSpeed()},
        {"speedVar", ps->getSpeedVar()},
        {"gravity.x", ps->getGravity().x},
        {"gravity.y", ps->getGravity().y},
        {"radialAccel", ps->getRadialAccel()},
        {"radialAccelVar", ps->getRadialAccelVar()},
        {"tangentialAccel", ps->getTangentialAccel()},
        {"tangentialAccelVar", ps->getTangentialAccelVar()},
        {"life", ps->getLife()},
        {"lifeVar", ps->getLifeVar()},
        {"startSize", ps->getStartSize()},
        {"startSizeVar", ps->getStartSizeVar()},
        {"endSize", ps->getEndSize()},
        {"endSizeVar", ps->getEndSizeVar()},
        {"startSpin", ps->getStartSpin()},
        {"startSpinVar", ps->getStartSpinVar()},
        {"endSpin", ps->getEndSpin()},
        {"endSpinVar", ps->getEndSpinVar()},
        {"startColor.r", ps->getStartColor().r},
        {"startColor.g", ps->getStartColor().g},
        {"startColor.b", ps->getStartColor().b},
        {"startColor.a", ps->getStartColor().a},
        {"startColorVar.r", ps->getStartColorVar().r},
        {"startColorVar.g", ps->getStartColorVar().g},
        {"startColorVar.b", ps->getStartColorVar().b},
        {"startColorVar.a", ps->getStartColorVar().a},
        {"endColor.r", ps->getEndColor().r},
        {"endColor.g", ps->getEndColor().g},
        {"endColor.b", ps->getEndColor().b},
        {"endColor.a", ps->getEndColor().a},
        {"endColorVar.r", ps->getEndColorVar().r},
        {"endColorVar.g", ps->getEndColorVar().g},
        {"endColorVar.b", ps->getEndColorVar().b},
        {"endColorVar.a", ps->getEndColorVar().a},
        {"posVar.x", ps->getPosVar().x},
        {"posVar.y", ps->getPosVar().y},
        {"startRadius", ps->getStartRadius()},
        {"startRadiusVar", ps->getStartRadiusVar()},
        {"endRadius", ps->getEndRadius()},
        {"endRadiusVar", ps->getEndRadiusVar()},
        {"rotatePerSecond", ps->getRotatePerSecond()},
        {"rotatePerSecondVar", ps->getRotatePerSecondVar()},
        {"emissionRate", ps->getEmissionRate()},
    };
    // The names follow the getters, not the file keys: maxRadius arrives as startRadius, minRadius
    // as endRadius, and rotationStart as startSpin. The emission rate is total particles divided
    // by life, 123 / 1.5 = 82.
    const std::map<std::string, float> expected = {
        {"duration", 2.5f},       {"angle", 45},          {"angleVar", 7},
        {"speed", 110},           {"speedVar", 11},       {"gravity.x", 3},
        {"gravity.y", -9},        {"radialAccel", -21},   {"radialAccelVar", 2.5f},
        {"tangentialAccel", 13},  {"tangentialAccelVar", 1.5f}, {"life", 1.5f},
        {"lifeVar", 0.25f},       {"startSize", 33},      {"startSizeVar", 4},
        {"endSize", 12},          {"endSizeVar", 3},      {"startSpin", 10},
        {"startSpinVar", 5},      {"endSpin", 190},       {"endSpinVar", 6},
        {"startColor.r", 0.9f},   {"startColor.g", 0.8f}, {"startColor.b", 0.7f},
        {"startColor.a", 0.6f},   {"startColorVar.r", 0.05f}, {"startColorVar.g", 0.06f},
        {"startColorVar.b", 0.07f}, {"startColorVar.a", 0.08f}, {"endColor.r", 0.1f},
        {"endColor.g", 0.2f},     {"endColor.b", 0.3f},   {"endColor.a", 0.4f},
        {"endColorVar.r", 0.01f}, {"endColorVar.g", 0.02f}, {"endColorVar.b", 0.03f},
        {"endColorVar.a", 0.04f}, {"posVar.x", 17},       {"posVar.y", 19},
        {"startRadius", 80},      {"startRadiusVar", 8},  {"endRadius", 5},
        {"endRadiusVar", 2},      {"rotatePerSecond", 30}, {"rotatePerSecondVar", 4},
        {"emissionRate", 123 / 1.5f},
    };
    // Without this check, a setting listed only in the expected table would go untested unnoticed.
    // The opposite slip shows up by itself, since at() throws for an unknown name.
    ASSERT_EQ(floats.size(), expected.size());
    for (const auto& [name, value] : floats) EXPECT_FLOAT_EQ(value, expected.at(name)) << name;

    EXPECT_EQ(ps->getTotalParticles(), 123);
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(ps->getPositionType(), ParticleSystem::PositionType::GROUPED);
    EXPECT_TRUE(ps->isBlendAdditive());
    ASSERT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 8);
    // An empty list shows that the texture was found too, not just the description.
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}

TEST_F(ParticleTest, DescriptionEnumsAndBlendFactors) {
    writeDot(dir + "/dot.png");
    struct Case {
        const char* emitterType;
        const char* positionType; // "" leaves the key out
        const char* src;
        const char* dst;
        ParticleSystem::Mode mode;
        ParticleSystem::PositionType type;
        bool additive;
    };
    // In these rows the destination factor decides the blend: 1 is additive with either source,
    // 771 is not. The third row has no position type and expects the default, FREE.
    const Case cases[] = {
        {"1", "0", "770", "771", ParticleSystem::Mode::RADIUS, ParticleSystem::PositionType::FREE, false},
        {"0", "1", "1", "771", ParticleSystem::Mode::GRAVITY, ParticleSystem::PositionType::RELATIVE, false},
        {"0", "", "770", "1", ParticleSystem::Mode::GRAVITY, ParticleSystem::PositionType::FREE, true},
        {"1", "2", "1", "1", ParticleSystem::Mode::RADIUS, ParticleSystem::PositionType::GROUPED, true},
    };
    // Numbers the files case0.plist, case1.plist and so on, so each case loads a path of its own.
    int n = 0;
    for (const Case& c : cases) {
        Keys keys = fullDescription();
        keys["emitterType"] = c.emitterType;
        keys["blendFuncSource"] = c.src;
        keys["blendFuncDestination"] = c.dst;
        // Erasing is needed because the full description already holds positionType 2; merely
        // skipping the assignment would test GROUPED instead of the default.
        if (*c.positionType)
            keys["positionType"] = c.positionType;
        else
            keys.erase("positionType");
        const std::string path = dir + "/case" + std::to_string(n++) + ".plist";
        writePlist(path, keys);
        ParticleSystem* ps = ParticleSystem::create(path);
        ASSERT_NE(ps, nullptr) << path;
        EXPECT_EQ(ps->getEmitterMode(), c.mode) << path;
        EXPECT_EQ(ps->getPositionType(), c.type) << path;
        EXPECT_EQ(ps->isBlendAdditive(), c.additive) << path;
    }
}

// The two failures end differently: without a description there is no system at all, while a
// missing texture still gives a usable system and only reports the path.
TEST_F(ParticleTest, MissingDescriptionOrTextureIsReported) {
    EXPECT_EQ(ParticleSystem::create("ParticleEffects/NoSuchEffect.plist"), nullptr);
    EXPECT_TRUE(reported("ParticleEffects/NoSuchEffect.plist"));

    Keys keys = fullDescription();
    keys["textureFileName"] = "gone.png";
    writePlist(dir + "/notex.plist", keys);
    ParticleSystem* ps = ParticleSystem::create(dir + "/notex.plist");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(reported(dir + "/gone.png"));
}

TEST_F(ParticleTest, EmitsAtTheEmissionRate) {
    // Rate 50 for one second gives about 50 particles; with a short life fewer are alive at once.
    struct Case {
        float rate, life, seconds;
        int low, high;
    };
    // While nothing has died the count is rate times seconds, as in 50 * 1 = 50. In the last row
    // particles live 0.5 s, so the count settles at rate times life, 50 * 0.5 = 25. The ranges
    // allow for frame rounding, and the total of 1000 is far too high to interfere.
    const Case cases[] = {{50, 10, 1, 48, 51}, {50, 10, 2, 98, 101}, {20, 10, 1, 18, 21}, {50, 0.5f, 2, 23, 27}};
    for (const Case& c : cases) {
        ParticleSystem* ps = still(1000, c.rate, c.life);
        scene->addChild(ps);
        advance(c.seconds);
        EXPECT_GE(ps->getParticleCount(), c.low) << c.rate << " " << c.life << " " << c.seconds;
        EXPECT_LE(ps->getParticleCount(), c.high) << c.rate << " " << c.life << " " << c.seconds;
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, NeverExceedsTotalParticles) {
    // The rate asks for 500 particles in half a second, so the limit of 30 is what holds the
    // count. A life of 5 s outlasts the whole test, so no death can lower it and the counts can be
    // exact.
    ParticleSystem* ps = still(30, 1000, 5);
    scene->addChild(ps);
    advance(0.5f);
    EXPECT_EQ(ps->getParticleCount(), 30);
    EXPECT_TRUE(ps->isFull());
    ps->setTotalParticles(10);
    // Checked before time advances: lowering the total drops the surplus live particles at once
    // instead of waiting for them to die.
    EXPECT_EQ(ps->getParticleCount(), 10);
    advance(0.5f);
    EXPECT_EQ(ps->getParticleCount(), 10);
}

TEST_F(ParticleTest, StopsAfterDurationAndRemovesItselfAfterTheLastParticle) {
    // At most about 40 * 0.3 = 12 particles are alive at once, so the total of 100 never limits
    // emission and only the duration ends it.
    ParticleSystem* ps = still(100, 40, 0.3f);
    ps->setDuration(0.5f);
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);
    advance(0.45f);
    EXPECT_TRUE(ps->isActive());
    advance(0.15f); // 0.6 s: emission over, particles of the last 0.3 s alive
    EXPECT_FALSE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    const int before = ps->getParticleCount();
    // At 0.7 s only particles born after 0.4 s are left, about 4 of the 8 alive at 0.6 s. The
    // system must stay in the scene until the last of them is gone.
    advance(0.1f);
    EXPECT_LT(ps->getParticleCount(), before);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // The last particle is born by 0.5 s and dies by 0.8 s. From here only the scene is inspected,
    // since the removal may have released the last reference to ps.
    advance(0.2f); // 0.9 s > duration + life
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, WithoutAutoRemoveAStoppedSystemStaysAndCanRestart) {
    ParticleSystem* ps = still(100, 40, 0.2f);
    scene->addChild(ps);
    advance(0.5f);
    ps->stopSystem();
    // Longer than the 0.2 s life, so every particle emitted before the stop has died.
    advance(0.5f);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    advance(0.5f);
    EXPECT_GE(ps->getParticleCount(), 7); // 40 per second living 0.2 s
    EXPECT_LE(ps->getParticleCount(), 9);
}

TEST_F(ParticleTest, SameCosmeticSeedGivesTheSameParticles) {
    auto run = [&](uint64_t seed) {
        // The generator is global, so it is seeded before the system is created; any draw between
        // here and the last frame becomes part of the sequence being compared.
        Random::cosmetic().seed(seed);
        ParticleSystem* ps = ParticleFlower::create();
        ps->setPosition(100, 200);
        scene->addChild(ps);
        advance(0.5f);
        std::vector<float> out;
        for (int i = 0; i < ps->getParticleCount(); ++i) {
            Vec2 p = ps->getParticleWorldPosition(i);
            out.push_back(p.x);
            out.push_back(p.y);
            out.push_back(ps->getParticleSize(i));
        }
        ps->removeFromParent();
        return out;
    };
    const std::vector<float> a = run(77), b = run(77), c = run(78);
    // Each particle adds three floats, so this asks for more than ten particles and keeps the
    // equality below from passing on empty lists. The flower emits 250 / 4 = 62.5 per second,
    // about 31 in this run.
    ASSERT_GT(a.size(), 30u);
    // Exact float equality is intended: the same seed and the same frame steps must repeat the
    // same arithmetic.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(ParticleTest, PresetsEmitWithTheBuiltInTexture) {
    struct Case {
        const char* name;
        std::function<ParticleSystem*()> make;
        int total;
        float speed, radial, tangential, size;
    };
    const Case cases[] = {
        {"flower", [] { return ParticleFlower::create(); }, 250, 80, -60, 15, 30},
        {"galaxy", [] { return ParticleGalaxy::create(); }, 200, 60, -80, 80, 37},
        {"flower 60", [] { return ParticleFlower::createWithTotalParticles(60); }, 60, 80, -60, 15, 30},
    };
    for (const Case& c : cases) {
        ParticleSystem* ps = c.make();
        ASSERT_NE(ps, nullptr) << c.name;
        EXPECT_EQ(ps->getTotalParticles(), c.total) << c.name;
        // The rate scales with the total: 62.5 per second for the default flower, 15 for the one
        // with 60 particles.
        EXPECT_FLOAT_EQ(ps->getEmissionRate(), c.total / 4.f) << c.name;
        EXPECT_FLOAT_EQ(ps->getSpeed(), c.speed) << c.name;
        EXPECT_FLOAT_EQ(ps->getRadialAccel(), c.radial) << c.name;
        EXPECT_FLOAT_EQ(ps->getTangentialAccel(), c.tangential) << c.name;
        EXPECT_FLOAT_EQ(ps->getStartSize(), c.size) << c.name;
        EXPECT_FLOAT_EQ(ps->getAngleVar(), 360) << c.name;
        EXPECT_TRUE(ps->isBlendAdditive()) << c.name;
        ASSERT_NE(ps->getTexture(), nullptr) << c.name;
        // The presets share one cached texture under this key, so the pointers must be identical.
        EXPECT_EQ(ps->getTexture(), TextureCache::getInstance()->getTextureForKey("__builtin_particle_dot"));
        scene->addChild(ps);
        advance(1.f);
        // One second of emission, rounded down: 62 for the flower, with 60 to 63 accepted. This
        // holds only while the presets' particles live longer than a second.
        const int expected = int(c.total / 4.f);
        EXPECT_GE(ps->getParticleCount(), expected - 2) << c.name;
        EXPECT_LE(ps->getParticleCount(), expected + 1) << c.name;
        ps->removeFromParent();
    }
    EXPECT_TRUE(FileUtils::getInstance()->getMissing().empty());
}

TEST_F(ParticleTest, PresetSettingsCanBeChanged) {
    ParticleFlower* ps = ParticleFlower::createWithTotalParticles(20);
    ps->setLife(0.3f);
    ps->setLifeVar(0);
    // 200 per second for the 0.1 s duration gives exactly the total of 20. At the preset's own
    // rate, 20 / 4 = 5 per second, hardly one would appear in that time.
    ps->setEmissionRate(200);
    ps->setDuration(0.1f);
    ps->setRadialAccel(0);
    ps->setAutoRemoveOnFinish(true);
    scene->addChild(ps);
    advance(0.1f);
    EXPECT_EQ(ps->getParticleCount(), 20);
    // Brings the time to 0.5 s. The last particle dies by 0.1 + 0.3 = 0.4 s, which is certain only
    // because the life variance was set to zero.
    advance(0.4f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, PositionTypeDecidesWhetherParticlesFollowTheEmitter) {
    // Particles that do not move; then the emitter and its holder move and we see where they are.
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 afterEmitterMove; // offset of the particle after the emitter moved by (100, 0)
        Vec2 afterHolderMove;  // further offset after the holder moved by (0, 50)
    };
    // FREE particles stay put in the world, RELATIVE ones live in the space of the emitter's
    // parent and follow only the holder, and GROUPED ones live in the emitter's own space and
    // follow both moves.
    const Case cases[] = {
        {ParticleSystem::PositionType::FREE, {0, 0}, {0, 0}},
        {ParticleSystem::PositionType::RELATIVE, {0, 0}, {0, 50}},
        {ParticleSystem::PositionType::GROUPED, {100, 0}, {0, 50}},
    };
    for (const Case& c : cases) {
        Node* holder = Node::create();
        holder->setPosition(10, 20);
        scene->addChild(holder);
        // With a total of 1 and a life of 10 s, index 0 is the same particle throughout. At 100
        // per second it is due after 0.01 s, within the single 1/30 s step below.
        ParticleSystem* ps = still(1, 100, 10);
        ps->setPositionType(c.type);
        ps->setPosition(30, 40);
        holder->addChild(ps);
        advance(1.f / 30);
        ASSERT_EQ(ps->getParticleCount(), 1);
        const Vec2 born = ps->getParticleWorldPosition(0);
        // Birth place is holder plus emitter: 10 + 30 = 40 across and 20 + 40 = 60 up.
        EXPECT_NEAR(born.x, 40, 1e-3);
        EXPECT_NEAR(born.y, 60, 1e-3);
        // No time passes from here on, so any change in position comes from the node transforms
        // and not from motion or a new birth.
        ps->setPosition(130, 40);
        const Vec2 moved = ps->getParticleWorldPosition(0);
        EXPECT_NEAR(moved.x - born.x, c.afterEmitterMove.x, 1e-3) << int(c.type);
        EXPECT_NEAR(moved.y - born.y, c.afterEmitterMove.y, 1e-3) << int(c.type);
        holder->setPosition(10, 70);
        const Vec2 moved2 = ps->getParticleWorldPosition(0);
        // Measured from the position after the first move, so the two effects are not added
        // together.
        EXPECT_NEAR(moved2.x - moved.x, c.afterHolderMove.x, 1e-3) << int(c.type);
        EXPECT_NEAR(moved2.y - moved.y, c.afterHolderMove.y, 1e-3) << int(c.type);
        holder->removeFromParent();
    }
}

TEST_F(ParticleTest, GravityModeMovesParticlesAlongTheirAngle) {
    ParticleSystem* ps = still(1, 100, 10);
    ps->setSpeed(100);
    ps->setAngle(90);
    ps->setGravity({0, -50});
    scene->addChild(ps);
    advance(1.f / 60);
    ASSERT_EQ(ps->getParticleCount(), 1);
    // The reference is taken once the particle exists, so the time spent waiting for its birth
    // does not count in the one second measured.
    const Vec2 p0 = ps->getParticleWorldPosition(0);
    advance(1.f);
    const Vec2 p1 = ps->getParticleWorldPosition(0);
    EXPECT_NEAR(p1.x, p0.x, 1e-3);
    // Upwards at 100 points per second, slowed by gravity: v t - g t^2 / 2 = 75 (Euler gives a bit less).
    EXPECT_NEAR(p1.y - p0.y, 75, 2);
}

TEST_F(ParticleTest, RadiusModeCirclesFromStartToEndRadius) {
    ParticleSystem* ps = still(1, 100, 2);
    ps->setEmitterMode(ParticleSystem::Mode::RADIUS);
    ps->setStartRadius(100);
    ps->setEndRadius(20);
    ps->setRotatePerSecond(90);
    ps->setPosition(200, 200);
    scene->addChild(ps);
    // The step equals the emission interval of 1/100 s, so the particle is born in the first step.
    // The radius shrinks by (100 - 20) / 2 = 40 per second, only 0.4 per step, which fits the
    // tolerance of 1 below.
    advance(1.f / 100, 1.f / 100);
    ASSERT_EQ(ps->getParticleCount(), 1);
    const Vec2 center(200, 200);
    EXPECT_NEAR(ps->getParticleWorldPosition(0).distance(center), 100, 1);
    const float a0 = (ps->getParticleWorldPosition(0) - center).getAngle();
    advance(1.f, 1.f / 100);
    // Halfway through its life: radius halfway from 100 to 20, a quarter turn counter-clockwise.
    EXPECT_NEAR(ps->getParticleWorldPosition(0).distance(center), 60, 1);
    // The angle may wrap around during the turn: going from 170 to -100 degrees gives -270, and
    // adding a full turn restores the real 90.
    float turned = (ps->getParticleWorldPosition(0) - center).getAngle() - a0;
    if (turned < 0) turned += 2 * std::numbers::pi_v<float>;
    EXPECT_NEAR(turned, std::numbers::pi_v<float> / 2, 0.02);
}

TEST_F(ParticleTest, SizeSpinAndColourChangeOverLife) {
    ParticleSystem* ps = still(1, 100, 1);
    ps->setStartSize(40);
    ps->setEndSize(10);
    ps->setStartColor({1, 0, 0, 1});
    ps->setEndColor({0, 0, 1, 0});
    scene->addChild(ps);
    // One small step for the birth; the size falls by 30 per second, so it is at most about 0.3
    // below 40 when first read.
    advance(0.01f, 0.01f);
    ASSERT_EQ(ps->getParticleCount(), 1);
    EXPECT_NEAR(ps->getParticleSize(0), 40, 0.5);
    // Half of the one second life: the size is midway between 40 and 10, and red, blue and alpha,
    // each running between 0 and 1, all meet at 0.5.
    advance(0.5f, 0.01f);
    EXPECT_NEAR(ps->getParticleSize(0), 25, 0.5);
    const Color4F c = ps->getParticleColor(0);
    EXPECT_NEAR(c.r, 0.5, 0.02);
    EXPECT_NEAR(c.b, 0.5, 0.02);
    EXPECT_NEAR(c.a, 0.5, 0.02);
}

TEST_F(ParticleTest, DrawsAllParticlesInOneBatch) {
    ParticleSystem* ps = ParticleGalaxy::createWithTotalParticles(40);
    scene->addChild(ps);
    // Runs 60 frames, yet one draw call is expected afterwards, so the renderer's counts cover the
    // latest frame only.
    for (int i = 0; i < 60; ++i) Director::getInstance()->mainLoop(1.f / 60, true);
    ASSERT_GT(ps->getParticleCount(), 5);
    EXPECT_EQ(renderer.getDrawCallCount(), 1);
    // Each particle is a quad of two triangles, so this also shows that no live particle is left
    // out of the batch.
    EXPECT_EQ(renderer.getTriangleCount(), 2 * ps->getParticleCount());
}

TEST_F(ParticleTest, BuiltInTextureFollowsARendererChange) {
    ParticleSystem* ps = ParticleFlower::create();
    scene->addChild(ps);
    advance(0.2f);
    Texture* first = ps->getTexture();
    ASSERT_NE(first, nullptr);
    // Keeps the old texture alive across the change. If it were freed, the new one could land at
    // the same address and the pointer comparison would fail although the texture was replaced.
    RefPtr<Texture> keep(first);
    NullRenderer other;
    Director::getInstance()->setRenderer(&other);
    // The replacement is checked after a frame has run on the new renderer, since that is when the
    // system draws with it.
    Director::getInstance()->mainLoop(1.f / 60, true);
    EXPECT_NE(ps->getTexture(), first);
    EXPECT_NE(ps->getTexture(), nullptr);
    EXPECT_EQ(ps->getTexture(), TextureCache::getInstance()->getTextureForKey("__builtin_particle_dot"));
    EXPECT_EQ(other.getDrawCallCount(), 1);
    // The other renderer is a local object, so the scene and the cached textures are dropped and
    // the fixture's renderer is put back before it is destroyed. Otherwise the director would keep
    // a dangling pointer into the teardown.
    Director::getInstance()->purge();
    TextureCache::getInstance()->removeAllTextures();
    Director::getInstance()->setRenderer(&renderer);
}
