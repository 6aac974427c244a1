#include "host/ScriptedGate.h"

#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/ScriptHooks.h"
#include "host/NativeHelper.h"

namespace {
constexpr const char* kHostMethod = "setScriptedGateAnswer";

bool isAnswer(const std::string& word) {
    return word == "pass" || word == "fail" || word == "none";
}
} // namespace

void ScriptedGate::install() {
    eng::ScriptHooks::registerCommand(kCommand, [](const std::vector<std::string>& args) { forward(args); });
}

bool ScriptedGate::forward(const std::vector<std::string>& args) {
    if (args.size() != 1 || !isAnswer(args[0])) {
        std::string given;
        for (const std::string& a : args)
            given += (given.empty() ? "" : " ") + a;
        eng::warn("gate: wants pass, fail or none, not '%s'", given.c_str());
        return false;
    }
    // The host bridge's calling pattern: look-up, a new Java string, the call, then the class
    // reference and the string are deleted in that order.
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, AppActivityClassName, kHostMethod,
                                             "(Ljava/lang/String;)V")) {
        // A script waiting for this answer would otherwise stall without a word.
        eng::warn("gate: the host takes no scripted answer; '%s' is dropped", args[0].c_str());
        return false;
    }
    jstring answer = eng::JniHelper::newStringUTF(info.env, args[0]);
    info.env->CallStaticVoidMethod(info.classID, info.methodID, answer);
    bool thrown = eng::JniHelper::clearException(info.env, true);
    info.env->DeleteLocalRef(info.classID);
    if (answer) info.env->DeleteLocalRef(answer);
    return !thrown;
}
