// CSV quoting, un-doubling of quote marks and the search for a single quote mark.
#include "ExtUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace ExtUtil;

namespace {

const QChar kQ{u'"'};

// How a quoted CSV field is read back: drop the opening mark, close at the first mark that is
// not doubled, and un-double the marks of the text before it.
QString ReadQuotedField(const QString& field) {
    QString rest = field.mid(1);
    const int close = FindSingleChar(kQ, rest);
    if (close == 0)
        return QString();
    return UnquoteText(kQ, rest.left(close - 1));
}

TEST(grid_util_Quoting, QuoteForCsvDoublesMarksAndDropsCrOfCrLf) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("a\"b"), QStringLiteral("\"a\"\"b\"")},
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("x\r\ny\rz"), QStringLiteral("\"x\ny\rz\"")},
        {QStringLiteral("\""), QStringLiteral("\"\"\"\"")},
    };
    for (auto& c : cases) {
        QString s = c.in;
        QuoteForCsv(s);
        EXPECT_EQ(s, c.out) << c.in.toStdString();
    }
}

TEST(grid_util_Quoting, UnquoteTextUndoublesPairwise) {
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("x\"\"y"), QStringLiteral("x\"y")},
        {QStringLiteral("\"\"x"), QStringLiteral("\"x")},
        {QStringLiteral("x\"\"\"y"), QStringLiteral("x\"\"y")},   // three become two
        {QStringLiteral("x\"\"\"\"y"), QStringLiteral("x\"\"y")}, // four become two
        {QStringLiteral("a\"\""), QStringLiteral("a\"")},         // field ending in a mark
        {QStringLiteral("\"a\"b\""), QStringLiteral("\"a\"b\"")}, // single marks stay
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
    };
    for (auto& c : cases)
        EXPECT_EQ(UnquoteText(kQ, c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(UnquoteText(QChar(u'\''), QStringLiteral("it''s")), QStringLiteral("it's"));
}

TEST(grid_util_Quoting, FindSingleCharSkipsDoubledPairs) {
    struct Case {
        QString in;
        int pos;
    } cases[] = {
        {QStringLiteral("a\"\"b\"c"), 5},
        {QStringLiteral("a\"\"\",b"), 4}, // closing mark right
                                          // after a doubled one
        {QStringLiteral("a\"\""), 3},     // a mark at the end always counts
        {QStringLiteral("a\"\"b"), 0},
        {QStringLiteral("\""), 1},
        {QString(), 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(FindSingleChar(kQ, c.in), c.pos) << c.in.toStdString();
}

TEST(grid_util_Quoting, CountSingleCharCountsUndoubledOccurrences) {
    EXPECT_EQ(CountSingleChar(u',', u"a,b,c"), 2);
    EXPECT_EQ(CountSingleChar(u',', u"a,,b,c"), 1);
    EXPECT_EQ(CountSingleChar(u';', u"abc"), 0);
    EXPECT_EQ(CountSingleChar(u';', u""), 0);
    EXPECT_EQ(CountSingleChar(u';', u";;;"), 1); // a pair, then the single one at the end
    EXPECT_EQ(CountSingleChar(u';', u"a;;"), 1); // a mark at the end always counts
}

TEST(grid_util_Quoting, QuotedFieldReadsBackAsWritten) {
    const QString fixed[] = {QStringLiteral("a\"b"), QStringLiteral("ends in a mark\""),
                             QStringLiteral("\"\""), QStringLiteral("\"starts"), QString()};
    for (const QString& text : fixed) {
        QString quoted = text;
        QuoteForCsv(quoted);
        EXPECT_EQ(ReadQuotedField(quoted + QStringLiteral(",next")), text) << text.toStdString();
    }

    std::mt19937 rng(99);
    const char16_t alphabet[] = u"a\",; \n";
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = std::uniform_int_distribution<int>(0, 20)(rng);
        for (int i = 0; i < length; ++i)
            text.append(QChar(alphabet[std::uniform_int_distribution<int>(0, 5)(rng)]));
        QString quoted = text;
        QuoteForCsv(quoted);
        ASSERT_EQ(ReadQuotedField(quoted), text) << text.toStdString();
        ASSERT_EQ(ReadQuotedField(quoted + QStringLiteral(",\"x\"")), text) << text.toStdString();
    }
}

} // namespace
