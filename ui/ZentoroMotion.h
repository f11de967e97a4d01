#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/nodes/MotionStreak.h"

namespace platform {
class Action;
class Sprite;
} // namespace platform

// A fading ribbon with a head picture that rides on the ribbon's head and turns to face the way it travels.
class ZentoroMotion : public platform::MotionStreak {
public:
    // A streak with fade time, minimum segment, stroke width, colour, ribbon picture and head picture; null on failure.
    static ZentoroMotion* create(float fade, float minSeg, float stroke, const platform::Color3B& color,
                                 const std::string& streakTexture, const std::string& headPicture);
    // Second phase of construction; false when the ribbon picture cannot be loaded.
    bool initWithHead(float fade, float minSeg, float stroke, const platform::Color3B& color,
                      const std::string& streakTexture, const std::string& headPicture);

    // Moves the head, the head picture and the marker, turning the picture when it travelled far enough.
    void setPosition(const platform::Vec2& p) override;
    void setPosition(float x, float y) override;
    // Moves the head horizontally, keeping its y.
    void setPositionX(float x) override;
    // Moves the head vertically, keeping its x.
    void setPositionY(float y) override;
    // Per-frame advance of the ribbon, skipped once after setOneIgnoreThis().
    void update(float dt) override;
    // Advances the ribbon's fade and points by dt.
    virtual void updateSmooth(float dt);
    // Skips the next per-frame update once.
    void setOneIgnoreThis() { ignoreNextUpdate_ = true; }
    // True while the next per-frame update will be skipped.
    bool isIgnoringNextUpdate() const { return ignoreNextUpdate_; }
    // Runs the action on the streak and fades the head picture out over the last fadeTime seconds of it.
    platform::Action* runActionWithFadeOut(platform::Action* action, float fadeTime);

    // The head picture (a child of the streak).
    platform::Sprite* getHeadPicture() const { return head_; }
    // The empty marker child that follows the head.
    platform::Node* getMarkerNode() const { return marker_; }
    // The first head position given.
    const platform::Vec2& getStartPosition() const { return startPosition_; }
    // The head position at the last turn of the head picture.
    const platform::Vec2& getLastTurnPosition() const { return lastTurnPosition_; }
    // The latest head position.
    const platform::Vec2& getCurrentPosition() const { return currentPosition_; }

    // Prefer create().
    ZentoroMotion() = default;

private:
    float strokeWidth_ = 0;
    platform::Sprite* head_ = nullptr;
    platform::Node* marker_ = nullptr;
    bool ignoreNextUpdate_ = false;
    bool hasPosition_ = false;
    platform::Vec2 startPosition_;
    platform::Vec2 lastTurnPosition_;
    platform::Vec2 currentPosition_;
};
