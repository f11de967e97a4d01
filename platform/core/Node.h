#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class Action;
class Renderer;

// Callback of a timer: receives the seconds since its previous firing (or since it was scheduled).
using TimerCallback = std::function<void(float)>;

// Repeat count meaning "until cancelled".
constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFEu;

// A scene-graph node: a transform, children drawn in z order, actions and timers.
class Node : public Ref {
public:
    // The tag of an untagged node.
    static constexpr int INVALID_TAG = -1;

    // An empty node.
    static Node* create();
    // Second phase of construction; false releases the object.
    virtual bool init();
    ~Node() override;

    // ---- hierarchy
    // Adds a child with its own z order and tag.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // First child with the tag, or null.
    Node* getChildByTag(int tag) const;
    // First child with the name, or null.
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order (z order, then order of arrival).
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Detaches the node from its parent, stopping its actions and timers.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    // Detaches the node from its parent; with cleanup false its actions and timers survive.
    void removeFromParentAndCleanup(bool cleanup);
    // Detaches a child; with cleanup its (and its subtree's) actions and timers are stopped.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    // Moves a child to a new z order (it goes after the children already at that z).
    void reorderChild(Node* child, int localZOrder);
    // Sets this node's z order inside its parent.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    // An object kept alive by the node for its owner's use.
    void setUserObject(Ref* obj);
    Ref* getUserObject() const { return userObject_; }
    // A plain pointer for the owner's use.
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }

    // ---- geometry
    virtual void setPosition(const Vec2& p);
    virtual void setPosition(float x, float y);
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Anchor as a fraction of the content size; position, scale and rotation refer to it.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    // The anchor in the node's own points.
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    // When set, the position places the node's bottom-left corner instead of its anchor.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float s);
    virtual void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    // The common scale (the x scale when x and y differ).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Rotation in degrees, positive clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Skew angles in degrees.
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Bounding box of the content in the parent's space.
    Rect getBoundingBox() const;

    // ---- colour
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    // Opacity after the cascade from ancestors that cascade opacity.
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    // Colour after the cascade from ancestors that cascade colour.
    Color3B getDisplayedColor() const;
    // When enabled, this node's opacity multiplies into its children's.
    void setCascadeOpacityEnabled(bool e) { cascadeOpacity_ = e; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    // When enabled, this node's colour multiplies into its children's.
    void setCascadeColorEnabled(bool e) { cascadeColor_ = e; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // ---- coordinate spaces
    // Transform from this node's space to its parent's (virtual for nodes whose position is not their place).
    virtual AffineTransform getNodeToParentTransform() const;
    // Transform from this node's space to the world (the scene).
    AffineTransform getNodeToWorldTransform() const;
    // Transform from the world to this node's space.
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Like convertToNodeSpace, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    // Like convertToWorldSpace, relative to the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;

    // ---- lifecycle
    // Called when the node joins a running scene.
    virtual void onEnter();
    // Called when the node leaves a running scene.
    virtual void onExit();
    // Stops actions and timers of the node and its subtree.
    virtual void cleanup();
    // True while the node is part of the running scene.
    bool isRunning() const { return running_; }
    // Holds the node's actions and timers until resume().
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }
    // True when actions and timers advance: running and not paused.
    bool isActive() const { return running_ && !paused_; }

    // ---- actions
    // Starts an action on the node and returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first action with the tag.
    void stopActionByTag(int tag);
    // Stops every action with the tag.
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- timers
    // Calls fn every frame until unscheduled.
    void schedule(const TimerCallback& fn, const std::string& key);
    // Calls fn every interval seconds (every frame when 0) until unscheduled.
    void schedule(const TimerCallback& fn, float interval, const std::string& key);
    // Calls fn after delay (or after interval when delay is 0), then repeat more times every interval.
    void schedule(const TimerCallback& fn, float interval, unsigned repeat, float delay, const std::string& key);
    // Calls fn once after delay seconds.
    void scheduleOnce(const TimerCallback& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    // Per-frame hook for scheduleUpdate.
    virtual void update(float dt);

    // ---- drawing
    // Draws the node and its subtree given the parent's world transform and displayed colour.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, const Color4B& parentColor);
    // Draws this node alone with its world transform and displayed colour.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& color);

    // Prefer create(): it hands the object to the autorelease pool.
    Node();

protected:
    void insertChild(Node* child, int z);
    void detachChild(std::size_t index, bool cleanup);
    Color4B childColor(const Color4B& displayed) const;

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    Ref* userObject_ = nullptr;
    void* userData_ = nullptr;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float skewX_ = 0, skewY_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;

    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool paused_ = false;
};

} // namespace platform
