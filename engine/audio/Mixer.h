#pragma once
// The audio-thread half of the player: a fixed table of voice slots mixed into 48 kHz stereo.
// The main thread talks to it only through a lock-free command queue and reads back what it
// publishes (per-slot atomics and a queue of finished-voice events), so the callback never waits
// for the main thread and never allocates. Slot numbers are chosen by the main thread, which must
// not reuse a slot before it has received that slot's finished event.
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerVoice.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/SpscQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace eng::audio {

struct MixerCommand {
    enum class Type : uint8_t { Play, Stop, Pause, Resume, SetVolume, Seek };
    Type type = Type::Stop;
    uint16_t slot = 0;
    int id = 0;
    const SoundData* sound = nullptr; // Play: must stay alive until the slot's finished event arrives
    float volume = 1.0f;              // Play, SetVolume: 0..1
    bool loop = false;                // Play
    double frame = 0.0;               // Play (start position), Seek: in source frames
    uint32_t generation = 0;          // Play, Seek: echoed back through slotGeneration once applied
};

// A voice has ended (naturally or after its stop fade) and its slot and data may be released.
struct MixerEvent {
    uint16_t slot = 0;
    int id = 0;
    int64_t firstOutputFrame = -1;
};

class Mixer final : public AudioSource {
public:
    static constexpr int kMaxSlots = 512;
    static constexpr int kCommandCapacity = 1024;

    explicit Mixer(int outputRate = 48000);

    int outputRate() const { return outputRate_; }

    // Main thread. False when the queue is full; the caller keeps the command and retries.
    bool post(const MixerCommand& command) { return commands_.push(command); }
    // Main thread.
    bool pollEvent(MixerEvent& event) { return events_.pop(event); }

    // Any thread: what the audio thread last published for a slot.
    double slotPosition(int slot) const { return published_[slot].position.load(std::memory_order_acquire); }
    uint32_t slotGeneration(int slot) const {
        return published_[slot].generation.load(std::memory_order_acquire);
    }
    int64_t slotFirstOutputFrame(int slot) const {
        return published_[slot].firstOutputFrame.load(std::memory_order_acquire);
    }
    int64_t framesRendered() const { return framesRendered_.load(std::memory_order_acquire); }

    // Audio thread.
    void render(float* out, int frames) override;

private:
    struct Published {
        std::atomic<double> position{0.0};
        std::atomic<uint32_t> generation{0};
        std::atomic<int64_t> firstOutputFrame{-1};
    };

    void apply(const MixerCommand& command);
    void activate(int slot);

    int outputRate_;
    SpscQueue<MixerCommand> commands_{kCommandCapacity};
    SpscQueue<MixerEvent> events_{kMaxSlots * 2};
    std::unique_ptr<MixerVoice[]> voices_;
    std::unique_ptr<Published[]> published_;
    std::array<uint16_t, kMaxSlots> active_{};
    int activeCount_ = 0;
    std::atomic<int64_t> framesRendered_{0};
};

// Keeps the mix inside [-1, 1] without hard corners: samples up to kLimiterKnee pass unchanged,
// louder ones are bent smoothly (tanh) towards full scale. NaN becomes silence.
constexpr float kLimiterKnee = 0.75f;
void softLimit(float* samples, int count);

} // namespace eng::audio
