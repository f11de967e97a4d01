/*
 * Turns finger, key and text input into listener callbacks. touchBegan creates a Touch and offers
 * it front to back; listeners that return true claim the finger, and followUp sends its moves and
 * its end to those claimers. Keys and text go through offerToKeyboards with no claiming. Handlers
 * may add or remove listeners while they run: dispatches work on a retained snapshot, removal just
 * sets removed_, and compact() releases the marked ones once dispatching_ is back at zero.
 */
#include "platform/core/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Director.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace platform {

Touch::Touch(int id, const Vec2& location, float screenHeight, PointerKind kind)
    : id_(id), location_(location), previous_(location), start_(location), screenHeight_(screenHeight), kind_(kind) {}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return makeAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() { return makeAutoreleased<EventListenerKeyboard>(); }

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    dropAllTouches();
}

void EventDispatcher::dropAllTouches() {
    // The list is emptied before the releases, so code run by a release finds no half-released
    // entries. No cancel callbacks are sent.
    std::vector<Touch*> down;
    down.swap(touches_);
    for (Touch* t : down) t->release();
}

// Returns false for a listener that is already registered and live, so adding it twice changes
// neither its node nor its priority. A listed listener holds one reference, taken here and dropped
// in compact(). The flag is cleared for newcomers as well, since one removed earlier still carries
// removed_.
bool EventDispatcher::admit(EventListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listener->retain();
        listeners_.push_back(listener);
    } else if (!listener->removed_) {
        return false;
    }
    // A listener removed during this dispatch and added again is still held: it is revived.
    listener->removed_ = false;
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || !admit(listener)) return;
    listener->node_ = node;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || !admit(listener)) return;
    // A revived listener may still be bound to a node; clearing it moves the listener to the fixed
    // group.
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
}

// Unknown or null listeners match nothing. During a dispatch the mark alone silences the listener,
// and its release waits for the outermost dispatch.
void EventDispatcher::removeEventListener(EventListener* listener) {
    for (EventListener* l : listeners_)
        if (l == listener) l->removed_ = true;
    compact();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (EventListener* l : listeners_)
        if (l->node_ == node) {
            l->removed_ = true;
            // A marked listener can stay listed until the dispatch ends, so it must not keep
            // pointing to a node that may be gone by then.
            l->node_ = nullptr;
        }
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) l->removed_ = true;
    compact();
}

std::size_t EventDispatcher::getListenerCount() const {
    return std::count_if(listeners_.begin(), listeners_.end(), [](const EventListener* l) { return !l->removed_; });
}

void EventDispatcher::compact() {
    // Nested dispatches share the counter, so an inner one that finishes does not release
    // listeners the outer one is still using.
    if (dispatching_) return;
    // Take the removed listeners out before releasing them: a handler's captures may own a node
    // whose destructor comes back here.
    std::vector<EventListener*> kept, removed;
    kept.reserve(listeners_.size());
    // Keeps the order of adding, which orderedListeners uses to break ties.
    for (EventListener* l : listeners_) (l->removed_ ? removed : kept).push_back(l);
    listeners_.swap(kept);
    for (EventListener* l : removed) l->release();
}

void EventDispatcher::collect(Node* node, std::vector<Node*>& order) {
    // Drawing order: children below zero, the node, then the rest.
    const auto& ch = node->getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z order, as it stops at the first one not below zero.
    // Children at -1, 0 and 2 give: child -1, the node, child 0, child 2.
    for (; i < ch.size() && ch[i]->getLocalZOrder() < 0; ++i) collect(ch[i], order);
    order.push_back(node);
    for (; i < ch.size(); ++i) collect(ch[i], order);
}

