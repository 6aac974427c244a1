/*
 * Keeps the main thread's view of all sounds and steers a mixer that runs wherever the output
 * device asks for samples. Calls on the engine go to one lazily made player, which decodes files
 * into a cache, gives each voice a mixer slot and posts commands; events come back when a slot is
 * done. A voice can leave the books before its slot does, since a stopped sound still fades, so
 * slots hold their own reference to the samples. Generation counters tell whether the mixer has
 * caught up with the latest Play or Seek.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/Mixer.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/null/NullAudioDevice.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <unordered_map>

namespace eng {

using audio::Mixer;
using audio::MixerCommand;
using audio::MixerEvent;
using audio::SoundData;

namespace {

using Pcm = std::shared_ptr<const SoundData>;

class Player;
// Declared ahead of the class because the commit step made in preloadJob() calls it.
Player& player();

// The main thread's record of a sound that is playing or paused. It is erased as soon as the sound
// is told to stop, while its slot stays taken until the mixer's end event.
struct Voice {
    int slot = 0;
    Pcm pcm;
    AudioState state = AudioState::Playing;
    float volume = 1.0f;
    uint64_t order = 0;        // start order, for choosing the oldest voice
    double pendingFrame = 0.0; // where the mixer will be once it has applied our last Play/Seek
    // Raised by Play and by Seek. When the mixer reports the same number for the slot, its
    // position is current; until then pendingFrame stands in.
    uint32_t generation = 0;
    uint32_t playGeneration = 0; // the slot's generation of this voice's Play command
};

class Player final : public audio::AudioSource {
public:
    Player() {
        freeSlots_.reserve(Mixer::kMaxSlots);
        // Filled from the highest slot down, so that pop_back() hands out slot 0 first.
        for (int s = Mixer::kMaxSlots - 1; s >= 0; --s)
            freeSlots_.push_back(uint16_t(s));
        installHeadless();
    }

    ~Player() override {
        // Both steps come before the members are destroyed: the recording is completed, then the
        // device stops calling render() on this object.
        recorder_.stop();
        closeDevice();
    }

    // Runs on the device's thread, or inside pull() when headless. The recorder gets the buffer
    // after mixing, so the file holds what the device was given.
    void render(float* out, int frames) override {
        mixer_.render(out, frames);
        recorder_.push(out, frames);
    }

    // ---- device ----

    void closeDevice() {
        if (!device_) return;
        // Stopping first ends the calls to render(), so nothing is mixing while the device closes.
        // headless_ points at the same object and must be cleared with it.
        device_->stop();
        device_->close();
        device_.reset();
        headless_ = nullptr;
    }

    void installHeadless() {
        auto null = std::make_unique<audio::NullAudioDevice>();
        null->open(AudioEngine::kOutputRate, AudioEngine::kDefaultPeriodFrames, this, nullptr);
        null->start();
        // A plain pointer to the object that device_ owns from the next line on; it gives access
        // to pull(), which the general interface lacks.
        headless_ = null.get();
        device_ = std::move(null);
    }

    bool useDevice(std::unique_ptr<audio::AudioDevice> device, int periodFrames, std::string* error) {
        // The recorder chooses between direct writing and its writer thread when it starts, so a
        // recording cannot carry on over to a device of the other kind.
        if (recorder_.isRecording()) recorder_.stop();
        closeDevice();
        std::string why;
        if (!device || !device->open(AudioEngine::kOutputRate, periodFrames, this, &why)) {
            lastError_ = device ? why : "no audio device given";
            if (error) *error = lastError_;
            installHeadless();
            return false;
        }
        // Sounds are decoded to the output rate and mixed without interpolation, so a device at
        // 44100 Hz would play them slow and low. Such a device is given up for the headless one.
        if (device->sampleRate() != AudioEngine::kOutputRate) {
            lastError_ = "audio device did not accept 48 kHz";
            if (error) *error = lastError_;
            device->close();
            installHeadless();
            return false;
        }
        // A null device passed in by the caller can be pulled as well; for other kinds this is
        // null and renderHeadless() returns false.
        headless_ = dynamic_cast<audio::NullAudioDevice*>(device.get());
        device_ = std::move(device);
        device_->start();
        return true;
    }

    bool renderHeadless(int frames, std::vector<float>* out) {
        if (!headless_ || frames < 0) return false;
        // Commands that had to wait get another chance before the pull, so that they can take
        // effect in this block. Events are drained after it, so voices that ended in the block are
        // gone on return.
        flush();
        // Samples are appended: with 100 floats already in *out and 256 frames asked for, it grows
        // to 612 and the mix is written from index 100.
        size_t at = out ? out->size() : 0;
        std::vector<float>& buffer = out ? *out : scratch_;
        buffer.resize(at + size_t(frames) * 2);
        headless_->pull(buffer.data() + at, frames);
        drainEvents();
        return true;
    }

    // ---- cache ----

    std::string resolve(const std::string& path) const { return resolver_ ? resolver_(path) : path; }

    // Returns the cached samples or decodes them on the calling thread. Null means failure, with
    // the reason in lastError_. The key is the resolved path, so two names for one file share an
    // entry.
    Pcm load(const std::string& path) {
        std::string full = resolve(path);
        if (full.empty()) {
            lastError_ = "sound not found: " + path;
            return nullptr;
        }
        auto it = cache_.find(full);
        if (it != cache_.end()) return it->second;
        Pcm sound;
        std::string why;
        bool ok = decode(full, sound, why);
        return addDecoded(full, std::move(sound), ok, why);
    }

    // Any thread: touches nothing of the player.
    static bool decode(const std::string& full, Pcm& out, std::string& why) {
        // Converted to the output rate here, once, so the mixer never has to interpolate; kept as
        // 16-bit samples.
        auto sound = std::make_shared<SoundData>();
        if (!audio::decodeOggSound(full, AudioEngine::kOutputRate, *sound, &why)) return false;
        out = std::move(sound);
        return true;
    }

    // Splits load() in two: the first function decodes into a shared result and may run on another
    // thread, the second puts that result in the cache and belongs on the main thread. The job is
    // empty when the sound is not found or is cached already.
    LoadJob preloadJob(const std::string& path) {
        std::string full = resolve(path);
        if (full.empty()) {
            lastError_ = "sound not found: " + path;
            return {};
        }
        if (cache_.count(full)) return {};
        struct Decoding {
            Pcm sound;
            bool ok = false;
            std::string why;
        };
        auto d = std::make_shared<Decoding>();
        // The commit finds the player again: it may have been ended and made anew meanwhile.
        return {[d, full] { d->ok = decode(full, d->sound, d->why); },
                [d, full] { player().addDecoded(full, std::move(d->sound), d->ok, d->why); }};
    }

    Pcm addDecoded(const std::string& full, Pcm sound, bool ok, const std::string& why) {
        if (!ok) {
            lastError_ = why;
            std::fprintf(stderr, "audio: %s\n", why.c_str());
            return nullptr;
        }
        // emplace() keeps an existing entry. If the file was loaded while a job was decoding it,
        // the earlier copy stays and the new one is dropped.
        auto [it, inserted] = cache_.emplace(full, std::move(sound));
        return it->second;
    }

    // Drops the cache's reference only; voices and slots have their own, so samples in use stay in
    // memory.
    void uncache(const std::string& path) { cache_.erase(resolve(path)); }
    void uncacheAll() { cache_.clear(); }

    // ---- voices ----

    int play(const std::string& path, bool loop, float volume) {
        // Brings back the slots of sounds that have ended, before looking for a free one.
        sync();
        Pcm pcm = load(path);
        if (!pcm) return AudioEngine::INVALID_AUDIO_ID;
        if (freeSlots_.empty()) {
            // Every slot still holds a fading voice that the mixer has not released yet (hundreds of
            // starts within a few milliseconds); the voices already playing are left alone.
            lastError_ = "too many sounds started at once";
            return AudioEngine::INVALID_AUDIO_ID;
        }
        // A loop, because the limit may have been lowered since the last start: with 32 voices and
        // a limit of 8, 25 are faded out, leaving 7 and room for this one.
        while (int(voices_.size()) >= maxInstances_)
            yieldOldest();
        int id = newId();
        Voice v;
        v.slot = freeSlots_.back();
        freeSlots_.pop_back();
        v.pcm = pcm;
        v.volume = clampVolume(volume, 1.0f);
        v.order = ++order_;
        // The count goes on across the voices that use a slot, so what the mixer still reports for
        // the previous voice does not match this one.
        v.generation = ++slotGeneration_[v.slot];
        v.playGeneration = v.generation;
        // The command carries a bare pointer, so this reference keeps the samples alive until the
        // slot's end event, even after the voice is erased or the file uncached.
        slotData_[v.slot] = pcm;
        MixerCommand c;
        c.type = MixerCommand::Type::Play;
        c.slot = uint16_t(v.slot);
        c.id = id;
        c.sound = pcm.get();
        c.volume = v.volume;
        c.loop = loop;
        c.generation = v.generation;
        send(c);
        voices_.emplace(id, std::move(v));
        return id;
    }

    void stop(int id) {
        sync();
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        command(MixerCommand::Type::Stop, id, it->second);
        voices_.erase(it); // the slot and data stay held until the mixer reports the fade is over
    }

    void stopAll() {
        sync();
        for (auto& [id, v] : voices_)
            command(MixerCommand::Type::Stop, id, v);
        voices_.clear();
    }

    void pause(int id) {
        sync();
        if (Voice* v = find(id); v && v->state == AudioState::Playing) {
            // The state changes here at once, without waiting for the mixer, so a query right
            // after the call already sees it.
            v->state = AudioState::Paused;
            command(MixerCommand::Type::Pause, id, *v);
        }
    }

    void resume(int id) {
        sync();
        if (Voice* v = find(id); v && v->state == AudioState::Paused) {
            v->state = AudioState::Playing;
            command(MixerCommand::Type::Resume, id, *v);
        }
    }

    void pauseAll() {
        sync();
        for (auto& [id, v] : voices_) {
            if (v.state != AudioState::Playing) continue;
            v.state = AudioState::Paused;
            command(MixerCommand::Type::Pause, id, v);
        }
    }

    void resumeAll() {
        sync();
        for (auto& [id, v] : voices_) {
            if (v.state != AudioState::Paused) continue;
            v.state = AudioState::Playing;
            command(MixerCommand::Type::Resume, id, v);
        }
    }

    AudioState state(int id) {
        sync();
        Voice* v = find(id);
        return v ? v->state : AudioState::Unknown;
    }

    int voiceCount() {
        sync();
        return int(voices_.size());
    }

    void setVolume(int id, float volume) {
        sync();
        Voice* v = find(id);
        if (!v) return;
        // A NaN volume leaves the present one as it is.
        v->volume = clampVolume(volume, v->volume);
        MixerCommand c = make(MixerCommand::Type::SetVolume, id, *v);
        c.volume = v->volume;
        send(c);
    }

    float volume(int id) {
        sync();
        Voice* v = find(id);
        return v ? v->volume : 0.0f;
    }

    bool seek(int id, float seconds) {
        sync();
        Voice* v = find(id);
        // Written as a negated comparison so that NaN is refused along with negative times.
        if (!v || !(seconds >= 0.0f) || double(seconds) > v->pcm->seconds()) return false;
        // For example 2.5 s in a 48000 Hz sound is frame 120000. position() answers with this
        // until the mixer reports the new generation, so the time does not jump back just after a
        // seek.
        v->pendingFrame = double(seconds) * v->pcm->sampleRate;
        v->generation = ++slotGeneration_[v->slot];
        MixerCommand c = make(MixerCommand::Type::Seek, id, *v);
        c.frame = v->pendingFrame;
        c.generation = v->generation;
        send(c);
        return true;
    }

    float position(int id) {
        sync();
        Voice* v = find(id);
        if (!v) return AudioEngine::TIME_UNKNOWN;
        double frame =
            mixer_.slotGeneration(v->slot) == v->generation ? mixer_.slotPosition(v->slot) : v->pendingFrame;
        // Limits the answer to the sound's length, so it does not exceed duration().
        return float(std::min(frame, double(v->pcm->frames())) / v->pcm->sampleRate);
    }

    float duration(int id) {
        sync();
        Voice* v = find(id);
        return v ? float(v->pcm->seconds()) : AudioEngine::TIME_UNKNOWN;
    }

    float fileDuration(const std::string& path) {
        Pcm pcm = load(path);
        return pcm ? float(pcm->seconds()) : AudioEngine::TIME_UNKNOWN;
    }

    bool setMaxInstances(int count) {
        if (count < 1 || count > AudioEngine::kMaxInstancesLimit) return false;
        // Voices above a lowered limit play on; play() trims them at the next start.
        maxInstances_ = count;
        return true;
    }
    int maxInstances() const { return maxInstances_; }

    int64_t firstOutputFrame(int id) {
        sync();
        // The difference is read as signed so that the test holds when the counter wraps. With
        // Play at generation 8, a slot still at 7 gives -1, not taken yet; a later seek to 9 gives
        // 1, which still counts as taken.
        if (Voice* v = find(id)) {
            // Until the mixer has taken this voice's Play, the slot still shows its last voice's frame.
            if (int32_t(mixer_.slotGeneration(v->slot) - v->playGeneration) < 0) return -1;
            return mixer_.slotFirstOutputFrame(v->slot);
        }
        // The voice is gone, so look among the last 64 that ended; older ones have been
        // overwritten.
        for (const auto& [doneId, frame] : finished_)
            if (doneId == id) return frame;
        return -1;
    }

    int64_t framesMixed() const { return mixer_.framesRendered(); }
    int period() const { return device_ ? device_->periodFrames() : 0; }

    bool startRecording(const std::string& path, std::string* error) {
        return recorder_.start(path, AudioEngine::kOutputRate, device_ && device_->isRealTime(), error);
    }
    audio::RecordingResult stopRecording() { return recorder_.stop(); }

    void setResolver(AudioEngine::PathResolver r) { resolver_ = std::move(r); }
    const std::string& lastError() const { return lastError_; }

private:
    static float clampVolume(float volume, float fallback) {
        // std::clamp would let NaN through to the mixer.
        if (std::isnan(volume)) return fallback;
        return std::clamp(volume, 0.0f, 1.0f);
    }

    Voice* find(int id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }

    int newId() {
        do {
            // Ids run from 1 to INT_MAX and then begin at 1 again, passing over those in use.
            nextId_ = nextId_ >= INT_MAX ? 1 : nextId_ + 1;
        } while (voices_.count(nextId_) || slotOwnedBy(nextId_));
        return nextId_;
    }

    // A stopped sound has no voice but its slot's end event will still carry the id, so the id is
    // not free yet. slotId_ keeps old values; slotData_ tells whether the slot is taken.
    bool slotOwnedBy(int id) const {
        for (int s = 0; s < Mixer::kMaxSlots; ++s)
            if (slotData_[s] && slotId_[s] == id) return true;
        return false;
    }

    MixerCommand make(MixerCommand::Type type, int id, const Voice& v) const {
        MixerCommand c;
        c.type = type;
        c.slot = uint16_t(v.slot);
        c.id = id;
        return c;
    }

    void command(MixerCommand::Type type, int id, const Voice& v) { send(make(type, id, v)); }

    // Commands keep their order: once one had to wait, later ones wait behind it.
    void send(const MixerCommand& c) {
        // Noted even if the command has to wait, since the slot belongs to this id from now on.
        if (c.type == MixerCommand::Type::Play) slotId_[c.slot] = c.id;
        if (backlog_.empty() && mixer_.post(c)) return;
        backlog_.push_back(c);
    }

    // Stops at the first command the mixer refuses; it and those behind it stay queued in order.
    void flush() {
        while (!backlog_.empty() && mixer_.post(backlog_.front()))
            backlog_.pop_front();
    }

    void drainEvents() {
        MixerEvent e;
        while (mixer_.pollEvent(e)) {
            // Released here, on the main thread, never in the callback.
            slotData_[e.slot].reset();
            freeSlots_.push_back(e.slot);
            auto it = voices_.find(e.id);
            // A sound that played to its end still has a voice here; a stopped one was erased
            // earlier. The slot must match too, so that an event from another slot cannot remove
            // the voice.
            if (it != voices_.end() && it->second.slot == e.slot) voices_.erase(it);
            finished_[finishedNext_] = {e.id, e.firstOutputFrame};
            finishedNext_ = (finishedNext_ + 1) % finished_.size();
        }
    }

    // Called at the start of the voice operations, so that they work on books that match the
    // mixer's latest events.
    void sync() {
        flush();
        drainEvents();
    }

    // The oldest voice (playing or paused) fades out; its slot is reused once the fade is done.
    void yieldOldest() {
        // Needs at least one voice. play() sees to that, as it calls this only when the count has
        // reached a limit of 1 or more.
        auto oldest = voices_.begin();
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
            if (it->second.order < oldest->second.order) oldest = it;
        command(MixerCommand::Type::Stop, oldest->first, oldest->second);
        voices_.erase(oldest);
    }

    // Declared before the device, so the mixer and recorder are destroyed after it.
    Mixer mixer_{AudioEngine::kOutputRate};
    audio::MixRecorder recorder_;
    std::unique_ptr<audio::AudioDevice> device_;
    audio::NullAudioDevice* headless_ = nullptr;
    std::vector<float> scratch_;

    AudioEngine::PathResolver resolver_;
    std::unordered_map<std::string, Pcm> cache_;
    std::unordered_map<int, Voice> voices_;
    std::array<Pcm, Mixer::kMaxSlots> slotData_{};
    std::array<int, Mixer::kMaxSlots> slotId_{};
    std::array<uint32_t, Mixer::kMaxSlots> slotGeneration_{};
    std::vector<uint16_t> freeSlots_;
    std::deque<MixerCommand> backlog_;
    // A ring of id and first output frame for ended voices. The empty entries have id 0, which
    // newId() does not give out.
    std::array<std::pair<int, int64_t>, 64> finished_{};
    size_t finishedNext_ = 0;
    int nextId_ = 0;
    uint64_t order_ = 0;
    int maxInstances_ = AudioEngine::kDefaultMaxInstances;
    std::string lastError_;
};

// Held by pointer so that end() can destroy the player and a later call can build a new one.
std::unique_ptr<Player>& instance() {
    static std::unique_ptr<Player> player;
    return player;
}

// Any call that comes through here makes the player if there is none, even a plain query.
Player& player() {
    auto& p = instance();
    if (!p) p = std::make_unique<Player>();
    return *p;
}

} // namespace

void AudioEngine::setPathResolver(PathResolver resolver) {
    player().setResolver(std::move(resolver));
}
bool AudioEngine::useDevice(std::unique_ptr<audio::AudioDevice> device, int periodFrames,
                            std::string* error) {
    return player().useDevice(std::move(device), periodFrames, error);
}
bool AudioEngine::preload(const std::string& path) {
    return player().load(path) != nullptr;
}
LoadJob AudioEngine::preloadJob(const std::string& path) {
    return player().preloadJob(path);
}
void AudioEngine::uncache(const std::string& path) {
    player().uncache(path);
}
void AudioEngine::uncacheAll() {
    player().uncacheAll();
}
int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
    return player().play(path, loop, volume);
}
void AudioEngine::stop(int id) {
    player().stop(id);
}
void AudioEngine::stopAll() {
    player().stopAll();
}
void AudioEngine::pause(int id) {
    player().pause(id);
}
void AudioEngine::resume(int id) {
    player().resume(id);
}
void AudioEngine::pauseAll() {
    player().pauseAll();
}
void AudioEngine::resumeAll() {
    player().resumeAll();
}
AudioState AudioEngine::getState(int id) {
    return player().state(id);
}
int AudioEngine::getVoiceCount() {
    return player().voiceCount();
}
void AudioEngine::setVolume(int id, float volume) {
    player().setVolume(id, volume);
}
float AudioEngine::getVolume(int id) {
    return player().volume(id);
}
bool AudioEngine::setCurrentTime(int id, float seconds) {
    return player().seek(id, seconds);
}
float AudioEngine::getCurrentTime(int id) {
    return player().position(id);
}
float AudioEngine::getDuration(int id) {
    return player().duration(id);
}
float AudioEngine::getDurationOfFile(const std::string& path) {
    return player().fileDuration(path);
}
bool AudioEngine::setMaxAudioInstance(int count) {
    return player().setMaxInstances(count);
}
int AudioEngine::getMaxAudioInstance() {
    return player().maxInstances();
}
void AudioEngine::end() {
    // Goes to the pointer itself, so ending when no player exists does not create one.
    instance().reset();
}
bool AudioEngine::renderHeadless(int frames, std::vector<float>* out) {
    return player().renderHeadless(frames, out);
}
bool AudioEngine::startRecording(const std::string& path, std::string* error) {
    // A failure is told through error alone; lastError() keeps its earlier text.
    return player().startRecording(path, error);
}
audio::RecordingResult AudioEngine::stopRecording() {
    return player().stopRecording();
}
int64_t AudioEngine::firstOutputFrame(int id) {
    return player().firstOutputFrame(id);
}
int64_t AudioEngine::outputFramesMixed() {
    // The mixer stays when the device is switched, so this count and the first output frames share
    // one time line across useDevice().
    return player().framesMixed();
}
int AudioEngine::devicePeriodFrames() {
    return player().period();
}
std::string AudioEngine::lastError() {
    // Success does not clear the text, so it has meaning only right after a failed call.
    return player().lastError();
}

} // namespace eng
