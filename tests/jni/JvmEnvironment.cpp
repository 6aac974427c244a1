#include "JvmEnvironment.h"

#include "engine/jni/JniHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// The JVM handles SIGSEGV itself (null checks, safepoints), and its own allocations at exit are not
// ours to report; these defaults apply to this test program only.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet."
           "so\n";
}

// ThreadSanitizer sees the JVM's own threads only through the calls it intercepts (sockets, locks),
// without the JVM's inner ordering, so what it reports inside the JVM is noise; races in our code
// are still reported, also when a Java thread runs it.
extern "C" __attribute__((used)) const char* __tsan_default_suppressions() {
    return "race:libjvm.so\nrace:libjava.so\nrace:libnio.so\nrace:libnet.so\ndeadlock:libjvm.so\n";
}

namespace jvmtest {

bool windowed() {
    return std::getenv("MT_JNI_WINDOWED") != nullptr && std::getenv("DISPLAY") != nullptr;
}

namespace {

JavaVM* g_vm = nullptr;

// -Xcheck:jni only prints what it finds (a call with an exception pending, local references piling
// up); the VM's output goes through this hook so that such a finding fails the test. A finding is
// charged once its first stack line shows where it was made: the JDK's own desktop code (its font
// scaler, reached only when the window tests draw text) is not ours to fix and is not counted.
std::atomic<int> g_jniWarnings{0};
std::mutex g_warningMutex;
std::string g_firstWarning;
std::string g_pendingWarning; // a finding whose stack has not been printed yet

void charge(const std::string& warning) {
    if (g_jniWarnings++ == 0) g_firstWarning = warning;
}

jint JNICALL vmOutput(FILE* stream, const char* format, va_list args) {
    char text[4096];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> lock(g_warningMutex);
        const bool finding =
            std::strstr(text, "WARNING in native method") || std::strstr(text, "WARNING: JNI local refs");
        if (!g_pendingWarning.empty() && (finding || std::strstr(text, "\tat "))) {
            if (finding || !std::strstr(text, "(java.desktop@")) charge(g_pendingWarning);
            g_pendingWarning.clear();
        }
        if (finding) g_pendingWarning = text;
    }
    return std::vfprintf(stream, format, args);
}

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + MT_JNI_TEST_CLASSPATH;
        std::string libraryPath = std::string("-Djava.library.path=") + MT_JNI_LIBRARY_DIR;
        std::vector<JavaVMOption> options = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>(libraryPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmOutput)},
        };
        // The window tests run under a display of their own and need the host's real windows.
        if (!windowed()) {
            options.push_back({const_cast<char*>("-Djava.awt.headless=true"), nullptr});
            options.push_back({const_cast<char*>("-Dmt.headless=true"), nullptr});
        }
        JavaVMInitArgs init{};
        init.version = JNI_VERSION_1_8;
        init.nOptions = static_cast<jint>(options.size());
        init.options = options.data();
        init.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &init), JNI_OK);
        eng::JniHelper::setJavaVM(g_vm);
    }

    // Each test runs in a process of its own, so a finding is charged to the test that caused it.
    void TearDown() override {
        std::lock_guard<std::mutex> lock(g_warningMutex);
        if (!g_pendingWarning.empty()) charge(g_pendingWarning);
        EXPECT_EQ(g_jniWarnings.load(), 0) << "the JVM's JNI checks reported: " << g_firstWarning;
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// Local references of one helper call, freed together.
class LocalFrame {
public:
    LocalFrame() { env()->PushLocalFrame(16); }
    ~LocalFrame() { env()->PopLocalFrame(nullptr); }
};

std::vector<jvalue> toJava(const std::vector<Arg>& args) {
    std::vector<jvalue> values;
    for (const Arg& arg : args) {
        jvalue v{};
        if (arg.isNumber)
            v.i = arg.number;
        else
            v.l = arg.text ? eng::JniHelper::newStringUTF(env(), *arg.text) : nullptr;
        values.push_back(v);
    }
    return values;
}

jclass findClass(const char* cls) {
    jclass found = env()->FindClass(cls);
    EXPECT_NE(found, nullptr) << cls;
    return found;
}

jmethodID findMethod(jclass cls, const char* method, const char* signature) {
    jmethodID id = cls ? env()->GetStaticMethodID(cls, method, signature) : nullptr;
    EXPECT_NE(id, nullptr) << method << signature;
    return id;
}

void failOnJavaException(const char* method) {
    if (env()->ExceptionCheck()) {
        env()->ExceptionDescribe();
        env()->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << method;
    }
}

} // namespace

