// The stored validators of a cached download: read only from a small regular file, and given only
// to the address they came from.
#include "engine/net/HttpValidators.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

using eng::network::HttpValidators;

namespace {

const std::string kUrl = "http://127.0.0.1:9/apps/icons/a.png";

// loadFor on another thread; a read that blocks (a FIFO) is let go by opening it for writing,
// so a fault fails the test instead of hanging it.
HttpValidators loadWithin(const std::string& file, const std::string& url, bool& returned) {
    auto pending = std::async(std::launch::async, [&] { return HttpValidators::loadFor(file, url); });
    returned = pending.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        const int fd = ::open((file + ".validators").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return pending.get();
}

TEST(StoredValidators, OnlyASmallRegularFileStoredForTheSameAddressGivesThem) {
    testsupport::TempDir dir("mt-validators");
    const std::string file = dir.write("a.png", "cached");
    const std::string stored = file + ".validators";
    const std::string other = dir.write("elsewhere", "\"v1\"\nThu, 01 Jan 2026 00:00:00 GMT\n" + kUrl + "\n");
    const HttpValidators v{"\"v1\"", "Thu, 01 Jan 2026 00:00:00 GMT"};
    const struct {
        const char* name;
        std::function<void()> make;
        std::string askedFor;
        bool given;
    } cases[] = {
        {"stored for this address", [&] { ASSERT_TRUE(v.saveFor(file, kUrl)); }, kUrl, true},
        {"stored for another address", [&] { ASSERT_TRUE(v.saveFor(file, kUrl)); }, kUrl + "?moved", false},
        {"the older format, without an address", [&] { dir.write("a.png.validators", "\"v1\"\nThu\n"); },
         kUrl, false},
        {"a symbolic link to validators", [&] { std::filesystem::create_symlink(other, stored); }, kUrl,
         false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(stored.c_str(), 0600), 0); }, kUrl, false},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", stored); }, kUrl, false},
        {"a file of 100 kB", [&] { dir.write("a.png.validators", std::string(100000, 'x')); }, kUrl, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(stored);
        c.make();
        bool returned = false;
        const HttpValidators got = loadWithin(file, c.askedFor, returned);
        EXPECT_TRUE(returned) << "the read waited";
        EXPECT_EQ(got.etag, c.given ? v.etag : "");
        EXPECT_EQ(got.lastModified, c.given ? v.lastModified : "");
    }
    // An address that cannot be stored on one line stores nothing.
    std::filesystem::remove(stored);
    EXPECT_TRUE(v.saveFor(file, kUrl + "\nX-Injected: 1"));
    EXPECT_FALSE(std::filesystem::exists(stored));
}

} // namespace
