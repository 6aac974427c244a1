// What a played file sounds like in the headless mix: timing, level, length, resampling,
// recording and reproducibility.
#include "engine/audio/Mixer.h"
#include "engine/audio/OggDecoder.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/WavFile.h"
#include "player_fixture.h"
#include "tools/sounds/SoundAnalysis.h"

#include <chrono>
#include <complex>
#include <thread>

using eng::AudioEngine;
using eng::AudioState;
using namespace audio_fixtures;

namespace {

class PlaybackTest : public PlayerTest {};

struct PlaybackCase {
    const char* file;
    double seconds;
    float volume;
    float leftLevel, rightLevel; // peak levels in the file
};

TEST_F(PlaybackTest, PlayedFileAppearsAtItsTimeLevelAndLengthInTheRecording) {
    const PlaybackCase cases[] = {
        {"sine48.ogg", 0.5, 1.0f, 0.5f, 0.5f},  // mono, output rate: both sides carry it
        {"sine48.ogg", 0.5, 0.5f, 0.5f, 0.5f},  // volume scales
        {"sine44.ogg", 0.5, 1.0f, 0.5f, 0.25f}, // stereo at 44.1 kHz: resampled, sides kept apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at volume " + std::to_string(c.volume));
        SetUp();
        mix_.clear();
        const std::string wav = soundDir().file("mix.wav");
        std::string error;
        ASSERT_TRUE(AudioEngine::startRecording(wav, &error)) << error;
        render(10 * kFrame);
        const size_t start = now();
        int id = AudioEngine::play2d(c.file, false, c.volume);
        ASSERT_GT(id, 0);
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
        renderSeconds(1.0);
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Unknown) << "finished voices are forgotten";
        auto rec = AudioEngine::stopRecording();
        ASSERT_TRUE(rec.ok) << rec.error;

        eng::audio::WavData file;
        ASSERT_TRUE(eng::audio::readWavFile(wav, file, &error)) << error;
        EXPECT_EQ(file.sampleRate, 48000);
        EXPECT_EQ(file.channels, 2);
        EXPECT_EQ(file.samples, mix_) << "the recording is the exact mix";

        MixView m = view();
        EXPECT_EQ(AudioEngine::firstOutputFrame(id), int64_t(start));
        size_t onset = m.firstAbove(0.02f);
        EXPECT_GE(onset, start);
        EXPECT_LE(onset, start + 48) << "sound starts within 1 ms";
        size_t end = m.endAbove(0.02f);
        EXPECT_NEAR(double(end - start), c.seconds * 48000, 96) << "length in output frames";
        size_t mid0 = start + 4800, mid1 = start + 19200;
        EXPECT_NEAR(m.rms(0, mid0, mid1), c.leftLevel * c.volume / std::sqrt(2.0), 0.03 * c.leftLevel);
        EXPECT_NEAR(m.rms(1, mid0, mid1), c.rightLevel * c.volume / std::sqrt(2.0), 0.03 * c.rightLevel);
        EXPECT_NEAR(m.frequency(0, mid0, mid1), 440.0, 2.0) << "pitch survives resampling";
        EXPECT_LT(m.peak(0, start), 1e-9f);
        EXPECT_LT(m.peak(end + 48, now()), 1e-9f);
    }
}

TEST_F(PlaybackTest, FileAtOutputRatePassesThroughSampleExact) {
    eng::audio::PcmData pcm;
    ASSERT_TRUE(eng::audio::decodeOggFile(soundDir().file("sine48.ogg"), pcm));
    render(123);
    const size_t start = now();
    ASSERT_GT(AudioEngine::play2d("sine48.ogg", false, 0.5f), 0);
    renderSeconds(0.6);
    MixView m = view();
    // The player keeps 16-bit samples: the mix is exactly those, scaled by the volume.
    eng::audio::SoundData kept = eng::audio::toSixteenBit(pcm);
    for (size_t k = eng::audio::kOnsetFrames; k < kept.frames(); ++k) {
        const float want = float(kept.samples[k]) * eng::audio::SoundData::kScale * 0.5f;
        ASSERT_EQ(m.at(start + k, 0), want) << "frame " << k;
        ASSERT_EQ(m.at(start + k, 1), want) << "frame " << k;
        ASSERT_NEAR(want, pcm.samples[k] * 0.5f, 1.0f / 32768) << "frame " << k;
    }
}

