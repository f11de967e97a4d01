#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardOverride.h"
#include "board/RulesEngine.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"

class BubbleObject;
class Dashboard;
class GameScene;
class LevelsRepository;
class PiecesObject;
class SoundManager;

// The rules of the level being played: the board matrix and its pieces, touch handling, and the chain
// of timed phases that follows a move until the board is settled. One process-wide node that the game
// scene adds as its child; every phase runs as a one-shot timer on it.
class GameKernel : public platform::Node {
public:
    // Direction codes shared with the laser and the tutorials.
    enum Direction { kNone = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

    // Tag of the pieces parent's time bombs.
    static constexpr int kTimeBombTag = 546;
    // Tag of the board background's holder among the scene's children.
    static constexpr int kBackgroundHolderTag = 5948;
    // Tag of the tutorial node among the scene's children.
    static constexpr int kTutorialTag = 654;
    // Tag offset of a target-region marker in the board background (cell key + offset).
    static constexpr int kRegionMarkerTagOffset = 888;

    // Screen geometry of the board, computed from the visible size when the kernel is created.
    static float tileWidth;
    static float screenWidth;
    static float screenHeight;
    static float restrictedHeight;
    static float normalizedWidthRatio;

    // The kernel, created on first use (it lives until the process ends).
    static GameKernel* getInstance();
    // Width of one board cell in points.
    static float getTileWidth() { return tileWidth; }
    // The screen width measured in tiles.
    static float getNormalizedWidthRatio() { return normalizedWidthRatio; }

    // Seeds every later level start with a fixed value (the run's --seed, a test's or a replay's);
    // without one each start takes a fresh seed from the clock.
    static void setSeed(std::optional<uint64_t> seed);
    // The seed the last level start used.
    static uint64_t getLastSeed() { return lastSeed_; }

    // A board that replaces the generated one at the next level starts.
    using BoardOverride = ::BoardOverride;
    // Sets the board of the next level starts; null goes back to the catalogue's boards.
    static void setBoardOverride(const BoardOverride* board);

    // Hooks of a running tutorial; empty functions mean no tutorial is available.
    struct TutorialHooks {
        // Creates and starts the tutorial node for (level, moves left); null when there is none.
        std::function<platform::Node*(int level, int movesLeft)> create;
        // Vets a touch that begins; false refuses it.
        std::function<bool(platform::Node* tutorial, const platform::Vec2& point)> touchBegin;
        // Vets a release with its direction; false refuses it.
        std::function<bool(platform::Node* tutorial, const platform::Vec2& point, int direction)> touchEnd;
        // Number of bubbles the tutorial highlights.
        std::function<int(platform::Node* tutorial)> highlighted;
    };
    static void setTutorialHooks(const TutorialHooks& hooks);

    // Hooks of the special-bubble shop, told when a placement is cancelled or completed.
    struct ShopHooks {
        std::function<void()> onSpecialCanceled;
        std::function<void()> onSpecialCompleted;
    };
    static void setShopHooks(const ShopHooks& hooks);

    // ---- set-up
    // The scene whose presentation operations the kernel calls.
    void setActiveScene(GameScene* scene);
    GameScene* getActiveScene() const { return activeScene_; }
    // Starts the level of the game manager's active level.
    void initGameKernel();
    // Replaces the level state with a fresh one, forgets the previous pieces and cancels every timer.
    void clearGameKernelData();
    // Copies the active level's parameters from the catalogue and generates its board.
    void LoadLevelInfo();
    // Creates the dashboard on the scene.
    void DrawDashBoard();
    // Creates the board background on the scene; it slides up into place.
    void DrawBackgroundTiles();
    // Creates the parent node of the pieces.
    void DrawGamePiecesParentNode();
    // Puts the level's background picture behind the board.
    void DrawBackgroundImage();
    // The chance wheel's extra moves fly to the moves counter.
    void AddExtraMovesFromChanceWheel(float dt);

