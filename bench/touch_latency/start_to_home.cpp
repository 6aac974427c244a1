// Start to home in the real program: from the exec of the launcher (the JVM, the host activity,
// the library, SDL's window) to the moment the first frame of the home screen is presented in
// the window, under an Xvfb of our own, SDL's audio on its dummy driver. The probe
// (device_probe.cpp, preloaded) times every present; the home frame is the first present begun
// after the host printed that the home screen came ("host: screen Play"): the screen reports
// itself as it enters, before its first frame is drawn. Beside it, the JVM's own part: from the
// exec to the host's first line.
//
//   cd build/default && bench/touch_latency/start_to_home --toy ./music-toy [--toy OTHER ...]
//       [--runs 10] [--size 1136x640] [--verbose]
// Several --toy builds (before and after a change) are started in turn, run by run, so each
// figure has its peers from the same minutes. Run it under `taskset -c 0,1` for a 2-core machine.
#include "child_process.h"
#include "probe_ring.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1; // the child's stdout and stderr, line by line
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, bool capture) {
        int fds[2] = {-1, -1};
        if (capture ? pipe(fds) != 0 : (fds[1] = open("/dev/null", O_WRONLY)) < 0) return false;
        pid = probe::spawnChild(args, extraEnv, fds[1], "start_to_home");
        close(fds[1]);
        if (pid < 0) {
            if (capture) close(fds[0]);
            return false;
        }
        out = fds[0];
        return true;
    }
    void stop() {
        probe::endChild(pid, 20000);
        if (out >= 0) close(out);
        pid = -1, out = -1;
    }
    ~Child() { stop(); }
};

// Reads the child's output until a line containing `what` (or the deadline); each line's arrival
// time goes to `firstHostLine` for the first line starting with "host:".
bool readUntil(Child& c, const char* what, int64_t deadline, int64_t& firstHostLine, int64_t& found,
               bool verbose, int64_t start) {
    std::string pending;
    char buffer[4096];
    while (probe::nowMicros() < deadline) {
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = read(c.out, buffer, sizeof buffer);
        if (n <= 0) return false;
        const int64_t now = probe::nowMicros();
        pending.append(buffer, size_t(n));
        for (size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1)) {
            const std::string line = pending.substr(0, eol);
            if (verbose) std::printf("  %8.1f ms  %s\n", double(now - start) / 1000, line.c_str());
            if (firstHostLine < 0 && line.rfind("host:", 0) == 0) firstHostLine = now;
            if (line.find(what) != std::string::npos) {
                found = now;
                return true;
            }
        }
    }
    return false;
}

// The first present begun at or after `after` (its begin), or -1 by the deadline.
int64_t firstPresentAfter(probe::Ring* ring, int64_t after, int64_t deadline, int64_t start, bool verbose) {
    uint64_t seen = 0;
    while (probe::nowMicros() < deadline) {
        const uint64_t claimed =
            std::min<uint64_t>(ring->claimed.load(std::memory_order_acquire), probe::kCapacity);
        for (; seen < claimed; ++seen) {
            const probe::Record& r = ring->records[seen];
            while (r.sequence.load(std::memory_order_acquire) != seen + 1)
                usleep(100);
            if (r.kind != probe::kPresent) continue;
            if (verbose)
                std::printf("  %8.1f ms  present (%.2f ms)\n", double(r.beginMicros - start) / 1000,
                            double(r.endMicros - r.beginMicros) / 1000);
            if (r.beginMicros >= after) return r.beginMicros;
        }
        usleep(1000);
    }
    return -1;
}

void summary(const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::printf("%-34s min %7.1f  median %7.1f  max %7.1f ms  (%zu runs)\n", what, v.front(), v[v.size() / 2],
                v.back(), v.size());
}

