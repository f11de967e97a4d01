#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "scene/PiecesObject.h"

namespace platform {
class Label;
class Sprite;
} // namespace platform

class BubbleLock;

// A bubble piece: a translucent ball with a creature inside, plain or special, that the kernel animates.
class BubbleObject : public PiecesObject {
public:
    // Child tags, so that the kernel and tests can find the pictures again.
    static constexpr int kOverlayTag = 1;
    static constexpr int kLockTag = 2;
    static constexpr int kShineTag = 3;
    static constexpr int kCreatureTag = 4;
    static constexpr int kMultiplierTag = 5;
    // Action tag of the jiggle.
    static constexpr int kVibrateActionTag = 2;
    // The scale the bubble keeps after being touched once.
    static constexpr float kTouchedScale = 1.0526316f;

    // A bubble of colour cellCode modulo 1000 showing the score multiplier when it is not 1; null on failure.
    static BubbleObject* create(int cellCode, int multiplier);
    // Second phase of construction: builds the pictures and starts the idle dance.
    bool init(int cellCode, int multiplier);

    // Bubble type: 1 plain, 2 horizontal line, 3 vertical line, 4 cross, 5 area blast, 6 colour killer.
    void setBubbleType(int type) { bubbleType_ = type; }
    int getBubbleType() const { return bubbleType_; }
    // Colour code 1 to 4.
    void setBubbleColor(int color) { bubbleColor_ = color; }
    int getBubbleColor() const { return bubbleColor_; }

    // Shows the white outline: the bubble is part of the current selection.
    void ActivateBubble();
    // Hides the white outline and stops a vibration.
    void DeActivateBubble();
    // Starts the jiggle of a held valid selection (once).
    void Vibrate();
    // Stops the jiggle and returns to the rest position.
    void StopVibration();
    // Squeeze when a touch may start a move; returns its duration.
    float acceptTheMove();
    // Shake when a touch may not start a move; returns its duration.
    float rejectTheMove();
    // Turns the shine on or off; returns its duration (0 on a locked bubble).
    float ShineBubble(bool on);
    // Starts the hint pulse; returns its duration.
    float suggestBubbleForNextMoveAction();
    // Ends the hint pulse.
    void stopSuggestAction();
    // Pulses for a tutorial.
    void HighlightBubbleForTutorial();
    // One flash of the win dance after delay seconds.
    void WinDanceFlash(float delay);

    // Puts a lock of the level on the bubble after delay; returns the time until it is in place (0 if already locked).
    float LockBubble(float delay, int lockLevel);
    // Removes one lock level after delay; returns the duration.
    float UnlockBubble(float delay);
    // Turns the bubble into special type 2 to 6; returns the duration.
    float UpgradeBubble(int type);
    // A special bubble about to explode starts to throb after delay; returns 0.8.
    float activateBubbleForExplodingSpecial(float delay);
    // Stores the cell keys a colour killer's streaks fly to.
    void setRowColForSameColorBubbles(const std::vector<int>& cellKeys) { sameColorCells_ = cellKeys; }
    const std::vector<int>& getRowColForSameColorBubbles() const { return sameColorCells_; }
    // Pops the bubble and removes it; returns the time until the bubble node is gone.
    float RemoveBubble(float delay);
    // The pop of the basic move tutorial: no creature flight, no burst, no sound.
    void BasicMoveTutorialRemoveBubble(float delay);
    // Sends the creature along a curve to the score counter (run on a timer by RemoveBubble).
    void SendCreatureToScoreboard(float dt = 0);
    // Asks the game scene for the removal burst (plain bubbles only).
    void ParticleEffectCallBackFunction();
    // Plays the pop sound.
    void PlayBubblePopSoundCallBack();
    // The idle rocking of the creature (on its timer).
    void DanceMove(float dt);

    // The bubble carries a lock.
    bool isBubbleLocked() const { return locked_; }
    // Lock levels the bubble still shows (0 when unlocked).
    int getLockLevelsLeft() const { return locked_ ? lockLevelsLeft_ : 0; }
    // The shine is on.
    bool isBubbleShining() const { return shining_; }
    // Flag kept for the kernel: the shine is held back because of a lock.
    void setSuppressBubbleShineForLock(bool suppress) { shineSuppressedForLock_ = suppress; }
    bool isShiningSuppressedForLock() const { return shineSuppressedForLock_; }
    // The bubble throbs before exploding.
    bool isBubbleActivatedBubbleForExplodingSpecial() const { return activatedForExploding_; }
    // The jiggle runs.
    bool isVibrating() const { return vibrating_; }
    // The removal has started.
    bool isBeingRemoved() const { return removing_; }
    // The hint pulse runs.
    bool isSuggested() const { return suggested_; }

    // The lock overlay, or null.
    BubbleLock* getLock() const { return lock_; }
    // The main bubble picture.
    platform::Sprite* getMainPicture() const { return mainPicture_; }
    // The creature picture (null once it has left for the score counter).
    platform::Sprite* getCreature() const { return creature_; }
    // The white selection outline.
    platform::Sprite* getOutline() const { return outline_; }
    // The shine picture.
    platform::Sprite* getShine() const { return shine_; }
    // The hint light.
    platform::Sprite* getRadialLight() const { return radialLight_; }
    // The special overlay, or null.
    platform::Sprite* getOverlay() const;
    // The multiplier label, or null.
    platform::Label* getMultiplierLabel() const { return multiplierLabel_; }
    // Rest scales of the outline, the main picture and the light.
    float getOutlineScale() const { return outlineScale_; }
    float getBaseScale() const { return baseScale_; }
    float getRadialLightScale() const { return radialLightScale_; }

    // Prefer create().
    BubbleObject() = default;

private:
    // Throws the streaks of a special bubble; returns the time its end sequence waits for.
    float throwLineStreaks(float wait, bool horizontal, float stroke, float minSeg);
    float throwSpiralStreaks();
    float throwColorKillerStreaks();
    // The end of a removal: burst, pop sound, removal from the board, after t seconds.
    void runEndSequence(float t);
    // The pop of a picture: wait, then scale, whiten and fade together.
    void runPop(platform::Node* picture, float wait);

    bool vibrating_ = false;
    bool locked_ = false;
    // Lock levels still to come off: a quick second unlock counts before the first layer has flown.
    int lockLevelsLeft_ = 0;
    bool shining_ = false;
    bool shineSuppressedForLock_ = false;
    bool suggested_ = false;
    bool activatedForExploding_ = false;
    bool removing_ = false;
    int bubbleType_ = 0;
    int bubbleColor_ = 0;
    float outlineScale_ = 1;
    float tileWidth_ = 0;
    float baseScale_ = 1;
    float radialLightScale_ = 1;
    std::vector<int> sameColorCells_;
    int unlockCount_ = 0;

    platform::Sprite* mainPicture_ = nullptr;
    platform::Sprite* creature_ = nullptr; // null once it has left for the score counter
    platform::Sprite* outline_ = nullptr;
    platform::Sprite* shine_ = nullptr;
    platform::Sprite* radialLight_ = nullptr;
    platform::Label* multiplierLabel_ = nullptr;
    BubbleLock* lock_ = nullptr;
};
