#pragma once

#include "platform/core/Math.h"
#include "scene/LevelEndWindow.h"

class GameButton;

namespace platform {
class Node;
class Sprite;
} // namespace platform

// Changes a node's anchor without moving its picture.
void changeNodeAnchor(platform::Node* node, const platform::Vec2& anchor);

// The window of a won level. Showing it records the result in the main user's progress (best
// score, next level unlocked, the life given back) and saves at once; it shows the score on the
// mascot's board, pops the stars reached and offers the map, the next level, sharing and a replay.
class LayerWinWindow : public LevelEndWindow {
public:
    // Button ids.
    enum ButtonId { kClose = 1, kNext = 2, kShare = 3, kReplay = 4 };
    // Tag of the star-pop wobble on the layer.
    static constexpr int kWobbleTag = 77;

    // A hidden window for the game screen (null when its pictures cannot be loaded).
    static LayerWinWindow* create();
    bool init() override;

    // Records the result, saves, and drops the window in with the stars popping (once per screen).
    void showTheWindow();
    // Switches to the map, travelling to the next level and celebrating.
    void GoToMapMenu(float elapsed);
    // The map with the next level's play window (or the no-more-levels notice).
    void GoToNextLevel(float elapsed);
    // A new game screen on the same level.
    void RestartTheGame(float elapsed);
    // Posts the result on the social network and goes on to the next level.
    void postStatusNowAndGoToMap();
    // The result of a connection to the social network (1 connected).
    void onFacebookDone(int state) override;
    // A star has popped: flash, wobble and a burst at the star.
    void onPopUpDone(platform::Node* star);
    // The back key: the map after the window's leave.
    void onBackButtonPressed();

    // Stars reached now minus stars reached before (at least 0).
    int getStarsGained() const { return starsGained_; }
    // True when this win unlocked the next level.
    bool isNewLevel() const { return newLevel_; }
    // The holder of star n (0 to 2) and the share button.
    platform::Node* getStarHolder(int n) const { return starHolders_[n]; }
    GameButton* getShareButton() const { return shareButton_; }
    // The board with the score on it.
    platform::Node* getScoreboard() const { return scoreboard_; }

    // Prefer create().
    LayerWinWindow() = default;

protected:
    void onButtonReleased(int id) override;
    bool staysOpenFor(int id) const override;
    void onBackKeyClosed() override;

private:
    // Builds the header: rays, stars, mascot and scoreboard.
    platform::Node* buildHeader(float width, float height);
    // Puts the score on the board with its bursts.
    void showScore(int score);
    // Pops the stars the score reaches and starts their hop.
    void popStars(int score);

    int starsGained_ = 0;
    bool newLevel_ = false;
    bool postAfterConnecting_ = false;
    bool shown_ = false;
    GameButton* shareButton_ = nullptr;
    GameButton* nextButton_ = nullptr;
    GameButton* replayButton_ = nullptr;
    platform::Node* starHolders_[3] = {nullptr, nullptr, nullptr};
    platform::Sprite* stars_[3] = {nullptr, nullptr, nullptr};
    platform::Node* scoreboard_ = nullptr;
    platform::Node* header_ = nullptr;
    platform::Sprite* whiteFlash_ = nullptr;
};
