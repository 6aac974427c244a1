// Stop, pause, resume, seek, the voice limit and unknown ids, heard through the headless mix.
#include "engine/audio/MixerVoice.h"
#include "player_fixture.h"

#include <cstdio>
#include <filesystem>
#include <set>

using eng::AudioEngine;
using eng::AudioState;
using namespace audio_fixtures;

namespace {

class ControlTest : public PlayerTest {};

// A 440 Hz sine at 0.5 moves at most 0.029 per sample; a cut-off shows up as a step near 0.5.
constexpr float kClickBound = 0.05f;
constexpr size_t kFadeEnd = eng::audio::kFadeFrames + 2;

TEST_F(ControlTest, StoppingPausingAndYieldingFadeOutWithoutAClick) {
    enum class Op { Stop, StopAll, Pause, PauseAll, Yield };
    const std::pair<Op, const char*> cases[] = {{Op::Stop, "stop"},
                                                {Op::StopAll, "stopAll"},
                                                {Op::Pause, "pause"},
                                                {Op::PauseAll, "pauseAll"},
                                                {Op::Yield, "yield"}};
    for (auto [op, name] : cases) {
        SCOPED_TRACE(name);
        SetUp();
        mix_.clear();
        int id = AudioEngine::play2d("long48.ogg");
        render(4 * kFrame + 37); // somewhere mid-wave
        ASSERT_GT(view().peak(now() - 200, now()), 0.4f);
        const size_t cut = now();
        switch (op) {
        case Op::Stop:
            AudioEngine::stop(id);
            break;
        case Op::StopAll:
            AudioEngine::stopAll();
            break;
        case Op::Pause:
            AudioEngine::pause(id);
            break;
        case Op::PauseAll:
            AudioEngine::pauseAll();
            break;
        case Op::Yield:
            AudioEngine::setMaxAudioInstance(1);
            ASSERT_GT(AudioEngine::play2d("sine48.ogg", false, 0.0f),
                      0); // silent newcomer takes the only place
            break;
        }
        bool paused = op == Op::Pause || op == Op::PauseAll;
        EXPECT_EQ(AudioEngine::getState(id), paused ? AudioState::Paused : AudioState::Unknown);
        renderSeconds(0.1);
        MixView m = view();
        EXPECT_LT(m.maxJump(cut - 100, now()), kClickBound);
        EXPECT_GT(m.peak(cut, cut + 48), 0.2f) << "fades, does not cut";
        EXPECT_LT(m.peak(cut + kFadeEnd, now()), 1e-9f) << "silent once the fade is over";
    }
}

TEST_F(ControlTest, PauseKeepsThePlaceAndResumeContinuesFromItWithoutAClick) {
    int id = AudioEngine::play2d("long48.ogg");
    renderSeconds(0.25);
    AudioEngine::pause(id);
    render(kFrame);
    float at = AudioEngine::getCurrentTime(id);
    EXPECT_NEAR(at, 0.25 + eng::audio::kFadeFrames / 48000.0, 0.002);
    renderSeconds(0.5);
    EXPECT_EQ(AudioEngine::getCurrentTime(id), at) << "time stands still while paused";
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    const size_t resumedAt = now();
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    renderSeconds(0.25);
    MixView m = view();
    EXPECT_LT(m.maxJump(resumedAt - 100, now()), kClickBound);
    EXPECT_GT(m.rms(0, resumedAt + 480, now()), 0.3);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), at + 0.25f, 0.002);
}

