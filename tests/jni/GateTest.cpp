// The grown-ups gate of the desktop host: the real gate logic against a random tapper and a
// reading grown-up, the lock-out, and the real window under a display typed at with real keys.
#include "JvmEnvironment.h"

#include "engine/base/MainThreadQueue.h"
#include "host/NativeHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr const char* kTrials = "org/musictoy/host/GateTrials";
constexpr const char* kRobot = "org/musictoy/host/GateRobot";
constexpr const char* kGate = "org/musictoy/host/ParentalGate";

TEST(GateTest, RandomTappingPracticallyNeverPassesAndReadingAlwaysDoes) {
    const int tries = 100000;
    const int tapperPasses = jvmtest::callInt(kTrials, "randomTapperPasses", "(II)I", {tries, 20261224});
    EXPECT_LT(tapperPasses * 10000, tries) << tapperPasses << " of " << tries << " random tries passed";
    EXPECT_EQ(jvmtest::callInt(kTrials, "grownUpPasses", "(II)I", {10000, 7}), 10000);
}

TEST(GateTest, QuestionsSayTheNumberInWords) {
    const std::pair<int, const char*> cases[] = {
        {1000, "one thousand"},
        {1001, "one thousand and one"},
        {1200, "one thousand two hundred"},
        {7042, "seven thousand and forty-two"},
        {4317, "four thousand three hundred and seventeen"},
        {9999, "nine thousand nine hundred and ninety-nine"},
        {2080, "two thousand and eighty"},
    };
    for (const auto& [number, words] : cases)
        EXPECT_EQ(jvmtest::callString(kTrials, "words", "(I)Ljava/lang/String;", {number}), words) << number;
}

TEST(GateTest, AWrongAnswerLocksTheGateForTenSeconds) {
    // Before any wrong answer, then 0 ms, 9.99 s, 10 s and 30 s after one.
    EXPECT_EQ(jvmtest::callString(kTrials, "lockedAt", "(Ljava/lang/String;)Ljava/lang/String;",
                                  {"0,9990,10000,30000"}),
              "-LL--");
}

// The window tests need the JVM to start with a display; tests/CMakeLists.txt runs them again
// under xvfb-run with MT_JNI_WINDOWED set.
class GateWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jvmtest::windowed()) GTEST_SKIP() << "needs a display: runs as GateWindowUnderXvfb";
        eng::MainThreadQueue::instance().clear();
        NativeHelper::getInstance()->onParentalGate = [this](bool passed, const std::string& tag) {
            answers.emplace_back(passed, tag);
        };
    }
    void TearDown() override { NativeHelper::getInstance()->onParentalGate = nullptr; }

    // The dialog answers from the Swing thread through the native callback; wait (bounded) for it.
    std::vector<std::pair<bool, std::string>> takeAnswers() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (eng::MainThreadQueue::instance().pendingCount() == 0 &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        eng::MainThreadQueue::instance().runPending();
        return std::exchange(answers, {});
    }

    std::vector<std::pair<bool, std::string>> answers;
};

TEST_F(GateWindowTest, TheRightNumberTypedPassesEscapeClosesAWrongNumberFailsAndLocks) {
    jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {"Extras"});
    const auto question = jvmtest::callString(kRobot, "waitForQuestion", "()Ljava/lang/String;");
    ASSERT_TRUE(question) << "no gate window appeared";
    if (const char* dir = std::getenv("MT_GATE_SHOT")) // documentation pictures
        jvmtest::callVoid(kRobot, "captureScreen", "(Ljava/lang/String;)V", {std::string(dir)});
    jvmtest::callString(kRobot, "answer", "(I)Ljava/lang/String;", {1});
    EXPECT_EQ(takeAnswers(), (std::vector<std::pair<bool, std::string>>{{true, "Extras"}}));
    EXPECT_EQ(jvmtest::callInt(kRobot, "visibleGateWindows", "()I"), 0);

    // Escape closes the gate as not passed, without locking it.
    jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {"OurApps"});
    ASSERT_TRUE(jvmtest::callString(kRobot, "waitForQuestion", "()Ljava/lang/String;"));
    jvmtest::callVoid(kRobot, "pressEscape", "()V");
    EXPECT_EQ(takeAnswers(), (std::vector<std::pair<bool, std::string>>{{false, "OurApps"}}));

    jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {"OurApps"});
    jvmtest::callString(kRobot, "answer", "(I)Ljava/lang/String;", {0});
    EXPECT_EQ(takeAnswers(), (std::vector<std::pair<bool, std::string>>{{false, "OurApps"}}));

    // Locked: the next gate is answered "not passed" at once, with no window to type into.
    jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {"Extras"});
    EXPECT_EQ(takeAnswers(), (std::vector<std::pair<bool, std::string>>{{false, "Extras"}}));
    EXPECT_EQ(jvmtest::callInt(kRobot, "visibleGateWindows", "()I"), 0);
}

} // namespace
