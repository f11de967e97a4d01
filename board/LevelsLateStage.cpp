// Levels 49 to 74 and the test level 100: colours that score nothing, rare colours, colour tiles.
// Layout tokens: "." random bubble, "1".."4" bubble, "xk" any colour but k, "#" hole, "_" off-board,
// "P" pearl, "Bt" time bomb with timer t, "Tk:n" colour tile of colour k needing n passes.

#include "board/LevelsRepository.h"

bool LevelsRepository::buildLateLevels(std::vector<int>& m) {
    switch (level) {
    case 49:
        // Only colours 1 and 2 score; five rows of them wait at the foot, each broken by a random cell.
        setBoard(m, 7, 8, 40, 1);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      "1 1 1 x3 1 1 1",
                      "2 2 2 x4 2 2 2",
                      "1 1 1 x3 1 1 1",
                      "2 2 2 x4 2 2 2",
                      "1 1 1 x3 1 1 1",
                  });
        scoreMultipliers = {1, 1, 0, 0};
        return true;

    case 50:
        // Only the rare colours 1 and 4 score; a short run of 4 at the foot, locks under the top gaps.
        setBoard(m, 8, 8, 40, 1);
        layout(m, {
                      "# # . . . . # #",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "4 4 4 . . . . .",
                  });
        colorWeights = {1, 7, 7, 1};
        scoreMultipliers = {6, 0, 0, 6};
        lockCells({103, 106, 201, 208}, 2);
        lockCells({104, 105});
        return true;

    case 51:
        // Only the rare colour 3 scores; one full row and most of another are ready, a hole in the bottom row.
        setBoard(m, 6, 7, 50, 1);
        layout(m, {
                      ". . . . . .",
                      ". . . . . .",
                      "3 3 3 3 3 3",
                      ". . # # . .",
                      "3 3 . . 3 3",
                      ". . . . . .",
                      "_ . . . # _",
                  });
        colorWeights = {2, 2, 1, 2};
        scoreMultipliers = {0, 0, 5, 0};
        return true;

    case 52:
        // Rare colour 4 scores sixfold and must reach the three regions; two of them have a 4 waiting above.
        setBoard(m, 7, 8, 44, 3);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". 4 . 4 . . .",
                      ". . . . . . .",
                      ". 1 . 2 . 3 .",
                      ". 1 x1 2 x2 3 .",
                      "# 1 # 2 # 3 #",
                  });
        colorWeights = {3, 3, 3, 1};
        scoreMultipliers = {0, 0, 0, 6};
        addRegions({472, 474, 476});
        return true;

    case 53:
        // Pearls, a time bomb, and three regions; the outer two have their colour waiting over the stacks.
        setBoard(m, 7, 7, 56, 4, 5);
        layout(m, {
                      ". . . P . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". 4 . . . 1 .",
                      ". 1 . 2 . 3 .",
                      ". 1 . 2 . 3 .",
                      ". 1 . 2 . 3 .",
                  });
        scoreMultipliers = {1, 2, 1, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {102, 104, 106};
        bombsAddedDuringGame = {-8001};
        addRegions({472, 374, 176});
        return true;

    case 54:
        // Purple almost never drops: the purple bubbles above the regions are all there is;
        // the right-hand pearl starts near the top.
        setBoard(m, 7, 8, 9, 4, 3);
        layout(m, {
                      ". . 3 3 3 . .",
                      ". . 3 P 3 . P",
                      "P 3 . 4 . 3 .",
                      "1 1 1 4 2 2 2",
                      "_ x3 3 4 3 x3 _",
                      "_ 1 3 _ 3 2 _",
                      "_ 1 3 _ 3 2 _",
                      "_ 1 3 _ 3 2 _",
                  });
        colorWeights = {40, 40, 1, 40};
        scoreMultipliers = {0, 0, 2, 0};
        addRegions({342, 346, 354});
        return true;

    case 55:
        // Pearls from the top corners; two regions behind locks in the middle, holes at the edges,
        // a lock at the foot of the left-hand pearl column.
        setBoard(m, 8, 8, 36, 4, 2);
        layout(m, {
                      "P . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "# . . . . . . #",
                      "# . . . . . . #",
                      ". . . x4 . . . .",
                      ". . . . x2 . . .",
                  });
        colorWeights = {7, 1, 8, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {101, 108};
        lockCells({604, 605, 703, 705, 801, 806});
        addRegions({285, 474});
        return true;

    case 56:
        // Many pearls; the colour-2 regions have a pair waiting above, the colour-4 ones none.
        setBoard(m, 8, 8, 44, 4, 7);
        layout(m, {
                      "P . . . . . . P",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". 2 2 . . . . .",
                      ". 1 3 . . 1 3 .",
                      ". 1 3 . . 1 3 .",
                      ". 1 3 . . 1 3 .",
                  });
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {101, 104, 105, 108};
        addRegions({282, 283, 487, 486});
        return true;

    case 57:
        // Locked edge columns and a locked top middle; region colours come only from the rare draws.
        setBoard(m, 8, 8, 54, 4, 5);
        layout(m, {
                      ". . . . . . . .",
                      ". . . P . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . x4 . . x1 . .",
                  });
        colorWeights = {1, 2, 2, 1};
        scoreMultipliers = {1, 1, 1, 2};
        pearlsAddedDuringGame = {-1};
        bombsAddedDuringGame = {7035, 7020, 7010};
        lockRect(1, 1, 8, 1);
        lockRect(1, 8, 8, 8);
        lockCells({103, 104, 105, 106}, 6);
        addRegions({483, 186});
        return true;

    case 58:
        // The lower left is locked (its bottom row again and again); pearls start over it,
        // with more locks down the first pearl's column.
        setBoard(m, 8, 8, 54, 4, 3);
        layout(m, {
                      ". P . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . x4 x1 x2",
                  });
        scoreMultipliers = {2, 2, 1, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {101, 102, 103};
        bombsAddedDuringGame = {7027, 7013};
        priorityPlacesForTimeBombs = {104, 105};
        lockRect(6, 1, 8, 5);
        lockCells({302, 402, 403, 502, 503});
        lockCells({801, 802, 803, 804, 805}, 2);
        addRegions({486, 187, 288});
        return true;

    case 59:
        // Blue floods the board and scores nothing; the purple bubbles above the regions are the way.
        setBoard(m, 8, 8, 9, 3);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "3 3 3 x3 3 3 . .",
                      "3 3 3 3 3 3 3 3",
                      "3 x3 3 3 x3 3 x3 1",
                      "3 3 3 3 3 3 4 1",
                      "1 1 1 2 2 2 4 1",
                  });
        colorWeights = {120, 1, 10, 1};
        scoreMultipliers = {0, 1, 2, 1};
        addRegions({381, 382, 383, 384, 385, 386, 387, 388});
        return true;

    case 60:
        // Regions along the lower left; the right half and the top left arrive locked.
        setBoard(m, 8, 8, 31, 3);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "3 2 4 1 . . . .",
                      ". . . . . . . .",
                      "x3 x2 x4 x1 . . . .",
                  });
        scoreMultipliers = {1, 2, 1, 2};
        bombsAddedDuringGame = {7010};
        priorityPlacesForTimeBombs = {106, 107, 108};
        lockRect(1, 5, 8, 8);
        lockCells({101, 102, 103, 104}, 7);
        addRegions({381, 282, 483, 184});
        return true;

    case 61:
        // Nine pearls, four start on the board; regions fed by the stacks, a bomb always waiting.
        setBoard(m, 8, 8, 47, 4, 9);
        layout(m, {
                      ". P . . . . P .",
                      ". . . . . . . .",
                      "P . . . . . . P",
                      ". . . . . . . .",
                      ". . 2 4 3 1 . .",
                      ". . 1 3 4 2 . .",
                      ". . 1 3 4 2 . .",
                      ". . 1 3 4 2 . .",
                  });
        scoreMultipliers = {2, 1, 3, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {101, 102, 107, 108};
        bombsAddedDuringGame = {-9001};
        priorityPlacesForTimeBombs = {103, 104, 105, 106};
        addRegions({283, 484, 385, 186});
        return true;

    case 62:
        // First colour tiles: two colour-1 tiles near the middle, each swept along its row or column.
        setBoard(m, 7, 7, 15, 5);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . T1:2 . . . .",
                      ". . . . . . .",
                      ". . . . T1:2 . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        colorWeights = {3, 1, 1, 1};
        return true;

    case 63:
        // Two tiles with runs of their colour ready along a row and a column; the time bombs come late.
        setBoard(m, 6, 6, 32, 5);
        layout(m, {
                      "x1 . . 3 . .",
                      "1 1 T1:2 1 . .",
                      ". . 1 3 . .",
                      ". . 1 3 . .",
                      "3 . 1 T3:2 3 .",
                      ". . . . . .",
                  });
        scoreMultipliers = {1, 1, 2, 1};
        bombsAddedDuringGame = {4020, 4006};
        return true;

    case 64:
        // Three colour-4 tiles down the middle column; colour 4 drops most often.
        setBoard(m, 5, 8, 38, 5);
        layout(m, {
                      ". . . . .",
                      ". . T4:2 . .",
                      ". . . . .",
                      ". . T4:2 . .",
                      ". . . . .",
                      ". . T4:2 . .",
                      ". . . . .",
                      ". . . . .",
                  });
        colorWeights = {1, 1, 1, 2};
        return true;

    case 65:
        // Pearls and three tiles; six pearls start on the board.
        setBoard(m, 7, 8, 43, 6, 8);
        layout(m, {
                      ". . . P . . .",
                      ". P . . P . .",
                      ". . T1:2 . . P .",
                      "P . . . . . P",
                      ". . . . T3:2 . .",
                      ". . . T2:2 . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {102, 103, 104, 105, 106};
        return true;

    case 66:
        // Four tiles of three passes, one of each colour, spread over the middle rows and columns.
        setBoard(m, 8, 8, 51, 5);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . T1:3 . . . .",
                      ". . . . . T2:3 . .",
                      ". . T3:3 . . . . .",
                      ". . . . T4:3 . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        return true;

    case 67:
        // Pearls over locks at the foot of the board; four tiles of two passes.
        setBoard(m, 8, 8, 67, 6, 5);
        layout(m, {
                      ". . . P . . . .",
                      ". . . . . . . .",
                      ". . T1:2 . . . . .",
                      ". . . . . . T2:2 .",
                      ". . . T3:2 . . . .",
                      ". . . . T4:2 . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {1, 1, 1, 2};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {102, 103, 104, 105, 106, 107};
        lockCells({702, 703, 706, 707, 802, 803, 804, 805, 806, 807});
        return true;

    case 68:
        // Pearls and four tiles; the colour-1 and colour-2 tiles need three passes.
        setBoard(m, 8, 8, 45, 6, 4);
        layout(m, {
                      ". . . . P . . .",
                      ". . . . . . . .",
                      ". . . T1:3 . . . .",
                      ". . . . . T2:3 . .",
                      ". . T3:2 . . . . .",
                      ". . . . T4:2 . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {2, 1, 1, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {102, 103, 104, 105, 106};
        return true;

    case 69:
        // Colour-4 regions in two rows; two colour-4 tiles stand off the region columns.
        setBoard(m, 8, 8, 34, 7);
        layout(m, {
                      ". . . . . . . .",
                      ". T4:2 . . . . . .",
                      ". . . . . . . .",
                      ". . x4 x4 x4 x4 . .",
                      ". . . . . . . .",
                      ". . . . . . T4:2 .",
                      ". . . . . . . .",
                      ". . x4 x4 x4 x4 . .",
                  });
        colorWeights = {1, 1, 1, 2};
        scoreMultipliers = {1, 1, 2, 1};
        addRegions({443, 483, 444, 484, 445, 485, 446, 486});
        return true;

    case 70:
        // Tiles and holes alternate down the left column; the right edge repeats the tiles.
        setBoard(m, 7, 8, 52, 5);
        layout(m, {
                      "T1:2 . . . . # T1:2",
                      "# . . . . . .",
                      "T2:2 . . . . # T2:2",
                      "# . . . . . .",
                      "T3:2 . . . . # T3:2",
                      "# . . . . . .",
                      "T4:2 . . . . # T4:2",
                      "# . . . . . .",
                  });
        scoreMultipliers = {1, 1, 2, 1};
        bombsAddedDuringGame = {7020, 7040};
        return true;

    case 71:
        // Colour 4 floods in and wears down three colour-4 tiles; the colour-2 tile has two of its colour beside it,
        // the rest of colour 2 is rare.
        setBoard(m, 7, 8, 43, 6, 3);
        layout(m, {
                      "T4:5 . . . . . T4:5",
                      ". . . P . . .",
                      "2 2 . T2:2 . . .",
                      ". . . . . . .",
                      ". . . T4:6 . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        colorWeights = {1, 1, 1, 5};
        scoreMultipliers = {2, 3, 1, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {102, 103, 105, 106};
        return true;

    case 72:
        // Pearls and corner regions; the left column arrives locked, again and again.
        setBoard(m, 8, 8, 41, 4, 4);
        layout(m, {
                      ". . . P . . . .",
                      ". . . . . P . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . x1 x1",
                      ". . . . . . x4 x4",
                  });
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {103, 104, 105, 106};
        lockCells({101, 201, 301, 401, 501, 601, 701, 801}, 6);
        lockCells({702, 802}, 6);
        addRegions({487, 177, 488, 178});
        return true;

    case 73:
        // Six tiles scattered over the board while time bombs fall.
        setBoard(m, 8, 8, 48, 5);
        layout(m, {
                      ". . . . . . . .",
                      ". . . T1:2 . . . .",
                      ". . . . . T2:2 . .",
                      ". . T3:2 . . . . .",
                      ". . . . T4:2 . . .",
                      ". T1:2 . . . . . .",
                      ". . . . . . T2:2 .",
                      ". . . . . . . .",
                  });
        bombsAddedDuringGame = {7020, 7040};
        priorityPlacesForTimeBombs = {103, 104, 105, 106};
        return true;

    case 74:
        // A narrow board: pearls down the middle, two tiles, locks either side and bombs.
        setBoard(m, 5, 8, 51, 6, 4);
        layout(m, {
                      ". . P . .",
                      ". . . . .",
                      ". T1:3 P . .",
                      ". . . . .",
                      ". . . T2:2 .",
                      ". . . . .",
                      ". . . . .",
                      ". . . . .",
                  });
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {103};
        bombsAddedDuringGame = {-9001};
        priorityPlacesForTimeBombs = {101, 102, 104, 105};
        lockCells({501, 505, 701, 702, 704, 705, 801, 802, 804, 805});
        return true;

    case 100:
        // Test level: a double lock in the middle, many moves, a low target.
        setBoard(m, 8, 8, 100, 1);
        endConditionOptions[0] = 100;
        colorWeights = {5, 1, 1, 1};
        lockCells({404, 405}, 1, 2);
        return true;

    default:
        return false;
    }
}
