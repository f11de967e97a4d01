#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class Node;

// What produced a touch: a finger on a touch screen, or the mouse standing in for one.
enum class PointerKind { Finger, Mouse };

// One finger on the screen. Locations are world points (origin bottom left, y up).
class Touch : public Ref {
public:
    Touch(int id, const Vec2& location, float screenHeight, PointerKind kind = PointerKind::Finger);
    // Finger id: the mouse is 0.
    int getId() const { return id_; }
    // Whether a finger or the mouse made the touch.
    PointerKind getKind() const { return kind_; }
    // True when the mouse made the touch (a pointer that hides nothing under it).
    bool isMouse() const { return kind_ == PointerKind::Mouse; }
    // Current location in world points.
    Vec2 getLocation() const { return location_; }
    // Location at the previous event of this finger.
    Vec2 getPreviousLocation() const { return previous_; }
    // Location where the finger went down.
    Vec2 getStartLocation() const { return start_; }
    // Movement since the previous event.
    Vec2 getDelta() const { return location_ - previous_; }
    // Current location in screen points with the origin at the top left.
    Vec2 getLocationInView() const { return {location_.x, screenHeight_ - location_.y}; }
    // Moves the touch to a new location.
    void moveTo(const Vec2& p) { previous_ = location_; location_ = p; }

private:
    int id_;
    Vec2 location_, previous_, start_;
    float screenHeight_;
    PointerKind kind_;
};

// Passed to listeners; stopPropagation() keeps the event from later listeners.
class Event {
public:
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

// The keys the game reacts to. Backspace and Tab come as themselves only while text is being
// edited (otherwise Backspace is the back key).
enum class KeyCode { Unknown, Back, Menu, Enter, Space, Left, Right, Up, Down, Backspace, Tab };

// Base of all input listeners: attached to a node, active while that node is in the running scene.
class EventListener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The node that decides the listener's priority and lifetime (null for fixed-priority listeners).
    Node* getSceneGraphNode() const { return node_; }

protected:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
    int fixedPriority_ = 0;
};

// Receives touches one finger at a time. A listener that returns true from onTouchBegan claims
// the finger and then gets its moved, ended and cancelled events; with swallowing on, a claimed
// finger is not offered to the listeners below.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;
};

// Receives key presses and releases.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    bool init() { return true; }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    // Typed text (UTF-8), as the keyboard or an input method produced it.
    std::function<void(const std::string&, Event*)> onTextInput;
};

// One piece of input as the dispatcher was given it, for a recording of the run.
struct InputRecord {
    enum class Kind { Began, Moved, Ended, Back };
    Kind kind = Kind::Began;
    int id = 0;
    Vec2 location;
    PointerKind pointer = PointerKind::Finger;
};

// Delivers input to listeners: scene-graph listeners in front-to-back order (the node drawn last
// first), then fixed-priority listeners.
class EventDispatcher {
public:
    ~EventDispatcher();
    // Registers a listener whose priority follows the node's place in the scene graph.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Registers a listener with a fixed priority (lower first); it is always active.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    // Turns all delivery on or off (off during scene transitions).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Finger id went down at a world location; kind tells a finger from the mouse.
    void touchBegan(int id, const Vec2& location, PointerKind kind = PointerKind::Finger);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    // Hears every touch and back-key press before the listeners do (an empty function: nobody).
    void setInputObserver(std::function<void(const InputRecord&)> observer) { observer_ = std::move(observer); }
    // Text typed on the keyboard (UTF-8), offered to keyboard listeners front to back.
    void textInput(const std::string& text);
    // True while a text field takes the keyboard: Backspace and Tab then edit instead of going back.
    void setTextEditing(bool editing) { textEditing_ = editing; }
    bool isTextEditing() const { return textEditing_; }
    // Fingers currently down.
    std::size_t getActiveTouchCount() const { return touches_.size(); }
    // Forgets the fingers that are down without telling any listener (for a full teardown).
    void dropAllTouches();
    std::size_t getListenerCount() const;

private:
    enum class Phase { Moved, Ended, Cancelled };
    std::vector<EventListener*> orderedListeners(bool touch);
    void collect(Node* node, std::vector<Node*>& order);
    void followUp(Phase phase, int id, const Vec2& location);
    void dispatchKey(KeyCode key, bool pressed);
    // Hands an event to each keyboard listener, front to back, until one stops it.
    void offerToKeyboards(const std::function<void(EventListenerKeyboard&, Event&)>& offer);
    void compact();
    // Registers a listener not yet held, or revives one removed meanwhile; false when already active.
    bool admit(EventListener* listener);

    std::vector<EventListener*> listeners_;
    std::vector<Touch*> touches_;
    bool enabled_ = true;
    bool textEditing_ = false;
    int dispatching_ = 0;
    std::function<void(const InputRecord&)> observer_;
};

} // namespace platform
