// The real program against the sample promotion server: nginx on a free loopback port, started
// and stopped by the test through tools/serve-promotion.sh. A first launch shows the featured app
// and a full our-apps screen and caches the catalogue and icons; a launch with the server stopped
// shows the cached ones; a launch with the server back asks conditionally and nginx's access log
// shows only 304 answers without a body.
#include "e2e/ProgramRun.h"
#include "e2e/ScreenImages.h"
#include "e2e/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace e2e;

namespace {

const std::string kServe = std::string(MT_SOURCE_DIR) + "/tools/serve-promotion.sh";
const std::string kSample = std::string(MT_BINARY_DIR) + "/promotion";
// The sample catalogue's apps and the two fixed entries, each with its icon file.
const std::vector<std::string> kIconIds = {"100000001", "100000002", "100000003", "100000004",
                                           "100000005", "100000006", "100000007", "100000008",
                                           "100000009", "100000010", "000000000", "000000001"};
// 1136 x 640: where the shelf with the featured app rises, and the first our-apps icon.
constexpr PixelRect kShelf{930, 450, 1130, 640};
constexpr PixelRect kFirstIcon{120, 200, 250, 330};

int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PromotionServerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSample + "/apps/apps_android.plist"))
            GTEST_SKIP() << "no sample catalogue at " << kSample << " (not built)";
        port_ = freeLoopbackPort();
        ASSERT_GT(port_, 0);
        // The shelf rises 0.5 s after the featured icon is in place: still hidden at 0.2 s.
        // settle: the catalogue has come (or failed), then the featured icon too; the our-apps
        // screen's icons after it opened.
        std::ofstream(folder_.file("home.txt")) << "at 0.2 shot early\n"
                                                   "at 0.3 settle\n"
                                                   "at 0.4 settle\n"
                                                   "at 3.0 shot home\n"
                                                   "at 3.2 gate pass\n"
                                                   "at 3.3 down 1 px 1025 550\n"
                                                   "at 3.4 up 1 px 1025 550\n"
                                                   "at 4.2 settle\n"
                                                   "at 5.0 shot ourapps\n"
                                                   "at 5.2 down 1 px 184 265\n"
                                                   "at 5.3 up 1 px 184 265\n"
                                                   "at 5.5 end\n";
    }
    void TearDown() override { stopServer(); }

    void startServer() {
        std::filesystem::remove(state() + "/access.log");
        ProgramResult r = runProgram("/bin/bash", {kServe, "start", "--port", std::to_string(port_), "--root",
                                                   kSample, "--state", state()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        running_ = true;
    }
    void stopServer() {
        if (!running_) return;
        runProgram("/bin/bash", {kServe, "stop", "--state", state()});
        running_ = false;
    }
    std::string state() const { return folder_.path() + "nginx"; }
    std::string writable() const { return folder_.path() + "data/"; }
    std::string shot(int run, const std::string& name) const {
        return folder_.path() + "run" + std::to_string(run) + "/" + name + ".png";
    }

    // One launch of the toy, headless, pointed at the loopback server (running or not).
    void launch(int run) {
        const std::string shots = folder_.path() + "run" + std::to_string(run);
        std::filesystem::create_directories(shots);
        ProgramResult r =
            runProgram(MT_BINARY_DIR "/music-toy",
                       {"-Dmt.promotionBaseUrl=http://127.0.0.1:" + std::to_string(port_) + "/apps/",
                        "--headless", "--script", folder_.file("home.txt"), "--screenshots", shots},
                       {{"HOME", folder_.path()}, {"MT_WRITABLE_DIR", writable()}});
        ASSERT_TRUE(r.started) << r.startError;
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("host: screen OurApps"), std::string::npos) << "the featured app opened it";
        // The first app's store link, a market:// link, opens as the store's web page.
        EXPECT_NE(
            r.out.find(
                "host: open URL https://play.google.com/store/apps/details?id=org.musictoy.sample.app01"),
            std::string::npos)
            << r.out;
    }

    // The cached files, by name, with their contents and modification times.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> cached() const {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& f : std::filesystem::directory_iterator(writable()))
            files[f.path().filename().string()] = {readWhole(f.path().string()), f.last_write_time()};
        return files;
    }

    TempFolder folder_{"mt-e2e-promotion"};
    int port_ = 0;
    bool running_ = false;
};

