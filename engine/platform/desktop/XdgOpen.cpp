// Links on the desktop: xdg-open, started without a shell and never waited for.
#include "engine/platform/LinkLauncher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace eng {

bool launchLink(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "[url] cannot start xdg-open: %s\n", std::strerror(rc));
        return false;
    }
    // xdg-open may stay until the browser quits: reap it in the background so it never lingers
    // as a zombie and the caller never waits.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace eng
