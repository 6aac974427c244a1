// Chords from the computer keyboard in the real program, headless through its Java launcher:
// held keys (the script's keydown/keyup lines) play the instrument as fingers would, the recorded
// mix holds the chord's notes at their pitches, and four keys at once stay under the limiter.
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

// Holds `keys` together from 0.5 s to `upAt` on `scene`, ends at `endAt`; the recorded mix.
void playKeys(const char* scene, const std::vector<const char*>& keys, double upAt, double endAt, Mix& mix) {
    TempFolder folder("mt-e2e-keys");
    {
        std::ofstream script(folder.file("chord.txt"));
        for (const char* key : keys)
            script << "at 0.5 keydown " << key << "\n";
        for (const char* key : keys)
            script << "at " << upAt << " keyup " << key << "\n";
        script << "at " << endAt << " end\n";
    }
    ProgramResult run = runProgram(MT_BINARY_DIR "/music-toy",
                                   {"--headless", "--scene", scene, "--script", folder.file("chord.txt"),
                                    "--audio-out", folder.file("mix.wav")},
                                   {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}});
    ASSERT_TRUE(run.started) << run.startError;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string error;
    ASSERT_TRUE(readMix(folder.file("mix.wav"), mix, error)) << error;
}

struct ChordCase {
    const char* scene;
    std::vector<double> hz; // the chord's notes, low to high
    double lowHz, highHz;   // where to look for them in the spectrum
};

class KeyboardChords : public testing::TestWithParam<ChordCase> {};

// a, d and g: C, E and G on both (the piano's white keys C4 E4 G4; the xylophone's bars C5 E5 G5).
TEST_P(KeyboardChords, HeldKeysSoundTogetherAtTheirPitches) {
    const ChordCase& c = GetParam();
    Mix mix;
    ASSERT_NO_FATAL_FAILURE(playKeys(c.scene, {"a", "d", "g"}, 1.5, 2, mix));
    const std::vector<float>& mono = mix.mono;
    std::vector<double> onsets = onsetTimes(mono, mix.sampleRate);
    ASSERT_EQ(onsets.size(), 1u) << "the three keys of one frame start one chord";
    EXPECT_NEAR(onsets[0], 0.5, 0.05);
    std::vector<double> pitches =
        addedPitches(mono, mix.sampleRate, onsets[0], c.hz.size(), c.lowHz, c.highHz);
    ASSERT_EQ(pitches.size(), c.hz.size());
    std::sort(pitches.begin(), pitches.end());
    for (size_t i = 0; i < c.hz.size(); ++i)
        EXPECT_NEAR(pitches[i] / c.hz[i], 1.0, 0.03) << "heard " << pitches[i] << " Hz, wanted " << c.hz[i];
}

INSTANTIATE_TEST_SUITE_P(Instruments, KeyboardChords,
                         testing::Values(ChordCase{"Piano", {261.63, 329.63, 392.00}, 200, 450},
                                         ChordCase{"Xylo", {523.25, 659.26, 783.99}, 450, 900}),
                         [](const auto& info) { return std::string(info.param.scene); });

struct Screen {
    const char* scene;
    std::vector<const char*> keys; // four keys of the screen (docs/keyboard.md)
};

class ChordHeadroom : public testing::TestWithParam<Screen> {};

// Four keys at once on every instrument screen: the mix never reaches the mixer's limiter, whose
// bend would squash the chord (with the earlier sounds, ten of the eleven screens did).
TEST_P(ChordHeadroom, FourKeysAtOnceStayUnderTheLimiter) {
    const Screen& s = GetParam();
    Mix mix;
    ASSERT_NO_FATAL_FAILURE(playKeys(s.scene, s.keys, 1.2, 1.8, mix));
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
