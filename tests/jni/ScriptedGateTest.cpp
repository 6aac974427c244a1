// The headless script's "gate" command reaches the host activity's scripted gate answer.
#include "JvmEnvironment.h"

#include "engine/base/Log.h"
#include "engine/platform/Script.h"
#include "engine/platform/ScriptHooks.h"
#include "host/NativeHelper.h"
#include "host/ScriptedGate.h"

#include <gtest/gtest.h>

namespace {

// True if a single captured line contains the text; a substring is enough, so whatever the log
// puts around the message does not matter.
bool logged(const eng::LogCapture& log, const std::string& part) {
    for (const std::string& line : log.lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The script hooks and the host class name are global state, so they are put back around every
// test. savedClassName_ is read when the fixture is constructed, before a test body can change the
// name, and TearDown restores it even when an ASSERT leaves the body early.
class ScriptedGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ScriptHooks::clear();
        jvmtest::takeCalls();
    }
    void TearDown() override {
        AppActivityClassName = savedClassName_;
        eng::ScriptHooks::clear();
    }
    const char* savedClassName_ = AppActivityClassName;
};

TEST_F(ScriptedGateTest, ScriptLinesReachTheHostAsItsScriptedAnswer) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::parse("at 0.5 gate pass\ngate fail\nat 1 gate none\n", "answers.txt", error);
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(script->checkCommands("answers.txt", error)) << "nothing registered yet";
    ScriptedGate::install();
    // Installing twice must change nothing: the exact list of three calls below would show an
    // answer that was forwarded twice.
    ScriptedGate::install();
    ASSERT_TRUE(script->checkCommands("answers.txt", error)) << error;

    // Runs the events in list order without waiting for their times.
    for (const eng::ScriptEvent& e : script->events)
        EXPECT_TRUE(eng::ScriptHooks::run(e.name, e.args));
    EXPECT_EQ(jvmtest::takeCalls(), (std::vector<jvmtest::Call>{{"setScriptedGateAnswer", "pass"},
                                                                {"setScriptedGateAnswer", "fail"},
                                                                {"setScriptedGateAnswer", "none"}}));
}

TEST_F(ScriptedGateTest, AnythingButOneKnownAnswerIsRefusedWithAReason) {
    const std::vector<std::vector<std::string>> refused = {
        {}, {"maybe"}, {"PASS"}, {"1"}, {"pass", "fail"}, {""},
    };
    for (const auto& args : refused) {
        // A fresh capture for each case, so the reason logged for an earlier one cannot satisfy
        // this check.
        eng::LogCapture log;
        EXPECT_FALSE(ScriptedGate::forward(args));
        EXPECT_TRUE(logged(log, "gate: wants pass, fail or none")) << args.size();
    }
    EXPECT_TRUE(jvmtest::takeCalls().empty()) << "nothing reaches the host";

    std::string error;
    // No hook is installed in this test, so it is the parser itself that refuses the answer,
    // naming the file and the line.
    EXPECT_FALSE(eng::Script::parse("gate maybe\n", "bad.txt", error));
    EXPECT_EQ(error, "bad.txt:1: 'gate' wants pass, fail or none");
}

TEST_F(ScriptedGateTest, AHostWithoutScriptedAnswersIsReported) {
    for (const char* className : {"org/musictoy/host/NoSuchActivity", "org/musictoy/host/PartialActivity"}) {
        SCOPED_TRACE(className);
        AppActivityClassName = className;
        eng::LogCapture log;
        // "pass" is a valid answer, so the refusal here comes from the host class and not from the
        // check of the arguments.
        EXPECT_FALSE(ScriptedGate::forward({"pass"}));
        EXPECT_TRUE(logged(log, "gate: the host takes no scripted answer; 'pass' is dropped"));
    }
    AppActivityClassName = savedClassName_;
    EXPECT_TRUE(jvmtest::takeCalls().empty());
}

} // namespace
