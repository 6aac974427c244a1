package org.musictoy.host;

import java.awt.Component;
import java.awt.Container;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.Window;
import java.awt.event.KeyEvent;
import java.awt.font.FontRenderContext;
import java.awt.font.GlyphVector;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.atomic.AtomicReference;
import javax.imageio.ImageIO;
import javax.swing.AbstractButton;
import javax.swing.JDialog;
import javax.swing.JLabel;
import javax.swing.SwingUtilities;

/** Drives the gate's real window under a display with real key presses (XTest), as a person types. */
public final class GateRobot {
    private static final Locale START_LANGUAGE = Locale.getDefault(Locale.Category.DISPLAY);

    private GateRobot() {}

    /** The next gates are asked as for a user of this language (a BCP 47 tag); "" gives back the start's. */
    public static void useLanguage(String languageTag) {
        Locale.setDefault(Locale.Category.DISPLAY,
                          languageTag.isEmpty() ? START_LANGUAGE : Locale.forLanguageTag(languageTag));
    }

    /** The title of the gate window on screen (its language tells whether it fell back to English); null if none. */
    public static String title() throws Exception {
        AtomicReference<String> found = new AtomicReference<>();
        SwingUtilities.invokeAndWait(() -> {
            for (Window window : gateWindows())
                if (window instanceof JDialog) found.set(((JDialog)window).getTitle());
        });
        return found.get();
    }

    /**
     * The texts of the gate on screen (labels and buttons) with a letter their font has no glyph for,
     * which would be drawn as a box; "" when every letter has one.
     */
    public static String missingGlyphs() throws Exception {
        StringBuilder missing = new StringBuilder();
        SwingUtilities.invokeAndWait(() -> {
            for (Window window : gateWindows())
                collectMissing(window, missing);
        });
        return missing.toString();
    }

    private static void collectMissing(Component component, StringBuilder missing) {
        String text = component instanceof JLabel ? ((JLabel)component).getText()
                      : component instanceof AbstractButton ? ((AbstractButton)component).getText()
                                                           : null;
        if (text != null) {
            text = text.replaceAll("<[^>]*>", "").trim();
            java.awt.Font font = component.getFont();
            GlyphVector glyphs = font.createGlyphVector(new FontRenderContext(null, true, true), text);
            for (int i = 0; i < glyphs.getNumGlyphs(); i++)
                if (glyphs.getGlyphCode(i) == font.getMissingGlyphCode()) {
                    missing.append(text).append(" (").append(font.getFontName()).append(")\n");
                    break;
                }
        }
        if (component instanceof Container)
            for (Component child : ((Container)component).getComponents())
                collectMissing(child, missing);
    }

    /** The question of the gate window on screen, waiting for it up to ten seconds; null if none. */
    public static String waitForQuestion() throws Exception {
        long giveUp = System.nanoTime() + 10_000_000_000L;
        while (System.nanoTime() < giveUp) {
            AtomicReference<String> found = new AtomicReference<>();
            SwingUtilities.invokeAndWait(() -> {
                for (Window window : gateWindows())
                    found.set(findLabel(window, GateDialog.QUESTION_NAME).getText());
            });
            if (found.get() != null) return found.get();
            Thread.sleep(20);
        }
        return null;
    }

    public static int visibleGateWindows() throws Exception {
        int[] count = {0};
        SwingUtilities.invokeAndWait(() -> count[0] = gateWindows().size());
        return count[0];
    }

    /** The windows on screen that hold a gate's question (on the event thread). */
    private static List<Window> gateWindows() {
        List<Window> gates = new ArrayList<>();
        for (Window window : Window.getWindows())
            if (window.isShowing() && findLabel(window, GateDialog.QUESTION_NAME) != null) gates.add(window);
        return gates;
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

    /** Clicks a key of the gate's pad ("7", "Clear", "Back", "OK") with the mouse, as a finger taps. */
    public static void clickPadKey(String key) throws Exception {
        AtomicReference<java.awt.Point> centre = new AtomicReference<>();
        SwingUtilities.invokeAndWait(() -> {
            for (Window window : Window.getWindows()) {
                if (!window.isShowing()) continue;
                Component button = find(window, "gate.key." + key);
                if (button == null) continue;
                java.awt.Point at = button.getLocationOnScreen();
                centre.set(new java.awt.Point(at.x + button.getWidth() / 2, at.y + button.getHeight() / 2));
            }
        });
        if (centre.get() == null) throw new IllegalStateException("no pad key " + key + " on screen");
        Robot robot = new Robot();
        robot.setAutoDelay(15);
        robot.mouseMove(centre.get().x, centre.get().y);
        robot.mousePress(java.awt.event.InputEvent.BUTTON1_DOWN_MASK);
        robot.mouseRelease(java.awt.event.InputEvent.BUTTON1_DOWN_MASK);
        robot.waitForIdle();
    }

    /** What the gate on screen shows as typed so far. */
    public static String typed() throws Exception {
        AtomicReference<String> text = new AtomicReference<>();
        SwingUtilities.invokeAndWait(() -> {
            for (Window window : Window.getWindows()) {
                Component label = window.isShowing() ? find(window, GateDialog.TYPED_NAME) : null;
                if (label != null) text.set(((JLabel)label).getText().trim());
            }
        });
        return text.get();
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
        Component found = find(component, name);
        return found instanceof JLabel ? (JLabel)found : null;
    }

    private static Component find(Component component, String name) {
        if (name.equals(component.getName())) return component;
        if (component instanceof Container) {
            for (Component child : ((Container)component).getComponents()) {
                Component found = find(child, name);
                if (found != null) return found;
            }
        }
        return null;
    }
}
