package org.musictoy.host;

import java.awt.GraphicsEnvironment;
import java.net.URLEncoder;
import java.nio.charset.StandardCharsets;

/**
 * What the desktop host answers for the store, the app and the support mail. Everything comes from
 * system properties (the launcher passes leading -Dmt.* arguments on to the JVM), with defaults of
 * the main store flavour.
 */
final class HostSettings {
    private static volatile boolean headlessFlag;
    private static volatile boolean verboseFlag;

    private HostSettings() {}

    /** Reads the program's own flags that concern the host; they stay in the list for the program. */
    static void readFlags(String[] args) {
        for (String arg : args) {
            if (arg.equals("--headless")) headlessFlag = true;
            if (arg.equals("--verbose")) verboseFlag = true;
        }
    }

    /** No window may be opened: no dialog, no browser. */
    static boolean isHeadless() {
        return headlessFlag || Boolean.getBoolean("mt.headless") || GraphicsEnvironment.isHeadless();
    }

    /** --verbose: every host event on standard output, also in a window. */
    static boolean isVerbose() {
        return verboseFlag;
    }

    static String appType() {
        return System.getProperty("mt.appType", "google");
    }

    static String bundleId() {
        return System.getProperty("mt.bundleId", "org.musictoy.app");
    }

    static String rateLink() {
        String link = System.getProperty("mt.rateLink");
        if (link != null) return link;
        return "https://play.google.com/store/apps/details?id="
                + URLEncoder.encode(bundleId(), StandardCharsets.UTF_8);
    }

    static String supportAddress() {
        return System.getProperty("mt.supportEmail", "support@musictoy.example");
    }

    /** Only the three promotion addresses can be read this way; any other name gives "". */
    static String promotionSetting(String name) {
        if (!"promotionBaseUrl".equals(name) && !"promotionVideoLink".equals(name) && !"extrasPageLink".equals(name))
            return "";
        return System.getProperty("mt." + name, "");
    }

    /** The headless gate's standing answer: "pass", "fail", "none", or null (wait for the script). */
    static String gateSetting() {
        return System.getProperty("mt.gate");
    }
}
