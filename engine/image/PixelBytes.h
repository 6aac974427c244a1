#pragma once
// Bytes of decoded pixels. resize() leaves new bytes unset: a decoder writes every one of them
// straight away, and filling a 12 MB sheet with zeros first cost as much as a fifth of decoding
// it (a second pass over memory the system has just zeroed anyway). Anything that must start
// blank says so (assign(n, 0), or the constructor with a value).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace eng {

// Large pictures get memory of their own, in 2 MiB pages where the system has them: a 2x sheet
// touched 4 KiB at a time took 3000 page faults, a third of the start's CPU time.
void* allocatePictureMemory(size_t bytes);
void freePictureMemory(void* p, size_t bytes);
inline constexpr size_t kPictureMemoryMin = size_t(4) << 20;

template <class T> struct UnfilledAllocator : std::allocator<T> {
    T* allocate(size_t n) {
        if (n * sizeof(T) < kPictureMemoryMin) return std::allocator<T>::allocate(n);
        return static_cast<T*>(allocatePictureMemory(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kPictureMemoryMin) return std::allocator<T>::deallocate(p, n);
        freePictureMemory(p, n * sizeof(T));
    }
    template <class U> struct rebind { using other = UnfilledAllocator<U>; };
    UnfilledAllocator() = default;
    template <class U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    // Default-initialisation: nothing for bytes.
    template <class U> void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBytes = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

} // namespace eng
