// Files announced before they exist: on their way until they are written, found as FileUtils
// finds them (search paths, the density folder of pictures), and nothing at all where nothing
// was announced.
#include "engine/io/ComingFiles.h"

#include "engine/io/FileUtils.h"
#include "support/ScopedState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using eng::ComingFiles;
using eng::FileUtils;

namespace {

class ComingFilesTest : public testing::Test {
protected:
    iotest::FileUtilsStateGuard guard;
    FileUtils& files = FileUtils::getInstance();

    void SetUp() override {
        files.setSearchPaths({"res", "sounds_ogg"});
        ComingFiles::reset();
    }
    void TearDown() override {
        ComingFiles::reset();
        files.setPictureDensity(1);
    }
};

TEST_F(ComingFilesTest, AnnouncedFilesAreOnTheirWayUntilWrittenAtTheLaunchDensity) {
    struct Case {
        int density;
        const char* announced; // below the root
        const char* name;      // as the toy asks for it
        bool coming;
    };
    const Case cases[] = {
        {1, "sounds_ogg/xylo1.ogg", "xylo1.ogg", true},
        {1, "res/sprites3.plist", "sprites3.plist", true},
        {1, "res/sprites3.plist", "sprites4.plist", false}, // not announced: simply missing
        {2, "res/2x/sprites3.plist", "sprites3.plist", true},
        {1, "res/2x/sprites3.plist", "sprites3.plist", false}, // another density's twin
        {2, "sounds_ogg/xylo1.ogg", "xylo1.ogg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.announced) + " " + c.name);
        iotest::TempDir tree;
        files.setResourceRoot(tree.path());
        ComingFiles::reset();
        files.setPictureDensity(c.density);
        ComingFiles::announce({tree.path() + c.announced});
        EXPECT_EQ(ComingFiles::isComing(c.name), c.coming);
        if (!c.coming) continue;
        tree.write(c.announced, "here");
        files.purgeCachedEntries();
        EXPECT_FALSE(ComingFiles::isComing(c.name)) << "written: here now";
    }
}

TEST_F(ComingFilesTest, ListenersHearEachArrival) {
    int heard = 0;
    ComingFiles::onArrival([&] { ++heard; });
    ComingFiles::arrived();
    ComingFiles::arrived();
    EXPECT_EQ(heard, 2);
    ComingFiles::reset();
    ComingFiles::arrived();
    EXPECT_EQ(heard, 2);
}

} // namespace
