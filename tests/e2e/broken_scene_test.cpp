// An error path that throws: a broken scene file makes the JSON library throw inside the loader,
// which reports it and carries on. In the sanitizer build this is what the launcher must allow
// (with only the sanitizer runtime preloaded into java, the first C++ exception aborted the run).
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace e2e;
namespace fs = std::filesystem;

TEST(BrokenScene, IsReportedAndTheToyPlaysOn) {
    TempFolder folder("mt-e2e-broken-scene");
    // The built resources as links, with the home screen's scene file replaced by junk.
    const fs::path resources = fs::path(folder.path()) / "resources";
    const fs::path built = MT_BINARY_DIR "/resources";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(built)) {
        const fs::path to = resources / fs::relative(e.path(), built);
        if (e.is_directory())
            fs::create_directories(to);
        else
            fs::create_symlink(e.path(), to);
    }
    fs::remove(resources / "res/PlayScene.csb");
    std::ofstream(resources / "res/PlayScene.csb") << "not json";

    ProgramResult run = runProgram(MT_BINARY_DIR "/music-toy",
                                   {"--headless", "--frames", "30", "--resources", resources.string()},
                                   {{"HOME", folder.path()}, {"XDG_DATA_HOME", folder.file("data")}});
    ASSERT_TRUE(run.started) << run.startError;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("host: screen Play"), std::string::npos) << run.out;
    EXPECT_NE((run.out + run.err).find("PlayScene.csb: invalid JSON: parse error at line 1"),
              std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(run.err.find("CHECK failed"), std::string::npos) << run.err;
}