// Lists scene listeners front to back, then fixed ones by ascending priority, so even a negative
// priority comes after the scene. Listeners on nodes outside the running scene or on inactive
// nodes are left out. With touch false, everything that is not a touch listener is returned.
std::vector<EventListener*> EventDispatcher::orderedListeners(bool touch) {
    std::vector<EventListener*> result;
    std::unordered_map<Node*, std::vector<EventListener*>> byNode;
    std::vector<EventListener*> fixed;
    for (EventListener* l : listeners_) {
        if (l->removed_ || !l->enabled_) continue;
        bool isTouch = dynamic_cast<EventListenerTouchOneByOne*>(l) != nullptr;
        if (isTouch != touch) continue;
        if (l->node_)
            byNode[l->node_].push_back(l);
        else
            fixed.push_back(l);
    }
    if (!byNode.empty()) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            std::vector<Node*> order;
            collect(scene, order);
            // Front to back: the node drawn last is asked first.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                Node* n = *it;
                if (!n->isActive()) continue;
                auto f = byNode.find(n);
                if (f == byNode.end()) continue;
                // Several listeners on one node: the one added last goes first.
                for (auto l = f->second.rbegin(); l != f->second.rend(); ++l) result.push_back(*l);
            }
        }
    }
    // The sort is stable: priorities 5, -1, 5 become -1, then both fives in the order they were
    // added.
    std::stable_sort(fixed.begin(), fixed.end(),
                     [](const EventListener* a, const EventListener* b) { return a->fixedPriority_ < b->fixedPriority_; });
    result.insert(result.end(), fixed.begin(), fixed.end());
    return result;
}

void EventDispatcher::touchBegan(int id, const Vec2& location, PointerKind kind) {
    // The observer hears of the touch even while dispatching is disabled.
    if (observer_) observer_({InputRecord::Kind::Began, id, location, kind});
    if (!enabled_) return;
    // A finger that is already down (a missed release) ends first.
    for (Touch* t : touches_)
        if (t->getId() == id) {
            touchCancelled(id, location);
            // The cancel erased an entry of touches_, so the loop must not go on with its
            // iterators.
            break;
        }
    // The creation reference belongs to touches_ and is dropped by followUp when the finger ends
    // or is cancelled.
    Touch* touch = new Touch(id, location, Director::getInstance()->getVisibleSize().height, kind);
    touches_.push_back(touch);
    ++dispatching_;
    std::vector<EventListener*> order = orderedListeners(true);
    for (EventListener* l : order) l->retain();
    for (EventListener* base : order) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        // Checked again because an earlier handler in this loop may have removed or disabled this
        // listener.
        if (l->removed_ || !l->enabled_ || !l->onTouchBegan) continue;
        Event event;
        if (l->onTouchBegan(touch, &event)) {
            l->claimed_.push_back(id);
            // Swallowing takes effect just for a listener that claimed the finger; a claim without
            // it lets listeners further back claim the same finger too.
            if (l->swallow_) break;
        }
        if (event.isStopped()) break;
    }
    for (EventListener* l : order) l->release();
    --dispatching_;
    compact();
}

