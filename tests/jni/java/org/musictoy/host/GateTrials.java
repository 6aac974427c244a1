package org.musictoy.host;

import java.util.Locale;
import java.util.Random;

/** Players of the real gate logic: a child tapping the pad at random, and a grown-up who reads. */
public final class GateTrials {
    private static final String[] PAD = {"1", "2", "3",     "4", "5",    "6", "7",
                                         "8", "9", "Clear", "0", "Back", "OK"};
    static final int MAX_TAPS = 20;

    private GateTrials() {}

    /** Tries of random pad taps (OK and Backspace among them) of at most MAX_TAPS each; how many passed. */
    public static int randomTapperPasses(int tries, int seed) {
        Random random = new Random(seed);
        int passes = 0;
        for (int t = 0; t < tries; t++) {
            GateChallenge gate = GateChallenge.random(random, Locale.ENGLISH);
            for (int tap = 0; tap < MAX_TAPS; tap++) {
                String key = PAD[random.nextInt(PAD.length)];
                if (key.equals("OK")) {
                    if (gate.isAnswered()) passes++;
                    break;
                }
                if (key.equals("Clear")) {
                    gate.clear();
                } else if (key.equals("Back")) {
                    gate.deleteLast();
                } else {
                    gate.typeDigit(key.charAt(0));
                }
            }
        }
        return passes;
    }

    /**
     * Tries of a grown-up of the given language (a BCP 47 tag) who reads, types the number and presses OK.
     */
    public static int grownUpPasses(int tries, int seed, String languageTag) {
        Random random = new Random(seed);
        Locale locale = Locale.forLanguageTag(languageTag);
        int passes = 0;
        for (int t = 0; t < tries; t++) {
            GateChallenge gate = GateChallenge.random(random, locale);
            for (char digit : Integer.toString(GateReader.read(gate.words(), gate.language())).toCharArray())
                gate.typeDigit(digit);
            if (gate.isAnswered()) passes++;
        }
        return passes;
    }

    /** The language tag the question is asked in, a tab, the prompt, a tab, the number's words. */
    public static String question(int number, String languageTag) {
        GateChallenge gate = new GateChallenge(number, Locale.forLanguageTag(languageTag));
        return gate.language().toLanguageTag() + "\t" + gate.texts().prompt() + "\t" + gate.words();
    }

    /** The first locale of all the JVM knows whose question is empty or shows a digit; "" if none. */
    public static String localeGivingAwayDigits(int number) {
        for (Locale locale : Locale.getAvailableLocales()) {
            GateChallenge gate = new GateChallenge(number, locale);
            String shown = gate.texts().title() + gate.texts().prompt() + gate.words();
            if (gate.words().isBlank() || shown.codePoints().anyMatch(Character::isDigit))
                return locale.toLanguageTag() + ": " + gate.words();
        }
        return "";
    }

    /**
     * The number in the words shown on a gate, as the user of this machine (who also reads English) reads
     * it.
     */
    public static int readNumber(String words) {
        String text = words.replaceAll("<[^>]*>", " ");
        Locale user = Locale.getDefault(Locale.Category.DISPLAY);
        try {
            if (GateReader.reads(user)) return GateReader.read(text, user);
        } catch (IllegalArgumentException e) {
            // asked in English: this machine has no font for the user's language
        }
        return GateReader.read(text, Locale.ENGLISH);
    }

    /** The lock-out on a hand-driven clock: locked at each of the given offsets (ms) after a wrong answer. */
    public static String lockedAt(String offsetsMillis) {
        long[] now = {5_000_000_000L};
        GateLockout lockout = new GateLockout(() -> now[0]);
        StringBuilder out = new StringBuilder(lockout.isLocked() ? "L" : "-");
        long start = now[0];
        lockout.wrongAnswer();
        for (String offset : offsetsMillis.split(",")) {
            now[0] = start + Long.parseLong(offset.trim()) * 1_000_000L;
            out.append(lockout.isLocked() ? 'L' : '-');
        }
        return out.toString();
    }
}
