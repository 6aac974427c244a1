#include "navigation/MidiFingers.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/TouchInput.h"
#include "engine/input/FingerIds.h"
#include "navigation/FingerVolume.h"
#include "navigation/KeyboardFingers.h"
#include "navigation/MidiKeyMap.h"

#include <algorithm>

MidiFingers::MidiFingers(KeySpriteList* keySprites, KeySoundList* keySounds)
    : keySprites_(keySprites), keySounds_(keySounds) {}

MidiFingers::~MidiFingers() {
    eng::MidiNotes::clearReceiver(this);
}

int MidiFingers::fingerId(int channel, int note) {
    // Each channel gets a block of 128 ids, so the same note on two channels is two fingers:
    // channel 1, note 60 is the first id plus 188.
    return eng::FingerIds::kMidiFirstId + channel * 128 + note;
}

float MidiFingers::volumeOf(int velocity) {
    return float(std::clamp(velocity, 0, 127)) / 127.0f;
}

void MidiFingers::listen() {
    eng::MidiNotes::setReceiver(this, [this](const eng::MidiNote& note) { play(note); });
}

void MidiFingers::leave() {
    eng::MidiNotes::clearReceiver(this);
    std::vector<eng::TouchInput::Point> lifted;
    for (const auto& [id, at] : held_)
        lifted.push_back({id, at});
    // Emptied before the cancel goes out, so held_ no longer lists these notes while the touches
    // are handled.
    held_.clear();
    if (!lifted.empty()) eng::TouchInput::instance().touchesCancelled(lifted);
}

int MidiFingers::keyFor(int note, int channel) const {
    std::vector<SoundPitch> pitches;
    // Built anew on each call because the sounds can change; the order is kept, so a pitch's index
    // is its key's index.
    for (const std::string& sound : *keySounds_)
        pitches.push_back(soundPitch(sound));
    return midi_key_map::keyFor(pitches, note, channel);
}

void MidiFingers::play(const eng::MidiNote& note) {
    const int id = fingerId(note.channel, note.note);
    auto held = std::find_if(held_.begin(), held_.end(), [id](const auto& h) { return h.first == id; });
    if (!note.on) {
        if (held == held_.end()) return;
        // Copied before the erase, which invalidates the iterator.
        eng::Vec2 at = held->second;
        held_.erase(held);
        eng::TouchInput::instance().touchesEnded({{id, at}});
        return;
    }
    if (held != held_.end()) return; // a second note-on without its note-off: still one finger
    const int key = keyFor(note.note, note.channel);
    // A note without a key is not recorded, so its note-off finds nothing and returns early.
    if (key < 0 || size_t(key) >= keySprites_->size()) return;
    std::vector<eng::Node*> rivals(keySprites_->begin(), keySprites_->end());
    eng::Vec2 at = KeyboardFingers::touchPoint(keySprites_->at(size_t(key)), rivals);
    held_.emplace_back(id, at);
    // The volume must be in place before the touch goes out, and is cleared right after it.
    finger_volume::set(id, volumeOf(note.velocity));
    eng::TouchInput::instance().touchesBegan({{id, at}});
    finger_volume::clear(id);
}
