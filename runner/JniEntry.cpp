// The library's entry from the host activity: the JVM calls AppActivity.run on its main thread.
#include "engine/jni/JniHelper.h"
#include "engine/platform/ProgramQuit.h"
#include "runner/DesktopMain.h"

#include <jni.h>
#include <string>
#include <vector>

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::JniHelper::setJavaVM(vm);
    return JNI_VERSION_1_6;
}

JNIEXPORT jint JNICALL Java_org_musictoy_host_AppActivity_run(JNIEnv* env, jclass, jobjectArray args) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK) eng::JniHelper::setJavaVM(vm);

    std::vector<std::string> words{"music-toy"};
    const jsize count = args ? env->GetArrayLength(args) : 0;
    for (jsize i = 0; i < count; ++i) {
        auto arg = static_cast<jstring>(env->GetObjectArrayElement(args, i));
        words.push_back(eng::JniHelper::jstring2string(env, arg));
        if (arg) env->DeleteLocalRef(arg);
    }
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return runDesktopProgram(static_cast<int>(words.size()), argv.data());
}

// The host's shutdown hook: SIGTERM, SIGINT or an exit elsewhere in the JVM. The loop on the main
// thread ends and tears down; the hook waits for it before the JVM lets the process exit.
JNIEXPORT void JNICALL Java_org_musictoy_host_AppActivity_requestQuit(JNIEnv*, jclass) {
    eng::ProgramQuit::request();
}

} // extern "C"
