// The headless level every test, the simulator and the benchmarks play on, and its replays.
#include "harness/LevelHarness.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/GameManager.h"
#include "bridges/SoundManager.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/nodes/SpriteFrame.h"
#include "platform/services/AudioEngine.h"
#include "platform/services/FileUtils.h"
#include "scene/GameNotes.h"
#include "scene/GameScene.h"

namespace harness {

namespace {

using Kind = Replay::Step::Kind;

// These words must match the ones Replay::parse() compares against.
const char* touchWord(Kind kind) {
    switch (kind) {
    case Kind::Began: return "began";
    case Kind::Moved: return "moved";
    case Kind::Ended: return "ended";
    default: return "";
    }
}

} // namespace

// ------------------------------------------------------------------ replay files

std::string Replay::text() const {
    // Writes the form that parse() reads back. Touches are plain lines, everything else starts
    // with "# ". Nine significant digits bring a float back exactly: a frame of 1/60 s is written
    // as 0.0166666675.
    std::string out = "# fizzlemoor replay\n# seed " + std::to_string(seed) + "\n# level " + std::to_string(level) + "\n";
    out += "# harness: the frames, specials and moves are comment lines the game binary skips\n";
    if (notes) out += "# notes\n";
    char line[160];
    for (const Step& s : steps) {
        switch (s.kind) {
        case Kind::Frames: std::snprintf(line, sizeof line, "# frames %d %.9g\n", s.count, double(s.dt)); break;
        case Kind::Special: std::snprintf(line, sizeof line, "# %.9f special %d\n", s.time, s.count); break;
        case Kind::ExtraMoves: std::snprintf(line, sizeof line, "# %.9f extramoves %d\n", s.time, s.count); break;
        default:
            std::snprintf(line, sizeof line, "%.9f %s %.9g %.9g %d\n", s.time, touchWord(s.kind), double(s.location.x),
                          double(s.location.y), s.id);
        }
        out += line;
    }
    return out;
}

// Resets out first, so after a failure it holds just what was read before the bad line. Comment
// lines with an unknown first word are skipped, but "#" must stand as its own word: "#frames 3
// 0.1" counts as a bad touch.
bool Replay::parse(const std::string& text, Replay& out, std::string& error) {
    out = Replay();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool seen = false;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        const bool comment = w[0] == "#";
        if (comment) w.erase(w.begin());
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        // The whole word must be a finite number; the peek() check rejects a tail, as in "1.5x".
        auto number_ = [](const std::string& t, double& v) {
            std::istringstream in(t);
            return bool(in >> v) && in.peek() == EOF && std::isfinite(v);
        };
        // Seeds use all 64 bits, which a double cannot hold exactly. The digit check is needed
        // because reading "-1" into an unsigned value would wrap around instead of failing; a
        // value above 18446744073709551615 fails in the extraction.
        auto whole = [](const std::string& t, uint64_t& v) {
            std::istringstream in(t);
            return t.find_first_not_of("0123456789") == std::string::npos && bool(in >> v) && in.peek() == EOF;
        };
        uint64_t seed = 0;
        double a = 0, b = 0, c = 0, d = 0;
        Step s;
        if (comment && w[0] == "fizzlemoor") {
            // The header may stand on any line, so its presence is tested after the loop.
            seen = w.size() == 2 && w[1] == "replay";
        } else if (comment && w[0] == "seed") {
            if (w.size() != 2 || !whole(w[1], seed)) return fail("bad seed");
            out.seed = seed;
        } else if (comment && w[0] == "level") {
            if (w.size() != 2 || !number_(w[1], a) || a < 0 || a > 100000) return fail("bad level");
            out.level = int(a);
        } else if (comment && w[0] == "notes") {
            out.notes = true;
        } else if (comment && w[0] == "frames") {
            // The limits are checked before the casts, keeping the count within int. A fraction is
            // cut off: 2.9 frames become 2.
            if (w.size() != 3 || !number_(w[1], a) || !number_(w[2], b) || a < 1 || a > 1e7 || b < 0 || b > 60)
                return fail("bad frames");
            s.kind = Kind::Frames;
            s.count = int(a);
            s.dt = float(b);
            out.steps.push_back(s);
        } else if (comment && w.size() == 3 && (w[1] == "special" || w[1] == "extramoves")) {
            // The time must be a finite number, but play() goes by the order of the steps and does
            // not read it.
            if (!number_(w[0], a) || !number_(w[2], b) || b < 0 || b > 1000) return fail("bad " + w[1]);
            s.kind = w[1] == "special" ? Kind::Special : Kind::ExtraMoves;
            s.time = a;
            s.count = int(b);
            out.steps.push_back(s);
        } else if (!comment) {
            if (w.size() != 5 || !number_(w[0], a) || !number_(w[2], b) || !number_(w[3], c) || !number_(w[4], d) ||
                std::fabs(b) > 1e6 || std::fabs(c) > 1e6 || d < 0 || d > 1000)
                return fail("bad touch '" + line + "'");
            // Kind::Frames marks an unknown word here, as no touch line can mean it.
            s.kind = w[1] == "began" ? Kind::Began : w[1] == "moved" ? Kind::Moved : w[1] == "ended" ? Kind::Ended : Kind::Frames;
            if (s.kind == Kind::Frames) return fail("bad touch '" + line + "'");
            s.time = a;
            s.location = platform::Vec2(float(b), float(c));
            s.id = int(d);
            out.steps.push_back(s);
        }
    }
    if (!seen) {
        error = "no \"# fizzlemoor replay\" line";
        return false;
    }
    return true;
}

