/*
 * Keeps a tree of nodes and walks it to place, colour and draw each subtree. A parent holds one
 * reference per child in a list sorted by z order; insertChild keeps that order and visit relies
 * on it. The running state spreads from parent to children, and addChild and detachChild bring a
 * single child into line when it joins or leaves. Actions, timers and event listeners are kept by
 * the Director's managers under the node's pointer, so the destructor withdraws them. World
 * transforms and cascaded colours are worked out from the parent chain on request, or handed down
 * during a visit.
 */
#include "platform/core/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Action.h"
#include "platform/core/Director.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Scheduler.h"

namespace platform {

namespace {
// One count serves all nodes and its first value is 1, so a node that was never inserted keeps its
// default of 0.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}
} // namespace

Node::Node() = default;

Node* Node::create() { return makeAutoreleased<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    // A child that someone else still holds outlives this node, so its parent pointer is cleared
    // before the reference is dropped.
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
}

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

// The other overloads end up here. A null child, the node itself or a child that already has a
// parent is ignored without notice; to move a child, remove it from its old parent first.
void Node::addChild(Node* child, int localZOrder) {
    if (!child || child == this || child->parent_) return;
    // A node's own ancestor can't become its child: the tree would turn into a loop.
    for (const Node* p = parent_; p; p = p->parent_)
        if (p == child) return;
    child->retain();
    child->parent_ = this;
    insertChild(child, localZOrder);
    // Comes last so that onEnter handlers already see the parent and the child's place in the
    // list. Under a parent that isn't running, the child waits for that parent's own onEnter.
    if (running_) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before the child is added, so its onEnter handlers and lookups made from them already
    // see the tag.
    if (child) child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZOrder);
}

// Expects children_ to be sorted and a child that isn't in it. With z values -1, 0, 0, 2 a new
// child at 0 goes to index 3, behind its equals and before the 2.
void Node::insertChild(Node* child, int z) {
    child->localZOrder_ = z;
    child->orderOfArrival_ = nextArrival();
    // Stable order: after every child whose z is not greater.
    auto it = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const Node* n) { return zz < n->localZOrder_; });
    children_.insert(it, child);
}

// Looks at direct children only. When several share the tag, the one drawn earliest wins, as the
// list is in drawing order.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// The index must be valid. The child leaves the list first, so a handler that tries to remove it
// again finds nothing. Its parent pointer stays set through onExit and cleanup, which may still
// need it, and the list's reference is dropped last because that can delete the child.
void Node::detachChild(std::size_t index, bool cleanupChild) {
    Node* child = children_[index];
    children_.erase(children_.begin() + long(index));
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(std::size_t(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

// Takes children from the end, so no others have to shift, and checks the list anew each time
// because onExit handlers may change it.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

// The child stays attached throughout: its reference count is untouched and neither onExit nor
// onEnter runs. Giving it the z it already has still moves it behind its equals.
void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    insertChild(child, localZOrder);
}

// Under a parent the change must go through reorderChild; writing the field alone would leave the
// parent's list unsorted.
void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZOrder_ = z;
}

void Node::setUserObject(Ref* obj) {
    // Retains before releasing, so that setting the object already held can't destroy it in
    // between.
    if (obj) obj->retain();
    if (userObject_) userObject_->release();
    userObject_ = obj;
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setPosition(float x, float y) { setPosition(Vec2(x, y)); }
void Node::setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
void Node::setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setContentSize(const Size& s) { contentSize_ = s; }
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
void Node::setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setSkewX(float degrees) { skewX_ = degrees; }
void Node::setSkewY(float degrees) { skewY_ = degrees; }

AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // The shift cancels the anchor offset taken off below, so at scale 1 without rotation or skew
    // the bottom-left corner sits on position_. Scaling and rotation still pivot on the anchor.
    if (ignoreAnchor_) pos += ap;
    // Clockwise rotation in degrees: the y axis points up, so the angle is negated.
    const float rad = -degToRad(rotation_);
    const float cr = std::cos(rad), sr = std::sin(rad);
    // Rotation times scale, multiplied out. At 90 degrees and scale 1, cr is 0 and sr is -1, so
    // the x axis turns to (0, -1), pointing down.
    AffineTransform m{cr * scaleX_, sr * scaleX_, -sr * scaleY_, cr * scaleY_, 0, 0};
    // Skew sits between rotation and scale, so the short form above no longer holds and the full
    // product is built. With both skews at 0 the two forms agree.
    if (skewX_ != 0 || skewY_ != 0) {
        AffineTransform skew{1, std::tan(degToRad(skewY_)), std::tan(degToRad(skewX_)), 1, 0, 0};
        AffineTransform rot{cr, sr, -sr, cr, 0, 0};
        AffineTransform scale{scaleX_, 0, 0, scaleY_, 0, 0};
        m = rot * skew * scale;
    }
    // Translate so the anchor lands on the position.
    Vec2 off = m.applyVector(ap);
    // For a 100 by 40 node with anchor (0.5, 0.5), scale 2 and position (200, 100), ap is (50, 20)
    // and off is (100, 40). The origin goes to (100, 60), which puts the anchor at (200, 100).
    m.tx = pos.x - off.x;
    m.ty = pos.y - off.y;
    return m;
}

// Each ancestor multiplies on the left, so the node's own transform applies first and the root's
// last. Nothing is cached: a call costs one matrix per level.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
// With the anchor at (50, 20) in points, a world point that maps to local (60, 20) gives (10, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---------------------------------------------------------------- colour

uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) o = o * p->opacity_ / 255;
    return uint8_t(o);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return Color3B(uint8_t(r), uint8_t(g), uint8_t(b));
}

