package org.musictoy.host;

import java.security.SecureRandom;
import java.util.ArrayDeque;
import java.util.Locale;
import java.util.Random;
import javax.swing.SwingUtilities;

/**
 * The grown-ups check in front of the extras and the other apps: a number written in words, to
 * be typed on a number pad (see GateChallenge), with a short lock-out after a wrong answer. Every
 * gate is answered exactly once, from a thread of the host (the Swing thread, or a thread of its
 * own when there is no display), never from the engine's thread that asked.
 */
final class ParentalGate {
    static final int NOT_PASSED = 0;
    static final int PASSED = 1;

    private static final Random RANDOM = new SecureRandom();
    private static final Object LOCK = new Object();
    private static final GateLockout LOCKOUT = new GateLockout(System::nanoTime);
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
        if (LOCKOUT.isLocked()) {
            HostLog.line("gate " + tag + " locked after a wrong answer");
            answer(NOT_PASSED, tag);
            return;
        }
        HostWindows.prepare();
        GateChallenge challenge = GateChallenge.random(RANDOM, Locale.getDefault(Locale.Category.DISPLAY));
        if (!GateDialog.canShow(challenge)) {
            HostLog.problem("no font for the gate in " + challenge.language().toLanguageTag() +
                         "; asking in English");
            challenge = challenge.inEnglish();
        }
        GateDialog.open(challenge, value -> answer(value, tag), LOCKOUT::wrongAnswer);
    }
}