TEST_F(ControlTest, PauseAndResumeOnlyActOnTheMatchingState) {
    int a = AudioEngine::play2d("long48.ogg");
    int b = AudioEngine::play2d("long48.ogg");
    AudioEngine::resume(a); // playing: stays playing
    EXPECT_EQ(AudioEngine::getState(a), AudioState::Playing);
    AudioEngine::pause(b);
    AudioEngine::pause(b); // already paused: no change
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Paused);

    AudioEngine::pauseAll(); // the app goes to the background
    EXPECT_EQ(AudioEngine::getState(a), AudioState::Paused);
    renderSeconds(0.1);
    EXPECT_LT(view().peak(now() - 2400, now()), 1e-9f);
    AudioEngine::resumeAll(); // and comes back: every paused voice resumes
    EXPECT_TRUE(AudioEngine::isPlaying(a));
    EXPECT_TRUE(AudioEngine::isPlaying(b));
    renderSeconds(0.1);
    EXPECT_GT(view().peak(now() - 2400, now()), 0.4f);
}

TEST_F(ControlTest, SeekMovesThePlayPositionAndRejectsTimesOutsideTheFile) {
    int id = AudioEngine::play2d("long48.ogg");
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(id), 2.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getDurationOfFile("long48.ogg"), 2.0f);
    EXPECT_EQ(AudioEngine::getCurrentTime(id), 0.0f);
    renderSeconds(0.1);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.1, 1e-4);
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 1.5f));
    EXPECT_FLOAT_EQ(AudioEngine::getCurrentTime(id), 1.5f) << "seen at once, before the mixer runs";
    renderSeconds(0.25);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 1.75, 1e-4);
    for (float bad : {-0.1f, 2.01f, NAN}) {
        EXPECT_FALSE(AudioEngine::setCurrentTime(id, bad)) << bad;
        EXPECT_NEAR(AudioEngine::getCurrentTime(id), 1.75, 1e-4);
    }
    renderSeconds(0.3); // runs off the end
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Unknown);
}

TEST_F(ControlTest, LoopingVoiceWrapsAndKeepsSounding) {
    int id = AudioEngine::play2d("sine48.ogg", true);
    renderSeconds(1.2);
    EXPECT_TRUE(AudioEngine::isPlaying(id));
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.2, 1e-3);
    EXPECT_GT(view().rms(0, now() - 4800, now()), 0.3);
}

TEST_F(ControlTest, VoiceLimitMakesTheOldestYield) {
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 32);
    for (int bad : {0, -3, AudioEngine::kMaxInstancesLimit + 1})
        EXPECT_FALSE(AudioEngine::setMaxAudioInstance(bad));
    ASSERT_TRUE(AudioEngine::setMaxAudioInstance(3));
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 3);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(AudioEngine::play2d("long48.ogg"));
    AudioEngine::pause(ids[0]); // paused voices count and can yield too
    render(kFrame);
    ids.push_back(AudioEngine::play2d("long48.ogg"));
    ids.push_back(AudioEngine::play2d("long48.ogg"));
    const AudioState expected[] = {AudioState::Unknown, AudioState::Unknown, AudioState::Playing,
                                   AudioState::Playing, AudioState::Playing};
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(AudioEngine::getState(ids[i]), expected[i]) << i;
    EXPECT_EQ(AudioEngine::getVoiceCount(), 3);
    std::set<int> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    EXPECT_EQ(distinct.count(0) + distinct.count(-1), 0u);

    // Many more starts than slots within one frame still leave the limit in force.
    for (int i = 0; i < 2000; ++i)
        AudioEngine::play2d("sine48.ogg", false, 0.01f);
    render(kFrame);
    EXPECT_EQ(AudioEngine::getVoiceCount(), 3);
}

TEST_F(ControlTest, UnknownIdsAreHarmless) {
    int live = AudioEngine::play2d("long48.ogg", false, 0.7f);
    int gone = AudioEngine::play2d("sine48.ogg");
    AudioEngine::stop(gone);
    render(kFrame);
    for (int id : {0, -1, 123456789, gone}) {
        SCOPED_TRACE(id);
        AudioEngine::stop(id);
        AudioEngine::pause(id);
        AudioEngine::resume(id);
        AudioEngine::setVolume(id, 0.1f);
        EXPECT_FALSE(AudioEngine::setCurrentTime(id, 0.0f));
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Unknown);
        EXPECT_FALSE(AudioEngine::isPlaying(id));
        EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
        EXPECT_EQ(AudioEngine::getCurrentTime(id), AudioEngine::TIME_UNKNOWN);
        EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
    }
    EXPECT_EQ(AudioEngine::firstOutputFrame(123456789), -1);
    EXPECT_TRUE(AudioEngine::isPlaying(live));
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(live), 0.7f);
}

