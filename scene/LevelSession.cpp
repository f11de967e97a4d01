#include "scene/LevelSession.h"

namespace {

// The session of a level played with no application around it: level 0, and it keeps only what the
// scene reads back.
class PlainLevelSession : public LevelSession {
public:
    int getActiveLevel() const override { return 0; }
    int getWonExtraMoves() const override { return wonExtraMoves_; }
    void setWonExtraMoves(int moves) override { wonExtraMoves_ = moves; }
    void setAchievedGoals(int) override {}
    void setLastScoreAchieved(int) override {}
    void setGameScenePointer(GameScene* scene) override { scene_ = scene; }
    GameScene* getGameScenePointer() const override { return scene_; }

private:
    int wonExtraMoves_ = 0;
    GameScene* scene_ = nullptr;
};

LevelSession*& installed() {
    static LevelSession* session = nullptr;
    return session;
}

} // namespace

LevelSession* LevelSession::current() {
    static PlainLevelSession plain;
    LevelSession* s = installed();
    return s ? s : &plain;
}

void LevelSession::install(LevelSession* session) { installed() = session; }
