// Four keys at once on every instrument screen, from the computer keyboard in the real program:
// the recorded mix never reaches the mixer's limiter, whose bend would squash the chord.
#include "e2e/MixAnalysis.h"
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace e2e;

namespace {

struct Screen {
    const char* scene;
    std::vector<const char*> keys; // four keys of the screen (docs/keyboard.md)
};

class ChordHeadroom : public testing::TestWithParam<Screen> {};

TEST_P(ChordHeadroom, FourKeysAtOnceStayUnderTheLimiter) {
    const Screen& s = GetParam();
    TempFolder folder("mt-e2e-headroom");
    {
        std::ofstream script(folder.file("chord.txt"));
        for (const char* key : s.keys)
            script << "at 0.5 keydown " << key << "\n";
        for (const char* key : s.keys)
            script << "at 1.2 keyup " << key << "\n";
        script << "at 1.8 end\n";
    }
    ProgramResult run = runProgram(MT_BINARY_DIR "/music-toy",
                                   {"--headless", "--scene", s.scene, "--script", folder.file("chord.txt"),
                                    "--audio-out", folder.file("mix.wav")},
                                   {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}});
    ASSERT_TRUE(run.started) << run.startError;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Mix mix;
    std::string error;
    ASSERT_TRUE(readMix(folder.file("mix.wav"), mix, error)) << error;
    // The chord starts on the keys' frame (a rattle's later strikes may add starts after it).
    const std::vector<double> onsets = onsetTimes(mix.mono, mix.sampleRate);
    ASSERT_FALSE(onsets.empty());
    EXPECT_NEAR(onsets[0], 0.5, 0.05);
    // Both channels carry the same mono sounds, so the channel average is each channel.
    float peak = 0;
    for (float v : mix.mono)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f) << "the chord is heard";
    EXPECT_LT(peak, eng::audio::kLimiterKnee) << "the chord reaches the limiter";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ChordHeadroom,
    testing::Values(Screen{"Xylo", {"a", "d", "g", "k"}}, Screen{"Drums", {"space", "a", "s", "d"}},
                    Screen{"Piano", {"a", "d", "g", "k"}}, Screen{"Brass", {"a", "s", "d", "f"}},
                    Screen{"Perc", {"space", "a", "s", "d"}}, Screen{"Chimes", {"a", "s", "d", "f"}},
                    Screen{"Strings", {"a", "s", "d", "f"}}, Screen{"Bells", {"a", "s", "d", "h"}},
                    Screen{"Harp", {"a", "d", "g", "k"}}, Screen{"Guitar", {"a", "s", "d", "f"}},
                    Screen{"Sax", {"a", "s", "d", "f"}}),
    [](const auto& info) { return std::string(info.param.scene); });

} // namespace
