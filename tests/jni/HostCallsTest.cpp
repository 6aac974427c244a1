// The library's calls into the host activity, against a recording host class in a real JVM.
#include "JvmEnvironment.h"

#include "engine/jni/JniHelper.h"
#include "host/NativeHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using jvmtest::Call;
using jvmtest::kTestHost;

namespace {

// Calls the operations of NativeHelper and compares them with the recording host's notes, each a
// method name followed by its arguments. Two tables drive most tests, one for operations that
// return text and one for those that return nothing, so an operation added to a table is covered
// by all the tests that loop over it. Tests steer the host through prepared results, a failure on
// the next call, or another class name, and the fixture restores the results and the name
// afterwards. The last tests check the helper object and the string conversion by themselves.
struct StringOperation {
    const char* method;
    std::string (*call)();
};
// The name serves twice: as the key for the prepared result and as the record expected from the
// call.
const StringOperation kStringOperations[] = {
    {"getAppType", &NativeHelper::getAppType},         {"getAppVersion", &NativeHelper::getAppVersion},
    {"getBundleId", &NativeHelper::getBundleId},       {"getRateLink", &NativeHelper::getRateLink},
    {"getStoragePath", &NativeHelper::getStoragePath},
};

struct VoidOperation {
    // The lambda fixes the arguments, so operations with different parameter lists fit one table.
    std::function<void()> call;
    Call expected;
};
const std::vector<VoidOperation>& voidOperations() {
    // Built on first use and then shared. The line breaks, the empty argument and the non-ASCII
    // letters in the rows have to reach Java unchanged.
    static const std::vector<VoidOperation> operations = {
        {[] { NativeHelper::hideBanner(); }, {"hideBanner"}},
        {[] { NativeHelper::reportScreenChange("Xylo"); }, {"reportScreenChange", "Xylo"}},
        {[] { NativeHelper::sendEmail("Pimbo Music Android - contact", "Hi, \n\nApp version: 1.2", ""); },
         {"sendEmail", "Pimbo Music Android - contact", "Hi, \n\nApp version: 1.2", ""}},
        {[] { NativeHelper::showParentalGate("Extras"); }, {"showParentalGate", "Extras"}},
        {[] { NativeHelper::openAppUrl("https://example.org/app?id=1&name=Grüße"); },
         {"openAppUrl", "https://example.org/app?id=1&name=Grüße"}},
        {[] { NativeHelper::adButtonCall(); }, {"adButtonCall"}},
        {[] { NativeHelper::showImagePicker(); }, {"showImagePicker"}},
        {[] { NativeHelper::takePhoto(); }, {"takePhoto"}},
        {[] { NativeHelper::goToVideos(); }, {"goToVideos"}},
    };
    return operations;
}

class HostCallsTest : public ::testing::Test {
protected:
    void SetUp() override { jvmtest::takeCalls(); }
    void TearDown() override {
        // The name is a global that decides which class is called; left changed, it would cut
        // later tests off from the recording host.
        AppActivityClassName = savedClassName_;
        for (const auto& op : kStringOperations)
            jvmtest::setResult(op.method, std::nullopt);
        jvmtest::takeCalls();
    }

private:
    // Read when the fixture is built, before a test body can change it. Only the pointer is kept,
    // not a copy of the text.
    const char* savedClassName_ = AppActivityClassName;
};

TEST_F(HostCallsTest, EachOperationReachesItsHostMethodWithItsArguments) {
    for (const auto& op : voidOperations()) {
        SCOPED_TRACE(op.expected.front());
        op.call();
        // Comparing the whole record also catches an extra call.
        EXPECT_EQ(jvmtest::takeCalls(), std::vector<Call>{op.expected});
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    }
}

TEST_F(HostCallsTest, EachTextOperationReturnsTheHostsTextAndNullAsEmpty) {
    for (const auto& op : kStringOperations) {
        SCOPED_TRACE(op.method);
        // The last value is a null from Java and gives the same empty text as "", so callers
        // cannot tell the two apart. The music note needs four bytes in UTF-8 but a surrogate pair
        // in JNI's modified UTF-8, so passing JNI's bytes through unconverted would fail here.
        for (const std::optional<std::string>& value :
             {std::optional<std::string>("slideme"), std::optional<std::string>(""),
              std::optional<std::string>("Grüße 🎵 1.2"), std::optional<std::string>()}) {
            jvmtest::setResult(op.method, value);
            EXPECT_EQ(op.call(), value.value_or(""));
            EXPECT_EQ(jvmtest::takeCalls(), std::vector<Call>{{op.method}});
        }
    }
}

TEST_F(HostCallsTest, UnreachableHostDoesNothingAndGivesEmptyText) {
    // With a non-empty result prepared, empty text below can only mean that the host was not
    // reached.
    for (const auto& op : kStringOperations)
        jvmtest::setResult(op.method, "from the host");
    // A missing class, a class whose methods have other signatures, and names that are no class.
    for (const char* className :
         {"org/musictoy/host/NoSuchActivity", "org/musictoy/host/PartialActivity", "", "not a class"}) {
        SCOPED_TRACE(className);
        AppActivityClassName = className;
        for (const auto& op : voidOperations())
            op.call();
        for (const auto& op : kStringOperations)
            EXPECT_EQ(op.call(), "") << op.method;
        // A failed class or method lookup leaves a Java exception pending, and most JNI calls are
        // not allowed until it is cleared.
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    }
    // This class does exist, so its own counter has to show that none of its methods ran.
    EXPECT_EQ(jvmtest::callInt("org/musictoy/host/PartialActivity", "callCount", "()I"), 0);
    EXPECT_TRUE(jvmtest::takeCalls().empty());
}

TEST_F(HostCallsTest, HostMethodThatThrowsLeavesNoPendingException) {
    jvmtest::setResult("getAppType", "google");
    // The failure holds for one call only: the first getAppType gives empty text although "google"
    // is prepared, the later one returns it.
    jvmtest::failOnNextCall("getAppType");
    EXPECT_EQ(NativeHelper::getAppType(), "");
    EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    jvmtest::failOnNextCall("reportScreenChange");
    NativeHelper::reportScreenChange("Play");
    EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    // The host stays reachable afterwards.
    EXPECT_EQ(NativeHelper::getAppType(), "google");
    // Calls that threw are not recorded, so only the last one shows.
    EXPECT_EQ(jvmtest::takeCalls(), std::vector<Call>{{"getAppType"}});
}

TEST_F(HostCallsTest, ThreadStartedByNativeCodeReachesTheHostAndIsDetachedAtItsEnd) {
    jvmtest::setResult("getBundleId", "org.musictoy.app");
    std::string bundleId;
    // -1 tells a worker that never got to the count from one that counted 0.
    int attachedWhileRunning = -1;
    std::thread worker([&] {
        bundleId = NativeHelper::getBundleId();
        NativeHelper::reportScreenChange("Play");
        // Counted on the worker itself after two host calls: 1 means that they shared one
        // attachment.
        attachedWhileRunning = jvmtest::callInt(kTestHost, "liveThreadsNamed", "(Ljava/lang/String;)I",
                                                {eng::JniHelper::kAttachedThreadName});
    });
    // Makes bundleId and the count readable here. The count of 0 below also needs the thread to
    // have been detached by the time join() returns.
    worker.join();
    EXPECT_EQ(bundleId, "org.musictoy.app");
    EXPECT_EQ(jvmtest::takeCalls(), (std::vector<Call>{{"getBundleId"}, {"reportScreenChange", "Play"}}));
    EXPECT_EQ(attachedWhileRunning, 1);
    EXPECT_EQ(jvmtest::callInt(kTestHost, "liveThreadsNamed", "(Ljava/lang/String;)I",
                               {eng::JniHelper::kAttachedThreadName}),
              0);
}

// The engine's main loop runs inside one native call that never returns to Java, so every host
// call must free its local references (the JVM's JNI checks fail the test otherwise).
TEST_F(HostCallsTest, ManyCallsLeaveNoLocalReferencesBehind) {
    // A null result would create no local reference, so every text operation needs real text here.
    for (const auto& op : kStringOperations)
        jvmtest::setResult(op.method, "text");
    for (int round = 0; round < 50; ++round) {
        for (const auto& op : voidOperations())
            op.call();
        for (const auto& op : kStringOperations)
            op.call();
    }
    // 50 rounds of 9 operations without a result and 5 with text make 700 calls, so none was
    // silently skipped.
    EXPECT_EQ(jvmtest::takeCalls().size(), 50 * (voidOperations().size() + std::size(kStringOperations)));
}

TEST(NativeHelperTest, SingleObjectAndFixedScaleFactor) {
    NativeHelper* first = NativeHelper::getInstance();
    // getInstance() has to run before the static members are read below, as they are compared with
    // its result.
    EXPECT_EQ(NativeHelper::getInstance(), first);
    EXPECT_EQ(NativeHelper::instance, first);
    EXPECT_TRUE(NativeHelper::instanceFlag);
    EXPECT_EQ(NativeHelper::getDeviceScaleFactor(), 1.0f);
}

TEST(JniStringsTest, Utf8AndJavaStringsConvertBothWays) {
    struct Case {
        std::string utf8;
        std::string back; // after the round trip through a Java string
        // Counted in Java, so a wrong Java string is noticed even if converting it back would hide
        // the mistake.
        int utf16Units;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    // Each byte that cannot be decoded becomes one replacement character: the two bytes of the
    // cut-off sequence give two, the three of the encoded surrogate give three. The text with a
    // zero byte needs its length stated, or it would end after "a". "a\xFF" and "b" are separate
    // literals because b is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"", "", 0},
        {"Play", "Play", 4},
        {"Grüße", "Grüße", 5},
        {"🎵", "🎵", 2}, // outside the basic plane: a surrogate pair in Java
        {std::string("a\0b", 3), std::string("a\0b", 3), 3},
        {"a\xFF"
         "b",
         "a" + replacement + "b", 3},                                 // not UTF-8
        {"\xE2\x82", replacement + replacement, 2},                   // cut short
        {"\xC0\xAF", replacement + replacement, 2},                   // overlong
        {"\xED\xA0\x80", replacement + replacement + replacement, 3}, // encoded surrogate
    };
    JNIEnv* env = jvmtest::env();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        EXPECT_EQ(jvmtest::callInt(kTestHost, "utf16Length", "(Ljava/lang/String;)I", {c.utf8}),
                  c.utf16Units);
        jstring java = eng::JniHelper::newStringUTF(env, c.utf8);
        ASSERT_NE(java, nullptr);
        EXPECT_EQ(eng::JniHelper::jstring2string(env, java), c.back);
        // Each row creates a Java string, and nothing else frees its reference while the loop
        // runs.
        env->DeleteLocalRef(java);
    }
    // A null Java string is accepted and gives empty text, the same as an empty one.
    EXPECT_EQ(eng::JniHelper::jstring2string(env, nullptr), "");
}

} // namespace
