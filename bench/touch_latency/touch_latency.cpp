// Touch to sound in the real program, end to end: from the moment a click is injected into the
// X server (XTest, under an Xvfb of our own) to the audio period that carries the voice it starts,
// with a real SDL audio device clocked in real time: a JACK server on its dummy driver (48 kHz,
// 256 frames), which this harness starts and stops, stands in for a sound card; the harness
// listens to the program's JACK ports itself. Debian's SDL2 is built without its JACK driver, so
// both programs play through SDL's ALSA driver into ALSA's JACK plugin (libasound2-plugins' pcm
// "jack"), the same path for both.
//
// For each program: clicks on one spot at random phases (each after the last voice has died
// away, plus a random wait), and the first frame holding the voice at the program's JACK ports.
// Two figures per program:
//   - to the ports: from the click to that frame as JACK plays it (the end-to-end figure);
//   - past the fastest click: the same less the program's fastest click. That removes what every
//     click pays alike (SDL's and the plugin's buffers between the audio callback and the ports,
//     two to three periods, settled when the stream starts), leaving the wait for the next period
//     and whatever the program's loop adds, which the random phases spread over a period.
//
//   cd build/default && bench/touch_latency/touch_latency --toy ./music-toy
//       --peer bench/touch_latency/touch_latency_peer --sound resources/sounds_ogg/xylo3.ogg
//       [--touches 100] [--x 476 --y 440] [--seed N] [--software-present]
// The toy opens its xylophone (--scene Xylo) at 960 x 640; the default spot is low on its third
// bar. --software-present has both programs show their windows without OpenGL (under Xvfb SDL's
// OpenGL is Mesa's llvmpipe, whose presents take the main thread's time).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr float kSilent = 1e-3f; // -60 dB: the last voice has died away
constexpr float kOnset = 4e-3f;  // a new voice
constexpr int kRate = 48000, kPeriod = 256;
const char* const kServerName = "touch_latency";

int64_t nowMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void sleepMicros(int64_t us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// A child process of ours, ended by its id.
struct Child {
    pid_t pid = -1;
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const char* logPath) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            std::fprintf(stderr, "touch_latency: cannot start %s: %s\n", argv[0], std::strerror(rc));
            pid = -1;
        }
        return pid > 0;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            sleepMicros(50000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Child() { stop(); }
};

// What the JACK process callback saw in one cycle of the program's ports.
struct Cycle {
    jack_nframes_t start = 0; // frame time of the cycle's first frame
    float peak = 0;
    int firstOnset = -1; // frame within the cycle of the first sample above kOnset
};

class Listener {
public:
    bool open(std::string& error) {
        jack_status_t status{};
        client_ = jack_client_open("touch_latency_listener", JackServerName, &status, kServerName);
        if (!client_) {
            error = "cannot open a JACK client (status " + std::to_string(int(status)) + ")";
            return false;
        }
        for (int c = 0; c < 2; ++c)
            ports_[c] = jack_port_register(client_, c ? "in_right" : "in_left", JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsInput, 0);
        jack_set_process_callback(client_, &Listener::process, this);
        if (jack_activate(client_) != 0) {
            error = "cannot activate the JACK client";
            return false;
        }
        // JACK's clock against ours, read back to back.
        int64_t mono = nowMicros();
        offset_ = mono - int64_t(jack_get_time());
        return true;
    }
    ~Listener() {
        if (client_) jack_client_close(client_);
    }
    jack_nframes_t bufferSize() const { return jack_get_buffer_size(client_); }
    jack_nframes_t sampleRate() const { return jack_get_sample_rate(client_); }

    // Connects every output port of other clients (not the server's own) to our inputs.
    int connectProgram() {
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        int connected = 0;
        for (int i = 0; names && names[i]; ++i) {
            std::string name = names[i];
            if (name.rfind("system:", 0) == 0 || name.rfind("touch_latency_listener:", 0) == 0) continue;
            jack_connect(client_, names[i], jack_port_name(ports_[connected % 2]));
            ++connected;
        }
        if (names) jack_free(names);
        return connected;
    }

    int64_t frameMicros(jack_nframes_t frame) const {
        return int64_t(jack_frames_to_time(client_, frame)) + offset_;
    }

