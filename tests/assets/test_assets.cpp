// Checks the generated assets against the manifest: every entry exists and decodes (pictures,
// sheets and their frames, particle descriptions, fonts, sounds and music), and every asset name
// the game's code opens is listed.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Plist.h"
#include "tests/assets/Manifest.h"

namespace fs = std::filesystem;
using platform::PlistValue;

namespace {

const fs::path kAssets = FIZZ_TEST_ASSETS_DIR;
// The list that the generated files in kAssets are checked against. Both paths come from build
// definitions.
const fs::path kManifest = fs::path(FIZZ_SOURCE_DIR) / "assets" / "manifest.txt";

using Entry = fizztest::ManifestEntry;

std::vector<Entry> readManifest(const fs::path& path) { return fizztest::readManifest(path); }

std::string readBytes(const fs::path& p, std::size_t n) {
    std::ifstream in(p, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    // The string is cut to the bytes really read, so a short file gives a short string and a file
    // that does not open gives an empty one. Callers check the length instead of finding zero
    // padding.
    s.resize(std::size_t(in.gcount()));
    return s;
}

// True when the file starts like an MP3: an ID3 tag or an MPEG frame sync.
bool looksLikeMp3(const fs::path& p) {
    std::string h = readBytes(p, 3);
    // A shorter file cannot hold either mark, and the byte reads below need at least two
    // characters.
    if (h.size() < 3) return false;
    if (h == "ID3") return true;
    // The casts are needed because char may be signed, and 0xFF would then compare as -1. A frame
    // sync is eleven set bits: all of the first byte and the top three of the second, so FF FB
    // passes and FF 1B does not.
    return uint8_t(h[0]) == 0xFF && (uint8_t(h[1]) & 0xE0) == 0xE0;
}

bool looksLikeWav(const fs::path& p) {
    std::string h = readBytes(p, 12);
    // Bytes 4 to 7 hold the chunk length, which differs from file to file and is left out of the
    // comparison.
    return h.size() == 12 && h.compare(0, 4, "RIFF") == 0 && h.compare(8, 4, "WAVE") == 0;
}

// Set once the sound checks opened the audio output.
bool audioOpened = false;

// Audio output on the dummy driver, opened once for the sound checks.
bool openAudio() {
    // The static initialiser runs once, so a failure is remembered as well: later calls return
    // false without trying again.
    static bool ok = [] {
        // The driver is chosen before the audio subsystem starts, because SDL reads the variable
        // at that moment. The dummy driver lets the checks run on a machine with no sound card.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        Mix_Init(MIX_INIT_MP3);
        // Two channels in the default 16-bit format at 44100 Hz. The length computed for effects
        // in checkEntry uses these numbers, so they must change together.
        return Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }();
    // Kept outside the function so that the final teardown can tell whether there is a mixer to
    // close.
    audioOpened = audioOpened || ok;
    return ok;
}

// Size of a decodable picture, or an error.
std::string pictureSize(const fs::path& p, int& w, int& h) {
    // Checked first so that an absent file is reported as "missing" and not as a decoding error.
    // An empty result means success, and w and h are set only once the picture has decoded.
    if (!fs::exists(p)) return "missing";
    SDL_Surface* s = IMG_Load(p.string().c_str());
    if (!s) return std::string("does not decode: ") + IMG_GetError();
    w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (w <= 0 || h <= 0) return "is empty";
    return "";
}

// Every key a particle description must hold.
const char* const kParticleKeys[] = {
    "maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed", "speedVariance", "gravityx",
    "gravityy", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance",
    "particleLifespan", "particleLifespanVariance", "startParticleSize", "startParticleSizeVariance",
    "finishParticleSize", "finishParticleSizeVariance", "rotationStart", "rotationStartVariance", "rotationEnd",
    "rotationEndVariance", "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
    "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue", "startColorVarianceAlpha",
    "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha", "finishColorVarianceRed",
    "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha", "sourcePositionVariancex",
    "sourcePositionVariancey", "blendFuncSource", "blendFuncDestination", "maxRadius", "maxRadiusVariance",
    "minRadius", "minRadiusVariance", "rotatePerSecond", "rotatePerSecondVariance", "positionType",
    "textureFileName"};

// Checks one manifest entry inside an assets folder; "" when it is fine, else what is wrong.
std::string checkEntry(const fs::path& dir, const Entry& e) {
    // For a frame the name is a key inside a sheet and not a file, so this path goes unused for
    // that kind.
    fs::path p = dir / e.name;
    if (e.kind == "file") {
        int w = 0, h = 0;
        return pictureSize(p, w, h);
    }
    if (e.kind == "sheet" || e.kind == "frame") {
        // A sheet and its frames share the checks up to the picture size. A frame entry therefore
        // also fails when its sheet is broken, and one damaged picture can produce several
        // reports.
        fs::path plist = dir / (e.kind == "sheet" ? e.name : e.sheet);
        if (!fs::exists(plist)) return "sheet " + plist.filename().string() + " missing";
        PlistValue root;
        std::string err;
        if (!platform::plist::parseFile(plist.string(), root, &err)) return "sheet does not parse: " + err;
        const PlistValue& meta = root["metadata"];
        if (meta["format"].asInt() != 2) return "sheet format is not 2";
        // The picture name is taken relative to the folder of the sheet description, not to the
        // assets folder.
        fs::path picture = plist.parent_path() / meta["textureFileName"].asString();
        int w = 0, h = 0;
        std::string bad = pictureSize(picture, w, h);
        if (!bad.empty()) return "sheet picture " + picture.filename().string() + " " + bad;
        platform::Size size = platform::plist::parseSize(meta["size"].asString());
        // Frame rectangles are given in picture pixels, so a stated size that differs from the
        // real picture would make the bounds check below meaningless.
        if (int(size.width) != w || int(size.height) != h) return "sheet size differs from its picture";
        // A sheet entry ends here. What follows looks at one named frame.
        if (e.kind == "sheet") return root["frames"].asDict().empty() ? "sheet has no frames" : "";
        const PlistValue& f = root["frames"][e.name];
        // An absent frame is reported before its fields are read, so the message names the missing
        // frame and not an empty rectangle.
        if (f.isNull()) return "frame not in " + e.sheet;
        platform::Rect r = platform::plist::parseRect(f["frame"].asString());
        if (r.size.width <= 0 || r.size.height <= 0) return "frame is empty";
        // The far edges may touch the picture border but not cross it: in a picture 512 wide, a
        // frame at x = 500 may be 12 wide, but not 13.
        if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + r.size.width > w || r.origin.y + r.size.height > h)
            return "frame lies outside the sheet picture";
        // Equal sizes mean that no transparent border was trimmed off the frame when the sheet was
        // packed.
        platform::Size source = platform::plist::parseSize(f["sourceSize"].asString());
        if (source.width != r.size.width || source.height != r.size.height) return "frame size and source size differ";
        if (f["rotated"].asBool(true)) return "frame is rotated";
        return "";
    }
    if (e.kind == "particle") {
        if (!fs::exists(p)) return "missing";
        PlistValue root;
        std::string err;
        if (!platform::plist::parseFile(p.string(), root, &err)) return "does not parse: " + err;
        // All keys are checked before any value is used, so the texture and blend reads below work
        // on keys that are present. The first missing key ends the check.
        for (const char* key : kParticleKeys)
            if (!root.has(key)) return std::string("lacks the key ") + key;
        int w = 0, h = 0;
        fs::path texture = p.parent_path() / root["textureFileName"].asString();
        std::string bad = pictureSize(texture, w, h);
        if (!bad.empty()) return "texture " + root["textureFileName"].asString() + " " + bad;
        long long blend = root["blendFuncDestination"].asInt();
        // Two pairs of source and destination pass: 770 with 1, and 770 with 771.
        if (root["blendFuncSource"].asInt() != 770 || (blend != 1 && blend != 771)) return "unknown blend mode";
        return "";
    }
    if (e.kind == "font") {
        if (!fs::exists(p)) return "missing";
        // The font library starts at the first font entry and stays up for the later ones; the
        // global teardown closes it.
        if (!TTF_WasInit() && TTF_Init() != 0) return "the font library does not start";
        TTF_Font* font = TTF_OpenFont(p.string().c_str(), 32);
        if (!font) return std::string("does not open: ") + TTF_GetError();
        int w = 0, h = 0;
        // Opening a font does not prove that it has usable glyphs, so a sample with letters, a
        // space and digits is measured as well.
        TTF_SizeUTF8(font, "Fizzlemoor 0123", &w, &h);
        TTF_CloseFont(font);
        if (w <= 0 || h <= 0) return "draws no text";
        return "";
    }
    if (e.kind == "sound" || e.kind == "music") {
        if (!fs::exists(p)) return "missing";
        std::string ext = p.extension().string();
        // The first bytes are compared with the extension because a decoder may go by content: a
        // WAV file renamed to .mp3 could still load and would otherwise pass.
        if (ext == ".mp3" && !looksLikeMp3(p)) return "is not an MP3 file";
        if (ext == ".wav" && !looksLikeWav(p)) return "is not a WAV file";
        // The mixer must be open before an effect is loaded, since loading converts the samples to
        // the output format.
        if (!openAudio()) return std::string("audio does not open: ") + Mix_GetError();
        if (e.kind == "sound") {
            Mix_Chunk* c = Mix_LoadWAV(p.string().c_str());
            if (!c) return std::string("does not decode: ") + Mix_GetError();
            // The chunk is already in the output format, so its length in bytes is divided by
            // 44100 frames * 2 channels * 2 bytes = 176400 per second. A chunk of 88200 bytes
            // lasts 0.5 s.
            double seconds = double(c->alen) / (44100.0 * 2 * 2);
            Mix_FreeChunk(c);
            if (seconds < 0.02 || seconds > 4) return "an effect should last 0.02 to 4 s, not " + std::to_string(seconds);
            return "";
        }
        Mix_Music* m = Mix_LoadMUS(p.string().c_str());
        if (!m) return std::string("does not decode: ") + Mix_GetError();
        // The length has to be read before the music is freed. The mixer returns a negative length
        // when it cannot tell, and that fails the lower limit below.
        double seconds = Mix_MusicDuration(m);
        Mix_FreeMusic(m);
        if (seconds < 15 || seconds > 45) return "a music loop should last 15 to 45 s, not " + std::to_string(seconds);
        return "";
    }
    // A misspelt kind in the manifest becomes a problem of its own, so the entry cannot slip
    // through unchecked.
    return "unknown kind " + e.kind;
}

std::vector<std::string> checkAll(const fs::path& dir, const std::vector<Entry>& entries) {
    std::vector<std::string> problems;
    for (const Entry& e : entries) {
        std::string bad = checkEntry(dir, e);
        // Checking goes on after a failure, so one run lists every bad asset. The form kind
        // "name": problem matters, because the broken-folder tests search for parts of it.
        if (!bad.empty()) problems.push_back(e.kind + " \"" + e.name + "\": " + bad);
    }
    return problems;
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += "  " + x + "\n";
    return s;
}

// The asset names the game's code opens (patterned names expanded).
const char* const kNamesTheGameOpens[] = {
    "Arrow.png", "AuxiliarySprites/BlackRegion.png", "AuxiliarySprites/WhiteBorder.png",
    "AuxiliarySprites/WhiteRegion.png", "AuxiliarySprites/circle.png", "BackgroundBoard/bbi.png",
    "BackgroundBoard/bbo.png", "BackgroundBoard/center.png", "BackgroundBoard/edgeb.png",
    "BackgroundBoard/edgew.png", "BackgroundBoard/wbi.png", "BackgroundBoard/wbo.png", "BackgroundBoard/wwi.png",
    "BackgroundBoard/wwo.png", "BubbleBlast.png", "Bubbly.png", "ChanceWheel/ChanceWheelIcon.png",
    "ChanceWheel/ChanceWheelSector.png", "ChanceWheel/ChanceWheel_Hand.png", "ChanceWheel/Coin.png",
    "ChanceWheel/OneSideFade.png", "ChanceWheel/Shine.png", "ChanceWheel/fingerpoint.png", "LevelCompleted.png",
    "Marvelous.png", "MascotHappy.png", "MascotShocked.png", "Mascot_Body.png", "Mascot_EyeBrow.png",
    "Mascot_EyeBrow_Sad.png", "Mascot_Eyes.png", "Mascot_Fin.png", "Mascot_Hair.png", "Mascot_LeftHand_Happy.png",
    "Mascot_LeftHand_Sad.png", "Mascot_Mouth_Happy.png", "Mascot_Mouth_Sad.png", "Mascot_RightHand_Happy.png",
    "Mascot_RightHand_Sad.png", "Mascot_rope.png", "Mascot_score_holder.png", "Motion Streak/BombTarHead.png",
    "Motion Streak/BombTarTail.png", "Motion Streak/motion_head_b1.png", "Motion Streak/motion_head_b2.png",
    "Motion Streak/motion_head_b3.png", "Motion Streak/motion_head_b4.png", "Motion Streak/motion_tail_b1.png",
    "Motion Streak/motion_tail_b2.png", "Motion Streak/motion_tail_b3.png", "Motion Streak/motion_tail_b4.png",
    "Musics/GameMusic1.mp3", "Musics/GameMusic2.mp3", "Musics/GameMusic3.mp3", "Musics/lose.mp3", "Musics/main.mp3",
    "Musics/win.mp3", "ParticleEffects/LavaFlow.plist", "ParticleEffects/SparkleParticle.png",
    "ParticleEffects/WB.png", "ParticleEffects/bubble_remove.png", "ParticleEffects/particle_star_1.png",
    "ParticleEffects/particle_star_2.png", "ParticleEffects/particle_star_3.png", "Pearl.png", "PearlHolder.png",
    "ScoreBar.png", "ScoreBarBG.png", "Sensiontional.png", "Shine.png", "Sounds/Bomb.wav",
    "Sounds/BubbleCircular.wav", "Sounds/BubbleColorKiller.wav", "Sounds/BubbleDrop.wav", "Sounds/BubblePop.wav",
    "Sounds/BubbleSelect.wav", "Sounds/BubbleSwoosh.wav", "Sounds/BubbleUnlock.wav", "Sounds/BubbleUpgrade.wav",
    "Sounds/ButtonDown.wav", "Sounds/ButtonUp.wav", "Sounds/Coin.wav", "Sounds/LevelUp.wav",
    "Sounds/LockedReject.wav", "Sounds/LoseMessage.wav", "Sounds/Pearl.wav", "Sounds/StageUp.wav",
    "Sounds/StarCymbal.wav", "Sounds/StarGame.wav", "Sounds/WheelTurn.mp3", "Sounds/WinMessage.wav",
    "Sounds/WindowInOut.wav", "Sounds/magic_bell_2.wav", "Sounds/vocals/vocal_a_o.mp3",
    "Sounds/vocals/vocal_bubbleblast.mp3", "Sounds/vocals/vocal_bubbly.mp3", "Sounds/vocals/vocal_marvelous.mp3",
    "Sounds/vocals/vocal_oh_no.mp3", "Sounds/vocals/vocal_sensentional.mp3", "Sounds/vocals/vocal_yoohoo.mp3",
    "SpecialBubbleTutorial.png", "Spiral.png", "SpriteSheets/GameSceneObjects.plist",
    "SpriteSheets/GameSceneObjects.png", "SpriteSheets/MapStage01.plist", "SpriteSheets/MapStage01.png",
    "SpriteSheets/MapStage02.plist", "SpriteSheets/MapStage02.png", "SpriteSheets/MapStage03.plist",
    "SpriteSheets/MapStage03.png", "SpriteSheets/MapStage04.plist", "SpriteSheets/MapStage04.png",
    "SpriteSheets/MapStage05.plist", "SpriteSheets/MapStage05.png", "SpriteSheets/MapStage06.plist",
    "SpriteSheets/MapStage06.png", "SpriteSheets/MascotFish.plist", "SpriteSheets/MascotFish.png", "Stripes.png",
    "Target.png", "TutorialDialogBox.png", "TwistedStar.png", "WhiteOutline.png", "WorldBackground/f1.png",
    "WorldBackground/f2.png", "WorldBackground/f3.png", "WorldBackground/f4.png", "WorldBackground/f5.png",
    "b1.png", "b2.png", "b3.png", "b4.png", "buttons/back.png", "buttons/btn_connect.png",
    "buttons/btn_disconnect.png", "buttons/btn_empty_bordered.png", "buttons/btn_end_game.png",
    "buttons/btn_keepgoing.png", "buttons/btn_keepgoing_move_on.png", "buttons/btn_next.png", "buttons/btn_no.png",
    "buttons/btn_ok.png", "buttons/btn_play.png", "buttons/btn_play_window.png", "buttons/btn_quit.png",
    "buttons/btn_rate.png", "buttons/btn_refresh.png", "buttons/btn_retry.png", "buttons/btn_share.png",
    "buttons/btn_tryagain.png", "buttons/coin_box_board.png", "buttons/game/SPC_color_killer.png",
    "buttons/game/SPC_cross.png", "buttons/game/SPC_horz.png", "buttons/game/SPC_spiral.png",
    "buttons/game/SPC_vert.png", "buttons/game/special_button_particle/particle_texture.plist",
    "buttons/game/special_button_particle/particle_texture.png", "buttons/game/special_cell_holder.png",
    "buttons/game/tag_empty.png", "buttons/game/tag_free.png", "buttons/heart_board.png", "buttons/holder.png",
    "buttons/music.png", "buttons/music_0.png", "buttons/popup.png", "buttons/question.png", "buttons/settings.png",
    "buttons/sound.png", "buttons/sound_0.png", "c1.png", "c2.png", "c3.png", "c4.png", "cell divider.png",
    "cross.png", "dashboard.png", "fingerpoint.png", "fingerpointDown.png", "fonts/ChopinScript.ttf",
    "fonts/Lato.ttf", "fonts/Playball.ttf", "fonts/chancery.ttf", "fonts/comicsans.ttf", "fonts/pacifico.ttf",
    "fonts/ubuntu_b.ttf", "fonts/ubuntu_r.ttf", "frame_clear.png", "goopy.png", "laser_b.png", "laser_g.png",
    "laser_p.png", "laser_r.png", "lock/bl.png", "lock/br.png", "lock/ul.png", "lock/ur.png", "mainmenu/bg.png",
    "mainmenu/bubble.png", "mainmenu/bubble_particle.plist", "mainmenu/bubbles/b1.png", "mainmenu/bubbles/b2.png",
    "mainmenu/bubbles/b3.png", "mainmenu/bubbles/b4.png", "mainmenu/fish.png", "mainmenu/left_rock.png",
    "mainmenu/longrope.png", "mainmenu/overlay_filter.png", "mainmenu/rayset.png", "mainmenu/right_rock.png",
    "mainmenu/sea_weed1.png", "mainmenu/sea_weed2.png", "mainmenu/sea_weed4.png", "mainmenu/sea_weed5.png",
    "mainmenu/ship_wreck.png", "mainmenu/silh1.png", "mainmenu/silh2.png", "mainmenu/silh_balloon.png",
    "mainmenu/title_board.png", "mainmenu/up_rock.png", "maps/map_items/smoke_pipe.plist",
    "maps/map_items/smoke_submarine.plist", "maps/map_items_silh/wreck_silh_lq.png", "maps/newmap/asc1.png",
    "maps/newmap/asc2.png", "maps/newmap/asc3.png", "maps/newmap/blurry_blub.plist", "maps/newmap/blurry_blub.png",
    "maps/newmap/bubble.png", "maps/newmap/bubble_b.png", "maps/newmap/bubble_bw.png",
    "maps/newmap/bubble_map.plist", "maps/newmap/bw_asc1.png", "maps/newmap/bw_asc2.png", "maps/newmap/bw_asc3.png",
    "maps/newmap/bw_crv1.png", "maps/newmap/bw_crv2.png", "maps/newmap/bw_crv3.png", "maps/newmap/cloud.png",
    "maps/newmap/coin_sheet.png", "maps/newmap/crv1.png", "maps/newmap/crv2.png", "maps/newmap/crv3.png",
    "maps/newmap/divider2.png", "maps/newmap/divider2_bw.png", "maps/newmap/lightbg.png", "maps/newmap/star_1.png",
    "maps/newmap/star_2.png", "maps/newmap/star_3.png", "maps/newmap/waves.png", "maps/newmap/waves_bw.png",
    "num0_1.png", "num0_2.png", "num1_1.png", "num1_2.png", "num2_1.png", "num2_2.png", "num3_1.png", "num3_2.png",
    "num4_1.png", "num4_2.png", "num5_1.png", "num5_2.png", "num6_1.png", "num6_2.png", "num7_1.png", "num7_2.png",
    "num8_1.png", "num8_2.png", "num9_1.png", "num9_2.png", "ocean_floor.png", "radiallight.png", "ray.png",
    "social/facebookpicture.png", "social/fake_pictures/0001.png", "social/fake_pictures/0003.png",
    "social/fake_pictures/0004.png", "social/frame.png", "social/main_user.png", "sparkle.png", "splash/logo.png",
    "splash/splash_bg.png", "star_1.png", "star_2.png", "star_3.png", "star_win_1.png", "star_win_3.png",
    "starholder.png", "window/WinLava.plist", "window/baloons_left.png", "window/baloons_right.png",
    "window/box_corner_top_left.png", "window/box_corner_top_left_3d.png", "window/box_corner_top_left_3d_blue.png",
    "window/box_corner_top_left_3d_khaki.png", "window/box_corner_top_left_transparent.png",
    "window/bullet_sign.png", "window/close_button_margined.png", "window/coins.png", "window/dimple.png",
    "window/failed_sign.png", "window/game_banner.png", "window/gradient.png", "window/heart.png",
    "window/heart_broken.png", "window/level_holder.png", "window/lives_particle/particle_texture.plist",
    "window/lives_particle/particle_texture.png", "window/particle_star_1.png", "window/passed_sign.png",
    "window/radar/radar_body.png", "window/radar/radar_sig1.png", "window/radar/radar_sig1_g.png",
    "window/radar/radar_sig2.png", "window/radar/radar_sig2_g.png", "window/radar/radar_sig3.png",
    "window/radar/radar_sig3_g.png", "window/radiallight.png", "window/ray.png", "window/refresh.png",
    "window/rope.png", "window/sparkle.plist", "window/sparkle_lose.plist", "window/sparkle_win.plist",
    "window/tint_filter.png", "window/white_flash.png",
};

// Shuts the media libraries down after the last test.
class MediaEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The mixer is closed only if the sound checks opened it, which a filtered run may not do.
        // SDL itself goes last, because the other libraries are built on it.
        if (audioOpened) {
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (TTF_WasInit()) TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};
// The pointer exists only so that registration runs during static initialisation, before the tests
// start. The test framework owns the environment and deletes it.
const auto* const kMediaEnvironment = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

class AssetsTest : public ::testing::Test {
protected:
    // The manifest is read again for each test. A file that cannot be opened gives an empty list
    // and no error here.
    void SetUp() override { entries_ = readManifest(kManifest); }
    std::vector<Entry> entries_;
};

} // namespace

