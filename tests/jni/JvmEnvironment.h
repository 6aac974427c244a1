#pragma once
// One real JVM for the whole test process (a process can only ever create one), with the
// recording host class first on its class path and the real desktop host's classes after it.
#include <jni.h>
#include <optional>
#include <string>
#include <vector>

namespace jvmtest {

JNIEnv* env();
// The JVM has a display and no headless flags (MT_JNI_WINDOWED set, under xvfb-run).
bool windowed();

// A Java argument: a string (nullopt is Java null) or an int.
struct Arg {
    Arg(const char* s) : text(std::string(s)) {}
    Arg(std::string s) : text(std::move(s)) {}
    Arg(std::nullopt_t) {}
    Arg(int v) : number(v), isNumber(true) {}
    std::optional<std::string> text;
    int number = 0;
    bool isNumber = false;
};

// Static calls on a class by slash-separated path; a Java exception fails the current test.
void callVoid(const char* cls, const char* method, const char* signature, const std::vector<Arg>& args = {});
std::optional<std::string> callString(const char* cls, const char* method, const char* signature,
                                      const std::vector<Arg>& args = {});
int callInt(const char* cls, const char* method, const char* signature, const std::vector<Arg>& args = {});
bool callBool(const char* cls, const char* method, const char* signature, const std::vector<Arg>& args = {});
void setSystemProperty(const std::string& key, const std::optional<std::string>& value);

// The recording host class.
inline constexpr const char* kTestHost = "org/musictoy/host/AppActivity";
using Call = std::vector<std::string>; // method name, then its arguments
std::vector<Call> takeCalls();
void setResult(const std::string& method, const std::optional<std::string>& value);
void failOnNextCall(const std::string& method);
// Runs a callback ("parentalGate", "imagePicked", "photoTaken", "videos") on a new Java thread.
void callbackFromJavaThread(const std::string& callback, int value, const std::optional<std::string>& text);

} // namespace jvmtest