bool Replay::write(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    file << text();
    // Flushing before the test makes a failed buffered write show in the result; a file that did
    // not open gives false as well.
    return bool(file.flush());
}

// ------------------------------------------------------------------ the harness

LevelHarness::LevelHarness(const std::string& assetsDir) {
    using namespace platform;
    // Comes before the first SoundManager::getInstance(), which fetches the audio engine and
    // starts preloading effects.
    AudioEngine::useSilentEngine();
    // The sound node outlives every scene, so it is taken out of the old one before the director
    // is purged.
    SoundManager::getInstance()->removeFromParentAndCleanup(false);
    Director::getInstance()->purge();
    Director::getInstance()->setRenderer(&renderer_);
    Director::getInstance()->setVisibleSize(Size(540, 960));
    if (!assetsDir.empty()) FileUtils::getInstance()->setAssetsPath(assetsDir);
    FileUtils::getInstance()->setStrict(true);
    FileUtils::getInstance()->clearMissing();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("SpriteSheets/GameSceneObjects.plist");
    GameKernel::setBoardOverride(nullptr);
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
}

LevelHarness::~LevelHarness() {
    using namespace platform;
    GameKernel::setBoardOverride(nullptr);
    GameKernel::setSeed(std::nullopt);
    SoundManager::getInstance()->removeFromParentAndCleanup(false);
    Director::getInstance()->purge();
    // The director was given a pointer to this object's own renderer_, which must not stay there
    // once the harness is gone.
    Director::getInstance()->setRenderer(nullptr);
    FileUtils::getInstance()->clearMissing();
    FileUtils::getInstance()->setStrict(false);
}

// Sets the renderer again after the purge, but relies on the constructor for the visible size and
// the assets path. game_ is cleared because it belonged to the old scene; call start() before
// using the level again.
void LevelHarness::newScene() {
    using namespace platform;
    SoundManager::getInstance()->removeFromParentAndCleanup(false);
    Director::getInstance()->purge();
    Director::getInstance()->setRenderer(&renderer_);
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
    game_ = nullptr;
}

void LevelHarness::start(int level, std::optional<uint64_t> seed, const GameKernel::BoardOverride* board,
                         bool withNotes) {
    // Seed and board are set before the scene is created, because creating it may already start
    // the kernel. A null board removes the override of an earlier level.
    if (seed) GameKernel::setSeed(*seed);
    GameKernel::setBoardOverride(board);
    GameManager::getInstance()->setActiveLevel(level);
    replay_ = Replay();
    replay_.level = level;
    replay_.notes = withNotes;
    levelTime_ = 0;
    frames_ = 0;
    kernel_ = GameKernel::getInstance();
    // The kernel is a singleton reused from level to level, and a node must leave its old parent
    // before it can be added to a new one.
    kernel_->removeFromParentAndCleanup(true);
    game_ = GameScene::create();
    scene_->addChild(game_, 10);
    if (withNotes)
        if (GameNotes* notes = GameNotes::create()) scene_->addChild(notes, 11);
    directTouches_ = false;
    if (!game_->getChildByTag(GameScene::kKernelTag)) {
        // A scene that does not host the kernel itself: start the level the way it would.
        game_->addChild(kernel_, 0, GameScene::kKernelTag);
        kernel_->setActiveScene(game_);
        kernel_->initGameKernel();
        directTouches_ = true;
    }
    // Read after the level has started, so the recording carries the seed in use even when the
    // caller gave none.
    replay_.seed = GameKernel::getLastSeed();
}

// Stamps the step with the level time and joins equal frames: three frames of the same dt become
// one step with count 3, stamped with the time of the first. A touch or a different dt in between
// starts a new step, which keeps the order exact.
void LevelHarness::note(Replay::Step s) {
    s.time = levelTime_;
    std::vector<Replay::Step>& steps = replay_.steps;
    if (s.kind == Kind::Frames && !steps.empty() && steps.back().kind == Kind::Frames && steps.back().dt == s.dt) {
        ++steps.back().count;
        return;
    }
    steps.push_back(s);
}