TEST_F(ControlTest, VolumeIsClampedAndChangesSmoothly) {
    int id = AudioEngine::play2d("long48.ogg", false, 2.0f);
    EXPECT_EQ(AudioEngine::getVolume(id), 1.0f);
    render(kFrame + 11);
    const size_t change = now();
    AudioEngine::setVolume(id, 0.0f);
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
    AudioEngine::setVolume(id, NAN);
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
    renderSeconds(0.05);
    MixView m = view();
    EXPECT_LT(m.maxJump(change - 10, now()), kClickBound);
    EXPECT_LT(m.peak(change + kFadeEnd, now()), 1e-9f);
    EXPECT_TRUE(AudioEngine::isPlaying(id)) << "a silent voice still plays";
}

TEST_F(ControlTest, MissingOrBrokenFilesFailCleanlyAndTheCacheServesPreloadedOnes) {
    const TempDir& dir = soundDir();
    std::filesystem::copy_file(dir.file("sine48.ogg"), dir.file("copy.ogg"),
                               std::filesystem::copy_options::overwrite_existing);
    {
        std::FILE* f = std::fopen(dir.file("broken.ogg").c_str(), "wb");
        std::fputs("not a sound", f);
        std::fclose(f);
    }
    EXPECT_EQ(AudioEngine::play2d("missing.ogg"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NE(AudioEngine::lastError(), "");
    EXPECT_FALSE(AudioEngine::preload("broken.ogg"));
    EXPECT_EQ(AudioEngine::getDurationOfFile("broken.ogg"), AudioEngine::TIME_UNKNOWN);

    ASSERT_TRUE(AudioEngine::preload("copy.ogg"));
    std::filesystem::remove(dir.file("copy.ogg"));
    int fromCache = AudioEngine::play2d("copy.ogg");
    EXPECT_GT(fromCache, 0) << "preloaded sound plays without its file";
    AudioEngine::uncache("copy.ogg");
    EXPECT_TRUE(AudioEngine::isPlaying(fromCache)) << "uncaching does not cut a playing voice";
    renderSeconds(0.6);
    EXPECT_EQ(AudioEngine::play2d("copy.ogg"), AudioEngine::INVALID_AUDIO_ID);

    AudioEngine::setPathResolver([](const std::string&) { return std::string(); });
    EXPECT_EQ(AudioEngine::play2d("sine48.ogg"), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getVoiceCount(), 0);
}

} // namespace

// A new voice often lands in the slot its finished predecessor used: until the mixer has taken
// it, it has no first output frame of its own.
TEST_F(ControlTest, FirstOutputFrameIsUnknownUntilTheVoiceIsMixed) {
    int first = AudioEngine::play2d("sine48.ogg");
    render(kFrame);
    const int64_t firstStart = AudioEngine::firstOutputFrame(first);
    ASSERT_GE(firstStart, 0);
    renderSeconds(1.0); // finished and its slot given back
    for (int i = 0; i < 3; ++i) {
        int id = AudioEngine::play2d("sine48.ogg");
        ASSERT_GT(id, 0);
        EXPECT_EQ(AudioEngine::firstOutputFrame(id), -1) << "not mixed yet";
        const size_t start = now();
        render(kFrame);
        EXPECT_EQ(AudioEngine::firstOutputFrame(id), int64_t(start));
        renderSeconds(1.0);
    }
    EXPECT_EQ(AudioEngine::firstOutputFrame(first), firstStart) << "finished voices keep theirs";
}
