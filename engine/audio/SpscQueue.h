#pragma once
// Fixed-capacity lock-free queue for exactly one producer thread and one consumer thread.
// Storage is allocated once in the constructor, so push and pop never allocate; that is what lets
// the audio callback use it.
#include <atomic>
#include <cstddef>
#include <memory>

namespace eng::audio {

template <typename T> class SpscQueue {
public:
    // Capacity is rounded up to a power of two so that indices wrap with a mask.
    explicit SpscQueue(size_t capacity) {
        size_t n = 2;
        while (n < capacity)
            n <<= 1;
        mask_ = n - 1;
        items_ = std::make_unique<T[]>(n);
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    size_t capacity() const { return mask_ + 1; }

    // Producer side. False when full (the item is not taken).
    bool push(const T& item) {
        size_t w = write_.load(std::memory_order_relaxed);
        if (w - read_.load(std::memory_order_acquire) > mask_) return false;
        items_[w & mask_] = item;
        write_.store(w + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when empty.
    bool pop(T& out) {
        size_t r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire)) return false;
        out = items_[r & mask_];
        read_.store(r + 1, std::memory_order_release);
        return true;
    }

    // Either side; exact only when the other side is idle.
    size_t size() const {
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }

private:
    std::unique_ptr<T[]> items_;
    size_t mask_ = 0;
    // Separate cache lines so producer and consumer do not false-share.
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};

} // namespace eng::audio
