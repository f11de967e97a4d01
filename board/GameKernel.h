#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardOverride.h"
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
    // Draws a bonus pick may take before it gives up on a board without a plain unlocked bubble.
    static constexpr int kMaxBonusPickDraws = 1000;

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
    // Finds the bottom cell of every column.
    void FindBottomCells();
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
    // Pops, unlocks or arms the bubble of a cell; returns the time until its animation ends.
    float RemoveOrUnlockBubble(int row, int column, float delay);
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
    // Applies the pattern of the special bubble in a cell; returns the longest delay (at least 0.05).
    float RemoveBubblesAroundTheSpecialBubble(int row, int column);
    void ActivateAllSpecialBubbles(float dt);
    void AddRandomSpecialBubble(float dt);
    // The player bought a special bubble of a type and must pick a bubble.
    void onUserAsksAddingSpecialBubble(int type);
    void cancelUserSpecialBubbleRequest();
    void completedUserSpecialBubbleRequest();
    void convertBubbleToSpecialBubbleByUserRequest();
    void activateUserAddedSpecialBubble(float dt);

    // ---- gravity, refill and items
    void RearrangeTheMatrix(float dt);
    void RedoRearrange(float dt);
    void CheckForAddingItems(float dt);
    void AddDelayedItems();
    void FillTheMatrix(float dt);
    // Writes an item code into a random empty cell; false when there is none.
    bool AddAnItemToAnEmptyRandomSpot(int code);
    // Writes an item code into a random empty priority spot of its kind; false when none is empty.
    bool AddAnItemToAnEmptyPrioritySpot(int code);
    // Writes an item code into one of the given empty cells, picked at random; false when there are none.
    bool placeItemInOneOf(const std::vector<int>& emptyKeys, int code);
    // Adds one pearl (a priority spot when the level names some); true when it counts as added.
    bool addPearlNow();
    // Creators of pieces; each returns its drop duration.
    float DropNewBubble(int color, int row, int column);
    float DropNewPearl(int row, int column);
    float DropNewTimeBomb(int row, int column, int timer);
    void GenerateNewColorTile(int row, int column, int color, int count);

    // ---- obstacles
    void UpdateTimeBomb(float dt);
    void CheckForBombExplosion(float dt);
    // Locks the unlocked bubbles around an exploded bomb; returns the last lock's duration (0.05 if none).
    float LockBubblesAroundExplodedTimeBomb(int row, int column, float delay);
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
    // The board is settled: input opens again.
    void getReadyToReceiveTouchEvent(float dt = 0);

    // ---- move search, hints and shuffle
    void SuggestNextMoveOrShuffle();
    // Finds one possible move; fills the suggestion list.
    bool checkForPossibleCombinations();
    void showSuggestedMove(float dt);
    void onSuggestionFinished(float dt);
    void shuffleTheCurrentCombination(float dt);
    // Swaps the bubbles of two movable-list entries and settles both.
    void BubblesSwitchPlaces(std::vector<int>& movable, int i, int j);

    // ---- counts on the matrix
    int GetNumberOfCurrentItems(int kind) const;
    int getNumberOfSpecialBubbles() const;
    bool isTheColorTilesLeft() const;
    int getPercentageOfLockedBubbles() const;
    static int numberOfNonZerosInVector(const std::vector<int>& list);

    // ---- getters
    const std::vector<int>& getVisibleMatrix() const { return state_.matrix; }
    // The piece of a cell, or null.
    PiecesObject* GetBubbleFromMatrix(int row, int column) const;
    // Centre of a cell in the coordinates of the board's parent nodes.
    platform::Vec2 getPositionForCell(int row, int column) const;
    // Cell key under a point, or 0.
    int getRowAndColumnForLocation(const platform::Vec2& point) const;
    Dashboard* getDashboardNode() const { return dashboard_; }
    int getAchievedStars() const { return state_.achievedStars; }
    void setAchievedStar(int stars) { state_.achievedStars = stars; }
    int getNumberOfAllowedTouchesLeft() const { return state_.movesLeft; }

    // ---- state read by the scene, the tools and the tests
    int getRows() const { return state_.rows; }
    int getColumns() const { return state_.columns; }
    // The code of a cell (kOffBoard outside the board).
    int codeAt(int row, int column) const;
    // True while input is accepted.
    bool isReadyForInput() const { return !state_.touchInProgress && !state_.actionInProcess && !state_.bonusPhase && !state_.gameOver; }
    bool isTouchInProgress() const { return state_.touchInProgress; }
    // Cell key of the bubble the touch in progress started on (0 when none).
    int getTouchedCell() const { return state_.touchInProgress ? touchedKey() : 0; }
    bool isBonusPhase() const { return state_.bonusPhase; }
    bool isGameOver() const { return state_.gameOver; }
    // True once the win was declared.
    bool isWon() const { return state_.won; }
    bool isRegionsMatched() const { return state_.regionsMatched; }
    bool isUserSpecialRequested() const { return state_.userSpecialRequest; }
    bool isHintShown() const { return state_.hintShown; }
    int getMoveScore() const { return state_.moveScore; }
    int getAchievedGoals() const { return state_.achievedGoals; }
    int getPearlsCollected() const { return state_.pearlsCollected; }
    int getPearlsIntroduced() const { return state_.pearlsIntroduced; }
    int getEndCondition() const { return state_.endCondition; }
    // Scores for stars 1 to 3 of the level being played.
    const std::vector<int>& getStarScores() const { return state_.starScores; }
    const std::vector<int>& getEndOptions() const { return state_.endOptions; }
    int getMoveDirection() const { return state_.moveDirection; }
    int getLaserDirection() const { return state_.laserDirection; }
    const std::vector<int>& getBottomCells() const { return state_.bottomCells; }
    const std::vector<int>& getDelayedPearls() const { return state_.delayedPearls; }
    const std::vector<int>& getDelayedBombs() const { return state_.delayedBombs; }
    const std::vector<int>& getLockEntries() const { return state_.lockEntries; }
    const std::vector<BubbleObject*>& getSuggestionList() const { return suggestion_; }
    // Shuffles run in this level.
    int getShuffleCount() const { return state_.shuffles; }
    // True when the last shuffle could build no move and the level was treated as out of moves.
    bool isStuckWithoutMove() const { return state_.stuck; }
    // The parent of the pieces.
    platform::Node* getPiecesParent() const { return piecesParent_; }
    // Highest score a level can reach.
    static constexpr int kMaxScore = 999900;
    // The current score.
    int currentScore() const { return state_.score; }
    // Adds points to the score (up to kMaxScore); the dashboard counts up to it after delay.
    void addScore(int points, float delay);
    // Cell keys of locked bubbles, in row-then-column order.
    std::vector<int> lockedCells() const;

    // One possible move: the touched cell, the direction, the bubbles it selects and its score.
    struct MoveOption {
        int row = 0;
        int column = 0;
        int direction = 0;
        int bubbles = 0;
        int score = 0;
    };
    // What a move from a cell in a direction would select and score now (bubbles < 3: no move).
    MoveOption evaluateMove(int row, int column, int direction) const;
    // Every move the player could make now (unlocked bubbles, three or more selected).
    std::vector<MoveOption> listPossibleMoves() const;

    // Everything a level start sets afresh: the rules' state of the level being played.
    struct LevelState {
        // flags
        bool touchInProgress = false;
        bool bonusPhase = false;
        bool vibrating = false;
        bool actionInProcess = false;
        bool regionsMatched = false;
        bool bombsTicked = true;
        bool pearlAdded = false;
        bool bombAdded = false;
        bool tutorialGate = false;
        bool tutorialRunning = false;
        bool gameOver = false;
        bool userSpecialRequest = false;
        bool hintShown = false;
        bool won = false;
        bool stuck = false;
        // board
        int rows = 0;
        int columns = 0;
        int moveDirection = 0;
        int laserDirection = 0;
        std::vector<int> matrix;
        // level state
        int movesLeft = 0;
        int moveScore = 0;
        int achievedGoals = 0;
        int pendingUpgradeType = -1;
        int pendingUpgradeRow = 0;
        int pendingUpgradeColumn = 0;
        int userSpecialType = 0;
        std::vector<int> starScores;
        int achievedStars = 0;
        int endCondition = 0;
        int pearlsIntroduced = 0;
        std::vector<int> endOptions;
        int pearlsCollected = 0;
        std::vector<int> tutorialMoves;
        std::vector<int> lockEntries;
        std::vector<int> pearlPlan;
        std::vector<int> pearlSpots;
        std::vector<int> bombPlan;
        std::vector<int> bombSpots;
        std::vector<int> bottomCells;
        std::vector<int> delayedPearls;
        std::vector<int> delayedBombs;
        int specialsExploded = 0;
        int bombsArmed = 0;
        int wheelExtraMoves = 0;
        platform::Vec2 touchStart;
        platform::PointerKind touchPointer = platform::PointerKind::Finger;
        int shuffles = 0;
        // The level's score (the dashboard counts up to it).
        int score = 0;
        // Lock levels of the cells of a board override, applied when their first bubble drops in.
        std::vector<int> startLocks;

        bool operator==(const LevelState&) const = default;
    };
    // The rules' state of the level being played.
    const LevelState& levelState() const { return state_; }

    // Prefer getInstance().
    GameKernel();
    ~GameKernel() override;