Color4B Node::childColor(const Color4B& displayed) const {
    // What this node passes down: its displayed values where it cascades, neutral otherwise.
    Color4B c(255, 255, 255, 255);
    if (cascadeColor_) { c.r = displayed.r; c.g = displayed.g; c.b = displayed.b; }
    if (cascadeOpacity_) c.a = displayed.a;
    return c;
}

// ---------------------------------------------------------------- lifecycle

void Node::onEnter() {
    // Set before the children are visited: a child added by a handler then enters at once through
    // addChild, and the running_ check below keeps it from entering twice.
    running_ = true;
    // Children may be added or removed by onEnter handlers: iterate over a snapshot.
    std::vector<Node*> snapshot = children_;
    // The whole snapshot is retained up front, since one child's handler may remove a sibling that
    // is still to come.
    for (Node* c : snapshot) c->retain();
    for (Node* c : snapshot) {
        if (c->parent_ == this && !c->running_) c->onEnter();
        c->release();
    }
}

void Node::onExit() {
    running_ = false;
    std::vector<Node*> snapshot = children_;
    for (Node* c : snapshot) c->retain();
    for (Node* c : snapshot) {
        // A child removed by an earlier handler has already had its onExit from detachChild, so it
        // is skipped here.
        if (c->running_) c->onExit();
        c->release();
    }
}

// Walks the live child list, so overrides must not add or remove children of the node being
// cleaned up.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    for (Node* c : children_) c->cleanup();
}

// Changes a flag that isActive() reads; nothing is unregistered, and children keep their own
// flags.
void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- timers

void Node::schedule(const TimerCallback& fn, const std::string& key) { schedule(fn, 0, REPEAT_FOREVER, 0, key); }

void Node::schedule(const TimerCallback& fn, float interval, const std::string& key) {
    schedule(fn, interval, REPEAT_FOREVER, 0, key);
}

// The node and key together name the timer for unschedule and isScheduled. repeat counts the calls
// after the first, which is why scheduleOnce passes 0.
void Node::schedule(const TimerCallback& fn, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, key, fn, interval, repeat, delay);
}

void Node::scheduleOnce(const TimerCallback& fn, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, key, fn, 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(this, key); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void Node::scheduleUpdate() { Director::getInstance()->getScheduler()->scheduleUpdate(this); }
void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }
void Node::update(float) {}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, const Color4B& parentColor) {
    if (!visible_) return;
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    const Color4B displayed(uint8_t(color_.r * parentColor.r / 255), uint8_t(color_.g * parentColor.g / 255),
                            uint8_t(color_.b * parentColor.b / 255), uint8_t(opacity_ * parentColor.a / 255));
    const Color4B down = childColor(displayed);
    // A child may leave (or remove a sibling) while it is drawn: keep it alive until its visit
    // returns, and step on only when it is still in its place.
    std::size_t i = 0;
    // Both passes share i: the first stops at the first child with z 0 or more and the second goes
    // on from there. With z values -1, 0, 3, one child is drawn behind the node and two in front.
    auto visitChildren = [&](bool belowOnly) {
        while (i < children_.size() && (!belowOnly || children_[i]->localZOrder_ < 0)) {
            Node* c = children_[i];
            c->retain();
            c->visit(renderer, world, down);
            // When the child has left, its next sibling has slid into index i, so stepping on
            // would skip it. Comparing before the release means the address can't yet belong to a
            // new node.
            const bool stayed = i < children_.size() && children_[i] == c;
            c->release();
            if (stayed) ++i;
        }
    };
    visitChildren(true);
    draw(renderer, world, displayed);
    visitChildren(false);
}

// Empty by default: a plain node only groups and places its children.
void Node::draw(Renderer&, const AffineTransform&, const Color4B&) {}

} // namespace platform
