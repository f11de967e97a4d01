#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Node.h"

namespace platform {

// Runs the timers of every node on the virtual clock. Within one tick, timers fire in order of
// their due time, so a large step gives the same order as many small ones.
class Scheduler {
public:
    // Adds or replaces the timer (target, key). interval 0 means every frame.
    void schedule(Node* target, const std::string& key, const TimerCallback& fn, float interval, unsigned repeat,
                  float delay);
    // Calls target->update(dt) every frame.
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    // Timers of a target that are still pending.
    std::size_t countForTarget(const Node* target) const;
    // Schedules a call not bound to any node (used for main-thread hand-offs).
    void scheduleGlobal(const std::string& key, const std::function<void(float)>& fn, float delay);

    // Advances the clock by dt seconds, firing what falls due.
    void tick(float dt);
    // Seconds of virtual time elapsed so far (inside a tick: the time of the timer being fired).
    double getTime() const { return now_; }
    // Drops every timer and restarts the clock at 0.
    void clear();

private:
    struct Entry {
        Node* target = nullptr; // null for global calls
        std::string key;
        TimerCallback fn;
        double interval = 0;
        unsigned repeatsLeft = 0; // firings left after the next one
        double due = 0;
        double lastFire = 0;
        uint64_t seq = 0;
        bool perFrame = false;
        bool isUpdate = false;
        bool dead = false;
        uint64_t frameAdded = 0;
    };
    Entry* find(const Node* target, const std::string& key, bool isUpdate);
    const Entry* find(const Node* target, const std::string& key, bool isUpdate) const;
    void compact();
    bool fireable(const Entry& e) const;
    void fire(Entry& e, float dt);

    std::vector<Entry*> entries_;
    double now_ = 0;
    uint64_t seq_ = 0;
    uint64_t frame_ = 0;
    int ticking_ = 0;
    // End of the tick in progress, and whether its timed callbacks are being fired.
    double tickEnd_ = 0;
    bool timedPass_ = false;
};

// Steps the actions of every node once per frame.
class ActionManager {
public:
    ~ActionManager();
    // Starts an action on a target (the action is retained until it ends).
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Advances every active target's actions by dt.
    void update(float dt);
    // Stops everything.
    void clear();

private:
    struct Slot {
        Node* target;
        Action* action; // retained; null once removed
    };
    void stopSlot(Slot& s);
    std::vector<Slot> slots_;
    int updating_ = 0;
};

} // namespace platform