private:
    // One cell walked by the selection rule.
    struct Walk {
        std::vector<int> bubbles; // cell keys, the touched cell first
        std::vector<int> tiles;   // cell keys of colour tiles of the colour
        int farthest = 0;         // farthest taken row or column
    };
    // Applies the selection rule from (row, column) in a direction for colour k.
    Walk walkSelection(int row, int column, int direction, int color, bool includeTiles) const;
    // Schedules a phase after delay with a key never reused while pending.
    void after(float delay, const char* name, void (GameKernel::*phase)(float));
    // Schedules any callback after delay with a unique key.
    void afterCall(float delay, const char* name, const std::function<void(float)>& fn);
    // The node that holds the level's layers (the scene, or the kernel's parent).
    platform::Node* host() const;
    void playEffect(const char* path, float delay = 0);
    int& cellRef(int row, int column) { return state_.matrix[std::size_t((row - 1) * state_.columns + (column - 1))]; }
    int cellAt(int row, int column) const { return state_.matrix[std::size_t((row - 1) * state_.columns + (column - 1))]; }
    PiecesObject*& pieceRef(int row, int column) { return pieces_[std::size_t((row - 1) * state_.columns + (column - 1))]; }
    BubbleObject* bubbleAt(int row, int column) const;
    bool inside(int row, int column) const { return row >= 1 && row <= state_.rows && column >= 1 && column <= state_.columns; }
    bool bubbleLocked(int row, int column) const;
    void cancelHintTimer();
    int touchedKey() const;
    // A release that makes no move (a diagonal, or fewer than three bubbles that way): the touched
    // bubble gives the same small shake as a locked one, so the player sees the swipe was read.
    void rejectReleaseWithoutMove();
    // Cell key under a point for a finger or for the mouse.
    int cellUnder(const platform::Vec2& point, platform::PointerKind pointer) const;
    // Special type made from a selection of n bubbles in a direction (-1: none).
    static int upgradeTypeFor(int count, int direction);
    // The bonus phase found no plain unlocked bubble: the move is spent without a conversion.
    void spendBonusMove();
    void sceneShowLaser(int tag, const platform::Vec2& origin, int right, int left, int up, int down);
    void sceneActivateLaser(int direction);
    void sceneDeActivateLaser();
    void sceneNote(int id);


    // The state of the level being played (a level start replaces it with a fresh value).
    LevelState state_;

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
    std::vector<BubbleObject*> activatedSpecials_;
    uint64_t timerSerial_ = 0;

    static std::optional<uint64_t> fixedSeed_;
    static uint64_t lastSeed_;
    static TutorialHooks tutorialHooks_;
    static ShopHooks shopHooks_;
};
