#include "engine/io/FileUtils.h"

#include "engine/io/Plist.h"
#include "support/ScopedState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using eng::FileUtils;
using iotest::ScopedEnv;
using iotest::TempDir;

namespace {

class FileUtilsTest : public testing::Test {
protected:
    iotest::FileUtilsStateGuard guard;
    TempDir root;
    FileUtils& files = FileUtils::getInstance();

    void SetUp() override {
        files.setResourceRoot(root.path());
        files.setSearchPaths({});
    }
};

TEST_F(FileUtilsTest, AppendedSearchPathsComeAfterExistingOnesAndFirstMatchWins) {
    root.write("res/both.txt", "res");
    root.write("sounds_ogg/both.txt", "sounds");
    root.write("sounds_ogg/bell3.ogg", "bell");
    root.write("both.txt", "root");
    root.write("only_root.txt", "root");
    TempDir elsewhere;
    std::string absolute = elsewhere.write("far.txt", "far");

    files.addSearchPath("res");
    files.addSearchPath("sounds_ogg");
    files.addSearchPath(elsewhere.path());
    files.addSearchPath("res"); // already there: the order stays
    EXPECT_EQ(
        files.getSearchPaths(),
        (std::vector<std::string>{root.path() + "res/", root.path() + "sounds_ogg/", elsewhere.path()}));

    struct Case {
        std::string name, expected;
    };
    const Case cases[] = {
        {"both.txt", root.path() + "res/both.txt"},
        {"bell3.ogg", root.path() + "sounds_ogg/bell3.ogg"},
        {"far.txt", absolute},
        {"only_root.txt", root.path() + "only_root.txt"},
        {absolute, absolute},
        {"missing.txt", ""},
        {elsewhere.path() + "missing.txt", ""},
        {"res", ""}, // a directory is not a file
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files.isFileExist(c.name), !c.expected.empty());
    }
    EXPECT_EQ(files.getStringFromFile("both.txt"), "res");

    // Changing the paths forgets what was found before.
    files.setSearchPaths({"sounds_ogg"});
    EXPECT_EQ(files.getStringFromFile("both.txt"), "sounds");
    files.setSearchPaths({});
    EXPECT_EQ(files.getStringFromFile("both.txt"), "root");
}

TEST_F(FileUtilsTest, AFileThatAppearsLaterIsFound) {
    files.addSearchPath("res");
    EXPECT_FALSE(files.isFileExist("apps.plist"));
    root.write("res/apps.plist", "x");
    EXPECT_TRUE(files.isFileExist("apps.plist"));
}

TEST_F(FileUtilsTest, WritablePathFollowsSetterThenEnvironmentThenXdg) {
    TempDir env, xdg, home, set;
    ScopedEnv homeVar("HOME", home.path().c_str());
    {
        ScopedEnv noOverride("MT_WRITABLE_DIR", nullptr);
        ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(files.getWritablePath(), home.path() + ".local/share/music-toy/");
        EXPECT_TRUE(std::filesystem::is_directory(home.path() + ".local/share/music-toy"));
    }
    {
        ScopedEnv noOverride("MT_WRITABLE_DIR", nullptr);
        ScopedEnv relativeXdg("XDG_DATA_HOME", "relative/dir"); // not absolute: ignored
        EXPECT_EQ(files.getWritablePath(), home.path() + ".local/share/music-toy/");
    }
    {
        ScopedEnv noOverride("MT_WRITABLE_DIR", nullptr);
        ScopedEnv xdgVar("XDG_DATA_HOME", xdg.path().c_str());
        EXPECT_EQ(files.getWritablePath(), xdg.path() + "music-toy/");
    }
    ScopedEnv xdgVar("XDG_DATA_HOME", xdg.path().c_str());
    std::string fromEnv = env.path() + "nested/data";
    ScopedEnv writableVar("MT_WRITABLE_DIR", fromEnv.c_str());
    EXPECT_EQ(files.getWritablePath(), fromEnv + "/");
    EXPECT_TRUE(std::filesystem::is_directory(fromEnv));

    files.setWritablePath(set.path() + "mine");
    EXPECT_EQ(files.getWritablePath(), set.path() + "mine/");
    EXPECT_TRUE(std::filesystem::is_directory(set.path() + "mine"));
    files.setWritablePath("");
    EXPECT_EQ(files.getWritablePath(), fromEnv + "/");
}

TEST_F(FileUtilsTest, RenameAndRemoveRoundTrip) {
    std::string icon = root.write("icons/icon.png", "png");
    EXPECT_TRUE(files.isFileExist(icon));

    EXPECT_TRUE(files.renameFile(root.path() + "icons/", "icon.png", "icon_1700000000.png"));
    EXPECT_FALSE(files.isFileExist(icon));
    std::string renamed = root.path() + "icons/icon_1700000000.png";
    EXPECT_EQ(files.getStringFromFile(renamed), "png");

    std::string back = root.path() + "icon.png";
    EXPECT_TRUE(files.renameFile(renamed, back));
    EXPECT_TRUE(files.isFileExist("icon.png"));
    EXPECT_FALSE(files.renameFile(renamed, back)); // already moved away

    EXPECT_TRUE(files.removeFile(back));
    EXPECT_FALSE(files.isFileExist("icon.png")); // a remembered look-up must not survive
    EXPECT_FALSE(files.removeFile(back));
    EXPECT_FALSE(files.removeFile(root.path() + "icons")); // directories are not removed
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "icons"));
}

