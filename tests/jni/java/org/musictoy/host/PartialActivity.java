package org.musictoy.host;

/** A host class whose methods have the right names but the wrong signatures. */
public final class PartialActivity {
    private PartialActivity() {}

    private static int calls;

    public static int callCount() {
        return calls;
    }

    public static void reportScreenChange(int screen) {
        calls++;
    }

    public static int getAppType() {
        calls++;
        return 7;
    }

    public static void sendEmail(String subject) {
        calls++;
    }

    public static void hideBanner(int unused) {
        calls++;
    }
}