TEST_F(AssetsTest, ManifestListsEveryKind) {
    std::map<std::string, int> counts;
    for (auto& e : entries_) counts[e.kind]++;
    // Files and frames have a lower limit and may grow freely. The other kinds are counted
    // exactly, so adding a sheet, particle, font, sound or song means changing its number here. A
    // kind with no entry counts as 0 and fails.
    EXPECT_GE(counts["file"], 200);
    EXPECT_GE(counts["frame"], 100);
    EXPECT_EQ(counts["sheet"], 8);
    EXPECT_EQ(counts["particle"], 12);
    EXPECT_EQ(counts["font"], 8);
    EXPECT_EQ(counts["sound"], 30);
    EXPECT_EQ(counts["music"], 6);
}

TEST_F(AssetsTest, EveryNameTheGameOpensIsInTheManifest) {
    std::set<std::string> listed;
    for (auto& e : entries_) {
        listed.insert(e.name);
        // A sheet line stands for its picture too: SpriteSheets/MapStage01.plist also covers
        // SpriteSheets/MapStage01.png.
        if (e.kind == "sheet") listed.insert(fs::path(e.name).replace_extension(".png").string());
    }
    std::vector<std::string> missing;
    // The list is kept by hand, so a name newly opened by the game is checked here only after it
    // has been added to it.
    for (const char* n : kNamesTheGameOpens)
        if (!listed.count(n)) missing.push_back(n);
    EXPECT_TRUE(missing.empty()) << "not in the manifest:\n" << join(missing);
}

