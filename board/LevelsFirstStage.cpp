// Levels 0 to 19: the first lessons, score levels, first pearls, locks and time bombs.
// Layout tokens: "." random bubble, "1".."4" bubble, "xk" any colour but k, "#" hole, "_" off-board,
// "P" pearl, "Bt" time bomb with timer t, "Tk:n" colour tile of colour k needing n passes.

#include "board/LevelsRepository.h"

bool LevelsRepository::buildFirstLevels(std::vector<int>& m) {
    switch (level) {
    case 0:
        // The first lesson: a row of three, a column of three, a column with gaps.
        setBoard(m, 6, 6, 6, 1);
        layout(m, {
                      ". . . . . 3",
                      ". . . . . x3",
                      ". . . . . x3",
                      ". . . . 4 3",
                      ". 1 1 1 4 2",
                      ". . . . 4 3",
                  });
        tutorialMoves = {6, 5, 4, 3};
        return true;

    case 1:
        // Making a special bubble from a row of four, then popping it from above.
        setBoard(m, 7, 7, 12, 1);
        layout(m, {
                      "# . . . . . #",
                      ". . . . . 3 .",
                      ". . . . . 4 .",
                      ". . . . . 2 .",
                      ". 4 3 4 4 4 1",
                      ". . . . . 4 .",
                      ". . . . . x4 .",
                  });
        tutorialMoves = {12, 11, 10};
        return true;

    case 2:
        setBoard(m, 7, 8, 15, 1);
        layout(m, {
                      "# . . . . . #",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      "_ . . . . . _",
                  });
        return true;

    case 3:
        setBoard(m, 7, 7, 17, 1);
        layout(m, {
                      "# . . . . . #",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". 2 2 2 2 2 .",
                      "_ . . . . . _",
                  });
        return true;

    case 4:
        // The purple bubbles score double; the lesson swipes the purple run of row 5.
        setBoard(m, 8, 8, 22, 1);
        layout(m, {
                      "# . . . . . . #",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . x3 3 3 3 x3 x3",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {1, 1, 2, 1};
        tutorialMoves = {22};
        return true;

    case 5:
        setBoard(m, 7, 8, 24, 1);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". # . . . # .",
                      ". # . . . # .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 1, 1, 3};
        return true;

    case 6:
        // First pearls; the lesson pops the purple bubbles of the bottom row.
        setBoard(m, 7, 7, 13, 2, 2);
        layout(m, {
                      ". . . . . . .",
                      ". . P . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . P . .",
                      ". . 3 x3 3 x3 3",
                  });
        tutorialMoves = {13, 12};
        return true;

    case 7:
        setBoard(m, 8, 8, 4, 2, 3);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "x4 4 x4 4 x4 4 x4 4",
                      "4 P 4 4 P 4 4 P",
                      "4 4 4 4 4 4 4 4",
                      "4 4 4 4 4 4 4 4",
                      "4 4 4 4 4 4 4 4",
                      "4 4 4 4 4 4 4 4",
                  });
        scoreMultipliers = {1, 2, 1, 3};
        pearlsAddedDuringGame = {2};
        return true;

    case 8:
        // First locks; the lesson swipes a green row whose second and fourth bubbles are locked.
        setBoard(m, 7, 7, 35, 1);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . 2 2 x2 2 x2",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 1, 1, 2};
        lockCells({504, 506, 404});
        lockRect(6, 1, 7, 7);
        tutorialMoves = {35};
        return true;

    case 9:
        // Four pearls start mid-board, two more stay on it until five are down; the edge columns arrive locked.
        setBoard(m, 8, 8, 35, 2, 5);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . P P P P . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      "_ . . . . . . _",
                  });
        scoreMultipliers = {1, 3, 1, 1};
        pearlsAddedDuringGame = {-2};
        lockRect(2, 1, 7, 1);
        lockRect(2, 8, 7, 8);
        lockCells({101, 108}, 13);
        return true;

    case 10:
        // Seven pearls, all on the board from the start, over short middle columns; the edges are locked.
        setBoard(m, 7, 8, 30, 2, 7);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". P P . P P .",
                      ". . P P P . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". _ _ _ _ _ .",
                  });
        scoreMultipliers = {1, 2, 1, 2};
        lockRect(2, 1, 8, 1);
        lockRect(2, 7, 8, 7);
        return true;

    case 11:
        // The first ten bubbles to land in each of the three middle top cells arrive locked; five pearls start
        // in the top two rows and two more stay on the board until eight are down. A hole splits the middle.
        setBoard(m, 7, 8, 43, 2, 8);
        layout(m, {
                      ". P . . . P .",
                      "P . . P . . P",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . # . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 3, 1, 1};
        pearlsAddedDuringGame = {-2};
        lockCells({103, 104, 105}, 10);
        return true;

    case 12:
        // Score level: the top two rows lock what lands there; the blue bottom rows (four times the points)
        // become long runs once their gaps turn blue. Holes split the upper lines.
        setBoard(m, 8, 7, 45, 1, 0);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . # # . . .",
                      "# . . . . . . #",
                      ". . 3 3 3 3 . .",
                      ". 1 1 1 . 1 1 .",
                      "1 1 1 . 1 1 1 1",
                  });
        colorWeights = {1, 3, 1, 2};
        scoreMultipliers = {4, 1, 2, 1};
        lockCells({101, 102, 103, 104, 105, 106, 107, 108}, 8);
        lockCells({201, 202, 203, 204, 205, 206, 207, 208}, 4);
        return true;

    case 13:
        // Pearls come one at a time down the middle column; the lower rows beside it arrive locked.
        setBoard(m, 7, 8, 46, 2, 4);
        layout(m, {
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . P . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {2, 1, 1, 1};
        pearlsAddedDuringGame = {-1};
        priorityPlacesForPearls = {104};
        lockRect(7, 1, 8, 3);
        lockRect(7, 5, 8, 7);
        lockCells({601, 602, 603, 605, 606, 607, 501, 507});
        return true;

    case 14:
        // First time bomb, shown by the lesson at cell 203.
        setBoard(m, 7, 6, 30, 1);
        layout(m, {
                      ". . . . . . .",
                      ". . B7 . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 1, 1, 2};
        bombsAddedDuringGame = {4005, 4010, 4015, 4020, 4025};
        tutorialMoves = {30};
        return true;

    case 15:
        // Pearls one at a time while time bombs fall; the first pearl starts over two purple bubbles.
        setBoard(m, 6, 7, 36, 2, 3);
        layout(m, {
                      ". . . . . .",
                      ". . . . . .",
                      ". . P . . .",
                      ". . 3 . . .",
                      ". . 3 . . .",
                      ". . . . . .",
                      ". . . . . .",
                  });
        scoreMultipliers = {1, 1, 4, 1};
        pearlsAddedDuringGame = {-1};
        bombsAddedDuringGame = {5030, 5020, 5015};
        return true;

    case 16:
        // Two pearls at a time over a locked floor, with two slow time bombs; the first two start at the top,
        // and a hole splits the left-hand pearl's column.
        setBoard(m, 7, 8, 52, 2, 6);
        layout(m, {
                      ". P . . . P .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". # . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                      ". . . . . . .",
                  });
        scoreMultipliers = {1, 2, 1, 1};
        pearlsAddedDuringGame = {-2};
        bombsAddedDuringGame = {7020, 7040};
        lockRect(8, 1, 8, 7);
        lockCells({701, 702, 704, 706, 707});
        return true;

    case 17:
        // Two pearls at a time from the top, a locked bottom row and three time bombs; a hole high in the
        // left-hand pearl column splits its lines.
        setBoard(m, 8, 8, 38, 2, 4);
        layout(m, {
                      ". . P . . P . .",
                      ". . . . . . . .",
                      ". . # . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {1, 1, 3, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {103, 106};
        bombsAddedDuringGame = {7018, 7027, 7036};
        lockRect(8, 1, 8, 8);
        return true;

    case 18:
        // Two pearls mid-board above three locked rows, the locks of row 5 at the edges; a hole right under
        // the left-hand pearl splits its column.
        setBoard(m, 8, 8, 42, 2, 2);
        layout(m, {
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . P P . . .",
                      ". . . # . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                      ". . . . . . . .",
                  });
        scoreMultipliers = {2, 1, 1, 1};
        pearlsAddedDuringGame = {-2};
        priorityPlacesForPearls = {102, 104, 105, 107};
        lockRect(6, 1, 8, 8);
        lockCells({501, 502, 507, 508});
        return true;

    case 19:
        setBoard(m, 8, 8, 21, 1);
        layout(m, {
                      "# 1 1 1 1 1 1 #",
                      "1 1 1 1 1 1 1 1",
                      "4 4 4 4 4 4 4 4",
                      "1 1 1 1 1 1 1 1",
                      "4 4 4 4 4 4 4 4",
                      "1 1 1 1 1 1 1 1",
                      "4 4 4 4 4 4 4 4",
                      "_ 1 1 1 1 1 1 _",
                  });
        colorWeights = {1, 7, 7, 1};
        scoreMultipliers = {3, 1, 1, 2};
        bombsAddedDuringGame = {4005, 4010, 4015, 4020};
        return true;

    default:
        return false;
    }
}
