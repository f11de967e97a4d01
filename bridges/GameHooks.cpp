/*
 * Forwards each query to a function pointer in one shared table, testing it for null on every
 * call, so a hook filled late takes effect from the next call.
 */
#include "bridges/GameHooks.h"

GameHooks& GameHooks::registered() {
    // Built on first use, so even a call during static initialisation finds it ready.
    static GameHooks hooks;
    return hooks;
}

double GameHooks::now() {
    const GameHooks& h = registered();
    return h.timeNow ? h.timeNow() : 0;
}

int GameHooks::level() {
    const GameHooks& h = registered();
    return h.activeLevel ? h.activeLevel() : 0;
}

std::string GameHooks::string(int type) {
    const GameHooks& h = registered();
    return h.hostString ? h.hostString(type) : std::string();
}

Player* GameHooks::user() {
    const GameHooks& h = registered();
    return h.mainUser ? h.mainUser() : nullptr;
}

bool GameHooks::social() {
    const GameHooks& h = registered();
    return h.isGameSocial ? h.isGameSocial() : false;
}

void GameHooks::save() {
    const GameHooks& h = registered();
    if (h.saveData) h.saveData();
}
