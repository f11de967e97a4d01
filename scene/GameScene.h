#pragma once

#include <functional>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace platform {
class Event;
class Touch;
} // namespace platform

class GameKernel;
class Laser;
class LevelSession;

// The full-screen layer on which one level is played: it hosts the board kernel, routes the
// first finger's touches to it and offers the kernel its presentation operations.
class GameScene : public platform::Layer {
public:
    // Tag of the kernel node among the scene's children.
    static constexpr int kKernelTag = 456;
    // Tag of the board background's holder.
    static constexpr int kBackgroundHolderTag = 5948;
    // Tag of the level's tutorial node.
    static constexpr int kTutorialTag = 654;
    // Depth of the laser holder.
    static constexpr int kLaserHolderZ = 9;
    // The first level whose out-of-moves window offers more moves; before it the level is lost at once.
    static constexpr int kFirstLevelWithOffer = 8;

    // A scene for the active level; the kernel starts the level at once.
    static GameScene* create();
    bool init() override;
    ~GameScene() override;

    // Touch handlers: only the first finger, only while the level is being played.
    bool onTouchBegan(platform::Touch* touch, platform::Event* event);
    void onTouchMoved(platform::Touch* touch, platform::Event* event);
    void onTouchEnded(platform::Touch* touch, platform::Event* event);

    // How the scene builder's windows are shown: the out-of-moves offer, the lose window after a
    // delay in seconds, and the win window. A scene without them (tools, tests) shows nothing.
    void setOutOfMoveWindow(std::function<void()> show) { showOutOfMoveWindow_ = std::move(show); }
    void setLoseWindow(std::function<void(float)> show) { showLoseWindow_ = std::move(show); }
    void setWinWindow(std::function<void()> show) { showWinWindow_ = std::move(show); }

    // Builds the four laser beams in their holder.
    void initLaserBeams();
    // Shows the beam of a laser colour tag at the origin with arm lengths in tiles.
    void showLaser(int colorTag, const platform::Vec2& origin, int right, int left, int up, int down);
    // Thickens the active beam's arm of a direction (0 none, 1 up, 2 down, 3 left, 4 right).
    void activateLaser(int direction);
    // Releases the active beam and forgets it.
    void deActivateLaser();
    // A score number that floats up from a point in the colour of a bubble colour code.
    void ShowFlyingScore(int score, const platform::Vec2& point, int colorCode, float delay);
    // The burst of a removed bubble.
    void RemoveBubbleParticleEffect(const platform::Vec2& point, int colorCode);
    // The burst of a matched colour region.
    void MatchColorRegionExplode_ParticleEffect(int colorCode, const platform::Vec2& point);
    // A comet from the moves counter into the cell that becomes special in the bonus phase.
    void TransformTouchToSpecialBubble(int row, int column, int colorCode);
    // Shows the bonus banner.
    void ShowBubbleWrath(float elapsed);
    // Forwards an announcement id to the notes layer.
    void sendInGameNote(int noteId);
    // The level is won: stops the kernel and shows the win window.
    void EndGameWithWin(float elapsed);
    // The moves ran out before the goal was reached.
    void onOutOfMoves();
    // The level is lost: stops the kernel and shows the lose window.
    void EndGameWithLose();
    // Gives the kernel more moves, with a sparkle at the moves counter.
    void addExtraMoves(int moves);
    // Plays the music of the active level.
    void PlayBackgroundMusic();

    // The music track of a level index.
    static const char* musicForLevel(int levelIndex);
    // True once the level was won or lost.
    bool isLevelEnded() const { return levelEnded_; }
    // The laser holder node.
    platform::Node* getLaserHolder() const { return laserHolder_; }
    // The beam the last showLaser found, or null.
    Laser* getActiveLaser() const { return activeLaser_; }
    // The visible size read at init.
    float getVisibleWidth() const { return visibleWidth_; }
    float getVisibleHeight() const { return visibleHeight_; }
    // The board's tile width read at init.
    float getTileWidth() const { return tileWidth_; }

    // Prefer create().
    GameScene() = default;

private:
    // The dashboard's moves counter in the scene's coordinates.
    platform::Vec2 movesCounterPosition() const;
    // The centre of a board cell.
    platform::Vec2 cellPosition(int row, int column) const;
    // The dashboard's current score.
    int currentScore() const;
    // Hands extra moves to the kernel.
    void giveKernelMoves(int moves);

    LevelSession* session_ = nullptr;
    GameKernel* kernel_ = nullptr;
    bool levelEnded_ = false;
    platform::Node* laserHolder_ = nullptr;
    Laser* activeLaser_ = nullptr;
    float visibleWidth_ = 0;
    float visibleHeight_ = 0;
    float tileWidth_ = 0;
    std::function<void()> showOutOfMoveWindow_;
    std::function<void(float)> showLoseWindow_;
    std::function<void()> showWinWindow_;
};
