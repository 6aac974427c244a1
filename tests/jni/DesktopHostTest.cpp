// The desktop host's own Java classes (links, mail, settings, the headless gate) in a real JVM.
// Their calls back into the library go through the recording host class, which bears the same
// name as the real host activity and declares the same natives.
#include "JvmEnvironment.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/jni/JniHelper.h"
#include "host/NativeHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Slash-separated names are the form JNI class lookup takes. The call helpers get one of them
// together with a Java method name and a JNI signature, all as plain text, so a renamed Java
// method or a changed parameter list shows up only when these tests run, not when they are
// compiled.
constexpr const char* kLinks = "org/musictoy/host/HostLinks";
constexpr const char* kSettings = "org/musictoy/host/HostSettings";
constexpr const char* kGate = "org/musictoy/host/ParentalGate";

TEST(DesktopHostTest, OnlyWebLinksAreOpened) {
    // The scheme is matched without regard to case, and the host must not be empty. The port rows
    // pin both ends of the accepted range: 1 and 65535 pass, 0 and 65536 do not. 99999999999 does
    // not fit a 32-bit integer, so a port that overflows while being parsed has to end as a
    // refusal too.
    const std::pair<const char*, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=org.musictoy.app", true},
        {"HTTP://example.org/", true},
        {"http://example.org:8080/a b", false}, // not a well-formed link
        {"https://", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.org", false},
        {"market://details?id=x", false},
        {"", false},
        {"https://play.google.com@evil.example/", false}, // a user name hiding the host
        {"http://user:pw@example.org/", false},
        {"http://example.org:0/", false},
        {"http://example.org:65536/", false},
        {"http://example.org:99999999999/", false},
        {"http://example.org:65535/", true},
        {"http://127.0.0.1:1/", true},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the link printed with it tells
    // which row failed.
    for (const auto& [link, opens] : cases)
        EXPECT_EQ(jvmtest::callBool(kLinks, "isWebLink", "(Ljava/lang/String;)Z", {link}), opens) << link;
}

TEST(DesktopHostTest, StoreLinksOfTheFlavoursOpenAsTheStoresWebPages) {
    // The package id is carried over unchanged (a.b_c stays a.b_c) and must be the whole rest of
    // the link: nothing after the equals sign, a further & parameter or a line break gets the link
    // refused. The scheme may be in capitals.
    const std::pair<const char*, const char*> cases[] = {
        {"market://details?id=org.musictoy.drums",
         "https://play.google.com/store/apps/details?id=org.musictoy.drums"},
        {"MARKET://details?id=a.b_c", "https://play.google.com/store/apps/details?id=a.b_c"},
        {"amzn://apps/android?p=org.musictoy.drums",
         "https://www.amazon.com/gp/mas/dl/android?p=org.musictoy.drums"},
        {"market://details?id=x&url=https://evil.example/", ""}, // more than a package id
        {"market://details?id=", ""},
        {"market://search?q=toy", ""},
        {"amzn://apps/android?p=a\nhost: screen Xylo", ""},
        {"intent://details?id=x", ""},
        {"https://example.org/", ""}, // a web page is not a store link; it opens as it is
    };
    for (const auto& [link, page] : cases) {
        // Reads the first character, which is the terminating zero for "". A refused link must
        // come back as null: an empty Java string would arrive as a filled optional and fail the
        // comparison with nullopt.
        auto expected = *page ? std::optional<std::string>(page) : std::nullopt; // "": refused (null)
        EXPECT_EQ(
            jvmtest::callString(kLinks, "storeWebPage", "(Ljava/lang/String;)Ljava/lang/String;", {link}),
            expected)
            << link;
    }
}

TEST(DesktopHostTest, LoggedLinksKeepControlCharactersOnTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.example/\nhost: screen Xylo", "https://a.example/\\x0Ahost: screen Xylo"},
        {"x\r\ty\x7f", "x\\x0D\\x09y\\x7F"},
        {"back\\slash", "back\\u005Cslash"},
        {"line\xe2\x80\xa8sep", "line\\u2028sep"},
        {"plain https://example.org/?a=1", "plain https://example.org/?a=1"},
    };
    for (const auto& [text, logged] : cases)
        EXPECT_EQ(jvmtest::callString(kLinks, "escaped", "(Ljava/lang/String;)Ljava/lang/String;", {text}),
                  logged)
            << text;
}

TEST(DesktopHostTest, SupportMailLinkEncodesSubjectAndBody) {
    // A space has to become %20, because a plus sign in a mailto link stays a plus sign. The & of
    // the body has to become %26, or the mail program would take the rest as another field: "1.2 &
    // more?" turns into 1.2%20%26%20more%3F. The address itself keeps its plain @.
    EXPECT_EQ(
        jvmtest::callString(kLinks, "mailtoLink",
                            "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                            {"support@musictoy.example", "Pimbo Music Android - contact",
                             "Hi, \n\nApp version: 1.2 & more?"}),
        "mailto:support@musictoy.example?subject=Pimbo%20Music%20Android%20-%20contact"
        "&body=Hi%2C%20%0A%0AApp%20version%3A%201.2%20%26%20more%3F");
}

