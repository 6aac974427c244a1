#pragma once
// One toy per settings folder: the first program holds a lock in the folder and answers on a
// local socket beside it; a second start asks it to raise its window and goes, instead of
// opening a second toy that would write the same settings and downloads.
#include <functional>
#include <string>
#include <thread>

namespace eng {

class SingleInstance {
public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Takes the folder's lock: true when no other program holds it (or the lock cannot be
    // made at all: a folder that cannot be written keeps nobody from playing).
    bool claim(const std::string& folder);
    // Asks the program holding the folder to raise its window; true when it said it did.
    static bool askToRaise(const std::string& folder);
    // From now on answers raise requests of the same user: onRaise runs on a thread of its own.
    void listen(std::function<void()> onRaise);

private:
    void serve();

    int lockFd_ = -1;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::string socketPath_; // empty for an abstract socket (nothing to remove)
    std::function<void()> onRaise_;
    std::thread thread_;
};

} // namespace eng
