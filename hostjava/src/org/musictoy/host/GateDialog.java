package org.musictoy.host;

import java.awt.BasicStroke;
import java.awt.BorderLayout;
import java.awt.Color;
import java.awt.Cursor;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.GradientPaint;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.GraphicsEnvironment;
import java.awt.GridLayout;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.awt.event.ActionEvent;
import java.awt.event.KeyEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.awt.geom.Line2D;
import java.awt.geom.RoundRectangle2D;
import java.util.function.IntConsumer;
import javax.swing.AbstractAction;
import javax.swing.BorderFactory;
import javax.swing.JButton;
import javax.swing.JComponent;
import javax.swing.JDialog;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.KeyStroke;
import javax.swing.SwingConstants;
import javax.swing.WindowConstants;

/**
 * The grown-ups gate on screen, drawn in the toy's own look (sky, purple title bar, round
 * coloured buttons): the question, what has been typed so far, a number pad with Clear and OK,
 * and a close button. The keyboard works as the pad does (digits, Backspace, Delete, Enter);
 * Escape and the close button answer "not passed". Sized from the screen, so it reads as well on
 * a phone-sized window as on a wide monitor. Runs on the Swing thread only.
 */
final class GateDialog {
    static final String QUESTION_NAME = "gate.question";
    static final String TYPED_NAME = "gate.typed";

    private static final Color SKY_TOP = new Color(0xBFE6FF);
    private static final Color SKY_BOTTOM = new Color(0xE8F6FF);
    private static final Color TITLE_BAR = new Color(0x5B47D6);
    private static final Color INK = new Color(0x3A2F8F);
    private static final Color CLOSE_RED = new Color(0xEF4F5F);
    private static final Color[] DIGIT_COLOURS = {new Color(0xF0516B), new Color(0xFF8A3D), new Color(0xF5B82E),
        new Color(0x5CC45A), new Color(0x2FB5C9), new Color(0x3F8CF0), new Color(0x7A63E8), new Color(0xC45CD9),
        new Color(0xE85C9E), new Color(0x4CAF9A)};
    private static final Color CLEAR_COLOUR = new Color(0x9A8FB8);
    private static final Color OK_COLOUR = new Color(0x3DB56B);

    private final JDialog dialog;
    private final GateChallenge challenge;
    private final IntConsumer onAnswer;
    private final Runnable onWrongAnswer;
    private final JLabel typedLabel;
    private boolean answered;

