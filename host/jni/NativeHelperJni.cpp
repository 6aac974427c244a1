#include "host/NativeHelper.h"

#include "engine/jni/JniHelper.h"

#include <vector>

namespace {

// One host call: look-up, string arguments as new Java strings, the call, then the local
// references (class first, then each Java string). A miss does nothing.
class HostCall {
public:
    HostCall(const char* method, const char* signature) {
        found_ = eng::JniHelper::getStaticMethodInfo(info_, AppActivityClassName, method, signature);
    }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    ~HostCall() {
        if (!found_) return;
        info_.env->DeleteLocalRef(info_.classID);
        for (jobject ref : strings_)
            if (ref) info_.env->DeleteLocalRef(ref);
    }

    explicit operator bool() const { return found_; }

    jstring string(const std::string& value) {
        jstring str = eng::JniHelper::newStringUTF(info_.env, value);
        strings_.push_back(str);
        return str;
    }

    template <typename... Args> void callVoid(Args... args) {
        info_.env->CallStaticVoidMethod(info_.classID, info_.methodID, args...);
        eng::JniHelper::clearException(info_.env, true);
    }

    template <typename... Args> std::string callString(Args... args) {
        auto result =
            static_cast<jstring>(info_.env->CallStaticObjectMethod(info_.classID, info_.methodID, args...));
        if (eng::JniHelper::clearException(info_.env, true)) result = nullptr;
        strings_.push_back(result);
        return eng::JniHelper::jstring2string(info_.env, result);
    }

private:
    eng::JniMethodInfo info_;
    bool found_ = false;
    std::vector<jobject> strings_;
};

void callVoid(const char* method) {
    HostCall call(method, "()V");
    if (call) call.callVoid();
}

void callVoidWithString(const char* method, const std::string& value) {
    HostCall call(method, "(Ljava/lang/String;)V");
    if (call) call.callVoid(call.string(value));
}

std::string callString(const char* method) {
    HostCall call(method, "()Ljava/lang/String;");
    return call ? call.callString() : std::string();
}

} // namespace

void NativeHelper::hideBanner() {
    callVoid("hideBanner");
}

void NativeHelper::reportScreenChange(const std::string& screen) {
    callVoidWithString("reportScreenChange", screen);
}

std::string NativeHelper::getAppType() {
    return callString("getAppType");
}

std::string NativeHelper::getAppVersion() {
    return callString("getAppVersion");
}

std::string NativeHelper::getBundleId() {
    return callString("getBundleId");
}

std::string NativeHelper::getRateLink() {
    return callString("getRateLink");
}

void NativeHelper::sendEmail(const std::string& subject, const std::string& body, const std::string& extra) {
    HostCall call("sendEmail", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!call) return;
    jstring a = call.string(subject);
    jstring b = call.string(body);
    jstring c = call.string(extra);
    call.callVoid(a, b, c);
}

void NativeHelper::showParentalGate(const std::string& tag) {
    callVoidWithString("showParentalGate", tag);
}

void NativeHelper::openAppUrl(const std::string& link) {
    callVoidWithString("openAppUrl", link);
}

void NativeHelper::adButtonCall() {
    callVoid("adButtonCall");
}

void NativeHelper::showImagePicker() {
    callVoid("showImagePicker");
}

void NativeHelper::takePhoto() {
    callVoid("takePhoto");
}

std::string NativeHelper::getPromotionSetting(const std::string& name) {
    HostCall call("getPromotionSetting", "(Ljava/lang/String;)Ljava/lang/String;");
    if (!call) return std::string();
    jstring n = call.string(name);
    return call.callString(n);
}

std::string NativeHelper::getStoragePath() {
    return callString("getStoragePath");
}

void NativeHelper::goToVideos() {
    callVoid("goToVideos");
}
