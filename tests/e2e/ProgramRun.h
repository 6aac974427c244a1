#pragma once
// Runs a program to its end without a shell: posix_spawn with the given arguments and extra
// environment, standard output and error captured, and a time limit after which the program is
// killed (a hung run then fails its test instead of hanging the suite).
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e {

struct ProgramResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // -1 when the program did not exit on its own
    int signal = 0;    // the signal that ended it, if any
    std::string out;
    std::string err;
    std::string startError;
};

// Splits captured output into lines (no line endings).
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The promotion server of a run that names none: a closed port on loopback, so no run ever
// looks up or reaches the built-in address (the host reads it, like every -D setting).
inline const std::string kNoPromotionServer = "-Dmt.promotionBaseUrl=http://127.0.0.1:9/apps/";

// The launcher's arguments with kNoPromotionServer in front, unless they set a server.
inline std::vector<std::string> offlineArgs(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.rfind("-Dmt.promotionBaseUrl=", 0) == 0) return args;
    std::vector<std::string> out{kNoPromotionServer};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

// Sees the output so far each time more arrives, with the program's process id (to signal it).
using OutputWatch = std::function<void(pid_t, const ProgramResult&)>;

// env entries are set on top of this process's environment (same name: ours is replaced).
inline ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env = {},
                                std::chrono::seconds limit = std::chrono::seconds(300),
                                const OutputWatch& watch = {}) {
    ProgramResult result;
    // The toy's launcher gets kNoPromotionServer; other programs (test tools) their own arguments.
    const bool launcher = path.size() >= 9 && path.compare(path.size() - 9, 9, "music-toy") == 0;
    std::vector<std::string> argStore{path};
    for (const std::string& a : launcher ? offlineArgs(args) : args)
        argStore.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        if (!env.count(name)) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env)
        envStore.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) { // close-on-exec: runs started from other threads must not hold them
        result.startError = std::strerror(errno);
        return result;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        result.startError = std::strerror(errno);
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    // Only the copies on 1 and 2 stay: a daemon the program starts must not hold our pipes open.
    posix_spawn_file_actions_addclose(&actions, outPipe[1]);
    posix_spawn_file_actions_addclose(&actions, errPipe[1]);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so the time limit ends the program and anything it started.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        result.startError = std::strerror(rc);
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    result.started = true;

    auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        int ready = poll(fds, 2, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
                if (watch) watch(pid, result);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);

    // Both streams closed: the program is ending (or closed them and lives on until the limit).
    int status = 0;
    while (true) {
        pid_t done = waitpid(pid, &status, result.timedOut ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            kill(-pid, SIGKILL);
        } else if (done == 0) {
            usleep(2000);
        }
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

} // namespace e2e
