// Checks the shipped instrument sounds as a player would meet them: every name present, each
// sound starting at once, never clipping, ending in silence without a click, as loud as the others
// and, for tuned instruments, on its note.
#include "engine/audio/Mixer.h"
#include "engine/audio/OggDecoder.h"
#include "tools/sounds/ChordPeak.h"
#include "tools/sounds/SoundAnalysis.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSoundDir = fs::path(MT_BINARY_DIR) / "resources" / "sounds_ogg";

struct Expected {
    std::string name;
    std::optional<int> note; // MIDI note for tuned sounds; none for drums and percussion
};

// The musical layout of every instrument, written from how each one should be tuned rather than
// read from the recipe, so a wrong recipe row shows up here.
std::vector<Expected> expectedSounds() {
    std::vector<Expected> all;
    auto add = [&](const std::string& prefix, int first, std::vector<int> notes) {
        for (size_t i = 0; i < notes.size(); ++i)
            all.push_back({prefix + std::to_string(i + 1), notes[i] + first});
    };
    auto unpitched = [&](const std::string& prefix, int count) {
        for (int i = 1; i <= count; ++i)
            all.push_back({prefix + std::to_string(i), std::nullopt});
    };
    const std::vector<int> majorOctave = {0, 2, 4, 5, 7, 9, 11, 12};
    const std::vector<int> pentatonic = {0, 2, 4, 7, 9};
    const std::vector<int> pentatonicOctave = {0, 2, 4, 7, 9, 12};
    std::vector<int> chromatic(17);
    for (int i = 0; i < 17; ++i)
        chromatic[size_t(i)] = i;

    const std::vector<int> pentatonicDown = {12, 9, 7, 4, 2, 0};

    add("xylo", 72, majorOctave);          // C5 major scale, C5 to C6
    unpitched("drum", 5);                  // high tom, snare, bass drum, floor tom, crash cymbal
    add("key", 60, chromatic);             // C4 to E5: black keys fall on indices 1, 3, 6, 8, 10, 13, 15
    add("brass", 0, {36, 67, 60, 52, 64}); // tuba C2, trumpet G4, horn C4, trombone E3, cornet E4
    unpitched("perc", 5);
    add("chime", 72, {0, 2, 4});             // three tubes, C5 pentatonic
    all.push_back({"chime4", std::nullopt}); // the triangle
    all.push_back({"chime5", 81});           // the bell, A5
    add("string", 0, {67, 55, 64, 48, 60});  // violin G4, guitar G3, harp E4, cello C3, banjo C4
    // The sax's keys rise from the bell up to the mouthpiece: key 1 is the top one.
    add("sax_1_", 72, pentatonicDown);                                 // soprano, C6 down to C5
    add("sax_2_", 60, pentatonicDown);                                 // alto, C5 down to C4
    add("sax_3_", 48, pentatonicDown);                                 // tenor, C4 down to C3
    add("bell", 84, pentatonicOctave);                                 // C6 pentatonic
    add("harf_", 0, {55, 57, 60, 62, 64, 67, 69, 72, 74, 76, 79, 81}); // G3 to A5 pentatonic
    add("guitar", 0, {40, 45, 50, 55, 59, 64});                        // open strings E2 A2 D3 G3 B3 E4
    return all;
}

struct Decoded {
    std::vector<float> mono;
    int rate = 0;
    double seconds = 0;
    uintmax_t bytes = 0;
};

std::optional<Decoded> decodeSound(const std::string& name) {
    fs::path path = kSoundDir / (name + ".ogg");
    eng::audio::PcmData pcm;
    if (!eng::audio::decodeOggFile(path.string(), pcm)) return std::nullopt;
    return Decoded{sounds::toMono(pcm.samples, pcm.channels), pcm.sampleRate, pcm.seconds(),
                   fs::file_size(path)};
}

size_t onsetOf(const std::vector<float>& x) {
    return sounds::firstAbove(x, sounds::fromDb(-40.0));
}

TEST(Sounds, ResourceFolderHoldsExactlyTheNinetyTwoNames) {
    std::set<std::string> expected, found;
    for (const Expected& e : expectedSounds())
        expected.insert(e.name + ".ogg");
    ASSERT_EQ(expected.size(), 92u);
    ASSERT_TRUE(fs::is_directory(kSoundDir)) << kSoundDir;
    for (const auto& entry : fs::directory_iterator(kSoundDir))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, expected);
}

void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.name;
}

class EachSound : public testing::TestWithParam<Expected> {};