    // ---- touches (points in the scene's coordinates)
    // A finger or the mouse went down; the mouse hits the cell drawn under it, a finger the cell
    // whose band reaches a little higher.
    void ProcessTouchBegin(const platform::Vec2& point, platform::PointerKind pointer = platform::PointerKind::Finger);
    void ProcessTouchMoved(const platform::Vec2& point);
    void ProcessTouchEnded(const platform::Vec2& point);
    // A move's phase chain (or a level start, shuffle or placed special bubble) runs.
    bool isActionInProcess() const { return state_.actionInProcess; }
    // Highlights (true) or un-highlights (false) the four possible selections from the touched cell.
    void ActivateSelectedBubbles(bool on);
    // Starts or stops the vibration of the selection in the laser direction.
    void VibrateBubbles(bool on);
    // Direction of a drag by (dx, dy) (y up): 0 inside the dead zone or on a diagonal.
    static int directionForDrag(float dx, float dy, float tile);

    // ---- removal and scoring
    // Makes the move from the touched cell in the move direction.
    void RemoveBubbles();
    // Shows a pop, unlock or arming of the engine on its bubble; returns the time until its animation ends.
    float RemoveOrUnlockBubble(const RulesEvent& event, float delay);
    // Score of count bubbles of a colour (colour 0: 100 a bubble).
    int CalculateScore(int count, int color) const;
    // The move's removal has ended: score to the dashboard, one move spent.
    void onBubblesRemoved(float dt);
    // A collected pearl reached the dashboard.
    void updatePearlCounter(float dt);
    // Praise after a chain of special bubbles.
    void CheckForGameNotes();

    // ---- special bubbles
    void UpgradeBubbles(float dt);
    void RemoveActivatedSpecialBubble(float dt);
    // Shows the pattern of one special bubble, events [from, to) of a wave; returns the longest delay (at least 0.05).
    float RemoveBubblesAroundTheSpecialBubble(const RulesEvents& events, std::size_t from, std::size_t to);
    void ActivateAllSpecialBubbles(float dt);
    void AddRandomSpecialBubble(float dt);
    // The player bought a special bubble of a type and must pick a bubble.
    void onUserAsksAddingSpecialBubble(int type);
    void cancelUserSpecialBubbleRequest();
    void completedUserSpecialBubbleRequest();
    // Turns the touched bubble into the bought special; false when there is no bubble to turn (nothing is placed).
    bool convertBubbleToSpecialBubbleByUserRequest();
    void activateUserAddedSpecialBubble(float dt);

    // ---- gravity, refill and items
    void RearrangeTheMatrix(float dt);
    void RedoRearrange(float dt);
    void CheckForAddingItems(float dt);
    void AddDelayedItems();
    void FillTheMatrix(float dt);
    // Creators of pieces; each returns its drop duration.
    float DropNewBubble(int color, int row, int column, int lockLevel);
    float DropNewPearl(int row, int column);
    float DropNewTimeBomb(int row, int column, int timer);
    void GenerateNewColorTile(int row, int column, int color, int count);

    // ---- obstacles
    void UpdateTimeBomb(float dt);
    void CheckForBombExplosion(float dt);
    void CheckColorMatchRegions(float dt);
    void ExplodeColorMatchRegions();

    // ---- end of level
    void CheckForGameEnd(float dt);
    void FinishTheGameWithWin(bool won);
    void BubbleWrath(float dt);
    void FinishHim(float dt);
    void ShowWinMessage(float dt);
    void WinDance(float dt);
    void RetractTheGameTileAndBubbles(float dt);
    // More moves bought after running out (or won on the chance wheel).
    void addExtraMoves(int moves);
    // The tutorial has ended.
    void cancelCurrentMovesTutorial();
    // A tutorial node is going away: when it is the running one, its gate opens and it is forgotten.
    void onTutorialRemoved(const platform::Node* tutorial);
    // The board is settled: input opens again.
    void getReadyToReceiveTouchEvent(float dt = 0);

    // ---- move search, hints and shuffle
    void SuggestNextMoveOrShuffle();
    // Finds one possible move; fills the suggestion list.
    bool checkForPossibleCombinations();
    void showSuggestedMove(float dt);
    void onSuggestionFinished(float dt);
    void shuffleTheCurrentCombination(float dt);
    // Swaps the pieces of two cells whose bubbles the shuffle exchanged.
    void BubblesSwitchPlaces(int a, int b);

