package org.musictoy.host;

import java.awt.BorderLayout;
import java.awt.Font;
import java.awt.GridLayout;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.security.SecureRandom;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.swing.BorderFactory;
import javax.swing.JButton;
import javax.swing.JDialog;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.SwingConstants;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;

/**
 * The grown-ups check in front of the extras and the other apps: a sum of two two-digit numbers
 * with three answers to choose from, which a child under seven cannot solve alone. Every gate is
 * answered exactly once, from a thread of the host (the Swing thread, or a thread of its own when
 * there is no display), never from the engine's thread that asked.
 */
final class ParentalGate {
    static final int NOT_PASSED = 0;
    static final int PASSED = 1;

    private static final Random RANDOM = new SecureRandom();
    private static final Object LOCK = new Object();
    // Headless gates shown before their scripted answer came, oldest first.
    private static final ArrayDeque<String> waitingTags = new ArrayDeque<>();
    // A scripted answer that came before its gate.
    private static Integer scriptedAnswer;
    // The script said "none" before the gate: the next gate is left unanswered.
    private static boolean scriptedNoAnswer;

    private ParentalGate() {}

    static void show(String tag) {
        HostLog.line("parental gate " + tag);
        if (HostSettings.isHeadless()) {
            showHeadless(tag);
        } else {
            SwingUtilities.invokeLater(() -> showDialog(tag));
        }
    }

    /**
     * The headless script's answer: "pass", "fail" or a number (1 passes, anything else does not),
     * or "none" (never answered). It answers the oldest waiting gate, or else the next gate shown.
     */
    static void setScriptedAnswer(String answer) {
        if ("none".equals(answer)) {
            String tag;
            synchronized (LOCK) {
                tag = waitingTags.poll();
                if (tag == null) {
                    scriptedAnswer = null;
                    scriptedNoAnswer = true;
                    return;
                }
            }
            HostLog.line("gate " + tag + " left unanswered");
            return;
        }
        Integer value = parseAnswer(answer);
        if (value == null) {
            HostLog.line("ignored gate answer " + answer);
            return;
        }
        String tag;
        synchronized (LOCK) {
            tag = waitingTags.poll();
            if (tag == null) {
                scriptedAnswer = value;
                scriptedNoAnswer = false;
                return;
            }
        }
        answerFromOwnThread(value, tag);
    }

    static Integer parseAnswer(String answer) {
        if (answer == null) return null;
        switch (answer) {
        case "pass":
            return PASSED;
        case "fail":
            return NOT_PASSED;
        default:
            try {
                return Integer.valueOf(answer.trim());
            } catch (NumberFormatException e) {
                return null;
            }
        }
    }

    private static void showHeadless(String tag) {
        Integer value;
        synchronized (LOCK) {
            value = scriptedAnswer;
            scriptedAnswer = null;
            if (scriptedNoAnswer) {
                scriptedNoAnswer = false;
                HostLog.line("gate " + tag + " left unanswered");
                return;
            }
            if (value == null) {
                String setting = HostSettings.gateSetting();
                if ("none".equals(setting)) {
                    HostLog.line("gate " + tag + " left unanswered");
                    return;
                }
                value = setting == null ? null : parseAnswer(setting);
                if (value == null) {
                    waitingTags.add(tag);
                    HostLog.line("gate " + tag + " waits for an answer");
                    return;
                }
            }
        }
        answerFromOwnThread(value, tag);
    }

    private static void answerFromOwnThread(int value, String tag) {
        Thread answerer = new Thread(() -> answer(value, tag), "host-gate");
        answerer.setDaemon(true);
        answerer.start();
        // Waited for: the answer only queues work for the next frame, and a headless run must
        // meet it at the same frame however fast its frames go by.
        try {
            answerer.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void answer(int value, String tag) {
        HostLog.line("gate answer " + value + " " + tag);
        AppActivity.parentalGateCallback(value, tag);
    }

    private static void showDialog(String tag) {
        int a = 10 + RANDOM.nextInt(90);
        int b = 10 + RANDOM.nextInt(90);
        int sum = a + b;
        List<Integer> choices = new ArrayList<>(List.of(sum));
        // Wrong answers close to the right one, so the look of the number gives nothing away.
        int[] offsets = {-11, -10, -9, -2, -1, 1, 2, 9, 10, 11};
        while (choices.size() < 3) {
            int wrong = sum + offsets[RANDOM.nextInt(offsets.length)];
            if (!choices.contains(wrong)) choices.add(wrong);
        }
        Collections.shuffle(choices, RANDOM);

        JDialog dialog = new JDialog((java.awt.Frame) null, "For grown-ups", false);
        AtomicBoolean answered = new AtomicBoolean(false);
        Runnable close = dialog::dispose;

        JLabel question = new JLabel("Grown-ups only. What is " + a + " + " + b + "?", SwingConstants.CENTER);
        question.setFont(question.getFont().deriveFont(Font.BOLD, 22f));
        JPanel buttons = new JPanel(new GridLayout(1, 3, 12, 0));
        for (int choice : choices) {
            JButton button = new JButton(Integer.toString(choice));
            button.setFont(button.getFont().deriveFont(Font.BOLD, 24f));
            button.addActionListener(e -> {
                if (answered.compareAndSet(false, true)) answer(choice == sum ? PASSED : NOT_PASSED, tag);
                close.run();
            });
            buttons.add(button);
        }
        JPanel content = new JPanel(new BorderLayout(0, 16));
        content.setBorder(BorderFactory.createEmptyBorder(20, 24, 20, 24));
        content.add(question, BorderLayout.NORTH);
        content.add(buttons, BorderLayout.CENTER);
        dialog.setContentPane(content);
        dialog.setDefaultCloseOperation(WindowConstants.DISPOSE_ON_CLOSE);
        dialog.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                if (answered.compareAndSet(false, true)) answer(NOT_PASSED, tag);
            }
        });
        dialog.setAlwaysOnTop(true);
        dialog.pack();
        dialog.setLocationRelativeTo(null);
        dialog.setVisible(true);
    }
}
