/*
 * Holds the settings of the game's particle effects and writes one of them out as an XML property
 * list. A preset starts from the defaults in Emitter, overrides the fields that shape its effect,
 * and is stored under its asset path. writeParticle looks a name up in that table, formats the
 * whole description in memory, and then creates the folders and the file. The table is built on
 * the first call and is read-only afterwards, so a new effect needs an entry in table(), while a
 * new setting needs both a field and a line in writeParticle.
 */
#include "particles.h"

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

// The settings of one emitter, as its description file stores them.
struct Emitter {
    // Presets that leave duration at -1 are the continuous effects; the bursts replace it with a
    // positive time such as 0.9. The whole-number settings are doubles too, and are cut to
    // integers when written.
    double maxParticles = 50, duration = -1, emitterType = 0;
    // Angles are in degrees, counted so that 90 points up and 270 down, as the rising and falling
    // presets below show.
    double angle = 90, angleVariance = 0, speed = 100, speedVariance = 0;
    double gravityx = 0, gravityy = 0, radialAcceleration = 0, radialAccelVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelVariance = 0;
    double particleLifespan = 1, particleLifespanVariance = 0;
    double startParticleSize = 32, startParticleSizeVariance = 0, finishParticleSize = 32, finishParticleSizeVariance = 0;
    double rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    // Channels run red, green, blue, alpha, with 1 as full strength. writeParticle pairs these
    // indexes with its channel names, so the order must stay the same in both places.
    double startColor[4] = {1, 1, 1, 1}, startColorVariance[4] = {0, 0, 0, 0};
    // The default end colour has alpha 0, so a preset that sets no finish colour still fades out.
    double finishColor[4] = {1, 1, 1, 0}, finishColorVariance[4] = {0, 0, 0, 0};
    double sourcePositionVariancex = 0, sourcePositionVariancey = 0;
    double blendFuncSource = 770, blendFuncDestination = 771;
    // The radius and rotatePerSecond fields are set just by the circling button preset, together
    // with emitterType 1.
    double maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0;
    double positionType = 0;
    std::string textureFileName;
};