TEST_F(PromotionServerTest, ShowsTheCatalogueCachesItAndAsksOnlyForChangesAfterwards) {
    // Before any catalogue: the same script, the shelf never rises (nothing listens yet).
    std::filesystem::create_directories(writable());
    {
        const std::string shots = folder_.path() + "run0";
        std::filesystem::create_directories(shots);
        ProgramResult r = runProgram(
            MT_BINARY_DIR "/music-toy",
            {"-Dmt.promotionBaseUrl=http://127.0.0.1:" + std::to_string(port_) + "/apps/", "--headless",
             "--script", folder_.file("home.txt"), "--screenshots", shots, "--scene", "OurApps"},
            {{"HOME", folder_.path()}, {"MT_WRITABLE_DIR", folder_.file("empty")}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    SCOPED_TRACE("first launch, server up");
    startServer();
    launch(1);
    for (const std::string& id : kIconIds)
        EXPECT_TRUE(std::filesystem::exists(writable() + id + ".png")) << id;
    EXPECT_EQ(readWhole(writable() + "apps.plist"), readWhole(kSample + "/apps/apps_android.plist"));
    Shot early1, home1, apps1, apps0;
    ASSERT_TRUE(early1.load(shot(1, "early"))) << early1.error();
    ASSERT_TRUE(home1.load(shot(1, "home"))) << home1.error();
    ASSERT_TRUE(apps1.load(shot(1, "ourapps"))) << apps1.error();
    ASSERT_TRUE(apps0.load(shot(0, "ourapps"))) << apps0.error();
    EXPECT_GT(changedShare(home1, early1, kShelf), 0.3) << "the shelf rose with the featured app";
    EXPECT_GT(changedShare(apps1, apps0, kFirstIcon), 0.3) << "the first app's icon is on the grid";

    SCOPED_TRACE("second launch, server stopped");
    stopServer();
    const auto before = cached();
    launch(2);
    Shot early2, home2, apps2;
    ASSERT_TRUE(early2.load(shot(2, "early")));
    ASSERT_TRUE(home2.load(shot(2, "home")));
    ASSERT_TRUE(apps2.load(shot(2, "ourapps")));
    EXPECT_GT(changedShare(home2, early2, kShelf), 0.3) << "the featured app shows from the cache";
    EXPECT_LT(changedShare(apps2, apps1, kFirstIcon), 0.02) << "the icons show from the cache";
    EXPECT_EQ(cached(), before) << "a failed fetch rewrites nothing";

    SCOPED_TRACE("third launch, server back");
    startServer();
    launch(3);
    EXPECT_EQ(cached(), before) << "304 answers rewrite nothing";
    const std::string log = readWhole(state() + "/access.log");
    int requests = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line); ++requests) {
        std::istringstream words(line);
        std::string method, uri, status, bytes;
        words >> method >> uri >> status >> bytes;
        EXPECT_EQ(status, "304") << line;
        EXPECT_EQ(bytes, "0") << line;
    }
    EXPECT_EQ(requests, 1 + 1 + int(kIconIds.size())) << "catalogue, featured icon, every icon of the grid\n"
                                                      << log;
}

TEST_F(PromotionServerTest, AnAddressThatIsNotAWebLinkIsIgnored) {
    TempFolder run("mt-e2e-promotion-setting");
    std::ofstream(run.file("end.txt")) << "at 0.5 end\n";
    ProgramResult r =
        runProgram(MT_BINARY_DIR "/music-toy",
                   {"-Dmt.promotionBaseUrl=file:///etc/", "--headless", "--script", run.file("end.txt")},
                   {{"HOME", run.path()}, {"MT_WRITABLE_DIR", run.path()}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("promotionBaseUrl is not an http or https address"), std::string::npos) << r.err;
}

// The script itself: a root and a state folder with spaces in their paths (the root given relative
// to the caller's folder, the state both ways), a link inside the root to a file outside it, and a
// stop that leaves nothing of the server behind.
TEST(ServePromotionScript, ServesPathsWithSpacesRefusesLinksAndStopClearsItsState) {
    if (!std::filesystem::exists(kSample + "/apps/apps_android.plist")) GTEST_SKIP() << "no sample catalogue";
    TempFolder folder("mt-e2e-serve script");
    // nginx's workers may run as another user: they must reach the root.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    const std::string root = folder.path() + "sample root", state = folder.path() + "server state";
    std::filesystem::create_directories(root);
    std::filesystem::copy(kSample + "/apps", root + "/apps", std::filesystem::copy_options::recursive);
    std::ofstream(folder.file("secret.txt")) << "outside the root";
    std::filesystem::create_symlink(folder.file("secret.txt"), root + "/apps/leak.txt");
    const int port = freeLoopbackPort();
    // Run from the folder; bash -c's own arguments carry it and the script, so no path is quoted.
    const std::string inFolder = "cd \"$0\" && exec bash \"$1\" \"${@:2}\"";
    ProgramResult r =
        runProgram("/bin/bash", {"-c", inFolder, folder.path(), kServe, "start", "--port",
                                 std::to_string(port), "--root", "sample root", "--state", state});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "http://127.0.0.1:" + std::to_string(port) + "/apps/\n");
    httplib::Client client("127.0.0.1", port);
    auto catalogue = client.Get("/apps/apps_android.plist");
    auto leak = client.Get("/apps/leak.txt");
    r = runProgram("/bin/bash", {"-c", inFolder, folder.path(), kServe, "stop", "--state", "server state"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->status, 200);
    ASSERT_TRUE(leak);
    EXPECT_NE(leak->status, 200);
    EXPECT_EQ(leak->body.find("outside the root"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(state)) << "configuration, logs and temporary folders go";
}

} // namespace
