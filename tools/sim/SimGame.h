#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/GameKernel.h"
#include "harness/LevelHarness.h"
#include "tutorial/TutorialLessons.h"

class GameScene;

namespace platform {
class Scene;
}

namespace sim {

// `play --level N [--seed S] [--board FILE] [--moves "R C D;..."] [--step SECONDS]`.
int runPlay(const std::string& command, const std::vector<std::string>& args);
// `bot --level N --games G [--seed S] [--jobs J] [--policy greedy|random|strong] [--step SECONDS] [--trace]`.
int runBot(const std::string& command, const std::vector<std::string>& args);

// The outcome of one bot game.
struct GameOutcome {
    bool won = false;
    int stars = 0;
    int score = 0;
    // Moves left when the goals were met for a won game, else moves left at the end.
    int movesLeft = 0;
    int shuffles = 0;
    int moves = 0;
    int pearls = 0;
    int goals = 0;
    // Special bubbles the bot bought and placed.
    int specials = 0;
};

// One level played headless: on the rules engine alone (no pictures, no scene, no clock), or with
// scene set through the game scene on the virtual clock, as the game plays it.
class Session {
public:
    explicit Session(bool scene = false);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts a level as the game screen does (optionally on a given board) and waits for input.
    void start(int level, uint64_t seed, const GameKernel::BoardOverride* board);
    // Advances the clock until input opens or the level ends (bounded); false when it never did.
    bool settle();
    // Touches the centre of a cell, drags one tile in a direction, releases and settles.
    // Returns true when the release started a move (a lesson up lets through only its own move).
    bool swipe(int row, int column, int direction);
    // The lesson up on the board, whose rules judge the touches now (null when none).
    const tutorial::Lesson* lesson() const;
    // Touches the board and lifts the finger without a swipe, as a player dismisses a lesson (the
    // opening one once it asks for the touch); true when a lesson took the touch.
    bool tap();
    // Does what the lesson up asks of the player: its move (traced as the bot's next move) or the
    // touch that dismisses it; false when no lesson is up.
    bool followLesson(int& madeMoves);
    // "playing", "bonus", "won" or "outOfMoves".
    std::string state() const;
    // True once the level was won or ran out of moves.
    bool ended() const;
    // Stars earned by the current score.
    int stars() const;
    // Moves that were left when the level's goals were met (the bonus then spends them); -1 before.
    int movesLeftAtGoals() const { return movesLeftAtGoals_; }
    // The outcome of the game so far (moves made is the caller's count and stays 0).
    GameOutcome outcome() const;
    // One JSON line describing the board after a move (0 for the start).
    std::string snapshot(int move, int moveScore) const;
    // The kernel of the scene (null without the scene).
    GameKernel* kernel() const { return kernel_; }
    // The rules of the level being played.
    const RulesEngine& rules() const { return withScene_ ? kernel_->engine() : rules_; }
    // True when the level plays through the game scene.
    bool usesScene() const { return withScene_; }
    // True while the board waits for the next move.
    bool readyForInput() const { return withScene_ ? kernel_->isReadyForInput() : rules_.isWaitingForMove(); }
    // Frames the clock has advanced since the level start (0 without the scene).
    long long frames() const { return harness_ ? harness_->frames() : 0; }
    // Writes one trace line for a move the bot made (game index, the move, frames so far, the board).
    void traceMove(int game, int move, int row, int column, int direction, bool made) const;

    // The bots' shop rule (only with --buy-specials): on a level with the shop, when 5 moves or fewer
    // are left, before a move from (row, column) the bot buys the dearest special its coins cover
    // (colour killer 180, horizontal line 120, area blast 60) and places it on that move's bubble; on
    // the free level it takes one colour killer per game. True when a special was placed (the board
    // has changed: choose again).
    bool buySpecialBefore(int row, int column);
    // Coins each game starts with for the shop (-1: the bot never buys a special).
    int specialCoins = -1;

    // Where bots write one JSON line per move they make (null: no trace).
    FILE* traceOut = nullptr;
    // Index of the game being played, for the trace.
    int traceGame = 0;

    // Seconds of virtual time per frame.
    float step = 1.f / 60.f;

private:
    // Asks for a special bubble of a type and taps a cell to place it; true when it was placed.
    bool placeSpecial(int type, int row, int column);
    // The board waits for a move on the rules engine: a lesson may come up.
    void boardReady();

    bool withScene_ = false;
    RulesEngine rules_;
    // The lessons of the level on the rules engine alone (the scene has its own tutorial node).
    tutorial::LessonTrack lessons_;
    // The level on the virtual clock, with the scene only.
    std::unique_ptr<harness::LevelHarness> harness_;
    GameScene* game_ = nullptr;
    GameKernel* kernel_ = nullptr;
    int movesLeftAtGoals_ = -1;
    int level_ = 0;
    int purse_ = 0;
    int specialsBought_ = 0;
    bool freeSpecialTaken_ = false;
};

// Parses a move list "R C D;R C D"; false with a message on a malformed entry.
struct Move {
    int row = 0;
    int column = 0;
    int direction = 0;
};
bool parseMoves(const std::string& text, std::vector<Move>& out, std::string& error);

} // namespace sim
