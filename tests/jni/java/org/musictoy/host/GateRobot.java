package org.musictoy.host;

import java.awt.Component;
import java.awt.Container;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.Window;
import java.awt.event.KeyEvent;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.concurrent.atomic.AtomicReference;
import javax.imageio.ImageIO;
import javax.swing.JLabel;
import javax.swing.SwingUtilities;

/** Drives the gate's real window under a display with real key presses (XTest), as a person types. */
public final class GateRobot {
    private GateRobot() {}

    /** The question of the gate window on screen, waiting for it up to ten seconds; null if none. */
    public static String waitForQuestion() throws Exception {
        long giveUp = System.nanoTime() + 10_000_000_000L;
        while (System.nanoTime() < giveUp) {
            AtomicReference<String> found = new AtomicReference<>();
            SwingUtilities.invokeAndWait(() -> {
                for (Window window : Window.getWindows()) {
                    if (!window.isShowing()) continue;
                    JLabel label = findLabel(window, GateDialog.QUESTION_NAME);
                    if (label != null) found.set(label.getText());
                }
            });
            if (found.get() != null) return found.get();
            Thread.sleep(20);
        }
        return null;
    }

    public static int visibleGateWindows() throws Exception {
        int[] count = {0};
        SwingUtilities.invokeAndWait(() -> {
            for (Window window : Window.getWindows())
                if (window.isShowing() && findLabel(window, GateDialog.QUESTION_NAME) != null) count[0]++;
        });
        return count[0];
    }

    /** Types a number and Enter on the keyboard, into whatever window has the focus. */
    public static void typeNumberAndEnter(int number) throws Exception {
        Robot robot = new Robot();
        robot.setAutoDelay(15);
        for (char digit : Integer.toString(number).toCharArray()) {
            robot.keyPress(KeyEvent.VK_0 + (digit - '0'));
            robot.keyRelease(KeyEvent.VK_0 + (digit - '0'));
        }
        robot.keyPress(KeyEvent.VK_ENTER);
        robot.keyRelease(KeyEvent.VK_ENTER);
        robot.waitForIdle();
    }

    /** Types the right answer (1) or a wrong one (0) to the gate on screen; returns the question. */
    public static String answer(int right) throws Exception {
        String question = waitForQuestion();
        if (question == null) throw new IllegalStateException("no gate on screen");
        int number = GateTrials.readNumber(question);
        typeNumberAndEnter(right == 1 ? number : (number == 9999 ? 1000 : number + 1));
        return question;
    }

    public static void pressEscape() throws Exception {
        Robot robot = new Robot();
        robot.keyPress(KeyEvent.VK_ESCAPE);
        robot.keyRelease(KeyEvent.VK_ESCAPE);
        robot.waitForIdle();
    }

    /** The whole screen as a PNG, for the documentation. */
    public static void captureScreen(String path) throws Exception {
        Rectangle screen = new Rectangle(Toolkit.getDefaultToolkit().getScreenSize());
        Robot robot = new Robot();
        robot.waitForIdle();
        Thread.sleep(500); // the first paint of a new window
        BufferedImage image = robot.createScreenCapture(screen);
        ImageIO.write(image, "png", new File(path));
    }

    private static JLabel findLabel(Component component, String name) {
        if (component instanceof JLabel && name.equals(component.getName())) return (JLabel) component;
        if (component instanceof Container) {
            for (Component child : ((Container) component).getComponents()) {
                JLabel found = findLabel(child, name);
                if (found != null) return found;
            }
        }
        return null;
    }
}