TEST(DesktopHostTest, SettingsComeFromPropertiesWithMainFlavourDefaults) {
    struct Case {
        const char* property;
        // nullopt leaves the property unset, so such a row checks the built-in default.
        std::optional<std::string> value;
        const char* method;
        std::string expected;
    };
    // The property that is set and the method that is read need not match. With mt.bundleId set to
    // org.example.toy and mt.rateLink unset, rateLink is built from the store address and that id;
    // a set mt.rateLink is returned as it stands.
    const Case cases[] = {
        {"mt.appType", std::nullopt, "appType", "google"},
        {"mt.appType", "amazon", "appType", "amazon"},
        {"mt.bundleId", std::nullopt, "bundleId", "org.musictoy.app"},
        {"mt.bundleId", "org.example.toy", "rateLink",
         "https://play.google.com/store/apps/details?id=org.example.toy"},
        {"mt.rateLink", "https://example.org/rate", "rateLink", "https://example.org/rate"},
        {"mt.supportEmail", std::nullopt, "supportAddress", "support@musictoy.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        jvmtest::setSystemProperty(c.property, c.value);
        EXPECT_EQ(jvmtest::callString(kSettings, c.method, "()Ljava/lang/String;"), c.expected);
        // System properties belong to the whole JVM, so a value left here would still be there for
        // later rows and tests. The check above is an EXPECT, so this line is reached after a
        // mismatch too.
        jvmtest::setSystemProperty(c.property, std::nullopt);
    }
}

TEST(DesktopHostTest, OnlyThePromotionAddressesAreReadAsPromotionSettings) {
    const char* sig = "(Ljava/lang/String;)Ljava/lang/String;";
    jvmtest::setSystemProperty("mt.promotionBaseUrl", "http://127.0.0.1:8765/apps/");
    // Set on purpose: the empty answer for supportEmail below then shows that the name is refused,
    // not merely that the property has no value.
    jvmtest::setSystemProperty("mt.supportEmail", "someone@example.org");
    EXPECT_EQ(jvmtest::callString(kSettings, "promotionSetting", sig, {"promotionBaseUrl"}),
              "http://127.0.0.1:8765/apps/");
    // An unset promotion address gives empty text, not null; a null would arrive as nullopt and
    // fail here.
    EXPECT_EQ(jvmtest::callString(kSettings, "promotionSetting", sig, {"extrasPageLink"}), "") << "unset";
    EXPECT_EQ(jvmtest::callString(kSettings, "promotionSetting", sig, {"supportEmail"}), "")
        << "not a promotion one";
    jvmtest::setSystemProperty("mt.promotionBaseUrl", std::nullopt);
    jvmtest::setSystemProperty("mt.supportEmail", std::nullopt);
}

TEST(DesktopHostTest, VersionIsTheProjectVersion) {
    JNIEnv* env = jvmtest::env();
    jclass info = env->FindClass("org/musictoy/host/BuildInfo");
    // FindClass and GetStaticFieldID give null when the lookup fails, and JNI does not allow that
    // null in the calls that follow, so both checks must stop the test.
    ASSERT_NE(info, nullptr);
    jfieldID field = env->GetStaticFieldID(info, "VERSION", "Ljava/lang/String;");
    ASSERT_NE(field, nullptr);
    auto version = static_cast<jstring>(env->GetStaticObjectField(info, field));
    // The macro is fixed when this test is compiled, so the comparison ties the Java class and the
    // native build to one version.
    EXPECT_EQ(eng::JniHelper::jstring2string(env, version), MT_PROJECT_VERSION);
    // This code is not called from Java, so no return to Java frees the local references; they
    // have to be deleted by hand.
    env->DeleteLocalRef(version);
    env->DeleteLocalRef(info);
}

// The headless gate answers from a thread of its own; wait (bounded) until the answer is queued.
bool waitForQueuedAnswer() {
    // The steady clock keeps the limit right even if the system time is changed while waiting.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Only the count is looked at. The answer stays queued until the caller runs runPending(),
    // which is what makes the receiver run on the test's own thread.
    while (eng::MainThreadQueue::instance().pendingCount() == 0) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Asks Java for the number of live threads with this name until it is 0, and gives false after 60
// seconds. It serves to prove that something did not happen: once the answering threads are gone,
// they can queue nothing more.
bool waitForNoThreadNamed(const char* name) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (jvmtest::callInt(jvmtest::kTestHost, "liveThreadsNamed", "(Ljava/lang/String;)I", {name}) != 0) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(DesktopHostTest, HeadlessGateAnswersFromTheSettingOrTheScript) {
    struct Case {
        const char* name;
        std::optional<std::string> setting; // mt.gate
        // scriptBefore is given before the gate is shown and has to be kept for it; scriptAfter is
        // given while the gate is already waiting. With neither, the setting decides.
        std::optional<std::string> scriptBefore, scriptAfter;
        bool passed;
    };
    // Only "pass" passes: "2" is an answer, but counts as not passed. Where both exist the script
    // wins, so the last row passes although its setting says "fail".
    const Case cases[] = {
        {"setting pass", "pass", std::nullopt, std::nullopt, true},
        {"setting fail", "fail", std::nullopt, std::nullopt, false},
        {"script answers the waiting gate", std::nullopt, std::nullopt, "pass", true},
        {"script answer kept for the next gate", std::nullopt, "pass", std::nullopt, true},
        {"script answer 2 is not passed", std::nullopt, "2", std::nullopt, false},
        {"script beats the setting", "fail", "pass", std::nullopt, true},
    };
    NativeHelper* helper = NativeHelper::getInstance();
    const std::thread::id mainThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer left in the queue would end the wait below at once and be taken for this row's
        // answer.
        eng::MainThreadQueue::instance().clear();
        jvmtest::setSystemProperty("mt.gate", c.setting);
        std::vector<std::pair<bool, std::string>> answers;
        // The receiver refers to this row's answers vector, so each row installs its own, and the
        // last one is removed after the loop.
        helper->onParentalGate = [&](bool passed, const std::string& tag) {
            // The gate answers from another thread, but the receiver must run where runPending()
            // is called.
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            answers.emplace_back(passed, tag);
        };
        if (c.scriptBefore)
            jvmtest::callVoid(kGate, "setScriptedAnswer", "(Ljava/lang/String;)V", {*c.scriptBefore});
        jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {"Extras"});
        if (c.scriptAfter) {
            // With no setting and no earlier script answer the gate may not decide by itself, so
            // nothing may be queued before the script speaks.
            EXPECT_EQ(eng::MainThreadQueue::instance().pendingCount(), 0u);
            jvmtest::callVoid(kGate, "setScriptedAnswer", "(Ljava/lang/String;)V", {*c.scriptAfter});
        }
        ASSERT_TRUE(waitForQueuedAnswer());
        eng::MainThreadQueue::instance().runPending();
        // Comparing the whole list also catches a second answer or a wrong tag. A gate that is not
        // passed still has to report false; it may not stay silent.
        EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{c.passed, "Extras"}}));
    }
    jvmtest::setSystemProperty("mt.gate", std::nullopt);
    helper->onParentalGate = nullptr;
}

