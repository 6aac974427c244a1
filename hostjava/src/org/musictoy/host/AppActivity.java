package org.musictoy.host;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * The desktop host activity: starts the toy's native library on this thread, which becomes the
 * engine's main thread, and serves the library's static calls. The natives below are found by the
 * JVM in libmusictoy through their JNI names.
 */
public final class AppActivity {
    private AppActivity() {}

    /** Longest wait of a shutdown for the engine's teardown before the process goes regardless. */
    private static final long TEARDOWN_WAIT_SECONDS = 30;

    private static final CountDownLatch engineDone = new CountDownLatch(1);

    public static void main(String[] args) {
        HostSettings.readFlags(args);
        try {
            System.loadLibrary("musictoy");
        } catch (UnsatisfiedLinkError e) {
            System.err.println("music-toy: cannot load the native library: " + e.getMessage());
            System.exit(1);
        }
        // SIGTERM, SIGINT and System.exit on another thread run the JVM's shutdown, which ends in
        // exit() and the library's static destructors. Before that, the engine's loop must stop
        // and tear down on this thread; the hook asks for it and waits.
        Runtime.getRuntime().addShutdownHook(new Thread(AppActivity::stopEngine, "music-toy-shutdown"));
        int code;
        try {
            code = run(args);
        } finally {
            engineDone.countDown();
        }
        System.out.flush();
        // Swing's thread would otherwise keep the process alive after the window closed.
        System.exit(code);
    }

    private static void stopEngine() {
        requestQuit();
        try {
            if (!engineDone.await(TEARDOWN_WAIT_SECONDS, TimeUnit.SECONDS))
                System.err.println("music-toy: the engine did not stop in time; exiting anyway");
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        System.out.flush();
    }

    private static native int run(String[] args);

    private static native void requestQuit();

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
