#include "engine/audio/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace eng::audio {

#ifdef __linux__
namespace {
// The lowest real-time priority: ahead of every ordinary thread, and below every sound server's
// threads (JACK's own, and the ones its library makes in this process for ALSA's JACK plugin).
constexpr int kRealTimePriority = 1;
// As far down as a busy machine needs and no further.
constexpr int kNicest = -11;
} // namespace
#endif

std::string ThreadPriority::describe() const {
    switch (got) {
    case Got::RealTime:
        return "real-time (SCHED_FIFO " + std::to_string(value) + ")";
    case Got::Nice:
        return "nice " + std::to_string(value);
    case Got::Unchanged:
        break;
    }
    return "unchanged, nice " + std::to_string(value) + " (" + reason + ")";
}

ThreadPriority raiseAudioThreadPriority() {
    ThreadPriority p;
#ifdef __linux__
    rlimit rt{};
    int wanted = kRealTimePriority;
    // A limit of 0 still lets a thread with the right to raise priorities (root, CAP_SYS_NICE) in.
    if (getrlimit(RLIMIT_RTPRIO, &rt) == 0 && rt.rlim_cur != RLIM_INFINITY && rt.rlim_cur > 0)
        wanted = std::min<int>(wanted, int(rt.rlim_cur));
    sched_param param{};
    param.sched_priority = wanted;
    int rtError = pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param);
    if (rtError == 0) {
        p.got = ThreadPriority::Got::RealTime;
        p.value = wanted;
        return p;
    }
    // Nice values are per thread on Linux: the thread's own id, not the process's.
    const auto tid = id_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, tid);
    rlimit nice{};
    int floor = current;
    if (getrlimit(RLIMIT_NICE, &nice) == 0)
        floor = nice.rlim_cur == RLIM_INFINITY ? -20 : 20 - int(std::min<rlim_t>(nice.rlim_cur, 40));
    int target = std::max(kNicest, floor);
    int niceError = 0;
    if (target < current) {
        if (setpriority(PRIO_PROCESS, tid, target) == 0) {
            p.got = ThreadPriority::Got::Nice;
            p.value = target;
            return p;
        }
        niceError = errno;
        // Without RLIMIT_NICE but with the right to raise priorities, the limit does not apply.
    } else if (setpriority(PRIO_PROCESS, tid, kNicest) == 0) {
        p.got = ThreadPriority::Got::Nice;
        p.value = kNicest;
        return p;
    } else {
        niceError = errno;
    }
    p.value = current;
    p.reason = std::string("SCHED_FIFO: ") + std::strerror(rtError) + "; nice: " + std::strerror(niceError);
#else
    p.reason = "not asked for on this system";
#endif
    return p;
}

} // namespace eng::audio
