// Chords from the computer keyboard in the real program, headless through its Java launcher:
// held keys (the script's keydown/keyup lines) play the instrument as fingers would, and the
// recorded mix holds the chord's notes at their pitches.
#include "e2e/MixAnalysis.h"
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace e2e;

namespace {

struct ChordCase {
    const char* scene;
    std::vector<double> hz; // the chord's notes, low to high
    double lowHz, highHz;   // where to look for them in the spectrum
};

class KeyboardChords : public testing::TestWithParam<ChordCase> {};

// a, d and g: C, E and G on both (the piano's white keys C4 E4 G4; the xylophone's bars C5 E5 G5).
TEST_P(KeyboardChords, HeldKeysSoundTogetherAtTheirPitches) {
    const ChordCase& c = GetParam();
    TempFolder folder("mt-e2e-keys");
    std::ofstream(folder.file("chord.txt")) << "at 0.5 keydown a\nkeydown d\nkeydown g\n"
                                               "at 1.5 keyup a\nkeyup d\nkeyup g\n"
                                               "at 2 end\n";
    ProgramResult run = runProgram(MT_BINARY_DIR "/music-toy",
                                   {"--headless", "--scene", c.scene, "--script", folder.file("chord.txt"),
                                    "--audio-out", folder.file("mix.wav")},
                                   {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}});
    ASSERT_TRUE(run.started) << run.startError;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Mix mix;
    std::string error;
    ASSERT_TRUE(readMix(folder.file("mix.wav"), mix, error)) << error;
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

} // namespace
