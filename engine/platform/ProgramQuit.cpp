#include "engine/platform/ProgramQuit.h"

#include "engine/base/MainThreadQueue.h"

#include <atomic>

namespace eng::ProgramQuit {

namespace {
std::atomic<bool> g_requested{false};
}

void request() {
    if (g_requested.exchange(true)) return;
    // A loop that sleeps until work arrives wakes for queued functions.
    MainThreadQueue::instance().post([] {});
}

bool requested() {
    return g_requested.load();
}

void reset() {
    g_requested.store(false);
}

} // namespace eng::ProgramQuit
