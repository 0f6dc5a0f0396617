// Classification of a cell's text, number normalisation, cell references and colour texts.
#include "ExtUtil.h"

#include <gtest/gtest.h>

using namespace ExtUtil;

namespace {

// Sets the separators for one test and restores them afterwards.
class SeparatorsFixture : public ::testing::Test {
protected:
    // The separators are shared state reached through a reference, so each test starts from '.' as
    // the decimal mark and ',' as the thousands mark.
    void SetUp() override {
        m_saved = LocaleSeparators();
        LocaleSeparators() = NumberSeparators{u'.', u','};
    }
    // Restoring here keeps a test that swaps the separators from leaking into later tests,
    // including the plain TEST cases below.
    void TearDown() override { LocaleSeparators() = m_saved; }
    NumberSeparators m_saved;
};

using grid_util_NumberText = SeparatorsFixture;

// The empty string and a lone "-" count as integers. Correctly spaced thousands separators make
// "1,000,000" a float, while badly grouped ones ("1,0,00"), exponents and a double minus make
// text.
TEST_F(grid_util_NumberText, ClassifyNumberText) {
    struct Case {
        const char16_t* text;
        int kind;
    } cases[] = {
        {u"12", nkInteger},  {u"-3", nkInteger}, {u"1.5", nkFloat},  {u"1-2-3", nkText},
        {u"abc", nkText},    {u"", nkInteger},   {u"1.2.3", nkText}, {u"1,000,000", nkFloat},
        {u"1,0,00", nkText}, {u"-", nkInteger},  {u"1e5", nkText},   {u"--", nkText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyNumberText(c.text), c.kind) << QString::fromUtf16(c.text).toStdString();
}

TEST_F(grid_util_NumberText, ClassifyUsesLocaleSeparators) {
    // The roles are swapped here: ',' becomes the decimal mark and '.' the thousands mark.
    // TearDown puts the defaults back.
    LocaleSeparators() = NumberSeparators{u',', u'.'};
    EXPECT_EQ(ClassifyNumberText(u"1,5"), nkFloat);
    EXPECT_EQ(ClassifyNumberText(u"1,5,6"), nkText); // two decimal separators
    EXPECT_EQ(ClassifyNumberText(u"1.2.3"), nkText); // thousands too close together
    // Normalising removes the thousands marks and writes the decimal mark as '.', whatever the
    // locale uses.
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("1.234,5")), QStringLiteral("1234.5"));
}

TEST_F(grid_util_NumberText, NormalizeDropsThousandsSeparators) {
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("1,234.5")), QStringLiteral("1234.5"));
    // A null string passes through unchanged instead of becoming an error or "0".
    EXPECT_EQ(NormalizeNumberText(QString()), QString());
}

TEST(grid_util_CellReference, ParsesRowAndColumn) {
    QPoint cell(-1, -1);
    EXPECT_TRUE(ParseCellReference(QStringLiteral("r2c3"), cell));
    // The point is (column, row): "r2c3" gives x 3, y 2. Lower-case letters and column 0 are
    // accepted.
    EXPECT_EQ(cell, QPoint(3, 2));
    EXPECT_TRUE(ParseCellReference(QStringLiteral("R10C0"), cell));
    EXPECT_EQ(cell, QPoint(0, 10));

    // Covers a missing column part, a missing column number, a wrong letter, a non-digit row,
    // trailing text, a row number too large to hold, and a null string.
    const QString failing[] = {QStringLiteral("R2"),
                               QStringLiteral("R2C"),
                               QStringLiteral("X2C3"),
                               QStringLiteral("RAC3"),
                               QStringLiteral("R2C3x"),
                               QStringLiteral("R99999999999C1"),
                               QString()};
    for (const QString& s : failing) {
        // The output is reset before each call so the next check proves that a failed parse leaves
        // it untouched.
        cell = QPoint(7, 7);
        EXPECT_FALSE(ParseCellReference(s, cell)) << s.toStdString();
        EXPECT_EQ(cell, QPoint(7, 7));
    }
}

TEST(grid_util_ColorToHex, WebOrderRedGreenBlue) {
    // The input holds red in its low byte, so 0x0000FF comes out as "FF0000" and 0xAB1234 as
    // "3412AB". Only the low three bytes are used.
    EXPECT_EQ(ColorToHexText(0x0000FF), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorToHexText(0x00FF00), QStringLiteral("00FF00"));
    EXPECT_EQ(ColorToHexText(0xAB1234), QStringLiteral("3412AB"));
    EXPECT_EQ(ColorToHexText(0x1FFFFFFF), QStringLiteral("FFFFFF")); // only three bytes
}

// A lone "=" is plain, and "=" followed by more text is a formula. An upper-case opening tag or a
// closing "</i>" counts as HTML only while the second argument is true, and a lower-case "<b>"
// stays plain.
TEST(grid_util_TextKind, DetectTextKind) {
    EXPECT_EQ(DetectTextKind(u"=", true), tkPlain);
    EXPECT_EQ(DetectTextKind(u"=A1", true), tkFormula);
    EXPECT_EQ(DetectTextKind(u"{\\rtf1}", true), tkRichText);
    EXPECT_EQ(DetectTextKind(u"<B>x", true), tkHtml);
    EXPECT_EQ(DetectTextKind(u"a</i>", true), tkHtml);
    EXPECT_EQ(DetectTextKind(u"<B>x", false), tkPlain);
    EXPECT_EQ(DetectTextKind(u"<b>x", true), tkPlain);
}

} // namespace
