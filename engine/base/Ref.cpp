/*
 * An object deletes itself when its last reference is released, and autorelease puts that release
 * off until the pool drains. Only the live-object total is atomic; the pool takes no lock, so it
 * must stay on one thread.
 */
#include "engine/base/Ref.h"

#include <atomic>
#include <cassert>
#include <vector>

namespace eng {

namespace {
std::atomic<int64_t> g_live{0};
}

Ref::Ref() {
    g_live.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref() {
    g_live.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::retain() {
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) delete this;
}

// The pool takes over one reference without retaining, so calling this twice queues two releases.
Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

int64_t Ref::liveCount() {
    return g_live.load(std::memory_order_relaxed);
}

struct AutoreleasePool::Impl {
    std::vector<Ref*> objects;
};

AutoreleasePool::AutoreleasePool() : impl_(new Impl) {}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) {
    impl_->objects.push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease others: keep going until empty.
    while (!impl_->objects.empty()) {
        std::vector<Ref*> batch;
        // Swapped out first, since a release can add to the pool, which could invalidate a loop
        // over the list itself.
        batch.swap(impl_->objects);
        for (Ref* r : batch)
            r->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    for (Ref* r : impl_->objects)
        if (r == object) return true;
    return false;
}

size_t AutoreleasePool::size() const {
    return impl_->objects.size();
}

} // namespace eng
