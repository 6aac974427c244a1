#include "engine/audio/SoundCache.h"

#include "engine/audio/AudioEngine.h"
#include "engine/audio/OggDecoder.h"

#include <cstdio>

namespace eng::audio {

Pcm SoundCache::load(const std::string& path) {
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

bool SoundCache::decode(const std::string& full, Pcm& out, std::string& why) {
    // Converted to the output rate here, once, so the mixer never has to interpolate; kept as
    // 16-bit samples, and a byte each for the quiet end. Decoded into a buffer the thread keeps
    // for its next sound, then copied out at the final sizes: copying warm memory costs less than
    // the system zeroing a fresh page for every sample of a buffer that is then cut down.
    thread_local SoundData scratch;
    const bool ok = decodeOggSound(full, AudioEngine::kOutputRate, scratch, &why);
    if (ok) out = std::make_shared<SoundData>(withQuietTail(scratch));
    if (scratch.samples.capacity() > kKeptScratchSamples) scratch = SoundData(); // a long one
    return ok;
}

LoadJob SoundCache::preloadJob(const std::string& path, CurrentCache current) {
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
    return {[d, full] { d->ok = decode(full, d->sound, d->why); },
            [d, full, current] { current().addDecoded(full, std::move(d->sound), d->ok, d->why); }};
}

Pcm SoundCache::addDecoded(const std::string& full, Pcm sound, bool ok, const std::string& why) {
    if (!ok) {
        lastError_ = why;
        std::fprintf(stderr, "audio: %s\n", why.c_str());
        return nullptr;
    }
    auto [it, inserted] = cache_.emplace(full, std::move(sound));
    return it->second;
}

} // namespace eng::audio
