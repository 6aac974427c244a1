#pragma once
// A headless player with a few generated sound files, fresh for every test.
#include "engine/audio/AudioEngine.h"
#include "support/AudioFixtures.h"
#include "test_mix.h"

#include <gtest/gtest.h>

namespace audio_fixtures {

// Generated once per test run.
inline const TempDir& soundDir() {
    static TempDir dir;
    static bool made = [] {
        bool ok = writeSineOgg(dir.file("sine48.ogg"), {48000, 1, 0.5, 440.0, 0.5f, 0.5f});
        ok = ok && writeSineOgg(dir.file("sine44.ogg"), {44100, 2, 0.5, 440.0, 0.5f, 0.25f});
        ok = ok && writeSineOgg(dir.file("long48.ogg"), {48000, 1, 2.0, 440.0, 0.5f, 0.5f});
        return ok;
    }();
    EXPECT_TRUE(made);
    return dir;
}

constexpr int kFrame = 800; // one main-loop frame at 60 fps

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::AudioEngine::end();
        const TempDir& dir = soundDir();
        eng::AudioEngine::setPathResolver([&dir](const std::string& name) { return dir.file(name); });
    }
    void TearDown() override { eng::AudioEngine::end(); }

    // Mixes frames more frames onto mix_, in main-loop-sized pulls.
    void render(size_t frames) {
        while (frames > 0) {
            int n = int(std::min<size_t>(frames, kFrame));
            ASSERT_TRUE(eng::AudioEngine::renderHeadless(n, &mix_));
            frames -= size_t(n);
        }
    }
    void renderSeconds(double seconds) { render(size_t(std::lround(seconds * 48000))); }
    size_t now() const { return mix_.size() / 2; }
    MixView view() const { return MixView{mix_}; }

    std::vector<float> mix_;
};

} // namespace audio_fixtures
