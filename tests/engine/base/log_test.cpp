#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Log, CaptureSeesExactFormattedLines) {
    eng::LogCapture capture;
    eng::log("menu change: %d", 3);
    eng::log("opening url: %s", "https://example.org/a?b=1");
    std::string longName(5000, 'x');
    eng::log("%s", longName.c_str());
    eng::log("%s", "");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "menu change: 3");
    EXPECT_EQ(lines[1], "opening url: https://example.org/a?b=1");
    EXPECT_EQ(lines[2], longName);
    EXPECT_EQ(lines[3], "");
}

TEST(Log, WritesPrefixedLinesToStderrWithoutASink) {
    testing::internal::CaptureStderr();
    eng::log("note image: %s", "note12.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[mt] note image: note12.png\n");
}

TEST(Log, NestedCapturesRestoreTheOuterOne) {
    eng::LogCapture outer;
    eng::log("one");
    {
        eng::LogCapture inner;
        eng::log("two");
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"two"});
    }
    eng::log("three");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "three"}));
}

TEST(Log, LinesFromSeveralThreadsArriveWhole) {
    eng::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                eng::log("thread %d line %d", t, i);
        });
    }
    for (auto& th : threads)
        th.join();
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& l : lines)
        EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
}

} // namespace
