#include "scene/LayerBackGround.h"

LayerBackGround* LayerBackGround::create() {
    auto* b = new LayerBackGround();
    if (!b->init()) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

LayerBackGround* LayerBackGround::createForBoard(const std::vector<int>& matrix, int rows, int columns) {
    auto* b = new LayerBackGround();
    if (!b->initForBoard(matrix, rows, columns)) {
        b->release();
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool LayerBackGround::init() { return Node::init(); }
bool LayerBackGround::initForBoard(const std::vector<int>& matrix, int rows, int columns) {
    if (!Node::init()) return false;
    matrix_ = matrix;
    rows_ = rows;
    columns_ = columns;
    return true;
}
void LayerBackGround::DrawCenterStars(const std::vector<int>&, int, int) {}
void LayerBackGround::DrawCoronerStar(const platform::Vec2&) {}
void LayerBackGround::DrawTargetRegion() {}
bool LayerBackGround::isOpen(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return false;
    int code = matrix_[std::size_t((row - 1) * columns_ + (column - 1))];
    return code != 10 && code != 20;
}
platform::Vec2 LayerBackGround::cellCentre(int, int) const { return {}; }
