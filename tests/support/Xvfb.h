#pragma once
// An X server of a test's own (Xvfb): it picks a free display, and writes its screen's pixels to
// a file in a given folder, which ScreenFile reads, so a test sees what a user would see.
#include <array>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

class Xvfb {
public:
    Xvfb() = default;
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb() { stop(); }
    // The server goes away, as at the end of a session; its clients lose their connection.
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    // False with the reason when Xvfb is missing or does not come up.
    bool start(const std::string& fbdir, int width, int height, std::string& why) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd,    "-screen",   "0",
                                          screen, "-fbdir",     fbdir, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            why = "Xvfb is not installed";
            pid_ = -1;
            return false;
        }
        std::string display;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(fds[0]);
        if (display.empty()) {
            why = "Xvfb did not start";
            return false;
        }
        display_ = ":" + display;
        return true;
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The screen as Xvfb keeps it ("Xvfb_screen0" in its folder): an XWD file, a big-endian header,
// a colour map, then 32-bit pixels B, G, R, x.
struct ScreenFile {
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;

    uint32_t field(int i) const {
        const uint8_t* p = bytes.data() + size_t(i) * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    bool load(const std::string& path, int expectWidth, int expectHeight) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() < 100 || field(11) != 32 || int(field(4)) != expectWidth ||
            int(field(5)) != expectHeight)
            return false;
        width = expectWidth;
        height = expectHeight;
        return bytes.size() >= field(0) + size_t(field(19)) * 12 + size_t(height) * field(12);
    }
    // R, G, B of a screen pixel; black off the screen.
    std::array<int, 3> rgb(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0};
        size_t offset = field(0) + size_t(field(19)) * 12 + size_t(y) * field(12) + size_t(x) * 4;
        const uint8_t* p = bytes.data() + offset;
        return {p[2], p[1], p[0]};
    }
};

} // namespace testsupport