TEST_F(PlaybackTest, HeadlessRunsAreBitIdentical) {
    auto run = [this] {
        SetUp();
        mix_.clear();
        render(kFrame);
        int a = AudioEngine::play2d("sine44.ogg", true, 0.8f);
        render(3 * kFrame + 17);
        AudioEngine::play2d("sine48.ogg");
        AudioEngine::setVolume(a, 0.3f);
        render(5 * kFrame);
        AudioEngine::pause(a);
        render(kFrame);
        AudioEngine::resume(a);
        render(20 * kFrame);
        return mix_;
    };
    std::vector<float> first = run();
    std::vector<float> second = run();
    EXPECT_EQ(first, second);
    EXPECT_GT(MixView{first}.peak(0, first.size() / 2), 0.1f);
}

TEST_F(PlaybackTest, LoudSumIsKeptInsideFullScale) {
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(AudioEngine::play2d("sine48.ogg")); // in phase: peak 4.0
    renderSeconds(0.3);
    float p = view().peak(0, now());
    EXPECT_LE(p, 1.0f);
    EXPECT_GT(p, 0.95f);
}

TEST(SoftLimit, PassesQuietSamplesAndBendsLoudOnes) {
    struct Case {
        float in, lo, hi;
    } cases[] = {{0.0f, 0.0f, 0.0f},   {0.5f, 0.5f, 0.5f},     {-0.75f, -0.75f, -0.75f}, {0.8f, 0.79f, 0.8f},
                 {1.0f, 0.92f, 0.99f}, {-4.0f, -1.0f, -0.99f}, {1e30f, 0.99f, 1.0f},     {NAN, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        float x = c.in;
        eng::audio::softLimit(&x, 1);
        EXPECT_GE(x, c.lo) << c.in;
        EXPECT_LE(x, c.hi) << c.in;
    }
}

TEST(MixRecorder, RealTimeSchemeKeepsEveryFramePushedFromAnotherThread) {
    TempDir dir;
    eng::audio::MixRecorder recorder;
    ASSERT_TRUE(recorder.start(dir.file("rt.wav"), 48000, true));
    std::vector<float> expected;
    std::thread audioThread([&] {
        std::vector<float> block(512);
        for (int b = 0; b < 200; ++b) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = float(b * 512 + int(i)) * 1e-6f;
            expected.insert(expected.end(), block.begin(), block.end());
            recorder.push(block.data(), 256);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    audioThread.join();
    auto result = recorder.stop();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.frames, 200 * 256);
    eng::audio::WavData file;
    ASSERT_TRUE(eng::audio::readWavFile(dir.file("rt.wav"), file));
    EXPECT_EQ(file.samples, expected);
}

// A 44.1 kHz tone played at 48 kHz: converting the rate by interpolation leaves an image 3.9 kHz
// above the tone (a four-tap cubic left 13.9 kHz only 26.5 dB under a 10 kHz tone, 18.9 kHz 13.8 dB
// under a 15 kHz one). The images must be below -90 dB, where a musician cannot hear them.
TEST_F(PlaybackTest, ATonePlayedAtAnotherRateLeavesNoAudibleImage) {
    for (double tone : {5000.0, 10000.0, 15000.0}) {
        SCOPED_TRACE(tone);
        std::string name = "tone" + std::to_string(int(tone)) + ".ogg";
        ASSERT_TRUE(writeSineOgg(soundDir().file(name), {44100, 1, 1.5, tone, 0.5f, 0.5f, 1.0f}));
        mix_.clear();
        ASSERT_GT(AudioEngine::play2d(name, false, 1.0f), 0);
        renderSeconds(1.5);
        // 0.25 s into the tone, 2^15 frames of the left side under a Blackman-Harris window (its
        // side lobes are under -92 dB, so the window itself adds no leakage at the image).
        const size_t n = 32768, from = 12000;
        ASSERT_GE(now(), from + n);
        std::vector<std::complex<double>> bins(n);
        for (size_t i = 0; i < n; ++i) {
            double t = 2 * M_PI * double(i) / double(n - 1);
            double w =
                0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
            bins[i] = w * mix_[2 * (from + i)];
        }
        sounds::fft(bins);
        auto strongestNear = [&](double hz, double span) {
            double m = 0;
            for (size_t k = size_t((hz - span) * n / 48000); k <= size_t((hz + span) * n / 48000); ++k)
                m = std::max(m, std::abs(bins[k]));
            return m;
        };
        double toneLevel = strongestNear(tone, 20);
        double image = strongestNear(tone + 3900, 60);
        EXPECT_LT(sounds::toDb(image / toneLevel), -90.0) << "image at " << tone + 3900 << " Hz";
        AudioEngine::stopAll();
        renderSeconds(0.05);
    }
}

} // namespace