TEST(DesktopHostTest, ScriptedNoAnswerLeavesExactlyOneGateUnanswered) {
    struct Case {
        const char* name;
        std::optional<std::string> setting;
        std::vector<std::pair<const char*, const char*>> steps; // {"show", tag} or {"script", answer}
    };
    // "none" is used up by one gate. In the first row it silences Extras, and OurApps then falls
    // back to the setting. In the second, Extras is not left waiting, so the later "pass" is kept
    // for OurApps. In the third, "none" ends the wait of Extras, with the same result. In the
    // last, "pass" overwrites "none" before any gate is shown. Every row therefore ends with
    // OurApps passed and nothing for Extras.
    const Case cases[] = {
        {"none beats the setting", "pass", {{"script", "none"}, {"show", "Extras"}, {"show", "OurApps"}}},
        {"the unanswered gate does not wait",
         std::nullopt,
         {{"script", "none"}, {"show", "Extras"}, {"script", "pass"}, {"show", "OurApps"}}},
        {"none drops the waiting gate",
         std::nullopt,
         {{"show", "Extras"}, {"script", "none"}, {"script", "pass"}, {"show", "OurApps"}}},
        {"a later answer replaces none",
         std::nullopt,
         {{"script", "none"}, {"script", "pass"}, {"show", "OurApps"}}},
    };
    NativeHelper* helper = NativeHelper::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::MainThreadQueue::instance().clear();
        jvmtest::setSystemProperty("mt.gate", c.setting);
        std::vector<std::pair<bool, std::string>> answers;
        helper->onParentalGate = [&](bool passed, const std::string& tag) {
            answers.emplace_back(passed, tag);
        };
        for (const auto& [step, word] : c.steps) {
            // Both words are C strings, so one side is made a std::string; a plain == would
            // compare addresses.
            if (std::string(step) == "show")
                jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {word});
            else
                jvmtest::callVoid(kGate, "setScriptedAnswer", "(Ljava/lang/String;)V", {word});
        }
        // The order matters: first the expected answer, then the end of the answering threads, and
        // only then is the queue run, so a late answer for Extras would be delivered in the same
        // run and spoil the comparison.
        ASSERT_TRUE(waitForQueuedAnswer());
        // Every answering thread has finished, so a wrong answer for "Extras" would be queued by now.
        ASSERT_TRUE(waitForNoThreadNamed("host-gate"));
        eng::MainThreadQueue::instance().runPending();
        EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{true, "OurApps"}}));
    }
    jvmtest::setSystemProperty("mt.gate", std::nullopt);
    helper->onParentalGate = nullptr;
}

} // namespace
