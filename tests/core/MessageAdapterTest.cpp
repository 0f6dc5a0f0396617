/*
 * Checks MailMessage, which reads raw mail bytes into a sender, recipients, subject and date, a
 * bounded raw header and body text, and a flat list of leaf parts, each a text or an attachment.
 * Two readings exist, parse() and parseWithMessageObject(), and ExpectSameReading compares every
 * field the two give, on crafted cases, the fixtures and mail files found on the system. Other
 * tests pin the limits on header, part, part count, body text and nesting depth, the flags that
 * report a cut, and the decoding of encoded words. PeakHeapGrowth measures the heap during a
 * parse.
 */
#include "MessageAdapter.h"
#include "Peers.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <ostream>

#if defined(__SANITIZE_ADDRESS__)
using AllocationHook = void (*)(const volatile void* block, size_t size);
using ReleaseHook = void (*)(const volatile void* block);
// These are two functions of the sanitizer runtime. One installs the allocation and release hooks
// below; the other gives the size of a block being released, which the release hook is not told.
extern "C" int __sanitizer_install_malloc_and_free_hooks(AllocationHook, ReleaseHook);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);
#else
#include <chrono>
#include <malloc.h>
#include <thread>
#endif

// Texts in failures as text, not as arrays of characters, line ends shown.
inline void PrintTo(const QString& text, std::ostream* os) {
    // A copy is made because the parameter is const. Each CR and LF becomes a backslash and a
    // letter, so two texts that differ only in their line ends look different in a failure
    // message.
    QString shown = text;
    shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    *os << '"' << shown.toStdString() << '"';
}

