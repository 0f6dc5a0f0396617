// The pre-scan that bounds what the MIME library builds: structure counts only where a
// multipart's type and boundary say there is structure.
#include "MimeStructure.h"
#include "MessageAdapter.h"

#include "MimeTreeSize.h"

#include <gtest/gtest.h>

namespace {

QByteArray Repeated(const QByteArray& text, int times) {
    QByteArray out;
    out.reserve(text.size() * times);
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

QByteArray NumberedPairs(int pairs) {
    QByteArray out;
    for (int i = 0; i < pairs; ++i)
        out += "--\r\nmessage " + QByteArray::number(i) + "\r\n";
    return out;
}

TEST(MimeStructure, PlainTextHasNoStructureToCount) {
    const struct {
        const char* name;
        QByteArray header;
        QByteArray body;
    } cases[] = {
        {"dash lines", "Content-Type: text/plain\r\n", Repeated("--\r\n", 10001)},
        {"dash lines and the word message", "Content-Type: text/plain\r\n", NumberedPairs(513)},
        {"no content type", "", NumberedPairs(513)},
        {"multipart named outside the content type",
         "Subject: multipart/mixed; boundary=x\r\nContent-Type: text/plain\r\n",
         Repeated("--x\r\nContent-Type: message/rfc822\r\n\r\n", 600)},
    };
    for (const auto& c : cases) {
        const QByteArray entity = c.header + "\r\n" + c.body;
        const MimeStructureLimit limit =
            LimitMimeStructure(entity, 10000, 512, ContentTypeBoundary);
        EXPECT_FALSE(limit.cut) << c.name;
        EXPECT_EQ(limit.readable, entity.size()) << c.name;

        const MailMessage m = MailMessage::parse("From: a@b.c\r\n" + entity);
        EXPECT_FALSE(m.partsTruncated()) << c.name;
        EXPECT_EQ(m.senderAddress(), "a@b.c") << c.name;
    }
}

TEST(MimeStructure, PartsAreTheLinesOfAMultipartsBoundary) {
    const QByteArray part = "Content-Type: text/plain\r\n\r\nx\r\n";
    const struct {
        const char* name;
        QByteArray contentType;
        QByteArray delimiter; // before each part
        qsizetype parts;      // that the scan counts
    } cases[] = {
        {"token", "multipart/mixed; boundary=b1", "--b1\r\n", 3},
        {"quoted, other case", "Multipart/Mixed;\r\n BOUNDARY=\"=_b 2\"", "--=_b 2\r\n", 3},
        {"blanks after the delimiter", "multipart/mixed; boundary=b3", "--b3 \t\r\n", 3},
        {"other lines are text", "multipart/mixed; boundary=b4", "--b4x\r\n-- b4\r\n", 0},
        {"CR bytes inside the field, which the library drops", "multipart/mixed; bou\r\rndary=b6",
         "--b6\r\n", 3},
        // Other shapes are read as the library reads them, and only their boundary counts.
        {"a comment before the boundary", "multipart/mixed; (c) boundary=b5", "--b5\r\n", 3},
        {"dash lines under such a field are text", "multipart/mixed; (c) boundary=b5",
         "--anything\r\n", 0},
        {"a trailing semicolon", "multipart/mixed; boundary=b7;", "--b7\r\n", 3},
        {"an encoded boundary", "multipart/mixed; boundary=\"=?a?Q?b?=\"", "--b\r\n", 3},
        {"an extended boundary", "multipart/mixed; boundary*=utf-8''%41b", "--Ab\r\n", 3},
    };
    for (const auto& c : cases) {
        const QByteArray entity = "Content-Type: " + c.contentType + "\r\n\r\npreamble\r\n" +
                                  Repeated(c.delimiter + part, 3);
        EXPECT_FALSE(LimitMimeStructure(entity, 3, 512, ContentTypeBoundary).cut) << c.name;
        const MimeStructureLimit fewer = LimitMimeStructure(entity, 2, 512, ContentTypeBoundary);
        EXPECT_EQ(fewer.cut, c.parts == 3) << c.name;
        if (fewer.cut) {
            EXPECT_EQ(fewer.readable, entity.lastIndexOf(c.delimiter)) << c.name;
        }
    }
    // The closing delimiter counts too, and a part after it is the epilogue's text.
    const QByteArray closed = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n" + part +
                              "--b--  \r\nContent-Type: message/rfc822\r\n\r\n";
    EXPECT_FALSE(LimitMimeStructure(closed, 2, 1, ContentTypeBoundary).cut);
    EXPECT_TRUE(LimitMimeStructure(closed, 1, 1, ContentTypeBoundary).cut);
}

TEST(MimeStructure, ContainersAreMultipartsAndMessages) {
    const QByteArray inner = "Content-Type: message/rfc822\r\n\r\n"
                             "Subject: inner\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n"
                             "--i\r\n\r\ntext\r\n--i--\r\n";
    const QByteArray entity =
        "Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\n" + inner + "--o--\r\n";
    EXPECT_FALSE(LimitMimeStructure(entity, 100, 3, ContentTypeBoundary).cut);
    const MimeStructureLimit two = LimitMimeStructure(entity, 100, 2, ContentTypeBoundary);
    EXPECT_TRUE(two.cut);
    EXPECT_EQ(two.readable, entity.indexOf("Subject: inner"));

    // Without blank lines, a boundary line right after its field counts as a part (the library
    // skips it there, unless an enclosing multipart names it), and the field after it opens the
    // next container.
    const QByteArray unbroken = "Content-Type: multipart/mixed; boundary=a\r\n--a\r\n"
                                "Content-Type: multipart/mixed; boundary=b\r\n--b\r\n\r\nx\r\n";
    EXPECT_FALSE(LimitMimeStructure(unbroken, 2, 2, ContentTypeBoundary).cut);
    EXPECT_TRUE(LimitMimeStructure(unbroken, 1, 2, ContentTypeBoundary).cut);
    EXPECT_TRUE(LimitMimeStructure(unbroken, 2, 1, ContentTypeBoundary).cut);

    // Lines the library skips inside a header, where the scan must still read the fields after
    // them: each entity holds exactly `containers` containers.
    const struct {
        const char* what;
        QByteArray entity;
        qsizetype containers;
    } skipped[] = {
        // A closing delimiter ends no header: the library reads the field after it and keeps that
        // one, so the digest and the two multiparts in it are the containers.
        {"own closing delimiter",
         "Content-Type: multipart/mixed; boundary=i\r\n--i--\r\n"
         "Content-Type: multipart/digest; boundary=o\r\n\r\n"
         "--o\r\nContent-Type: multipart/mixed\r\n--o\r\nContent-Type: "
         "multipart/mixed\r\n--o--\r\n",
         3},
        // Nor does another multipart's delimiter: the part stays a forwarded message, whose own
        // header and multipart follow the blank line.
        {"another multipart's delimiter",
         "Content-Type: multipart/mixed; boundary=o\r\n\r\n"
         "--o\r\nContent-Type: multipart/mixed; boundary=s\r\n\r\n--s--\r\n"
         "--o\r\nContent-Type: message/rfc822\r\n--s\r\n\r\n"
         "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n\r\na\r\n--x--\r\n--o--\r\n",
         4},
        // A line that only looks like a closing delimiter (a CR before its "--") is no
        // delimiter: the multipart the fields after it name is a container.
        {"a look-alike of a closing delimiter",
         "Content-Type: multipart/mixed; boundary=o\r\n\r\n--o\r\n--o\r--\r\n"
         "Content-Type: multipart/mixed\r\n\r\nx\r\n--o--\r\n",
         2},
    };
    for (const auto& c : skipped) {
        EXPECT_FALSE(LimitMimeStructure(c.entity, 100, c.containers, ContentTypeBoundary).cut)
            << c.what;
        EXPECT_TRUE(LimitMimeStructure(c.entity, 100, c.containers - 1, ContentTypeBoundary).cut)
            << c.what;
    }
    // A boundary that ends in a blank closes with "--" right after that blank.
    const QByteArray blankEnd = "Content-Type: multipart/mixed; boundary=\"o \"\r\n\r\n--o \r\n"
                                "\r\nx\r\n--o --\r\nContent-Type: multipart/mixed\r\n\r\n";
    EXPECT_FALSE(LimitMimeStructure(blankEnd, 100, 1, ContentTypeBoundary).cut);

    // A digest's part without a type of its own is a forwarded message; one of plain text is not.
    const QByteArray digest = "Content-Type: multipart/digest; boundary=d\r\n\r\n"
                              "--d\r\n\r\nSubject: one\r\n\r\nx\r\n"
                              "--d\r\nContent-Type: text/plain\r\n\r\ny\r\n--d--\r\n";
    EXPECT_FALSE(LimitMimeStructure(digest, 100, 2, ContentTypeBoundary).cut);
    EXPECT_TRUE(LimitMimeStructure(digest, 100, 1, ContentTypeBoundary).cut);
    // A type the library may not read is no plain type.
    QByteArray odd = digest;
    odd.replace("Content-Type: text/plain", "Content-Type: \vtext/plain");
    EXPECT_TRUE(LimitMimeStructure(odd, 100, 2, ContentTypeBoundary).cut);
}

// Signature lines ("-- ") are text, not parts, even where a digest makes every part without a
// type of its own a forwarded message and a multipart's field is not of the plain shape.
TEST(MimeStructure, SignatureLinesBesideADigestAreNoParts) {
    QByteArray signatures;
    for (int i = 0; i < 520; ++i)
        signatures += "-- \r\nsig\r\n";
    for (const QByteArray& outer : {QByteArray("multipart/mixed; boundary=o;"),
                                    QByteArray("multipart/mixed; (outer) boundary=\"o\""),
                                    QByteArray("multipart/mixed;\r\n boundary=\"o\" (outer)")}) {
        const QByteArray entity = "Content-Type: " + outer +
                                  "\r\n\r\n--o\r\nContent-Type: multipart/digest; boundary=d\r\n"
                                  "\r\n--d\r\n\r\nSubject: digested\r\n\r\nx\r\n--d--\r\n"
                                  "--o\r\nContent-Type: text/plain\r\n\r\n" +
                                  signatures + "--o--\r\n";
        const MimeStructureLimit limit =
            LimitMimeStructure(entity, 10000, 512, ContentTypeBoundary);
        EXPECT_FALSE(limit.cut) << outer.constData();
        const MailMessage m = MailMessage::parse("From: a@b.c\r\n" + entity);
        EXPECT_FALSE(m.partsTruncated()) << outer.constData();
        ASSERT_EQ(m.parts().size(), 2) << outer.constData();
        EXPECT_TRUE(m.parts()[1].text.startsWith("-- \r\nsig")) << outer.constData();
    }
}

// Header fields from `entity`'s end up to just before `offset`, then `line` (which so starts
// `offset - line's start` bytes before it).
QByteArray PaddedHeader(QByteArray entity, qsizetype offset, const QByteArray& lineStart) {
    const qsizetype target = offset - lineStart.size();
    while (target - entity.size() > 100)
        entity += "X-Pad: " + QByteArray(80, 'a') + "\r\n";
    entity += "X-Pd: " + QByteArray(target - entity.size() - 8, 'b') + "\r\n";
    return entity + lineStart;
}

// From what the scan lets through, the library builds no more than the limits allow, under every
// pair of limits up to what the entity holds.
TEST(MimeStructure, TheLibraryBuildsNoMoreThanTheScanLetsThrough) {
    const QByteArray digest = "Content-Type: multipart/digest; boundary=d\r\n\r\n";
    const QByteArray mixed = "Content-Type: multipart/mixed; boundary=y\r\n\r\n--y\r\n";
    const QByteArray innerParts = "\r\n--q\r\n\r\na\r\n--q\r\n\r\nb\r\n--q\r\n\r\nc\r\n--q--\r\n";
    const struct {
        const char* what;
        QByteArray entity;
    } cases[] = {
        // The library decides a part's kind on the value with its CR bytes, where one inside the
        // type leaves no type: in a digest, a forwarded message.
        {"a CR inside a digest part's type",
         digest + Repeated("--d\r\nContent-Type: t\rn/i\r\n\r\nSubject: s\r\n\r\nx\r\n", 3) +
             "--d--\r\n"},
        {"a CR inside a digest part's multipart type",
         digest + Repeated("--d\r\nContent-Type: multipart\rx/mixed\r\n\r\nx\r\n", 3) +
             "--d--\r\n"},
        // The library reads 4096 bytes at a time, and a header line that runs on into the next
        // read may end in a delimiter there. The header then ends before that line, whose start
        // joins the line after the delimiter in the next part's header.
        {"a delimiter where a read ends inside a header line",
         PaddedHeader(mixed + "Content-Type: multipart/mixed; boundary=p\r\n", 4096, "X-A: b") +
             "--y\r\nX-B: c\r\nContent-Type: multipart/mixed; boundary=q" + innerParts +
             "--y--\r\n"},
        {"a Content-Type cut short by such a delimiter",
         PaddedHeader(mixed + "Content-Type: multipart/mixed; boundary=p\r\n", 4096,
                      "Content-Type: multipart/mixed; boundary=q") +
             "--y\r\n" + innerParts + "--y--\r\n"},
        {"a delimiter after text on a header line where no read ends",
         digest + "--d\r\nContent-Type: multipart/e\r\n--d\r\nContent-Type: multipart/n\r\n"
                  "--d\r\ny--d\r\nContent-Type: multipart/m\r\n--d--\r\n"},
        // A Content-Type too long for the scan to read may name anything.
        {"a type after a comment longer than the scan reads",
         "Content-Type: (" + QByteArray(70000, 'c') + ") multipart/mixed; boundary=b\r\n\r\n" +
             Repeated("--b\r\n\r\nx\r\n", 12) + "--b--\r\n"},
        {"a folded line of a forwarded message's header",
         PaddedHeader(mixed + "Content-Type: message/rfc822\r\n", 8192, " x") + "--y\r\n" +
             "\r\nContent-Type: multipart/mixed; boundary=q" + innerParts + "--y--\r\n"},
    };
    for (const auto& c : cases) {
        const MimeTreeSize whole = SizeOfMimeTree(c.entity);
        for (qsizetype parts = 1; parts <= whole.objects; ++parts) {
            for (qsizetype containers = 1; containers <= whole.containers; ++containers) {
                const MimeStructureLimit limit =
                    LimitMimeStructure(c.entity, parts, containers, ContentTypeBoundary);
                const MimeTreeSize built = SizeOfMimeTree(c.entity.first(limit.readable));
                EXPECT_LE(built.containers, containers)
                    << c.what << " (" << parts << " parts, " << containers << " containers)";
                EXPECT_LE(built.objects, 1 + containers + parts)
                    << c.what << " (" << parts << " parts, " << containers << " containers)";
            }
        }
    }
}

} // namespace
