#include "engine/midi/NoteLane.h"

namespace eng {

NoteLane::Added NoteLane::add(const MidiNote& note, uint64_t& ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (notes_.size() >= kCapacity) {
        if (note.on) {
            ++dropped_;
            return Added::Dropped;
        }
        bool made = false;
        for (size_t i = notes_.size(); i-- > 0 && !made;)
            if (notes_[i].on) {
                notes_.erase(notes_.begin() + long(i));
                ++dropped_;
                made = true;
            }
        if (!made)
            for (const MidiNote& waiting : notes_)
                if (waiting.channel == note.channel && waiting.note == note.note) {
                    ++dropped_;
                    return Added::Dropped;
                }
    }
    notes_.push_back(note);
    if (queuedTicket_ != 0) return Added::Queued;
    ticket = queuedTicket_ = nextTicket_++;
    return Added::NeedsDrain;
}

std::vector<MidiNote> NoteLane::take(uint64_t ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queuedTicket_ == ticket) queuedTicket_ = 0;
    std::vector<MidiNote> out;
    out.swap(notes_);
    return out;
}

void NoteLane::drainGone(uint64_t ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queuedTicket_ == ticket) queuedTicket_ = 0;
}

size_t NoteLane::length() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notes_.size();
}

uint64_t NoteLane::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

} // namespace eng
