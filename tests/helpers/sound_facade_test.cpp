#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "helpers/SoundFacade.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {
class SoundFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio_fixtures::writeSineOgg(dir.file("xylo1.ogg"), {48000, 1, 0.3, 523.25, 0.5f, 0.5f}));
        FileUtils::getInstance().setWritablePath(dir.path());
        UserDefault::destroyInstance();
        AudioEngine::end();
        AudioEngine::setPathResolver([this](const std::string& name) {
            asked.push_back(name);
            return dir.file(name);
        });
        backgroundMusicSoundId = -1;
    }
    void TearDown() override {
        AudioEngine::end();
        UserDefault::destroyInstance();
    }
    void setting(const char* key, bool on) { UserDefault::getInstance().setBoolForKey(key, on); }

    audio_fixtures::TempDir dir;
    std::vector<std::string> asked;
};
} // namespace

TEST_F(SoundFacadeTest, PlaysTheNameWithTheOggExtensionWhileSoundIsOn) {
    int id = uPlayEffect("xylo1", false, 1.0f);
    EXPECT_GT(id, 0);
    EXPECT_TRUE(uIsEffectPlaying(uint32_t(id)));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "xylo1.ogg");
    EXPECT_NEAR(uGetEffectDuration(uint32_t(id)), 0.3f, 0.01f);
    uStopEffect(uint32_t(id));
    AudioEngine::renderHeadless(48000 / 10);
    EXPECT_FALSE(uIsEffectPlaying(uint32_t(id)));
    EXPECT_FALSE(uIsEffectPlaying(12345)) << "an unknown id is not playing";
}

TEST_F(SoundFacadeTest, SoundOffPlaysNothingButStillPreloadsAndIsReadAtEveryPlay) {
    setting("soundOn", false);
    EXPECT_EQ(uPlayEffect("xylo1", false, 1.0f), 0);
    EXPECT_EQ(AudioEngine::getVoiceCount(), 0);
    uPreloadEffect("xylo1");
    std::filesystem::remove(dir.file("xylo1.ogg")); // only the cache can play it now
    setting("soundOn", true);
    int id = uPlayEffect("xylo1", false, 1.0f);
    EXPECT_GT(id, 0);
}

TEST_F(SoundFacadeTest, BackgroundMusicFollowsBothSettings) {
    setting("musicOn", false);
    uPlayBackgroundMusic("xylo1", true);
    EXPECT_EQ(backgroundMusicSoundId, -1);
    uStopBackgroundMusic(); // before any music: stops -1, a no-op
    EXPECT_EQ(backgroundMusicSoundId, -1);

    setting("musicOn", true);
    setting("soundOn", false);
    uPlayBackgroundMusic("xylo1", true);
    EXPECT_EQ(backgroundMusicSoundId, 0);

    setting("soundOn", true);
    uPlayBackgroundMusic("xylo1", true);
    EXPECT_GT(backgroundMusicSoundId, 0);
    EXPECT_TRUE(uIsBackgroundMusicPlaying());
    uStopBackgroundMusic();
    EXPECT_EQ(backgroundMusicSoundId, -1);
}
