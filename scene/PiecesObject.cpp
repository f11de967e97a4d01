#include "scene/PiecesObject.h"

#include "board/BoardGeometry.h"
#include "platform/core/Director.h"

float PiecesObject::Drop(int toRow, int column, int fromRow) { return 0.2f; }

float PiecesObject::boardTileWidth() {
    auto size = platform::Director::getInstance()->getVisibleSize();
    return BoardGeometry::fromVisibleSize(size.width, size.height).tileWidth;
}

platform::Vec2 PiecesObject::boardCellCentre(int row, int column) { return {}; }

Dashboard* PiecesObject::boardDashboard() { return nullptr; }

GameScene* PiecesObject::boardScene() { return nullptr; }