JNIEnv* env() {
    return eng::JniHelper::getEnv();
}

void callVoid(const char* cls, const char* method, const char* signature, const std::vector<Arg>& args) {
    LocalFrame frame;
    jclass c = findClass(cls);
    jmethodID m = findMethod(c, method, signature);
    if (!m) return;
    std::vector<jvalue> values = toJava(args);
    env()->CallStaticVoidMethodA(c, m, values.data());
    failOnJavaException(method);
}

std::optional<std::string> callString(const char* cls, const char* method, const char* signature,
                                      const std::vector<Arg>& args) {
    LocalFrame frame;
    jclass c = findClass(cls);
    jmethodID m = findMethod(c, method, signature);
    if (!m) return std::nullopt;
    std::vector<jvalue> values = toJava(args);
    auto result = static_cast<jstring>(env()->CallStaticObjectMethodA(c, m, values.data()));
    failOnJavaException(method);
    if (!result) return std::nullopt;
    return eng::JniHelper::jstring2string(env(), result);
}

int callInt(const char* cls, const char* method, const char* signature, const std::vector<Arg>& args) {
    LocalFrame frame;
    jclass c = findClass(cls);
    jmethodID m = findMethod(c, method, signature);
    if (!m) return -1;
    std::vector<jvalue> values = toJava(args);
    jint result = env()->CallStaticIntMethodA(c, m, values.data());
    failOnJavaException(method);
    return result;
}

bool callBool(const char* cls, const char* method, const char* signature, const std::vector<Arg>& args) {
    LocalFrame frame;
    jclass c = findClass(cls);
    jmethodID m = findMethod(c, method, signature);
    if (!m) return false;
    std::vector<jvalue> values = toJava(args);
    jboolean result = env()->CallStaticBooleanMethodA(c, m, values.data());
    failOnJavaException(method);
    return result == JNI_TRUE;
}

void setSystemProperty(const std::string& key, const std::optional<std::string>& value) {
    if (value)
        callString("java/lang/System", "setProperty",
                   "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", {key, *value});
    else
        callString("java/lang/System", "clearProperty", "(Ljava/lang/String;)Ljava/lang/String;", {key});
}

std::vector<Call> takeCalls() {
    const std::string all = callString(kTestHost, "takeCalls", "()Ljava/lang/String;").value_or("");
    std::vector<Call> calls;
    if (all.empty()) return calls;
    Call current(1);
    for (char c : all) {
        if (c == '\x1e') {
            calls.push_back(current);
            current = Call(1);
        } else if (c == '\x1f') {
            current.emplace_back();
        } else {
            current.back() += c;
        }
    }
    calls.push_back(current);
    return calls;
}

void setResult(const std::string& method, const std::optional<std::string>& value) {
    callVoid(kTestHost, "setResult", "(Ljava/lang/String;Ljava/lang/String;)V",
             {method, value ? Arg(*value) : Arg(std::nullopt)});
}

void failOnNextCall(const std::string& method) {
    callVoid(kTestHost, "failOnNextCall", "(Ljava/lang/String;)V", {method});
}

void callbackFromJavaThread(const std::string& callback, int value, const std::optional<std::string>& text) {
    callVoid(kTestHost, "callbackFromJavaThread", "(Ljava/lang/String;ILjava/lang/String;)V",
             {callback, value, text ? Arg(*text) : Arg(std::nullopt)});
}

} // namespace jvmtest
