/*
 * Gives native threads access to static Java methods and converts strings between Java's UTF-16
 * and UTF-8. setJavaVM() has to come first: it stores the VM that getEnv() needs and, on a thread
 * the VM knows, a class loader for later look-ups. getStaticMethodInfo() then gets the thread's
 * environment, finds the class through that loader and resolves the method. Java exceptions raised
 * on the way are cleared and turned into null or false results. The VM pointer is atomic and the
 * loader is guarded by a mutex, because any thread may ask for them.
 */
#include "engine/jni/JniHelper.h"

#include <atomic>
#include <mutex>

namespace eng {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// The app's class loader and its loadClass method. A thread that native code attached has only the
// system loader in its context, which does not see the app's classes on every platform.
std::mutex g_loaderMutex;
jobject g_classLoader = nullptr; // global reference
jmethodID g_loadClass = nullptr;

// Detaches a thread that getEnv attached, when that thread ends.
struct AttachedThread {
    // Stays null on threads that were attached by someone else or belong to Java, so those are not
    // detached here.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

// Returns a new local reference that the caller deletes, or null. The thread's context loader is
// preferred, with the system loader as the fallback.
jobject currentClassLoader(JNIEnv* env) {
    jobject loader = nullptr;
    jclass threadClass = env->FindClass("java/lang/Thread");
    if (threadClass) {
        jmethodID current = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        jmethodID context =
            env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        jobject thread = current && context ? env->CallStaticObjectMethod(threadClass, current) : nullptr;
        // The pending exception must be cleared before the next call, since most JNI functions may
        // not be called while one is pending.
        if (!JniHelper::clearException(env) && thread) loader = env->CallObjectMethod(thread, context);
        if (JniHelper::clearException(env)) loader = nullptr;
        if (thread) env->DeleteLocalRef(thread);
        env->DeleteLocalRef(threadClass);
    }
    JniHelper::clearException(env);
    if (loader) return loader;

    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (loaderClass) {
        jmethodID system =
            env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
        if (system) loader = env->CallStaticObjectMethod(loaderClass, system);
        if (JniHelper::clearException(env)) loader = nullptr;
        env->DeleteLocalRef(loaderClass);
    }
    JniHelper::clearException(env);
    return loader;
}

void cacheClassLoader(JNIEnv* env) {
    jobject loader = currentClassLoader(env);
    if (!loader) return;
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;")
                    : nullptr;
    // The method ID outlives this reference: it stays valid as long as its class is loaded, and
    // java.lang.ClassLoader is not unloaded.
    if (loaderClass) env->DeleteLocalRef(loaderClass);
    JniHelper::clearException(env);
    if (!loadClass) {
        env->DeleteLocalRef(loader);
        return;
    }
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    // Threads in the middle of a look-up are not disturbed, because findClass() works on its own
    // local reference, taken under the same lock.
    if (g_classLoader) env->DeleteGlobalRef(g_classLoader);
    g_classLoader = env->NewGlobalRef(loader);
    g_loadClass = loadClass;
    env->DeleteLocalRef(loader);
}

jclass findClass(JNIEnv* env, const char* classPath) {
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        // The local reference lets loadClass run outside the lock. It executes Java code, which
        // could load a library or call back into this file and would then block on a mutex its own
        // thread holds.
        if (g_classLoader) loader = env->NewLocalRef(g_classLoader);
        loadClass = g_loadClass;
    }
    if (!loader) {
        jclass cls = env->FindClass(classPath);
        JniHelper::clearException(env);
        return cls;
    }
    // loadClass expects dots where FindClass takes slashes: "a/b/C" becomes "a.b.C".
    std::string binaryName(classPath);
    for (char& c : binaryName)
        if (c == '/') c = '.';
    jstring name = JniHelper::newStringUTF(env, binaryName);
    jobject cls = name ? env->CallObjectMethod(loader, loadClass, name) : nullptr;
    if (JniHelper::clearException(env)) cls = nullptr;
    if (name) env->DeleteLocalRef(name);
    env->DeleteLocalRef(loader);
    return static_cast<jclass>(cls);
}

// Splits the code point into groups of six bits from the right; the first byte holds the rest and
// the length marker. U+20AC takes three bytes: E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at `i` (advancing it); a malformed sequence gives U+FFFD and skips one byte.
char32_t decodeUtf8(const std::string& s, size_t& i) {
    // char may be signed, in which case bytes from 0x80 up would be negative and pass for ASCII.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    // min is the smallest code point that needs this length. It rejects overlong forms: C0 80
    // decodes to 0, below 0x80, so each of the two bytes ends up as a U+FFFD.
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // i + extra is the index of the last byte needed. For E2 82 at the end of a two-byte string
    // that is 2, which is already outside.
    if (i + extra >= s.size()) { // truncated sequence
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Surrogates are refused as well, so newStringUTF() never receives half a pair from here.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

} // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
    if (!vm) return;
    JNIEnv* env = nullptr;
    // Only asks for the environment and does not attach: on a thread unknown to the VM the class
    // loader is left as it was.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env) cacheClassLoader(env);
}

const char* const JniHelper::kAttachedThreadName = "eng-native";

JavaVM* JniHelper::getJavaVM() {
    return g_vm.load();
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    // Attaching helps only a detached thread; other states, such as an unsupported JNI version,
    // give null.
    if (state != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>(kAttachedThreadName), nullptr};
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
    // Set only after attaching here, which arms the detach at thread exit. Later calls on this
    // thread return at the JNI_OK check above.
    t_attached.vm = vm;
    return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature) {
    // Reset first, so every false return leaves the fields null. On success env and classID are
    // valid only on the calling thread.
    info = {};
    if (!classPath || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = findClass(env, classPath);
    if (!cls) return false;
    // Also runs the class's static initialiser the first time; a failing one is a clean miss.
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (clearException(env) || !method) {
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring str) {
    if (!env || !str) return "";
    const jsize length = env->GetStringLength(str);
    std::u16string units(static_cast<size_t>(length), u'\0');
    // Copies the UTF-16 units instead of using GetStringUTFChars, whose modified UTF-8 encodes
    // characters above U+FFFF and the zero character differently from standard UTF-8.
    env->GetStringRegion(str, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (clearException(env)) return "";
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i steps over the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // lone surrogate
        }
        appendUtf8(out, cp);
    }
    return out;
}

jstring JniHelper::newStringUTF(JNIEnv* env, const std::string& utf8) {
    if (!env) return nullptr;
    std::u16string units;
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = decodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            // The reverse of the pairing in jstring2string(): 0x1F600 - 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    // The length is passed explicitly, so zero characters inside the text are kept. The result is
    // a local reference, or null when the VM could not create the string.
    jstring str =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (clearException(env)) return nullptr;
    return str;
}

bool JniHelper::clearException(JNIEnv* env, bool describe) {
    if (!env || !env->ExceptionCheck()) return false;
    // Must come before the clear, which removes the exception that is to be printed.
    if (describe) env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

} // namespace eng
