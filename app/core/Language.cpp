/*
 * Reads the interface language from a stored flag line and picks one of two text literals by
 * language. Portuguese is the fallback in both cases.
 */
#include "Language.h"

Language LanguageOfStoredText(QByteArrayView firstLine) {
    bool ok = false;
    const int flag = firstLine.toByteArray().trimmed().toInt(&ok);
    // A first line that is no integer once trimmed, such as an empty line or "abc", gives
    // Portuguese.
    return ok ? LanguageOf(flag) : Language::Portuguese;
}

QString pick(Language language, const char* portuguese, const char* english) {
    return QString::fromUtf8(language == Language::English ? english : portuguese);
}

QString pick(Language language, const char16_t* portuguese, const char16_t* english) {
    return QString::fromUtf16(language == Language::English ? english : portuguese);
}
