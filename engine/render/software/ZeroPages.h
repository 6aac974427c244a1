#pragma once
// A zero-filled pixel buffer whose pages the system only provides when first written: a copy of
// the picture of which a frame keeps a few tiles costs only those tiles, not the whole screen.
#include <cstddef>
#include <cstdint>

namespace eng::swr {

class ZeroPages {
public:
    ZeroPages() = default;
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;
    ~ZeroPages() { release(); }

    // count pixels, all zero; what was held before goes.
    void allocate(size_t count);
    void release();
    bool empty() const { return data_ == nullptr; }
    uint32_t* data() { return data_; }

private:
    uint32_t* data_ = nullptr;
    size_t bytes_ = 0;
    bool mapped_ = false;
};

} // namespace eng::swr
