#pragma once

#include "ui/WindowLayer.h"

namespace platform {
class Label;
class Node;
} // namespace platform

class GameButton;
class LayerFacebook;
class LayerLives;

// The window that opens when an unlocked level is touched on the map: the level's number, its
// goals and the level's leaderboard of the user and the friends, with Play (spends a life and
// starts the level), Invite or Facebook, and close.
class LayerPlayWindow : public WindowLayer {
public:
    // Button ids.
    static constexpr int kPlayButton = 1;
    static constexpr int kCloseButton = 2;
    static constexpr int kInviteButton = 3;
    static constexpr int kFacebookButton = 4;
    // Seconds between Play and the start of the level.
    static constexpr float kStartDelay = 0.5f;

    // A hidden play window.
    static LayerPlayWindow* create();
    bool init() override;

    // The sibling windows this one opens (not owned; may be null).
    void setLivesWindow(LayerLives* lives) { livesWindow_ = lives; }
    void setFacebookLayer(LayerFacebook* facebook) { facebook_ = facebook; }

    // Fills the window for a level index: the title, the goals and the leaderboard.
    void setLevelNumber(int level);
    // Shows the window after delay seconds.
    void showTheWindow(float delay);
    // Starts the chosen level (the game scene).
    void runTheGame(float dt);
    // The result of the social sign-in started from the Facebook button.
    void onFacebookDone(int state);

    // The level index shown.
    int getLevelNumber() const { return level_; }
    // The title label ("Level \n" and the number).
    platform::Label* getTitleLabel() const { return title_; }
    // The goal rows shown, top to bottom.
    const std::vector<platform::Label*>& getGoalLabels() const { return goals_; }
    // The leaderboard node (null before setLevelNumber).
    platform::Node* getLeaderboard() const { return leaderboard_; }
    GameButton* getInviteButton() const { return invite_; }
    GameButton* getFacebookButton() const { return connect_; }

protected:
    void onButtonReleased(int id) override;
    bool staysOpenFor(int id) const override;

private:
    // Rebuilds the scroll node: goals, Play and the leaderboard below them.
    void layoutScrollNode();

    int level_ = 0;
    float innerWidth_ = 0;
    float innerHeight_ = 0;
    float viewportHeight_ = 0;
    platform::Node* holder_ = nullptr;
    platform::Label* title_ = nullptr;
    platform::Node* scrollNode_ = nullptr;
    platform::Node* goalsNode_ = nullptr;
    std::vector<platform::Label*> goals_;
    platform::Node* leaderboardHolder_ = nullptr;
    platform::Node* leaderboard_ = nullptr;
    GameButton* play_ = nullptr;
    GameButton* invite_ = nullptr;
    GameButton* connect_ = nullptr;
    LayerLives* livesWindow_ = nullptr;
    LayerFacebook* facebook_ = nullptr;
};
