#pragma once

#include "platform/core/Node.h"

namespace platform {
class ClippingNode;
class DrawNode;
class Sprite;
} // namespace platform

// One laser beam of one colour: up to four arms growing from the touched bubble along its row and column.
class Laser : public platform::Node {
public:
    // Arm indices, in the order the arms are built.
    enum Arm { kArmRight = 0, kArmUp = 1, kArmLeft = 2, kArmDown = 3 };
    // Lengths in tiles between which an arm without a selection pulses: both reach past the edge of
    // the touched bubble (half a tile once it has grown on the touch), so the stub shows beside it.
    static constexpr float kStubLong = 0.85f;
    static constexpr float kStubShort = 0.55f;

    // A beam of the given width and colour tag (1 red, 2 blue, 3 purple, 4 green) with a tile as its unit.
    static Laser* create(float beamWidth, int colorTag, float tileWidth);
    // Second phase of construction; false for an unknown colour tag or a missing texture.
    bool init(float beamWidth, int colorTag, float tileWidth);

    // Shows the four arms with lengths in tiles (an arm of length 0 pulses).
    void showLaser(int right, int left, int up, int down);
    // Thickens the arm of a direction (0 none, 1 up, 2 down, 3 left, 4 right).
    void activate(int direction);
    // Release: the active arm flickers and snaps off, the others retract.
    void deactivate();
    // Starts the endless outward scroll of the beam texture.
    void resetAnimations();

    // The thick arm's direction (0 none).
    int getActiveDirection() const { return activeDirection_; }
    // The lengths of the last showLaser: right, left, up, down.
    int getLength(int index) const { return lengths_[index]; }
    // The clipping node of an arm.
    platform::ClippingNode* getArm(Arm arm) const { return arms_[arm]; }
    // The stencil of an arm; its scale along the arm sets the visible length.
    platform::DrawNode* getStencil(Arm arm) const { return stencils_[arm]; }
    // Visible length of an arm in tiles, read from its stencil.
    float getArmLengthInTiles(Arm arm) const;
    // Thickness scale of an arm (across its length).
    float getArmThickness(Arm arm) const;
    // Tile width over 100.
    float getUnitScale() const { return unitScale_; }
    // Length of one scaled texture row.
    float getRowLength() const { return rowLength_; }
    // The texture row sprites of an arm (two rows, three sprites each).
    platform::Node* getTextureRow(Arm arm, int row) const { return rows_[arm][row]; }

    // Prefer create().
    Laser() = default;

private:
    static Arm armForDirection(int direction);
    static bool isVerticalArm(Arm arm) { return arm == kArmUp || arm == kArmDown; }
    void setStencilLength(Arm arm, float scale);
    void setArmThickness(Arm arm, float thickness);

    int activeDirection_ = 0;
    int lengths_[4] = {0, 0, 0, 0};
    platform::ClippingNode* arms_[4] = {nullptr, nullptr, nullptr, nullptr};
    platform::DrawNode* stencils_[4] = {nullptr, nullptr, nullptr, nullptr};
    platform::Node* rows_[4][2] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
    float tileWidth_ = 0;
    float unitScale_ = 0;
    float rowLength_ = 0;
    float beamWidth_ = 0;
};
