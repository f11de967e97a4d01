#pragma once

#include "scene/LevelEndWindow.h"

class LayerLives;

namespace platform {
class Node;
} // namespace platform

// The window of a lost level: a "Level Failed" banner crosses the screen, then the window drops in
// with the level's goals (met or not), a sad mascot and the leaderboard; it offers the map or
// "Try Again!", which needs a life (without one the lives window opens over it).
class LayerLoseWindow : public LevelEndWindow {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kTryAgain = 2 };
    // Seconds the banner takes before the window drops in.
    static constexpr float kBannerTime = 2.9f;

    // A hidden window for the game screen (null when its pictures cannot be loaded).
    static LayerLoseWindow* create();
    bool init() override;

    // The lives window of the scene.
    void setLivesLayer(LayerLives* layer) { livesLayer_ = layer; }
    // Plays the banner and drops the window in extra + 2.9 s later (once per screen).
    void showTheWindow(float extra);
    // Switches to the map, resting on the level.
    void GoToMapMenu(float elapsed);
    // A new game screen on the same level.
    void RestartTheGame(float elapsed);
    // The result of a connection to the social network (1 connected).
    void onFacebookDone(int state) override;
    // The back key: the map after the window's leave.
    void onBackButtonPressed();

    // The banner (null before showTheWindow).
    platform::Node* getBanner() const { return banner_; }
    // The goal lines.
    platform::Node* getGoalLines() const { return goalLines_; }

    // Prefer create().
    LayerLoseWindow() = default;

protected:
    void onButtonReleased(int id) override;
    bool staysOpenFor(int id) const override;
    void onBackKeyClosed() override;

private:
    // Builds the header: balloons, mascot and the holder of the goal lines.
    platform::Node* buildHeader(float width, float height);
    // The banner that crosses the screen before the window comes.
    void runBanner();
    // True when the main user has a life to spend (after crediting the regenerated ones).
    bool hasLifeLeft() const;

    LayerLives* livesLayer_ = nullptr;
    bool shown_ = false;
    platform::Node* header_ = nullptr;
    platform::Node* goalLines_ = nullptr;
    platform::Node* banner_ = nullptr;
};
