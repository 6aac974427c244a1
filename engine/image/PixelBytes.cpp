#include "engine/image/PixelBytes.h"

#include <new>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define MT_PICTURE_MAPPINGS 1
#include <sys/mman.h>
#endif

namespace eng {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;
size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}
} // namespace

#if !defined(MT_PICTURE_MAPPINGS)
void* allocatePictureMemory(size_t bytes) {
    return ::operator new(bytes);
}

void freePictureMemory(void* p, size_t) {
    ::operator delete(p);
}
#else
void* allocatePictureMemory(size_t bytes) {
    // Mapped a huge page larger, then cut to a huge page's alignment, so that every whole 2 MiB
    // of the picture can be one page; the tail past the last whole one stays in small pages.
    const size_t length = roundUp(bytes, kPage);
    void* mapped =
        mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<uint8_t*>(mapped);
    auto* aligned = reinterpret_cast<uint8_t*>(roundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
    if (aligned > start) munmap(start, size_t(aligned - start));
    uint8_t* end = start + length + kHugePage;
    if (end > aligned + length) munmap(aligned + length, size_t(end - (aligned + length)));
#if defined(MADV_HUGEPAGE)
    madvise(aligned, length, MADV_HUGEPAGE); // advice only: small pages where it is refused
#endif
    return aligned;
}

void freePictureMemory(void* p, size_t bytes) {
    if (p) munmap(p, roundUp(bytes, kPage));
}
#endif

} // namespace eng
