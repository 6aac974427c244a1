#pragma once
// The audio player's voices: ids, the mixer's slots they play in, and the commands that reach the
// mixer in order. Main thread only; the mixer's thread sees only its command queue.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/SoundCache.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::audio {

class Voices {
public:
    Voices(Mixer& mixer, SoundCache& cache, std::string& lastError);

    int play(const std::string& path, bool loop, float volume);
    void stop(int id);
    void stopAll();
    void pause(int id);
    void resume(int id);
    void pauseAll();
    void resumeAll();
    AudioState state(int id);
    int voiceCount();
    void setVolume(int id, float volume);
    float volume(int id);
    bool seek(int id, float seconds);
    float position(int id);
    float duration(int id);
    float fileDuration(const std::string& path);
    bool setMaxInstances(int count);
    int maxInstances() const { return maxInstances_; }
    int64_t firstOutputFrame(int id);

    // Commands that waited go to the mixer; its reports of finished voices are taken.
    void flush();
    void drainEvents();
    void sync();

private:
    struct Voice {
        int slot = 0;
        Pcm pcm;
        AudioState state = AudioState::Playing;
        float volume = 1.0f;
        uint64_t order = 0;        // start order, for choosing the oldest voice
        double pendingFrame = 0.0; // where the mixer will be once it has applied our last Play/Seek
        uint32_t generation = 0;
        uint32_t playGeneration = 0; // the slot's generation of this voice's Play command
    };

    static float clampVolume(float volume, float fallback);
    Voice* find(int id);
    int newId();
    bool slotOwnedBy(int id) const;
    MixerCommand make(MixerCommand::Type type, int id, const Voice& v) const;
    void command(MixerCommand::Type type, int id, const Voice& v) { send(make(type, id, v)); }
    // Commands keep their order: once one had to wait, later ones wait behind it.
    void send(const MixerCommand& c);
    // The oldest voice (playing or paused) fades out; its slot is reused once the fade is done.
    void yieldOldest();

    Mixer& mixer_;
    SoundCache& cache_;
    std::string& lastError_;
    std::unordered_map<int, Voice> voices_;
    std::array<Pcm, Mixer::kMaxSlots> slotData_{};
    std::array<int, Mixer::kMaxSlots> slotId_{};
    std::array<uint32_t, Mixer::kMaxSlots> slotGeneration_{};
    std::vector<uint16_t> freeSlots_;
    std::deque<MixerCommand> backlog_;
    std::array<std::pair<int, int64_t>, 64> finished_{};
    size_t finishedNext_ = 0;
    int nextId_ = 0;
    uint64_t order_ = 0;
    int maxInstances_ = AudioEngine::kDefaultMaxInstances;
};

} // namespace eng::audio