TEST_F(AssetsTest, OpenedNamesOutsideTheManifestAreReported) {
    const std::vector<std::string> opened = {"b1.png", "SpriteSheets/GameSceneObjects.png", "Sounds/BubblePop.wav",
                                             "/tmp/downloaded/1234.png", "nothing_like_this.png"};
    // The first three names pass as a file, the picture of a listed sheet and a sound. The fourth
    // is skipped as an absolute path, which leaves one name to report.
    EXPECT_EQ(fizztest::unlistedAssets(opened), std::vector<std::string>{"nothing_like_this.png"});
}

TEST_F(AssetsTest, FrameNamesAreUniqueAcrossSheets) {
    std::map<std::string, std::string> seen;
    for (auto& e : entries_) {
        if (e.kind != "frame") continue;
        // A repeated name does not replace the first entry, so the iterator still points to the
        // sheet seen first and the message can name both.
        auto [it, fresh] = seen.emplace(e.name, e.sheet);
        EXPECT_TRUE(fresh) << e.name << " is in " << it->second << " and " << e.sheet;
    }
}

TEST_F(AssetsTest, EveryGeneratedAssetExistsAndDecodes) {
    // An unreadable manifest gives no entries and so no problems, and the test would pass without
    // checking anything.
    ASSERT_FALSE(entries_.empty()) << kManifest;
    auto problems = checkAll(kAssets, entries_);
    EXPECT_TRUE(problems.empty()) << problems.size() << " bad assets:\n" << join(problems);
}

