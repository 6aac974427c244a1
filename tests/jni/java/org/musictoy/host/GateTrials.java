package org.musictoy.host;

import java.util.Random;

/** Players of the real gate logic: a child tapping the pad at random, and a grown-up who reads. */
public final class GateTrials {
    private static final String[] PAD = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "Clear", "0", "OK"};
    static final int MAX_TAPS = 20;

    private GateTrials() {}

    /** Tries of random pad taps (OK among them) of at most MAX_TAPS each; how many passed. */
    public static int randomTapperPasses(int tries, int seed) {
        Random random = new Random(seed);
        int passes = 0;
        for (int t = 0; t < tries; t++) {
            GateChallenge gate = GateChallenge.random(random);
            for (int tap = 0; tap < MAX_TAPS; tap++) {
                String key = PAD[random.nextInt(PAD.length)];
                if (key.equals("OK")) {
                    if (gate.isAnswered()) passes++;
                    break;
                }
                if (key.equals("Clear")) {
                    gate.clear();
                } else {
                    gate.typeDigit(key.charAt(0));
                }
            }
        }
        return passes;
    }

    /** Tries of a grown-up who reads the question, types the number and presses OK. */
    public static int grownUpPasses(int tries, int seed) {
        Random random = new Random(seed);
        int passes = 0;
        for (int t = 0; t < tries; t++) {
            GateChallenge gate = GateChallenge.random(random);
            for (char digit : Integer.toString(readNumber(gate.question())).toCharArray()) gate.typeDigit(digit);
            if (gate.isAnswered()) passes++;
        }
        return passes;
    }

    public static String words(int number) {
        return NumberWords.of(number);
    }

    /** Reads "Type seven thousand two hundred and forty-one" as a person would: 7241. */
    public static int readNumber(String question) {
        String text = question.replaceAll("<[^>]*>", " ").trim();
        if (!text.startsWith("Type ")) throw new IllegalArgumentException("not a gate question: " + question);
        int total = 0;
        int group = 0;
        for (String word : text.substring(5).trim().split("[\\s-]+")) {
            switch (word) {
            case "and":
                break;
            case "thousand":
                total += group * 1000;
                group = 0;
                break;
            case "hundred":
                group *= 100;
                break;
            default:
                group += valueOf(word);
            }
        }
        return total + group;
    }

    private static int valueOf(String word) {
        String[] units = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
            "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
        String[] tens = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
        for (int i = 0; i < units.length; i++)
            if (units[i].equals(word)) return i;
        for (int i = 0; i < tens.length; i++)
            if (tens[i].equals(word)) return 20 + 10 * i;
        throw new IllegalArgumentException("not a number word: " + word);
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
