// Levels 20 to 48: pearls under locks, time-bomb plans, and the colour-match target regions.
// Layout tokens: "." random bubble, "1".."4" bubble, "xk" any colour but k, "#" hole, "_" off-board,
// "P" pearl, "Bt" time bomb with timer t, "Tk:n" colour tile of colour k needing n passes.

#include "board/LevelsRepository.h"

bool LevelsRepository::buildMiddleLevels(std::vector<int>& m) {
    switch (level) {
    case 20:
        // Five pearls, one at a time, down the middle between locked edge columns.
        setBoard(m, 5, 8, 43, 2, 5);
        layout(m, {
                      ". . . . .",
                      ". . P . .",
                      ". . . . .",
                      ". . . . .",
                      ". . . . .",
                      ". . . . .",
                      ". . . . .",
                      ". . . . .",
                  });
        scoreMultipliers = {1, 2, 1, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {103};
        lockRect(2, 1, 8, 1);
        lockRect(2, 5, 8, 5);
        lockCells({101, 105}, 4);
        lockCells({102});
        return true;

    case 21:
        // Seven pearls, two at a time, among three time bombs; only the feet of the edge columns start locked
        // (the corners lock again only when their column empties).
        setBoard(m, 8, 8, 45, 2, 7);
        layout(m, {
                      ". . P . . P . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {1, 1, 2, 1};
        pearlsAddedDuringGame = {-2};
        bombsAddedDuringGame = {7010, 7020, 7030};
        lockRect(7, 1, 8, 1);
        lockRect(7, 8, 8, 8);
        lockCells({801, 808}, 14);
        return true;

    case 22:
        // Five pearls under a time bomb that keeps coming back; ready-made columns of the scoring colours
        // under the pearls give a quick start, and only the edge feet start locked.
        setBoard(m, 8, 8, 38, 2, 5);
        layout(m, {
                      ". . P . . P . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . 4 . . 1 . .",
                      ". . 4 . . 1 . .",
                      ". . 4 . . 1 . .",
                      ". . 4 . . 1 . .",
                  });
        scoreMultipliers = {2, 1, 1, 2};
        pearlsAddedDuringGame = {-2};
        bombsAddedDuringGame = {-5001};
        lockRect(7, 1, 8, 1);
        lockRect(7, 8, 8, 8);
        lockCells({101, 108}, 2);
        lockCells({801, 808}, 16);
        return true;

    case 23:
        // Six pearls, two at a time; the pearl columns arrive locked below the pearls and four tops keep
        // locking new bubbles.
        setBoard(m, 7, 8, 54, 2, 6);
        layout(m, {
                      ". . . . . . .",
                      ". P . . . P .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 2, 1, 1};
        pearlsAddedDuringGame = {-2};
        bombsAddedDuringGame = {7030, 7020};
        lockRect(2, 1, 3, 1);
        lockRect(2, 7, 3, 7);
        lockRect(4, 2, 8, 2);
        lockRect(4, 6, 8, 6);
        lockCells({101, 102, 106, 107}, 10);
        lockCells({302, 306});
        return true;

    case 24:
        // One pearl down a locked column: its neighbours are locked too and end a row early, bombs drop on top.
        setBoard(m, 8, 8, 22, 2, 1);
        layout(m, {
                      ". . . P . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . _ . _ . . .",
                  });
        colorWeights = {6, 1, 1, 1};
        scoreMultipliers = {1, 1, 2, 2};
        bombsAddedDuringGame = {4008, 4016};
        priorityPlacesForTimeBombs = {102, 103, 104, 105, 106, 107};
        lockRect(3, 3, 7, 3);
        lockRect(3, 5, 7, 5);
        lockRect(5, 4, 7, 4);
        lockCells({801, 802, 806, 807, 808});
        return true;

    case 25:
        // Four pearls, one at a time, past locked edge columns, a locked foot of the pearl column and three
        // time bombs.
        setBoard(m, 7, 8, 45, 2, 4);
        layout(m, {
                      ". . . P . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 3, 1, 1};
        pearlsAddedDuringGame = {-1};
        bombsAddedDuringGame = {5010, 5020, 5030};
        lockRect(3, 1, 8, 1);
        lockRect(3, 7, 5, 7);
        lockRect(6, 4, 8, 4);
        lockCells({101, 107}, 7);
        lockCells({102});
        return true;

    case 26:
        // Eight pearls, two at a time, down the middle; the pearl columns arrive locked for a while, two holes
        // split the upper rows and bombs drop beside them. Long stripes below give the score.
        setBoard(m, 8, 8, 48, 2, 8);
        layout(m, {
                      ". . . . . . . .",
                      ". . . P P . . .",
                      ". . # . . # . .",
                      ". . . . . . . .",
                      "2 2 2 2 2 2 2 2",
                      "3 3 3 3 3 3 3 3",
                      "2 2 2 . . 2 2 2",
                      "3 3 3 3 3 3 3 3",
                  });
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {102, 104, 105, 107};
        bombsAddedDuringGame = {5018, 5028};
        priorityPlacesForTimeBombs = {101, 103, 106, 108};
        lockCells({104, 105}, 8);
        lockCells({304, 305}, 8);
        lockCells({801, 808}, 6);
        return true;

    case 27:
        // Eleven moves for two pearls that start on top; one pearl column is split by a hole and locked at its foot.
        setBoard(m, 8, 8, 11, 2, 2);
        layout(m, {
                      ". . P . . P . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . # . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        colorWeights = {1, 1, 6, 7};
        scoreMultipliers = {1, 2, 1, 1};
        bombsAddedDuringGame = {3008};
        lockCells({803, 805});
        return true;

    case 28:
        // Ten pearls, two at a time from the top row, dropped only into the five middle columns; the edge
        // columns stay locked and a hole splits the middle column.
        setBoard(m, 7, 8, 58, 2, 10);
        layout(m, {
                      ". . P . P . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . # . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 1, 3, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {102, 103, 104, 105, 106, 202, 203, 204, 205, 206, 302, 303, 304, 305, 306,
                                   402, 403, 404, 405, 406, 502, 503, 704, 505, 506, 602, 603, 604, 605, 606};
        bombsAddedDuringGame = {4015, 4020, 4025, 4030};
        lockRect(2, 1, 8, 1);
        lockRect(2, 7, 8, 7);
        lockCells({101, 107}, 16);
        return true;

    case 29:
        // Two time bombs on top, two rows of holes, a locked bottom row between the walls.
        setBoard(m, 8, 8, 54, 2, 8);
        layout(m, {
                      ". . . B8 B8 . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". # # # # # # .",
                      ". . . . . . . .",
                      ". # # # # # # .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {1, 1, 3, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {102, 103, 104, 105, 106, 107};
        bombsAddedDuringGame = {-8002};
        priorityPlacesForTimeBombs = {102, 103, 104, 105, 106, 107};
        lockCells({802, 803, 804, 805, 806, 807});
        return true;

    case 30:
        // Ten pearls from the top row between locked edge columns over a locked floor, two holes splitting the
        // middle, and three time bombs.
        setBoard(m, 8, 8, 59, 2, 10);
        layout(m, {
                      ". . P . . P . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . # # . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {1, 2, 1, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {102, 103, 106, 107};
        bombsAddedDuringGame = {7020, 7015, 7010};
        priorityPlacesForTimeBombs = {101, 104, 105, 108};
        lockRect(2, 1, 8, 1);
        lockRect(2, 8, 8, 8);
        lockRect(7, 2, 8, 7);
        lockCells({101, 108}, 39);
        return true;

    case 31:
        // Three pearls, one at a time, down column 4: two holes split it so it must be cleared across, the
        // first bubbles on its top arrive locked and the time bombs land beside it.
        setBoard(m, 8, 8, 48, 2, 3);
        layout(m, {
                      ". . . . . . . .",
                      ". . . P . . . .",
                      ". . . . . . . .",
                      ". . . # . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . # . . . .",
                      ". . . . . . . .",
                  });
        colorWeights = {5, 1, 5, 1};
        scoreMultipliers = {1, 1, 1, 2};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {104};
        bombsAddedDuringGame = {5006, 5012, 5018, 5024, 5030, 5036};
        priorityPlacesForTimeBombs = {103, 105, 203, 205, 303, 305};
        lockCells({104}, 5);
        return true;

    case 32:
        // Score only: rows of the high-scoring colours 2 and 3 fill the lower half; the top corners and the
        // bottom row arrive locked.
        setBoard(m, 8, 8, 30, 1);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "# . . . . . . #",
                      "# 3 3 3 3 3 3 #",
                      "2 2 2 x2 2 2 2 2",
                      "3 3 3 3 x3 3 3 3",
                      "2 2 2 2 2 2 2 2",
                  });
        colorWeights = {3, 1, 1, 3};
        scoreMultipliers = {1, 4, 3, 1};
        bombsAddedDuringGame = {4005, 4010, 4015, 4020, 4025, 4030};
        priorityPlacesForTimeBombs = {102, 104, 105, 107};
        lockCells({101, 108}, 2);
        lockCells({801, 802, 803, 804, 805, 806, 807, 808});
        lockCells({802, 803, 804, 805, 806, 807});
        return true;

    case 33:
        // Two pearls at a time down the middle over a locked floor; the pearl columns and the edge tops keep
        // locking, bombs land beside the pearl columns, and a blue row gives the score.
        setBoard(m, 8, 8, 62, 2, 5);
        layout(m, {
                      ". . . . . . . .",
                      ". . . P P . . .",
                      ". . . . . . . .",
                      "1 1 1 1 1 1 1 1",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {2, 1, 1, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {104, 105};
        bombsAddedDuringGame = {-8001};
        priorityPlacesForTimeBombs = {103, 106, 203, 206, 303, 306};
        lockCells({104, 105}, 8);
        lockRect(6, 3, 8, 6);
        lockCells({304, 305}, 8);
        lockCells({101, 108}, 9);
        return true;

    case 34:
        // First target regions: the lesson's right swipe on row 8 drops the blue bubble of 705 onto 805,
        // its left swipe on row 7 drops the blue bubble of 604 onto 704.
        setBoard(m, 8, 8, 5, 3);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . 2 1 x2 2 . .",
                      "x2 x2 . 2 1 . . .",
                      ". . 1 x1 1 1 x1 x1",
                  });
        scoreMultipliers = {1, 1, 1, 2};
        addRegions({174, 185});
        tutorialMoves = {5, 4};
        return true;

    case 35:
        // Three red floor cells with red waiting above each; in the right column one blue is left to chance.
        setBoard(m, 6, 6, 18, 3);
        layout(m, {
                      ". . 2 2 2 .",
                      ". . . . . .",
                      "4 . 4 . 4 .",
                      "1 x1 1 x1 1 x1",
                      "1 . 1 . . .",
                      "1 # 1 # 1 #",
                  });
        scoreMultipliers = {1, 3, 2, 1};
        addRegions({461, 463, 465});
        return true;

    case 36:
        // Six purple cells in two rows; purple waits above them, two deep at the sides, one in the middle.
        setBoard(m, 7, 7, 32, 3);
        layout(m, {
                      "# . . . . . #",
                      ". . . . . . .",
                      ". 3 . . . 3 .",
                      ". 3 x3 3 x3 3 .",
                      ". 1 . 2 . 4 .",
                      ". 1 x1 2 x2 4 .",
                      ". 1 . 2 . 4 .",
                  });
        addRegions({362, 372, 364, 374, 366, 376});
        return true;

    case 37:
        // The whole floor to turn red: the red waits above it, except in the middle column.
        setBoard(m, 7, 8, 37, 3);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . 4",
                      "4 4 4 . 4 4 3",
                      "4 4 4 x4 4 4 3",
                      "1 1 1 2 2 2 3",
                  });
        colorWeights = {2, 2, 2, 1};
        scoreMultipliers = {2, 1, 2, 1};
        addRegions({481, 482, 483, 484, 485, 486, 487});
        return true;

    case 38:
        // Red and blue corners to match under a time bomb.
        setBoard(m, 7, 8, 48, 3);
        layout(m, {
                      ". . . B4 . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . x4 . x1 . .",
                      ". x4 x4 . x1 x1 .",
                  });
        bombsAddedDuringGame = {5046, 5044};
        priorityPlacesForTimeBombs = {104};
        addRegions({483, 185, 482, 186, 473, 175});
        return true;

    case 39:
        // Colour 4 rains from the top onto a floor of colour 1 (one long swipe makes a colour killer);
        // colours 3 and 2 wait just above their cells.
        setBoard(m, 8, 8, 55, 3);
        layout(m, {
                      "4 4 3 3 2 2 4 4",
                      "4 4 3 3 2 2 4 4",
                      "1 4 4 4 4 4 4 1",
                      ". . 4 4 4 4 . .",
                      ". 4 4 4 4 4 4 .",
                      ". 1 3 3 2 2 1 .",
                      ". 4 1 1 1 1 4 .",
                      "1 1 1 1 1 1 1 1",
                  });
        colorWeights = {2, 1, 1, 1};
        scoreMultipliers = {1, 1, 2, 1};
        bombsAddedDuringGame = {6035, 6045};
        addRegions({482, 483, 484, 485, 486, 487, 374, 275, 373, 276});
        return true;

    case 40:
        // Four colour pairs on a diagonal, each with its colour waiting one row above; the top corners lock
        // their first bubbles.
        setBoard(m, 8, 8, 53, 3);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . 1 1 . .",
                      ". . 2 2 x1 x1 . .",
                      ". 4 x2 x2 . 3 3 .",
                      ". 4 4 . . x3 x3 .",
                      ". x4 x4 . . . . .",
                  });
        scoreMultipliers = {1, 1, 1, 2};
        lockCells({101, 108}, 4);
        lockCells({801, 808}, 26);
        addRegions({155, 264, 376, 483, 156, 263, 377, 482});
        return true;

    case 41:
        // Blue and green corner blocks, shielded from the middle by holes, each filled by one swipe of the
        // column under its stock; two pearls start over ready-made middle columns, the third on top.
        setBoard(m, 8, 8, 39, 4, 3);
        layout(m, {
                      ". . P . . . . .",
                      ". . . . . . . .",
                      "1 1 . . . . 2 2",
                      "1 1 . P P . 2 2",
                      "x1 x1 . 3 . . x2 x2",
                      "3 4 # 3 4 # 3 4",
                      "3 4 # 3 4 # 3 4",
                      "3 4 . 3 4 . 3 4",
                  });
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {104, 105, 204, 205};
        bombsAddedDuringGame = {7030, 7020};
        addRegions({161, 267, 162, 268, 171, 277, 172, 278});
        return true;

    case 42:
        // A purple floor with part of the purple waiting above it, and four pearls one at a time.
        setBoard(m, 7, 8, 45, 4, 4);
        layout(m, {
                      ". . . P . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . 3",
                      ". . 3 x3 . . 4",
                      "3 3 3 3 3 3 4",
                      "1 1 1 2 2 2 4",
                  });
        colorWeights = {2, 2, 1, 2};
        scoreMultipliers = {2, 1, 1, 1};
        pearlsAddedDuringGame = {-1};
        bombsAddedDuringGame = {5025};
        addRegions({381, 382, 383, 384, 385, 386, 387});
        return true;

    case 43:
        // Blue over green in the middle: the stock above drops in when the red and purple columns go, except
        // one blue cell that has to be brought; four pearls, one at a time.
        setBoard(m, 8, 8, 60, 4, 4);
        layout(m, {
                      ". . P . . . . .",
                      ". . . . . . . .",
                      ". . . . . 1 . .",
                      ". . 1 1 1 x1 . .",
                      ". . 2 2 2 2 . .",
                      ". . 4 3 4 3 . .",
                      ". . 4 3 4 3 . .",
                      ". . 4 3 4 3 . .",
                  });
        colorWeights = {1, 1, 1, 2};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {102, 103, 106, 107};
        bombsAddedDuringGame = {7040};
        lockCells({101, 108}, 6);
        lockCells({201, 208});
        addRegions({173, 283, 174, 284, 175, 285, 176, 286});
        return true;

    case 44:
        // Red and blue thirds of the floor; three pearls, one at a time, past locked edge columns.
        setBoard(m, 8, 8, 63, 4, 3);
        layout(m, {
                      ". . . P . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "x4 x4 x4 . . x1 x1 x1",
                  });
        colorWeights = {1, 1, 3, 1};
        scoreMultipliers = {1, 3, 1, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {102, 103, 104, 105, 106, 107};
        lockRect(2, 1, 8, 1);
        lockRect(2, 8, 8, 8);
        lockCells({101, 108}, 7);
        addRegions({481, 188, 482, 187, 483, 186});
        return true;

    case 45:
        // Two cells at the foot of the right edge, shielded by a hole above them; two pearls come down the
        // left column, which holes split so it is cleared across. A red row gives the score.
        setBoard(m, 8, 8, 48, 4, 2);
        layout(m, {
                      "P . . . . . . .",
                      ". . . . . . . .",
                      "4 4 4 4 4 4 4 4",
                      "# . . . . . . .",
                      "# . . . . . . .",
                      ". . . . . . . #",
                      "# . . . . . . x1",
                      ". . . . . . . x3",
                  });
        colorWeights = {1, 4, 1, 1};
        scoreMultipliers = {1, 1, 1, 2};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {101};
        lockCells({707, 708, 808});
        addRegions({388, 178});
        return true;

    case 46:
        // Two cells to colour and six pearls, two at a time, over a locked floor with a time bomb always on;
        // a hole above the cell to colour splits its row and column.
        setBoard(m, 8, 8, 50, 4, 6);
        layout(m, {
                      ". P . . . . P .",
                      ". . . . . . . .",
                      ". . . . # . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . x2 . . .",
                      ". . . . . . . .",
                      ". . . x3 . . . .",
                  });
        colorWeights = {1, 1, 1, 4};
        scoreMultipliers = {3, 1, 1, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {102, 103, 106, 107};
        bombsAddedDuringGame = {-6001};
        priorityPlacesForTimeBombs = {101, 104, 105, 108};
        lockRect(7, 1, 8, 8);
        lockCells({802, 807}, 5);
        addRegions({384, 265});
        return true;

    case 47:
        // A staircase: every region sits on the foot of its column; some of the colours wait above.
        setBoard(m, 8, 8, 38, 3);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . 3 2 3",
                      ". . . 2 2 4 2 3",
                      "1 1 1 4 3 4 2 3",
                      "2 3 4 4 3 4 _ _",
                      "2 3 4 4 3 _ _ _",
                      "2 3 4 _ _ _ _ _",
                      "_ _ _ _ _ _ _ _",
                  });
        colorWeights = {2, 1, 1, 1};
        scoreMultipliers = {1, 2, 2, 1};
        addRegions({171, 172, 173, 264, 265, 356, 447, 448});
        return true;

    case 48:
        // Four blocks of regions that start with their own colour, under locks; three pearls start high.
        setBoard(m, 7, 8, 19, 4, 3);
        layout(m, {
                      "1 1 1 1 1 1 1",
                      "1 1 1 1 1 1 1",
                      "P 1 1 P 3 3 P",
                      "1 1 1 1 3 3 1",
                      "1 1 1 2 3 3 1",
                      "1 # 1 4 2 2 1",
                      "1 4 4 2 2 2 1",
                      "1 4 4 4 2 2 1",
                  });
        scoreMultipliers = {2, 1, 1, 1};
        lockCells({402, 403, 405, 406, 502, 503, 505, 506, 702, 703, 705, 706, 802, 803, 805, 806});
        lockCells({101, 107, 201, 207});
        addRegions({142, 472, 345, 275, 143, 473, 346, 276, 152, 482, 355, 285, 153, 483, 356, 286});
        return true;

    default:
        return false;
    }
}