    // ---- counts on the matrix
    int GetNumberOfCurrentItems(int kind) const;
    int getNumberOfSpecialBubbles() const;
    bool isTheColorTilesLeft() const;
    int getPercentageOfLockedBubbles() const;
    static int numberOfNonZerosInVector(const std::vector<int>& list);

    // ---- getters
    const std::vector<int>& getVisibleMatrix() const { return engine_.matrix(); }
    // The piece of a cell, or null.
    PiecesObject* GetBubbleFromMatrix(int row, int column) const;
    // Centre of a cell in the coordinates of the board's parent nodes.
    platform::Vec2 getPositionForCell(int row, int column) const;
    // Cell key under a point, or 0.
    int getRowAndColumnForLocation(const platform::Vec2& point) const;
    Dashboard* getDashboardNode() const { return dashboard_; }
    int getAchievedStars() const { return state_.achievedStars; }
    void setAchievedStar(int stars) { state_.achievedStars = stars; }
    int getNumberOfAllowedTouchesLeft() const { return engine_.movesLeft(); }

    // ---- state read by the scene, the tools and the tests
    int getRows() const { return engine_.rows(); }
    int getColumns() const { return engine_.columns(); }
    // The code of a cell (kOffBoard outside the board).
    int codeAt(int row, int column) const;
    // True while input is accepted.
    bool isReadyForInput() const { return !state_.touchInProgress && !state_.actionInProcess && !engine_.isBonusPhase() && !engine_.isGameOver(); }
    bool isTouchInProgress() const { return state_.touchInProgress; }
    // Cell key of the bubble the touch in progress started on (0 when none).
    int getTouchedCell() const { return state_.touchInProgress ? touchedKey() : 0; }
    // Cell key under the point where the last touch began, as its pointer picks it (also after the release).
    int getTouchStartCell() const { return touchedKey(); }
    // The running tutorial node (null when none).
    platform::Node* getTutorialNode() const { return tutorialNode_; }
    bool isBonusPhase() const { return engine_.isBonusPhase(); }
    bool isGameOver() const { return engine_.isGameOver(); }
    // True once the win was declared.
    bool isWon() const { return engine_.isWon(); }
    bool isRegionsMatched() const { return engine_.isRegionsMatched(); }
    bool isUserSpecialRequested() const { return engine_.isSpecialRequested(); }
    bool isHintShown() const { return state_.hintShown; }
    int getMoveScore() const { return engine_.moveScore(); }
    int getAchievedGoals() const { return engine_.achievedGoals(); }
    int getPearlsCollected() const { return engine_.pearlsCollected(); }
    int getPearlsIntroduced() const { return engine_.pearlsIntroduced(); }
    int getEndCondition() const { return int(engine_.endCondition()); }
    // Scores for stars 1 to 3 of the level being played.
    const std::vector<int>& getStarScores() const { return engine_.starScores(); }
    const std::vector<int>& getEndOptions() const { return engine_.endOptions(); }
    int getMoveDirection() const { return state_.moveDirection; }
    int getLaserDirection() const { return state_.laserDirection; }
    const std::vector<int>& getBottomCells() const { return engine_.bottomCells(); }
    const std::vector<int>& getDelayedPearls() const { return engine_.delayedPearls(); }
    const std::vector<int>& getDelayedBombs() const { return engine_.delayedBombs(); }
    const std::vector<LockEntry>& getLockEntries() const { return engine_.lockEntries(); }
    const std::vector<BubbleObject*>& getSuggestionList() const { return suggestion_; }
    // Shuffles run in this level.
    int getShuffleCount() const { return engine_.shuffles(); }
    // True when the last shuffle could build no move and the level was treated as out of moves.
    bool isStuckWithoutMove() const { return engine_.isStuck(); }
    // The parent of the pieces.
    platform::Node* getPiecesParent() const { return piecesParent_; }
    // Highest score a level can reach.
    static constexpr int kMaxScore = RulesEngine::kMaxScore;
    // The current score.
    int currentScore() const { return engine_.score(); }
    // Adds points to the score (up to kMaxScore); the dashboard counts up to it after delay.
    void addScore(int points, float delay);
    // Cell keys of locked bubbles, in row-then-column order.
    std::vector<int> lockedCells() const { return engine_.lockedCells(); }

