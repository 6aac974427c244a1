// The host's answers into the library, sent from Java threads of a real JVM.
#include "JvmEnvironment.h"

#include "engine/base/MainThreadQueue.h"
#include "host/NativeHelper.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Checks the two ways an answer from a Java thread reaches a receiver of NativeHelper. A gate
// answer waits in MainThreadQueue until runPending() and goes to the receiver set at that moment,
// whereas picture and video callbacks run their receiver directly on the Java thread. The thread
// is therefore recorded along with the values. Helper and queue are shared by the tests, so the
// fixture empties both before and after each one.
struct GateAnswer {
    bool passed;
    std::string tag;
    std::thread::id thread;
};

class HostCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // A queued answer would otherwise reach the next test's receiver, and a receiver left set
    // would refer to local variables of a finished test.
    static void reset() {
        eng::MainThreadQueue::instance().clear();
        NativeHelper* helper = NativeHelper::getInstance();
        helper->onImagePicked = nullptr;
        helper->onPhotoTaken = nullptr;
        helper->onVideosClosed = nullptr;
        helper->onParentalGate = nullptr;
    }

    // The receiver keeps a reference, so the vector must outlive its use. The thread id is taken
    // inside the lambda and is thus that of the delivering thread, not of the caller of
    // recordInto.
    std::function<void(bool, const std::string&)> recordInto(std::vector<GateAnswer>& answers) {
        return [&answers](bool passed, const std::string& tag) {
            answers.push_back({passed, tag, std::this_thread::get_id()});
        };
    }

    NativeHelper& helper = *NativeHelper::getInstance();
    // Taken when the fixture is built, on the thread that also runs the test body.
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(HostCallbacksTest, GateAnswerReachesTheReceiverOnTheMainThreadAtTheNextFrame) {
    struct Case {
        int value;
        std::optional<std::string> tag;
        bool passed;
        std::string expectedTag;
    };
    // Only the value 1 means passed: 2 and -1 do not, although both are non-zero. A null tag
    // arrives as empty text and does not stop the answer.
    const Case cases[] = {
        {1, "Extras", true, "Extras"},   {0, "Extras", false, "Extras"}, {2, "OurApps", false, "OurApps"},
        {-1, "Extras", false, "Extras"}, {1, std::nullopt, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<GateAnswer> answers;
        helper.onParentalGate = recordInto(answers);
        // The checks that follow rely on this call returning only after the Java thread has given
        // its answer.
        jvmtest::callbackFromJavaThread("parentalGate", c.value, c.tag);
        EXPECT_TRUE(answers.empty()) << "delivered before the frame";
        EXPECT_EQ(eng::MainThreadQueue::instance().pendingCount(), 1u);
        eng::MainThreadQueue::instance().runPending();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].passed, c.passed);
        EXPECT_EQ(answers[0].tag, c.expectedTag);
        EXPECT_EQ(answers[0].thread, mainThread);
    }
}

TEST_F(HostCallbacksTest, GateAnswerWithNoReceiverIsDropped) {
    jvmtest::callbackFromJavaThread("parentalGate", 1, "Extras");
    eng::MainThreadQueue::instance().runPending();
    EXPECT_EQ(eng::MainThreadQueue::instance().pendingCount(), 0u);

    // A receiver set later does not get the old answer.
    std::vector<GateAnswer> answers;
    helper.onParentalGate = recordInto(answers);
    eng::MainThreadQueue::instance().runPending();
    EXPECT_TRUE(answers.empty());
}

TEST_F(HostCallbacksTest, GateAnswerGoesToTheReceiverSetWhenTheFrameRuns) {
    // The receiver is swapped between answer and frame. Were it picked when the answer arrives,
    // leaving would get it.
    std::vector<GateAnswer> leaving, entering;
    helper.onParentalGate = recordInto(leaving);
    jvmtest::callbackFromJavaThread("parentalGate", 1, "OurApps");
    helper.onParentalGate = recordInto(entering);
    eng::MainThreadQueue::instance().runPending();
    EXPECT_TRUE(leaving.empty());
    ASSERT_EQ(entering.size(), 1u);
    EXPECT_TRUE(entering[0].passed);
    EXPECT_EQ(entering[0].tag, "OurApps");

    // Emptied between answer and frame: nobody gets it.
    helper.onParentalGate = recordInto(leaving);
    jvmtest::callbackFromJavaThread("parentalGate", 1, "OurApps");
    helper.onParentalGate = nullptr;
    eng::MainThreadQueue::instance().runPending();
    EXPECT_TRUE(leaving.empty());
    // Still the one answer from the first half; the second was dropped.
    EXPECT_EQ(entering.size(), 1u);
}

TEST_F(HostCallbacksTest, OtherCallbacksRunTheirReceiverOnTheCallingThread) {
    struct Case {
        const char* callback;
        // A pointer to member lets one loop set and clear either receiver.
        std::function<void(const std::string&)> NativeHelper::*receiver;
    };
    const Case cases[] = {{"imagePicked", &NativeHelper::onImagePicked},
                          {"photoTaken", &NativeHelper::onPhotoTaken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callback);
        jvmtest::callbackFromJavaThread(c.callback, 0, "/tmp/picture.png"); // no receiver: nothing happens
        std::vector<std::pair<std::string, std::thread::id>> got;
        // The dot binds tighter than .*, so c.receiver is read first and then applied to helper.
        helper.*
            c.receiver = [&](const std::string& path) { got.emplace_back(path, std::this_thread::get_id()); };
        jvmtest::callbackFromJavaThread(c.callback, 0, "/tmp/Bild ü.png");
        // A null path still runs the receiver, with empty text, so a receiver has to cope with an
        // empty path.
        jvmtest::callbackFromJavaThread(c.callback, 0, std::nullopt);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].first, "/tmp/Bild ü.png");
        EXPECT_EQ(got[1].first, "");
        EXPECT_NE(got[0].second, mainThread);
        helper.*c.receiver = nullptr;
    }

    // Sent with no receiver set; the count of 1 below shows that it was not kept for later.
    jvmtest::callbackFromJavaThread("videos", 0, std::nullopt);
    std::vector<std::thread::id> closed;
    helper.onVideosClosed = [&] { closed.push_back(std::this_thread::get_id()); };
    jvmtest::callbackFromJavaThread("videos", 0, std::nullopt);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NE(closed[0], mainThread);
    // These callbacks bypass the queue, so nothing may be left in it.
    EXPECT_EQ(eng::MainThreadQueue::instance().pendingCount(), 0u);
}

} // namespace
