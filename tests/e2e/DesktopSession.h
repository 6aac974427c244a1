#pragma once
// The real program windowed on an X server of the test's own (Xvfb), driven through the X server
// as a user would: xdotool finds its window, presses keys and reads window properties. The
// program runs on a thread of the test until it ends or its time is up.
#include "e2e/ProgramRun.h"
#include "e2e/TempFolder.h"
#include "support/Xvfb.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2e {

inline const std::string kXdotool = "/usr/bin/xdotool";
inline const std::string kXprop = "/usr/bin/xprop";
inline const std::string kXwininfo = "/usr/bin/xwininfo";
inline const std::string kOpenbox = "/usr/bin/openbox";

class DesktopSession {
public:
    explicit DesktopSession(const std::string& folderName) : folder_(folderName) {}
    ~DesktopSession() {
        for (auto& run : runs_)
            if (run->thread.joinable()) run->thread.join();
        if (windowManagerPid_ > 0) {
            kill(windowManagerPid_, SIGTERM);
            waitpid(windowManagerPid_, nullptr, 0);
        }
    }

    // False with the reason when the X server or xdotool is missing.
    bool start(std::string& why, int width = 1600, int height = 1000) {
        for (const std::string& tool : {kXdotool, kXprop, kXwininfo})
            if (access(tool.c_str(), X_OK) != 0) {
                why = tool + " is not installed";
                return false;
            }
        return xvfb_.start(folder_.path(), width, height, why);
    }

    // A window manager (Openbox) on the server: what raises, minimises and makes a window full
    // screen on a desktop. False with the reason when it is missing.
    bool startWindowManager(std::string& why) {
        if (access(kOpenbox.c_str(), X_OK) != 0) {
            why = "openbox is not installed";
            return false;
        }
        std::string display = "DISPLAY=" + xvfb_.display(), home = "HOME=" + folder_.path();
        char* argv[] = {const_cast<char*>(kOpenbox.c_str()), const_cast<char*>("--sm-disable"), nullptr};
        char* envp[] = {display.data(), home.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&windowManagerPid_, kOpenbox.c_str(), &actions, nullptr, argv, envp);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            windowManagerPid_ = -1;
            why = "openbox did not start";
            return false;
        }
        // It owns the screen once it has set its check window on the root; a loaded machine
        // (the suite's other tests beside it) can take several seconds to get there.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (xpropRoot("_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why = "openbox did not start";
        return false;
    }

    const TempFolder& folder() const { return folder_; }

    // The environment of a run: this server, a home and data folder of the session's own, and
    // SDL's dummy sound (the machine may have no sound card).
    std::map<std::string, std::string> env() const {
        return {{"DISPLAY", xvfb_.display()},
                {"HOME", folder_.path()},
                {"XDG_DATA_HOME", folder_.file("data")},
                {"SDL_AUDIODRIVER", "dummy"}};
    }

    // Starts the program in the background; the index is for ended() and result().
    // extraEnv goes on top of env().
    size_t launch(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extraEnv = {},
                  std::chrono::seconds limit = std::chrono::seconds(120)) {
        runs_.push_back(std::make_unique<Run>());
        Run* run = runs_.back().get();
        std::map<std::string, std::string> env = this->env();
        for (const auto& [name, value] : extraEnv)
            env[name] = value;
        run->thread = std::thread([run, args, env, limit] {
            run->result = runProgram(MT_BINARY_DIR "/music-toy", args, env, limit);
            run->ended = true;
        });
        return runs_.size() - 1;
    }
    bool ended(size_t run) const { return runs_[run]->ended; }
    // Waits up to `seconds` for the run to end; true if it did.
    bool waitForEnd(size_t run, double seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!ended(run) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return ended(run);
    }
    // The run's outcome, once it has ended (waits for it).
    const ProgramResult& result(size_t run) {
        if (runs_[run]->thread.joinable()) runs_[run]->thread.join();
        return runs_[run]->result;
    }

    // One xdotool call, cut off after a few seconds: its window queries can hang while windows
    // come and go.
    ProgramResult xdo(const std::vector<std::string>& args) const {
        return runProgram(kXdotool, args, {{"DISPLAY", xvfb_.display()}}, std::chrono::seconds(5));
    }
    // xprop's lines for the properties of a window ("WM_CLASS", "_NET_WM_ICON", ...).
    std::string xprop(const std::string& window, const std::vector<std::string>& properties) const {
        std::vector<std::string> args{"-id", window};
        args.insert(args.end(), properties.begin(), properties.end());
        return runProgram(kXprop, args, {{"DISPLAY", xvfb_.display()}}, std::chrono::seconds(5)).out;
    }
    std::string xpropRoot(const std::string& property) const {
        return runProgram(kXprop, {"-root", property}, {{"DISPLAY", xvfb_.display()}},
                          std::chrono::seconds(5))
            .out;
    }
    // xwininfo's "Width", "Height", "Map State" ... of a window.
    std::string windowInfo(const std::string& window, const std::string& field) const {
        for (const std::string& line :
             linesOf(runProgram(kXwininfo, {"-id", window}, {{"DISPLAY", xvfb_.display()}},
                                std::chrono::seconds(5))
                         .out)) {
            const size_t at = line.find(field + ": ");
            if (at != std::string::npos) return line.substr(at + field.size() + 2);
        }
        return "";
    }
    // Visible windows found by xdotool's search ("--name", "^For grown-ups$"; "--class", ...).
    std::vector<std::string> search(const std::string& by, const std::string& pattern) const {
        std::vector<std::string> ids;
        for (const std::string& line : linesOf(xdo({"search", "--onlyvisible", by, pattern}).out))
            if (!line.empty()) ids.push_back(line);
        return ids;
    }
    // The first window find() gives, asking again for up to `seconds`; "" if none came.
    template <class Find> static std::string waitForFirst(double seconds, Find find) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            std::vector<std::string> ids = find();
            if (!ids.empty()) return ids.front();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return "";
    }
    std::string waitForWindowNamed(const std::string& name, double seconds) const {
        return waitForFirst(seconds, [&] { return search("--name", "^" + name + "$"); });
    }
    // Focuses the window and presses and releases each key (xdotool's names: "a", "ctrl+q").
    void press(const std::string& window, const std::vector<std::string>& keys) const {
        xdo({"windowfocus", "--sync", window});
        for (const std::string& key : keys) {
            xdo({"key", "--delay", "80", key});
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
    }

private:
    struct Run {
        ProgramResult result; // written by the run's thread before `ended`
        std::atomic<bool> ended{false};
        std::thread thread;
    };
    TempFolder folder_;
    testsupport::Xvfb xvfb_;
    pid_t windowManagerPid_ = -1;
    std::vector<std::unique_ptr<Run>> runs_;
};

} // namespace e2e