    // One possible move: the touched cell, the direction, the bubbles it selects and its score.
    using MoveOption = RulesEngine::MoveOption;
    // What a move from a cell in a direction would select and score now (bubbles < 3: no move).
    MoveOption evaluateMove(int row, int column, int direction) const { return engine_.evaluateMove(row, column, ::Direction(direction)); }
    // Every move the player could make now (unlocked bubbles, three or more selected).
    std::vector<MoveOption> listPossibleMoves() const { return engine_.listPossibleMoves(); }
    // The rules of the level being played.
    const RulesEngine& engine() const { return engine_; }
    // The colour weights of the bubbles the refill brings from now on (tests and tools fix the refill with it).
    void setRefillWeights(const std::vector<int>& weights) { engine_.setColorWeights(weights); }

    // What a level start sets afresh in the kernel beside the rules: the touch, the tutorial and the hint.
    struct LevelState {
        bool touchInProgress = false;
        bool vibrating = false;
        bool actionInProcess = false;
        bool tutorialGate = false;
        bool tutorialRunning = false;
        bool hintShown = false;
        int moveDirection = 0;
        int laserDirection = 0;
        int achievedStars = 0;
        std::vector<int> tutorialMoves;
        int wheelExtraMoves = 0;
        platform::Vec2 touchStart;
        platform::PointerKind touchPointer = platform::PointerKind::Finger;

        bool operator==(const LevelState&) const = default;
    };
    // The kernel's own state of the level being played.
    const LevelState& levelState() const { return state_; }

    // Prefer getInstance().
    GameKernel();
    ~GameKernel() override;

private:
    // Schedules a phase after delay with a key never reused while pending.
    void after(float delay, const char* name, void (GameKernel::*phase)(float));
    // Schedules any callback after delay with a unique key.
    void afterCall(float delay, const char* name, const std::function<void(float)>& fn);
    // The node that holds the level's layers (the scene, or the kernel's parent).
    platform::Node* host() const;
    void playEffect(const char* path, float delay = 0);
    int cellAt(int row, int column) const { return engine_.code(row, column); }
    PiecesObject*& pieceRef(int row, int column) { return pieces_[std::size_t((row - 1) * engine_.columns() + (column - 1))]; }
    PiecesObject*& pieceRef(int key) { return pieceRef(key / 100, key % 100); }
    BubbleObject* bubbleAt(int row, int column) const;
    BubbleObject* bubbleAt(int key) const { return bubbleAt(key / 100, key % 100); }
    bool inside(int row, int column) const { return engine_.inside(row, column); }
    bool bubbleLocked(int row, int column) const { return engine_.isLocked(row, column); }
    // Creates the piece of a Dropped event; returns its drop duration.
    float dropPiece(const RulesEvent& event);
    // Shows the score added by a phase on the dashboard after delay.
    void showScore(const RulesEvents& events, float delay);
    void cancelHintTimer();
    int touchedKey() const;
    // A release that makes no move (a diagonal, or fewer than three bubbles that way): the touched
    // bubble gives the same small shake as a locked one, so the player sees the swipe was read.
    void rejectReleaseWithoutMove();
    // Cell key under a point for a finger or for the mouse.
    int cellUnder(const platform::Vec2& point, platform::PointerKind pointer) const;
    void sceneShowLaser(int tag, const platform::Vec2& origin, int right, int left, int up, int down);
    void sceneActivateLaser(int direction);
    void sceneDeActivateLaser();
    void sceneNote(int id);


    // The kernel's state of the level being played (a level start replaces it with a fresh value).
    LevelState state_;
    // The rules of the level being played (a level start replaces it with a fresh value).
    RulesEngine engine_;

    // scene and services
    GameScene* activeScene_ = nullptr;
    LevelsRepository* repository_ = nullptr;
    SoundManager* sound_ = nullptr;
    Dashboard* dashboard_ = nullptr;
    platform::Node* piecesParent_ = nullptr;
    platform::Node* tutorialNode_ = nullptr;

    platform::Rect touchArea_;
    std::vector<PiecesObject*> pieces_;
    std::vector<BubbleObject*> suggestion_;
    uint64_t timerSerial_ = 0;

    static std::optional<uint64_t> fixedSeed_;
    static uint64_t lastSeed_;
    static TutorialHooks tutorialHooks_;
    static ShopHooks shopHooks_;
};
