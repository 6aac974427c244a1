#include "engine/platform/desktop/SingleInstance.h"

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace eng {

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kReply[] = "raised\n";
constexpr int kAnswerWaitMs = 3000; // a running toy answers between two frames

// The folder's socket: a file in it where the path fits, else an abstract socket named after
// the folder (abstract names are seen by every user, so the peer's user is checked either way).
sockaddr_un socketAddress(const std::string& folder, socklen_t& length, std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path = folder + "/instance.sock";
    if (path.size() < sizeof(address.sun_path)) {
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        return address;
    }
    path.clear();
    const std::string name = "music-toy-" + std::to_string(std::hash<std::string>{}(folder));
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

bool waitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

} // namespace

SingleInstance::~SingleInstance() {
    if (thread_.joinable()) {
        (void)!write(stopPipe_[1], "x", 1);
        thread_.join();
    }
    for (int fd : {stopPipe_[0], stopPipe_[1], listenFd_})
        if (fd >= 0) close(fd);
    if (!socketPath_.empty()) unlink(socketPath_.c_str());
    if (lockFd_ >= 0) close(lockFd_); // the lock goes with the descriptor
}

bool SingleInstance::claim(const std::string& folder) {
    if (folder.empty()) return true;
    lockFd_ = open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return true;
    if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        socklen_t length = 0;
        sockaddr_un address = socketAddress(folder, length, socketPath_);
        if (!socketPath_.empty()) unlink(socketPath_.c_str()); // left by a program that was killed
        listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ >= 0 && (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
                               ::listen(listenFd_, 4) != 0)) {
            close(listenFd_);
            listenFd_ = -1;
            socketPath_.clear();
        }
        return true;
    }
    close(lockFd_);
    lockFd_ = -1;
    return false;
}

bool SingleInstance::askToRaise(const std::string& folder) {
    std::string path;
    socklen_t length = 0;
    sockaddr_un address = socketAddress(folder, length, path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool raised = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && sameUser(fd) &&
        send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRequest - 1) &&
        waitReadable(fd, kAnswerWaitMs)) {
        char reply[sizeof kReply] = {};
        raised = recv(fd, reply, sizeof reply - 1, 0) == ssize_t(sizeof kReply - 1) &&
                 std::memcmp(reply, kReply, sizeof kReply - 1) == 0;
    }
    close(fd);
    return raised;
}

void SingleInstance::listen(std::function<void()> onRaise) {
    if (listenFd_ < 0 || thread_.joinable() || pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    onRaise_ = std::move(onRaise);
    thread_ = std::thread([this] { serve(); });
}

void SingleInstance::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        int peer = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;
        // Only the same user may ask, and only this one thing; a peer that says nothing in
        // time is dropped.
        char request[sizeof kRequest] = {};
        if (sameUser(peer) && waitReadable(peer, 1000) &&
            recv(peer, request, sizeof request - 1, 0) == ssize_t(sizeof kRequest - 1) &&
            std::memcmp(request, kRequest, sizeof kRequest - 1) == 0) {
            onRaise_();
            (void)!send(peer, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        }
        close(peer);
    }
}

} // namespace eng
