#pragma once

#include <cstddef>
#include <utility>

namespace platform {

// Intrusive reference count shared by every scene-graph object.
// A freshly created object starts with one reference; create() helpers hand that
// reference to the autorelease pool, so the object survives until the end of the
// frame unless something (a parent, an action manager, a RefPtr) retains it.
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one reference.
    void retain();
    // Drops one reference, deleting the object when none is left.
    void release();
    // Moves the creation reference to the autorelease pool and returns this.
    Ref* autorelease();
    // Current number of references.
    unsigned getReferenceCount() const { return refCount_; }

private:
    unsigned refCount_ = 1;
};

// Holds the references handed over by autorelease() until the next drain.
class AutoreleasePool {
public:
    // Queues one release of obj for the next drain.
    static void add(Ref* obj);
    // Releases everything queued so far (called once per frame by the director).
    static void drain();
    // Number of queued releases.
    static std::size_t size();
};

// Owning smart pointer over a Ref: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    // Wraps an object whose creation reference the caller hands over (no extra retain).
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Creates a T, runs initFn(obj) as its second phase and autoreleases it; nullptr when initFn fails.
template <class T, class F>
T* makeAutoreleasedWith(F&& initFn) {
    T* obj = new T();
    if (!initFn(obj)) {
        delete obj;
        return nullptr;
    }
    obj->autorelease();
    return obj;
}

// Creates a T with its creation reference already autoreleased; returns nullptr when init() fails.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    return makeAutoreleasedWith<T>([&](T* obj) { return obj->init(std::forward<Args>(args)...); });
}

} // namespace platform
