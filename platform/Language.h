// The one place that decides which language a text is in. Every window and every message of Qor
// exists in Portuguese and English, and every function, window and text that depends on the
// language takes or keeps a Language. The stored form is an integer flag: "Conf/Idioma.txt"
// holds 1 for English, and any other value (0, an unknown number, an unreadable file) means
// Portuguese; LanguageOf and LanguageFlagOf convert where that form is read or written.
#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>

enum class Language { Portuguese, English };

// The flag's language: 1 is English, everything else Portuguese.
constexpr Language LanguageOf(int languageFlag) {
    return languageFlag == 1 ? Language::English : Language::Portuguese;
}
constexpr int LanguageFlagOf(Language language) {
    return language == Language::English ? 1 : 0;
}
// The language a switch from this one goes to.
constexpr Language OtherLanguage(Language language) {
    return language == Language::English ? Language::Portuguese : Language::English;
}
// The language of the first line of "Conf/Idioma.txt" ("1" English, anything else Portuguese).
Language LanguageOfStoredText(QByteArrayView firstLine);
// The language the user chose last, as "Conf/Idioma.txt" under AppDir keeps it (Portuguese when
// the file is missing or unreadable). Start-up reads it before the main window has set its own
// language, to speak to the user in theirs from the first message on.
Language ReadStoredLanguage();

// The text of one language out of a pair.
template <typename T>
constexpr const T& Pick(Language language, const T& portuguese, const T& english) {
    return language == Language::English ? english : portuguese;
}
// Pairs written as literals: UTF-8 or UTF-16.
QString Pick(Language language, const char* portuguese, const char* english);
QString Pick(Language language, const char16_t* portuguese, const char16_t* english);

// A text in both languages, for tables of texts: `Pick(language, {u"Sim", u"Yes"})` or an entry
// of a constexpr table.
struct TextPair {
    const char16_t* portuguese;
    const char16_t* english;
};
inline QString Pick(Language language, const TextPair& text) {
    return Pick(language, text.portuguese, text.english);
}

// Counts and sizes written into a text take the language's number format: "1.227,00" in
// Portuguese, "1,227.00" in English, whatever the system's locale says.
QLocale NumberLocale(Language language);
QString FormatCount(Language language, qint64 count);
QString FormatDecimal(Language language, double value, int decimals);
