#pragma once

class GameScene;

// What a level being played needs from the game around it: the level chosen, the moves won on the
// chance wheel, and where the goals, the result and the running game scene are reported. The
// application registers itself at its start; without it (tools, scene tests) a plain record answers.
class LevelSession {
public:
    virtual ~LevelSession() = default;

    // The registered session, or the plain record when none is registered.
    static LevelSession* current();
    // Registers the session the scene talks to (null goes back to the plain record).
    static void install(LevelSession* session);

    // Index of the level being played.
    virtual int getActiveLevel() const = 0;
    // Extra moves the player won on the chance wheel for the next level start.
    virtual int getWonExtraMoves() const = 0;
    virtual void setWonExtraMoves(int moves) = 0;
    // Goals reached in the current level, as decimal flags (1 score, 10 pearls, 100 match, 1000 tiles).
    virtual void setAchievedGoals(int goals) = 0;
    // Final score of the last finished level (-1 for a lost one).
    virtual void setLastScoreAchieved(int score) = 0;
    // The running game scene, registered by the game scene itself.
    virtual void setGameScenePointer(GameScene* scene) = 0;
    virtual GameScene* getGameScenePointer() const = 0;
};
