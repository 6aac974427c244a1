package org.musictoy.host;

import java.util.Locale;
import java.util.Map;

/**
 * The gate's few words in the languages of the toy's larger markets; English for the rest. The
 * number itself is spelled out by NumberWords, in many more languages than these.
 */
record GateTexts(String title, String prompt, String clear) {
    private static final GateTexts ENGLISH = new GateTexts("For grown-ups", "Type this number:", "Clear");
    private static final Map<String, GateTexts> BY_LANGUAGE = Map.ofEntries(
        Map.entry("en", ENGLISH),
        Map.entry("de", new GateTexts("Für Erwachsene", "Tippen Sie diese Zahl:", "Löschen")),
        Map.entry("fr", new GateTexts("Pour les adultes", "Tapez ce nombre :", "Effacer")),
        Map.entry("es", new GateTexts("Para adultos", "Escriba este número:", "Borrar")),
        Map.entry("it", new GateTexts("Per gli adulti", "Digiti questo numero:", "Cancella")),
        Map.entry("pt", new GateTexts("Para adultos", "Digite este número:", "Limpar")),
        Map.entry("nl", new GateTexts("Voor volwassenen", "Typ dit getal:", "Wissen")),
        Map.entry("sv", new GateTexts("För vuxna", "Skriv det här talet:", "Rensa")),
        Map.entry("pl", new GateTexts("Dla dorosłych", "Wpisz tę liczbę:", "Wyczyść")),
        Map.entry("ru", new GateTexts("Для взрослых", "Введите это число:", "Сброс")),
        Map.entry("tr", new GateTexts("Yetişkinler için", "Bu sayıyı yazın:", "Temizle")),
        Map.entry("ar", new GateTexts("للكبار", "اكتب هذا العدد:", "مسح")),
        Map.entry("ja", new GateTexts("保護者の方へ", "この数字を入力してください：", "クリア")),
        Map.entry("zh", new GateTexts("家长专区", "请输入这个数字：", "清除")));

    static GateTexts of(Locale locale) {
        return BY_LANGUAGE.getOrDefault(locale.getLanguage(), ENGLISH);
    }
}
