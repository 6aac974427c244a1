// Where FileUtils finds a name (the resource root, search paths and picture densities) and the
// writable directory; the reads and writes of contents at a full path are in FileContents.cpp.
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/io/Plist.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace eng {

namespace {

bool isAbsolute(const std::string& p) {
    return !p.empty() && p[0] == '/';
}

// An empty string stays empty; adding a slash would turn "no folder" into the filesystem root.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return withSlash(dir) + name;
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The result ends in a slash even in the fallback, so callers append names to it directly.
std::string currentDir() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("./") : withSlash(cwd.string());
}

// An empty HOME counts as unset and the user database is asked next. The result is empty when
// neither names a folder, which the caller must handle.
std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

// The first usable source wins: MT_WRITABLE_DIR, XDG_DATA_HOME, the home folder, then the current
// directory. A relative MT_WRITABLE_DIR is accepted and taken from the current directory.
std::string writableFromEnvironment() {
    if (const char* dir = std::getenv("MT_WRITABLE_DIR"); dir && *dir) {
        return isAbsolute(dir) ? std::string(dir) : currentDir() + dir;
    }
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && isAbsolute(xdg)) return join(xdg, "music-toy");
    std::string home = homeDir();
    if (!home.empty()) return join(home, ".local/share/music-toy");
    return currentDir() + "music-toy-data";
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : resourceRoot_(currentDir()) {}

void FileUtils::setResourceRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A relative folder is fixed against the current directory now, so a later change of directory
    // does not move the root. Cached paths may point into the old root and are dropped.
    resourceRoot_ = isAbsolute(dir) ? withSlash(dir) : withSlash(currentDir() + dir);
    fullPathCache_.clear();
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

// Reads resourceRoot_ without locking, so callers must hold the mutex. The root ends in a slash,
// which makes plain concatenation enough.
std::string FileUtils::resolveDir(const std::string& path) const {
    return withSlash(isAbsolute(path) ? path : resourceRoot_ + path);
}

void FileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& existing : searchPaths_) {
        // Compared after resolving, so "img" and "img/" are the same folder. A repeated path keeps
        // its earlier place in the order.
        if (resolveDir(existing) == resolveDir(path)) return;
    }
    searchPaths_.push_back(path);
    fullPathCache_.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Paths are kept as given and resolved at use, so relative ones follow a later change of the
    // resource root.
    searchPaths_ = paths;
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& p : searchPaths_)
        out.push_back(resolveDir(p));
    return out;
}

// Absolute names skip both the search paths and the cache. With root "/app/" and search path "hd",
// "a.png" is tried as "/app/hd/a.png", then "/app/a.png". An empty result means no regular file
// was found.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (isAbsolute(name)) return isRegularFile(name) ? name : std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = fullPathCache_.find(name); it != fullPathCache_.end()) return it->second;
    std::vector<std::string> candidates;
    for (const auto& p : searchPaths_)
        candidates.push_back(resolveDir(p) + name);
    candidates.push_back(resourceRoot_ + name);
    for (const auto& c : candidates) {
        if (isRegularFile(c)) {
            // Only hits are remembered: a file that appears later (a download) must be found.
            fullPathCache_.emplace(name, c);
            return c;
        }
    }
    return {};
}

void FileUtils::setPictureDensity(int density) {
    std::lock_guard<std::mutex> lock(mutex_);
    pictureDensity_ = std::clamp(density, 1, kHighestPictureDensity);
}

int FileUtils::getPictureDensity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictureDensity_;
}

int FileUtils::pictureDensityFor(float pixelsPerUnit) {
    for (int d = 1; d < kHighestPictureDensity; ++d)
        if (!(pixelsPerUnit > float(d) * 1.01f)) return d; // not a number: 1
    return kHighestPictureDensity;
}

std::string FileUtils::fullPathForPicture(const std::string& name, int* density) const {
    if (density) *density = 1;
    const int wanted = getPictureDensity();
    if (wanted == 1 || name.empty() || isAbsolute(name)) return fullPathForFilename(name);
    const std::string folder = std::to_string(wanted) + "x/";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Remembered under a name no file can have, with the density folder in the path.
        const std::string key = "\n" + folder + name;
        auto found = [&](const std::string& path) {
            if (density && path.size() > folder.size() + name.size() &&
                path.compare(path.size() - name.size() - folder.size(), folder.size(), folder) == 0)
                *density = wanted;
            return path;
        };
        if (auto it = fullPathCache_.find(key); it != fullPathCache_.end()) return found(it->second);
        std::vector<std::string> dirs;
        for (const auto& p : searchPaths_)
            dirs.push_back(resolveDir(p));
        dirs.push_back(resourceRoot_);
        for (const auto& dir : dirs)
            for (const std::string& c : {dir + folder + name, dir + name})
                if (isRegularFile(c)) {
                    fullPathCache_.emplace(key, c);
                    return found(c);
                }
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& path) const {
    return !fullPathForFilename(path).empty();
}

// Search paths play no part here: a relative path is looked up in the resource root alone.
bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        full = isAbsolute(path) ? path : resourceRoot_ + path;
    }
    struct stat st;
    return ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    return isDirectoryExist(path);
}

std::string FileUtils::getWritablePath() const {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dir = writableOverride_;
    }
    if (dir.empty()) dir = writableFromEnvironment();
    dir = withSlash(dir);
    std::lock_guard<std::mutex> lock(mutex_);
    if (dir != createdWritable_) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            warn("cannot create the writable directory %s: %s", dir.c_str(), ec.message().c_str());
        } else {
            createdWritable_ = dir;
            // Once per process and folder: what killed writes of earlier runs left.
            removeStaleTemporaryFiles(dir);
        }
    }
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty string removes the override and hands the choice back to the environment.
    writableOverride_ = dir.empty() || isAbsolute(dir) ? dir : currentDir() + dir;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) {
    purgeCachedEntries();
    if (oldFullPath.empty() || newFullPath.empty()) return false;
    return ::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& dir, const std::string& oldName, const std::string& newName) {
    return renameFile(join(dir, oldName), join(dir, newName));
}

// The path is used as given, without the search paths. Directories are refused, and for a link to
// a file the link itself is removed.
bool FileUtils::removeFile(const std::string& path) {
    purgeCachedEntries();
    if (path.empty() || !isRegularFile(path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool FileUtils::readFile(const std::string& name, std::string& out) const {
    std::string full = fullPathForFilename(name);
    if (full.empty()) return false;
    if (!readRegularFile(full, kMaxReadBytes, out)) {
        log("cannot read %s (not a regular file of at most %zu MB)", full.c_str(), kMaxReadBytes >> 20);
        return false;
    }
    return true;
}

// A missing file and an empty one both give an empty string; readFile tells them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string out;
    readFile(name, out);
    return out;
}

std::vector<char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string s;
    readFile(name, s);
    return std::vector<char>(s.begin(), s.end());
}

// error may be null. A read failure is reported here, and the pointer is passed on to the parser
// for its own messages.
ValueMap FileUtils::getValueMapFromFile(const std::string& name, std::string* error) const {
    std::string xml;
    if (!readFile(name, xml)) {
        if (error) *error = "cannot read " + name;
        return {};
    }
    return plist::parseMap(xml, error);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name, std::string* error) const {
    std::string xml;
    if (!readFile(name, xml)) {
        if (error) *error = "cannot read " + name;
        return {};
    }
    return plist::parseVector(xml, error);
}

// Takes the mutex itself, so it must not be called while the mutex is held.
void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

} // namespace eng
