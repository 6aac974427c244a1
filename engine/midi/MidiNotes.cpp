#include "engine/midi/MidiNotes.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/midi/NoteLane.h"

#include <memory>

namespace eng {

namespace {

struct Current {
    const void* owner = nullptr;
    MidiNotes::Receiver receiver;
};

Current& current() {
    static Current c;
    return c;
}

NoteLane& lane() {
    static NoteLane l;
    return l;
}

// Held by the queued drain: if the queue is cleared before it runs, the lane is told.
struct DrainTicket {
    uint64_t id = 0;
    bool ran = false;
    ~DrainTicket() {
        if (!ran) lane().drainGone(id);
    }
};

} // namespace

bool MidiNotes::parse(const unsigned char* bytes, size_t size, MidiNote& out) {
    if (size < 3) return false;
    const int kind = bytes[0] & 0xF0;
    // Data bytes keep the top bit clear. For example, 0x93 0x3C 0x00 becomes channel 3, note 60,
    // off.
    if ((kind != 0x80 && kind != 0x90) || (bytes[1] & 0x80) || (bytes[2] & 0x80)) return false;
    out.channel = bytes[0] & 0x0F;
    out.note = bytes[1];
    out.velocity = kind == 0x90 ? bytes[2] : 0;
    out.on = out.velocity > 0;
    return true;
}

void MidiNotes::post(const MidiNote& note) {
    uint64_t id = 0;
    if (lane().add(note, id) != NoteLane::Added::NeedsDrain) return;
    auto ticket = std::make_shared<DrainTicket>();
    ticket->id = id;
    MainThreadQueue::instance().post([ticket] {
        ticket->ran = true;
        for (const MidiNote& n : lane().take(ticket->id))
            deliver(n);
    });
}

size_t MidiNotes::waiting() {
    return lane().length();
}

void MidiNotes::setReceiver(const void* owner, Receiver receiver) {
    current() = {owner, std::move(receiver)};
}

void MidiNotes::clearReceiver(const void* owner) {
    if (current().owner == owner) current() = {};
}

bool MidiNotes::hasReceiver() {
    return bool(current().receiver);
}

void MidiNotes::deliver(const MidiNote& note) {
    // A copy: the receiver may change screens, and so itself.
    Receiver receiver = current().receiver;
    if (receiver) receiver(note);
}

} // namespace eng
