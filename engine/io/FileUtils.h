#pragma once
// File services: the resource root and search paths that content names are looked up in,
// the per-user writable directory, existence, rename, remove, whole-file reads, atomic
// writes, and property-list reading. One instance per process.
#include "engine/base/Value.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Directory that relative search paths and names are relative to. Default: the
    // current directory when the instance is first used.
    void setResourceRoot(const std::string& dir);
    std::string getResourceRoot() const;

    // Appends at the end: paths added earlier are searched first. Relative paths are
    // relative to the resource root; adding a path already in the list changes nothing.
    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    // Full directories, in search order, each ending in "/".
    std::vector<std::string> getSearchPaths() const;

    // An absolute name is returned as it is when the file exists. A relative one is tried
    // in each search path in order, then in the resource root; the first existing file
    // wins. "" when nothing matches.
    std::string fullPathForFilename(const std::string& name) const;

    // Pictures (sprite sheets and images) come in densities: below each search path, the folder
    // "2x/" holds twins of twice the pixels each way. setPictureDensity (once, at launch: 1 or 2)
    // chooses which one is looked for; fullPathForPicture then tries, in each search path in
    // order, that density's folder first and the path itself second, and says which density it
    // found (1 outside the folders), so a picture missing at 2x is still shown at its size.
    void setPictureDensity(int density);
    int getPictureDensity() const;
    std::string fullPathForPicture(const std::string& name, int* density = nullptr) const;
    // The density made for a screen that shows `pixelsPerUnit` device pixels per design unit: the
    // nearest at or above it (within a percent of rounding), the highest beyond them all.
    static int pictureDensityFor(float pixelsPerUnit);
    static constexpr int kHighestPictureDensity = 2;

    // A regular file at the absolute path, or one found through the search paths.
    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    bool createDirectory(const std::string& path) const;

    // Ends in "/" and exists once this returns (created on first use). Chosen from, in
    // order: setWritablePath(), $MT_WRITABLE_DIR, $XDG_DATA_HOME/music-toy/,
    // ~/.local/share/music-toy/.
    std::string getWritablePath() const;
    // "" returns to the environment's choice.
    void setWritablePath(const std::string& dir);
    // Removes the temporary files of our atomic writes (writeStringToFile and friends) that are
    // more than a minute old in dir: a process killed mid-write leaves one. getWritablePath()
    // runs it once per process for the writable directory. Returns how many went.
    static size_t removeStaleTemporaryFiles(const std::string& dir);

    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath);
    // Renames dir + oldName to dir + newName; an empty dir means the current directory.
    bool renameFile(const std::string& dir, const std::string& oldName, const std::string& newName);
    // Removes a file (never a directory); false when there was none.
    bool removeFile(const std::string& path);

    // Largest file the reads below take: the catalogue, scene files and settings are far smaller.
    static constexpr size_t kMaxReadBytes = size_t(64) << 20;
    // Whole contents of a regular file of at most maxBytes at a full path. Never waits on a pipe
    // or a device; with followSymlinks false a symbolic link in its place is refused too.
    // False, with `out` empty, otherwise.
    static bool readRegularFile(const std::string& path, size_t maxBytes, std::string& out,
                                bool followSymlinks = true);
    // The same for the first maxBytes of a regular file of any size (a header).
    static bool readRegularFileStart(const std::string& path, size_t maxBytes, std::string& out,
                                     bool followSymlinks = true);

    // Whole contents of a file found as fullPathForFilename finds it (a regular file of at most
    // kMaxReadBytes); empty when missing.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<char> getDataFromFile(const std::string& name) const;
    // Replaces the file at a full path atomically: the data goes to a temporary file in
    // the same directory, which is then renamed over the target, so a reader (or a crash)
    // sees the old contents or the new ones, never a mix. False when nothing was replaced.
    bool writeStringToFile(const std::string& data, const std::string& fullPath);
    bool writeDataToFile(const std::vector<char>& data, const std::string& fullPath);

    // The root dict/array of a property list found like getStringFromFile; empty when the
    // file is missing, malformed or has the other kind of root (error says why).
    ValueMap getValueMapFromFile(const std::string& name, std::string* error = nullptr) const;
    ValueVector getValueVectorFromFile(const std::string& name, std::string* error = nullptr) const;

    // Forgets remembered look-ups (they are also forgotten whenever the paths change and
    // whenever this class renames, removes or writes a file).
    void purgeCachedEntries();

private:
    FileUtils();
    std::string resolveDir(const std::string& path) const;
    bool readFile(const std::string& name, std::string& out) const;

    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_; // as given
    int pictureDensity_ = 1;
    std::string writableOverride_;
    mutable std::string createdWritable_;
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
};

} // namespace eng
