// Which links are opened, and how they reach the system.
#include "engine/platform/UrlOpener.h"

#include "engine/platform/LaunchOptions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("MT_URL_LOG");
        eng::LaunchOptions::current() = eng::LaunchOptions();
    }
    void TearDown() override {
        eng::setUrlOpenerForTesting({});
        ::unsetenv("MT_URL_LOG");
        eng::LaunchOptions::current() = eng::LaunchOptions();
    }
    // A stand-in xdg-open first on PATH that records its arguments in the returned file.
    fs::path installFakeOpener() {
        const fs::path fake = dir_ / "xdg-open";
        const fs::path out = dir_ / "args.txt";
        {
            std::ofstream script(fake);
            script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"$MT_FAKE_OUT.part\"\n"
                   << "mv \"$MT_FAKE_OUT.part\" \"$MT_FAKE_OUT\"\n";
        }
        fs::permissions(fake, fs::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
        ::setenv("MT_FAKE_OUT", out.c_str(), 1);
        return out;
    }
    void restorePath() { ::setenv("PATH", oldPath_.c_str(), 1); }
    std::string oldPath_;
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testsupport::TempDir tmp_{"mt-url"}; // removed after the test
    fs::path dir_{tmp_.path()};
};

TEST_F(UrlOpenerTest, OnlyWellFormedWebAndMailLinksAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"http://www.example.com/", true},
        {"https://www.youtube.com/user/example?sub_confirmation=1", true},
        {"HTTPS://Example.COM", true},
        {"HtTp://user@host.example:8080/path#frag", true},
        {"http://[::1]:8080/", true},
        {"mailto:support@example.com?subject=Hi", true},
        {"MAILTO:someone@example.com", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://ftp.example.com/file", false},
        {"intent:#Intent;action=android.intent.action.VIEW;end", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"www.example.com", false},
        {"-http://example.com", false},
        {"http:example.com", false},
        {"http://", false},
        {"http:///path-without-host", false},
        {"https://user@/nohost", false},
        {"http://[]/", false},
        {"mailto:", false},
        {" http://example.com", false},
        {"http://exa mple.com", false},
        {"http://example.com/\nfile:///etc/passwd", false},
        {std::string("http://example.com/\0x", 21), false},
    };
    std::vector<std::string> handedOn;
    eng::setUrlOpenerForTesting([&](const std::string& u) {
        handedOn.push_back(u);
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        handedOn.clear();
        EXPECT_EQ(eng::openURL(c.url), c.opened);
        EXPECT_EQ(eng::isOpenableUrl(c.url), c.opened);
        EXPECT_EQ(handedOn, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
}

TEST_F(UrlOpenerTest, OpenerResultIsPassedBack) {
    eng::setUrlOpenerForTesting([](const std::string&) { return false; });
    EXPECT_FALSE(eng::openURL("https://example.com"));
}

TEST_F(UrlOpenerTest, LogFileStandsInForTheBrowser) {
    const fs::path log = dir_ / "opened.txt";
    ::setenv("MT_URL_LOG", log.c_str(), 1);
    EXPECT_TRUE(eng::openURL("https://example.com/a"));
    EXPECT_FALSE(eng::openURL("file:///etc/passwd"));
    EXPECT_TRUE(eng::openURL("mailto:x@example.com"));
    EXPECT_EQ(readFile(log), "https://example.com/a\nmailto:x@example.com\n");

    ::setenv("MT_URL_LOG", (dir_ / "missing-dir" / "log.txt").c_str(), 1);
    EXPECT_FALSE(eng::openURL("https://example.com/b"));
}

TEST_F(UrlOpenerTest, HeadlessRunsLogTheLinkAndNeverLaunch) {
    const fs::path out = installFakeOpener();
    eng::LaunchOptions::current().headless = true;
    ::testing::internal::CaptureStderr();
    const bool web = eng::openURL("https://example.com/page");
    const bool mail = eng::openURL("mailto:someone@example.com");
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(web);
    EXPECT_TRUE(mail);
    EXPECT_NE(logged.find("not opening https://example.com/page"), std::string::npos) << logged;
    EXPECT_NE(logged.find("not opening mailto:someone@example.com"), std::string::npos) << logged;
    // Long enough for a launched stand-in to have written its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    restorePath();
    EXPECT_FALSE(fs::exists(out)) << "xdg-open was started";
}

// Our own children that have exited but were not waited for.
int zombieChildren() {
    int count = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid() && state == 'Z') count++;
    }
    if (proc) ::closedir(proc);
    return count;
}

TEST_F(UrlOpenerTest, LaunchesXdgOpenWithTheLinkAsOneArgumentAndReapsIt) {
    const fs::path out = installFakeOpener();
    // Characters a shell would act on must arrive untouched.
    const std::string url = "https://example.com/?q=1;touch${IFS}pwned&x=$(id)|`id`'\"";
    const bool opened = eng::openURL(url);
    restorePath();
    ASSERT_TRUE(opened);

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(readFile(out), "1|" + url + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));

    while (zombieChildren() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(zombieChildren(), 0) << "the finished xdg-open must be reaped";
}

} // namespace
