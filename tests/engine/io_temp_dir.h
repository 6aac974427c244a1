#pragma once
// A fresh directory under /tmp for one test, removed with everything in it afterwards,
// and a guard that puts the file services back the way the test found them.
#include "engine/io/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace iotest {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mt-io-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Ends in "/".
    const std::string& path() const { return path_; }
    // Writes a file (creating its folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& contents) const {
        std::filesystem::path full = path_ + relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << contents;
        return full.string();
    }

private:
    std::string path_;
};

class FileUtilsStateGuard {
public:
    FileUtilsStateGuard()
        : root_(eng::FileUtils::getInstance().getResourceRoot()),
          paths_(eng::FileUtils::getInstance().getSearchPaths()) {}
    ~FileUtilsStateGuard() {
        auto& f = eng::FileUtils::getInstance();
        f.setResourceRoot(root_);
        f.setSearchPaths(paths_);
        f.setWritablePath("");
    }

private:
    std::string root_;
    std::vector<std::string> paths_;
};

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (hadOld_) {
            ::setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_, old_;
    bool hadOld_ = false;
};

} // namespace iotest