void LevelHarness::frame(float dt) {
    Replay::Step s;
    s.kind = Kind::Frames;
    s.count = 1;
    s.dt = dt;
    // Noted before the loop runs, so whatever afterFrame does is recorded behind this frame and
    // with the time already advanced.
    note(s);
    platform::Director::getInstance()->mainLoop(dt, false);
    levelTime_ += double(dt);
    ++frames_;
    if (afterFrame) afterFrame();
}

void LevelHarness::advance(float seconds) {
    // Rounds up to whole frames, with a small allowance for float error: a quotient of 3.00001
    // gives 3 frames and 3.2 gives 4. Zero seconds run none.
    const int n = int(std::ceil(seconds / step - 1e-4f));
    for (int i = 0; i < n; ++i) frame(step);
}

// Runs at least one frame, then up to about maxSeconds more. A finished game counts as settled
// too, so callers that need input must check which case ended the wait; false means time ran out.
bool LevelHarness::settle(float maxSeconds) {
    // A level a test started on its own plays on the kernel all the same.
    GameKernel* k = kernel_ ? kernel_ : GameKernel::getInstance();
    // The release's own timers start before the flags are read.
    frame(step);
    for (float t = 0; t < maxSeconds; t += step) {
        if (k->isReadyForInput() || k->isGameOver()) return true;
        frame(step);
    }
    return false;
}

// The touch is recorded before it is delivered, even when it is then ignored.
void LevelHarness::touch(Kind kind, const platform::Vec2& p, int id) {
    Replay::Step s;
    s.kind = kind;
    s.location = p;
    s.id = id;
    note(s);
    if (directTouches_) {
        // The direct path takes just finger 0 and drops touches once the level has ended.
        if (id != 0 || !game_ || game_->isLevelEnded()) return;
        if (kind == Kind::Began) kernel_->ProcessTouchBegin(p);
        if (kind == Kind::Moved) kernel_->ProcessTouchMoved(p);
        if (kind == Kind::Ended) kernel_->ProcessTouchEnded(p);
        return;
    }
    platform::EventDispatcher* e = platform::Director::getInstance()->getEventDispatcher();
    if (kind == Kind::Began) e->touchBegan(id, p);
    if (kind == Kind::Moved) e->touchMoved(id, p);
    if (kind == Kind::Ended) e->touchEnded(id, p);
}

void LevelHarness::touchBegan(const platform::Vec2& p, int id) { touch(Kind::Began, p, id); }
void LevelHarness::touchMoved(const platform::Vec2& p, int id) { touch(Kind::Moved, p, id); }
void LevelHarness::touchEnded(const platform::Vec2& p, int id) { touch(Kind::Ended, p, id); }

// Spreads the move evenly: 4 steps over 40 units touch at 10, 20, 30 and 40, with a frame after
// each. No frame follows the release, so the caller must run some, for instance with settle().
// With steps 0 it is a press and a release without moves.
void LevelHarness::drag(int row, int column, const platform::Vec2& by, int steps) {
    const platform::Vec2 start = kernel_->getPositionForCell(row, column);
    touchBegan(start);
    for (int i = 1; i <= steps; ++i) {
        touchMoved(start + by * (float(i) / float(steps)));
        frame(step);
    }
    touchEnded(start + by);
}

// The y axis points up. With a tile width of 60, half a tile down is {0, -30}; an unknown
// direction gives no movement.
platform::Vec2 LevelHarness::offset(int direction, float tiles) {
    const float d = tiles * GameKernel::getTileWidth();
    switch (direction) {
    case GameKernel::kUp: return {0, d};
    case GameKernel::kDown: return {0, -d};
    case GameKernel::kLeft: return {-d, 0};
    case GameKernel::kRight: return {d, 0};
    default: return {0, 0};
    }
}

void LevelHarness::buySpecial(int kind) {
    // The 0 is a placeholder time that note() overwrites.
    note({Kind::Special, 0, kind});
    kernel_->onUserAsksAddingSpecialBubble(kind);
}

void LevelHarness::addExtraMoves(int moves) {
    note({Kind::ExtraMoves, 0, moves});
    game_->addExtraMoves(moves);
}

// Runs the steps through the same calls as live play, so the replay is recorded anew. r must not
// be the harness's own replay_, which start() clears. No board override is passed, so the board
// depends on level and seed.
void LevelHarness::play(const Replay& r) {
    start(r.level, r.seed, nullptr, r.notes);
    for (const Replay::Step& s : r.steps) {
        switch (s.kind) {
        case Kind::Frames:
            for (int i = 0; i < s.count; ++i) frame(s.dt);
            break;
        case Kind::Began:
        case Kind::Moved:
        case Kind::Ended: touch(s.kind, s.location, s.id); break;
        case Kind::Special: buySpecial(s.count); break;
        case Kind::ExtraMoves: addExtraMoves(s.count); break;
        }
    }
}

} // namespace harness
