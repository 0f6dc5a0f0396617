// Line-break codecs of the grid file: encoding, decoding and line splitting.
#include "ExtUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace ExtUtil;

namespace {

struct CodecCase {
    QString plain;
    QString encoded;
};

// Encoding takes effect only when the text holds a CR; then each CR becomes TAB and each LF
// becomes BS. "a\r\nb" gives "a\t\bb", while "a\nb" is kept.
TEST(grid_util_LineBreaks, EncodeReplacesBreaksOnlyWhenTextHasCr) {
    const CodecCase cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a\t\bb")},
        {QStringLiteral("a\rb\nc"), QStringLiteral("a\tb\bc")},
        {QStringLiteral("a\nb"), QStringLiteral("a\nb")}, // LF without CR is written as is
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeLineBreaks(c.plain), c.encoded) << c.plain.toStdString();
}

// Decoding applies only when a BS is present: each TAB becomes CR and each BS becomes LF. With
// false as the second argument, only the first decoded line is returned.
TEST(grid_util_LineBreaks, DecodeRestoresBreaksOnlyWhenTextHasBs) {
    EXPECT_EQ(DecodeLineBreaks(QStringLiteral("a\t\bb"), true), QStringLiteral("a\r\nb"));
    EXPECT_EQ(DecodeLineBreaks(QStringLiteral("a\t\bb"), false), QStringLiteral("a"));
    // Without a BS the TABs are real tabs.
    EXPECT_EQ(DecodeLineBreaks(QStringLiteral("a\tb"), true), QStringLiteral("a\tb"));
    EXPECT_EQ(DecodeLineBreaks(QStringLiteral("one\t\btwo\t\bthree"), false),
              QStringLiteral("one"));
    EXPECT_EQ(DecodeLineBreaks(QString(), false), QString());
}

// The alphabet avoids TAB and BS, which the encoding uses, so every text decodes back to itself.
// The distribution picks among its 8 characters and never its terminating zero.
TEST(grid_util_LineBreaks, EncodeDecodeRoundTripOfRandomTextsWithCrLf) {
    std::mt19937 rng(1234);
    const char16_t alphabet[] = u"ab \r\n\"~x";
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, 30)(rng);
        for (int i = 0; i < length; ++i)
            text.append(QChar(alphabet[std::uniform_int_distribution<int>(0, 7)(rng)]));
        text.append(QStringLiteral("\r\n")); // the codec only round-trips texts that hold CR
        const QString encoded = EncodeLineBreaks(text);
        EXPECT_FALSE(encoded.contains(CR));
        EXPECT_EQ(DecodeLineBreaks(encoded, true), text);
    }
}

// TakeFirstLine returns the text before the first CR and removes that line from s. With true the
// rest stays in s; with false s is emptied, so "three" is dropped here.
TEST(grid_util_LineBreaks, TakeFirstLineSplitsAtFirstCr) {
    QString s = QStringLiteral("one\r\ntwo\r\nthree");
    EXPECT_EQ(TakeFirstLine(s, true), QStringLiteral("one"));
    EXPECT_EQ(s, QStringLiteral("two\r\nthree"));
    EXPECT_EQ(TakeFirstLine(s, false), QStringLiteral("two"));
    EXPECT_TRUE(s.isEmpty());

    // Only one LF after the CR is removed, so the second LF starts the remaining text.
    s = QStringLiteral("a\r\n\nb"); // only one LF after the CR is removed
    EXPECT_EQ(TakeFirstLine(s, true), QStringLiteral("a"));
    EXPECT_EQ(s, QStringLiteral("\nb"));

    s = QStringLiteral("only");
    EXPECT_EQ(TakeFirstLine(s, true), QStringLiteral("only"));
    EXPECT_TRUE(s.isEmpty());

    // A lone CR yields an empty line and leaves nothing behind.
    s = QStringLiteral("\r");
    EXPECT_EQ(TakeFirstLine(s, true), QString());
    EXPECT_TRUE(s.isEmpty());
}

// With true the result is the number of CRs plus one, and LFs are not counted. With false the
// result is 1, and an empty text also counts as 1 line.
TEST(grid_util_LineBreaks, CountLinesCountsCrOnlyWhenMultiLine) {
    EXPECT_EQ(CountLines(u"a\r\nb\rc", true), 3);
    EXPECT_EQ(CountLines(u"a\r\nb\rc", false), 1);
    EXPECT_EQ(CountLines(u"a\nb", true), 1);
    EXPECT_EQ(CountLines(u"", true), 1);
}

TEST(grid_util_LineBreaks, SmallConversions) {
    // A CR becomes "<br>" while its LF stays, so "a\r\nb" gives "a<br>\nb". A text with LF only is
    // unchanged.
    EXPECT_EQ(LineBreaksToHtml(QStringLiteral("a\r\nb")), QStringLiteral("a<br>\nb"));
    EXPECT_EQ(LineBreaksToHtml(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
    // Each backslash-n pair becomes a CR, and a trailing lone backslash is kept.
    EXPECT_EQ(EscapedNewlinesToBreaks(QStringLiteral("Top\\nLeft\\")),
              QStringLiteral("Top\rLeft\\"));
    EXPECT_EQ(RemoveCarriageReturns(QStringLiteral("a\r\nb\r")), QStringLiteral("a\nb"));

    QString s = QStringLiteral("a\nb\r\nc");
    // A CR is put before every LF, even one already preceded by CR, so "\r\n" becomes "\r\r\n".
    LfToCrLf(s);
    EXPECT_EQ(s, QStringLiteral("a\r\nb\r\r\nc"));

    s = QStringLiteral("a\r\nb\rc\nd");
    // CR LF and lone CR each become '~' and a lone LF is dropped. Going back turns each '~' into
    // CR LF, so the dropped LF is not restored.
    LineBreaksToTilde(s);
    EXPECT_EQ(s, QStringLiteral("a~b~cd"));
    TildeToLineBreaks(s);
    EXPECT_EQ(s, QStringLiteral("a\r\nb\r\ncd"));
}

} // namespace