// c must point to four doubles, since the size of the array is not checked here.
void color(double* c, double r, double g, double b, double a) {
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

// A burst of star sparks that fly out and fall (the code sets count, timing, speed and colour).
Emitter starBurst(const std::string& texture) {
    Emitter e;
    e.maxParticles = 100, e.duration = 0.9, e.angle = 90, e.angleVariance = 360;
    // Negative gravityy pulls against the upward axis, which makes the sparks fall after they fly
    // out.
    e.speed = 100, e.speedVariance = 70, e.gravityy = -260;
    e.particleLifespan = 1, e.particleLifespanVariance = 0.9;
    e.startParticleSize = 42, e.startParticleSizeVariance = 16, e.finishParticleSize = 12, e.finishParticleSizeVariance = 6;
    e.rotationStart = 0, e.rotationStartVariance = 180, e.rotationEnd = 360, e.rotationEndVariance = 180;
    color(e.startColor, 1, 1, 0.2, 1);
    color(e.startColorVariance, 0.1, 0.1, 0.1, 0);
    color(e.finishColor, 1, 0.6, 0.1, 0);
    e.blendFuncSource = 770, e.blendFuncDestination = 1;
    e.textureFileName = texture;
    return e;
}

// Keys are paths relative to the assets folder and must match the requested name exactly,
// including case and extension. Assigning to a key that is already present would replace the
// earlier preset.
std::map<std::string, Emitter> table() {
    std::map<std::string, Emitter> t;
    t["ParticleEffects/LavaFlow.plist"] = starBurst("particle_star_1.png");
    t["window/WinLava.plist"] = starBurst("particle_star_1.png");
    {   // golden sparkles all around a shop button about 220 points wide, circling it
        Emitter e;
        // A radius of 105 gives a circle 210 across, just inside the button's width of about 220.
        e.maxParticles = 40, e.emitterType = 1, e.maxRadius = 105, e.maxRadiusVariance = 10, e.minRadius = 80;
        // At 160 degrees a second, a sparkle of average life (1.1 s) travels 176 degrees, about
        // half way round the button.
        e.rotatePerSecond = 160, e.rotatePerSecondVariance = 40, e.angleVariance = 180;
        e.particleLifespan = 1.1, e.particleLifespanVariance = 0.3;
        e.startParticleSize = 34, e.startParticleSizeVariance = 12, e.finishParticleSize = 6;
        e.rotationStartVariance = 180, e.rotationEnd = 270;
        color(e.startColor, 1, 0.9, 0.4, 1);
        color(e.startColorVariance, 0, 0.1, 0.2, 0);
        color(e.finishColor, 1, 1, 1, 0);
        e.blendFuncDestination = 1, e.positionType = 2;
        e.textureFileName = "particle_texture.png";
        t["buttons/game/special_button_particle/particle_texture.plist"] = e;
    }
    {   // hearts rising from the lives heart (about 350 points wide)
        Emitter e;
        e.maxParticles = 60, e.duration = 1.5, e.angle = 90, e.angleVariance = 40, e.speed = 160, e.speedVariance = 60;
        // Gravity nearly uses up the launch speed within an average life: 160 - 90 * 1.6 leaves
        // 16, so the hearts slow almost to a stop as they fade instead of dropping back.
        e.gravityy = -90, e.particleLifespan = 1.6, e.particleLifespanVariance = 0.5;
        e.startParticleSize = 64, e.startParticleSizeVariance = 24, e.finishParticleSize = 24, e.finishParticleSizeVariance = 8;
        e.rotationStartVariance = 25, e.rotationEndVariance = 40;
        color(e.startColor, 1, 0.35, 0.5, 1);
        color(e.startColorVariance, 0, 0.2, 0.2, 0);
        color(e.finishColor, 1, 0.6, 0.8, 0);
        e.sourcePositionVariancex = 90, e.sourcePositionVariancey = 40;
        e.textureFileName = "particle_texture.png";
        t["window/lives_particle/particle_texture.plist"] = e;
    }
    {   // glitter around the score board
        Emitter e;
        e.maxParticles = 40, e.speed = 12, e.speedVariance = 6, e.angleVariance = 180;
        e.particleLifespan = 1, e.particleLifespanVariance = 0.5;
        // A finish size of 0 shrinks the glitter to nothing while its alpha also runs out.
        e.startParticleSize = 22, e.startParticleSizeVariance = 10, e.finishParticleSize = 0;
        e.rotationStartVariance = 180, e.rotationEnd = 180, e.rotationEndVariance = 90;
        color(e.startColor, 1, 0.95, 0.6, 1);
        color(e.startColorVariance, 0, 0.05, 0.3, 0);
        color(e.finishColor, 1, 1, 1, 0);
        e.sourcePositionVariancex = 130, e.sourcePositionVariancey = 45;
        e.blendFuncDestination = 1, e.positionType = 1;
        e.textureFileName = "sparkle_particle.png";
        t["window/sparkle.plist"] = e;
    }
    {   // confetti-like glitter falling across the win window
        Emitter e;
        // Direction 270 and negative gravity both point down, so the glitter speeds up as it
        // falls: from 80 to 80 + 30 * 3 = 170 over an average life.
        e.maxParticles = 80, e.angle = 270, e.angleVariance = 20, e.speed = 80, e.speedVariance = 30, e.gravityy = -30;
        // The base tangential acceleration stays 0, so the variance alone gives the pieces
        // differing sideways pushes.
        e.tangentialAccelVariance = 20;
        e.particleLifespan = 3, e.particleLifespanVariance = 1;
        e.startParticleSize = 26, e.startParticleSizeVariance = 10, e.finishParticleSize = 12;
        e.rotationStartVariance = 180, e.rotationEnd = 540, e.rotationEndVariance = 180;
        color(e.startColor, 0.8, 0.8, 0.8, 1);
        color(e.startColorVariance, 0.4, 0.4, 0.4, 0);
        color(e.finishColor, 1, 1, 1, 0);
        e.sourcePositionVariancex = 320, e.sourcePositionVariancey = 40;
        e.blendFuncDestination = 1;
        e.textureFileName = "sparkle_particle.png";
        t["window/sparkle_win.plist"] = e;
    }
    {   // slow grey-blue motes drifting up behind the lose window
        Emitter e;
        // No gravity is set, so an average mote keeps its speed and drifts 30 * 4 = 120 points in
        // its life.
        e.maxParticles = 40, e.angle = 90, e.angleVariance = 15, e.speed = 30, e.speedVariance = 12;
        e.particleLifespan = 4, e.particleLifespanVariance = 1.5;
        e.startParticleSize = 22, e.startParticleSizeVariance = 8, e.finishParticleSize = 8;
        color(e.startColor, 0.6, 0.7, 0.85, 0.6);
        color(e.startColorVariance, 0.1, 0.1, 0.1, 0.2);
        color(e.finishColor, 0.5, 0.6, 0.8, 0);
        e.sourcePositionVariancex = 300, e.sourcePositionVariancey = 60;
        e.textureFileName = "sparkle_particle.png";
        t["window/sparkle_lose.plist"] = e;
    }
    {   // bubbles rising over the main menu (scaled by screen width / 600)
        Emitter e;
        // The long life lets bubbles cross a tall screen: 120 * 8 + 15 * 8 * 8 / 2 = 1440 points
        // on average, before scaling. Shortening the life or lowering the speed makes them vanish
        // lower down.
        e.maxParticles = 60, e.angle = 90, e.angleVariance = 8, e.speed = 120, e.speedVariance = 45, e.gravityy = 15;
        e.tangentialAccelVariance = 25;
        e.particleLifespan = 8, e.particleLifespanVariance = 2;
        e.startParticleSize = 30, e.startParticleSizeVariance = 20, e.finishParticleSize = 44, e.finishParticleSizeVariance = 20;
        color(e.startColor, 1, 1, 1, 0.8);
        color(e.startColorVariance, 0, 0, 0, 0.15);
        // Alpha ends at 0.25 rather than 0, so a bubble is still faintly visible when its life
        // runs out.
        color(e.finishColor, 1, 1, 1, 0.25);
        e.sourcePositionVariancex = 320;
        e.textureFileName = "bubble.png";
        t["mainmenu/bubble_particle.plist"] = e;
    }
    {   // bubbles rising from the bottom of the map
        Emitter e;
        // Average travel is 110 * 11 + 10 * 11 * 11 / 2 = 1815 points, further than the menu
        // bubbles because the life is longer.
        e.maxParticles = 80, e.angle = 90, e.angleVariance = 6, e.speed = 110, e.speedVariance = 40, e.gravityy = 10;
        e.tangentialAccelVariance = 20;
        e.particleLifespan = 11, e.particleLifespanVariance = 2;
        e.startParticleSize = 26, e.startParticleSizeVariance = 16, e.finishParticleSize = 40, e.finishParticleSizeVariance = 16;
        color(e.startColor, 1, 1, 1, 0.75);
        color(e.finishColor, 1, 1, 1, 0.2);
        // The vertical spread stays 0, so the bubbles start on one horizontal line.
        e.sourcePositionVariancex = 520;
        e.textureFileName = "bubble_particle.png";
        t["maps/newmap/bubble_map.plist"] = e;
    }
    for (const char* name : {"maps/map_items/smoke_pipe.plist", "maps/map_items/smoke_submarine.plist"}) {
        // soft puffs rising from a pipe or a submarine's stack
        Emitter e;
        // The file name selects the variant: "smoke_submarine" contains the word and gets the
        // faster puffs, "smoke_pipe" does not. Renaming the asset without keeping that word would
        // change its look.
        bool sub = std::string(name).find("submarine") != std::string::npos;
        e.maxParticles = 40, e.angle = 90, e.angleVariance = 15, e.speed = sub ? 55 : 40, e.speedVariance = 12;
        // Opposite signs bend the two smokes opposite ways: over an average life of 3 s the
        // submarine's shifts by -12 * 9 / 2 = -54 points, the pipe's by 6 * 9 / 2 = 27.
        e.gravityx = sub ? -12 : 6, e.gravityy = 8;
        e.particleLifespan = 3, e.particleLifespanVariance = 1;
        // Puffs grow to about three times their size while fading, which reads as smoke spreading
        // out.
        e.startParticleSize = 28, e.startParticleSizeVariance = 10, e.finishParticleSize = 90, e.finishParticleSizeVariance = 20;
        e.rotationStartVariance = 180, e.rotationEndVariance = 180;
        color(e.startColor, 0.85, 0.9, 0.95, 0.65);
        color(e.finishColor, 0.8, 0.85, 0.9, 0);
        e.sourcePositionVariancex = 6;
        e.textureFileName = "smoke.png";
        t[name] = e;
    }
    {   // a burst of soft bubbles when a stage gate opens (scaled by 0.4 map width / 500)
        Emitter e;
        e.maxParticles = 90, e.duration = 0.8, e.angle = 90, e.angleVariance = 60, e.speed = 260, e.speedVariance = 100;
        // Positive gravity adds to the upward launch here, unlike in the star and heart bursts.
        e.gravityy = 90, e.particleLifespan = 2, e.particleLifespanVariance = 0.7;
        e.startParticleSize = 60, e.startParticleSizeVariance = 30, e.finishParticleSize = 30, e.finishParticleSizeVariance = 10;
        color(e.startColor, 0.85, 0.95, 1, 0.85);
        color(e.startColorVariance, 0.1, 0.05, 0, 0.1);
        color(e.finishColor, 0.8, 0.9, 1, 0);
        // 250 to either side covers 500 points, the width that the scale in the comment above
        // divides by.
        e.sourcePositionVariancex = 250, e.sourcePositionVariancey = 20;
        e.textureFileName = "blurry_blub.png";
        t["maps/newmap/blurry_blub.plist"] = e;
    }
    return t;
}

} // namespace

