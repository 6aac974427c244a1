package org.musictoy.host;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Recording stand-in for the host activity, under the real class's name so that the JVM binds the
 * library's exported callbacks to it exactly as it does for the real host. It comes first on the
 * test class path; the real host's other classes come after it and call back through it.
 */
public final class AppActivity {
    static {
        System.loadLibrary("musictoy");
    }

    private static final String FIELD = "\u001f";
    private static final String RECORD = "\u001e";
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, String> results = new HashMap<>();
    private static String failingMethod;

    private AppActivity() {}

    // ---- control from the test ----

    /** Every call since the last take: records split by U+001E, fields (name, then arguments) by U+001F. */
    public static synchronized String takeCalls() {
        String all = String.join(RECORD, calls);
        calls.clear();
        return all;
    }

    public static synchronized void setResult(String method, String value) {
        results.put(method, value);
    }

    public static synchronized void failOnNextCall(String method) {
        failingMethod = method;
    }

    /** Runs one native callback on a new Java thread and waits for it to finish. */
    public static void callbackFromJavaThread(String callback, int value, String text) throws InterruptedException {
        Thread thread = new Thread(() -> {
            switch (callback) {
            case "parentalGate":
                parentalGateCallback(value, text);
                break;
            case "imagePicked":
                imagePickedCallback(text);
                break;
            case "photoTaken":
                photoTakenCallback(text);
                break;
            case "videos":
                videosCallback();
                break;
            default:
                throw new IllegalArgumentException(callback);
            }
        }, "test-host-thread");
        thread.start();
        thread.join();
    }

    public static int liveThreadsNamed(String name) {
        int count = 0;
        for (Thread thread : Thread.getAllStackTraces().keySet()) {
            if (thread.getName().equals(name)) count++;
        }
        return count;
    }

    public static int utf16Length(String text) {
        return text.length();
    }

    private static synchronized void record(String method, String... args) {
        if (method.equals(failingMethod)) {
            failingMethod = null;
            throw new IllegalStateException("host failure in " + method);
        }
        StringBuilder line = new StringBuilder(method);
        for (String arg : args) line.append(FIELD).append(arg);
        calls.add(line.toString());
    }

    private static synchronized String result(String method) {
        return results.get(method);
    }

    // ---- the host's static methods ----

    public static void hideBanner() {
        record("hideBanner");
    }

    public static void reportScreenChange(String screen) {
        record("reportScreenChange", screen);
    }

    public static String getAppType() {
        record("getAppType");
        return result("getAppType");
    }

    public static String getAppVersion() {
        record("getAppVersion");
        return result("getAppVersion");
    }

    public static String getBundleId() {
        record("getBundleId");
        return result("getBundleId");
    }

    public static String getRateLink() {
        record("getRateLink");
        return result("getRateLink");
    }

    public static void sendEmail(String subject, String body, String extra) {
        record("sendEmail", subject, body, extra);
    }

    public static void showParentalGate(String tag) {
        record("showParentalGate", tag);
    }

    public static void setScriptedGateAnswer(String answer) {
        record("setScriptedGateAnswer", answer);
    }

    public static void openAppUrl(String link) {
        record("openAppUrl", link);
    }

    public static void adButtonCall() {
        record("adButtonCall");
    }

    public static void showImagePicker() {
        record("showImagePicker");
    }

    public static void takePhoto() {
        record("takePhoto");
    }

    public static String getStoragePath() {
        record("getStoragePath");
        return result("getStoragePath");
    }

    public static void goToVideos() {
        record("goToVideos");
    }

    // ---- the library's callbacks ----

    public static native void parentalGateCallback(int passed, String tag);

    public static native void imagePickedCallback(String path);

    public static native void photoTakenCallback(String path);

    public static native void videosCallback();
}
