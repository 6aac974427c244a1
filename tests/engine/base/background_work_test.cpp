// Background work: jobs run side by side, and every follow-up comes back on the main thread.
#include "engine/base/BackgroundWork.h"

#include "engine/base/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using eng::BackgroundWork;

namespace {

// Two jobs that each wait for the other to have started: one worker taking them one by one
// would run the first to its time-out while the second waits behind it.
TEST(BackgroundWorkTest, JobsRunSideBySide) {
    auto started = std::make_shared<std::atomic<int>>(0);
    auto metTheOther = std::make_shared<std::atomic<int>>(0);
    int followUps = 0;
    const auto mainId = std::this_thread::get_id();
    for (int i = 0; i < 2; ++i)
        BackgroundWork::post(
            [started, metTheOther] {
                ++*started;
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (*started < 2 && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (*started == 2) ++*metTheOther;
            },
            [&] { followUps += std::this_thread::get_id() == mainId; });
    for (int i = 0; i < 1000 && BackgroundWork::pendingCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        eng::MainThreadQueue::instance().runPending();
    }
    EXPECT_EQ(*metTheOther, 2);
    EXPECT_EQ(followUps, 2);
    BackgroundWork::destroyInstance();
}

} // namespace
