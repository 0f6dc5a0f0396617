/*
 * Checks the text helpers that read mail and user rules: taking an address and its domain out of
 * free text, the spammer-address test, the letter-case rules of the rule text tests and of the
 * HTML tag check, header field lookup, the recipient-domain rule, attachment name cleaning and the
 * virus name list. Each test is a table of inputs and expected results run in a loop, with
 * SCOPED_TRACE or a streamed value naming the failing row.
 */
#include "MailText.h"

#include <gtest/gtest.h>

namespace {

TEST(MailText, ExtractAddressAndDomain) {
    const struct {
        const char* text;
        const char* address;
        const char* domain;
    } cases[] = {
        {"", "", ""},
        {"no at sign", "", ""},
        {"a@b.com", "a@b.com", "b.com"},
        {"Name <a@b.com>", "a@b.com", "b.com"},
        {"\"Name\" <x.y@sub.example.org> trailing", "x.y@sub.example.org", "sub.example.org"},
        {"\"a@b\" <c@d>", "a@b", "b"},
        {"first@one.com second@two.com", "first@one.com", "one.com second@two.com"},
        {"@lead", "@lead", "lead"},
        {"tail@", "tail@", ""},
        {"tab\tx@y.z\r\nnext", "x@y.z", "y.z\r\nnext"},
        // The separators of an address list and of a group are no part of an address.
        {"J\xf6rg yyyy@dogma.slashnull.org, Bob zzz@example.com", "yyyy@dogma.slashnull.org",
         "dogma.slashnull.org, Bob zzz@example.com"},
        {"a@b.c,d@e.f", "a@b.c", "b.c,d@e.f"},
        {"Friends:a@b.c;", "a@b.c", "b.c;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExtractAddress(QString::fromLatin1(c.text)), QLatin1String(c.address));
        EXPECT_EQ(ExtractDomain(QString::fromLatin1(c.text)), QLatin1String(c.domain));
    }
}

// As the rows pin it, two or more digits before the at sign mark a spammer ("john1" does not,
// "john12" and "j1oh2n" do). Digits after the at sign never count. Text with no at sign is never a
// spammer, even "1234".
TEST(MailText, SpammerAddress) {
    const struct {
        const char* address;
        bool spammer;
    } cases[] = {
        {"john@example.com", false},
        {"john1@example.com", false},
        {"john12@example.com", true},
        {"j1oh2n@example.com", true},
        {"12@example.com", true},
        {"@12example.com", false},
        {"john@12example.com", false},
        {"1234", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeSpammerAddress(QString::fromLatin1(c.address)), c.spammer) << c.address;
}

// Contains, starts and ends ignore case for a to z only, while exact is a contains that keeps
// case: "abab" holds "ab" exactly. An empty content matches nothing, not even an empty value.
// "ação" against "AÇÃO" fails every test because Ç and Ã are not folded.
TEST(MailText, TextTestsOfTheUserRules) {
    const struct {
        const char* value;
        const char* content;
        bool contains, exact, starts, ends;
    } cases[] = {
        {"Viagra cheap", "viagra", true, false, true, false},
        {"Viagra cheap", "Viagra", true, true, true, false},
        {"buy CHEAP", "cheap", true, false, false, true},
        {"abab", "ab", true, true, true, true}, // found at the end although found first at 1
        {"anything", "", false, false, false, false},
        {"", "", false, false, false, false},
        {"", "x", false, false, false, false},
        {"ação", "AÇÃO", false, false, false, false}, // only a to z change case
        {"AÇÃO", "AÇÃO", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.content);
        const QString v = QString::fromUtf8(c.value), t = QString::fromUtf8(c.content);
        EXPECT_EQ(ContainsText(v, t), c.contains);
        EXPECT_EQ(ContainsExact(v, t), c.exact);
        EXPECT_EQ(StartsWithText(v, t), c.starts);
        EXPECT_EQ(EndsWithText(v, t), c.ends);
    }
    // ContainsNonEmpty also refuses an empty needle. UpperAscii raises only a to z, leaving é,
    // digits and punctuation as they were.
    EXPECT_FALSE(ContainsNonEmpty(u"abc", u""));
    EXPECT_TRUE(ContainsNonEmpty(u"abc", u"bc"));
    EXPECT_EQ(UpperAscii(u"aZ?é1"), QString::fromUtf8("AZ?é1"));
}

// Only "<html>" with its four letters in any case counts. A blank after "<", a missing ">", a
// split tag or extra letters fail. A doubled "<" before the tag still matches, and a full-width h
// is not folded.
TEST(MailText, HtmlTagInAnyLetterCase) {
    const struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"<html>", true},         {"x <HtMl> y", true}, {"<<html>", true},  {"< html>", false},
        {"<html", false},         {"<htm>l>", false},   {"<HTMLX>", false}, {"", false},
        {"<hTmL>\n<body>", true}, {"<ｈtml>", false}, // only a to z change case
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsHtmlTag(QString::fromUtf8(c.text)), c.holds) << c.text;
}

// A field counts only where its name starts a line: the "Reply-To:" inside the Received line,
// In-Reply-To, Resent-From and X-Original-From are not matched. Names match in any case, a folded
// line joins its field, and of two From fields the first gives the address. An absent field is an
// empty optional.
TEST(MailText, HeaderTagsCountOnlyAtTheStartOfALine) {
    const QString header = "Received: from x by y; Reply-To: fake@inside.example\r\n"
                           "In-Reply-To: <msgid@their.example>\r\n"
                           "Resent-From: resent@example.net\r\n"
                           "X-Original-From: original@example.net\r\n"
                           "reply-to:   \"Helper\" <help@example.org>\r\n"
                           "From: \"Long name\"\r\n"
                           "\t<folded@example.com>\r\n"
                           "X-Mailer: Mailer 2.0\r\n"
                           "Return-Path: <bounce@example.net>\r\n"
                           "From: second@example.com\r\n";
    const HeaderFields f = ParseHeaderFields(header);
    EXPECT_EQ(f.replyTo, QString("help@example.org"));
    EXPECT_EQ(f.from, QString("folded@example.com"));
    EXPECT_EQ(f.xMailer, QString("Mailer 2.0"));
    EXPECT_EQ(f.returnPath, QString("bounce@example.net"));
    EXPECT_FALSE(f.deliveredTo.has_value());

    // Lines ended by LF alone, a tag without value, a tag at the very end.
    const HeaderFields lf = ParseHeaderFields(u"Delivered-To:\nFrom:a@b.c");
    // A field with no value gives an empty text, not a missing one, so "Delivered-To:" stays
    // distinguishable from no field. LF alone ends a line, and the last field needs no line end.
    EXPECT_EQ(lf.deliveredTo, QString());
    EXPECT_EQ(lf.from, QString("a@b.c"));
    EXPECT_FALSE(ParseHeaderFields(u"").from.has_value());
    // HeaderValue unfolds by dropping the CR LF and keeping the blank before "two", and it finds
    // "Subject" when asked for "subject".
    EXPECT_EQ(HeaderValue(u"Subject: one\r\n two\r\nX: y", u"subject"), QString("one two"));
}

// Domains compare without letter case, and the first recipient domain is reported in capitals. The
// rule passes when any recipient shares the account's domain, not only the first. Empty
// recipients, or an account text with no domain, count as differing.
TEST(MailText, RecipientDomainRule) {
    const struct {
        const char* recipients;
        const char* account;
        bool differs;
        const char* first;
    } cases[] = {
        {"me@example.com", "me@EXAMPLE.com", false, "EXAMPLE.COM"},
        {"other@elsewhere.org me@example.com", "me@example.com", false, "ELSEWHERE.ORG"},
        {"a@x.org b@y.org", "me@example.com", true, "X.ORG"},
        {"", "me@example.com", true, ""},
        {"me@example.com", "", true, "EXAMPLE.COM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipients);
        const RecipientDomainCheck check =
            CheckRecipientDomain(QString::fromLatin1(c.recipients), QString::fromLatin1(c.account));
        EXPECT_EQ(check.differs, c.differs);
        EXPECT_EQ(check.firstRecipientDomain, QLatin1String(c.first));
    }
}

// Names lose any path of either slash kind, control characters and bidirectional marks, and become
// "Anexo" when nothing is left. They are cut but keep the extension: 300 a's plus ".zip" become
// 116 a's plus ".zip", 120 bytes. 300 two-byte é become 60, also 120 bytes of UTF-8.
TEST(MailText, SafeAttachmentNames) {
    const struct {
        QString name;
        QString safe;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../x", "x"},
        {"..\\..\\windows\\evil.exe", "evil.exe"},
        {"..", "Anexo"},
        {"", "Anexo"},
        {"a/b/", "Anexo"},
        {QString::fromUtf8("fo\x01o\x7f\xc2\x85.txt"), "foo.txt"},
        {QString(300, u'a') + ".zip", QString(116, u'a') + ".zip"},
        {QString(300, u'é'), QString(60, u'é')},
        {QString::fromUtf8("fatura\u202Etxt.exe\u2066\u2069"), "faturatxt.exe"},
        {QString::fromUtf8("\u202A\u202B\u202C\u202D\u2067\u2068"), "Anexo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString safe = SafeAttachmentName(c.name);
        EXPECT_EQ(safe, c.safe);
        EXPECT_LE(safe.toUtf8().size(), kMaxAttachmentNameBytes);
    }
}

// Entries are split on semicolons, commas, blanks and tabs, and empty entries are skipped. A name
// must equal a whole entry, ignoring case, so "ice.exe", "invoice" and the text of two entries
// fail. An empty rule or name matches nothing.
TEST(MailText, VirusFileNamesAreWholeEntriesOfTheRule) {
    const QString rule = QStringLiteral("invoice.exe;Photos.scr, love.vbs\tx.pif;;");
    for (const char* name : {"invoice.exe", "INVOICE.EXE", "photos.SCR", "love.vbs", "x.pif"})
        EXPECT_TRUE(IsVirusFileName(rule, QString::fromUtf8(name))) << name;
    for (const char* name : {"", ".", "e", "ice.exe", "invoice", "invoice.exe;Photos.scr", " "})
        EXPECT_FALSE(IsVirusFileName(rule, QString::fromUtf8(name))) << name;
    EXPECT_FALSE(IsVirusFileName(QString(), QString()));
}

} // namespace