TEST_F(FileUtilsTest, WritesReplaceTheWholeFileAndLeaveNoTemporaryBehind) {
    std::string path = root.path() + "apps.plist";
    ASSERT_TRUE(files.writeStringToFile(std::string("old and long contents"), path));
    ASSERT_TRUE(files.writeStringToFile(std::string("new"), path));
    EXPECT_EQ(files.getStringFromFile(path), "new");
    std::vector<char> bytes{'a', '\0', 'b'};
    ASSERT_TRUE(files.writeDataToFile(bytes, path));
    EXPECT_EQ(files.getDataFromFile(path), bytes);

    // A target that cannot be replaced keeps what it had.
    std::filesystem::create_directory(root.path() + "busy");
    root.write("busy/inside", "kept");
    EXPECT_FALSE(files.writeStringToFile(std::string("x"), root.path() + "busy"));
    EXPECT_FALSE(files.writeStringToFile(std::string("x"), root.path() + "no/such/dir/file"));
    EXPECT_EQ(files.getStringFromFile(root.path() + "busy/inside"), "kept");

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root.path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"apps.plist", "busy"}));
}

// kill -9 during a write leaves the temporary file; the next start removes the old ones of our
// own pattern from the writable directory, and nothing else.
TEST_F(FileUtilsTest, StartRemovesStaleTemporariesOfOurOwnWritesOnly) {
    TempDir data;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    const char* stale[] = {"apps.plist.tmp.a1B2c3", "123.png.tmp.ZZZZZZ", "123.png.Qx9wE1"};
    const char* kept[] = {
        "apps.plist",  "123.png",          "notes.tmp.txt", "a.tmp.short", "apps.plist.tmp.ab-cd1",
        ".tmp.abcdef", "photo.tmp.abcdef/"};
    for (const char* name : stale)
        data.write(name, "half written");
    for (const char* name : kept) {
        if (std::string(name).ends_with("/"))
            std::filesystem::create_directory(data.path() + name);
        else
            data.write(name, "ours");
    }
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
        std::filesystem::last_write_time(e.path(), old);
    data.write("icon.png.tmp.Fresh1", "another copy of the toy is writing this");

    files.setWritablePath(data.path());
    EXPECT_EQ(files.getWritablePath(), data.path());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".tmp.abcdef", "123.png", "a.tmp.short", "apps.plist",
                                               "apps.plist.tmp.ab-cd1", "icon.png.tmp.Fresh1",
                                               "notes.tmp.txt", "photo.tmp.abcdef"}));
    files.setWritablePath("");
}

TEST_F(FileUtilsTest, ReadsPropertyListsThroughTheSearchPaths) {
    files.addSearchPath("res");
    root.write("res/catalogue.plist", eng::plist::write(eng::Value(eng::ValueVector{
                                          eng::Value(eng::ValueMap{{"AppID", eng::Value("1")}})})));
    root.write("res/settings.plist",
               eng::plist::write(eng::Value(eng::ValueMap{{"soundOn", eng::Value(false)}})));

    std::string error;
    auto list = files.getValueVectorFromFile("catalogue.plist", &error);
    ASSERT_EQ(list.size(), 1u) << error;
    EXPECT_EQ(list[0].asValueMap().at("AppID").asString(), "1");
    EXPECT_FALSE(files.getValueMapFromFile("settings.plist").at("soundOn").asBool());

    EXPECT_TRUE(files.getValueMapFromFile("catalogue.plist", &error).empty());
    EXPECT_EQ(error, "root is an array, not a dict");
    EXPECT_TRUE(files.getValueVectorFromFile("absent.plist", &error).empty());
    EXPECT_EQ(error, "cannot read absent.plist");
}

} // namespace

// Whole-file reads take regular files of a bounded size: a FIFO neither hangs nor is read, a
// device is refused, and a file over the bound is not read into memory.
TEST_F(FileUtilsTest, WholeFileReadsTakeOnlyRegularFilesWithinTheBound) {
    testsupport::TempDir dir("mt-read");
    const std::string fifo = dir.file("fifo.plist");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.plist"));
    const std::string big = dir.file("big.plist");
    std::filesystem::resize_file(dir.write("big.plist", ""), FileUtils::kMaxReadBytes + 1);
    const std::string fine = dir.write("fine.txt", "hello");
    auto pending = std::async(std::launch::async, [&] {
        return std::vector<std::string>{files.getStringFromFile(fifo),
                                        files.getStringFromFile(dir.file("zero.plist")),
                                        files.getStringFromFile(big), files.getStringFromFile(fine)};
    });
    if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "a read waited on the FIFO";
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    EXPECT_EQ(pending.get(), (std::vector<std::string>{"", "", "", "hello"}));
    std::string out;
    EXPECT_FALSE(FileUtils::readRegularFile(fine, 4, out)) << "over the caller's bound";
    EXPECT_TRUE(FileUtils::readRegularFile(fine, 5, out));
    EXPECT_EQ(out, "hello");
    EXPECT_TRUE(FileUtils::readRegularFileStart(fine, 4, out));
    EXPECT_EQ(out, "hell");
    EXPECT_TRUE(FileUtils::readRegularFileStart(big, 3, out)) << "the start of a file of any size";
    EXPECT_EQ(out, std::string(3, '\0'));
    EXPECT_FALSE(FileUtils::readRegularFileStart(fifo, 3, out));
}
