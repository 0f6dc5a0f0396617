// Windows-1252, byte for byte: the data files of the program are Windows-1252 text, and users'
// existing files must load and save unchanged. All 256 bytes round-trip; the five bytes the
// code page leaves undefined map to the C1 controls U+0081, U+008D, U+008F, U+0090, U+009D.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Cp1252 {

QString decode(QByteArrayView bytes);
// Appends the decoding of bytes to out (no temporary string for hot loops).
void decodeAppend(QByteArrayView bytes, QString& out);
// Characters outside Windows-1252 are written as "?".
QByteArray encode(QStringView text);
void encodeAppend(QStringView text, QByteArray& out);
// The Unicode character of one byte, and the byte of one character ('?' when it has none).
char16_t toUnicode(unsigned char byte);
char fromUnicode(char16_t ch);

} // namespace Cp1252
