/*
 * Reads the stored language flag and formats numbers per language. ReadStoredLanguage opens the
 * file AppPaths::DataPath gives for Conf\Idioma.txt and passes its first line to
 * LanguageOfStoredText, falling back to Portuguese when the file cannot be opened; NumberLocale
 * builds a fresh locale on every call.
 */
#include "Language.h"

#include "AppPaths.h"

#include <QFile>

namespace {

// The file holds "0" or "1"; a longer first line is not read further.
constexpr qint64 kLanguageLineLimit = 64;

} // namespace

Language LanguageOfStoredText(QByteArrayView firstLine) {
    bool ok = false;
    // Example: "1\r\n" trims to "1" and gives English; " 2 " parses to 2, which LanguageOf turns
    // into Portuguese; "abc" fails to parse and gives Portuguese.
    const int flag = firstLine.toByteArray().trimmed().toInt(&ok);
    return ok ? LanguageOf(flag) : Language::Portuguese;
}

Language ReadStoredLanguage() {
    QFile file(AppPaths::DataPath(u"Conf\\Idioma.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return Language::Portuguese;
    return LanguageOfStoredText(file.readLine(kLanguageLineLimit));
}

QString Pick(Language language, const char* portuguese, const char* english) {
    return QString::fromUtf8(language == Language::English ? english : portuguese);
}

QString Pick(Language language, const char16_t* portuguese, const char16_t* english) {
    return QString::fromUtf16(language == Language::English ? english : portuguese);
}

QLocale NumberLocale(Language language) {
    QLocale locale = Pick(language, QLocale(QLocale::Portuguese, QLocale::Brazil),
                          QLocale(QLocale::English, QLocale::UnitedStates));
    // Thousands are grouped in both.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

QString FormatCount(Language language, qint64 count) {
    return NumberLocale(language).toString(count);
}

QString FormatDecimal(Language language, double value, int decimals) {
    return NumberLocale(language).toString(value, 'f', decimals);
}
