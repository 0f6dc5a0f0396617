/*
 * Checks that RtfToPlainText keeps only an RTF document's body text. Line and tab control words
 * become CR LF and tab, escaped and Unicode characters are decoded, and font and colour tables,
 * pictures, objects and starred groups are dropped. The second test covers the nesting limit, the
 * output cap given as a second argument, and huge numeric parameters.
 */
#include "RtfReader.h"

#include <gtest/gtest.h>

TEST(GridWidgetRtfReader, ReadsBodyTextOnly) {
    struct Case {
        const char16_t* rtf;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 "
         u"Hello\\par World\\par}",
         u"Hello\r\nWorld"},
        {u"{\\rtf1 caf\\'e9 \\'80}", u"caf\u00e9 \u20ac"},
        {u"{\\rtf1 \\u8364?x}", u"\u20acx"},
        {u"{\\rtf1\\uc2 \\u8364\\'3f\\'3fx}", u"\u20acx"},
        {u"{\\rtf1 \\u-4064?}", u"\uf020"},
        {u"{\\rtf1 {\\*\\unknowndest secret}visible}", u"visible"},
        {u"{\\rtf1 {\\pict\\pngblip 89504e470d0a}a}", u"a"},
        {u"{\\rtf1 {\\object\\objemb{\\*\\objclass Package}{\\objdata 0102}}b}", u"b"},
        {u"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}}", u"shown"},
        {u"{\\rtf1 a\\\\b\\{c\\}}", u"a\\b{c}"},
        {u"{\\rtf1 \\bin3 {}}z}", u"z"},
        {u"{\\rtf1 one\\line two\\tab three}", u"one\r\ntwo\tthree"},
        {u"{\\rtf1 {\\b bold} plain}", u"bold plain"},
        {u"{\\rtf1 abc\\", u"abc"},
        {u"{\\rtf1 \\'4", u""},
        {u"}}}{{{x", u"x"},
        {u"", u""},
    };
    // The streamed RTF source is printed with a failing expectation, so the input that broke is
    // visible.
    for (const Case& c : cases)
        EXPECT_EQ(RtfToPlainText(QStringView(c.rtf)), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.rtf).toStdString();
}

TEST(GridWidgetRtfReader, BoundsDepthAndOutput) {
    // A hundred thousand nested groups go past the nesting limit, while the fifty nested groups
    // below stay within it and keep their text.
    const QString deep = QString(100000, u'{') + QStringLiteral("x") + QString(100000, u'}');
    EXPECT_TRUE(RtfToPlainText(deep).isEmpty()); // text below the nesting limit is skipped
    const QString shallow = QString(50, u'{') + QStringLiteral("x") + QString(50, u'}');
    EXPECT_EQ(RtfToPlainText(shallow), QStringLiteral("x"));
    const QString longText = QStringLiteral("{\\rtf1 ") + QString(5000, u'a') + u'}';
    // The second argument caps the output, so 5000 letters come back as exactly 100.
    EXPECT_EQ(RtfToPlainText(longText, 100).size(), 100);
    // A huge parameter and a huge \bin are clamped, not trusted.
    EXPECT_EQ(RtfToPlainText(u"{\\rtf1 \\u99999999999999999x\\bin99999999999999 yy}"),
              QString(QChar(0xFFFF)));
}
