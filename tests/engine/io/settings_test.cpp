#include "engine/io/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <filesystem>

using eng::UserDefault;

namespace {

class SettingsTest : public testing::Test {
protected:
    iotest::FileUtilsStateGuard guard;
    iotest::TempDir dir;

    void SetUp() override {
        eng::FileUtils::getInstance().setWritablePath(dir.path());
        UserDefault::destroyInstance();
    }
    void TearDown() override { UserDefault::destroyInstance(); }

    // What the next start of the program would see.
    UserDefault& restart() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
};

TEST_F(SettingsTest, AFreshStoreGivesTheDefaults) {
    auto& s = UserDefault::getInstance();
    EXPECT_EQ(s.getFilePath(), dir.path() + "settings.plist");
    EXPECT_TRUE(s.getBoolForKey("soundOn", true));
    EXPECT_TRUE(s.getBoolForKey("musicOn", true));
    EXPECT_FALSE(s.getBoolForKey("soundOn", false));
    EXPECT_EQ(s.getIntegerForKey("n", 9), 9);
    EXPECT_FLOAT_EQ(s.getFloatForKey("f", 0.5f), 0.5f);
    EXPECT_EQ(s.getStringForKey("s", "dflt"), "dflt");
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(std::filesystem::exists(s.getFilePath())); // nothing changed, nothing written
}

TEST_F(SettingsTest, ValuesSurviveARestart) {
    auto& s = UserDefault::getInstance();
    s.setBoolForKey("soundOn", false);
    s.setBoolForKey("musicOn", true);
    s.setIntegerForKey("launches", -12);
    s.setFloatForKey("volume", 0.3f);
    s.setDoubleForKey("scale", 0.84507042253521125);
    s.setStringForKey("name", "Bells & <Chimes>");
    s.setStringForKey("gone", "x");
    s.deleteValueForKey("gone");
    EXPECT_FALSE(s.getBoolForKey("soundOn", true)); // visible before the flush
    ASSERT_TRUE(s.flush());

    auto& again = restart();
    EXPECT_FALSE(again.getBoolForKey("soundOn", true));
    EXPECT_TRUE(again.getBoolForKey("musicOn", false));
    EXPECT_EQ(again.getIntegerForKey("launches"), -12);
    EXPECT_FLOAT_EQ(again.getFloatForKey("volume"), 0.3f);
    EXPECT_DOUBLE_EQ(again.getDoubleForKey("scale"), 0.84507042253521125);
    EXPECT_EQ(again.getStringForKey("name"), "Bells & <Chimes>");
    EXPECT_EQ(again.getStringForKey("gone", "absent"), "absent");

    // Changes not yet flushed are written when the store goes away.
    again.setIntegerForKey("launches", 5);
    EXPECT_EQ(restart().getIntegerForKey("launches"), 5);
}

TEST_F(SettingsTest, ACorruptFileIsIgnoredWithALogLineAndThenReplaced) {
    struct Case {
        const char* what;
        std::string contents;
    };
    const Case cases[] = {
        {"garbage", "\x01\x02 not xml at all"},
        {"truncated", "<?xml version=\"1.0\"?><plist><dict><key>soundOn</key><fal"},
        {"wrong root", "<plist><array><true/></array></plist>"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefault::destroyInstance();
        std::string path = dir.write("settings.plist", c.contents);
        eng::LogCapture capture;
        auto& s = UserDefault::getInstance();
        EXPECT_TRUE(s.getBoolForKey("soundOn", true));
        auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("settings: ignoring " + path + " (", 0), 0u) << lines[0];

        s.setBoolForKey("soundOn", false);
        EXPECT_FALSE(restart().getBoolForKey("soundOn", true));
    }
}

TEST_F(SettingsTest, AFailedWriteKeepsTheChangesForTheNextFlush) {
    auto& s = UserDefault::getInstance();
    // A directory where the file belongs makes the write fail.
    std::filesystem::create_directory(s.getFilePath());
    s.setBoolForKey("soundOn", false);
    {
        eng::LogCapture quiet;
        EXPECT_FALSE(s.flush());
    }
    std::filesystem::remove(s.getFilePath());
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(restart().getBoolForKey("soundOn", true));
}

TEST_F(SettingsTest, ScalarValuesOfAnotherKindAreConverted) {
    dir.write("settings.plist", "<plist><dict>"
                                "<key>soundOn</key><integer>0</integer>"
                                "<key>count</key><string>7</string>"
                                "<key>list</key><array><true/></array>"
                                "</dict></plist>");
    auto& s = UserDefault::getInstance();
    EXPECT_FALSE(s.getBoolForKey("soundOn", true));
    EXPECT_EQ(s.getIntegerForKey("count"), 7);
    EXPECT_EQ(s.getStringForKey("count"), "7");
    EXPECT_TRUE(s.getBoolForKey("list", true)); // a list is no setting: the default stands
}

} // namespace
