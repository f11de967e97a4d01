#include "scene/BubbleObject.h"

#include "platform/nodes/Label.h"
#include "platform/nodes/Sprite.h"
#include "scene/BubbleLock.h"

BubbleObject* BubbleObject::create(int cellCode, int multiplier) {
    return platform::makeAutoreleased<BubbleObject>(cellCode, multiplier);
}

bool BubbleObject::init(int cellCode, int multiplier) {
    if (!Sprite::init()) return false;
    bubbleColor_ = cellCode % 1000;
    return true;
}

BubbleObject::~BubbleObject() = default;

void BubbleObject::ActivateBubble() {}
void BubbleObject::DeActivateBubble() {}
void BubbleObject::Vibrate() {}
void BubbleObject::StopVibration() {}
float BubbleObject::acceptTheMove() { return 0.1f; }
float BubbleObject::rejectTheMove() { return 0.33f; }
float BubbleObject::ShineBubble(bool on) { return 0; }
float BubbleObject::suggestBubbleForNexrMoveAction() { return 3.0f; }
void BubbleObject::stopSuggestAction() {}
void BubbleObject::HighlightBubbleForTutorial() {}
void BubbleObject::WinDanceFlash(float delay) {}
float BubbleObject::LockBubble(float delay, int lockLevel) { return delay + 0.55f; }
float BubbleObject::UnlockBubble(float delay) { return delay + 0.6f; }
float BubbleObject::UpgradeBubble(int type) { return 0.8f; }
float BubbleObject::activateBubbleForExplodingSpecial(float delay) { return 0.8f; }
float BubbleObject::RemoveBubble(float delay) { return 0; }
void BubbleObject::BasicMoveTutorialRemoveBubble(float delay) {}
void BubbleObject::SendCreatureToScoreboard(float dt) {}
void BubbleObject::ParticleEffectCallBackFunction() {}
void BubbleObject::PlayBubblePopSoundCallBack() {}
void BubbleObject::DanceMove(float dt) {}
platform::Sprite* BubbleObject::getOverlay() const { return nullptr; }
float BubbleObject::throwLineStreaks(float wait, bool horizontal, float stroke, float minSeg) { return 0; }
float BubbleObject::throwSpiralStreaks() { return 0; }
float BubbleObject::throwColorKillerStreaks() { return 0; }
void BubbleObject::runEndSequence(float t) {}
void BubbleObject::runPop(platform::Node* picture, float wait) {}
