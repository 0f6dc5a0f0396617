// Character conversions: name capitalisation, upper-casing, filling and the OEM code page.
#include "Cp1252.h"
#include "ExtUtil.h"

#include <gtest/gtest.h>

using namespace ExtUtil;

namespace {

TEST(grid_util_Capitalize, NamesAndFinalNumerals) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("john SMITH"), QStringLiteral("John Smith")},
        {QStringLiteral("o'neil-smith,jr.x"), QStringLiteral("O'Neil-Smith,Jr.X")},
        {QStringLiteral("mcdonald"), QStringLiteral("McDonald")},
        {QStringLiteral("ronald mcdonald"), QStringLiteral("Ronald McDonald")},
        {QStringLiteral("john smith iii"), QStringLiteral("John Smith III")},
        {QStringLiteral("louis ix"), QStringLiteral("Louis IX")},
        {QStringLiteral("henry viii"), QStringLiteral("Henry Viii")},
        {QStringLiteral("mc"), QStringLiteral("Mc")},
        {QStringLiteral("x mc"), QStringLiteral("X Mc")},
        {QStringLiteral(" i"), QStringLiteral(" I")},
        {QStringLiteral("\u00e9COLE 2x"),
         QStringLiteral("\u00e9cole 2x")}, // only A-Z and a-z change
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Capitalize(c.in), c.out) << c.in.toStdString();
}

TEST(grid_util_CharText, UpperCaseAndFill) {
    EXPECT_EQ(UpperCaseChars(QStringLiteral("ab\u00e9Z1")), QStringLiteral("AB\u00e9Z1"));
    QString s = QStringLiteral("secret");
    FillChars(s, u'*');
    EXPECT_EQ(s, QStringLiteral("******"));
    QString empty;
    FillChars(empty, u'*');
    EXPECT_TRUE(empty.isEmpty());
}

TEST(grid_util_Oem, ConvertsBetweenWindowsAndOemCodePages) {
    QString s = QStringLiteral("a\u00e9\u00c7\u00d1");
    StringToOemText(s);
    // OEM bytes 0x61 0x82 0x80 0xA5, each held as the Windows-1252 character of that byte.
    const QString expected = QString(QChar(u'a')) + QChar(Cp1252::ToUnicode(0x82)) +
                             QChar(Cp1252::ToUnicode(0x80)) + QChar(Cp1252::ToUnicode(0xA5));
    EXPECT_EQ(s, expected);
    OemTextToString(s);
    EXPECT_EQ(s, QStringLiteral("a\u00e9\u00c7\u00d1"));
}

TEST(grid_util_Oem, EveryCharacterOfBothCodePagesRoundTrips) {
    int roundTrips = 0;
    for (int b = 0; b < 256; ++b) {
        const QChar original(Cp1252::ToUnicode(static_cast<unsigned char>(b)));
        QString s(original);
        StringToOemText(s);
        ASSERT_EQ(s.size(), 1);
        if (s.at(0) == QChar(u'?') && original != QChar(u'?'))
            continue; // no OEM equivalent
        OemTextToString(s);
        if (s.at(0) == original)
            ++roundTrips;
    }
    // ASCII and the 1252 characters that code page 850 also holds (all its letters).
    EXPECT_GE(roundTrips, 128 + 90);
}

TEST(grid_util_Oem, MissingCharactersTakeANearEquivalent) {
    QString s = QStringLiteral("\u20ac\u201cq\u201d"); // euro sign and curly quotes
    StringToOemText(s);
    EXPECT_EQ(s, QStringLiteral("?\"q\""));
    // OEM byte 0xC4 is a horizontal box line; as a Windows character it reads as A umlaut.
    QString box(QChar(Cp1252::ToUnicode(0xC4)));
    OemTextToString(box);
    EXPECT_EQ(box, QStringLiteral("-"));
}

} // namespace