TEST_P(EachSound, StartsAtOnceStaysUnderTheCeilingAndEndsInSilence) {
    const Expected& e = GetParam();
    std::optional<Decoded> sound = decodeSound(e.name);
    ASSERT_TRUE(sound) << e.name << " is missing or does not decode";
    const Decoded& d = *sound;
    const std::vector<float>& x = d.mono;
    // At the output's own rate, so the mixer plays it sample for sample.
    EXPECT_EQ(d.rate, 48000);

    EXPECT_LE(d.seconds, 4.0);
    EXPECT_LE(1000.0 * double(onsetOf(x)) / d.rate, 5.0) << "onset in ms";
    EXPECT_LE(sounds::toDb(sounds::peakOf(x)), -1.0) << "peak in dBFS";

    // The last 5 ms are silent, and the sound had faded before it stopped: a cut-off note would
    // still be loud just before its last audible sample.
    size_t tail = size_t(d.rate * 0.005);
    ASSERT_GT(x.size(), 4 * tail);
    double tailPeak = 0;
    for (size_t i = x.size() - tail; i < x.size(); ++i)
        tailPeak = std::max(tailPeak, double(std::fabs(x[i])));
    EXPECT_LT(tailPeak, sounds::fromDb(-80.0)) << "end is not silent";
    size_t lastAudible = x.size();
    while (lastAudible > 0 && std::fabs(x[lastAudible - 1]) < sounds::fromDb(-80.0))
        --lastAudible;
    ASSERT_GT(lastAudible, tail);
    double beforeEnd = 0;
    for (size_t i = lastAudible - tail; i < lastAudible; ++i)
        beforeEnd = std::max(beforeEnd, double(std::fabs(x[i])));
    EXPECT_LT(sounds::toDb(beforeEnd), -40.0) << "the sound stops with a click";

    if (e.note) {
        // Over the whole held part, not only the attack: a blown note's swoop or a sample whose loop
        // is tuned apart from its start would pass an attack-only check. The median of the windows
        // is the pitch heard (within 10 cents); no window strays far (vibrato, a piano's beating).
        double want = sounds::midiToHz(*e.note);
        std::vector<double> windows = sounds::heldPitches(x, d.rate, onsetOf(x), want);
        ASSERT_FALSE(windows.empty());
        EXPECT_NEAR(sounds::centsBetween(sounds::medianPitch(windows), want), 0.0, 10.0)
            << "held pitch in cents from MIDI " << *e.note;
        for (size_t w = 0; w < windows.size(); ++w)
            EXPECT_NEAR(sounds::centsBetween(windows[w], want), 0.0, 25.0) << "window " << w << " in cents";
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, EachSound, testing::ValuesIn(expectedSounds()),
                         [](const testing::TestParamInfo<Expected>& info) { return info.param.name; });

TEST(Sounds, AllFitInFourMegabytesAndMatchInLoudnessAlsoOnASmallSpeaker) {
    uintmax_t bytes = 0;
    std::vector<std::pair<double, std::string>> loudness, speaker;
    for (const Expected& e : expectedSounds()) {
        std::optional<Decoded> d = decodeSound(e.name);
        ASSERT_TRUE(d) << e.name;
        bytes += d->bytes;
        loudness.push_back({sounds::attackLoudness(d->mono, d->rate, onsetOf(d->mono)), e.name});
        speaker.push_back({sounds::speakerLoudness(d->mono, d->rate, onsetOf(d->mono)), e.name});
    }
    EXPECT_LT(bytes, 4u * 1024 * 1024);
    // Whole spectrum: within 4 dB of the median. Above 300 Hz, all a phone's speaker plays: the
    // quietest within 6 dB of the median, so a bass sound does not vanish on a tablet.
    for (auto [levels, bound] : {std::pair{&loudness, 4.0}, std::pair{&speaker, 6.0}}) {
        std::sort(levels->begin(), levels->end());
        double median = (*levels)[levels->size() / 2].first;
        for (const auto& [level, name] : *levels)
            EXPECT_NEAR(level, median, bound) << name << (levels == &speaker ? " above 300 Hz" : " loudness");
    }
}

// Plucked strings ring on: the file's closing fade (its last 300 ms with the silence) must come
// after the string has rung out, at least 30 dB under its loudest, or the child hears the note cut
// short (the guitar's low E was faded at 21.9 dB under).
TEST(Sounds, PluckedStringsHaveRungOutWhereTheirFileFadesOut) {
    std::vector<std::string> plucked = {"string2", "string3", "string5"};
    for (int i = 1; i <= 6; ++i)
        plucked.push_back("guitar" + std::to_string(i));
    for (int i = 1; i <= 12; ++i)
        plucked.push_back("harf_" + std::to_string(i));
    for (const std::string& name : plucked) {
        std::optional<Decoded> d = decodeSound(name);
        ASSERT_TRUE(d) << name;
        const std::vector<float>& x = d->mono;
        const size_t block = size_t(d->rate / 20);
        auto levelAt = [&](size_t from) {
            double sum = 0;
            for (size_t i = from; i < from + block && i < x.size(); ++i)
                sum += double(x[i]) * x[i];
            return 10 * std::log10(std::max(sum / double(block), 1e-20));
        };
        double loudest = -200;
        for (size_t i = 0; i + block < x.size(); i += block / 5)
            loudest = std::max(loudest, levelAt(i));
        ASSERT_GT(x.size(), size_t(d->rate * 0.3));
        EXPECT_LT(levelAt(x.size() - size_t(d->rate * 0.3)), loudest - 30.0)
            << name << " is faded out while ringing";
    }
}

// Four keys at once, started in the same frame (a chord from the computer keyboard), stay under
// the mixer's limiter on every screen: a three-key chord used to drive it (90 samples of the mix
// at 0.9 or more). Every choice of four keys is tried, the sax's three sets each on their own.
TEST(Sounds, FourKeysAtOnceStayUnderTheLimiterOnEveryScreen) {
    std::ifstream in(std::string(MT_SOURCE_DIR) + "/content/key-sounds.json");
    const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(table.contains("screens"));
    const double ceiling = eng::audio::kLimiterKnee * sounds::fromDb(-0.5); // a margin for decoders
    for (const auto& screen : table["screens"]) {
        const auto& keys = screen["keys"];
        for (size_t set = 0; set < keys[0]["sounds"].size(); ++set) {
            std::vector<std::vector<float>> played;
            std::vector<std::string> names;
            for (const auto& key : keys) {
                names.push_back(key["sounds"][set].get<std::string>());
                std::optional<Decoded> d = decodeSound(names.back());
                ASSERT_TRUE(d) << names.back();
                played.push_back(d->mono);
            }
            const sounds::Chord chord = sounds::loudestChord(played, 4);
            std::string which;
            for (size_t k : chord.keys)
                which += " " + names[k];
            EXPECT_LT(chord.peak, ceiling)
                << screen["scene"] << ":" << which << " peaks at " << sounds::toDb(chord.peak) << " dBFS";
        }
    }
}

// What each picture promises, measured: the figures in the comments are what the sounds measured
// before they were made to match (docs/content-sounds.md has the whole table).
TEST(Sounds, SoundLikeTheirPictures) {
    using Measure = std::function<double(const std::vector<float>&, int, size_t)>;
    const Measure ring20 = [](auto& x, int r, size_t on) { return sounds::ringSeconds(x, r, on, 20.0); };
    const Measure ring40 = [](auto& x, int r, size_t on) { return sounds::ringSeconds(x, r, on, 40.0); };
    const Measure centroid = [](auto& x, int r, size_t on) { return sounds::spectralCentroidHz(x, r, on); };
    const Measure lateCentroid = [](auto& x, int r, size_t on) {
        return sounds::spectralCentroidHz(x, r, on + size_t(r * 0.5));
    };
    const Measure rise = [](auto& x, int r, size_t on) { return sounds::riseSeconds(x, r, on, 6.0); };
    const Measure bass = [](auto& x, int r, size_t) { return sounds::energyShareBelow(x, r, 200.0); };
    // Bursts: 10 ms levels within 20 dB of the loudest that rise 6 dB over the dip before them,
    // each over once the level has fallen 6 dB under its top.
    const Measure grains = [](auto& x, int r, size_t on) {
        const std::vector<double> levels = sounds::blockPowers(x, r, on);
        const double loudest = *std::max_element(levels.begin(), levels.end());
        double dip = 0, top = 0;
        bool inBurst = false;
        int count = 0;
        for (double l : levels) {
            if (!inBurst && l >= 4 * dip && l >= loudest * 0.01) {
                ++count, inBurst = true, top = l;
            } else if (inBurst) {
                top = std::max(top, l);
                if (l < top / 4) inBurst = false, dip = l;
            } else {
                dip = std::min(dip, l);
            }
        }
        return double(count);
    };
    struct Case {
        std::vector<std::string> names;
        const char* what;
        Measure measure;
        double atLeast, atMost;
    };
    const double any = 1e9;
    std::vector<std::string> harp = {"string3"};
    for (int i = 1; i <= 12; ++i)
        harp.push_back("harf_" + std::to_string(i));
    const std::vector<Case> cases = {
        {{"chime1", "chime2", "chime3"}, "tubes ring to -20 dB, s (1.0)", ring20, 1.4, any},
        {{"chime1", "chime2", "chime3"}, "tubes' brightness, Hz (812-911)", centroid, 1200, any},
        {{"chime4", "perc3"}, "triangle rings to -40 dB, s (0.9)", ring40, 2.5, any},
        {{"chime5"}, "desk bell's brightness half a second on, Hz (985)", lateCentroid, 1800, any},
        {{"perc1"}, "maracas' grains per shake (1)", grains, 3, any},
        {harp, "harp strings' brightness, Hz (406-960)", centroid, 800, any},
        {{"string4"}, "cello reaches -6 dB, s (0.2)", rise, 0, 0.05},
        {{"drum3", "drum4"}, "share below 200 Hz (0.41, 0.54)", bass, 0, 0.4},
    };
    for (const Case& c : cases)
        for (const std::string& name : c.names) {
            std::optional<Decoded> d = decodeSound(name);
            ASSERT_TRUE(d) << name;
            const double value = c.measure(d->mono, d->rate, onsetOf(d->mono));
            EXPECT_GE(value, c.atLeast) << name << ": " << c.what;
            EXPECT_LE(value, c.atMost) << name << ": " << c.what;
        }
    // The tuba, the biggest brass, is also the loudest (its lowest note is in the tuning table).
    auto loudness = [](const std::string& name) {
        std::optional<Decoded> d = decodeSound(name);
        return d ? sounds::attackLoudness(d->mono, d->rate, onsetOf(d->mono)) : -200.0;
    };
    for (int b = 2; b <= 5; ++b)
        EXPECT_GE(loudness("brass1"), loudness("brass" + std::to_string(b)) + 1.0)
            << "tuba against brass" << b;
}

// Keys next to each other sound alike: the piano's SoundFont changes samples every few keys, and
// without care the tone jumps there (key 7 to 8 was 2170 Hz to 1517 Hz of spectral centroid).
TEST(Sounds, PianoKeysChangeToneSmoothly) {
    double previous = 0;
    for (int k = 1; k <= 17; ++k) {
        std::optional<Decoded> d = decodeSound("key" + std::to_string(k));
        ASSERT_TRUE(d);
        double centroid = sounds::spectralCentroidHz(d->mono, d->rate, onsetOf(d->mono));
        if (previous > 0) {
            EXPECT_NEAR(centroid / previous, 1.0, 0.08) << "key " << k - 1 << " to key " << k;
        }
        previous = centroid;
    }
}

// The pitch measure itself, on tones whose answer is known: the hard cases are a weak fundamental
// under strong harmonics (octave up), a dominant third partial (octave-and-a-fifth up), the
// inharmonic partials of a struck bar, and a low thump under a piano note (far down).
TEST(Sounds, PitchMeasureFindsTheFundamentalOfHardTones) {
    struct Partial {
        double ratio, amplitude;
    };
    struct Case {
        const char* what;
        double hz;
        std::vector<Partial> partials;
        double thumpHz = 0;
    };
    const std::vector<Case> cases = {
        {"weak fundamental", 65.4, {{1, 0.2}, {2, 1}, {3, 0.9}, {4, 0.6}, {5, 0.4}}},
        {"dominant third partial", 1046.5, {{1, 0.4}, {2, 0.1}, {3, 1}}},
        {"struck bar", 1046.5, {{1, 1}, {2.76, 0.9}, {5.4, 0.3}}},
        {"piano with hammer thump", 493.9, {{1, 1}, {2.002, 0.4}, {3.006, 0.5}, {4.012, 0.2}}, 101.0},
        {"plain sine", 82.41, {{1, 1}}},
    };
    const int rate = 44100;
    std::mt19937 noise(7);
    std::normal_distribution<float> hiss(0.0f, 0.002f);
    for (const Case& c : cases) {
        std::vector<float> x(size_t(rate * 0.3));
        for (size_t i = 0; i < x.size(); ++i) {
            double t = double(i) / rate, v = hiss(noise);
            for (const Partial& p : c.partials)
                v += 0.2 * p.amplitude * std::sin(2 * M_PI * c.hz * p.ratio * t);
            if (c.thumpHz > 0) v += 0.05 * std::sin(2 * M_PI * c.thumpHz * t);
            x[i] = float(v);
        }
        double hz = sounds::fundamentalHz(x, rate, 0, x.size());
        EXPECT_NEAR(hz / c.hz, 1.0, 0.002) << c.what << ": measured " << hz;
    }
}

} // namespace
