package org.musictoy.host;

import java.awt.Toolkit;
import java.awt.Window;
import java.io.File;
import java.io.IOException;
import java.lang.reflect.Field;
import javax.imageio.ImageIO;

/**
 * The host's windows (the gate) as the desktop should know them: the toy's X class, which the
 * menu entry names as its StartupWMClass, and the toy's icon. The launcher passes both
 * (-Dmt.windowClass, -Dmt.windowIcon); without them the windows keep Java's.
 */
final class HostWindows {
    private static boolean prepared;

    private HostWindows() {}

    /** Before the first window: X's toolkit reads the class when it makes a window. */
    static synchronized void prepare() {
        if (prepared) return;
        prepared = true;
        String windowClass = System.getProperty("mt.windowClass");
        if (windowClass == null || windowClass.isEmpty()) return;
        try {
            Toolkit toolkit = Toolkit.getDefaultToolkit();
            Field name = toolkit.getClass().getDeclaredField("awtAppClassName");
            name.setAccessible(true);
            name.set(null, windowClass);
        } catch (ReflectiveOperationException | RuntimeException e) {
            // Another toolkit (not X), or the JVM keeps the field shut: Java's own class.
        }
    }

    static void dress(Window window) {
        String icon = System.getProperty("mt.windowIcon");
        if (icon == null || icon.isEmpty()) return;
        try {
            java.awt.image.BufferedImage image = ImageIO.read(new File(icon));
            if (image != null) window.setIconImage(image);
        } catch (IOException e) {
            HostLog.problem("window icon " + icon + ": " + e.getMessage());
        }
    }
}
