/*
 * Turns queued commands into voice state, then sums the listed voices into one stereo block. A
 * Play command starts a voice and puts its slot in the active list, which the render pass walks,
 * publishing positions as it goes. A finished voice leaves the list once its event is queued, and
 * the summed block is then limited.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::audio {

Mixer::Mixer(int outputRate)
    : outputRate_(outputRate), voices_(std::make_unique<MixerVoice[]>(kMaxSlots)),
      published_(std::make_unique<Published[]>(kMaxSlots)) {}

void Mixer::activate(int slot) {
    MixerVoice& v = voices_[slot];
    // A slot restarted while still listed must not be entered twice, or it would be mixed twice
    // per block.
    if (v.listed) return;
    v.listed = true;
    active_[activeCount_++] = uint16_t(slot);
}

void Mixer::apply(const MixerCommand& c) {
    if (c.slot >= kMaxSlots) return;
    MixerVoice& v = voices_[c.slot];
    Published& pub = published_[c.slot];
    if (c.type == MixerCommand::Type::Play) {
        if (!c.sound) return;
        v.start(c.id, *c.sound, outputRate_, c.loop, c.volume, c.frame);
        pub.firstOutputFrame.store(-1, std::memory_order_relaxed);
        pub.position.store(v.pos, std::memory_order_relaxed);
        // Stored last with release: a reader that acquires the new generation also sees the reset
        // position.
        pub.generation.store(c.generation, std::memory_order_release);
        activate(c.slot);
        return;
    }
    // Commands for a voice that has already ended (or a slot now reused) are dropped.
    if (v.id != c.id || v.phase == MixerVoice::Phase::Free || v.phase == MixerVoice::Phase::Finished) return;
    switch (c.type) {
    case MixerCommand::Type::Stop:
        v.stop();
        break;
    case MixerCommand::Type::Pause:
        v.pause();
        break;
    case MixerCommand::Type::Resume:
        v.resume();
        break;
    case MixerCommand::Type::SetVolume:
        v.setVolume(c.volume);
        break;
    case MixerCommand::Type::Seek:
        v.seek(c.frame);
        pub.position.store(v.pos, std::memory_order_relaxed);
        pub.generation.store(c.generation, std::memory_order_release);
        break;
    case MixerCommand::Type::Play:
        break;
    }
}

void Mixer::render(float* out, int frames) {
    // A bounded number of commands per callback: the queue's capacity.
    MixerCommand command;
    for (size_t n = commands_.capacity(); n > 0 && commands_.pop(command); --n)
        apply(command);

    std::memset(out, 0, sizeof(float) * size_t(frames) * 2);
    const int64_t blockStart = framesRendered_.load(std::memory_order_relaxed);
    for (int k = 0; k < activeCount_;) {
        int slot = active_[k];
        MixerVoice& v = voices_[slot];
        Published& pub = published_[slot];
        // Stamped with the start of the first block in which the voice is Playing; one stopped
        // before that reports -1.
        if (v.phase == MixerVoice::Phase::Playing && v.firstOutputFrame < 0) {
            v.firstOutputFrame = blockStart;
            pub.firstOutputFrame.store(blockStart, std::memory_order_release);
        }
        v.mixInto(out, frames);
        pub.position.store(v.loop ? v.pos : std::min(v.pos, double(v.frames)), std::memory_order_release);
        // If the event queue is full, the voice stays listed as Finished, adds no sound, and the
        // push is tried again next block.
        if (v.phase == MixerVoice::Phase::Finished &&
            events_.push(MixerEvent{uint16_t(slot), v.id, v.firstOutputFrame})) {
            // Only now may the main thread reuse the slot and drop the data it points at.
            v.phase = MixerVoice::Phase::Free;
            v.listed = false;
            v.data = nullptr;
            // The last entry fills the gap, so k stays put to mix it next.
            active_[k] = active_[--activeCount_];
            continue;
        }
        ++k;
    }
    if (activeCount_ > 0) softLimit(out, frames * 2); // silence needs no limiting
    framesRendered_.store(blockStart + frames, std::memory_order_release);
}

void softLimit(float* samples, int count) {
    constexpr float room = 1.0f - kLimiterKnee;
    for (int i = 0; i < count; ++i) {
        float x = samples[i];
        float a = std::fabs(x);
        if (a <= kLimiterKnee) continue;
        if (std::isnan(x)) {
            samples[i] = 0.0f;
            continue;
        }
        // The slope is 1 at the knee, so the curve joins the unchanged part smoothly: 1.0 becomes
        // 0.75 + 0.25 * tanh(1), about 0.94.
        float y = kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room);
        samples[i] = std::copysign(y, x);
    }
}

} // namespace eng::audio
