/*
 * Reads the numbers and words that a POP3 server sends, plus checks on what is sent to it. Each
 * parser takes one LIST line, UIDL line or STAT text and returns nullopt on any deviation rather
 * than a partial value. ReadNumber bounds every number, and CleanServerText bounds what may be
 * shown to the user.
 */
#include "Pop3Replies.h"

namespace Pop3Replies {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads an unsigned decimal of at most 12 digits at pos; advances pos past it.
std::optional<qint64> ReadNumber(QByteArrayView text, qsizetype& pos) {
    qint64 value = 0;
    qsizetype start = pos;
    while (pos < text.size() && IsDigit(text[pos])) {
        // A 13th digit rejects the number outright instead of ending it early, so a value never
        // exceeds 12 nines and always fits a qint64. Leading zeros count toward the twelve.
        if (pos - start >= 12)
            return std::nullopt;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

void SkipBlanks(QByteArrayView text, qsizetype& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
}

} // namespace

std::optional<ListEntry> ParseListLine(QByteArrayView line, int maxNumber) {
    qsizetype pos = 0;
    auto number = ReadNumber(line, pos);
    if (!number || *number < 1 || *number > maxNumber)
        return std::nullopt;
    qsizetype afterNumber = pos;
    SkipBlanks(line, pos);
    // A blank must separate the number from the size, so "1200" is rejected. "1 200 extra" is
    // accepted; "1 200x" is not.
    if (pos == afterNumber)
        return std::nullopt;
    auto size = ReadNumber(line, pos);
    if (!size)
        return std::nullopt;
    if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        return std::nullopt;
    return ListEntry{int(*number), *size};
}

std::optional<UidlEntry> ParseUidlLine(QByteArrayView line, int maxNumber) {
    qsizetype pos = 0;
    auto number = ReadNumber(line, pos);
    if (!number || *number < 1 || *number > maxNumber)
        return std::nullopt;
    qsizetype afterNumber = pos;
    SkipBlanks(line, pos);
    if (pos == afterNumber)
        return std::nullopt;
    // The uid is the rest of the line with trailing blanks removed. Inner blanks fall below 0x21
    // and so reject the whole line.
    QByteArrayView uid = line.sliced(pos);
    while (!uid.isEmpty() && (uid.back() == ' ' || uid.back() == '\t'))
        uid.chop(1);
    if (uid.isEmpty() || uid.size() > MaxUidlLength)
        return std::nullopt;
    for (char c : uid) {
        if (uchar(c) < 0x21 || uchar(c) > 0x7e)
            return std::nullopt;
    }
    return UidlEntry{int(*number), uid.toByteArray()};
}

std::optional<int> ParseStatCount(QByteArrayView text) {
    qsizetype pos = 0;
    // Leading blanks are skipped before the count. Anything after the count, once separated by a
    // blank, is ignored.
    SkipBlanks(text, pos);
    auto count = ReadNumber(text, pos);
    if (!count || *count > MaxMessages)
        return std::nullopt;
    if (pos < text.size() && text[pos] != ' ' && text[pos] != '\t')
        return std::nullopt;
    return int(*count);
}

QString CleanServerText(QByteArrayView text) {
    constexpr qsizetype kMaxShown = 300;
    // The text is cut at 300 bytes before decoding. A UTF-8 sequence split by the cut becomes a
    // replacement character; control and format characters become spaces, and the result is
    // trimmed.
    QString shown = QString::fromUtf8(text.first(std::min(text.size(), kMaxShown)));
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u' ';
    }
    return shown.trimmed();
}

bool IsSafeArgument(QByteArrayView text) {
    // The length is measured in bytes after UTF-8 encoding, not in characters.
    if (text.size() > MaxArgumentLength)
        return false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

} // namespace Pop3Replies