std::string besideThisProgram(const char* file) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return file;
    self[n] = 0;
    return (std::filesystem::path(self).parent_path() / file).string();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> toys;
    std::string size = "1136x640";
    int runs = 10;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--toy" && i + 1 < argc)
            toys.push_back(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--size" && i + 1 < argc)
            size = argv[++i];
        else if (a == "--verbose")
            verbose = true;
        else {
            std::fprintf(stderr,
                         "usage: start_to_home --toy MUSIC_TOY [--runs N] [--size WxH] [--verbose]\n");
            return 2;
        }
    }
    if (toys.empty()) {
        std::fprintf(stderr, "start_to_home: --toy is needed\n");
        return 2;
    }
    const std::string probeLib = besideThisProgram("libtouch_latency_probe.so");
    const std::string scratch = "/tmp/mt-start-" + std::to_string(getpid());
    std::filesystem::create_directories(scratch);
    const std::string ringPath = "/dev/shm/mt-start-ring-" + std::to_string(getpid());

    const std::string display = ":" + std::to_string(200 + getpid() % 500);
    Child xvfb;
    if (!xvfb.start({"Xvfb", display, "-screen", "0", "2560x1440x24", "-nolisten", "tcp"}, {}, false)) {
        std::fprintf(stderr, "start_to_home: cannot start Xvfb\n");
        return 1;
    }
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
        usleep(50000);

    std::vector<std::vector<double>> toHome(toys.size()), jvm(toys.size());
    for (int step = 0; step < runs * int(toys.size()); ++step) {
        const int run = step / int(toys.size());
        const size_t t = size_t(step) % toys.size();
        const std::string& toy = toys[t];
        probe::Ring* ring = probe::mapRing(ringPath.c_str(), true);
        if (!ring) {
            std::fprintf(stderr, "start_to_home: cannot map %s\n", ringPath.c_str());
            return 1;
        }
        Child program;
        const int64_t start = probe::nowMicros();
        // --verbose: a window's routine host lines are quiet without it. A settings folder per
        // run, so no start finds an earlier one still holding it (one toy per settings folder).
        const std::string settings = scratch + "/" + std::to_string(step);
        program.start({toy, "--size", size, "--verbose"},
                      {"DISPLAY=" + display, "LD_PRELOAD=" + probeLib,
                       std::string(probe::kRingVariable) + "=" + ringPath,
                       std::string(probe::kTraceVariable) + "=1", "SDL_AUDIODRIVER=dummy", "HOME=" + settings,
                       "XDG_DATA_HOME=" + settings + "/data", "XDG_CONFIG_HOME=" + settings + "/config"},
                      true);
        int64_t firstHostLine = -1, home = -1;
        const int64_t deadline = start + 20000000;
        bool ok = readUntil(program, "host: screen Play", deadline, firstHostLine, home, verbose, start);
        int64_t shown = ok ? firstPresentAfter(ring, home, deadline, start, verbose) : -1;
        program.stop();
        probe::unmapRing(ring);
        if (shown < 0) {
            std::fprintf(stderr, "start_to_home: %s run %d: the home screen was not shown\n", toy.c_str(),
                         run + 1);
            continue;
        }
        toHome[t].push_back(double(shown - start) / 1000);
        const double host = firstHostLine >= 0 ? double(firstHostLine - start) / 1000 : -1.0;
        if (host >= 0) jvm[t].push_back(host);
        std::printf(
            "%s run %2d: exec to the home frame presented %7.1f ms, to the host's first line %7.1f ms\n",
            toy.c_str(), run + 1, toHome[t].back(), host);
        usleep(200000);
    }
    xvfb.stop();
    std::filesystem::remove(ringPath);
    std::filesystem::remove_all(scratch);
    bool all = true;
    for (size_t t = 0; t < toys.size(); ++t) {
        std::printf("%s\n", toys[t].c_str());
        summary("  exec to the home frame presented", toHome[t]);
        summary("  exec to the host's first line", jvm[t]);
        all = all && !toHome[t].empty();
    }
    return all ? 0 : 1;
}
