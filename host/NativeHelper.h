#pragma once
// The toy's way to the host activity: static Java methods called over JNI, and the receivers that
// the host's answers are handed to.
#include <functional>
#include <string>

// Slash-separated JNI path of the host activity class whose static methods are called.
extern const char* AppActivityClassName;

class NativeHelper {
public:
    static NativeHelper* instance;
    static bool instanceFlag;
    // Created on first use, never destroyed.
    static NativeHelper* getInstance();

    // Set and emptied by screens on the main thread; the last assignment wins.
    std::function<void(const std::string& path)> onImagePicked;
    std::function<void(const std::string& path)> onPhotoTaken;
    std::function<void()> onVideosClosed;
    // Always called on the main thread, at the frame after the host answered.
    std::function<void(bool passed, const std::string& tag)> onParentalGate;

    // Each of these is one call of the host's static method of the same name. An unreachable
    // host does nothing; string results are then empty.
    static void hideBanner();
    static void reportScreenChange(const std::string& screen);
    static std::string getAppType();
    static std::string getAppVersion();
    static std::string getBundleId();
    static std::string getRateLink();
    static void sendEmail(const std::string& subject, const std::string& body, const std::string& extra);
    static void showParentalGate(const std::string& tag);
    static void openAppUrl(const std::string& link);
    static void adButtonCall();
    static void showImagePicker();
    static void takePhoto();
    static std::string getStoragePath();
    // The host's run-time value of a promotion address ("promotionBaseUrl", "promotionVideoLink",
    // "extrasPageLink"); empty when the host sets none, so the built-in default stays.
    static std::string getPromotionSetting(const std::string& name);
    static void goToVideos();

    // Not asked of the host: frame sizes are taken as they are.
    static float getDeviceScaleFactor();

private:
    NativeHelper() = default;
};
