#pragma once
// A fresh directory under /tmp for one test, removed with everything in it afterwards,
// and a guard that puts the file services back the way the test found them.
#include "engine/io/FileUtils.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace iotest {

using TempDir = testsupport::TempDir;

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