TEST_F(AssetsTest, PicturesWhoseSizeTheCodeUsesHaveTheirLayout) {
    struct Case {
        const char* name;
        int w, h;
    };
    // the dialog frame is cut 23 pixels in from each side around a 184 x 184 centre; the shop
    // buttons' label sits at (293, 104), the centre of the bordered button; coin frames are 64 x 64
    // at x = 64 ... 448; window corner pictures hold a corner of the stated size plus edge strips
    const Case cases[] = {{"TutorialDialogBox.png", 230, 230},
                          {"buttons/btn_empty_bordered.png", 586, 208},
                          {"maps/newmap/coin_sheet.png", 512, 64}};
    // The expected sizes follow from the layout: 23 + 184 + 23 = 230 for the dialog, twice (293,
    // 104) = 586 x 208 for the button, and 448 + 64 = 512 for the end of the last coin frame.
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ASSERT_EQ(pictureSize(kAssets / c.name, w, h), "") << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
    const std::pair<const char*, int> corners[] = {{"window/box_corner_top_left.png", 340},
                                                   {"window/box_corner_top_left_transparent.png", 340},
                                                   {"window/box_corner_top_left_3d.png", 130},
                                                   {"window/box_corner_top_left_3d_khaki.png", 130},
                                                   {"window/box_corner_top_left_3d_blue.png", 80}};
    for (auto [name, corner] : corners) {
        int w = 0, h = 0;
        ASSERT_EQ(pictureSize(kAssets / name, w, h), "") << name;
        // The picture has to be larger than its corner in both directions, because the edge strips
        // take up pixels beyond it. An equal size would leave no strip to use.
        EXPECT_GT(w, corner) << name;
        EXPECT_GT(h, corner) << name;
    }
}

