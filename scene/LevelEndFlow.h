#pragma once

// What follows the end of a level: the level map positioned and celebrating as the situation asks,
// or a new game screen. Shared by the win, lose and quit windows.
class LayerLives;

namespace LevelEndFlow {

// Back to the map after a win: the stars gained are handed over, the camera travels from the
// level to the next one (3 s later when the win unlocked it, else 2 s) and the celebration plays.
void showMapAfterWin(int level, bool newLevel, int starsGained);
// Back to the map after a loss or a quit: the camera rests on the level, nothing is celebrated.
void showMapAfterLoss(int level);
// After a win's "Next!": the map, then the play window of the next level, or the notice that
// there is none when the level was the last playable one.
void offerNextLevel(int level, bool newLevel, int starsGained);
// A new game screen on the active level.
void restartLevel();
// Opens the lives window over the current one.
void showLivesWindow(LayerLives* lives);

} // namespace LevelEndFlow
