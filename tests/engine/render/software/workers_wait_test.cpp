// The renderer's pool: while the calling thread waits for another thread's last item it keeps
// calling the function it was given (where a window loop looks for input), on its own thread.
#include "engine/render/software/Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace eng::swr;

TEST(Workers, TheCallerLooksAroundWhileAnotherThreadHoldsTheLastItem) {
    Workers pool(2);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> otherStarted{false}, otherDone{false};
    std::atomic<int> itemsDone{0};
    int looks = 0, looksOffCaller = 0, looksAfterDone = 0;
    auto item = [&](int) {
        if (std::this_thread::get_id() == caller) {
            // Hold the caller's item until the other thread has one: the caller then waits for it.
            while (!otherStarted.load())
                std::this_thread::yield();
        } else {
            otherStarted = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            otherDone = true;
        }
        ++itemsDone;
    };
    const std::function<void()> look = [&] {
        ++looks;
        looksOffCaller += std::this_thread::get_id() != caller;
        looksAfterDone += otherDone.load() && itemsDone.load() == 2;
    };
    pool.forEach(2, item, &look);
    EXPECT_EQ(itemsDone.load(), 2) << "every item ran before forEach returned";
    EXPECT_GE(looks, 10) << "about every quarter millisecond through the 20 ms wait";
    EXPECT_EQ(looksOffCaller, 0);
    EXPECT_LE(looksAfterDone, 1) << "the wait ends when the last item does";

    // Without a function the same job simply waits.
    otherStarted = otherDone = false;
    itemsDone = 0;
    pool.forEach(2, item);
    EXPECT_EQ(itemsDone.load(), 2);
}
