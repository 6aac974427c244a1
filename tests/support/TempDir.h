#pragma once
// A fresh folder under the system's temporary directory for one test, removed with everything
// in it afterwards. path() ends in "/".
// With MT_KEEP_TEST_OUTPUT=DIR, the pictures and mixes a test left in it are first copied to
// DIR/<suite.test>/<n>/: how two builds' outputs are compared file by file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "mt-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern + "/";
    }
    ~TempDir() {
        keepOutputs();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    // Writes a file (creating its folders) and returns its full path.
    std::string write(const std::string& relative, const std::string& contents) const {
        std::filesystem::path full = path_ + relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << contents;
        return full.string();
    }

private:
    void keepOutputs() const {
        const char* keep = std::getenv("MT_KEEP_TEST_OUTPUT");
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (!keep || !*keep || !test) return;
        static std::atomic<int> made{0};
        const std::filesystem::path to = std::filesystem::path(keep) /
                                         (std::string(test->test_suite_name()) + "." + test->name()) /
                                         std::to_string(made++);
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            // A link is one to the build's content (a test's resources), not something the test made;
            // relative() would follow it out of this folder.
            if (it->is_symlink(ec) || !it->is_regular_file(ec) || (ext != ".png" && ext != ".wav")) continue;
            const std::filesystem::path target = to / it->path().lexically_relative(path_);
            std::filesystem::create_directories(target.parent_path(), ec);
            std::filesystem::copy_file(it->path(), target, std::filesystem::copy_options::overwrite_existing,
                                       ec);
        }
    }

    std::string path_;
};

} // namespace testsupport