namespace {

// The path is built from QOR_SOURCE_DIR, so the tests need it set. A file that will not open is
// reported as a failure, and the test goes on with the empty array that readAll then gives.
QByteArray Fixture(const char* name) {
    QFile f(qEnvironmentVariable("QOR_SOURCE_DIR") + "/tests/core/fixtures/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

TEST(MessageAdapter, ReadsTheHeaderFieldsOfASimpleMessage) {
    const QByteArray raw = Fixture("plain-latin1.eml");
    const MailMessage m = MailMessage::parse(raw);
    EXPECT_EQ(m.senderAddress(), "joao.silva@example.com.br");
    EXPECT_EQ(m.toAddresses(), "me@example.com second@example.org");
    EXPECT_EQ(m.subject(), QString::fromUtf8("Promoção imperdível"));
    // The date is compared as an instant in UTC and then for its offset of -3 hours, a local time
    // of 10:20:30. QDateTime equality alone would accept the same instant at any offset.
    EXPECT_EQ(m.date().toUTC(), QDateTime(QDate(2023, 3, 14), QTime(13, 20, 30), Qt::UTC));
    EXPECT_EQ(m.date().offsetFromUtc(), -3 * 3600);

    // The header as received: CR LF kept, encoded words untouched, no blank line at its end.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    EXPECT_EQ(m.rawHeader(), raw.first(end + 2));
    // headerText starts with the first field as received and still holds the Latin-1 encoded word
    // undecoded, unlike subject().
    EXPECT_TRUE(m.headerText().startsWith("Return-Path: <bounce@lists.example.org>\r\n"));
    EXPECT_TRUE(m.headerText().contains("=?ISO-8859-1?Q?Promo=E7=E3o_imperd=EDvel?="));
    EXPECT_FALSE(m.headerTruncated());
    // bodyText keeps the quoted-printable escapes such as =E1, while the single part's text below
    // is decoded from them and converted to Unicode.
    EXPECT_EQ(m.bodyText(), "Ol=E1, promo=E7=E3o!\r\nLinha dois.\r\n");

    ASSERT_EQ(m.parts().size(), 1);
    EXPECT_EQ(m.parts()[0].kind, MessagePart::Kind::Text);
    EXPECT_EQ(m.parts()[0].contentType, "text/plain");
    EXPECT_EQ(m.parts()[0].text, QString::fromUtf8("Olá, promoção!\r\nLinha dois.\r\n"));
}

// The fixture's To is an empty group, so toAddresses() is empty. Attachments come with their names
// as written, blanks and path included. The forwarded message's text and attachment take their
// places in document order after the outer parts.
TEST(MessageAdapter, GivesTheLeafPartsInDocumentOrder) {
    const MailMessage m = MailMessage::parse(Fixture("multipart.eml"));
    EXPECT_EQ(m.senderAddress(), "sender@example.com");
    EXPECT_EQ(m.toAddresses(), ""); // an empty group
    ASSERT_EQ(m.parts().size(), 6);
    using K = MessagePart::Kind;
    const struct {
        K kind;
        const char* type;
        QString nameOrText;
        QByteArray content;
    } expected[] = {
        {K::Text, "text/plain", QString::fromUtf8("café €"), {}},
        {K::Text, "text/html", QString::fromUtf8("<HTML><body>Olá</body></HTML>"), {}},
        {K::Attachment, "application/octet-stream", QString::fromUtf8("relatório final.pdf"),
         "Hello world"},
        {K::Attachment, "application/zip", "fotos.zip .exe", QByteArray("PK\x03\x04", 4)},
        // The forwarded message is looked into: its text and its attachment follow.
        {K::Text, "text/plain", "inner text", {}},
        {K::Attachment, "application/x-msdownload", "../../virus.exe", "MZ"},
    };
    // No part of this fixture is large enough to be cut, so truncated must be false for all six.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const MessagePart& p = m.parts()[i];
        EXPECT_EQ(p.kind, expected[i].kind);
        EXPECT_EQ(p.contentType, expected[i].type);
        EXPECT_FALSE(p.truncated);
        // Texts are compared trimmed, so the line ends closing each part do not count.
        if (p.kind == K::Text) {
            EXPECT_EQ(p.text.trimmed(), expected[i].nameOrText);
        } else {
            EXPECT_EQ(p.fileName, expected[i].nameOrText);
            EXPECT_EQ(p.content, expected[i].content);
        }
    }
}

TEST(MessageAdapter, HeaderOnlyAndBrokenMessagesGiveWhatCanBeRead) {
    // A header with no blank line after it gives no parts and no body, and rawHeader still ends
    // with its last field's CR LF.
    const MailMessage header = MailMessage::parse(Fixture("header-only.eml"));
    EXPECT_EQ(header.senderAddress(), "sp4mm3r@bad.example");
    EXPECT_EQ(header.subject(), "Header only");
    EXPECT_TRUE(header.parts().isEmpty());
    EXPECT_TRUE(header.bodyText().isEmpty());
    EXPECT_TRUE(header.rawHeader().endsWith("Content-Type: text/plain\r\n"));

    // An unreadable message must still parse; only its invalid date is checked.
    const MailMessage garbage = MailMessage::parse(Fixture("garbage.eml"));
    EXPECT_FALSE(garbage.date().isValid());

    // An empty view gives an empty header, sender and part list rather than a failure.
    const MailMessage empty = MailMessage::parse(QByteArrayView());
    EXPECT_TRUE(empty.rawHeader().isEmpty());
    EXPECT_TRUE(empty.senderAddress().isEmpty());
    EXPECT_TRUE(empty.parts().isEmpty());
}

TEST(MessageAdapter, HeaderTextIsBoundedToWholeLines) {
    // Each filler line is 112 bytes: 10 of "X-Filler: ", 100 letters and the CR LF. Lines are
    // added until the header passes kMaxHeaderBytes, so the kept header must end on a whole filler
    // line.
    QByteArray raw = "Subject: long\r\n";
    const QByteArray line = "X-Filler: " + QByteArray(100, 'a') + "\r\n";
    while (raw.size() <= MailMessage::kMaxHeaderBytes)
        raw += line;
    raw += "\r\nbody\r\n";
    const MailMessage m = MailMessage::parse(raw);
    EXPECT_TRUE(m.headerTruncated());
    EXPECT_LE(m.rawHeader().size(), MailMessage::kMaxHeaderBytes);
    EXPECT_TRUE(m.rawHeader().endsWith(line));
    // The Subject lies before the cut and is still read. The body after a cut header is not read
    // at all, so bodyText is empty.
    EXPECT_EQ(m.subject(), "long");
    EXPECT_TRUE(m.bodyText().isEmpty());

    // One endless line is cut at the limit itself.
    const MailMessage oneLine =
        MailMessage::parse(QByteArray(MailMessage::kMaxHeaderBytes + 5, 'x'));
    EXPECT_TRUE(oneLine.headerTruncated());
    EXPECT_EQ(oneLine.rawHeader().size(), MailMessage::kMaxHeaderBytes);
}

TEST(MessageAdapter, OnePartIsBoundedAndTheRestLeftUnread) {
    // The single attachment is 1000 bytes longer than kMaxPartBytes. Its content keeps exactly
    // that many bytes and is flagged truncated, and bodyText stays within the same bound.
    QByteArray raw = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                     "Content-Type: application/octet-stream\r\n"
                     "Content-Disposition: attachment; filename=big.bin\r\n\r\n";
    raw += QByteArray(MailMessage::kMaxPartBytes + 1000, 'z');
    raw += "\r\n--b--\r\n";
    const MailMessage m = MailMessage::parse(raw);
    ASSERT_EQ(m.parts().size(), 1);
    EXPECT_TRUE(m.parts()[0].truncated);
    EXPECT_EQ(m.parts()[0].content.size(), MailMessage::kMaxPartBytes);
    EXPECT_LE(m.bodyText().size(), MailMessage::kMaxPartBytes);
}

// Nested writes depth multipart headers, each the first thing in the part opened before it. Level
// i declares boundary b followed by i and opens its first part at once, so depth 2 gives
// boundaries b0 and b1, with innermost inside b1's first part. No boundary is ever closed.
QByteArray Nested(int depth, const QByteArray& innermost) {
    QByteArray raw = "From: a@b.c\r\n";
    for (int i = 0; i < depth; ++i)
        raw += "Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i) + "\r\n\r\n--b" +
               QByteArray::number(i) + "\r\n";
    return raw + innermost;
}

// kExe is one whole attachment part, named fatura.exe with content MZ. It ends with its CR LF so a
// boundary line can follow it directly.
const QByteArray kExe = "Content-Type: application/octet-stream\r\n"
                        "Content-Disposition: attachment; filename=\"fatura.exe\"\r\n\r\nMZ\r\n";

// Names come in part order and text parts are skipped, so a test can compare just the list of
// attachments.
QStringList FileNames(const MailMessage& m) {
    QStringList names;
    for (const MessagePart& p : m.parts())
        if (p.kind == MessagePart::Kind::Attachment)
            names.append(p.fileName);
    return names;
}

TEST(MessageAdapter, PartsWithinTheLimitsAreReadWhenTheStructureIsTooComplex) {
    // Deeper than the walk goes: the deep attachment is left out and the message says so,
    // while an attachment beside the nesting, after it, is still read.
    QByteArray deep = Nested(70, kExe);
    // There is only one "--b0" line, the opening of level b0. The replacement puts a kExe part of
    // its own there and reopens b0 for the rest of the chain, so one fatura.exe lies at the top
    // level and one 70 levels down.
    deep.replace("--b0\r\n", "--b0\r\n" + kExe + "\r\n--b0\r\n");
    // The second input begins with a folded field, so the same result is required whether or not
    // the header starts plainly.
    for (const QByteArray& raw : {deep, "X-Odd: header\r\n " + deep}) {
        const MailMessage m = MailMessage::parse(raw);
        EXPECT_TRUE(m.partsTruncated());
        // Only one name comes back, the top-level copy; the copy 70 levels down is the one left
        // out.
        EXPECT_EQ(FileNames(m), QStringList{"fatura.exe"});
    }

    // Far deeper than the parser may recurse: it sees only the first levels.
    const MailMessage tooDeep = MailMessage::parse(Nested(5000, kExe));
    EXPECT_EQ(tooDeep.senderAddress(), "a@b.c");
    EXPECT_TRUE(tooDeep.partsTruncated());
    EXPECT_TRUE(tooDeep.parts().isEmpty());

    // Words that name containers in the text before the first part are not containers.
    QByteArray preamble = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
    for (int i = 0; i < 600; ++i)
        preamble += "multipart/mixed message/rfc822 ";
    preamble += "\r\n--b\r\n" + kExe + "--b--\r\n";
    const MailMessage words = MailMessage::parse(preamble);
    EXPECT_FALSE(words.partsTruncated());
    EXPECT_EQ(FileNames(words), QStringList{"fatura.exe"});

    // A few levels are read whole.
    const MailMessage shallow = MailMessage::parse(Nested(20, kExe));
    EXPECT_FALSE(shallow.partsTruncated());
    EXPECT_EQ(FileNames(shallow), QStringList{"fatura.exe"});
}

#if defined(__SANITIZE_ADDRESS__)
// The heap's growth while a function runs, counted at every allocation and release (the
// sanitizer calls these hooks on every thread); gives the highest growth reached.
std::atomic<bool> g_counting{false};
// g_growth is the net number of bytes allocated since counting began, and g_peakGrowth the highest
// value it reached. Both are atomics because the hooks run on every thread.
std::atomic<qint64> g_growth{0};
std::atomic<qint64> g_peakGrowth{0};

// The fetch-and-add result is this thread's view of the growth. The loop raises the peak only
// while that growth exceeds it, and a failed compare_exchange_weak reloads peak, so a higher value
// stored meanwhile by another thread ends the loop. With growth 500 and peak 300 it stores 500,
// unless 600 got there first.
void CountAllocation(const volatile void*, size_t size) {
    if (!g_counting)
        return;
    const qint64 growth = g_growth += qint64(size);
    qint64 peak = g_peakGrowth;
    while (growth > peak && !g_peakGrowth.compare_exchange_weak(peak, growth)) {
    }
}

// Blocks allocated before counting began are subtracted too when released, so growth can go below
// zero. That lowers no peak already recorded.
void CountRelease(const volatile void* block) {
    if (g_counting)
        g_growth -= qint64(__sanitizer_get_allocated_size(block));
}

qint64 PeakHeapGrowth(const std::function<void()>& run) {
    // The static installs the hooks once, at the first call, and the check below reports on every
    // call whether that succeeded.
    static const bool hooked =
        __sanitizer_install_malloc_and_free_hooks(CountAllocation, CountRelease) != 0;
    EXPECT_TRUE(hooked);
    // Both counters are reset before counting starts, so each call measures only its own run.
    // Counting stops right after the run, so the test's later allocations add nothing.
    g_growth = 0;
    g_peakGrowth = 0;
    g_counting = true;
    run();
    g_counting = false;
    return g_peakGrowth;
}
#else
// The heap in use, sampled while a function runs (glibc tells nothing at each allocation);
// gives the highest growth seen.
qint64 PeakHeapGrowth(const std::function<void()>& run) {
    const auto inUse = [] {
        // uordblks is the space in use in the main heap and hblkhd the space in mmapped blocks.
        // Their sum also counts large allocations served outside the heap.
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    const qint64 before = inUse();
    std::atomic<qint64> peak{before};
    std::atomic<bool> done{false};
    // The sampler polls every 200 microseconds while run() works, so a peak that rises and falls
    // between two samples can go unseen.
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), inUse());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    run();
    done = true;
    sampler.join();
    // A last sample after the join covers growth still held when run() returns. before is
    // subtracted so only growth during the run counts.
    return std::max(peak.load(), inUse()) - before;
}
#endif

TEST(MessageAdapter, AMessageOfManyTinyPartsCostsLittleMemory) {
    QByteArray raw = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
    const int parts = 200'000;
    // Each appended part takes 10 bytes: 5 for the boundary line, 2 for the empty header's blank
    // line, 3 for x and its CR LF. Reserving 12 per part lets the input of about 2 MB be built
    // without regrowing.
    raw.reserve(raw.size() + parts * 12);
    for (int i = 0; i < parts; ++i)
        raw += "--b\r\n\r\nx\r\n";
    raw += "--b--\r\n";
    // Both readings are measured. Each must stop at kMaxParts, flag the rest as left out and stay
    // below 100 << 20 bytes, that is 100 MiB, of peak heap growth.
    for (const bool messageObject : {false, true}) {
        SCOPED_TRACE(messageObject);
        qsizetype read = 0;
        bool truncated = false;
        const qint64 growth = PeakHeapGrowth([&] {
            const MailMessage m =
                messageObject ? MailMessage::parseWithMessageObject(raw) : MailMessage::parse(raw);
            read = m.parts().size();
            truncated = m.partsTruncated();
        });
        EXPECT_TRUE(truncated);
        EXPECT_GT(read, 0);
        // read must be positive and at most kMaxParts, so the cut neither drops every part nor
        // lets them run past the limit.
        EXPECT_LE(read, MailMessage::kMaxParts);
        // Every part of the whole tree would cost about 2 KiB, 400 MB in all.
        EXPECT_LT(growth, qint64(100) << 20);
    }
}

TEST(MessageAdapter, BodyTextIsBounded) {
    const QByteArray utf8 = "\xc3\xa9";      // two bytes each
    QByteArray raw = "From: a@b.c\r\n\r\nx"; // so that the limit falls inside a character
    // The input runs to three times kMaxBodyText bytes, so any cut, whether counted in characters
    // or bytes, must shorten it.
    while (raw.size() < 3 * MailMessage::kMaxBodyText)
        raw += utf8;
    const MailMessage m = MailMessage::parse(raw);
    EXPECT_LE(m.bodyText().size(), MailMessage::kMaxBodyText);
    // More than a third of the limit must survive, so the text is not dropped wholesale. The last
    // character must be a whole é, not a replacement character.
    EXPECT_GT(m.bodyText().size(), MailMessage::kMaxBodyText / 3);
    EXPECT_TRUE(m.bodyText().endsWith(QString::fromUtf8(utf8))); // still read as UTF-8

    // BoundedBodyText alone cuts a longer text to exactly the limit and leaves a short one
    // unchanged.
    const QString longText(3 * MailMessage::kMaxBodyText, u'a');
    EXPECT_EQ(BoundedBodyText(longText).size(), MailMessage::kMaxBodyText);
    EXPECT_EQ(BoundedBodyText(QStringLiteral("short")), "short");
}

TEST(MessageAdapter, BodyOfAMultipartMessageIsItsPreamble) {
    // The one part is base64 and its content comes back decoded to "VIAGRA cheap", while bodyText
    // holds only the notice line before the first boundary.
    const QByteArray raw = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                           "This is a message in MIME format.\r\n--b\r\n"
                           "Content-Type: application/octet-stream\r\n"
                           "Content-Transfer-Encoding: base64\r\n"
                           "Content-Disposition: attachment; filename=a.bin\r\n\r\n"
                           "VklBR1JBIGNoZWFw\r\n--b--\r\n";
    // Both readings are checked; the second is given the message after a folded first field, and
    // must still find the same prologue and part.
    for (const MailMessage& m :
         {MailMessage::parse(raw), MailMessage::parseWithMessageObject("X: y\r\n " + raw)}) {
        EXPECT_EQ(m.bodyText().trimmed(), "This is a message in MIME format.");
        ASSERT_EQ(m.parts().size(), 1);
        EXPECT_EQ(m.parts()[0].content, "VIAGRA cheap");
    }
    // A message of one part keeps its body as received.
    EXPECT_EQ(MailMessage::parse("From: a@b.c\r\n\r\nplain\r\n").bodyText(), "plain\r\n");
}

// Adjacent words are joined across blanks and a folded line end before their bytes are converted,
// so a character split over two words comes out whole, and words in different charsets still join.
// A language suffix after "*" is accepted and missing base64 padding tolerated. An unknown charset
// still decodes. Words with an unknown encoding letter or no charset stay as written. Outer blanks
// of plain text go, inner ones stay, and bare 8-bit bytes give the Latin-1 letters.
TEST(MessageAdapter, EncodedWordsAreJoinedBeforeTheyAreConverted) {
    const struct {
        const char* raw;
        QString text;
    } cases[] = {
        {"=?utf-8?B?YWI=?= =?utf-8?B?Y2Q=?=", "abcd"},
        {"=?UTF-8?B?UHJvbW/Dpw==?=\r\n =?UTF-8?B?w6NvIGV4Y2x1c2l2YQ==?=",
         QString::fromUtf8("Promoção exclusiva")},
        // One character split over two words.
        {"=?utf-8?Q?=C3?= =?utf-8?Q?=A9?=", QString::fromUtf8("é")},
        {"=?iso-2022-jp?B?GyRCJUYbKEI=?= =?iso-2022-jp?B?GyRCJTklSBsoQg==?=",
         QString::fromUtf8("テスト")},
        // Mixed charsets, and text between words keeps its blanks.
        {"=?iso-8859-1?Q?Promo=E7=E3o?= =?utf-8?B?IOKCrA==?=", QString::fromUtf8("Promoção €")},
        {"Re: =?utf-8?Q?caf=C3=A9?= agora", QString::fromUtf8("Re: café agora")},
        {"=?utf-8?Q?a_b?=  =?UTF-8*pt?Q?c?=", "a bc"},
        {"=?utf-8?B?w6k?=", QString::fromUtf8("é")}, // padding left out
        {"=?unknown-x?Q?Ol=E1?=", QString::fromUtf8("Olá")},
        {"=?utf-8?X?abc?= =??Q?a?=", "=?utf-8?X?abc?= =??Q?a?="},
        {"  plain  text  ", "plain  text"},
        {"Promo\xe7\xe3o", QString::fromUtf8("Promoção")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHeaderText(c.raw), c.text) << c.raw;

    // The same joining holds in a folded Subject and in quoted file names, both
    // Content-Disposition's filename and Content-Type's name, on both readings.
    const QByteArray raw = "From: a@b.c\r\nSubject: =?utf-8?B?WW91ciBpbnZvaWNl?=\r\n"
                           " =?utf-8?B?IGlzIHJlYWR5?=\r\n"
                           "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                           "Content-Type: application/octet-stream\r\n"
                           "Content-Disposition: attachment;\r\n"
                           " filename=\"=?utf-8?B?ZmF0dXJh?= =?utf-8?B?LmV4ZQ==?=\"\r\n\r\n"
                           "MZ\r\n--b\r\nContent-Type: application/octet-stream;\r\n"
                           " name=\"=?iso-8859-1?Q?rel=E1t?= =?iso-8859-1?Q?orio.pdf?=\"\r\n\r\n"
                           "%PDF\r\n--b--\r\n";
    for (const MailMessage& m :
         {MailMessage::parse(raw), MailMessage::parseWithMessageObject("X: y\r\n " + raw)}) {
        EXPECT_EQ(m.subject(), "Your invoice is ready");
        EXPECT_EQ(FileNames(m), (QStringList{"fatura.exe", QString::fromUtf8("relátorio.pdf")}));
    }
}

// Each bad sequence gives one U+FFFD and decoding goes on after it. In the second row the lead
// byte is bad alone, so the 0 after it survives. A word cut after a lead byte ends in one U+FFFD.
// In UTF-8 words a stray or lone lead byte does the same without touching the valid text around
// it.
TEST(MessageAdapter, ABadSequenceInAnEncodedWordSpoilsOnlyItself) {
    const struct {
        const char* raw;
        QString text;
    } cases[] = {
        // A lead byte and a trail byte that make no character: the pair is one bad sequence.
        {"=?big5?Q?=A4=A4=A4=E5=A4=80=B4=FA=B8=D5?=", QString::fromUtf8("中文\uFFFD測試")},
        // A lead byte before a character of its own: only the lead byte is bad.
        {"=?big5?Q?=A4=A4=A4=E5=A4=30=B4=FA=B8=D5?=", QString::fromUtf8("中文\uFFFD0測試")},
        {"=?big5?Q?=A4=A4=A4=E5=A4?=", QString::fromUtf8("中文\uFFFD")},
        {"=?windows-1253?Q?=C1=AA=C2?= ok", QString::fromUtf8("Α\uFFFDΒ ok")},
        // Words declared UTF-8 keep what is valid of them.
        {"=?utf-8?Q?Jos=C3=A9=FF?=", QString::fromUtf8("José\uFFFD")},
        {"=?UTF-8?Q?=C3_ok_=E2=82=AC?=", QString::fromUtf8("\uFFFD ok €")},
        {"=?utf-8?B?Sm9z6Q==?= =?utf-8?Q?_Silva?=", QString::fromUtf8("Jos\uFFFD Silva")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHeaderText(c.raw), c.text) << c.raw;
}

// Valid UTF-8 is read as UTF-8 and anything else as Windows-1252, where byte 0x80 is the euro
// sign. A text part declaring an unknown charset gets the same fallback.
TEST(MessageAdapter, UnknownCharsetsFallBackToUtf8OrWindows1252) {
    EXPECT_EQ(TextFromUnknownCharset("Ol\xc3\xa1"), QString::fromUtf8("Olá"));
    EXPECT_EQ(TextFromUnknownCharset("Ol\xe1 \x80"), QString::fromUtf8("Olá €"));
    const MailMessage m = MailMessage::parse("Content-Type: text/plain; charset=x-unknown-42\r\n"
                                             "\r\nOl\xe1\r\n");
    ASSERT_EQ(m.parts().size(), 1);
    EXPECT_EQ(m.parts()[0].text, QString::fromUtf8("Olá\r\n"));
}

// parse() reads a plain header itself and leaves the message object out; whatever it gives must
// be what the message object gives.
void ExpectSameReading(const QByteArray& raw, const std::string& what) {
    SCOPED_TRACE(what);
    const MailMessage quick = MailMessage::parse(raw);
    const MailMessage full = MailMessage::parseWithMessageObject(raw);
    EXPECT_EQ(quick.senderAddress(), full.senderAddress());
    EXPECT_EQ(quick.toAddresses(), full.toAddresses());
    EXPECT_EQ(quick.subject(), full.subject());
    // QDateTime equality compares instants only, so the offset is checked apart; otherwise the
    // same moment at -0300 and at UTC would pass.
    EXPECT_EQ(quick.date(), full.date());
    EXPECT_EQ(quick.date().offsetFromUtc(), full.date().offsetFromUtc());
    EXPECT_EQ(quick.rawHeader(), full.rawHeader());
    EXPECT_EQ(quick.headerTruncated(), full.headerTruncated());
    EXPECT_EQ(quick.bodyText(), full.bodyText());
    EXPECT_EQ(quick.partsTruncated(), full.partsTruncated());
    // ASSERT ends the comparison when the counts differ, so the loop below never indexes past
    // either list.
    ASSERT_EQ(quick.parts().size(), full.parts().size());
    for (qsizetype i = 0; i < quick.parts().size(); ++i) {
        const MessagePart& a = quick.parts()[i];
        const MessagePart& b = full.parts()[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.contentType, b.contentType) << i;
        EXPECT_EQ(a.fileName, b.fileName) << i;
        EXPECT_EQ(a.content, b.content) << i;
        EXPECT_EQ(a.text, b.text) << i;
        EXPECT_EQ(a.truncated, b.truncated) << i;
    }
}

// Each row names a header shape the two readings might treat differently. No expected value is
// written, only agreement, so a change to either reading shows up as a difference. The fixtures
// are compared the same way after the table.
TEST(MessageAdapter, QuickReadingOfPlainHeadersMatchesTheMessageObject) {
    const QByteArray body = "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n\r\nOl=E1\r\n"
                            "--b\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment;\r\n filename=\"a.exe\"\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\nTVo=\r\n--b--\r\n";
    const QByteArray multipart = "Content-Type: multipart/mixed; boundary=b\r\n";
    const struct {
        const char* what;
        QByteArray raw;
    } cases[] = {
        {"only the first From and To fields count",
         "From: a@x.org\r\nTo: b@y.org\r\nFrom: c@z.org\r\nTo: d@y.org, e@y.org\r\n\r\nhi\r\n"},
        {"a From without address, then one", "From: nobody\r\nFrom: Real <r@x.org>\r\n\r\n"},
        {"an address list left open", "From: <a@x.org>(\r\nTo: T <t@x.org>(Subject: s\r\n\r\n"},
        {"groups and an empty From", "From:\r\nTo: list: m@x.org, n@x.org;, <o@x.org>\r\n\r\n"},
        {"the first Subject and the first Date count",
         "Subject: first\r\nDate: Tue, 14 Mar 2023 10:20:30 -0300\r\nSubject: =?UTF-8?B?w6k=?=\r\n"
         "Date: not a date\r\n\r\nx"},
        {"names in any letter case", "FROM: a@x.org\r\nsubject: low\r\nto: t@x.org\r\n"
                                     "CONTENT-TYPE: text/html\r\n\r\n<HTML>x</HTML>"},
        {"folded fields and bare LF",
         "From: A\n <a@x.org>\nSubject: one\n\ttwo\n  three\nTo: x@y.z,\n y@y.z\n\nbody\n"},
        {"8-bit values", "Subject: Promo\xe7\xe3o\r\nFrom: Jo\xc3\xa3o <j@x.org>\r\n\r\n"},
        {"content fields anywhere", "Content-Transfer-Encoding: base64\r\nFrom: a@x.org\r\n"
                                    "Content-Type: text/plain; charset=utf-8\r\n\r\nw6k=\r\n"},
        {"a field named only Content-", "Content-: odd\r\nFrom: a@x.org\r\n\r\nbody"},
        {"a multipart body", "From: a@x.org\r\n" + multipart + "\r\n" + body},
        {"a folded content type",
         "Subject: s\r\nContent-Type: multipart/mixed;\r\n boundary=b\r\n\r\n" + body},
        {"a bare CR inside a value", "Subject: a\rb\r\nFrom: a@x.org\r\n\r\nx"},
        {"header only", "From: a@x.org\r\nSubject: only\r\n"},
        {"header only without a last line end", "From: a@x.org\r\nSubject: only"},
        {"an empty header", "\r\nbody only\r\n"},
        {"an mbox From line", "From someone Tue Mar 14 10:20:30 2023\r\nFrom: a@x.org\r\n\r\nx"},
        {"a blank before the colon", "Subject : spaced\r\nFrom: a@x.org\r\n\r\nx"},
        {"a line that is no field", "From: a@x.org\r\nno colon here\r\nSubject: s\r\n\r\nx"},
        {"a first line folded", " Subject: s\r\nFrom: a@x.org\r\n\r\nx"},
        {"a NUL inside a value", QByteArray("Subject: a") + '\0' + "b\r\nFrom: a@x.org\r\n\r\nx"},
        // Address lists read here when plain, else by the library.
        {"plain address shapes", "From: J.R. Doe <JR.Doe+x@Mail.Example.ORG>\r\nTo: a@x.org,\r\n "
                                 "\"Q R\" <q@r.s>, <o@p.q>\r\n"
                                 "To: u_v@w-x.y.z\r\n\r\nx"},
        {"address shapes left to the library",
         "From: \"Doe, J\" <j@x.org>\r\nTo: x@localhost, a@b.c (c), \"q\\\"r\" <q@r.s>, "
         "u@xn--bcher-kva.example, <v@w.x>,\r\nTo: ,y@z.org\r\n\r\nx"},
        {"an 8-bit field name", "Subj\xe9"
                                "ct: s\r\nFrom: a@x.org\r\n\r\nx"},
    };
    for (const auto& c : cases)
        ExpectSameReading(c.raw, c.what);
    for (const char* name : {"plain-latin1.eml", "multipart.eml", "header-only.eml", "garbage.eml"})
        ExpectSameReading(Fixture(name), name);
}

// Of each repeated field the first counts on both readings, even when that first one is empty: the
// last row expects empty sender, recipients and subject, not the second fields' values.
TEST(MessageAdapter, OfARepeatedFieldTheFirstCounts) {
    const QByteArray dates = "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n"
                             "Date: Tue, 2 Jan 2024 10:00:00 +0000\r\n";
    const struct {
        const char* what;
        QByteArray raw;
        const char* sender;
        const char* to;
        const char* subject;
    } cases[] = {
        {"plain fields",
         "From: a@one.example\r\nTo: c@three.example\r\nSubject: first\r\n"
         "From: b@two.example\r\nTo: d@four.example\r\nSubject: second\r\n" +
             dates,
         "a@one.example", "c@three.example", "first"},
        {"other letter cases, folded values",
         "from: a@one.example\r\nFROM:\r\n b@two.example\r\nto: c@three.example,\r\n "
         "e@three.example\r\nTO: d@four.example\r\nsubject: first\r\n part\r\nSUBJECT: second\r\n" +
             dates,
         "a@one.example", "c@three.example e@three.example", "first part"},
        {"values the library reads",
         "From: J\xf6rg <a@one.example>\r\nFrom: b@two.example\r\nTo: c@three.example (c)\r\n"
         "To: d@four.example\r\nSubject: =?utf-8?Q?first?=\r\nSubject: second\r\n" +
             dates,
         "a@one.example", "c@three.example", "first"},
        {"a header the library reads whole",
         "From someone Mon Jan  1 10:00:00 2024\r\nFrom: a@one.example\r\nFrom: b@two.example\r\n"
         "To: c@three.example\r\nTo: d@four.example\r\nSubject: first\r\nSubject: second\r\n" +
             dates,
         "a@one.example", "c@three.example", "first"},
        {"an empty first field",
         "From:\r\nFrom: b@two.example\r\nTo:\r\nTo: d@four.example\r\nSubject:\r\n"
         "Subject: second\r\n" +
             dates,
         "", "", ""},
    };
    for (const auto& c : cases) {
        const QByteArray raw = c.raw + "\r\nbody\r\n";
        for (const MailMessage& m :
             {MailMessage::parse(raw), MailMessage::parseWithMessageObject(raw)}) {
            EXPECT_EQ(m.senderAddress(), c.sender) << c.what;
            EXPECT_EQ(m.toAddresses(), c.to) << c.what;
            EXPECT_EQ(m.subject(), c.subject) << c.what;
            // Only the UTC date is compared. Both Date fields are at 10:00 +0000, so the day
            // alone, 1 January, shows that the first one counted.
            EXPECT_EQ(m.date().toUTC().date(), QDate(2024, 1, 1)) << c.what;
            // rawHeader keeps every field, the ignored second Subject included, and is lowered
            // here so the check ignores letter case.
            EXPECT_TRUE(m.rawHeader().toLower().contains("subject: second"))
                << c.what; // as received
        }
    }
}

// parse() splits a body of a plain shape into its parts itself, without the library's tree; the
// parts, their contents and the prologue must be what the tree gives, on every shape where the
// boundary rules bite.
TEST(MessageAdapter, PartsReadWithoutTheTreeMatchTheMessageObject) {
    const QByteArray from = "From: a@x.org\r\nSubject: s\r\n";
    // mixed puts the body under a multipart/mixed header with the given boundary quoted, after the
    // From and Subject fields.
    const auto mixed = [&](const QByteArray& boundary, const QByteArray& body) {
        return from + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n" + body;
    };
    const QByteArray text = "Content-Type: text/plain; charset=utf-8\r\n\r\n";
    const struct {
        const char* what;
        QByteArray raw;
    } cases[] = {
        {"prologue, two parts, epilogue",
         mixed("b", "pro\r\nlogue\r\n--b\r\n" + text + "one\r\n--b\r\n" + text +
                        "two\r\n--b--\r\nepilogue\r\n")},
        {"no closing boundary", mixed("b", "--b\r\n" + text + "open end\r\n")},
        {"closing boundary with blanks and no line end",
         mixed("b", "--b\r\n" + text + "x\r\n--b--  \t")},
        {"boundary lines with trailing text are content",
         mixed("b", "--b\r\n" + text + "--bx\r\n--b x\r\n-- b\r\n--b\r\n" + text + "y\r\n--b--")},
        {"LF line ends, and a CR LF boundary after an LF line",
         mixed("b", "--b\n" + QByteArray("Content-Type: text/plain\n\nlf\n--b\r\n\r\nz\n--b--\n"))},
        {"empty parts", mixed("b", "--b\r\n\r\n--b\r\n\r\n\r\n--b--\r\n")},
        {"one boundary the prefix of another",
         mixed("a", "--a\r\nContent-Type: multipart/alternative; boundary=aa\r\n\r\n--aa\r\n" +
                        text + "in\r\n--a\r\n" + text + "out\r\n--a--\r\n")},
        {"a parent boundary closes an open child",
         mixed("p", "--p\r\nContent-Type: multipart/related; boundary=c\r\n\r\n--c\r\n" + text +
                        "child\r\n--p\r\n" + text + "next\r\n--p--\r\n")},
        {"a parent boundary before a child's first part",
         mixed("p", "--p\r\nContent-Type: multipart/related; boundary=c\r\n\r\n--p\r\n\r\n--c\r\n"
                    "\r\nafter\r\n--p--\r\n")},
        {"a child closed, then its parent's epilogue",
         mixed("p", "--p\r\nContent-Type: multipart/related; boundary=c\r\n\r\n--c\r\n" + text +
                        "c1\r\n--c--\r\nchild epilogue\r\n--p--\r\nparent epilogue")},
        {"attachments by disposition and by name, base64 and quoted-printable",
         mixed("b", "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: "
                    "attachment; filename=\"a.exe\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                    "TVqQAA==\r\n--b\r\nContent-Type: image/gif; name=p.gif\r\n"
                    "Content-Transfer-Encoding:  Base64 \r\n\r\nR0lG\r\n--b\r\n"
                    "Content-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: "
                    "quoted-printable\r\n\r\n<HTML>Ol=E1 =\r\nmundo</HTML>\r\n--b--\r\n")},
        {"an encoded file name and a uuencoded part",
         mixed("b", "--b\r\nContent-Type: application/pdf;\r\n name=\"=?utf-8?Q?f=C3=A1.pdf?=\"\r\n"
                    "\r\n%PDF\r\n--b\r\nContent-Type: application/octet-stream; name=u.bin\r\n"
                    "Content-Transfer-Encoding: x-uuencode\r\n\r\nbegin 644 u.bin\r\n#86)C\r\n`\r\n"
                    "end\r\n--b--\r\n")},
        {"a prologue with a NUL byte",
         mixed("b", QByteArray("be", 2) + '\0' + "fore\r\n--b--\r\n")},
        {"a folded boundary parameter with blanks",
         from + "Content-Type: multipart/mixed;\r\n\tboundary=\"x y\"\r\n\r\n--x y\r\n" + text +
             "q\r\n--x y--\r\n"},
        {"a forwarded message", mixed("b", "--b\r\nContent-Type: message/rfc822\r\n\r\n" + from +
                                               "\r\ninner\r\n--b--\r\n")},
        {"an empty forwarded message, then a forwarded multipart message",
         mixed("b", "--b\r\nContent-Type: message/rfc822\r\n\r\n--b\r\nContent-Type: "
                    "message/rfc822\r\n\r\n" +
                        from +
                        "Content-Type: multipart/alternative; "
                        "boundary=i\r\n\r\ninner prologue\r\n--i\r\n" +
                        text +
                        "in\r\n--i--\r\n"
                        "--b\r\n" +
                        text + "after\r\n--b--\r\n")},
        {"a message that is a forwarded message",
         from + "Content-Type: message/rfc822\r\n\r\n" + from + text + "forwarded\r\n"},
        {"other message types", mixed("b", "--b\r\nContent-Type: message/partial; id=1\r\n\r\n" +
                                               from + "\r\np\r\n--b--\r\n")},
        {"parts of a digest", from +
                                  "Content-Type: multipart/digest; boundary=d\r\n\r\n--d\r\n\r\n" +
                                  from + "\r\ndigested\r\n--d--\r\n"},
        {"a part with two content types",
         mixed("b", "--b\r\nContent-Type: text/plain\r\nContent-Type: text/html\r\n\r\n<html>"
                    "\r\n--b--\r\n")},
        {"a part whose header runs into a boundary", mixed("b", "--b\r\nX-A: 1\r\n--b--\r\n")},
        {"a part whose header is not plain", mixed("b", "--b\r\nno field\r\n\r\nx\r\n--b--\r\n")},
        {"a multipart without a boundary", from + "Content-Type: multipart/mixed\r\n\r\nall\r\n"},
        {"a type without a subtype",
         from + "Content-Type: text; charset=us-ascii\r\n\r\nplain\r\n"},
        {"a single part in a charset",
         from + "Content-Type: text/plain; charset=koi8-r\r\n"
                "Content-Transfer-Encoding: 8bit\r\n\r\n\xf0\xd2\xc9\r\n"},
        {"a single attachment without a line end", from + "Content-Type: application/zip; "
                                                          "name=z.zip\r\n\r\nPK"},
        // Field values read here when plain, else by the library: names in any case, quoted
        // values with blanks, comments, extended and repeated parameters, a blank before "=".
        {"parameter shapes",
         mixed("b", "--b\r\nContent-Type: TEXT/Plain; CHARSET=koi8-r\r\n\r\n\xf0\xd2\xc9\r\n--b\r\n"
                    "Content-Type: image/gif; NAME=p.gif\r\n\r\nGIF\r\n--b\r\n"
                    "Content-Type: application/x; name=\"a b.txt\"\r\nContent-Disposition: inline"
                    "\r\n\r\nx\r\n--b\r\nContent-Type: text/plain; charset=utf-8 (comment)\r\n\r\n"
                    "y\r\n--b\r\nContent-Type: application/x\r\nContent-Disposition: attachment; "
                    "filename*=utf-8''f%C3%A1.txt\r\n\r\nz\r\n--b\r\nContent-Type: text/html; "
                    "charset=utf-8; charset=koi8-r\r\n\r\nw\r\n--b\r\nContent-Type: application/x; "
                    "name =n.bin\r\n\r\nv\r\n--b\r\nContent-Disposition: attachment; "
                    "filename='q.exe'\r\n\r\nu\r\n--b--\r\n")},
        // The library's reading of a header cut by the end depends on where its lines fall in
        // its read buffer (a line here is longer than that buffer): both readings give it the
        // same bytes.
        {"a last header cut by the end, after a very long header line",
         "From: a@b.c\r\nX-Pad: " + QByteArray(3511, 'x') +
             "\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n" + QByteArray(25, 'x') +
             "\n--b\n" + QByteArray(247, 'x') +
             "\nContent-Type: mult\x15ipart/mixed; boundary=b--inner\n--b\r\nConetnt-Type: "
             "text/plain; cha boundary=b--inner\n--b\r\n" +
             QByteArray(91, 'x') + "\nDate: Mon, 4 Jun 2024 imag00:00:0re\n--b\r\n" +
             QByteArray(13, 'x') + "\n"},
        // Values the library's field objects read: as the tree reads them, unfolded and
        // decoded before they are parsed.
        {"a name whose quote never closes",
         mixed("b", "--b\r\nContent-Type: application/x; name=\"setup.ex \r\n\r\nMZ\r\n--b--\r\n")},
        {"an 8-bit name",
         mixed("b", "--b\r\nContent-Type: application/x\r\nContent-Disposition: "
                    "attachment; filename=\"caf\xe9 \xe5.txt\"\r\n\r\nx\r\n--b--\r\n")},
    };
    for (const auto& c : cases)
        ExpectSameReading(c.raw, c.what);
}

// Three system folders are walked recursively, and every file in them is compared between the two
// readings. A file that will not open is skipped. When no file was compared at all, the test is
// skipped unless the run requires it.
TEST(MessageAdapter, QuickReadingMatchesTheMessageObjectOnShippedMail) {
    int count = 0;
    for (const char* folder : {"/usr/lib/python3.11/test/test_email/data",
                               "/usr/share/gocode/src/github.com/jhillyerd/enmime/testdata",
                               "/usr/share/clamav-testfiles"}) {
        QDirIterator it(QString::fromUtf8(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Only the first 4 MiB (4 << 20 bytes) of a file are read, so a larger file is
            // compared on that cut copy, which both readings receive alike.
            const QByteArray raw = f.read(4 << 20);
            ExpectSameReading(raw, path.toStdString());
            ++count;
        }
    }
    if (count == 0)
        QOR_SKIP_UNLESS_REQUIRED("no Debian-shipped messages installed (libpython3.11-testsuite, "
                                 "golang-github-jhillyerd-enmime-dev, clamav-testfiles)");
}

// Converters that hold a character back in case a combining mark follows (Hebrew, Vietnamese,
// Tamil): the last character must come out, and a bad byte must not move or lose its
// neighbours.
TEST(MessageAdapter, ConvertersThatHoldACharacterBackGiveItAtTheEnd) {
    // The rows check that a held-back character is given at the end of a word, and that a mark
    // after its letter joins it into one character. They also check that a bad byte becomes one
    // U+FFFD in its own place, whether before, between or after good ones.
    const struct {
        const char* raw;
        QString text;
    } cases[] = {
        {"=?windows-1258?Q?SYSTEMWORKS?=", "SYSTEMWORKS"},
        {"=?windows-1258?Q?A=EC?=", QString::fromUtf8("Á")}, // a mark after its letter
        {"=?windows-1258?Q?SYSTEM=81WORKS?=", QString::fromUtf8("SYSTEM\uFFFDWORKS")},
        {"=?windows-1258?Q?WORKS=81?=", QString::fromUtf8("WORKS\uFFFD")},
        {"=?windows-1258?Q?A=81=C0B?=", QString::fromUtf8("A\uFFFDÀB")},
        {"=?windows-1255?Q?=F9=EC=E5=ED?=", QString::fromUtf8("שלום")},
        {"=?windows-1255?Q?=F9=FF=EC=E5=ED?=", QString::fromUtf8("ש\uFFFDלום")},
        {"=?windows-1255?Q?=F9=EC=E5=ED=FF?=", QString::fromUtf8("שלום\uFFFD")},
        {"=?tcvn5712-1?Q?BOUNCE.EXE?=", "BOUNCE.EXE"},
        {"=?tcvn5712-1?Q?Vi=D2t?=", QString::fromUtf8("Viềt")},
        {"=?tscii?Q?abc=AB?=", QString::fromUtf8("abcஅ")},
        {"=?tscii?Q?abc=FF=AB?=", QString::fromUtf8("abc\uFFFDஅ")},
        // A converter with a shift state keeps it past a bad sequence.
        {"=?iso-2022-jp?B?GyRCMCEiLzAhGyhC?=", QString::fromUtf8("亜\uFFFD\uFFFD亜")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeHeaderText(c.raw), c.text) << c.raw;

    // An attachment's name and a text part in such a charset, on both readings.
    const QByteArray raw = "From: a@b.c\r\nSubject: =?windows-1258?Q?SYSTEMWORKS?=\r\n"
                           "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                           "Content-Type: text/plain; charset=windows-1258\r\n\r\n"
                           "please click here\r\n--b\r\n"
                           "Content-Type: application/octet-stream\r\n"
                           "Content-Disposition: attachment;\r\n"
                           " filename=\"=?windows-1258?Q?BOUNCE.EXE?=\"\r\n\r\nMZ\r\n--b--\r\n";
    // On both readings the Subject, the attachment's name and the text part, all in windows-1258,
    // must come out whole. The text part's CR LF before the boundary is not part of its text.
    for (const MailMessage& m :
         {MailMessage::parse(raw), MailMessage::parseWithMessageObject("X: y\r\n " + raw)}) {
        EXPECT_EQ(m.subject(), "SYSTEMWORKS");
        EXPECT_EQ(FileNames(m), QStringList{"BOUNCE.EXE"});
        ASSERT_FALSE(m.parts().isEmpty());
        EXPECT_EQ(m.parts()[0].text, "please click here");
    }
}

// A name given as several encoded words, the first of them padded base64, reads whole whichever
// way its part is read: by the fast reading, through the library's field objects (a name in
// Content-Type) or through the library's tree (a content field repeated).
TEST(MessageAdapter, AFileNameInAdjacentEncodedWordsIsWholeOnEveryPath) {
    // Every row gives one attachment whose name is split over two words, quoted or not, folded or
    // not. Both readings must join them, and ExpectSameReading then checks every other field as
    // well.
    const QByteArray invoice = "=?utf-8?B?aW52b2ljZQ==?= =?utf-8?B?LmV4ZQ==?=";
    const QByteArray report =
        "=?utf-8?B?UmVsYXTDs3JpbyBkZQ==?=\r\n =?utf-8?B?IHZlbmRhcyAyMDAyLnBkZg==?=";
    const struct {
        const char* what;
        QByteArray fields;
        QString name;
    } cases[] = {
        {"in Content-Disposition",
         "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" +
             invoice + "\"\r\n",
         "invoice.exe"},
        {"in Content-Type", "Content-Type: application/octet-stream; name=\"" + invoice + "\"\r\n",
         "invoice.exe"},
        {"in Content-Type, folded",
         "Content-Type: application/pdf;\r\n name=\"" + report + "\"\r\n",
         QString::fromUtf8("Relatório de vendas 2002.pdf")},
        {"with a repeated Content-Transfer-Encoding",
         "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: 7bit\r\n"
         "Content-Transfer-Encoding: 7bit\r\nContent-Disposition: attachment; filename=\"" +
             invoice + "\"\r\n",
         "invoice.exe"},
        {"unquoted", "Content-Type: application/octet-stream; name=" + invoice + "\r\n",
         "invoice.exe"},
    };
    for (const auto& c : cases) {
        // Each row's fields form the header of the only part, whose content is MZ.
        const QByteArray raw = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                               "--b\r\n" +
                               c.fields + "\r\nMZ\r\n--b--\r\n";
        for (const MailMessage& m :
             {MailMessage::parse(raw), MailMessage::parseWithMessageObject("X: y\r\n " + raw)})
            EXPECT_EQ(FileNames(m), QStringList{c.name}) << c.what;
        ExpectSameReading(raw, c.what);
    }
}

// The line end before a boundary belongs to the boundary, whatever line end the boundary line
// itself has: the text keeps its last line whole, and no CR of that line end stays behind.
TEST(MessageAdapter, ATextKeepsItsLastLineWhateverTheBoundarysLineEnd) {
    // Each row pairs a line-end style before the boundary with one on the boundary line. The first
    // part's text must be exactly its last line with no CR or LF, and the prologue is "pro" alone
    // where there is one.
    const QByteArray head = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n";
    const QByteArray text = "Content-Type: text/plain\r\n\r\n";
    const struct {
        const char* what;
        QByteArray body;
        const char* first; // the first part's text
        const char* prologue;
    } cases[] = {
        {"LF before a CR LF boundary",
         "pro\n--b\r\n" + text + "please click here\n--b\r\n" + text + "two\r\n--b--\r\n",
         "please click here", "pro"},
        {"LF before a CR LF closing boundary", "--b\r\n" + text + "please click here\n--b--\r\n",
         "please click here", ""},
        {"CR LF before an LF boundary",
         "pro\r\n--b\n" + text + "please click here\r\n--b\n" + text + "two\r\n--b--\r\n",
         "please click here", "pro"},
        {"a closing boundary at the end without a line end",
         "--b\r\n" + text + "please click here\r\n--b--", "please click here", ""},
        {"a boundary ended by a lone CR at the end",
         "--b\r\n" + text + "please click here\n--b--\r", "please click here", ""},
    };
    for (const auto& c : cases) {
        const QByteArray raw = head + c.body;
        for (const MailMessage& m :
             {MailMessage::parse(raw), MailMessage::parseWithMessageObject("X: y\r\n " + raw)}) {
            ASSERT_FALSE(m.parts().isEmpty()) << c.what;
            EXPECT_EQ(m.parts()[0].text, c.first) << c.what;
            EXPECT_EQ(m.bodyText(), c.prologue) << c.what;
        }
    }
}

// Of a content field a part repeats, the first counts, as for the message's own From, To,
// Subject and Date: a second field cannot hide an attachment or change its name.
TEST(MessageAdapter, OfARepeatedContentFieldInAPartTheFirstCounts) {
    // The rows cover a second Content-Disposition saying inline, a second file name, and a text
    // type after a named one. A named type after text must leave the part a text whose content is
    // MZ.
    const struct {
        const char* what;
        QByteArray fields;
        MessagePart::Kind kind;
        const char* type;
        const char* nameOrText;
    } cases[] = {
        {"an attachment, then inline",
         "Content-Type: application/octet-stream\r\n"
         "Content-Disposition: attachment; filename=invoice.exe\r\nContent-Disposition: inline\r\n",
         MessagePart::Kind::Attachment, "application/octet-stream", "invoice.exe"},
        {"two file names",
         "Content-Type: application/octet-stream\r\n"
         "Content-Disposition: attachment; filename=invoice.exe\r\n"
         "Content-Disposition: attachment; filename=invoice.txt\r\n",
         MessagePart::Kind::Attachment, "application/octet-stream", "invoice.exe"},
        {"a named type, then text",
         "Content-Type: application/x-msdownload; name=\"setup.exe\"\r\n"
         "Content-Type: text/plain\r\n",
         MessagePart::Kind::Attachment, "application/x-msdownload", "setup.exe"},
        {"text, then a named type",
         "Content-Type: text/plain; charset=us-ascii\r\n"
         "Content-Type: application/zip; name=\"a.zip\"\r\n",
         MessagePart::Kind::Text, "text/plain", "MZ"},
    };
    for (const auto& c : cases) {
        const QByteArray raw = "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                               "--b\r\n" +
                               c.fields + "\r\nMZ\r\n--b--\r\n";
        for (const MailMessage& m :
             {MailMessage::parse(raw), MailMessage::parseWithMessageObject("X: y\r\n " + raw)}) {
            // EXPECT rather than ASSERT, so a wrong part count on one reading still lets the other
            // be checked; the continue avoids indexing an empty list.
            EXPECT_EQ(m.parts().size(), 1) << c.what;
            if (m.parts().isEmpty())
                continue;
            const MessagePart& p = m.parts()[0];
            EXPECT_EQ(p.kind, c.kind) << c.what;
            EXPECT_EQ(p.contentType, c.type) << c.what;
            EXPECT_EQ(p.kind == MessagePart::Kind::Text ? p.text : p.fileName, c.nameOrText)
                << c.what;
        }
    }

    // The shape follows the first type too: a multipart whose second type says text is taken
    // apart, in the message's own header, in a part, and in a part inside such a part.
    const QByteArray inner = "--i\r\nContent-Type: application/octet-stream; name=virus.exe\r\n"
                             "Content-Disposition: attachment\r\nContent-Disposition: inline\r\n"
                             "\r\nMZ\r\n--i--\r\n";
    const QByteArray twoTypes = "Content-Type: multipart/mixed; boundary=i\r\n"
                                "Content-Type: text/plain\r\n\r\n";
    const QByteArray outer =
        "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n";
    // The three inputs put the two-type header in the message itself, in a part of an outer
    // multipart, and in a part inside such a part, where boundaries i and j keep the levels apart.
    // The inner part also repeats Content-Disposition, attachment then inline, and must still
    // count as an attachment named virus.exe.
    for (const QByteArray& raw :
         {"From: a@b.c\r\n" + twoTypes + inner, outer + twoTypes + inner + "--b--\r\n",
          outer + twoTypes + "--i\r\n" + QByteArray(twoTypes).replace("=i", "=j") +
              QByteArray(inner).replace("--i", "--j") + "--i--\r\n--b--\r\n"}) {
        for (const MailMessage& m :
             {MailMessage::parse(raw), MailMessage::parseWithMessageObject("X: y\r\n " + raw)}) {
            EXPECT_EQ(FileNames(m), QStringList{"virus.exe"}) << raw.constData();
            // No limit is near in any of these inputs, so partsTruncated must stay false.
            EXPECT_FALSE(m.partsTruncated());
        }
    }
}

// The MIME library reads its input in pieces; a header line that runs on from one piece into the
// next is still one line, even where its rest looks like a delimiter: the fields after it stay
// the part's own, so an attachment's name is not lost to whoever places a line there.
TEST(MessageAdapter, AHeaderLineAcrossTheLibrarysReadsStaysOneLine) {
    const QByteArray head =
        "From: a@b.c\r\nContent-Type: multipart/mixed; boundary=y\r\n\r\n--y\r\n";
    const QByteArray rest =
        "X-A: b--y\r\nContent-Disposition: attachment; filename=\"evil.exe\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\nMZ\r\n--y--\r\n";
    // The "--y" is placed at every offset from 40 before to 40 after 4096 and 8192, 81 layouts
    // around each and 162 in all.
    for (const qsizetype around : {4096, 8192}) {
        for (qsizetype at = around - 40; at <= around + 40; ++at) {
            // Padding fields so that the "--y" of "X-A: b--y" starts at `at`.
            QByteArray raw = head;
            // target is where "X-A: b" must start, six bytes before the "--y" that lands at at.
            const qsizetype target = at - qsizetype(strlen("X-A: b"));
            // Each pad field is 89 bytes (7 of "X-Pad: ", 80 letters, CR LF) and is added only
            // while more than 100 bytes remain, so at least 12 remain. X-Pd then fills exactly
            // that: its name, blank and CR LF take 8 bytes, and the rest are b's.
            while (target - raw.size() > 100)
                raw += "X-Pad: " + QByteArray(80, 'a') + "\r\n";
            raw += "X-Pd: " + QByteArray(target - raw.size() - 8, 'b') + "\r\n" + rest;
            // The ASSERT checks this arithmetic: the b ending "X-A: b" is one byte before "--y",
            // and no earlier text holds "b--y".
            ASSERT_EQ(raw.indexOf("b--y") + 1, at);
            // Both readings must keep the Content-Disposition after the crossing line as the
            // part's own field and name the attachment evil.exe.
            for (const MailMessage& m :
                 {MailMessage::parse(raw), MailMessage::parseWithMessageObject(raw)})
                EXPECT_EQ(FileNames(m), QStringList{"evil.exe"}) << "delimiter at " << at;
        }
    }
}

} // namespace
