#pragma once
// The audio player's decoded sounds, by full path: each decoded once (converted to the output
// rate, kept as 16-bit samples) and shared by every voice that plays it.
#include "engine/audio/SoundData.h"
#include "engine/base/LoadJob.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng::audio {

using Pcm = std::shared_ptr<const SoundData>;

class SoundCache {
public:
    using PathResolver = std::function<std::string(const std::string&)>;
    // The cache a background decode's commit goes to: the player's current one (it may have been
    // ended and made anew while the decode ran).
    using CurrentCache = SoundCache& (*)();

    explicit SoundCache(std::string& lastError) : lastError_(lastError) {}

    void setResolver(PathResolver r) { resolver_ = std::move(r); }
    // Null, with lastError set, when the sound is missing or cannot be decoded.
    Pcm load(const std::string& path);
    LoadJob preloadJob(const std::string& path, CurrentCache current);
    void uncache(const std::string& path) { cache_.erase(resolve(path)); }
    void uncacheAll() { cache_.clear(); }

private:
    std::string resolve(const std::string& path) const { return resolver_ ? resolver_(path) : path; }
    // Any thread: touches nothing of the cache.
    static constexpr size_t kKeptScratchSamples = size_t(1) << 20;
    static bool decode(const std::string& full, Pcm& out, std::string& why);
    Pcm addDecoded(const std::string& full, Pcm sound, bool ok, const std::string& why);

    std::string& lastError_;
    PathResolver resolver_;
    std::unordered_map<std::string, Pcm> cache_;
};

} // namespace eng::audio
