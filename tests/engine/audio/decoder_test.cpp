// The Ogg Vorbis decoder against libvorbisfile on the same files: the same samples whether a file's
// setup is built anew or kept from the file before, in any order, on any thread; chained files.
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundData.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <fstream>
#include <thread>

using namespace audio_fixtures;
using eng::audio::PcmData;

namespace {

// The reference: vorbisfile's own reading of every link, interleaved.
PcmData readWithVorbisfile(const std::string& path) {
    PcmData out;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    out.sampleRate = int(ov_info(&vf, -1)->rate);
    out.channels = ov_info(&vf, -1)->channels;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c)
                out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return out;
}

void concatenate(const std::vector<std::string>& parts, const std::string& to) {
    std::ofstream out(to, std::ios::binary);
    for (const std::string& p : parts)
        out << std::ifstream(p, std::ios::binary).rdbuf();
}

class OggDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const TempDir& d = dir();
        // Two files encoded alike (same headers), one at another quality, one stereo at 44.1 kHz.
        ASSERT_TRUE(writeSineOgg(d.file("a.ogg"), {48000, 1, 0.7, 440.0, 0.5f, 0.5f}));
        ASSERT_TRUE(writeSineOgg(d.file("b.ogg"), {48000, 1, 1.3, 660.0, 0.3f, 0.3f, 0.6f, 2}));
        ASSERT_TRUE(writeSineOgg(d.file("q.ogg"), {48000, 1, 0.4, 550.0, 0.4f, 0.4f, 0.1f}));
        ASSERT_TRUE(writeSineOgg(d.file("s.ogg"), {44100, 2, 0.6, 330.0, 0.5f, 0.25f, 0.6f, 3}));
        concatenate({d.file("a.ogg"), d.file("b.ogg")}, d.file("chain.ogg"));
        concatenate({d.file("a.ogg"), d.file("s.ogg")}, d.file("mixed-chain.ogg"));
    }
    static const TempDir& dir() {
        static TempDir d;
        return d;
    }
    static std::string file(const char* name) { return dir().file(name); }
};

TEST_F(OggDecoderTest, GivesVorbisfilesSamplesWhetherTheSetupIsKeptOrBuiltAnew) {
    // a then b reuses a's setup, q and s need their own, the second a comes after another one.
    const char* order[] = {"a.ogg", "b.ogg", "q.ogg", "s.ogg", "a.ogg", "a.ogg", "b.ogg", "s.ogg"};
    auto decodeAll = [&] {
        for (const char* name : order) {
            SCOPED_TRACE(name);
            PcmData want = readWithVorbisfile(file(name)), got;
            ASSERT_GT(want.frames(), 0u);
            std::string error;
            ASSERT_TRUE(eng::audio::decodeOggFile(file(name), got, &error)) << error;
            EXPECT_EQ(got.sampleRate, want.sampleRate);
            EXPECT_EQ(got.channels, want.channels);
            ASSERT_EQ(got.samples, want.samples);
        }
    };
    decodeAll();
    std::thread other(decodeAll); // a thread keeps a setup of its own
    other.join();
}

TEST_F(OggDecoderTest, AChainedFileIsItsLinksOneAfterTheOther) {
    // (vorbisfile gives only the second link of this one.)
    PcmData chain, want = readWithVorbisfile(file("a.ogg"));
    const PcmData second = readWithVorbisfile(file("b.ogg"));
    want.samples.insert(want.samples.end(), second.samples.begin(), second.samples.end());
    std::string error;
    ASSERT_TRUE(eng::audio::decodeOggFile(file("chain.ogg"), chain, &error)) << error;
    EXPECT_EQ(chain.samples, want.samples);
}

TEST_F(OggDecoderTest, PlayerSoundsAreTheSamplesRoundedAtTheirRateAndResampledElsewhere) {
    PcmData pcm;
    ASSERT_TRUE(eng::audio::decodeOggFile(file("b.ogg"), pcm));
    eng::audio::SoundData direct;
    ASSERT_TRUE(eng::audio::decodeOggSound(file("b.ogg"), 48000, direct));
    EXPECT_EQ(direct.samples, eng::audio::toSixteenBit(pcm).samples);
    EXPECT_EQ(direct.sampleRate, 48000);
    EXPECT_EQ(direct.samples.capacity(), direct.samples.size()) << "sized once from the stream's length";

    eng::audio::SoundData resampled;
    ASSERT_TRUE(eng::audio::decodeOggSound(file("s.ogg"), 48000, resampled));
    EXPECT_EQ(resampled.sampleRate, 48000);
    EXPECT_EQ(resampled.channels, 2);
    EXPECT_NEAR(double(resampled.frames()), 0.6 * 48000, 2.0);
}

TEST_F(OggDecoderTest, RefusesWhatItCannotDecodeWithAReason) {
    {
        std::ofstream(file("text.ogg")) << "not a sound";
        std::ofstream(file("empty.ogg"));
        // The first page of a real file: headers, no audio, no end.
        std::ifstream whole(file("a.ogg"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream(file("cut.ogg"), std::ios::binary) << bytes.substr(0, 40);
    }
    struct Case {
        const char* name;
        const char* reason;
    } cases[] = {{"missing.ogg", "not an Ogg Vorbis file or unreadable"},
                 {"text.ogg", "not an Ogg Vorbis file or unreadable"},
                 {"empty.ogg", "not an Ogg Vorbis file or unreadable"},
                 {"cut.ogg", "not an Ogg Vorbis file or unreadable"},
                 {"mixed-chain.ogg", "chained streams of different layouts"}};
    for (const Case& c : cases) {
        PcmData pcm;
        std::string error;
        EXPECT_FALSE(eng::audio::decodeOggFile(file(c.name), pcm, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // A refused file leaves nothing behind that would spoil the next one.
    PcmData after;
    ASSERT_TRUE(eng::audio::decodeOggFile(file("a.ogg"), after));
    EXPECT_EQ(after.samples, readWithVorbisfile(file("a.ogg")).samples);
}

} // namespace

namespace {

TEST(SixteenBitSamples, RoundHalvesAwayFromZeroClampToFullScaleAndSilenceNaN) {
    const float step = 1.0f / 32768;
    const struct {
        float in;
        int16_t out;
    } cases[] = {{0.0f, 0},           {-0.0f, 0},         {0.5f * step, 1},  {-0.5f * step, -1},
                 {0.49f * step, 0},   {-0.49f * step, 0}, {2.5f * step, 3},  {-2.5f * step, -3},
                 {1.0f, 32767},       {-1.0f, -32768},    {0.99998f, 32767}, {1e30f, 32767},
                 {-INFINITY, -32768}, {INFINITY, 32767},  {NAN, 0},          {0.25f, 8192},
                 {-0.25f, -8192}};
    std::vector<float> in;
    std::vector<int16_t> want;
    for (const auto& c : cases) {
        EXPECT_EQ(eng::audio::sixteenBitSample(c.in), c.out) << c.in;
        in.push_back(c.in);
        want.push_back(c.out);
    }
    // Four at a time, then the rest one by one: the same values either way.
    std::vector<int16_t> got(in.size());
    eng::audio::sixteenBitSamples(in.data(), in.size(), got.data());
    EXPECT_EQ(got, want);
}

} // namespace
