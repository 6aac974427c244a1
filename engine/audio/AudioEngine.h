#pragma once
// The engine's id-based sound player. play2d() returns an id that the other calls take; ids are
// positive and never reused while the process lives (until they wrap after 2^31 plays), so 0 and
// -1 are never real voices and any unknown id is a harmless no-op.
//
// Main thread only. Sound is mixed on the device's thread by audio::Mixer; see docs/audio.md.
#include "engine/audio/MixRecorder.h"
#include "engine/base/LoadJob.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

namespace audio {
class AudioDevice;
}

enum class AudioState { Unknown = -1, Playing = 1, Paused = 2 };

class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;
    static constexpr int kOutputRate = 48000;
    static constexpr int kDefaultMaxInstances = 32;
    static constexpr int kMaxInstancesLimit = 256;
    static constexpr int kDefaultPeriodFrames = 256;

    using PathResolver = std::function<std::string(const std::string&)>;

    // Maps a name as passed to preload/play2d to the full path that is opened and used as the cache
    // key. Default: the name itself. An empty result means "not found".
    static void setPathResolver(PathResolver resolver);

    // Switches output to device (opened at 48 kHz with periodFrames); voices keep playing. A device
    // that fails to open is replaced by the headless one and false is returned. A recording in
    // progress is finished first. Without a call the player is headless.
    static bool useDevice(std::unique_ptr<audio::AudioDevice> device, int periodFrames = kDefaultPeriodFrames,
                          std::string* error = nullptr);

    // Decodes into the cache (synchronously); false when the file is missing or not Ogg Vorbis.
    static bool preload(const std::string& path);
    // The same in two steps, for loading many files at once (the path is resolved now).
    static LoadJob preloadJob(const std::string& path);
    // Drops cached data; voices already playing it finish normally.
    static void uncache(const std::string& path);
    static void uncacheAll();

    // Starts a voice (decoding first if not cached). Returns INVALID_AUDIO_ID when the file cannot be
    // decoded. When the voice limit is reached the oldest voice fades out to make room.
    static int play2d(const std::string& path, bool loop = false, float volume = 1.0f);

    static void stop(int id);
    static void stopAll();
    // Only a playing voice pauses; only a paused one resumes.
    static void pause(int id);
    static void resume(int id);
    static void pauseAll();
    static void resumeAll();

    static AudioState getState(int id);
    static bool isPlaying(int id) { return getState(id) == AudioState::Playing; }
    // Number of voices that are playing or paused.
    static int getVoiceCount();

    // Volume in [0, 1] (clamped); changes are smoothed over a few milliseconds. Unknown id: 0.
    static void setVolume(int id, float volume);
    static float getVolume(int id);

    // Seconds from the start of the file. setCurrentTime is false (and changes nothing) for an
    // unknown id or a time outside [0, duration].
    static bool setCurrentTime(int id, float seconds);
    static float getCurrentTime(int id);
    static float getDuration(int id);
    // Duration of a file, decoding it into the cache if needed; TIME_UNKNOWN when it cannot be read.
    static float getDurationOfFile(const std::string& path);

    // Limit of simultaneous voices, 1..kMaxInstancesLimit; false (unchanged) outside that range.
    static bool setMaxAudioInstance(int count);
    static int getMaxAudioInstance();

    // Stops everything, closes the device and empties the cache. The next call starts afresh
    // (headless, default limit, default resolver).
    static void end();

    // Headless only: mixes exactly frames frames now (appended to *out when given, interleaved
    // stereo). False when a real-time device is in use.
    static bool renderHeadless(int frames, std::vector<float>* out = nullptr);

    // Writes the exact mix to a 32-bit float stereo 48 kHz WAV file until stopRecording().
    static bool startRecording(const std::string& path, std::string* error = nullptr);
    static audio::RecordingResult stopRecording();

    // Timing: the output frame index (counted from the first frame the device ever mixed) of the
    // first frame that carried voice id; -1 while it has not been mixed yet or for an unknown id.
    // Kept for a while after the voice ends.
    static int64_t firstOutputFrame(int id);
    static int64_t outputFramesMixed();
    static int devicePeriodFrames();

    // The reason of the last failed preload/play2d/useDevice.
    static std::string lastError();
};

} // namespace eng