void EventDispatcher::followUp(Phase phase, int id, const Vec2& location) {
    auto tit = std::find_if(touches_.begin(), touches_.end(), [&](Touch* t) { return t->getId() == id; });
    // Unknown ids are ignored, such as a finger that went down while dispatching was disabled.
    if (tit == touches_.end()) return;
    Touch* touch = *tit;
    // Keeps the touch alive for the callbacks after the list's reference is dropped below.
    touch->retain();
    touch->moveTo(location);
    if (phase != Phase::Moved) {
        // Taken out before any handler runs, so a handler that starts a new touch with this id
        // does not meet the old one.
        touches_.erase(tit);
        touch->release();
    }
    ++dispatching_;
    // Claimed listeners, in the same front-to-back order, including disabled scene nodes' ones:
    // a listener that claimed a finger hears how it ends.
    std::vector<EventListener*> order;
    for (EventListener* l : orderedListeners(true)) order.push_back(l);
    for (EventListener* l : listeners_) {
        auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l);
        if (t && !l->removed_ && std::find(order.begin(), order.end(), l) == order.end() &&
            std::find(t->claimed_.begin(), t->claimed_.end(), id) != t->claimed_.end())
            order.push_back(l);
    }
    for (EventListener* l : order) l->retain();
    // An ending finger is released by every claimer, even those a stopped event never reaches.
    std::vector<EventListenerTouchOneByOne*> claimers;
    for (EventListener* base : order) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        auto c = std::find(l->claimed_.begin(), l->claimed_.end(), id);
        if (c == l->claimed_.end()) continue;
        // Claims are settled before the first callback, so the same id can be claimed afresh from
        // inside a handler.
        if (phase != Phase::Moved) l->claimed_.erase(c);
        claimers.push_back(l);
    }
    for (EventListenerTouchOneByOne* l : claimers) {
        // enabled_ is not tested here: a listener disabled after its claim still gets the rest of
        // the touch.
        if (l->removed_) continue;
        Event event;
        if (phase == Phase::Moved && l->onTouchMoved)
            l->onTouchMoved(touch, &event);
        else if (phase == Phase::Ended && l->onTouchEnded)
            l->onTouchEnded(touch, &event);
        else if (phase == Phase::Cancelled && l->onTouchCancelled)
            l->onTouchCancelled(touch, &event);
        // The first swallowing claimer ends the round, so claimers behind it get no callback
        // although their claims are already cleared at an end.
        if (l->swallow_ || event.isStopped()) break;
    }
    for (EventListener* l : order) l->release();
    touch->release();
    --dispatching_;
    compact();
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    if (observer_) observer_({InputRecord::Kind::Moved, id, location, PointerKind::Finger});
    if (enabled_) followUp(Phase::Moved, id, location);
}
void EventDispatcher::touchEnded(int id, const Vec2& location) {
    if (observer_) observer_({InputRecord::Kind::Ended, id, location, PointerKind::Finger});
    // Runs even while disabled, unlike moves, so that a finger put down earlier does not stay in
    // touches_ or in the claims.
    followUp(Phase::Ended, id, location);
}
void EventDispatcher::touchCancelled(int id, const Vec2& location) { followUp(Phase::Cancelled, id, location); }

void EventDispatcher::offerToKeyboards(const std::function<void(EventListenerKeyboard&, Event&)>& offer) {
    if (!enabled_) return;
    ++dispatching_;
    std::vector<EventListener*> order = orderedListeners(false);
    for (EventListener* l : order) l->retain();
    for (EventListener* base : order) {
        // orderedListeners(false) excludes just touch listeners, so the kind still has to be
        // checked.
        auto* l = dynamic_cast<EventListenerKeyboard*>(base);
        if (!l || l->removed_) continue;
        Event event;
        offer(*l, event);
        if (event.isStopped()) break;
    }
    for (EventListener* l : order) l->release();
    --dispatching_;
    compact();
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    offerToKeyboards([&](EventListenerKeyboard& l, Event& event) {
        auto& handler = pressed ? l.onKeyPressed : l.onKeyReleased;
        // A listener without a handler for this direction is passed over and the key goes on to
        // the next one.
        if (handler) handler(key, &event);
    });
}

void EventDispatcher::textInput(const std::string& text) {
    if (text.empty()) return;
    offerToKeyboards([&](EventListenerKeyboard& l, Event& event) {
        if (l.onTextInput) l.onTextInput(text, &event);
    });
}

void EventDispatcher::keyPressed(KeyCode key) {
    // Back is the one key reported to the observer, on press and before the enabled_ check in
    // offerToKeyboards.
    if (observer_ && key == KeyCode::Back) observer_({InputRecord::Kind::Back, 0, Vec2(), PointerKind::Finger});
    dispatchKey(key, true);
}
void EventDispatcher::keyReleased(KeyCode key) { dispatchKey(key, false); }

} // namespace platform
