package org.musictoy.host;

import com.ibm.icu.text.RuleBasedNumberFormat;
import com.ibm.icu.util.ULocale;
import java.util.Locale;

/**
 * A number in the words of a language, from ICU's rule-based spell-out. Kept apart from
 * NumberWords so that a missing ICU library fails here, where it is caught, and nowhere else.
 */
final class SpelledNumber {
    private SpelledNumber() {}

    /**
     * The words, or null where ICU has no spell-out rules for the language: it then falls back to
     * another language's rules or to the root ones, and those write digits, which would give the
     * answer away.
     */
    static String of(int number, Locale locale) {
        ULocale wanted = ULocale.forLocale(locale);
        RuleBasedNumberFormat format = new RuleBasedNumberFormat(wanted, RuleBasedNumberFormat.SPELLOUT);
        String language = format.getLocale(ULocale.ACTUAL_LOCALE).getLanguage();
        if (!language.equals(wanted.getLanguage())) return null;
        String words = format.format(number);
        for (int i = 0; i < words.length(); i++)
            if (Character.isDigit(words.charAt(i))) return null;
        return words;
    }
}
