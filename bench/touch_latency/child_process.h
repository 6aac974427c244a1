#pragma once
// Starting and ending the harnesses' children (an Xvfb, a JACK server, the program): each dies
// with the harness (PR_SET_PDEATHSIG), so even a harness killed outright leaves none behind.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace probe {

// Runs args[0] (looked up on PATH) with our environment plus extraEnv, its standard input
// /dev/null and its standard output and error on outFd (the caller closes its own copy).
// Returns the child's id, or -1 with the reason on our standard error.
inline pid_t spawnChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                        int outFd, const char* harness) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "%s: cannot start %s: %s\n", harness, argv[0], std::strerror(errno));
        return -1;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (outFd >= 0) {
            dup2(outFd, 1);
            dup2(outFd, 2);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        execvpe(argv[0], argv.data(), envp.data());
        std::fprintf(stderr, "%s: cannot start %s: %s\n", harness, argv[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// SIGTERM, then up to 100 looks pollMicros apart for the child to end, then SIGKILL.
inline void endChild(pid_t pid, useconds_t pollMicros) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended) usleep(pollMicros);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace probe
