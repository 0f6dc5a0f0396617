// How message text leaves the SMTP client: the session does not negotiate 8-bit transport, so
// non-ASCII header values become RFC 2047 encoded words and non-ASCII bodies quoted-printable
// UTF-8. Lines keep within the SMTP limit of 998 characters.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace MessageEncoding {

inline constexpr int MaxLineLength = 998;

bool IsAscii(const QString& text);
// CR, LF or NUL: a value holding one could add commands or header lines.
bool HasLineBreakOrNul(const QString& text);
// "Sun, 5 Jan 2025 10:00:00 +0100", English names whatever the locale.
QByteArray DateHeaderValue(const QDateTime& at);
// UTF-8 encoded words ("=?UTF-8?B?...?=") of whole characters: the first of at most
// firstRoom characters, the others of at most 75.
QList<QByteArray> EncodedWordList(const QString& text, int firstRoom = 75);
// Text as is when ASCII, else UTF-8 encoded words separated by blanks.
QByteArray EncodeWords(const QString& text);
// "Name: value" as a folded header (lines joined by CR LF and a blank): ASCII folds at its
// blanks; text that is not ASCII, or holds a word no line can take, becomes encoded words on
// lines of at most 76 characters, so a long value is never cut.
QByteArray FoldedHeader(const QByteArray& name, const QString& value);
// The same for an address header: only the display name before "<" is encoded.
QByteArray FoldedAddressHeader(const QByteArray& name, const QString& value);
// A file name for a quoted MIME parameter: control characters go, quotes and backslashes
// become "_", and a name that is not ASCII becomes encoded words.
QByteArray QuotedParameter(const QString& name);
// One body line as quoted-printable UTF-8 lines of at most 76 characters (soft breaks).
QList<QByteArray> QuotedPrintableLines(const QString& line);
// Text as lines: CR LF, a lone CR and a lone LF each end a line. A message's text goes
// through this before anything else, so no line break of its own reaches the wire.
QStringList SplitLineBreaks(const QString& text);
// An ASCII line as wire lines of at most MaxLineLength bytes once dot-stuffed: a piece that
// begins with "." keeps room for the dot put in front of it.
QList<QByteArray> SplitLongLine(const QByteArray& line);
// A header line as it goes on the wire: every line break of the text becomes CR LF, every line
// after the first begins with a blank (a folded continuation, never a line of its own), and
// each line keeps within MaxLineLength.
QByteArray HeaderWireText(const QString& header);

} // namespace MessageEncoding
