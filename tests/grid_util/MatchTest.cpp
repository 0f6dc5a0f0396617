// The filter-expression matcher used by row filtering and Find.
#include "ExtUtil.h"

#include <gtest/gtest.h>

using namespace ExtUtil;

namespace {

struct MatchCase {
    const char16_t* expression;
    const char16_t* text;
    bool matches;
};

// Takes a function pointer so both matchers can share one case table loop, printing the expression
// and text on failure.
void ExpectCases(bool (*match)(const QString&, QStringView), const MatchCase* begin,
                 const MatchCase* end) {
    for (const MatchCase* c = begin; c != end; ++c)
        EXPECT_EQ(match(QString::fromUtf16(c->expression), c->text), c->matches)
            << QString::fromUtf16(c->expression).toStdString() << " on "
            << QString::fromUtf16(c->text).toStdString();
}

// Wraps MatchPattern in the signature ExpectCases expects.
bool Pattern(const QString& condition, QStringView text) {
    return MatchPattern(condition, text);
}

class MatchFixture : public ::testing::Test {
protected:
    // The separators are shared state, so they are fixed for the numeric cases and restored in
    // TearDown for other tests.
    void SetUp() override {
        m_saved = LocaleSeparators();
        LocaleSeparators() = NumberSeparators{u'.', u','};
    }
    void TearDown() override { LocaleSeparators() = m_saved; }
    NumberSeparators m_saved;
};

using grid_util_Match = MatchFixture;

// '&' and ';' join conditions strictly left to right, so "x;y&z" is (x or y) and z and fails on
// "x". An empty expression matches only empty text.
TEST_F(grid_util_Match, FilterExpressions) {
    const MatchCase cases[] = {
        {u">10&<20", u"15", true},
        {u">10&<20", u"25", false},
        {u">10 & < 20", u"11", true}, // blanks removed everywhere
        {u"a*;b*", u"bob", true},
        {u"a*^b*", u"cob", false},
        {u"!x*", u"xy", false},
        {u"!x*", u"yx", true},
        {u">b", u"c", true}, // byte order when not numbers
        {u">b", u"a", false},
        {u">=5", u"5", true},
        {u">5", u"5", false},
        {u"<=5", u"5", true},
        {u"<5", u"4.5", true},
        {u">9", u"10", true},      // numbers compare as numbers, not bytes
        {u">1,5", u"1,10", false}, // with "." as decimal separator these are not numbers
        {u"a*&*b", u"acb", true},
        {u"a*&*b", u"acc", false},
        {u"x;y&z", u"x", false}, // left to right: (x or y) and z
        {u"", u"", true},
        {u"", u"a", false},
        {u"&", u"", true},
        {u";", u"a", false},
        {u"^^^", u"", true},
    };
    ExpectCases(MatchFilterExpression, std::begin(cases), std::end(cases));
}

// '?' needs exactly one character, '*' matches any run including none, and case matters. A bare
// ">" or "<" fails, while a bare ">=" or "<=" matches empty text.
TEST_F(grid_util_Match, Patterns) {
    const MatchCase cases[] = {
        {u"a?c", u"abc", true},  {u"a?c", u"ac", false}, {u"*", u"", true},
        {u"a*", u"a", true},     {u"a**b", u"ab", true}, {u"*b", u"aab", true},
        {u"*b", u"aba", false},  {u"?", u"", false},     {u"a*c*e", u"abcde", true},
        {u"ABC", u"abc", false}, {u"a!b", u"ab", false}, {u"a!b", u"ax", true},
        {u"*a*b", u"ab", true},  {u"", u"", true},       {u"", u"x", false},
        {u">", u"", false},      {u"<", u"a", false},    {u"!", u"", false},
        {u">=", u"", true},      {u"<=", u"", true},
    };
    ExpectCases(Pattern, std::begin(cases), std::end(cases));
}

// MatchPattern also takes '&' and '^' between bounds inside one condition. Here "^" acts as
// either-or, so 9 passes ">7 ^ <3" and 5 does not.
TEST_F(grid_util_Match, BoundsCombinedInsideOneCondition) {
    EXPECT_TRUE(MatchPattern(u">3 & <7", u"5"));
    EXPECT_FALSE(MatchPattern(u">3 & <7", u"9"));
    EXPECT_TRUE(MatchPattern(u">7 ^ <3", u"9"));
    EXPECT_FALSE(MatchPattern(u">7 ^ <3", u"5"));
    // With "!" a missing bound counts as satisfied, so the present one decides.
    EXPECT_TRUE(MatchPattern(u"!0&>3", u"5"));
    EXPECT_FALSE(MatchPattern(u"!0&>3", u"1"));
}

TEST_F(grid_util_Match, OperandsAreBoundedTo255Characters) {
    const QString longOperand(400, QChar(u'b'));
    // The text is compared over 255 characters only, so a long text equal to the operand's
    // first 255 characters counts as equal.
    EXPECT_TRUE(MatchPattern(QStringLiteral(">=") + longOperand, QString(300, QChar(u'b'))));
    // Over the compared 255 characters both strings are equal, so a strict ">" fails, while 'c'
    // sorts above 'b' and passes.
    EXPECT_FALSE(MatchPattern(QStringLiteral(">") + longOperand, QString(300, QChar(u'b'))));
    EXPECT_TRUE(MatchPattern(QStringLiteral(">") + longOperand, QString(300, QChar(u'c'))));
}

// Ten thousand 'a's would make naive star backtracking explode. The test only checks the results,
// so a slow matcher shows up as a hang rather than a failure.
TEST_F(grid_util_Match, ManyStarsDoNotBacktrackExponentially) {
    const QString as(10000, QChar(u'a'));
    EXPECT_FALSE(MatchPattern(u"*a*a*a*a*a*a*a*b", as));
    EXPECT_TRUE(MatchPattern(u"*a*a*a*a*a*a*a*a", as));
    EXPECT_TRUE(MatchPattern(u"*a*a*a*a*a*a*a*b", as + QStringLiteral("b")));
    EXPECT_FALSE(MatchFilterExpression(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b"), as));
}

TEST(grid_util_Search, FindSubstringAndFirstCharInSet) {
    int position = -1;
    // The position is 1-based and also written to the out parameter: "cd" in "abcd" gives 3.
    // Absent or empty needles give 0.
    EXPECT_EQ(FindSubstring(u"cd", u"abcd", position), 3);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(FindSubstring(u"x", u"abcd", position), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(FindSubstring(u"", u"abcd", position), 0);
    // The second argument is scanned in order for the first character found in the first argument,
    // so "abcx" yields 'c'. NUL is returned when none is found.
    EXPECT_EQ(FirstCharInSet(u"xyc", u"abcx"), QChar(u'c'));
    EXPECT_EQ(FirstCharInSet(u"xyz", u"abc"), QChar(u'\0'));
}

TEST(grid_util_Url, DetectAndStripProtocol) {
    // Protocol detection is case-sensitive, and StripUrlProtocol removes just one leading
    // protocol.
    EXPECT_TRUE(IsUrl(u"http://x"));
    EXPECT_TRUE(IsUrl(u"mailto:a@b"));
    EXPECT_FALSE(IsUrl(u"MAILTO:a@b"));
    QString s = QStringLiteral("http://mailto:x");
    StripUrlProtocol(s);
    EXPECT_EQ(s, QStringLiteral("mailto:x"));
    s = QStringLiteral("mailto:a@b");
    StripUrlProtocol(s);
    EXPECT_EQ(s, QStringLiteral("a@b"));
    s = QStringLiteral("plain");
    StripUrlProtocol(s);
    EXPECT_EQ(s, QStringLiteral("plain"));
}

} // namespace