bool writeParticle(const std::filesystem::path& dir, const std::string& name) {
    // Built once, on the first call, and shared by later calls; being const, it can be searched
    // but not added to by accident.
    static const auto t = table();
    auto it = t.find(name);
    // An unknown name leaves the disk untouched, because nothing has been created at this point.
    if (it == t.end()) return false;
    const Emitter& e = it->second;
    std::ostringstream o;
    auto real = [&](const char* k, double v) { o << "  <key>" << k << "</key><real>" << v << "</real>\n"; };
    // The conversion drops any fraction, 2.9 becoming 2, so fields written this way must hold
    // whole numbers.
    auto integer = [&](const char* k, double v) { o << "  <key>" << k << "</key><integer>" << long(v) << "</integer>\n"; };
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    integer("maxParticles", e.maxParticles);
    real("duration", e.duration);
    integer("emitterType", e.emitterType);
    real("angle", e.angle);
    real("angleVariance", e.angleVariance);
    real("speed", e.speed);
    real("speedVariance", e.speedVariance);
    real("gravityx", e.gravityx);
    real("gravityy", e.gravityy);
    // No preset sets radial acceleration, so these two keys are written with the default 0.
    // Defaults are written out like other values, which keeps the set of keys the same for each
    // file.
    real("radialAcceleration", e.radialAcceleration);
    real("radialAccelVariance", e.radialAccelVariance);
    real("tangentialAcceleration", e.tangentialAcceleration);
    real("tangentialAccelVariance", e.tangentialAccelVariance);
    real("particleLifespan", e.particleLifespan);
    real("particleLifespanVariance", e.particleLifespanVariance);
    real("startParticleSize", e.startParticleSize);
    real("startParticleSizeVariance", e.startParticleSizeVariance);
    real("finishParticleSize", e.finishParticleSize);
    real("finishParticleSizeVariance", e.finishParticleSizeVariance);
    real("rotationStart", e.rotationStart);
    real("rotationStartVariance", e.rotationStartVariance);
    real("rotationEnd", e.rotationEnd);
    real("rotationEndVariance", e.rotationEndVariance);
    const char* ch[4] = {"Red", "Green", "Blue", "Alpha"};
    // Joins the prefix and the channel name, so i = 0 gives "startColorRed". The temporary string
    // lives until the call to real returns, which keeps its c_str() valid for that long.
    for (int i = 0; i < 4; ++i) real(("startColor" + std::string(ch[i])).c_str(), e.startColor[i]);
    for (int i = 0; i < 4; ++i) real(("startColorVariance" + std::string(ch[i])).c_str(), e.startColorVariance[i]);
    for (int i = 0; i < 4; ++i) real(("finishColor" + std::string(ch[i])).c_str(), e.finishColor[i]);
    for (int i = 0; i < 4; ++i) real(("finishColorVariance" + std::string(ch[i])).c_str(), e.finishColorVariance[i]);
    real("sourcePositionVariancex", e.sourcePositionVariancex);
    real("sourcePositionVariancey", e.sourcePositionVariancey);
    integer("blendFuncSource", e.blendFuncSource);
    integer("blendFuncDestination", e.blendFuncDestination);
    real("maxRadius", e.maxRadius);
    real("maxRadiusVariance", e.maxRadiusVariance);
    real("minRadius", e.minRadius);
    real("minRadiusVariance", e.minRadiusVariance);
    real("rotatePerSecond", e.rotatePerSecond);
    real("rotatePerSecondVariance", e.rotatePerSecondVariance);
    integer("positionType", e.positionType);
    o << "  <key>textureFileName</key><string>" << e.textureFileName << "</string>\n";
    o << "</dict>\n</plist>\n";
    std::filesystem::path p = dir / name;
    // The names contain subfolders, and opening a file does not create them. Existing folders are
    // fine; a failure to create one throws a filesystem error.
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream replaces an earlier file of that name, and is flushed and closed at the
    // end of this statement, before the function returns.
    std::ofstream(p) << o.str();
    return true;
}
