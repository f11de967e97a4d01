#pragma once

#include "ui/WindowLayer.h"

class GameButton;
class LayerFacebook;
class LayerLives;

namespace platform {
class Node;
} // namespace platform

// The window of a lost level: a "Level Failed" banner crosses the screen, then the window drops in
// with the level's goals (met or not), a sad mascot and the leaderboard; it offers the map or
// "Try Again!", which needs a life (without one the lives window opens over it).
class LayerLoseWindow : public WindowLayer {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kTryAgain = 2, kInvite = 30, kConnect = 40 };
    // Tag of the friends panel inside its holder.
    static constexpr int kFriendsPanelTag = 3000;
    // Seconds from a choice to the scene change.
    static constexpr float kLeaveDelay = 0.75f;
    // Seconds the banner takes before the window drops in.
    static constexpr float kBannerTime = 2.9f;

    // A hidden window for the game screen (null when its pictures cannot be loaded).
    static LayerLoseWindow* create();
    bool init() override;

    // The social sign-in overlay and the lives window of the scene.
    void setSocialLayer(LayerFacebook* layer) { socialLayer_ = layer; }
    void setLivesLayer(LayerLives* layer) { livesLayer_ = layer; }
    // Plays the banner and drops the window in extra + 2.9 s later (once per screen).
    void showTheWindow(float extra);
    // Switches to the map, resting on the level.
    void GoToMapMenu(float elapsed);
    // A new game screen on the same level.
    void RestartTheGame(float elapsed);
    // The result of a connection to the social network (1 connected).
    void onFacebookDone(int state);
    // The back key: the map after the window's leave.
    void onBackButtonPressed();

    // The banner (null before showTheWindow).
    platform::Node* getBanner() const { return banner_; }
    // The goal lines and the friends panel's holder.
    platform::Node* getGoalLines() const { return goalLines_; }
    platform::Node* getFriendsHolder() const { return friendsHolder_; }

    // Prefer create().
    LayerLoseWindow() = default;

protected:
    void onButtonReleased(int id) override;
    bool staysOpenFor(int id) const override;
    void onBackKeyClosed() override;

private:
    // Builds the header: balloons, mascot and the holder of the goal lines.
    platform::Node* buildHeader(float width, float height);
    // Replaces the friends panel with a fresh one.
    void rebuildFriendsPanel();
    // The banner that crosses the screen before the window comes.
    void runBanner();
    // Runs one of the scene changes once, after the window's leave.
    void leaveThen(void (LayerLoseWindow::*step)(float), const char* key);
    // True when the main user has a life to spend (after crediting the regenerated ones).
    bool hasLifeLeft() const;

    LayerFacebook* socialLayer_ = nullptr;
    LayerLives* livesLayer_ = nullptr;
    int level_ = 0;
    bool shown_ = false;
    bool leaving_ = false;
    GameButton* inviteButton_ = nullptr;
    GameButton* connectButton_ = nullptr;
    platform::Node* header_ = nullptr;
    platform::Node* goalLines_ = nullptr;
    platform::Node* friendsHolder_ = nullptr;
    platform::Node* banner_ = nullptr;
};
