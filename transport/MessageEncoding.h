// How message text leaves the SMTP client: the session does not negotiate 8-bit transport, so
// non-ASCII header values become RFC 2047 encoded words and non-ASCII bodies quoted-printable
// UTF-8. Lines keep within the SMTP limit of 998 characters.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace MessageEncoding {

inline constexpr int MaxLineLength = 998;

bool IsAscii(const QString& text);
// CR, LF or NUL: a value holding one could add commands or header lines.
bool HasLineBreakOrNul(const QString& text);
// "Sun, 5 Jan 2025 10:00:00 +0100", English names whatever the locale.
QByteArray DateHeaderValue(const QDateTime& at);
// Text as is when ASCII, else UTF-8 encoded words ("=?UTF-8?B?...?=") separated by blanks.
QByteArray EncodeWords(const QString& text);
// An address header: only the display name before "<" is encoded.
QByteArray EncodeAddressHeader(const QString& text);
// One body line as quoted-printable UTF-8 lines of at most 76 characters (soft breaks).
QList<QByteArray> QuotedPrintableLines(const QString& line);
// Cuts a line to MaxLineLength characters.
QByteArray CutLine(const QByteArray& line);

} // namespace MessageEncoding
