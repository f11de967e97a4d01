#include "platform/core/Scheduler.h"

#include <algorithm>
#include <limits>

#include "platform/core/Action.h"

namespace platform {

// ---------------------------------------------------------------- Scheduler

Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key, bool isUpdate) {
    for (Entry* e : entries_)
        if (!e->dead && e->target == target && e->isUpdate == isUpdate && e->key == key) return e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key, bool isUpdate) const {
    return const_cast<Scheduler*>(this)->find(target, key, isUpdate);
}

void Scheduler::schedule(Node* target, const std::string& key, const TimerCallback& fn, float interval,
                         unsigned repeat, float delay) {
    if (Entry* old = find(target, key, false)) old->dead = true;
    auto* e = new Entry();
    e->target = target;
    e->key = key;
    e->fn = fn;
    e->interval = std::max(0.f, interval);
    e->repeatsLeft = repeat;
    e->perFrame = e->interval <= 0 && delay <= 0 && repeat > 0;
    e->due = now_ + (delay > 0 ? double(delay) : e->interval);
    // Scheduled without any wait by a timer that is firing: it runs next frame, so a callback that
    // queues itself again cannot keep the current tick from ending.
    if (timedPass_ && !e->perFrame && e->due <= now_) e->due = tickEnd_ + 1e-6;
    e->lastFire = now_;
    e->seq = ++seq_;
    e->frameAdded = frame_;
    entries_.push_back(e);
}

void Scheduler::scheduleUpdate(Node* target) {
    if (find(target, "", true)) return;
    auto* e = new Entry();
    e->target = target;
    e->isUpdate = true;
    e->perFrame = true;
    e->repeatsLeft = REPEAT_FOREVER;
    e->seq = ++seq_;
    e->frameAdded = frame_;
    entries_.push_back(e);
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (Entry* e = find(target, "", true)) e->dead = true;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Entry* e = find(target, key, false)) e->dead = true;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (Entry* e : entries_)
        if (e->target == target) e->dead = true;
    if (!ticking_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return find(target, key, false) != nullptr;
}

std::size_t Scheduler::countForTarget(const Node* target) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const Entry* e) { return !e->dead && e->target == target && !e->isUpdate; });
}

void Scheduler::scheduleGlobal(const std::string& key, const std::function<void(float)>& fn, float delay) {
    schedule(nullptr, key, fn, 0, 0, delay);
}

bool Scheduler::fireable(const Entry& e) const {
    return !e.dead && (e.target == nullptr || e.target->isActive());
}

void Scheduler::fire(Entry& e, float dt) {
    // Keep the target alive while its callback runs: the callback may remove it from the scene.
    Node* target = e.target;
    if (target) target->retain();
    TimerCallback fn = e.fn; // the entry may be replaced while the callback runs
    if (e.isUpdate)
        target->update(dt);
    else
        fn(dt);
    if (target) target->release();
}

void Scheduler::tick(float dt) {
    ++ticking_;
    ++frame_;
    const double start = now_;
    const double end = start + dt;

    // Per-frame callbacks first, once each, in order of scheduling.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i];
        if (!e->perFrame || !fireable(*e) || e->frameAdded == frame_) continue;
        if (e->repeatsLeft == 0)
            e->dead = true;
        else if (e->repeatsLeft != REPEAT_FOREVER)
            --e->repeatsLeft;
        fire(*e, dt);
    }

    // Timed callbacks in order of due time; ties go to the one scheduled first.
    tickEnd_ = end;
    timedPass_ = true;
    for (;;) {
        Entry* next = nullptr;
        for (Entry* e : entries_) {
            if (e->perFrame || !fireable(*e) || e->due > end + 1e-9) continue;
            if (!next || e->due < next->due || (e->due == next->due && e->seq < next->seq)) next = e;
        }
        if (!next) break;
        now_ = std::max(now_, next->due);
        float elapsed = float(next->due - next->lastFire);
        next->lastFire = next->due;
        if (next->repeatsLeft == 0) {
            next->dead = true;
        } else {
            if (next->repeatsLeft != REPEAT_FOREVER) --next->repeatsLeft;
            // A zero interval repeats once per frame at most.
            next->due = next->interval > 0 ? next->due + next->interval : end + 1e-6;
        }
        fire(*next, elapsed);
    }
    timedPass_ = false;

    // Timers of paused or detached nodes keep their remaining time.
    for (Entry* e : entries_)
        if (!e->dead && !e->perFrame && e->target && !e->target->isActive()) {
            e->due += dt;
            e->lastFire += dt;
        }
    now_ = end;
    --ticking_;
    if (!ticking_) compact();
}

void Scheduler::compact() {
    // Take the dead entries out before deleting them: a callback's captures may own a node whose
    // destructor comes back here.
    std::vector<Entry*> kept, dead;
    kept.reserve(entries_.size());
    for (Entry* e : entries_) (e->dead ? dead : kept).push_back(e);
    entries_.swap(kept);
    for (Entry* e : dead) delete e;
}

void Scheduler::clear() {
    for (Entry* e : entries_) e->dead = true;
    if (!ticking_) {
        compact();
        now_ = 0;
    }
}

// ---------------------------------------------------------------- ActionManager

ActionManager::~ActionManager() { clear(); }

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    action->retain();
    slots_.push_back({target, action});
    action->startWithTarget(target);
}

void ActionManager::stopSlot(Slot& s) {
    Action* a = s.action;
    s.action = nullptr;
    a->stop();
    a->release();
}

// Stopping an action may start others (the list grows): walk it by index, up to its current end.
void ActionManager::removeAction(Action* action) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].action == action) {
            stopSlot(slots_[i]);
            break;
        }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].action && slots_[i].target == target) stopSlot(slots_[i]);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].action && slots_[i].target == target && slots_[i].action->getTag() == tag) {
            stopSlot(slots_[i]);
            break;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].action && slots_[i].target == target && slots_[i].action->getTag() == tag)
            stopSlot(slots_[i]);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Slot& s : slots_)
        if (s.action && s.target == target && s.action->getTag() == tag) return s.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return std::count_if(slots_.begin(), slots_.end(),
                         [&](const Slot& s) { return s.action && s.target == target; });
}

void ActionManager::update(float dt) {
    ++updating_;
    // Actions started during this pass wait for the next frame.
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Action* a = slots_[i].action;
        Node* target = slots_[i].target;
        if (!a || !target->isActive()) continue;
        // The step may remove the target or stop the action: hold both until it returns.
        a->retain();
        target->retain();
        a->step(dt);
        if (slots_[i].action == a && a->isDone()) stopSlot(slots_[i]);
        a->release();
        target->release();
    }
    --updating_;
    if (!updating_)
        slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.action; }),
                     slots_.end());
}

void ActionManager::clear() {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].action) stopSlot(slots_[i]);
    if (!updating_) slots_.clear();
}

} // namespace platform
