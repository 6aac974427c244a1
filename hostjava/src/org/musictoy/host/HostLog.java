package org.musictoy.host;

/** One line per host event on standard output, flushed at once: scripted runs read these lines. */
final class HostLog {
    private HostLog() {}

    static void line(String text) {
        synchronized (System.out) {
            System.out.println("host: " + text);
            System.out.flush();
        }
    }
}
