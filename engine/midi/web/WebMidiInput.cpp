#include "engine/midi/web/WebMidiInput.h"

#include "engine/midi/MidiNotes.h"

#include <emscripten.h>

EM_JS(void, mt_page_midi, (int on), { Module.page.midi(on != 0); });

namespace eng::midi {

namespace {
bool g_listening = false;
}

WebMidiInput::~WebMidiInput() {
    stop();
}

bool WebMidiInput::start(std::string*) {
    g_listening = true;
    mt_page_midi(1);
    return true;
}

void WebMidiInput::stop() {
    if (!g_listening) return;
    g_listening = false;
    mt_page_midi(0);
}

void WebMidiInput::message(const unsigned char* bytes, int size) {
    MidiNote note;
    if (!g_listening || size <= 0 || !MidiNotes::parse(bytes, size_t(size), note)) return;
    note.arrival = std::chrono::steady_clock::now();
    MidiNotes::post(note);
}

} // namespace eng::midi

extern "C" EMSCRIPTEN_KEEPALIVE void mt_midi(const unsigned char* bytes, int size) {
    eng::midi::WebMidiInput::message(bytes, size);
}
