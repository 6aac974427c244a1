package org.musictoy.host;

import java.awt.BasicStroke;
import java.awt.BorderLayout;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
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
import java.awt.geom.RoundRectangle2D;
import java.util.function.IntConsumer;
import javax.swing.AbstractAction;
import javax.swing.BorderFactory;
import javax.swing.JComponent;
import javax.swing.JDialog;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.KeyStroke;
import javax.swing.SwingConstants;
import javax.swing.WindowConstants;

/**
 * The grown-ups gate on screen, drawn in the toy's own look (sky, purple title bar, round
 * coloured buttons): the question in the user's language, what has been typed so far, a number pad
 * with Clear, Backspace and OK, and a close button. The keyboard works as the pad does (digits, Backspace,
 * Delete, Enter); Escape and the close button answer "not passed". Sized from the screen, so it reads as well
 * on a phone-sized window as on a wide monitor. Runs on the Swing thread only.
 */
final class GateDialog {
    static final String QUESTION_NAME = "gate.question";
    static final String PROMPT_NAME = "gate.prompt";
    static final String TYPED_NAME = "gate.typed";

    private static final Color SKY_TOP = new Color(0xBFE6FF);
    private static final Color SKY_BOTTOM = new Color(0xE8F6FF);
    private static final Color TITLE_BAR = new Color(0x5B47D6);
    private static final Color INK = new Color(0x3A2F8F);
    private static final Color CLOSE_RED = new Color(0xEF4F5F);
    private static final Color[] DIGIT_COLOURS = {
        new Color(0xF0516B), new Color(0xFF8A3D), new Color(0xF5B82E), new Color(0x5CC45A),
        new Color(0x2FB5C9), new Color(0x3F8CF0), new Color(0x7A63E8), new Color(0xC45CD9),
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
        int height = Math.max(360, (int)(screen.height * 0.88));
        int width = Math.max(340, Math.min((int)(screen.width * 0.92), (int)(height * 0.92)));
        float unit = height / 100f; // every size below is in hundredths of the gate's height

        GateTexts texts = challenge.texts();
        dialog = new JDialog((java.awt.Frame)null, texts.title(), false);
        dialog.setUndecorated(true);
        // Round corners need a see-through window; without a compositor the corners stay plain.
        if (GraphicsEnvironment.getLocalGraphicsEnvironment()
                .getDefaultScreenDevice()
                .isWindowTranslucencySupported(
                    java.awt.GraphicsDevice.WindowTranslucency.PERPIXEL_TRANSLUCENT))
            dialog.setBackground(new Color(0, 0, 0, 0));
        HostWindows.dress(dialog);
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
        titleBar.setBorder(
            BorderFactory.createEmptyBorder(0, Math.round(unit * 2), 0, Math.round(unit * 1.5f)));
        JLabel title = new JLabel(texts.title(), SwingConstants.CENTER);
        title.setFont(fontFor(texts.title(), base).deriveFont(Font.BOLD, unit * 5.2f));
        title.setForeground(Color.WHITE);
        titleBar.add(title, BorderLayout.CENTER);
        GateButton close = new GateButton(GateButton.CROSS, CLOSE_RED, base, true);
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

        JPanel textPanel = new JPanel(new BorderLayout(0, Math.round(unit * 0.5f)));
        textPanel.setOpaque(false);
        JLabel prompt = new JLabel(texts.prompt(), SwingConstants.CENTER);
        prompt.setName(PROMPT_NAME);
        prompt.setFont(fontFor(texts.prompt(), base).deriveFont(Font.BOLD, unit * 3.6f));
        prompt.setForeground(INK);
        textPanel.add(prompt, BorderLayout.NORTH);
        String words = challenge.words();
        int textWidth = width - 2 * side;
        Font wordsFont =
            fitted(fontFor(words, base).deriveFont(Font.BOLD, unit * 5f), words, textWidth, prompt);
        JLabel question =
            new JLabel("<html><div style='text-align:center'>" + escaped(words) + "</div></html>",
                       SwingConstants.CENTER);
        question.setName(QUESTION_NAME);
        question.setFont(wordsFont);
        question.setForeground(INK);
        // Wrapped at the gate's width; the height leaves room for two lines.
        question.setPreferredSize(new Dimension(textWidth, Math.round(unit * 12.5f)));
        textPanel.add(question, BorderLayout.CENTER);
        typedLabel = new JLabel(" ", SwingConstants.CENTER);
        typedLabel.setName(TYPED_NAME);
        typedLabel.setFont(base.deriveFont(Font.BOLD, unit * 6.5f));
        typedLabel.setForeground(INK);
        typedLabel.setOpaque(true);
        typedLabel.setBackground(Color.WHITE);
        typedLabel.setBorder(
            BorderFactory.createLineBorder(new Color(0xB9B0EE), Math.max(2, Math.round(unit * 0.4f))));
        typedLabel.setPreferredSize(new Dimension(textWidth, Math.round(unit * 9.5f)));
        textPanel.add(typedLabel, BorderLayout.SOUTH);
        middle.add(textPanel, BorderLayout.NORTH);

        int gap = Math.round(unit * 1.4f);
        JPanel pad = new JPanel(new GridLayout(4, 3, gap, gap));
        pad.setOpaque(false);
        Font digitFont = base.deriveFont(Font.BOLD, unit * 5.8f);
        String[] keys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Clear", "0", "Back"};
        for (String key : keys) {
            GateButton button;
            if (key.equals("Clear")) {
                button =
                    new GateButton(texts.clear(), CLEAR_COLOUR,
                                   fontFor(texts.clear(), base).deriveFont(Font.BOLD, unit * 3.4f), false);
                button.addActionListener(e -> clear());
            } else if (key.equals("Back")) {
                button = new GateButton(GateButton.BACKSPACE, CLEAR_COLOUR, base, false);
                button.addActionListener(e -> deleteLast());
            } else {
                char digit = key.charAt(0);
                button = new GateButton(key, DIGIT_COLOURS[digit - '0'], digitFont, false);
                button.addActionListener(e -> type(digit));
            }
            button.setName("gate.key." + key);
            pad.add(button);
        }
        GateButton okButton = new GateButton("OK", OK_COLOUR, base.deriveFont(Font.BOLD, unit * 4.6f), false);
        okButton.setName("gate.key.OK");
        okButton.addActionListener(e -> ok());
        okButton.setPreferredSize(new Dimension(0, Math.round(unit * 9)));
        JPanel keysPanel = new JPanel(new BorderLayout(0, gap));
        keysPanel.setOpaque(false);
        keysPanel.add(pad, BorderLayout.CENTER);
        keysPanel.add(okButton, BorderLayout.SOUTH);
        int padSide = Math.max(0, (width - 2 * side - Math.round(unit * 54)) / 2);
        keysPanel.setBorder(BorderFactory.createEmptyBorder(0, padSide, 0, padSide));
        middle.add(keysPanel, BorderLayout.CENTER);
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
            bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_NUMPAD0 + (d - '0'), 0), "numpad" + d,
                 () -> type(d));
        }
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_BACK_SPACE, 0), "back", this::deleteLast);
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_DELETE, 0), "clear", this::clear);
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_ENTER, 0), "ok", this::ok);
        bind(root, KeyStroke.getKeyStroke(KeyEvent.VK_ESCAPE, 0), "close",
             () -> finish(ParentalGate.NOT_PASSED));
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

    /** Whether this machine has a font for every letter of the gate's texts: else they show as boxes. */
    static boolean canShow(GateChallenge challenge) {
        GateTexts texts = challenge.texts();
        String all = texts.title() + texts.prompt() + texts.clear() + challenge.words();
        return new Font(Font.SANS_SERIF, Font.BOLD, 12).canDisplayUpTo(all) == -1;
    }

    /**
     * The toy's font where it has the text's letters, else the desktop's sans serif, which falls back per
     * script.
     */
    private static Font fontFor(String text, Font toyFont) {
        if (toyFont.canDisplayUpTo(text) == -1) return toyFont;
        return new Font(Font.SANS_SERIF, Font.BOLD, toyFont.getSize());
    }

    /** Smaller where the longest word would not fit the width: long compounds (German, Dutch) do not wrap. */
    private static Font fitted(Font font, String words, int width, JComponent measurer) {
        int widest = 0;
        for (String word : words.split("\\s+"))
            widest = Math.max(widest, measurer.getFontMetrics(font).stringWidth(word));
        float room = width * 0.92f; // the HTML view's own margins
        if (widest <= room) return font;
        return font.deriveFont(Math.max(font.getSize2D() * 0.4f, font.getSize2D() * room / widest));
    }

    private static String escaped(String text) {
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    }

    /** Liberation Sans stands in for the toy's Arial; any sans serif will do where it is missing. */
    private static Font toyFont() {
        for (String family :
             GraphicsEnvironment.getLocalGraphicsEnvironment().getAvailableFontFamilyNames()) {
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
            Graphics2D g2 = (Graphics2D)g.create();
            g2.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
            float arc = unit * 6;
            RoundRectangle2D.Float shape =
                new RoundRectangle2D.Float(0, 0, getWidth(), getHeight(), arc, arc);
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
}
