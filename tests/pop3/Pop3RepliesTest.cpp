// The readers of server replies: only well-formed, bounded values get through.
#include "Pop3Replies.h"

#include <gtest/gtest.h>

using namespace Pop3Replies;

// One row of the LIST table; number and size are compared only when the line is accepted.
struct ListCase {
    const char* line;
    bool accepted;
    int number;
    qint64 size;
};

TEST(Pop3Replies, ListLinesAcceptOnlyNumbersOfTheMailbox) {
    const ListCase cases[] = {
        {"1 120", true, 1, 120},
        {"3\t50000", true, 3, 50000},
        {"2 77 extra words", true, 2, 77},
        {"0 100", false, 0, 0},        // numbers start at 1
        {"4 100", false, 0, 0},        // beyond the count
        {"4294967297 5", false, 0, 0}, // would wrap to 1 in 32 bits
        {"-1 5", false, 0, 0},
        {"1", false, 0, 0},
        {"1 -5", false, 0, 0},
        {"1 12x", false, 0, 0},
        {"1 99999999999999999999", false, 0, 0},
        {"", false, 0, 0},
        {" 1 5", false, 0, 0},
    };
    for (const ListCase& c : cases) {
        // 3 is the message count passed in, so "4 100" is rejected as beyond it and "0 100"
        // because numbers start at 1.
        auto entry = ParseListLine(c.line, 3);
        ASSERT_EQ(entry.has_value(), c.accepted) << c.line;
        if (entry) {
            EXPECT_EQ(entry->number, c.number) << c.line;
            EXPECT_EQ(entry->size, c.size) << c.line;
        }
    }
}

TEST(Pop3Replies, UidlLinesKeepVisibleIdsOnly) {
    EXPECT_EQ(ParseUidlLine("2 00000001abc", 3)->uidl, QByteArray("00000001abc"));
    // Trailing spaces are trimmed from the id, while leading zeros in "00000001abc" are kept.
    EXPECT_EQ(ParseUidlLine("2 abc  ", 3)->uidl, QByteArray("abc"));
    EXPECT_FALSE(ParseUidlLine("0 abc", 3));
    EXPECT_FALSE(ParseUidlLine("9 abc", 3));
    EXPECT_FALSE(ParseUidlLine("1", 3));
    EXPECT_FALSE(ParseUidlLine("1 ", 3));
    // The literal is split so the byte after \x01 is not read as part of the hex escape, which
    // would make it the single byte \x01b.
    EXPECT_FALSE(ParseUidlLine("1 a\x01"
                               "b",
                               3));
    // Together with the next line this shows that MaxUidlLength is an inclusive bound.
    EXPECT_FALSE(ParseUidlLine(QByteArray("1 ") + QByteArray(MaxUidlLength + 1, 'x'), 3));
    EXPECT_TRUE(ParseUidlLine(QByteArray("1 ") + QByteArray(MaxUidlLength, 'x'), 3));
}

TEST(Pop3Replies, StatCountIsBounded) {
    EXPECT_EQ(ParseStatCount("2 320"), 2);
    EXPECT_EQ(ParseStatCount("0 0"), 0);
    EXPECT_EQ(ParseStatCount("1000000 5"), 1000000);
    // The bound is inclusive at one million: 1000000 passes and 1000001 does not.
    EXPECT_FALSE(ParseStatCount("1000001 5"));
    EXPECT_FALSE(ParseStatCount("-1 0"));
    EXPECT_FALSE(ParseStatCount("many"));
    EXPECT_FALSE(ParseStatCount(""));
}

TEST(Pop3Replies, ArgumentsWithLineBreaksOrNulAreUnsafe) {
    EXPECT_TRUE(IsSafeArgument("alice"));
    EXPECT_TRUE(IsSafeArgument("pass word"));
    // An embedded CR LF would let a second command such as DELE 1 travel inside the argument, so
    // any CR, LF or NUL is refused.
    EXPECT_FALSE(IsSafeArgument("alice\r\nDELE 1"));
    EXPECT_FALSE(IsSafeArgument("alice\n"));
    EXPECT_FALSE(IsSafeArgument("al\rice"));
    // The explicit length 6 keeps the NUL inside the view; built from a C string, the view would
    // end at the NUL.
    EXPECT_FALSE(IsSafeArgument(QByteArrayView("ali\0ce", 6)));
    EXPECT_FALSE(IsSafeArgument(QByteArray(MaxArgumentLength + 1, 'a')));
}

TEST(Pop3Replies, ServerTextIsShortAndPrintable) {
    EXPECT_EQ(CleanServerText("Authentication failed."), QString("Authentication failed."));
    // In the expected value, ESC becomes a space and the trailing BEL leaves nothing.
    EXPECT_EQ(CleanServerText("bad\x1b[2Jthing\x07"), QString("bad [2Jthing"));
    // A 5000-byte reply is cut to 300 characters.
    EXPECT_EQ(CleanServerText(QByteArray(5000, 'a')).size(), 300);
}
