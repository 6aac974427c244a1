package org.musictoy.host;

/**
 * One line per host event on standard output, flushed at once: scripted (headless) runs read
 * these lines. In a window the routine events stay quiet unless --verbose was given; problems
 * are always told.
 */
final class HostLog {
    private HostLog() {}

    static void line(String text) {
        if (HostSettings.isHeadless() || HostSettings.isVerbose()) write(text);
    }

    static void problem(String text) {
        write(text);
    }

    private static void write(String text) {
        synchronized (System.out) {
            System.out.println("host: " + text);
            System.out.flush();
        }
    }
}
