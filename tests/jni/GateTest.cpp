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

TEST(GateTest, RandomTappingPracticallyNeverPasses) {
    const int tries = 100000;
    const int tapperPasses = jvmtest::callInt(kTrials, "randomTapperPasses", "(II)I", {tries, 20261224});
    EXPECT_LT(tapperPasses * 10000, tries) << tapperPasses << " of " << tries << " random tries passed";
}

// A reader of each language, who knows how numbers are said in it, passes every time; a language
// without spell-out rules is asked in English.
TEST(GateTest, AReaderOfEachLanguagePassesInTheirOwnWords) {
    struct Case {
        const char* locale;
        const char* askedIn;
        const char* words7241;
    };
    const Case cases[] = {
        {"en-GB", "en-GB", "seven thousand two hundred forty-one"},
        {"de-DE", "de-DE", "siebentausendzweihunderteinundvierzig"},
        {"fr-FR", "fr-FR", "sept mille deux cent quarante-et-un"},
        {"es-ES", "es-ES", "siete mil doscientos cuarenta y uno"},
        {"ja-JP", "ja-JP", "七千二百四十一"},
        {"ar-EG", "ar-EG", "سبعة آلاف ومائتان وواحد وأربعون"},
        {"eu-ES", "en", "seven thousand two hundred forty-one"}, // Basque: no spell-out rules
    };
    for (const auto& c : cases) {
        const auto question = jvmtest::callString(
            kTrials, "question", "(ILjava/lang/String;)Ljava/lang/String;", {7241, c.locale});
        ASSERT_TRUE(question) << c.locale;
        const auto lastTab = question->rfind('\t');
        EXPECT_EQ(question->substr(0, question->find('\t')), c.askedIn) << c.locale;
        EXPECT_EQ(question->substr(lastTab + 1), c.words7241) << c.locale;
        EXPECT_EQ(jvmtest::callInt(kTrials, "grownUpPasses", "(IILjava/lang/String;)I", {3000, 7, c.locale}),
                  3000)
            << c.locale;
    }
}

TEST(GateTest, NoLanguageShowsTheAnswerInDigits) {
    for (int number : {1000, 4317, 9999})
        EXPECT_EQ(jvmtest::callString(kTrials, "localeGivingAwayDigits", "(I)Ljava/lang/String;", {number}),
                  "")
            << number;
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

// A grown-up of each language meets the gate in their own words and letters: it is asked in their
// language (not in English for want of a font), no text of it lacks a glyph (a box on screen), and
// the number they read and type passes. Runs before the test below, which leaves the gate locked.
TEST_F(GateWindowTest, AGrownUpOfEachLanguageReadsItInTheirOwnLettersAndPasses) {
    struct Case {
        const char* language;
        const char* title;
        bool readerPasses; // the test's reader knows how numbers are said in it
    };
    const Case cases[] = {
        {"en-GB", "For grown-ups", true},    {"de-DE", "Für Erwachsene", true},
        {"fr-FR", "Pour les adultes", true}, {"es-ES", "Para adultos", true},
        {"ja-JP", "保護者の方へ", true},     {"ar-EG", "للكبار", true},
        {"zh-CN", "家长专区", false},        {"ru-RU", "Для взрослых", false},
    };
    const char* shots = std::getenv("MT_GATE_LANGUAGE_SHOTS"); // a folder, for looking at them
    for (const Case& c : cases) {
        jvmtest::callVoid(kRobot, "useLanguage", "(Ljava/lang/String;)V", {c.language});
        jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {"Extras"});
        ASSERT_TRUE(jvmtest::callString(kRobot, "waitForQuestion", "()Ljava/lang/String;")) << c.language;
        EXPECT_EQ(jvmtest::callString(kRobot, "title", "()Ljava/lang/String;"), c.title) << c.language;
        EXPECT_EQ(jvmtest::callString(kRobot, "missingGlyphs", "()Ljava/lang/String;"), "") << c.language;
        if (shots)
            jvmtest::callVoid(kRobot, "captureScreen", "(Ljava/lang/String;)V",
                              {std::string(shots) + "/gate-" + c.language + ".png"});
        if (c.readerPasses) {
            jvmtest::callString(kRobot, "answer", "(I)Ljava/lang/String;", {1});
            EXPECT_EQ(takeAnswers(), (std::vector<std::pair<bool, std::string>>{{true, "Extras"}}))
                << c.language;
        } else {
            jvmtest::callVoid(kRobot, "pressEscape", "()V");
            EXPECT_EQ(takeAnswers(), (std::vector<std::pair<bool, std::string>>{{false, "Extras"}}))
                << c.language;
        }
    }
    jvmtest::callVoid(kRobot, "useLanguage", "(Ljava/lang/String;)V", {""});
}

TEST_F(GateWindowTest, TheRightNumberTypedPassesEscapeClosesAWrongNumberFailsAndLocks) {
    jvmtest::callVoid(kGate, "show", "(Ljava/lang/String;)V", {"Extras"});
    const auto question = jvmtest::callString(kRobot, "waitForQuestion", "()Ljava/lang/String;");
    ASSERT_TRUE(question) << "no gate window appeared";
    if (const char* dir = std::getenv("MT_GATE_SHOT")) // documentation pictures
        jvmtest::callVoid(kRobot, "captureScreen", "(Ljava/lang/String;)V", {std::string(dir)});
    // A slip taken back with the pad's Backspace, then the right number.
    jvmtest::callVoid(kRobot, "clickPadKey", "(Ljava/lang/String;)V", {"7"});
    jvmtest::callVoid(kRobot, "clickPadKey", "(Ljava/lang/String;)V", {"4"});
    EXPECT_EQ(jvmtest::callString(kRobot, "typed", "()Ljava/lang/String;"), "74");
    jvmtest::callVoid(kRobot, "clickPadKey", "(Ljava/lang/String;)V", {"Back"});
    EXPECT_EQ(jvmtest::callString(kRobot, "typed", "()Ljava/lang/String;"), "7");
    jvmtest::callVoid(kRobot, "clickPadKey", "(Ljava/lang/String;)V", {"Back"});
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
