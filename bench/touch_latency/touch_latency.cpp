// Touch to sound in the real program, end to end: from the moment a click is injected into the
// X server (XTest, under an Xvfb of our own) to the moment the first sample of the voice it starts
// enters the audio device, with a real SDL audio device clocked in real time: a JACK server on its
// dummy driver (48 kHz, 256 frames), which this harness starts and stops, stands in for a sound
// card. Debian's SDL2 is built without its JACK driver, so both programs play through SDL's ALSA
// driver into ALSA's JACK plugin (libasound2-plugins' pcm "jack"), the same path for both.
//
// For each program: clicks on one spot at random phases (each after the last voice has died
// away, plus a random wait). Two figures per click:
//   - to the device: the probe (device_probe.cpp, preloaded into the program) times every call
//     of snd_pcm_writei, the only call with which SDL's ALSA driver hands samples to the device;
//     the figure is the start of the first call after the click whose buffer holds a frame of
//     the voice. The device takes the whole buffer in that call, so every frame of it enters then.
//   - to the ports: the first frame holding the voice at the program's JACK ports, which this
//     harness listens to as a JACK client of its own; past the device this adds the buffer ALSA's
//     JACK plugin keeps (two to three periods), which a sound card would not.
// With --midi NOTE the press is a note-on through a real JACK MIDI port of this harness instead
// (the toy reads it through RtMidi, the peer through a JACK MIDI port of its own): its arrival is
// the moment the note is in the port's buffer of the cycle that hands it over.
// With --trace the probe also times the programs' event waits and presents, and each click's line
// in the --csv file says when the press reached the program's main thread, what that thread was
// doing when the click came and how many audio periods passed before the voice was mixed.
//
//   cd build/default && bench/touch_latency/touch_latency --toy ./music-toy
//       --peer bench/touch_latency/touch_latency_peer --sound resources/sounds_ogg/xylo3.ogg
//       [--touches 120] [--rounds 1] [--size 960x640] [--scene Xylo] [--toy-script FILE]
//       [--x 476 --y 440] [--seed N] [--settle MS] [--software-present] [--trace] [--csv FILE]
// The toy opens its xylophone (--scene Xylo) at 960 x 640 unless asked; the default spot is low
// on its third bar. --toy-script hands the toy a script (fingers held while the clicks come, say:
// piano_held_fingers.txt). --rounds R alternates toy and peer R times, touches / R clicks each,
// so both meet the same moments of a shared machine. --software-present has both programs show their windows
// without OpenGL (under Xvfb SDL's OpenGL is Mesa's llvmpipe, whose presents take the main thread's time).
#include "child_process.h"
#include "probe_ring.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kSilent = 1e-3f; // -60 dB: the last voice has died away
constexpr float kOnset = probe::kOnset;
constexpr int kRate = 48000, kPeriod = 256;
std::string serverName = "touch_latency"; // + our pid, so that runs side by side do not meet

int64_t nowMicros() {
    return probe::nowMicros();
}

void sleepMicros(int64_t us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// Every child still running and every ring file, for the signal handler.
constexpr int kMaxChildren = 8;
volatile pid_t runningChildren[kMaxChildren] = {};
char ringPaths[2][128] = {};

void stopChildren() {
    for (volatile pid_t& pid : runningChildren)
        if (pid > 0) kill(pid, SIGTERM);
    for (int i = 0; i < 40; ++i) { // two seconds, then no more asking
        bool left = false;
        for (volatile pid_t& pid : runningChildren)
            if (pid > 0) {
                if (waitpid(pid, nullptr, WNOHANG) == pid)
                    pid = 0;
                else
                    left = true;
            }
        if (!left) break;
        timespec pause{0, 50000000};
        nanosleep(&pause, nullptr);
    }
    for (volatile pid_t& pid : runningChildren)
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = 0;
        }
    for (char* path : ringPaths)
        if (path[0]) unlink(path);
}

// What a JACK server and our rings leave in /dev/shm: ours once our server has stopped, and those
// of earlier harnesses that were killed outright (their pid is gone).
void removeSharedFiles(bool onlyDead) {
    DIR* dir = opendir("/dev/shm");
    if (!dir) return;
    const std::string own = "touch_latency_" + std::to_string(getpid()) + "_";
    while (dirent* e = readdir(dir)) {
        const char* at = std::strstr(e->d_name, "touch_latency_");
        if (!at) continue;
        int pid = std::atoi(at + std::strlen("touch_latency_"));
        if (pid <= 0) continue;
        bool dead = kill(pid, 0) != 0 && errno == ESRCH;
        if (onlyDead ? dead : std::strstr(e->d_name, own.c_str()) != nullptr)
            unlink(("/dev/shm/" + std::string(e->d_name)).c_str());
    }
    closedir(dir);
}

