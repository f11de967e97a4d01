#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/GameKernel.h"
#include "platform/backends/NullRenderer.h"
#include "platform/core/Math.h"

class GameScene;

namespace platform {
class Scene;
}

namespace harness {

// What a level played on the harness went through, from its start: the level, its seed and every
// step in order (runs of frames, touches, bought specials and moves), with the level time of each.
struct Replay {
    struct Step {
        enum class Kind { Frames, Began, Moved, Ended, Special, ExtraMoves };
        Kind kind = Kind::Frames;
        // Seconds of virtual time since the level start when the step began.
        double time = 0;
        // Frames of a run, the special's kind, or the moves bought.
        int count = 0;
        // Seconds per frame of a run.
        float dt = 0;
        // The finger and where it is.
        int id = 0;
        platform::Vec2 location;
    };
    int level = 0;
    uint64_t seed = 0;
    // The level was played with the announcements layer over the scene.
    bool notes = false;
    std::vector<Step> steps;

    // The file form: a script of the touches the game binary can also play, the frames, specials
    // and moves in comment lines only the harness reads.
    std::string text() const;
    // Reads the file form; false with a message naming the line on error.
    static bool parse(const std::string& text, Replay& out, std::string& error);
    // Writes the file form; false when the file cannot be written.
    bool write(const std::string& path) const;
};

// A level played headless on the virtual clock: a null renderer, silent audio, the game's assets in
// strict mode. Nothing moves until the caller advances the clock, and every frame, touch and bought
// item since the level start is kept as a replay that plays the level again to the same board.
class LevelHarness {
public:
    static constexpr float kFrame = 1.f / 60.f;

    // Sets up the director (visible size 540 x 960) with an empty running scene, reading the assets
    // from a folder (empty: where the platform finds them).
    explicit LevelHarness(const std::string& assetsDir = "");
    // Leaves the director, the sound manager and the file access as a fresh process has them.
    ~LevelHarness();
    LevelHarness(const LevelHarness&) = delete;
    LevelHarness& operator=(const LevelHarness&) = delete;

    // Replaces the running scene with an empty one.
    void newScene();
    // Starts a level (on a seed, else on the kernel's fixed seed; optionally on a given board and
    // with the announcements layer) as the game screen does; the replay starts afresh. The caller settles.
    void start(int level, std::optional<uint64_t> seed, const GameKernel::BoardOverride* board = nullptr,
               bool withNotes = false);
    // One frame of dt seconds.
    void frame(float dt);
    // Frames of the current step until at least seconds have passed.
    void advance(float seconds);
    // Frames until input is open or the level has ended, at most maxSeconds; true when it settled.
    bool settle(float maxSeconds = 120.f);
    // Touch phases at a point, through the event dispatcher (or straight to the kernel when the
    // scene does not route touches itself).
    void touchBegan(const platform::Vec2& p, int id = 0);
    void touchMoved(const platform::Vec2& p, int id = 0);
    void touchEnded(const platform::Vec2& p, int id = 0);
    // Touches the centre of a cell, drags by a vector in a few steps with a frame after each, releases.
    void drag(int row, int column, const platform::Vec2& by, int steps = 3);
    // The drag of a number of tiles in a direction.
    static platform::Vec2 offset(int direction, float tiles);
    // The shop's special bubble of a kind is bought for the next touch.
    void buySpecial(int kind);
    // The player buys moves.
    void addExtraMoves(int moves);

    // Plays a replay from a fresh start of its level.
    void play(const Replay& replay);
    // Called after every frame (the simulator watches the goals with it).
    std::function<void()> afterFrame;

    platform::Scene* scene() const { return scene_; }
    // The renderer the director draws with (it draws nothing).
    platform::NullRenderer& nullRenderer() { return renderer_; }
    GameScene* game() const { return game_; }
    GameKernel* kernel() const { return kernel_; }
    // The level's steps since its start.
    const Replay& replay() const { return replay_; }
    // Seconds of virtual time since the level start.
    double levelTime() const { return levelTime_; }
    // Frames since the level start.
    long long frames() const { return frames_; }

    // Seconds per frame of advance, settle and drag.
    float step = kFrame;

private:
    void touch(Replay::Step::Kind kind, const platform::Vec2& p, int id);
    void note(Replay::Step step);

    platform::NullRenderer renderer_;
    platform::Scene* scene_ = nullptr;
    GameScene* game_ = nullptr;
    GameKernel* kernel_ = nullptr;
    bool directTouches_ = false;
    Replay replay_;
    double levelTime_ = 0;
    long long frames_ = 0;
};

} // namespace harness
