// Windows-1252, byte for byte: the data files of the program are Windows-1252 text, and users'
// existing files must load and save unchanged. All 256 bytes round-trip; the five bytes the
// code page leaves undefined map to the C1 controls U+0081, U+008D, U+008F, U+0090, U+009D.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace Cp1252 {

QString Decode(QByteArrayView bytes);
// Appends the decoding of bytes to out (no temporary string for hot loops).
void DecodeAppend(QByteArrayView bytes, QString& out);
// Characters outside Windows-1252 are written as "?".
QByteArray Encode(QStringView text);
void EncodeAppend(QStringView text, QByteArray& out);
// The Unicode character of one byte, and the byte of one character ('?' when it has none).
inline char16_t ToUnicode(unsigned char byte);
inline char FromUnicode(char16_t ch);

namespace Detail {

// 0x80..0x9F; the rest of the code page equals Latin-1.
inline constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The characters of 0x80..0x9F live in three small ranges; each table gives the byte of a
// character of its range, 0 for none.
inline constexpr char16_t C1Base = 0x0080, kLatinExtBase = 0x0100, kPunctBase = 0x2000;
inline constexpr int RangeSize = 0x200;

struct Tables {
    std::array<char16_t, 256> toUnicode{};
    std::array<uint8_t, 32> c1{};                 // U+0080 .. U+009F
    std::array<uint8_t, RangeSize> latinExt{};    // U+0100 .. U+02FF
    std::array<uint8_t, RangeSize> punctuation{}; // U+2000 .. U+21FF
};

constexpr Tables MakeTables() {
    Tables t;
    for (int b = 0; b < 256; ++b)
        t.toUnicode[size_t(b)] = (b >= 0x80 && b <= 0x9F) ? High[size_t(b - 0x80)] : char16_t(b);
    for (int i = 0; i < 32; ++i) {
        const char16_t ch = High[size_t(i)];
        const auto byte = uint8_t(0x80 + i);
        if (ch < 0xA0)
            t.c1[size_t(ch - C1Base)] = byte;
        else if (ch >= kLatinExtBase && ch < kLatinExtBase + RangeSize)
            t.latinExt[size_t(ch - kLatinExtBase)] = byte;
        else
            t.punctuation[size_t(ch - kPunctBase)] = byte;
    }
    return t;
}

inline constexpr Tables Tables = MakeTables();

} // namespace Detail

inline char16_t ToUnicode(unsigned char byte) {
    return Detail::Tables.toUnicode[byte];
}

inline char FromUnicode(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return char(ch);
    uint8_t byte = 0;
    if (ch < 0xA0)
        byte = Detail::Tables.c1[size_t(ch - Detail::C1Base)];
    else if (ch >= Detail::kLatinExtBase && ch < Detail::kLatinExtBase + Detail::RangeSize)
        byte = Detail::Tables.latinExt[size_t(ch - Detail::kLatinExtBase)];
    else if (ch >= Detail::kPunctBase && ch < Detail::kPunctBase + Detail::RangeSize)
        byte = Detail::Tables.punctuation[size_t(ch - Detail::kPunctBase)];
    return byte ? char(byte) : '?';
}

} // namespace Cp1252