    private GateDialog(GateChallenge challenge, IntConsumer onAnswer, Runnable onWrongAnswer) {
        this.challenge = challenge;
        this.onAnswer = onAnswer;
        this.onWrongAnswer = onWrongAnswer;
        Rectangle screen = GraphicsEnvironment.getLocalGraphicsEnvironment().getMaximumWindowBounds();
        int height = Math.max(360, (int) (screen.height * 0.88));
        int width = Math.max(340, Math.min((int) (screen.width * 0.92), (int) (height * 0.92)));
        float unit = height / 100f; // every size below is in hundredths of the gate's height

        dialog = new JDialog((java.awt.Frame) null, "For grown-ups", false);
        dialog.setUndecorated(true);
        // Round corners need a see-through window; without a compositor the corners stay plain.
        if (GraphicsEnvironment.getLocalGraphicsEnvironment().getDefaultScreenDevice().isWindowTranslucencySupported(
                java.awt.GraphicsDevice.WindowTranslucency.PERPIXEL_TRANSLUCENT))
            dialog.setBackground(new Color(0, 0, 0, 0));
        dialog.setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        dialog.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                finish(ParentalGate.NOT_PASSED);
            }
        });

        Font base = toyFont();
        JPanel content = new SkyPanel(unit);
        content.setLayout(new BorderLayout(0, Math.round(unit * 1.5f)));
        content.setBorder(BorderFactory.createEmptyBorder(0, 0, Math.round(unit * 3), 0));

        JPanel titleBar = new JPanel(new BorderLayout());
        titleBar.setOpaque(false);
        titleBar.setPreferredSize(new Dimension(width, Math.round(unit * 11)));
        titleBar.setBorder(BorderFactory.createEmptyBorder(0, Math.round(unit * 2), 0, Math.round(unit * 1.5f)));
        JLabel title = new JLabel("For grown-ups", SwingConstants.CENTER);
        title.setFont(base.deriveFont(Font.BOLD, unit * 5.2f));
        title.setForeground(Color.WHITE);
        titleBar.add(title, BorderLayout.CENTER);
        RoundButton close = new RoundButton("", CLOSE_RED, base.deriveFont(Font.BOLD, unit * 4.5f), true);
        close.setPreferredSize(new Dimension(Math.round(unit * 8.5f), Math.round(unit * 8.5f)));
        close.addActionListener(e -> finish(ParentalGate.NOT_PASSED));
        titleBar.add(close, BorderLayout.EAST);
        JComponent balance = new JPanel();
        balance.setOpaque(false);
        balance.setPreferredSize(close.getPreferredSize());
        titleBar.add(balance, BorderLayout.WEST);
        content.add(titleBar, BorderLayout.NORTH);

        JPanel middle = new JPanel(new BorderLayout(0, Math.round(unit * 1.5f)));
        middle.setOpaque(false);
        int side = Math.round(unit * 5);
        middle.setBorder(BorderFactory.createEmptyBorder(0, side, 0, side));

        JPanel texts = new JPanel(new GridLayout(0, 1, 0, Math.round(unit * 0.5f)));
        texts.setOpaque(false);
        JLabel question = new JLabel("<html><div style='text-align:center'>" + challenge.question() + "</div></html>",
                                     SwingConstants.CENTER);
        question.setName(QUESTION_NAME);
        question.setFont(base.deriveFont(Font.BOLD, unit * 4.6f));
        question.setForeground(INK);
        texts.add(question);
        typedLabel = new JLabel(" ", SwingConstants.CENTER);
        typedLabel.setName(TYPED_NAME);
        typedLabel.setFont(base.deriveFont(Font.BOLD, unit * 6.5f));
        typedLabel.setForeground(INK);
        typedLabel.setOpaque(true);
        typedLabel.setBackground(Color.WHITE);
        typedLabel.setBorder(BorderFactory.createLineBorder(new Color(0xB9B0EE), Math.max(2, Math.round(unit * 0.4f))));
        texts.add(typedLabel);
        middle.add(texts, BorderLayout.NORTH);

        int gap = Math.round(unit * 1.6f);
        JPanel pad = new JPanel(new GridLayout(4, 3, gap, gap));
        pad.setOpaque(false);
        Font digitFont = base.deriveFont(Font.BOLD, unit * 6.5f);
        String[] keys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Clear", "0", "OK"};
        for (String key : keys) {
            RoundButton button;
            if (key.equals("Clear")) {
                button = new RoundButton(key, CLEAR_COLOUR, base.deriveFont(Font.BOLD, unit * 4f), false);
                button.addActionListener(e -> clear());
            } else if (key.equals("OK")) {
                button = new RoundButton(key, OK_COLOUR, base.deriveFont(Font.BOLD, unit * 4.6f), false);
                button.addActionListener(e -> ok());
            } else {
                char digit = key.charAt(0);
                button = new RoundButton(key, DIGIT_COLOURS[digit - '0'], digitFont, false);
                button.addActionListener(e -> type(digit));
            }
            button.setName("gate.key." + key);
            pad.add(button);
        }
        int padSide = Math.max(0, (width - 2 * side - Math.round(unit * 54)) / 2);
        pad.setBorder(BorderFactory.createEmptyBorder(0, padSide, 0, padSide));
        middle.add(pad, BorderLayout.CENTER);
        content.add(middle, BorderLayout.CENTER);

        bindKeys(content);
        dialog.setContentPane(content);
        dialog.setSize(width, height);
        dialog.setLocationRelativeTo(null);
        dialog.setAlwaysOnTop(true);
    }

    /**
     * Shows a new gate; {@code onAnswer} gets exactly one answer, on the Swing thread, and
     * {@code onWrongAnswer} runs first when that answer is a wrong number (not a close).
     */
    static void open(GateChallenge challenge, IntConsumer onAnswer, Runnable onWrongAnswer) {
        GateDialog gate = new GateDialog(challenge, onAnswer, onWrongAnswer);
        gate.dialog.setVisible(true);
        gate.dialog.toFront();
        gate.dialog.requestFocus();
    }

    private void bindKeys(JComponent root) {
        for (char digit = '0'; digit <= '9'; digit++) {
            char d = digit;
            bind(root, KeyStroke.getKeyStroke(digit), "digit" + d, () -> type(d));
            bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_NUMPAD0 + (d - '0'), 0), "numpad" + d, () -> type(d));
        }
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_BACK_SPACE, 0), "back", this::deleteLast);
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_DELETE, 0), "clear", this::clear);
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_ENTER, 0), "ok", this::ok);
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_ESCAPE, 0), "close", () -> finish(ParentalGate.NOT_PASSED));
    }

    private static void bind(JComponent root, KeyStroke stroke, String name, Runnable action) {
        root.getInputMap(JComponent.WHEN_IN_FOCUSED_WINDOW).put(stroke, name);
        root.getActionMap().put(name, new AbstractAction() {
            private static final long serialVersionUID = 1L;

            @Override
            public void actionPerformed(ActionEvent e) {
                action.run();
            }
        });
    }

    private void type(char digit) {
        challenge.typeDigit(digit);
        showTyped();
    }

    private void deleteLast() {
        challenge.deleteLast();
        showTyped();
    }

    private void clear() {
        challenge.clear();
        showTyped();
    }

    private void ok() {
        if (answered) return;
        if (challenge.isAnswered()) {
            finish(ParentalGate.PASSED);
        } else {
            onWrongAnswer.run();
            finish(ParentalGate.NOT_PASSED);
        }
    }

    private void showTyped() {
        String typed = challenge.typed();
        typedLabel.setText(typed.isEmpty() ? " " : typed);
    }

    private void finish(int value) {
        if (answered) return;
        answered = true;
        dialog.dispose();
        onAnswer.accept(value);
    }

    /** Liberation Sans stands in for the toy's Arial; any sans serif will do where it is missing. */
    private static Font toyFont() {
        for (String family : GraphicsEnvironment.getLocalGraphicsEnvironment().getAvailableFontFamilyNames()) {
            if (family.equals("Liberation Sans")) return new Font(family, Font.BOLD, 12);
        }
        return new Font(Font.SANS_SERIF, Font.BOLD, 12);
    }

    /** The sky behind the gate, rounded, with the toy's purple title bar across the top. */
    private static final class SkyPanel extends JPanel {
        private static final long serialVersionUID = 1L;
        private final float unit;

        SkyPanel(float unit) {
            this.unit = unit;
            setOpaque(false);
        }

        @Override
        protected void paintComponent(Graphics g) {
            Graphics2D g2 = (Graphics2D) g.create();
            g2.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
            float arc = unit * 6;
            RoundRectangle2D.Float shape = new RoundRectangle2D.Float(0, 0, getWidth(), getHeight(), arc, arc);
            g2.setPaint(new GradientPaint(0, 0, SKY_TOP, 0, getHeight(), SKY_BOTTOM));
            g2.fill(shape);
            g2.setClip(shape);
            g2.setColor(TITLE_BAR);
            g2.fillRect(0, 0, getWidth(), Math.round(unit * 11));
            g2.setClip(null);
            g2.setColor(TITLE_BAR);
            g2.setStroke(new BasicStroke(Math.max(2f, unit * 0.6f)));
            g2.draw(new RoundRectangle2D.Float(1, 1, getWidth() - 2, getHeight() - 2, arc, arc));
            g2.dispose();
        }
    }

    /** A round (or pill-shaped) coloured button with white text and a soft shadow, as in the toy. */
    private static final class RoundButton extends JButton {
        private static final long serialVersionUID = 1L;
        private final Color colour;
        private final boolean circle;

        RoundButton(String text, Color colour, Font font, boolean circle) {
            super(text);
            this.colour = colour;
            this.circle = circle;
            setFont(font);
            setForeground(Color.WHITE);
            setContentAreaFilled(false);
            setBorderPainted(false);
            setFocusPainted(false);
            setFocusable(false);
            setCursor(Cursor.getPredefinedCursor(Cursor.HAND_CURSOR));
        }

        @Override
        protected void paintComponent(Graphics g) {
            Graphics2D g2 = (Graphics2D) g.create();
            g2.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
            g2.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
            int w = getWidth(), h = getHeight();
            int size = Math.min(w, h);
            int x = circle ? (w - size) / 2 : 0;
            int y = circle ? (h - size) / 2 : 0;
            int bw = circle ? size : w;
            int bh = circle ? size : h;
            int shadow = Math.max(2, bh / 14);
            float arc = circle ? size : h * 0.8f;
            boolean pressed = getModel().isPressed();
            int press = pressed ? shadow / 2 : 0;
            g2.setColor(colour.darker());
            g2.fill(new RoundRectangle2D.Float(x, y + shadow, bw, bh - shadow, arc, arc));
            g2.setColor(pressed ? colour.darker() : colour);
            g2.fill(new RoundRectangle2D.Float(x, y + press, bw, bh - shadow, arc, arc));
            g2.setColor(new Color(255, 255, 255, 70));
            g2.fill(new RoundRectangle2D.Float(x + bw * 0.12f, y + press + bh * 0.07f, bw * 0.76f, bh * 0.28f, arc / 2,
                                               arc / 2));
            g2.setColor(getForeground());
            String text = getText();
            if (text.isEmpty()) {
                // The close cross, drawn: not every font has the glyph.
                float c = bw * 0.22f;
                float cx = x + bw / 2f, cy = y + press + (bh - shadow) / 2f;
                g2.setStroke(new BasicStroke(Math.max(2f, bw * 0.11f), BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND));
                g2.draw(new Line2D.Float(cx - c, cy - c, cx + c, cy + c));
                g2.draw(new Line2D.Float(cx - c, cy + c, cx + c, cy - c));
            } else {
                g2.setFont(getFont());
                FontMetrics metrics = g2.getFontMetrics();
                int tx = x + (bw - metrics.stringWidth(text)) / 2;
                int ty = y + press + (bh - shadow - metrics.getHeight()) / 2 + metrics.getAscent();
                g2.drawString(text, tx, ty);
            }
            g2.dispose();
        }
    }
}
