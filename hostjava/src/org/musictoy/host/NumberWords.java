package org.musictoy.host;

import java.util.Locale;

/**
 * Whole numbers from 0 to 9999 in words, as a grown-up reads them aloud: in the given language
 * where ICU can spell numbers out in it, in English otherwise.
 */
final class NumberWords {
    private static final String[] SMALL = {"zero",    "one",     "two",       "three",    "four",
                                           "five",    "six",     "seven",     "eight",    "nine",
                                           "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                           "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    private static final String[] TENS = {"",      "",      "twenty",  "thirty", "forty",
                                          "fifty", "sixty", "seventy", "eighty", "ninety"};

    private NumberWords() {}

    /** The words and the language they are in. */
    record Words(String text, Locale language) {}

    static Words of(int number, Locale locale) {
        if (number < 0 || number > 9999) throw new IllegalArgumentException("out of range: " + number);
        try {
            String words = SpelledNumber.of(number, locale);
            if (words != null) return new Words(words, locale);
            words = SpelledNumber.of(number, Locale.ENGLISH);
            if (words != null) return new Words(words, Locale.ENGLISH);
        } catch (LinkageError | RuntimeException e) {
            HostLog.problem("no ICU spell-out (" + e + "); the gate asks in English");
        }
        return new Words(english(number), Locale.ENGLISH);
    }

    /** British English, for a host without ICU. */
    static String english(int number) {
        if (number == 0) return SMALL[0];
        StringBuilder words = new StringBuilder();
        int thousands = number / 1000;
        int hundreds = number / 100 % 10;
        int rest = number % 100;
        if (thousands > 0) words.append(SMALL[thousands]).append(" thousand");
        if (hundreds > 0) {
            if (words.length() > 0) words.append(' ');
            words.append(SMALL[hundreds]).append(" hundred");
        }
        if (rest > 0) {
            if (words.length() > 0) words.append(" and ");
            if (rest < 20) {
                words.append(SMALL[rest]);
            } else {
                words.append(TENS[rest / 10]);
                if (rest % 10 > 0) words.append('-').append(SMALL[rest % 10]);
            }
        }
        return words.toString();
    }
}
