#pragma once
// One file to load in two steps, so that many can be decoded at once: `decode` may run on any
// thread and touches nothing shared; `commit` runs on the main thread afterwards and puts the
// result into its cache. Either may be empty (a file already cached has nothing to do).
#include <functional>

namespace eng {

struct LoadJob {
    std::function<void()> decode;
    std::function<void()> commit;
};

} // namespace eng
