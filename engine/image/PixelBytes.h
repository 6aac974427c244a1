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

template <class T> struct UnfilledAllocator : std::allocator<T> {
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
