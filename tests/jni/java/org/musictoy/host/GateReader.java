package org.musictoy.host;

import java.util.HashMap;
import java.util.Locale;
import java.util.Map;

/**
 * A reader of the gate's question who knows how numbers are said in a few languages: the words of
 * each with what they do (add a value, or multiply what came before by ten, a hundred or a
 * thousand). Knows nothing of ICU: it reads the words as a person who speaks the language would.
 */
final class GateReader {
    private static final int TEN = -10;
    private static final int HUNDRED = -100;
    private static final int THOUSAND = -1000;
    private static final int SKIP = 0;

    private static final Map<String, Map<String, Integer>> WORDS = new HashMap<>();

    static {
        language(
            "en",
            "one 1 two 2 three 3 four 4 five 5 six 6 seven 7 eight 8 nine 9 ten 10 eleven 11 twelve 12"
                +
                " thirteen 13 fourteen 14 fifteen 15 sixteen 16 seventeen 17 eighteen 18 nineteen 19 twenty 20"
                +
                " thirty 30 forty 40 fifty 50 sixty 60 seventy 70 eighty 80 ninety 90 hundred h thousand k and s"
                + " - s");
        language(
            "de",
            "ein 1 eins 1 eine 1 zwei 2 drei 3 vier 4 fünf 5 sechs 6 sieben 7 acht 8 neun 9 zehn 10"
                +
                " elf 11 zwölf 12 sechzehn 16 siebzehn 17 zwanzig 20 dreißig 30 vierzig 40 fünfzig 50 sechzig 60"
                + " siebzig 70 achtzig 80 neunzig 90 hundert h tausend k und s");
        language(
            "fr",
            "un 1 une 1 deux 2 trois 3 quatre 4 cinq 5 six 6 sept 7 huit 8 neuf 9 dix 10 onze 11"
                +
                " douze 12 treize 13 quatorze 14 quinze 15 seize 16 vingt 20 vingts 20 trente 30 quarante 40"
                +
                " cinquante 50 soixante 60 quatre-vingt 80 quatre-vingts 80 cent h cents h mille k et s - s");
        language(
            "es",
            "un 1 uno 1 una 1 dos 2 tres 3 cuatro 4 cinco 5 seis 6 siete 7 ocho 8 nueve 9 diez 10"
                + " once 11 doce 12 trece 13 catorce 14 quince 15 dieciséis 16 diecisiete 17 dieciocho 18"
                + " diecinueve 19 veinte 20 veintiuno 21 veintidós 22 veintitrés 23 veinticuatro 24"
                + " veinticinco 25 veintiséis 26 veintisiete 27 veintiocho 28 veintinueve 29 treinta 30"
                + " cuarenta 40 cincuenta 50 sesenta 60 setenta 70 ochenta 80 noventa 90 cien 100 ciento 100"
                + " doscientos 200 trescientos 300 cuatrocientos 400 quinientos 500 seiscientos 600"
                + " setecientos 700 ochocientos 800 novecientos 900 mil k y s");
        language("ja", "一 1 二 2 三 3 四 4 五 5 六 6 七 7 八 8 九 9 十 t 百 h 千 k");
        language(
            "ar",
            "واحد 1 إحدى 1 اثنان 2 إثنان 2 اثنا 2 إثنا 2 ثلاثة 3 أربعة 4 خمسة 5 ستة 6 سبعة 7"
                + " ثمانية 8 تسعة 9 عشرة 10 عشر 10 عشرون 20 ثلاثون 30 أربعون 40 خمسون 50 ستون 60 سبعون 70"
                + " ثمانون 80 تسعون 90 مائة h مئة h مائتان 200 مئتان 200 ألف k آلاف k ألفان 2000 ألفين 2000"
                + " و s");
    }

    private GateReader() {}

    private static void language(String tag, String table) {
        Map<String, Integer> words = new HashMap<>();
        String[] parts = table.split(" ");
        for (int i = 0; i < parts.length; i += 2) {
            String what = parts[i + 1];
            int value = switch (what) {
            case "t" -> TEN;
            case "h" -> HUNDRED;
            case "k" -> THOUSAND;
            case "s" -> SKIP;
            default -> Integer.parseInt(what);
            };
            words.put(parts[i], value);
        }
        WORDS.put(tag, words);
    }

    static boolean reads(Locale language) {
        return WORDS.containsKey(language.getLanguage());
    }

    /**
     * The number the words say. Each space-separated piece is read from the left, always taking
     * the longest word known, so compounds ("siebentausendzweihunderteinundvierzig") read too.
     */
    static int read(String text, Locale language) {
        Map<String, Integer> words = WORDS.get(language.getLanguage());
        if (words == null) throw new IllegalArgumentException("cannot read " + language);
        int total = 0, group = 0, current = 0;
        for (String piece : text.replace("\u00AD", "").trim().split("\\s+")) {
                    int at = 0;
                    while (at < piece.length()) {
                        String found = null;
                        for (int end = piece.length(); end > at && found == null; end--)
                            if (words.containsKey(piece.substring(at, end))) found = piece.substring(at, end);
                        if (found == null)
                            throw new IllegalArgumentException("no word at '" + piece.substring(at) +
                                                               "' in: " + text);
                        at += found.length();
                        int value = words.get(found);
                        if (value == TEN) {
                            group += Math.max(current, 1) * 10;
                            current = 0;
                        } else if (value == HUNDRED) {
                            group += Math.max(current, 1) * 100;
                            current = 0;
                        } else if (value == THOUSAND) {
                            total += Math.max(group + current, 1) * 1000;
                            group = current = 0;
                        } else if (value >=
                                   1000) { // a word for whole thousands (Arabic's dual "two thousand")
                            total += value;
                        } else {
                            current += value;
                        }
                    }
                }
                return total + group + current;
            }
        }