TEST_F(AssetsTest, BubblesAndCreaturesDifferPerColour) {
    // each colour's creature has its own outline: compare the opaque-pixel masks pairwise
    std::vector<std::vector<bool>> masks;
    for (int k = 1; k <= 4; ++k) {
        fs::path p = kAssets / ("c" + std::to_string(k) + ".png");
        SDL_Surface* s = IMG_Load(p.string().c_str());
        ASSERT_NE(s, nullptr) << p;
        // In this format the bytes lie in the order red, green, blue, alpha on every machine, so
        // the alpha of a pixel is at offset 3 whatever format the file had.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        ASSERT_NE(rgba, nullptr);
        std::vector<bool> m(std::size_t(rgba->w * rgba->h));
        // Rows are found through the pitch, since a surface may pad them beyond 4 bytes per pixel,
        // while the mask is packed by width alone. A pixel counts as part of the creature when its
        // alpha is above 128.
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                m[std::size_t(y * rgba->w + x)] =
                    static_cast<uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] > 128;
        SDL_FreeSurface(rgba);
        masks.push_back(m);
    }
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            // The likeness of two shapes is their shared area divided by their joint area. With
            // 600 pixels in both and 1000 in either it is 0.6 and passes; 800 of 1000 gives 0.8
            // and fails.
            std::size_t both = 0, either = 0;
            for (std::size_t i = 0; i < masks[a].size(); ++i) {
                both += masks[a][i] && masks[b][i];
                either += masks[a][i] || masks[b][i];
            }
            // Two fully transparent pictures would lead to a division by zero, so the test stops
            // here first.
            ASSERT_GT(either, 0u);
            EXPECT_LT(double(both) / double(either), 0.75) << "creatures " << a + 1 << " and " << b + 1
                                                           << " have nearly the same shape";
        }
}

