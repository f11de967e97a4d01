#pragma once

#include <string>

class Player;

// What the bridges and the player record need from the game around them. The game fills the hooks
// when its code is linked in; a hook left empty answers as a game without data (time 0, level 0,
// no strings, no main user, not social, nothing saved).
struct GameHooks {
    // The game clock: seconds since 1 January 2000 00:00:00 local time.
    double (*timeNow)() = nullptr;
    // Index of the level being played.
    int (*activeLevel)() = nullptr;
    // A configuration string of the host side by its type (1 to 9), "" for other types.
    std::string (*hostString)(int type) = nullptr;
    // The main user's record, or null before it is loaded.
    Player* (*mainUser)() = nullptr;
    // True when the game is connected to the social network.
    bool (*isGameSocial)() = nullptr;
    // Saves the game's state at once.
    void (*saveData)() = nullptr;

    // The hooks the game registered.
    static GameHooks& registered();

    // The hooks' answers, with the defaults of a game without data for empty ones.
    static double now();
    static int level();
    static std::string string(int type);
    static Player* user();
    static bool social();
    static void save();
};
