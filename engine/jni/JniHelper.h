#pragma once
// Calls from native code into static Java methods of the host, from any thread.
#include <jni.h>
#include <string>

namespace eng {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr; // local reference: the caller deletes it
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    // Remembers the VM. Called on a Java thread (library load, or the thread that made the VM),
    // it also keeps that thread's class loader, so that look-ups from threads the native side
    // started find the app's classes too.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's environment; a thread not known to the VM is attached (and detached
    // again when it ends). Null when no VM is set or attaching fails.
    static JNIEnv* getEnv();
    // The Java name of threads that getEnv attached.
    static const char* const kAttachedThreadName;

    // Finds a static method by slash-separated class path, name and JNI signature. A missing
    // class or method gives false, with no Java exception left pending.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);

    // Java string to UTF-8; a null string gives "".
    static std::string jstring2string(JNIEnv* env, jstring str);
    // UTF-8 to a new local Java string. Invalid UTF-8 bytes become U+FFFD.
    static jstring newStringUTF(JNIEnv* env, const std::string& utf8);

    // Clears a pending Java exception (printing it when `describe`); true if one was pending.
    static bool clearException(JNIEnv* env, bool describe = false);
};

} // namespace eng
