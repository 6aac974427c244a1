#pragma once
// A JACK server of the test's own on the dummy driver (no sound card needed), under a name no
// other run uses, ended with the test (and with the test process, should it die first).
#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

class JackServer {
public:
    // Starts jackd and waits until it answers; running() tells whether it did.
    explicit JackServer(const std::string& name) : name_(name) {
        const char* jackd = "/usr/bin/jackd";
        if (access(jackd, X_OK) != 0) {
            why_ = "jackd is not installed (Debian jackd2)";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO), dup2(null, STDOUT_FILENO), dup2(null, STDERR_FILENO);
            // -r before -d: no real-time scheduling; after it: the dummy driver's sample rate.
            // Without real-time scheduling a client whose thread wakes later than one period
            // loses that period's MIDI: a long period (43 ms) keeps a busy machine from dropping
            // notes, and only MIDI goes through this server.
            execl(jackd, jackd, "-n", name.c_str(), "-r", "-d", "dummy", "-r", "48000", "-p", "2048",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) {
            why_ = "cannot start jackd";
            return;
        }
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        for (int i = 0; i < 100 && !client_; ++i) {
            client_ = jack_client_open("mt-test-probe", jack_options_t(JackNoStartServer | JackServerName),
                                       nullptr, name_.c_str());
            if (!client_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!client_) why_ = "jackd did not answer within 5 s";
    }
    ~JackServer() {
        if (client_) jack_client_close(client_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool running() const { return client_ != nullptr; }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }

    // How many ports the named port is connected to (-1: no such port).
    int connections(const std::string& port) const {
        jack_port_t* p = jack_port_by_name(client_, port.c_str());
        return p ? jack_port_connected(p) : -1;
    }

private:
    std::string name_, why_;
    pid_t pid_ = -1;
    jack_client_t* client_ = nullptr;
};

} // namespace e2e
