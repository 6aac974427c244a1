package org.musictoy.host;

import java.util.Locale;
import java.util.Random;

/**
 * One grown-ups question: a four-digit number written in words in the user's language, to be
 * typed as digits. Reading and typing it takes a grown-up a few seconds; a child tapping at random
 * has to hit the exact four digits and then OK, about one chance in a hundred thousand per try.
 * Nothing on the pad shows the answer.
 */
final class GateChallenge {
    /** Room for a slip or two; what is longer than the answer is simply wrong. */
    static final int MAX_TYPED = 6;

    private final int answer;
    private final Locale locale;
    private NumberWords.Words words; // spelled out when first shown: ICU's rules take a while to load
    private final StringBuilder typed = new StringBuilder();

    GateChallenge(int answer, Locale locale) {
        if (answer < 1000 || answer > 9999) throw new IllegalArgumentException("four digits: " + answer);
        this.answer = answer;
        this.locale = locale;
    }

    static GateChallenge random(Random random, Locale locale) {
        return new GateChallenge(1000 + random.nextInt(9000), locale);
    }

    /** The same number, asked in English. */
    GateChallenge inEnglish() { return new GateChallenge(answer, Locale.ENGLISH); }

    /** The number in words; the soft hyphens ICU puts into long compounds are left out. */
    String words() { return spelled().text().replace("\u00AD", ""); }

    /** The language of the words: the user's, or English where it has no spell-out. */
    Locale language() { return spelled().language(); }

    /** Title, prompt and pad labels in the words' language. */
    GateTexts texts() { return GateTexts.of(spelled().language()); }

    private NumberWords.Words spelled() {
        if (words == null) words = NumberWords.of(answer, locale);
        return words;
    }

    String typed() { return typed.toString(); }

    void typeDigit(char digit) {
        if (digit < '0' || digit > '9') throw new IllegalArgumentException("not a digit: " + digit);
        if (typed.length() < MAX_TYPED) typed.append(digit);
    }

    void deleteLast() {
        if (typed.length() > 0) typed.setLength(typed.length() - 1);
    }

    void clear() { typed.setLength(0); }

    /** OK: is what was typed the number asked for. */
    boolean isAnswered() { return typed.toString().equals(Integer.toString(answer)); }
}
