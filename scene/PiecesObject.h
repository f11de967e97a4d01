#pragma once

#include "board/BoardGeometry.h"
#include "platform/core/Math.h"
#include "platform/nodes/Sprite.h"

class Dashboard;
class GameScene;

// A piece that stands in a board cell and falls into it: bubbles, pearls, time bombs and tiles.
class PiecesObject : public platform::Sprite {
public:
    // Action tag of the fall, so that a new fall can replace a running one.
    static constexpr int kDropActionTag = 1;

    // Animates the fall from the centre of (fromRow, column) into (toRow, column); returns its duration.
    virtual float Drop(int toRow, int column, int fromRow);
    // Sets the centre of the cell the piece belongs to.
    void setUnActivatedPosition(const platform::Vec2& position) { restPosition_ = position; }
    // The centre of the cell the piece belongs to.
    const platform::Vec2& getUnActivatedPosition() const { return restPosition_; }

    // Tile width of the board, as laid out by the kernel.
    static float boardTileWidth();
    // Centre of a board cell in the coordinates of the pieces' parent.
    static platform::Vec2 boardCellCentre(int row, int column);
    // The dashboard of the running level, or null.
    static Dashboard* boardDashboard();
    // The running game scene, or null.
    static GameScene* boardScene();

    // A board laid out apart from the kernel's, for pieces shown outside a level (tests, tools).
    struct BoardOverride {
        BoardGeometry geometry;
        int columns = 8;
        int rows = 8;
        Dashboard* dashboard = nullptr;
    };
    // Makes the pieces use this board instead of the kernel's (null goes back to the kernel's).
    static void setBoardOverride(const BoardOverride* board);

    // Prefer the create functions of the concrete pieces.
    PiecesObject() = default;

protected:
    platform::Vec2 restPosition_;
};
