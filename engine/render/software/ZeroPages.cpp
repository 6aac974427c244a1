#include "engine/render/software/ZeroPages.h"

#include <cstdlib>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define MT_HAVE_MMAP 1
#endif

namespace eng::swr {

void ZeroPages::allocate(size_t count) {
    release();
    if (count == 0) return;
    bytes_ = count * sizeof(uint32_t);
#ifdef MT_HAVE_MMAP
    // Anonymous pages read as zero and take no memory until written (malloc may hand back
    // pages used before, which calloc must then clear, touching every one).
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
        data_ = static_cast<uint32_t*>(p);
        mapped_ = true;
        return;
    }
#endif
    data_ = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    if (!data_) throw std::bad_alloc();
}

void ZeroPages::release() {
    if (!data_) return;
#ifdef MT_HAVE_MMAP
    if (mapped_) munmap(data_, bytes_);
#endif
    if (!mapped_) std::free(data_);
    data_ = nullptr;
    bytes_ = 0;
    mapped_ = false;
}

} // namespace eng::swr
