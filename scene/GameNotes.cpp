#include "scene/GameNotes.h"

#include "platform/core/Action.h"

GameNotes* GameNotes::pInstance = nullptr;

GameNotes* GameNotes::create() {
    auto* n = new GameNotes();
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool GameNotes::init() {
    if (!Layer::init()) return false;
    pInstance = this;
    return true;
}

GameNotes::~GameNotes() {
    if (pInstance == this) pInstance = nullptr;
}

void GameNotes::sendIn(int) {}
platform::ActionInterval* GameNotes::createAction(int) { return nullptr; }
float GameNotes::noteDelay(int noteId) { return (noteId >= 1 && noteId <= 3) ? 1.f : 0.f; }
float GameNotes::noteDuration(int noteId) {
    if (noteId >= 1 && noteId <= 4) return 2.5f;
    if (noteId == 5) return 2.2f;
    return 0.f;
}
