package org.musictoy.host;

/**
 * The desktop host activity: starts the toy's native library on this thread, which becomes the
 * engine's main thread, and serves the library's static calls. The natives below are found by the
 * JVM in libmusictoy through their JNI names.
 */
public final class AppActivity {
    private AppActivity() {}

    public static void main(String[] args) {
        HostSettings.readFlags(args);
        try {
            System.loadLibrary("musictoy");
        } catch (UnsatisfiedLinkError e) {
            System.err.println("music-toy: cannot load the native library: " + e.getMessage());
            System.exit(1);
        }
        int code = run(args);
        System.out.flush();
        // Swing's thread would otherwise keep the process alive after the window closed.
        System.exit(code);
    }

    private static native int run(String[] args);

    public static native void parentalGateCallback(int passed, String tag);

    public static native void imagePickedCallback(String path);

    public static native void photoTakenCallback(String path);

    public static native void videosCallback();

    public static void reportScreenChange(String screen) {
        HostLog.line("screen " + screen);
    }

    public static String getAppType() {
        return HostSettings.appType();
    }

    public static String getAppVersion() {
        return BuildInfo.VERSION;
    }

    public static String getBundleId() {
        return HostSettings.bundleId();
    }

    public static String getRateLink() {
        return HostSettings.rateLink();
    }

    /** The third argument has no use on the desktop. */
    public static void sendEmail(String subject, String body, String unused) {
        HostLinks.sendEmail(subject, body);
    }

    public static void showParentalGate(String tag) {
        ParentalGate.show(tag);
    }

    /** For the headless script: answers the waiting gate, or the next one ("pass", "fail", a number). */
    public static void setScriptedGateAnswer(String answer) {
        ParentalGate.setScriptedAnswer(answer);
    }

    public static void openAppUrl(String link) {
        HostLinks.openAppUrl(link);
    }

    public static void adButtonCall() {
        HostLog.line("ad button");
    }

    public static void hideBanner() {
        HostLog.line("hide banner");
    }

    public static void showImagePicker() {
        HostLog.line("image picker not available");
    }

    public static void takePhoto() {
        HostLog.line("camera not available");
    }

    /** Run-time promotion addresses: -Dmt.promotionBaseUrl=... and so on; "" keeps the built-in one. */
    public static String getPromotionSetting(String name) {
        return HostSettings.promotionSetting(name);
    }

    public static String getStoragePath() {
        return "";
    }

    public static void goToVideos() {
        HostLog.line("videos not available");
    }
}
