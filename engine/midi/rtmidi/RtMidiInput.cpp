#include "engine/midi/rtmidi/RtMidiInput.h"

#include "engine/midi/MidiNotes.h"
#include "engine/midi/rtmidi/PortLinks.h"

#include <rtmidi/RtMidi.h>

#if __has_include(<jack/jack.h>)
#include <jack/jack.h>
#define MT_PROBE_JACK 1
#endif

#include <cstdio>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

namespace eng::midi {

namespace {

constexpr const char* kClientName = "music-toy";

void onMessage(double, std::vector<unsigned char>* message, void*) {
    const auto arrival = std::chrono::steady_clock::now();
    MidiNote note;
    if (!message || !MidiNotes::parse(message->data(), message->size(), note)) return;
    note.arrival = arrival;
    MidiNotes::post(note);
}

// Port-list warnings (a vanished port, a backend gone) are expected while devices come and go.
void quietErrors(RtMidiError::Type, const std::string&, void*) {}

#ifdef MT_PROBE_JACK
void silentJack(const char*) {}
#endif

// Whether a JACK server answers; asked quietly, since most desktops run none and RtMidi and
// libjack would otherwise complain about it once a second.
bool jackServerRunning() {
#ifdef MT_PROBE_JACK
    jack_set_error_function(silentJack);
    jack_set_info_function(silentJack);
    jack_client_t* probe = jack_client_open("music-toy-probe", JackNoStartServer, nullptr);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
#else
    return false;
#endif
}

// Without the kernel's sequencer device ALSA cannot run, and would say so on every try.
bool alsaSequencerPresent() {
    return access("/dev/snd/seq", R_OK | W_OK) == 0;
}

std::unique_ptr<RtMidiIn> makeIn(RtMidi::Api api) {
    try {
        auto in = std::make_unique<RtMidiIn>(api, kClientName);
        in->setErrorCallback(quietErrors, nullptr);
        return in;
    } catch (const RtMidiError&) {
        return nullptr; // this backend cannot run here (no /dev/snd/seq, for one)
    }
}

} // namespace

struct RtMidiInput::Ports {
    // Per backend: one client that lists the ports, and one open input per port name.
    struct Backend {
        RtMidi::Api api;
        std::unique_ptr<RtMidiIn> lister;
        std::unique_ptr<PortLinks> links;
        std::map<std::string, std::unique_ptr<RtMidiIn>> open;
    };
    std::vector<Backend> backends;

    Ports() {
        std::vector<RtMidi::Api> apis;
        RtMidi::getCompiledApi(apis);
        for (RtMidi::Api api : apis)
            if (api == RtMidi::LINUX_ALSA || api == RtMidi::UNIX_JACK || api == RtMidi::MACOSX_CORE ||
                api == RtMidi::WINDOWS_MM)
                backends.push_back({api, nullptr, nullptr, {}});
    }

    void scan() {
        for (Backend& b : backends) {
            if (!b.lister) {
                if (b.api == RtMidi::UNIX_JACK && !jackServerRunning()) continue;
                if (b.api == RtMidi::LINUX_ALSA && !alsaSequencerPresent()) continue;
                b.lister = makeIn(b.api);
                if (!b.lister) continue;
                b.links = std::make_unique<PortLinks>(b.api, kClientName);
            }
            std::set<std::string> present;
            const unsigned count = b.lister->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                std::string name = b.lister->getPortName(i);
                if (name.empty()) continue;
                present.insert(name);
                auto open = b.open.find(name);
                // Unplugged and plugged back since the last look: the old input hears nothing.
                if (open != b.open.end() && !b.links->stillLinked(name)) {
                    std::fprintf(stderr, "music-toy: MIDI input %s came back; opening it again\n",
                                 name.c_str());
                    b.open.erase(open);
                    open = b.open.end();
                }
                if (open == b.open.end()) openPort(b, i, name);
            }
            for (auto it = b.open.begin(); it != b.open.end();)
                it = present.count(it->first) ? std::next(it) : b.open.erase(it);
            // A JACK server that went away leaves a dead client: ask again next time.
            if (b.api == RtMidi::UNIX_JACK && count == 0) {
                b.lister.reset();
                b.links.reset();
            }
        }
    }

    static void openPort(Backend& b, unsigned index, const std::string& name) {
        std::unique_ptr<RtMidiIn> in = makeIn(b.api);
        if (!in) return;
        try {
            in->setCallback(onMessage, nullptr);
            in->ignoreTypes(true, true, true); // no system exclusive, clock or active sensing
            in->openPort(index, "in");
        } catch (const RtMidiError&) {
            return;
        }
        if (!in->isPortOpen()) return;
        std::fprintf(stderr, "music-toy: MIDI input %s\n", name.c_str());
        b.open.emplace(name, std::move(in));
    }
};

RtMidiInput::RtMidiInput(std::chrono::milliseconds pollEvery) : pollEvery_(pollEvery) {}

RtMidiInput::~RtMidiInput() {
    stop();
}

bool RtMidiInput::start(std::string* error) {
    if (reader_.joinable()) return true;
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    if (apis.empty()) {
        if (error) *error = "RtMidi was built without any MIDI backend";
        return false;
    }
    stopping_ = false;
    reader_ = std::thread([this] { readerLoop(); });
    return true;
}

void RtMidiInput::stop() {
    if (!reader_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    reader_.join();
}

void RtMidiInput::readerLoop() {
    ports_ = std::make_unique<Ports>();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        ports_->scan();
        lock.lock();
        wake_.wait_for(lock, pollEvery_, [this] { return stopping_; });
    }
    lock.unlock();
    ports_.reset(); // closes every port: RtMidi's input threads end before stop() returns
}

} // namespace eng::midi
