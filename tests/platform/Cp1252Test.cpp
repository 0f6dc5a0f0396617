/*
 * Tests the code-page conversion from several sides. Every byte decodes to one character and
 * encodes back to itself, and chosen bytes map to known characters. Characters outside the page
 * encode as question marks, the append forms add to text already there, and long inputs decode the
 * same at every position.
 */
#include "Cp1252.h"

#include <gtest/gtest.h>

namespace {

// Bytes 0 to 255 in order, so each index equals its byte value.
QByteArray AllBytes() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

TEST(Cp1252, EveryByteRoundTrips) {
    const QByteArray bytes = AllBytes();
    const QString text = Cp1252::Decode(bytes);
    // Decoding is one character per byte, so 256 bytes must give exactly 256 characters.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Cp1252::Encode(text), bytes);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Cp1252::FromUnicode(Cp1252::ToUnicode(uchar(b))), char(b)) << b;
}

TEST(Cp1252, BytesMapToTheirCharacters) {
    struct Case {
        unsigned char byte;
        char16_t ch;
    };
    // The five bytes the code page leaves undefined become the C1 controls of the same value.
    const Case cases[] = {{0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC},
                          {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F},
                          {0x90, 0x0090}, {0x93, 0x201C}, {0x99, 0x2122}, {0x9D, 0x009D},
                          {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE3, u'ã'},   {0xFF, 0x00FF}};
    for (const Case& c : cases)
        EXPECT_EQ(Cp1252::ToUnicode(c.byte), c.ch) << int(c.byte);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // C1 controls that the code page replaced (U+0080, U+0099), Greek, CJK and a surrogate pair.
    const QString text =
        QString::fromUtf16(u"a\u0080b\u0099c\u03A9d\u4E2De") + QString::fromUcs4(U"\U0001F600");
    // The supplementary character is two UTF-16 units and yields two question marks, so the eleven
    // units of input give eleven bytes.
    EXPECT_EQ(Cp1252::Encode(text), QByteArray("a?b?c?d?e??"));
}

TEST(Cp1252, AppendKeepsWhatIsThere) {
    QString text = QStringLiteral("Não ");
    Cp1252::DecodeAppend(QByteArray("\x80 \xe9", 3), text);
    EXPECT_EQ(text, QString::fromUtf16(u"Não € é"));
    QByteArray bytes("x");
    Cp1252::EncodeAppend(u"ção", bytes);
    EXPECT_EQ(bytes, QByteArray("x\xe7\xe3o"));
    // Empty input gives empty output in both directions.
    EXPECT_TRUE(Cp1252::Decode(QByteArray()).isEmpty());
    EXPECT_TRUE(Cp1252::Encode(QString()).isEmpty());
}

TEST(Cp1252, LongTextsDecodeByteForByte) {
    // Blocks with and without a byte of 0x80..0x9F, at every position against the block edges.
    for (int special : {-1, 0, 31, 32, 33, 95}) {
        for (int length : {1, 31, 32, 33, 64, 100}) {
            QByteArray bytes;
            for (int i = 0; i < length; ++i)
                bytes.append(char(0xA0 + i % 0x60));
            if (special >= 0 && special < length)
                bytes[special] = char(0x80);
            const QString text = Cp1252::Decode(bytes);
            ASSERT_EQ(text.size(), length);
            for (int i = 0; i < length; ++i)
                ASSERT_EQ(text[i].unicode(), Cp1252::ToUnicode(uchar(bytes[i])))
                    << special << " " << length << " " << i;
        }
    }
}

} // namespace
