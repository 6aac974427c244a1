// FileUtils' reads and writes of a file's contents at a full path, apart from the look-ups that
// find it: reads bounded to a regular file's size, atomic replacement, and the temporaries a
// replacement killed midway leaves behind.
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace eng {

namespace {

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

constexpr char kTemporaryInfix[] = ".tmp.";
constexpr size_t kTemporarySuffixLength = 6; // mkstemp's XXXXXX

bool replaceAtomically(const char* data, size_t size, const std::string& fullPath) {
    if (fullPath.empty()) return false;
    std::string tmp = fullPath + kTemporaryInfix + std::string(kTemporarySuffixLength, 'X');
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        warn("cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; the file it replaces was an ordinary one.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, data, size) && ::fsync(fd) == 0;
    int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.c_str(), fullPath.c_str()) == 0) return true;
    if (ok) err = errno;
    ::unlink(tmp.c_str());
    warn("cannot write %s: %s", fullPath.c_str(), std::strerror(err));
    return false;
}

// "<name>.tmp.XXXXXX" as replaceAtomically makes it (and "<name>.png.XXXXXX", how pictures were
// saved before they went through it): what a process killed mid-write leaves behind.
bool isOurTemporaryName(const std::string& name) {
    if (name.size() <= kTemporarySuffixLength) return false;
    const size_t suffix = name.size() - kTemporarySuffixLength;
    for (size_t i = suffix; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    const std::string stem = name.substr(0, suffix);
    for (const char* infix : {kTemporaryInfix, ".png."})
        if (stem.size() > std::strlen(infix) && stem.ends_with(infix)) return true;
    return false;
}

// A regular file's bytes, up to maxBytes; a larger file is refused whole unless only its start
// is wanted.
bool readRegular(const std::string& path, size_t maxBytes, std::string& out, bool followSymlinks,
                 bool startOnly) {
    out.clear();
    // Non-blocking: opening a FIFO for reading would wait for a writer.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followSymlinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (startOnly || uint64_t(st.st_size) <= maxBytes);
    char buf[65536];
    while (ok && out.size() < maxBytes + (startOnly ? 0 : 1)) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, maxBytes + 1 - out.size()));
        if (n == 0) break;
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        out.append(buf, size_t(n));
    }
    // The file may have grown since fstat.
    if (out.size() > maxBytes) {
        ok = ok && startOnly;
        out.resize(maxBytes);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

} // namespace

bool FileUtils::readRegularFile(const std::string& path, size_t maxBytes, std::string& out,
                                bool followSymlinks) {
    return readRegular(path, maxBytes, out, followSymlinks, false);
}

bool FileUtils::readRegularFileStart(const std::string& path, size_t maxBytes, std::string& out,
                                     bool followSymlinks) {
    return readRegular(path, maxBytes, out, followSymlinks, true);
}

size_t FileUtils::removeStaleTemporaryFiles(const std::string& dir) {
    // A write in progress in another copy of the program is seconds old at most.
    const auto staleBefore = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
        if (!isOurTemporaryName(it->path().filename().string())) continue;
        if (it->last_write_time(fileError) > staleBefore || fileError) continue;
        if (fs::remove(it->path(), fileError)) ++removed;
    }
    return removed;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) {
    purgeCachedEntries();
    return replaceAtomically(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<char>& data, const std::string& fullPath) {
    purgeCachedEntries();
    return replaceAtomically(data.data(), data.size(), fullPath);
}

} // namespace eng
