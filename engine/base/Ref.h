#pragma once
// Intrusive reference counting with a deferred release at the end of the frame.
// Objects are born with one reference owned by the autorelease pool; whoever keeps
// them calls retain(). The pool drops its reference when the frame ends.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands the current reference to the pool: released when the frame ends.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Objects alive right now, across all subclasses: the leak checks of the tests read it.
    static int64_t liveCount();

protected:
    Ref();

private:
    unsigned refCount_ = 1;
};

// The frame's pool of deferred releases. The director drains it after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const;

private:
    AutoreleasePool();
    struct Impl;
    Impl* impl_;
};

// Owning smart pointer for code that prefers RAII over retain/release pairs.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Standard factory: new, init, autorelease; nullptr when init fails.
template <class T, class... Args> T* createAndInit(Args&&... args) {
    T* obj = new T();
    if (obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

} // namespace eng
