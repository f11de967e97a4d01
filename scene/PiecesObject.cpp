#include "scene/PiecesObject.h"

#include <algorithm>
#include <cmath>

#include "board/BoardGeometry.h"
#include "board/GameKernel.h"
#include "platform/core/Actions.h"
#include "platform/core/Ease.h"
#include "platform/core/Random.h"
#include "scene/GameScene.h"
#include "scene/LevelSession.h"

using namespace platform;

float PiecesObject::Drop(int toRow, int column, int fromRow) {
    // A piece caught mid-fall starts over from the new cell; undo a half-done squash.
    if (getActionByTag(kDropActionTag)) {
        stopAllActionsByTag(kDropActionTag);
        setScaleY(getScaleX());
    }
    const Vec2 start = boardCellCentre(fromRow, column);
    const Vec2 target = boardCellCentre(toRow, column);
    setPosition(start);
    restPosition_ = target;

    const float dy = std::max(0.f, start.y - target.y);
    // About 20 ms per square-root point, with a little jitter so that a column does not land in lockstep.
    const float jitter = 1.f + float(Random::cosmetic().mod(40) - 20) / 100.f;
    const float t = std::sqrt(dy) * 0.02f * jitter;
    const float squash = 1.f - float(std::max(0, toRow - fromRow)) * 0.18f * 0.125f;
    const float bounce = dy * 0.03f;

    // The squash takes the last 0.1 s of the fall (all of it when the fall is shorter), so that the
    // whole drop lasts exactly t + 0.2 s.
    const float squashTime = std::min(0.1f, t);
    auto* fall = Spawn::create(EaseSineIn::create(MoveTo::create(t, target)),
                               Sequence::create(DelayTime::create(t - squashTime),
                                                EaseSineOut::create(ScaleBy::create(squashTime, 1.f, squash))));
    auto* rebound = Spawn::create(EaseSineOut::create(MoveBy::create(0.1f, Vec2(0, bounce))),
                                  EaseSineIn::create(ScaleBy::create(0.1f, 1.f, 1.f / squash)));
    auto* settle = EaseSineIn::create(MoveBy::create(0.1f, Vec2(0, -bounce)));
    auto* drop = Sequence::create(fall, rebound, settle);
    drop->setTag(kDropActionTag);
    runAction(drop);
    return t + 0.2f;
}

namespace {
bool hasOverride = false;
PiecesObject::BoardOverride boardOverride;
} // namespace

void PiecesObject::setBoardOverride(const BoardOverride* board) {
    hasOverride = board != nullptr;
    if (board) boardOverride = *board;
}

float PiecesObject::boardTileWidth() {
    if (hasOverride) return boardOverride.geometry.tileWidth;
    GameKernel::getInstance();
    return GameKernel::getTileWidth();
}

Vec2 PiecesObject::boardCellCentre(int row, int column) {
    if (hasOverride)
        return getPositionForCell(boardOverride.geometry, boardOverride.columns, boardOverride.rows, row, column);
    return GameKernel::getInstance()->getPositionForCell(row, column);
}

Dashboard* PiecesObject::boardDashboard() {
    if (hasOverride) return boardOverride.dashboard;
    return GameKernel::getInstance()->getDashboardNode();
}

GameScene* PiecesObject::boardScene() { return LevelSession::current()->getGameScenePointer(); }