void onSignal(int) {
    stopChildren();
    removeSharedFiles(false);
    _exit(130);
}

// A child process of ours (child_process.h), ended by its id, also from the signal handler.
struct Child {
    pid_t pid = -1;
    bool start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const char* logPath) {
        const int out = open(logPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid = probe::spawnChild(args, extraEnv, out, "touch_latency");
        if (out >= 0) close(out);
        if (pid < 0) return false;
        for (volatile pid_t& slot : runningChildren)
            if (slot == 0) {
                slot = pid;
                break;
            }
        return true;
    }
    bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    void stop() {
        if (pid <= 0) return;
        probe::endChild(pid, 50000);
        for (volatile pid_t& slot : runningChildren)
            if (slot == pid) slot = 0;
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
        client_ = jack_client_open("touch_latency_listener", JackServerName, &status, serverName.c_str());
        if (!client_) {
            error = "cannot open a JACK client (status " + std::to_string(int(status)) + ")";
            return false;
        }
        for (int c = 0; c < 2; ++c)
            ports_[c] = jack_port_register(client_, c ? "in_right" : "in_left", JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsInput, 0);
        midiOut_ = jack_port_register(client_, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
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

    // Connects our MIDI output to every MIDI input of other clients (a program that connects
    // itself finds the connection made).
    int connectMidi() {
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        int connected = 0;
        for (int i = 0; names && names[i]; ++i) {
            if (std::string(names[i]).rfind("touch_latency_listener:", 0) == 0) continue;
            jack_connect(client_, jack_port_name(midiOut_), names[i]);
            ++connected;
        }
        if (names) jack_free(names);
        return connected;
    }

    // Sends a MIDI message at the start of the next cycle, as a keyboard's note reaches a port
    // (JACK hands a cycle's events over when the cycle starts); returns when it was put there.
    int64_t sendMidi(uint8_t status, uint8_t note, uint8_t velocity) {
        const uint64_t before = midiSent_.load(std::memory_order_acquire);
        midiPending_.store(uint32_t(status) | uint32_t(note) << 8 | uint32_t(velocity) << 16 | 1u << 24,
                           std::memory_order_release);
        while (midiSent_.load(std::memory_order_acquire) == before)
            sleepMicros(50);
        return midiSentMicros_.load(std::memory_order_acquire);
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
        void* midi = jack_port_get_buffer(self->midiOut_, frames);
        jack_midi_clear_buffer(midi);
        if (uint32_t m = self->midiPending_.exchange(0, std::memory_order_acq_rel)) {
            const jack_midi_data_t message[3] = {jack_midi_data_t(m), jack_midi_data_t(m >> 8),
                                                 jack_midi_data_t(m >> 16)};
            jack_midi_event_write(midi, 0, message, 3);
            self->midiSentMicros_.store(nowMicros(), std::memory_order_release);
            self->midiSent_.fetch_add(1, std::memory_order_acq_rel);
        }
        uint64_t n = self->written_.load(std::memory_order_relaxed);
        self->ring_[n % kRing] = c;
        self->written_.store(n + 1, std::memory_order_release);
        return 0;
    }

    static constexpr uint64_t kRing = 4096;
    jack_client_t* client_ = nullptr;
    jack_port_t* ports_[2] = {nullptr, nullptr};
    jack_port_t* midiOut_ = nullptr;
    std::atomic<uint32_t> midiPending_{0}; // status, note, velocity and a bit for "there is one"
    std::atomic<uint64_t> midiSent_{0};
    std::atomic<int64_t> midiSentMicros_{0};
    int64_t offset_ = 0;
    Cycle ring_[kRing];
    std::atomic<uint64_t> written_{0};
};

// What the user does: a press and a release (a mouse click, or a key of a MIDI keyboard).
class Clicker {
public:
    virtual ~Clicker() = default;
    virtual void moveTo(int x, int y) = 0;
    // The press's arrival.
    virtual int64_t press() = 0;
    virtual void release() = 0;
};

class MouseClicker final : public Clicker {
public:
    explicit MouseClicker(Display* display) : display_(display) {}
    void moveTo(int x, int y) override {
        XTestFakeMotionEvent(display_, 0, x, y, 0);
        XFlush(display_);
    }
    // The click's arrival: taken just before the press is sent.
    int64_t press() override {
        int64_t t = nowMicros();
        XTestFakeButtonEvent(display_, 1, True, 0);
        XFlush(display_);
        return t;
    }
    void release() override {
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }

private:
    Display* display_;
};

// A MIDI keyboard on a real JACK port: the note's arrival is the moment it is in the port's
// buffer for the cycle that hands it to the program.
class MidiClicker final : public Clicker {
public:
    MidiClicker(Listener& listener, int note) : listener_(listener), note_(uint8_t(note)) {}
    void moveTo(int, int) override { listener_.connectMidi(); }
    int64_t press() override {
        listener_.connectMidi(); // a program's port may have come since
        return listener_.sendMidi(0x90, note_, 100);
    }
    void release() override { listener_.sendMidi(0x80, note_, 0); }

private:
    Listener& listener_;
    uint8_t note_;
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

// The probe's records from one program, kept for the whole run.
class ProbeReader {
public:
    ~ProbeReader() { probe::unmapRing(ring_); }
    bool create(const std::string& path) {
        ring_ = probe::mapRing(path.c_str(), true);
        return ring_ != nullptr;
    }
    // Takes every record completed since the last call.
    void pump() {
        uint64_t claimed = ring_->claimed.load(std::memory_order_acquire);
        if (claimed > next_ + probe::kCapacity) next_ = claimed - probe::kCapacity; // overrun
        for (; next_ < claimed; ++next_) {
            const probe::Record& r = ring_->records[next_ % probe::kCapacity];
            if (r.sequence.load(std::memory_order_acquire) != next_ + 1) break; // still being written
            Entry e{r.kind, r.a, r.b, r.c, r.beginMicros, r.endMicros, r.peak};
            (e.kind == probe::kWrite ? writes : others).push_back(e);
        }
    }
    struct Entry {
        int32_t kind, a, b, c;
        int64_t begin, end;
        float peak;
    };
    std::vector<Entry> writes; // in the audio thread's order
    std::vector<Entry> others; // the main thread's, with --trace

private:
    probe::Ring* ring_ = nullptr;
    uint64_t next_ = 0;
};

struct Click {
    int64_t arrival = 0;
    double device = -1;   // ms to the start of the write holding the voice
    double accepted = -1; // ms to that write's return
    double ports = -1;    // ms to the voice's first frame at the JACK ports
    int onsetFrame = -1;  // the voice's first frame within the write
    // With --trace:
    double handed = -1;     // ms until the press came out of SDL's queue on the main thread
    char doing = '?';       // main thread at the click: w waiting for events, p presenting,
                            // u uploading the frame, f elsewhere in its frame
    double wake = -1;       // when waiting: ms until that wait returned
    int periodsLate = -1;   // periods mixed after the press was handed before the one with it
    double busy = -1;       // when not waiting: ms of the main thread's stretch between two
                            // event waits that the click fell into
    double present = -1;    // when presenting: ms that present took
    double toCallback = -1; // ms from the press handed to the start of the mix that held it
};

// The first write begun at or after the click whose buffer holds the voice.
const ProbeReader::Entry* voiceWrite(const ProbeReader& probe, int64_t arrival, size_t* index = nullptr) {
    for (size_t i = probe.writes.size(); i-- > 0;) {
        if (probe.writes[i].begin < arrival) {
            for (size_t j = i + 1; j < probe.writes.size(); ++j)
                if (probe.writes[j].b >= 0) {
                    if (index) *index = j;
                    return &probe.writes[j];
                }
            return nullptr;
        }
    }
    return nullptr;
}

void explain(const ProbeReader& probe, Click& c) {
    size_t index = 0;
    const ProbeReader::Entry* voice = voiceWrite(probe, c.arrival, &index);
    int64_t handed = -1;
    for (const ProbeReader::Entry& e : probe.others) {
        if (e.kind == probe::kButtonDown && e.begin >= c.arrival && handed < 0) handed = e.begin;
        if (e.begin <= c.arrival && c.arrival <= e.end) {
            if (e.kind == probe::kWait) {
                c.doing = 'w';
                c.wake = double(e.end - c.arrival) / 1000.0;
            } else if (e.kind == probe::kPresent) {
                c.doing = 'p';
                c.present = double(e.end - e.begin) / 1000.0;
            } else if (e.kind == probe::kUpdate && c.doing != 'p') {
                c.doing = 'u';
            }
        }
    }
    if (c.doing == '?') c.doing = 'f';
    if (c.doing != 'w') {
        // Between the last wait that ended before the click and the next one that began after it.
        int64_t from = -1, to = -1;
        for (const ProbeReader::Entry& e : probe.others) {
            if (e.kind != probe::kWait) continue;
            if (e.end <= c.arrival) from = e.end;
            if (e.begin >= c.arrival && to < 0) to = e.begin;
        }
        if (from >= 0 && to >= 0) c.busy = double(to - from) / 1000.0;
    }
    if (handed < 0 || !voice || index == 0) return;
    c.handed = double(handed - c.arrival) / 1000.0;
    // SDL's audio thread mixes a period right after the last write returned, then writes it: the
    // first mix that began after the press was handed could have held the voice.
    size_t first = index;
    while (first > 1 && probe.writes[first - 2].end >= handed)
        --first;
    c.periodsLate = int(index - first);
    c.toCallback = double(probe.writes[index - 1].end - handed) / 1000.0;
}

// One click; false if no voice reached the ports and the device within half a second.
bool clickOnce(const Listener& listener, ProbeReader& probe, Clicker& clicker, Click& click) {
    uint64_t seen = listener.written();
    click = Click{};
    click.arrival = clicker.press();
    std::vector<Cycle> cycles;
    while ((click.ports < 0 || click.device < 0) && nowMicros() - click.arrival < 500000) {
        cycles.clear();
        seen = listener.read(seen, cycles);
        for (const Cycle& c : cycles) {
            if (c.firstOnset < 0 || click.ports >= 0) continue;
            int64_t heard = listener.frameMicros(c.start) + int64_t(c.firstOnset) * 1000000 / kRate;
            click.ports = double(heard - click.arrival) / 1000.0;
        }
        probe.pump();
        if (click.device < 0)
            if (const ProbeReader::Entry* w = voiceWrite(probe, click.arrival)) {
                click.device = double(w->begin - click.arrival) / 1000.0;
                click.accepted = double(w->end - click.arrival) / 1000.0;
                click.onsetFrame = w->b;
            }
        sleepMicros(200);
    }
    sleepMicros(30000);
    clicker.release();
    return click.ports >= 0 && click.device >= 0;
}

struct Summary {
    double min, median, p90, p99, max;
};

Summary summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
    return {v.front(), at(0.5), at(0.9), at(0.99), v.back()};
}

struct Options {
    std::string toy, peer, sound, probe, csv;
    int touches = 120;
    int x = 476, y = 440; // window pixels: low on the third bar of the xylophone at 960 x 640
    int width = 960, height = 640;
    unsigned seed = 1;
    bool softwarePresent = false; // both programs show their window without OpenGL
    bool trace = false;
    int settleMs = 0; // more wait before each click, after the sound has died away
    int rounds = 1;
    int midiNote = -1; // >= 0: notes through a JACK MIDI port instead of clicks
    std::string scene = "Xylo", toyScript;
};

struct Run {
    std::vector<Click> clicks;
    int framesPerWrite = 0;       // the device's period as SDL hands it over
    double writeInterval = 0;     // ms between writes, median
    double mixTime = 0;           // ms from a write's return to the next write, median
    int underruns = 0;            // snd_pcm_recover calls while clicking: the device ran dry
    std::vector<double> spans;    // with --trace, while clicking: ms the main thread spent between
                                  // two event waits (a frame's work, or handling what woke it)
    std::vector<double> presents; // ms per present (the pieces of one frame counted together)
};

// The clicks and records of a later round after those of the earlier ones.
void append(Run& all, Run&& round) {
    all.clicks.insert(all.clicks.end(), round.clicks.begin(), round.clicks.end());
    all.spans.insert(all.spans.end(), round.spans.begin(), round.spans.end());
    all.presents.insert(all.presents.end(), round.presents.begin(), round.presents.end());
    all.underruns += round.underruns;
    all.framesPerWrite = round.framesPerWrite;
    all.writeInterval = round.writeInterval;
    all.mixTime = round.mixTime;
}

// o.touches clicks on one program; no clicks when it did not run or sound.
Run measure(const char* name, const std::vector<std::string>& command, const std::string& display,
            Listener& listener, Clicker& clicker, const Options& o, std::mt19937& random, int slot) {
    Run run;
    std::string log = "/tmp/touch_latency_" + std::to_string(getpid()) + "_" + name + ".log";
    std::snprintf(ringPaths[slot], sizeof ringPaths[slot], "/dev/shm/touch_latency_%d_%s", int(getpid()),
                  name);
    ProbeReader probe;
    if (!probe.create(ringPaths[slot])) {
        std::fprintf(stderr, "touch_latency: cannot create %s: %s\n", ringPaths[slot], std::strerror(errno));
        return run;
    }
    Child program;
    std::vector<std::string> env = {"DISPLAY=" + display,
                                    "SDL_AUDIODRIVER=alsa",
                                    "AUDIODEV=jack",
                                    "JACK_DEFAULT_SERVER=" + serverName,
                                    "JACK_NO_START_SERVER=1",
                                    "LD_PRELOAD=" + o.probe,
                                    std::string(probe::kRingVariable) + "=" + ringPaths[slot]};
    if (o.trace) env.push_back(std::string(probe::kTraceVariable) + "=1");
    if (o.softwarePresent) {
        env.push_back("SDL_RENDER_DRIVER=software");
        env.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    }
    if (!program.start(command, env, log.c_str())) return run;
    // Its ports appear when it opens the sound card.
    int connected = 0;
    for (int i = 0; i < 300 && connected == 0 && program.running(); ++i) {
        sleepMicros(100000);
        connected = listener.connectProgram();
    }
    if (connected == 0) {
        std::fprintf(stderr, "touch_latency: %s opened no JACK ports (see %s)\n", name, log.c_str());
        return run;
    }
    clicker.moveTo(o.x, o.y);
    // Until the screen under the pointer answers (the toy loads its content first).
    bool answered = false;
    for (int i = 0; i < 40 && !answered && program.running(); ++i) {
        Click c;
        answered = clickOnce(listener, probe, clicker, c);
        if (!answered) sleepMicros(500000);
    }
    if (!answered) {
        std::fprintf(stderr,
                     "touch_latency: %s never sounded at (%d, %d) at its ports and through the probe %s "
                     "(see %s)\n",
                     name, o.x, o.y, o.probe.c_str(), log.c_str());
        return run;
    }
    int missed = 0;
    std::uniform_int_distribution<int> phase(0, 50000); // microseconds: any point of a frame and of a period
    while (int(run.clicks.size()) < o.touches && missed < o.touches) {
        if (!waitForSilence(listener, 40000, 10000000)) {
            std::fprintf(stderr, "touch_latency: %s does not fall silent\n", name);
            run.clicks.clear();
            return run;
        }
        probe.pump();
        sleepMicros(int64_t(o.settleMs) * 1000 + phase(random));
        Click c;
        if (clickOnce(listener, probe, clicker, c)) {
            run.clicks.push_back(c);
        } else {
            ++missed;
        }
    }
    sleepMicros(100000);
    probe.pump();
    if (o.trace)
        for (Click& c : run.clicks)
            explain(probe, c);
    for (const ProbeReader::Entry& e : probe.others)
        run.underruns += e.kind == probe::kRecover && !run.clicks.empty() && e.begin >= run.clicks[0].arrival;
    const ProbeReader::Entry* lastWait = nullptr;
    int64_t lastPresentEnd = -1;
    for (const ProbeReader::Entry& e : probe.others) {
        if (run.clicks.empty() || e.begin < run.clicks[0].arrival) continue;
        if (e.kind == probe::kPresent) {
            // The toy sends a busy frame in pieces a fraction of a millisecond apart: one present.
            const double ms = double(e.end - e.begin) / 1000.0;
            if (lastPresentEnd >= 0 && e.begin - lastPresentEnd < 2000 && !run.presents.empty())
                run.presents.back() += ms;
            else
                run.presents.push_back(ms);
            lastPresentEnd = e.end;
        }
        if (e.kind != probe::kWait) continue;
        if (lastWait) run.spans.push_back(double(e.begin - lastWait->end) / 1000.0);
        lastWait = &e;
    }
    std::vector<double> frames, intervals, mixes;
    for (size_t i = 1; i < probe.writes.size(); ++i) {
        frames.push_back(probe.writes[i].a);
        intervals.push_back(double(probe.writes[i].begin - probe.writes[i - 1].begin) / 1000.0);
        mixes.push_back(double(probe.writes[i].begin - probe.writes[i - 1].end) / 1000.0);
    }
    if (!frames.empty()) {
        run.framesPerWrite = int(summarise(frames).median);
        run.writeInterval = summarise(intervals).median;
        run.mixTime = summarise(mixes).median;
    }
    std::printf("%-5s %zu touches, %d without a sound; %d frames per write, one every %.2f ms, %.3f ms "
                "from a write's return to the next; %d underruns\n",
                name, run.clicks.size(), missed, run.framesPerWrite, run.writeInterval, run.mixTime,
                run.underruns);
    std::fflush(stdout);
    return run;
}

void report(const char* name, const char* what, const std::vector<double>& ms, double target = 0) {
    Summary s = summarise(ms);
    int over = 0;
    for (double d : ms)
        over += target > 0 && d > target;
    std::printf("%-5s %-15s min %6.2f  median %6.2f  90%% %6.2f  99%% %6.2f  max %6.2f ms", name, what, s.min,
                s.median, s.p90, s.p99, s.max);
    if (target > 0) std::printf("; %d over %.1f", over, target);
    std::printf("\n");
}

void reportRun(const char* name, const Run& run, bool trace) {
    std::vector<double> device, accepted, ports, bridge;
    for (const Click& c : run.clicks) {
        device.push_back(c.device);
        accepted.push_back(c.accepted);
        ports.push_back(c.ports);
        bridge.push_back(c.ports - c.device);
    }
    const double period = 1000.0 * kPeriod / kRate;
    report(name, "to the device", device, std::ceil((period + 1.0) * 10) / 10); // 6.4 ms at 256 frames
    report(name, "write returned", accepted);
    report(name, "to the ports", ports);
    report(name, "device to ports", bridge);
    if (!trace) return;
    std::vector<double> handed, toCallback;
    int doing[4] = {}, late = 0, explained = 0;
    for (const Click& c : run.clicks) {
        if (c.doing == 'w') ++doing[0];
        if (c.doing == 'p') ++doing[1];
        if (c.doing == 'u') ++doing[2];
        if (c.doing == 'f') ++doing[3];
        if (c.handed < 0) continue;
        ++explained;
        handed.push_back(c.handed);
        toCallback.push_back(c.toCallback);
        late += c.periodsLate > 0;
    }
    if (explained == 0) {
        std::printf("%-5s trace: no press seen leaving SDL's queue\n", name);
        return;
    }
    report(name, "press handed", handed);
    std::vector<double> waiting, busy;
    for (const Click& c : run.clicks)
        if (c.handed >= 0) (c.doing == 'w' ? waiting : busy).push_back(c.handed);
    if (!waiting.empty()) report(name, " ..waiting", waiting);
    if (!busy.empty()) report(name, " ..in a frame", busy);
    report(name, "handed to mix", toCallback);
    if (!run.spans.empty()) report(name, "between waits", run.spans);
    if (!run.presents.empty()) report(name, "presents", run.presents);
    if (run.clicks.size() > 1) {
        double seconds = double(run.clicks.back().arrival - run.clicks.front().arrival) / 1e6;
        std::printf("%-5s %.1f presents a second while clicking\n", name,
                    double(run.presents.size()) / seconds);
    }
    std::printf("%-5s at the click the main thread was waiting for events %d, presenting %d, uploading %d, "
                "elsewhere in its frame %d times; the voice missed the first mix after the press %d of %d "
                "times\n",
                name, doing[0], doing[1], doing[2], doing[3], late, explained);
}

void writeCsv(const std::string& path, const char* name, const Run& run, bool header) {
    FILE* f = std::fopen(path.c_str(), header ? "w" : "a");
    if (!f) {
        std::fprintf(stderr, "touch_latency: cannot write %s\n", path.c_str());
        return;
    }
    if (header)
        std::fprintf(f,
                     "program,click,device_ms,write_returned_ms,ports_ms,onset_frame,press_handed_ms,"
                     "main_thread,wait_woke_ms,periods_late,handed_to_mix_ms,between_waits_ms,present_ms\n");
    for (size_t i = 0; i < run.clicks.size(); ++i) {
        const Click& c = run.clicks[i];
        std::fprintf(f, "%s,%zu,%.3f,%.3f,%.3f,%d,%.3f,%c,%.3f,%d,%.3f,%.3f,%.3f\n", name, i, c.device,
                     c.accepted, c.ports, c.onsetFrame, c.handed, c.doing, c.wake, c.periodsLate,
                     c.toCallback, c.busy, c.present);
    }
    std::fclose(f);
}

const char* const kUsage =
    "usage: touch_latency --toy MUSIC_TOY --peer PEER --sound FILE [options]\n"
    "  Starts an Xvfb and a JACK server (dummy driver, 48 kHz, 256 frames) of its own, runs the toy\n"
    "  (--scene Xylo) and then the SDL_mixer peer, clicks each N times and prints, per program, the\n"
    "  time from the click to the voice entering the audio device and reaching the JACK ports.\n"
    "  --touches N         clicks per program (default 120)\n"
    "  --rounds R          alternate toy and peer R times, N / R clicks each (default 1)\n"
    "  --size WxH          the windows' size (default 960x640)\n"
    "  --scene NAME        the toy's screen (default Xylo)\n"
    "  --toy-script FILE   a script for the toy (fingers held while clicking: piano_held_fingers.txt)\n"
    "  --midi NOTE         play NOTE on a JACK MIDI port instead of clicking (72: the xylophone's first "
    "bar)\n"
    "  --x X --y Y         where to click, window pixels (default 476 440: the third bar)\n"
    "  --seed N            seed of the random click phases (default 1)\n"
    "  --settle MS         wait MS more before each click, after the sound has died away (default 0:\n"
    "                      the screen may still be animating from the last click)\n"
    "  --software-present  both programs present without OpenGL (SDL_RENDER_DRIVER=software)\n"
    "  --trace             also time the programs' event waits and presents (TOUCH_LATENCY_TRACE)\n"
    "  --csv FILE          one line per click\n"
    "  --probe LIB         the probe to preload (default: libtouch_latency_probe.so beside this program)\n";

int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "touch_latency: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

bool parseNumber(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < low || v > high) return false;
    out = v;
    return true;
}

std::string besideThisProgram(const char* file) {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return file;
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + file;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--software-present") {
            o.softwarePresent = true;
            continue;
        }
        if (a == "--trace") {
            o.trace = true;
            continue;
        }
        bool known = a == "--toy" || a == "--peer" || a == "--sound" || a == "--probe" || a == "--csv" ||
                     a == "--touches" || a == "--x" || a == "--y" || a == "--seed" || a == "--settle" ||
                     a == "--rounds" || a == "--size" || a == "--scene" || a == "--toy-script" ||
                     a == "--midi";
        if (!known) return usage("unknown argument " + a);
        if (i + 1 >= argc) return usage(a + " needs a value");
        std::string v = argv[++i];
        long n = 0;
        if (a == "--toy")
            o.toy = v;
        else if (a == "--peer")
            o.peer = v;
        else if (a == "--sound")
            o.sound = v;
        else if (a == "--probe")
            o.probe = v;
        else if (a == "--csv")
            o.csv = v;
        else if (a == "--touches" && parseNumber(v, 1, 100000, n))
            o.touches = int(n);
        else if (a == "--x" && parseNumber(v, 0, 7680, n))
            o.x = int(n);
        else if (a == "--y" && parseNumber(v, 0, 4320, n))
            o.y = int(n);
        else if (a == "--rounds" && parseNumber(v, 1, 1000, n))
            o.rounds = int(n);
        else if (a == "--size" && std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) == 2 &&
                 o.width >= 64 && o.height >= 64 && o.width <= 7680 && o.height <= 4320)
            continue;
        else if (a == "--midi" && parseNumber(v, 0, 127, n))
            o.midiNote = int(n);
        else if (a == "--scene")
            o.scene = v;
        else if (a == "--toy-script")
            o.toyScript = v;
        else if (a == "--seed" && parseNumber(v, 0, INT_MAX, n))
            o.seed = unsigned(n);
        else if (a == "--settle" && parseNumber(v, 0, 60000, n))
            o.settleMs = int(n);
        else
            return usage("bad value for " + a + ": " + v);
    }
    if (o.toy.empty() || o.peer.empty() || o.sound.empty())
        return usage("--toy, --peer and --sound are needed");
    if (o.x >= o.width || o.y >= o.height) return usage("the click lies outside the window");
    if (o.probe.empty()) o.probe = besideThisProgram("libtouch_latency_probe.so");
    for (const std::string* f : {&o.probe, &o.sound})
        if (access(f->c_str(), R_OK) != 0) return usage("cannot read " + *f);
    serverName += "_" + std::to_string(getpid());
    removeSharedFiles(true);
    const std::string logPrefix = "/tmp/touch_latency_" + std::to_string(getpid()) + "_";

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);

    // A display of our own: the first free number from 140.
    int number = 140;
    while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
        ++number;
    std::string display = ":" + std::to_string(number);
    std::string screen = std::to_string(o.width) + "x" + std::to_string(o.height) + "x24";
    Child xvfb, jackd;
    if (!xvfb.start({"Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp"}, {},
                    (logPrefix + "xvfb.log").c_str()))
        return 1;
    if (!jackd.start({"jackd", "-n", serverName, "-d", "dummy", "-r", std::to_string(kRate), "-p",
                      std::to_string(kPeriod)},
                     {"JACK_NO_AUDIO_RESERVATION=1"}, (logPrefix + "jackd.log").c_str()))
        return 1;
    Display* x = nullptr;
    for (int i = 0; i < 100 && !x && xvfb.running(); ++i) {
        sleepMicros(100000);
        x = XOpenDisplay(display.c_str());
    }
    if (!x) {
        std::fprintf(stderr, "touch_latency: Xvfb did not start (see %sxvfb.log)\n", logPrefix.c_str());
        return 1;
    }
    int status = 1;
    {
        Listener listener;
        std::string error;
        bool open = false;
        for (int i = 0; i < 50 && !open && jackd.running(); ++i) {
            sleepMicros(100000);
            open = listener.open(error);
        }
        if (!open) {
            std::fprintf(stderr, "touch_latency: %s (see %sjackd.log)\n", error.c_str(), logPrefix.c_str());
        } else {
            std::printf(
                "JACK dummy driver: %u Hz, %u frames per period (%.2f ms); %d touches per program%s%s\n",
                listener.sampleRate(), listener.bufferSize(),
                1000.0 * listener.bufferSize() / listener.sampleRate(), o.touches,
                o.softwarePresent ? ", software present" : "", o.trace ? ", traced" : "");
            std::fflush(stdout);
            MouseClicker mouse(x);
            MidiClicker keys(listener, std::max(0, o.midiNote));
            Clicker& clicker = o.midiNote >= 0 ? static_cast<Clicker&>(keys) : mouse;
            std::mt19937 random(o.seed);
            std::string size = std::to_string(o.width) + "x" + std::to_string(o.height);
            std::vector<std::string> toyCommand = {o.toy, "--size", size, "--scene", o.scene};
            if (!o.toyScript.empty()) toyCommand.insert(toyCommand.end(), {"--script", o.toyScript});
            Options round = o;
            round.touches = std::max(1, o.touches / o.rounds);
            Run toy, peer;
            for (int r = 0; r < o.rounds; ++r) {
                Run t = measure("toy", toyCommand, display, listener, clicker, round, random, 0);
                std::vector<std::string> peerCommand = {o.peer, o.sound, size};
                if (o.midiNote >= 0) peerCommand.push_back("--midi");
                Run p = t.clicks.empty()
                            ? Run{}
                            : measure("peer", peerCommand, display, listener, clicker, round, random, 1);
                if (t.clicks.empty() || p.clicks.empty()) {
                    // A program that never answered this time: the round counts for neither.
                    std::fprintf(stderr, "touch_latency: round %d left out\n", r + 1);
                    continue;
                }
                append(toy, std::move(t));
                append(peer, std::move(p));
            }
            if (!toy.clicks.empty() && !peer.clicks.empty()) {
                reportRun("toy", toy, o.trace);
                reportRun("peer", peer, o.trace);
                if (!o.csv.empty()) {
                    writeCsv(o.csv, "toy", toy, true);
                    writeCsv(o.csv, "peer", peer, false);
                }
                status = 0;
            }
        }
    }
    XCloseDisplay(x);
    jackd.stop();
    xvfb.stop();
    removeSharedFiles(false);
    return status;
}
