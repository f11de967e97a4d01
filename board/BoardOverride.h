#pragma once

#include <vector>

// A board given instead of the catalogue's generated one: codes row by row and the lock level of each
// cell (0 unlocked).
struct BoardOverride {
    int rows = 0;
    int columns = 0;
    std::vector<int> matrix;
    std::vector<int> lockLevels;
};
