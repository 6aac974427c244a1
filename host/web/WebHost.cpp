// The host bridge in a browser: each call goes to the page's JavaScript host (web/host.js) under
// the method name the Java host uses, and its answers come back through the same receivers.
#include "engine/base/MainThreadQueue.h"
#include "host/NativeHelper.h"
#include "host/ScriptedGate.h"

#include <emscripten.h>

#include <cstdlib>

// A string result comes back allocated with malloc (null for none); the caller frees it.
EM_JS(char*, mt_host_call, (const char* method, const char* a, const char* b, const char* c), {
    return Module.page.hostCall(UTF8ToString(method), a ? UTF8ToString(a) : null, b ? UTF8ToString(b) : null,
                                c ? UTF8ToString(c) : null);
});

namespace {

std::string call(const char* method, const char* a = nullptr, const char* b = nullptr,
                 const char* c = nullptr) {
    char* result = mt_host_call(method, a, b, c);
    std::string out = result ? result : "";
    std::free(result);
    return out;
}

} // namespace

void NativeHelper::hideBanner() {
    call("hideBanner");
}

void NativeHelper::reportScreenChange(const std::string& screen) {
    call("reportScreenChange", screen.c_str());
}

std::string NativeHelper::getAppType() {
    return call("getAppType");
}

std::string NativeHelper::getAppVersion() {
    return call("getAppVersion");
}

std::string NativeHelper::getBundleId() {
    return call("getBundleId");
}

std::string NativeHelper::getRateLink() {
    return call("getRateLink");
}

void NativeHelper::sendEmail(const std::string& subject, const std::string& body, const std::string& extra) {
    call("sendEmail", subject.c_str(), body.c_str(), extra.c_str());
}

void NativeHelper::showParentalGate(const std::string& tag) {
    call("showParentalGate", tag.c_str());
}

void NativeHelper::openAppUrl(const std::string& link) {
    call("openAppUrl", link.c_str());
}

void NativeHelper::adButtonCall() {
    call("adButtonCall");
}

void NativeHelper::showImagePicker() {
    call("showImagePicker");
}

void NativeHelper::takePhoto() {
    call("takePhoto");
}

std::string NativeHelper::getPromotionSetting(const std::string& name) {
    return call("getPromotionSetting", name.c_str());
}

std::string NativeHelper::getStoragePath() {
    return call("getStoragePath");
}

void NativeHelper::goToVideos() {
    call("goToVideos");
}

bool ScriptedGate::forwardToHost(const std::string& answer) {
    call("setScriptedGateAnswer", answer.c_str());
    return true;
}

extern "C" {

// The gate overlay's answer: like the desktop host's, it meets whichever receiver is set when
// the next frame starts.
EMSCRIPTEN_KEEPALIVE void mt_parental_gate_answer(int passed, const char* tag) {
    const bool isPassed = passed == 1;
    std::string tagText = tag ? tag : "";
    eng::MainThreadQueue::instance().post([isPassed, tagText = std::move(tagText)] {
        NativeHelper* helper = NativeHelper::getInstance();
        if (helper->onParentalGate) helper->onParentalGate(isPassed, tagText);
    });
}

EMSCRIPTEN_KEEPALIVE void mt_videos_closed() {
    NativeHelper* helper = NativeHelper::getInstance();
    if (helper->onVideosClosed) helper->onVideosClosed();
}

} // extern "C"
