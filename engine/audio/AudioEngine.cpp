#include "engine/audio/AudioEngine.h"

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundCache.h"
#include "engine/audio/Voices.h"
#include "engine/audio/null/NullAudioDevice.h"

namespace eng {

using audio::Mixer;

namespace {

class Player;
Player& player();
audio::SoundCache& currentCache();

// The device the mix goes to (the null device until a real one is given, and again when it
// fails), the recording of the mix, and the cache and voices behind them.
class Player final : public audio::AudioSource {
public:
    Player() { installHeadless(); }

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
        voices_.flush();
        size_t at = out ? out->size() : 0;
        std::vector<float>& buffer = out ? *out : scratch_;
        buffer.resize(at + size_t(frames) * 2);
        headless_->pull(buffer.data() + at, frames);
        voices_.drainEvents();
        return true;
    }

    audio::Pcm load(const std::string& path) { return cache_.load(path); }
    LoadJob preloadJob(const std::string& path) { return cache_.preloadJob(path, &currentCache); }
    audio::SoundCache& cache() { return cache_; }
    audio::Voices& voices() { return voices_; }

    int64_t framesMixed() const { return mixer_.framesRendered(); }
    int period() const { return device_ ? device_->periodFrames() : 0; }

    bool startRecording(const std::string& path, std::string* error) {
        return recorder_.start(path, AudioEngine::kOutputRate, device_ && device_->isRealTime(), error);
    }
    audio::RecordingResult stopRecording() { return recorder_.stop(); }

    void setResolver(AudioEngine::PathResolver r) { cache_.setResolver(std::move(r)); }
    const std::string& lastError() const { return lastError_; }

private:
    // Declared before the device, so the mixer and recorder are destroyed after it.
    Mixer mixer_{AudioEngine::kOutputRate};
    audio::MixRecorder recorder_;
    std::unique_ptr<audio::AudioDevice> device_;
    audio::NullAudioDevice* headless_ = nullptr;
    std::vector<float> scratch_;

    std::string lastError_;
    audio::SoundCache cache_{lastError_};
    audio::Voices voices_{mixer_, cache_, lastError_};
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

audio::SoundCache& currentCache() {
    return player().cache();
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
    player().cache().uncache(path);
}
void AudioEngine::uncacheAll() {
    player().cache().uncacheAll();
}
int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
    return player().voices().play(path, loop, volume);
}
void AudioEngine::stop(int id) {
    player().voices().stop(id);
}
void AudioEngine::stopAll() {
    player().voices().stopAll();
}
void AudioEngine::pause(int id) {
    player().voices().pause(id);
}
void AudioEngine::resume(int id) {
    player().voices().resume(id);
}
void AudioEngine::pauseAll() {
    player().voices().pauseAll();
}
void AudioEngine::resumeAll() {
    player().voices().resumeAll();
}
AudioState AudioEngine::getState(int id) {
    return player().voices().state(id);
}
int AudioEngine::getVoiceCount() {
    return player().voices().voiceCount();
}
void AudioEngine::setVolume(int id, float volume) {
    player().voices().setVolume(id, volume);
}
float AudioEngine::getVolume(int id) {
    return player().voices().volume(id);
}
bool AudioEngine::setCurrentTime(int id, float seconds) {
    return player().voices().seek(id, seconds);
}
float AudioEngine::getCurrentTime(int id) {
    return player().voices().position(id);
}
float AudioEngine::getDuration(int id) {
    return player().voices().duration(id);
}
float AudioEngine::getDurationOfFile(const std::string& path) {
    return player().voices().fileDuration(path);
}
bool AudioEngine::setMaxAudioInstance(int count) {
    return player().voices().setMaxInstances(count);
}
int AudioEngine::getMaxAudioInstance() {
    return player().voices().maxInstances();
}
void AudioEngine::end() {
    instance().reset();
}
bool AudioEngine::renderHeadless(int frames, std::vector<float>* out) {
    return player().renderHeadless(frames, out);
}
bool AudioEngine::startRecording(const std::string& path, std::string* error) {
    return player().startRecording(path, error);
}
audio::RecordingResult AudioEngine::stopRecording() {
    return player().stopRecording();
}
int64_t AudioEngine::firstOutputFrame(int id) {
    return player().voices().firstOutputFrame(id);
}
int64_t AudioEngine::outputFramesMixed() {
    return player().framesMixed();
}
int AudioEngine::devicePeriodFrames() {
    return player().period();
}
std::string AudioEngine::lastError() {
    return player().lastError();
}

} // namespace eng