// A small assets folder made from copies of real generated files, to check that the check fails.
class BrokenAssetsTest : public ::testing::Test {
public:
    void SetUp() override {
        // The process number in the name keeps test processes that run at the same time out of
        // each other's folder.
        dir_ = fs::temp_directory_path() / ("fizz_assets_check_" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same number may have left behind, because the
        // copying below refuses to overwrite an existing file.
        fs::remove_all(dir_);
        // The list includes files that no entry below names: the texture of the LavaFlow particle
        // and the picture of the MascotFish sheet. Without them the intact copies would already
        // fail.
        for (const char* f : {"b1.png", "Sounds/BubblePop.wav", "Musics/main.mp3", "fonts/Lato.ttf",
                              "ParticleEffects/LavaFlow.plist", "ParticleEffects/particle_star_1.png",
                              "SpriteSheets/MascotFish.plist", "SpriteSheets/MascotFish.png"}) {
            // Copying does not create folders, so the parent of each file has to exist first.
            fs::create_directories((dir_ / f).parent_path());
            fs::copy_file(kAssets / f, dir_ / f);
        }
        // Assigning the whole list also drops any entry that an earlier fault case added.
        entries_ = {{"file", "", "b1.png"},
                    {"sound", "", "Sounds/BubblePop.wav"},
                    {"music", "", "Musics/main.mp3"},
                    {"font", "", "fonts/Lato.ttf"},
                    {"particle", "", "ParticleEffects/LavaFlow.plist"},
                    {"sheet", "", "SpriteSheets/MascotFish.plist"},
                    {"frame", "SpriteSheets/MascotFish.plist", "Mascot_Body.png"}};
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The problems found in the small folder.
    std::vector<std::string> problems() { return checkAll(dir_, entries_); }
    // The temporary stream is closed at the end of the statement, so the new bytes are in the file
    // before the next check reads it. The old content is discarded.
    void overwrite(const char* name, const std::string& bytes) { std::ofstream(dir_ / name, std::ios::binary) << bytes; }
    // Public, like the methods above, because the fault functions reach the fixture through a
    // BrokenAssetsTest reference, which a derived test class could not use for protected members.
    fs::path dir_;
    std::vector<Entry> entries_;
};

// The baseline for the fault cases: it shows that a problem reported there comes from the damage
// and was not in the copies already.
TEST_F(BrokenAssetsTest, IntactCopiesPass) { EXPECT_TRUE(problems().empty()) << join(problems()); }

TEST_F(BrokenAssetsTest, EachFaultIsReportedWithTheAssetName) {
    struct Case {
        const char* what;
        // Each function does one piece of damage, to the files or to the entry list, and gets the
        // fixture as an argument because it captures nothing.
        std::function<void(BrokenAssetsTest&)> breakIt;
        const char* expectedName;
    };
    const Case cases[] = {
        {"removed picture", [](BrokenAssetsTest& t) { fs::remove(t.dir_ / "b1.png"); }, "\"b1.png\": missing"},
        {"corrupt picture", [](BrokenAssetsTest& t) { t.overwrite("b1.png", "not a picture"); }, "\"b1.png\""},
        {"WAV posing as MP3",
         [](BrokenAssetsTest& t) { fs::copy_file(t.dir_ / "Sounds/BubblePop.wav", t.dir_ / "Musics/main.mp3",
                                                 fs::copy_options::overwrite_existing); },
         "\"Musics/main.mp3\": is not an MP3"},
        {"removed sound", [](BrokenAssetsTest& t) { fs::remove(t.dir_ / "Sounds/BubblePop.wav"); },
         "\"Sounds/BubblePop.wav\": missing"},
        {"corrupt font", [](BrokenAssetsTest& t) { t.overwrite("fonts/Lato.ttf", "nope"); }, "\"fonts/Lato.ttf\""},
        {"particle texture removed",
         [](BrokenAssetsTest& t) { fs::remove(t.dir_ / "ParticleEffects/particle_star_1.png"); },
         "\"ParticleEffects/LavaFlow.plist\": texture particle_star_1.png missing"},
        {"particle key dropped",
         [](BrokenAssetsTest& t) {
             std::ifstream in(t.dir_ / "ParticleEffects/LavaFlow.plist");
             std::string s((std::istreambuf_iterator<char>(in)), {});
             // The key is renamed and its value kept, so the description still parses and only the
             // key check can fail. If the key is not found, the replacement throws and the test
             // fails instead of checking an undamaged file.
             auto at = s.find("<key>gravityy</key>");
             s.replace(at, std::string("<key>gravityy</key>").size(), "<key>gravityz</key>");
             t.overwrite("ParticleEffects/LavaFlow.plist", s);
         },
         "lacks the key gravityy"},
        {"sheet picture removed", [](BrokenAssetsTest& t) { fs::remove(t.dir_ / "SpriteSheets/MascotFish.png"); },
         "\"SpriteSheets/MascotFish.plist\": sheet picture MascotFish.png missing"},
        {"frame not in its sheet",
         [](BrokenAssetsTest& t) { t.entries_.push_back({"frame", "SpriteSheets/MascotFish.plist", "Nothing.png"}); },
         "\"Nothing.png\": frame not in SpriteSheets/MascotFish.plist"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh folder and entry list. Otherwise the damage would add up,
        // and a later case could match a problem left by an earlier one.
        TearDown();
        SetUp();
        c.breakIt(*this);
        auto found = problems();
        std::string all = join(found);
        // Searching for a part of the text allows further problems beside the expected one.
        // Removing the sheet picture, for example, is reported for the sheet and again for its
        // frame.
        EXPECT_NE(all.find(c.expectedName), std::string::npos) << c.what << ": got\n" << all;
    }
}

TEST_F(BrokenAssetsTest, StrictFileAccessNamesTheMissingAsset) {
    auto* files = platform::FileUtils::getInstance();
    // The file service is shared by the whole program, so its folder and strictness are remembered
    // here and put back at the end.
    std::string oldPath = files->getAssetsPath();
    bool oldStrict = files->isStrict();
    files->setAssetsPath(dir_.string());
    files->setStrict(true);
    // Names recorded by earlier tests are dropped, so a match below can only come from this test.
    files->clearMissing();
    fs::remove(dir_ / "ParticleEffects/LavaFlow.plist");
    PlistValue v;
    // The name is relative, so it is looked up through the assets folder set above, unlike the
    // full paths that checkEntry passes.
    EXPECT_FALSE(platform::plist::parseFile("ParticleEffects/LavaFlow.plist", v));
    const auto& missing = files->getMissing();
    // A search within each recorded name also accepts one that has a folder in front of it.
    bool named = std::any_of(missing.begin(), missing.end(), [](const std::string& m) {
        return m.find("ParticleEffects/LavaFlow.plist") != std::string::npos;
    });
    EXPECT_TRUE(named);
    files->clearMissing();
    // The checks above do not end the test when they fail, so the old settings are restored even
    // after a failed check.
    files->setStrict(oldStrict);
    files->setAssetsPath(oldPath);
}
