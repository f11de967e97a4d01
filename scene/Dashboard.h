#pragma once

#include <vector>

#include "platform/core/Node.h"

namespace platform {
class Label;
class Sprite;
} // namespace platform

// The panel across the top of the game screen; it owns the level's current score.
class Dashboard : public platform::Node {
public:
    // Highest score a level can reach.
    static constexpr int kMaxScore = 999900;

    // An empty dashboard; DrawDashboard builds it.
    static Dashboard* create();
    bool init() override;

    // Stores the star thresholds, places the dashboard and builds its layout.
    void DrawDashboard(int moves, int targetScore, const std::vector<int>& starThresholds);
    // Sets the moves label to "<moves> x".
    void UpdateNumberOfTouches(int moves);
    // Adds points and starts the score counter after the delay; the bar and the stars follow the counter.
    void UpdateScore(int points, float delay);
    // One step of the score counter (timer): the label, the bar and the stars move together.
    void ScoreLabelCounter(float elapsed);
    // Small sparkle at a point near the score label.
    void ScoreLabelParticleEffect(const platform::Vec2& point);
    // Puts star 0, 1 or 2 into its holder.
    void AddStar(int starIndex);
    // Sets the pearl counter to the pearls collected and bumps it.
    void updatePearlCounter(int pearlsCollected);
    // Sparkle at a point near the pearl counter.
    void PearlLabelParticleEffect(const platform::Vec2& point);
    // The level's current score.
    int getCurrentScore() const { return currentScore_; }
    // The moves label's position in the scene's coordinates.
    platform::Vec2 getTouchCounterPosition() const;
    // The score label's position in the scene's coordinates.
    platform::Vec2 getScoreCounterLabelPosition() const;
    // The pearl holder's position in the dashboard's own coordinates.
    platform::Vec2 getPearlHolderPosition() const;

    // The number the score label shows.
    int getDisplayedScore() const { return displayedScore_; }
    // How many stars are in their holders.
    int getStarsShown() const { return starsShown_; }
    // The pearl goal.
    int getPearlsToCollect() const { return pearlsToCollect_; }
    // The pearl counter's text ("" on a level that counts no pearls).
    std::string getPearlCounterText() const;
    // Full length of the bar in points.
    float getBarLength() const { return barLength_; }
    // Bar length in points that a score fills: the holders sit at 0.54, 0.76 and 0.95 of the bar.
    float barLengthForScore(int score) const;
    // Number of stars a score has earned.
    int starsForScore(int score) const;
    // The drawn length of the bar in points.
    float drawnBarLength() const;
    // The growing bar.
    platform::Sprite* getScoreBar() const { return scoreBar_; }
    // The moves label.
    platform::Label* getMovesLabel() const { return movesLabel_; }
    // The score label.
    platform::Label* getScoreLabel() const { return scoreLabel_; }
    // The star thresholds given to DrawDashboard.
    const std::vector<int>& getStarThresholds() const { return thresholds_; }

    // Prefer create().
    Dashboard() = default;

private:
    // Shows the counter's score: the label (fitted into its panel), the bar and the stars it has earned.
    void showDisplayedScore();

    int currentScore_ = 0;
    int displayedScore_ = 0;
    int starsShown_ = 0;
    int pearlsToCollect_ = 0;
    platform::Sprite* scoreBar_ = nullptr;
    platform::Sprite* barFrame_ = nullptr;
    float barLength_ = 0;
    platform::Label* movesLabel_ = nullptr;
    platform::Label* scoreLabel_ = nullptr;
    std::vector<int> thresholds_;
    // Where the score label's glyphs may go (dashboard coordinates) and their height's scale.
    platform::Rect scoreBox_;
    float scoreTextScale_ = 1;
};
