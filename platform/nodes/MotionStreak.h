#pragma once

#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Renderer.h"

namespace platform {

// A fading ribbon that trails a moving point. setPosition() moves the ribbon's head, not the node:
// the node keeps the place it had when created, so the ribbon and the streak's children live in the
// space the head positions are given in (the parent's space when the node sits at the origin).
class MotionStreak : public Node {
public:
    // A streak whose ribbon uses the picture at an asset path; null when the picture cannot be loaded.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& texturePath);
    // A streak whose ribbon uses an existing texture; null when the texture is null.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color, Texture* texture);

    // Second phase of construction with a picture path; false when the picture cannot be loaded.
    bool init(float fade, float minSeg, float stroke, const Color3B& color, const std::string& texturePath);
    // Second phase of construction with a texture; false when the texture is null.
    bool init(float fade, float minSeg, float stroke, const Color3B& color, Texture* texture);
    // The plain node initialisation stays reachable.
    using Node::init;

    // Records a new head position (the node itself does not move).
    void setPosition(const Vec2& p) override;
    void setPosition(float x, float y) override;
    // Moves the head horizontally, keeping its y.
    void setPositionX(float x) override;
    // Moves the head vertically, keeping its x.
    void setPositionY(float y) override;
    // True once a head position has been given.
    bool isStartingPositionInitialized() const { return startingPositionInitialized_; }
    // The latest head position (the same as getPosition()).
    Vec2 getHeadPosition() const { return position_; }

    // Ages the ribbon by dt: drops points older than the fade time and adds the head when it moved far enough.
    void update(float dt) override;

    // Accepted for compatibility; the ribbon is always rebuilt the same way.
    void setFastMode(bool on) { fastMode_ = on; }
    bool isFastMode() const { return fastMode_; }
    // Sets the ribbon colour (the node colour).
    void tintWithColor(const Color3B& color) { setColor(color); }
    // Forgets every ribbon point (the head stays where it is).
    void reset() { points_.clear(); }
    // Ribbon width in points.
    void setStroke(float stroke) { stroke_ = stroke; }
    float getStroke() const { return stroke_; }
    // Texture spread over the ribbon: u across its width, v along its length.
    void setTexture(Texture* texture) { texture_ = texture; }
    Texture* getTexture() const { return texture_.get(); }
    // Seconds a point lives before it vanishes.
    float getFadeTime() const { return fade_; }
    // Distance the head must move before a new point is added.
    float getMinSeg() const { return minSeg_; }
    // Number of ribbon points kept (the head itself is not counted until it becomes a point).
    std::size_t getPointCount() const { return points_.size(); }
    // Position of a ribbon point, oldest first.
    Vec2 getPoint(std::size_t i) const { return points_[i].pos; }
    // Seconds since a ribbon point was added.
    float getPointAge(std::size_t i) const { return points_[i].age; }
    // Drawing blend: additive or ordinary alpha.
    void setBlendAdditive(bool additive) { additive_ = additive; }
    bool isBlendAdditive() const { return additive_; }

    // The node's place at creation, not the head position.
    AffineTransform getNodeToParentTransform() const override;
    // Emits the ribbon as one triangle strip.
    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color) override;

    // Prefer create().
    MotionStreak() = default;

private:
    struct Point {
        Vec2 pos;
        float age = 0;
    };
    float fade_ = 1;
    float minSeg_ = 0;
    float stroke_ = 1;
    bool fastMode_ = false;
    bool additive_ = false;
    bool startingPositionInitialized_ = false;
    Vec2 origin_;
    RefPtr<Texture> texture_;
    std::vector<Point> points_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace platform
