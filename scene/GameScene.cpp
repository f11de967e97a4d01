#include "scene/GameScene.h"

#include "app/GameManager.h"
#include "platform/core/EventDispatcher.h"
#include "scene/Laser.h"

GameScene* GameScene::create() {
    auto* s = new GameScene();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool GameScene::init() {
    if (!Layer::init()) return false;
    gameManager_ = GameManager::getInstance();
    gameManager_->setGameScenePointer(this);
    return true;
}

GameScene::~GameScene() {
    if (GameManager::getInstance()->getGameScenePointer() == this) GameManager::getInstance()->setGameScenePointer(nullptr);
}

bool GameScene::onTouchBegan(platform::Touch*, platform::Event*) { return false; }
void GameScene::onTouchMoved(platform::Touch*, platform::Event*) {}
void GameScene::onTouchEnded(platform::Touch*, platform::Event*) {}
void GameScene::initLaserBeams() {}
void GameScene::showLaser(int, const platform::Vec2&, int, int, int, int) {}
void GameScene::activateLaser(int) {}
void GameScene::deActivateLaser() {}
void GameScene::ShowFlyingScore(int, const platform::Vec2&, int, float) {}
void GameScene::RemoveBubbleParticleEffect(const platform::Vec2&, int) {}
void GameScene::MatchColorRegionExplode_ParticleEffect(int, const platform::Vec2&) {}
void GameScene::TransformTouchToSpecialBubble(int, int, int) {}
void GameScene::ShowBubbleWrath(float) {}
void GameScene::sendInGameNote(int) {}
void GameScene::EndGameWithWin(float) { levelEnded_ = true; }
void GameScene::onOutOfMoves() {}
void GameScene::EndGameWithLose() { levelEnded_ = true; }
void GameScene::addExtraMoves(int) {}
void GameScene::PlayBackgroundMusic() {}
const char* GameScene::musicForLevel(int levelIndex) {
    if (levelIndex <= 7) return "Musics/GameMusic1.mp3";
    if (levelIndex <= 19) return "Musics/GameMusic2.mp3";
    if (levelIndex <= 33) return "Musics/GameMusic3.mp3";
    if (levelIndex <= 48) return "Musics/GameMusic2.mp3";
    return "Musics/GameMusic1.mp3";
}
