/*
 * Deletes an object when its last reference goes, and lets a reference be dropped later by
 * queueing it in a shared list that drain() empties.
 */
#include "platform/core/Ref.h"

#include <cassert>
#include <vector>

namespace platform {

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
} // namespace

Ref::~Ref() = default;

void Ref::retain() {
    assert(refCount_ > 0 && "retain on a destroyed object");
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0 && "release on a destroyed object");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* obj) { pool().push_back(obj); }

void AutoreleasePool::drain() {
    // Releasing can destroy objects whose destructors autorelease others: loop until empty.
    while (!pool().empty()) {
        // Swapping the queue out keeps the loop valid: an add() made during a release goes to the
        // emptied queue and waits for the next pass.
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* r : batch) r->release();
    }
}

std::size_t AutoreleasePool::size() { return pool().size(); }

} // namespace platform
