#pragma once

#include <string>
#include <vector>

namespace sim {

// `balance --games G [--jobs J] [--out DIR] [--levels A-B] [--seed S] [--candidates K] [--rollouts K] [--until-reached]`:
// plays every level G times with the goal-seeking bot and writes DIR/level_NN.json and DIR/balance.png.
int runBalance(const std::string& command, const std::vector<std::string>& args);

// One level's results over its games.
struct LevelBalance {
    int level = 0;
    int games = 0;
    int wins = 0;
    int histogram[4] = {0, 0, 0, 0};
    double scoreSum = 0;
    double movesLeftWhenWonSum = 0;
    int shuffles = 0;
    int pearls = 0;
    // Games whose final score reached the three-star score, won or not.
    int threeStarScoreGames = 0;
    // Highest final score of any game.
    int bestScore = 0;
    double cpuMs = 0;
    int stars[3] = {0, 0, 0};
};

// Index 0..5 of the map stage a level belongs to (stages follow the board backgrounds).
int stageOfLevel(int level);

// Mean win rate of the levels of each stage present in the list (-1 for a stage without levels).
std::vector<double> stageWinRates(const std::vector<LevelBalance>& levels);

// Draws the win rate and the stars of every level, coloured by stage, into a PNG; false on failure.
bool drawBalancePlot(const std::vector<LevelBalance>& levels, const std::string& path);

} // namespace sim