    // Cycles seen since the given count; returns the new count.
    uint64_t read(uint64_t since, std::vector<Cycle>& out) const {
        uint64_t end = written_.load(std::memory_order_acquire);
        if (end - since > kRing) since = end - kRing;
        for (uint64_t i = since; i < end; ++i)
            out.push_back(ring_[i % kRing]);
        return end;
    }
    uint64_t written() const { return written_.load(std::memory_order_acquire); }

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Listener*>(arg);
        Cycle c;
        c.start = jack_last_frame_time(self->client_);
        for (jack_port_t* port : self->ports_) {
            const float* in = static_cast<const float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i) {
                float a = std::fabs(in[i]);
                c.peak = std::max(c.peak, a);
                if (a > kOnset && (c.firstOnset < 0 || int(i) < c.firstOnset)) c.firstOnset = int(i);
            }
        }
        uint64_t n = self->written_.load(std::memory_order_relaxed);
        self->ring_[n % kRing] = c;
        self->written_.store(n + 1, std::memory_order_release);
        return 0;
    }

    static constexpr uint64_t kRing = 4096;
    jack_client_t* client_ = nullptr;
    jack_port_t* ports_[2] = {nullptr, nullptr};
    int64_t offset_ = 0;
    Cycle ring_[kRing];
    std::atomic<uint64_t> written_{0};
};

class Clicker {
public:
    explicit Clicker(Display* display) : display_(display) {}
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(display_, 0, x, y, 0);
        XFlush(display_);
    }
    // The click's arrival: taken just before the press is sent.
    int64_t press() {
        int64_t t = nowMicros();
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        return t;
    }
    void release() {
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }

private:
    Display* display_;
};

// Waits until the ports have been below kSilent for the given time (false on time-out).
bool waitForSilence(const Listener& listener, int64_t quietMicros, int64_t timeoutMicros) {
    int64_t start = nowMicros(), quietSince = -1;
    uint64_t seen = listener.written();
    std::vector<Cycle> cycles;
    while (nowMicros() - start < timeoutMicros) {
        cycles.clear();
        seen = listener.read(seen, cycles);
        for (const Cycle& c : cycles) {
            if (c.peak >= kSilent)
                quietSince = -1;
            else if (quietSince < 0)
                quietSince = listener.frameMicros(c.start);
        }
        if (quietSince >= 0 && nowMicros() - quietSince >= quietMicros) return true;
        sleepMicros(1000);
    }
    return false;
}

// One click; the delays of its voice, or false if none sounded within half a second.
bool clickOnce(const Listener& listener, Clicker& clicker, double& ms) {
    uint64_t seen = listener.written();
    int64_t arrival = clicker.press();
    std::vector<Cycle> cycles;
    bool found = false;
    while (!found && nowMicros() - arrival < 500000) {
        cycles.clear();
        seen = listener.read(seen, cycles);
        for (const Cycle& c : cycles) {
            if (c.firstOnset < 0) continue;
            int64_t shown = listener.frameMicros(c.start) + int64_t(c.firstOnset) * 1000000 / kRate;
            ms = double(shown - arrival) / 1000.0;
            found = true;
            break;
        }
        if (!found) sleepMicros(200);
    }
    sleepMicros(30000);
    clicker.release();
    return found;
}

struct Summary {
    double min, median, max, p90, p99;
};

Summary summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
    return {v.front(), at(0.5), v.back(), at(0.9), at(0.99)};
}

struct Options {
    std::string toy, peer, sound;
    int touches = 100;
    int x = 476, y = 440; // window pixels: low on the third bar of the xylophone at 960 x 640
    int width = 960, height = 640;
    unsigned seed = 1;
    bool softwarePresent = false; // both programs show their window without OpenGL
};

// The delays to the ports of o.touches clicks; empty when the program did not run or sound.
std::vector<double> measure(const char* name, const std::vector<std::string>& command,
                            const std::string& display, Listener& listener, Clicker& clicker,
                            const Options& o, std::mt19937& random) {
    std::string log = std::string("/tmp/touch_latency_") + name + ".log";
    Child program;
    std::vector<std::string> env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=alsa", "AUDIODEV=jack",
                                    std::string("JACK_DEFAULT_SERVER=") + kServerName,
                                    "JACK_NO_START_SERVER=1"};
    if (o.softwarePresent) {
        env.push_back("SDL_RENDER_DRIVER=software");
        env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    }
    if (!program.start(command, env, log.c_str())) return {};
    // Its ports appear when it opens the sound card.
    int connected = 0;
    for (int i = 0; i < 300 && connected == 0; ++i) {
        sleepMicros(100000);
        connected = listener.connectProgram();
    }
    if (connected == 0) {
        std::fprintf(stderr, "touch_latency: %s opened no JACK ports (see %s)\n", name, log.c_str());
        return {};
    }
    clicker.moveTo(o.x, o.y);
    // Until the screen under the pointer answers (the toy loads its content first).
    bool answered = false;
    for (int i = 0; i < 40 && !answered; ++i) {
        double ms = 0;
        answered = clickOnce(listener, clicker, ms);
        if (!answered) sleepMicros(500000);
    }
    if (!answered) {
        std::fprintf(stderr, "touch_latency: %s never sounded at (%d, %d) (see %s)\n", name, o.x, o.y,
                     log.c_str());
        return {};
    }
    std::vector<double> ports;
    int missed = 0;
    std::uniform_int_distribution<int> phase(0, 50000); // microseconds: any point of a frame and of a period
    while (int(ports.size()) < o.touches && missed < o.touches) {
        if (!waitForSilence(listener, 40000, 10000000)) {
            std::fprintf(stderr, "touch_latency: %s does not fall silent\n", name);
            return {};
        }
        sleepMicros(phase(random));
        double ms = 0;
        if (clickOnce(listener, clicker, ms))
            ports.push_back(ms);
        else
            ++missed;
    }
    std::printf("%-6s %zu touches, %d without a sound\n", name, ports.size(), missed);
    std::fflush(stdout);
    return ports;
}

