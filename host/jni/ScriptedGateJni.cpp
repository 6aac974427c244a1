// The scripted gate answer handed to the Java host activity.
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "host/NativeHelper.h"
#include "host/ScriptedGate.h"

namespace {
constexpr const char* kHostMethod = "setScriptedGateAnswer";
}

bool ScriptedGate::forwardToHost(const std::string& word) {
    // The host bridge's calling pattern: look-up, a new Java string, the call, then the class
    // reference and the string are deleted in that order.
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, AppActivityClassName, kHostMethod,
                                             "(Ljava/lang/String;)V")) {
        // A script waiting for this answer would otherwise stall without a word.
        eng::warn("gate: the host takes no scripted answer; '%s' is dropped", word.c_str());
        return false;
    }
    jstring answer = eng::JniHelper::newStringUTF(info.env, word);
    info.env->CallStaticVoidMethod(info.classID, info.methodID, answer);
    bool thrown = eng::JniHelper::clearException(info.env, true);
    info.env->DeleteLocalRef(info.classID);
    if (answer) info.env->DeleteLocalRef(answer);
    return !thrown;
}