void report(const char* name, const char* what, const std::vector<double>& ms, double less, double target) {
    std::vector<double> v;
    int over = 0;
    for (double d : ms) {
        v.push_back(d - less);
        over += d - less > target;
    }
    Summary s = summarise(v);
    std::printf(
        "%-6s %-14s min %6.2f  median %6.2f  90%% %6.2f  99%% %6.2f  max (worst) %6.2f ms; %d over %.1f ms\n",
        name, what, s.min, s.median, s.p90, s.p99, s.max, over, target);
}

int usage() {
    std::fprintf(stderr,
                 "usage: touch_latency --toy MUSIC_TOY --peer PEER --sound FILE [--touches N] [--x X --y Y] "
                 "[--seed N] [--software-present]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--software-present") {
            o.softwarePresent = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--toy")
            o.toy = v;
        else if (a == "--peer")
            o.peer = v;
        else if (a == "--sound")
            o.sound = v;
        else if (a == "--touches")
            o.touches = std::max(1, std::atoi(v.c_str()));
        else if (a == "--x")
            o.x = std::atoi(v.c_str());
        else if (a == "--y")
            o.y = std::atoi(v.c_str());
        else if (a == "--seed")
            o.seed = unsigned(std::atoi(v.c_str()));
        else
            return usage();
    }
    if (o.toy.empty() || o.peer.empty() || o.sound.empty()) return usage();

    // A display of our own: the first free number from 140.
    int number = 140;
    while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
        ++number;
    std::string display = ":" + std::to_string(number);
    std::string screen = std::to_string(o.width) + "x" + std::to_string(o.height) + "x24";
    Child xvfb, jackd;
    if (!xvfb.start({"Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp"}, {},
                    "/tmp/touch_latency_xvfb.log"))
        return 1;
    if (!jackd.start({"jackd", "-n", kServerName, "-d", "dummy", "-r", std::to_string(kRate), "-p",
                      std::to_string(kPeriod)},
                     {"JACK_NO_AUDIO_RESERVATION=1"}, "/tmp/touch_latency_jackd.log"))
        return 1;
    Display* x = nullptr;
    for (int i = 0; i < 100 && !x; ++i) {
        sleepMicros(100000);
        x = XOpenDisplay(display.c_str());
    }
    if (!x) {
        std::fprintf(stderr, "touch_latency: Xvfb did not start\n");
        return 1;
    }
    Listener listener;
    std::string error;
    bool open = false;
    for (int i = 0; i < 50 && !open; ++i) {
        sleepMicros(100000);
        open = listener.open(error);
    }
    if (!open) {
        std::fprintf(stderr, "touch_latency: %s (see /tmp/touch_latency_jackd.log)\n", error.c_str());
        return 1;
    }
    std::printf("JACK dummy driver: %u Hz, %u frames per period (%.2f ms); %d touches per program\n",
                listener.sampleRate(), listener.bufferSize(),
                1000.0 * listener.bufferSize() / listener.sampleRate(), o.touches);
    Clicker clicker(x);
    std::mt19937 random(o.seed);
    std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
    std::vector<double> toy =
        measure("toy", {o.toy, "--size", size, "--scene", "Xylo"}, display, listener, clicker, o, random);
    std::vector<double> peer =
        measure("peer", {o.peer, o.sound, size}, display, listener, clicker, o, random);
    XCloseDisplay(x);
    if (toy.empty() || peer.empty()) return 1;
    // One period and a millisecond: a click heard in the next period, at any phase.
    const double target = 1000.0 * kPeriod / kRate + 1.0;
    double toyFastest = *std::min_element(toy.begin(), toy.end());
    double peerFastest = *std::min_element(peer.begin(), peer.end());
    report("toy", "to the ports", toy, 0, toyFastest + target);
    report("peer", "to the ports", peer, 0, peerFastest + target);
    report("toy", "past fastest", toy, toyFastest, target);
    report("peer", "past fastest", peer, peerFastest, target);
    return 0;
}
