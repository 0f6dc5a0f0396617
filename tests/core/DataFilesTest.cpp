#include "DataFiles.h"

#include "Cp1252.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The lines of a file as the program has always read them: one line at a time, each decoded on
// its own.
QStringList ReferenceLines(const QByteArray& bytes) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.append(Cp1252::Decode(QByteArrayView(bytes).sliced(start, end - start)));
        if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

QStringList LoadBytes(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Lista.txt");
    WriteFile(path, bytes);
    QStringList lines{"stale"};
    EXPECT_TRUE(LoadTextList(path, &lines));
    return lines;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(DataFiles, TextListsLoadAndSaveLineByLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath("QorFavoritos.ini");
    QStringList lines{"x"};
    ASSERT_TRUE(LoadTextList(path, &lines)); // missing: empty
    EXPECT_TRUE(lines.isEmpty());

    const QStringList favourites{"E= joao@example.com", "A= promoção", "", "E= b@c"};
    ASSERT_TRUE(SaveTextList(path, favourites));
    EXPECT_EQ(ReadFile(path), "E= joao@example.com\r\nA= promo\xe7\xe3o\r\n\r\nE= b@c\r\n");
    ASSERT_TRUE(LoadTextList(path, &lines));
    EXPECT_EQ(lines, favourites);

    // Other line ends, and a last line without one.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a@b\nc@d\re@f\r\ng@h");
    f.close();
    ASSERT_TRUE(LoadTextList(path, &lines));
    EXPECT_EQ(lines, QStringList({"a@b", "c@d", "e@f", "g@h"}));
}

TEST(DataFiles, LineEndsAndEmptyLinesAreReadAsAlways) {
    const QByteArray cases[] = {
        "",
        "\n",
        "\r",
        "\r\n",
        "\n\n",
        "\r\r",
        "\r\n\r\n",
        "\n\r",
        "a",
        "a\r",
        "a\n",
        "a\r\n",
        "a\r\r\n",
        "a\n\rb",
        "\rb",
        "a\r\n\r\nb\r\n\r",
        "x\ry\nz\r\n",
        "\r\r\n\n",
        "last",
        "a\r\nlast",
        QByteArrayLiteral("\0a\0\r\n\0"),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_EQ(LoadBytes(bytes), ReferenceLines(bytes)) << bytes.toPercentEncoding().data();
}

TEST(DataFiles, EveryByteDecodesAsWindows1252) {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += char(b);
    bytes += "\r\n\x80\x9f\xe9\xff\r\nplain\r\n";
    const QStringList lines = LoadBytes(bytes);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines, ReferenceLines(bytes));
    EXPECT_EQ(lines[1], QString::fromUtf8("\u20ac\u0178\u00e9\u00ff"));
    EXPECT_EQ(lines[2], "plain");
}

// Large files are read a piece at a time: lines and CR LF pairs that straddle the pieces, lines
// longer than a piece and files of ASCII with a few Windows-1252 signs must all read as before.
TEST(DataFiles, LargeFilesReadAsWholeFilesDid) {
    QRandomGenerator rng(1252);
    const char alphabet[] = "abcXYZ09@.-\xe7\xe3\x80\x8a\x9c";
    for (int round = 0; round < 12; ++round) {
        QByteArray bytes;
        const qsizetype target = 20000 + rng.bounded(300000);
        while (bytes.size() < target) {
            const int kind = rng.bounded(100);
            if (kind == 0) {
                bytes += QByteArray(70000 + rng.bounded(70000), 'L'); // longer than a piece
            } else {
                const int len = rng.bounded(40);
                for (int i = 0; i < len; ++i)
                    bytes += alphabet[rng.bounded(int(sizeof alphabet) - 1)];
            }
            const int end = rng.bounded(10);
            bytes += end < 6 ? "\r\n" : end < 8 ? "\n" : end < 9 ? "\r" : "\r\r\n";
        }
        if (round % 3 == 0)
            bytes.chop(1); // a last line end cut in half, or a line without one
        EXPECT_EQ(LoadBytes(bytes), ReferenceLines(bytes)) << "round " << round;
    }
    // A CR LF split exactly where one piece of the file ends and the next begins.
    for (const qsizetype at :
         {qsizetype(64 * 1024 - 1), qsizetype(64 * 1024), qsizetype(128 * 1024 - 1)}) {
        QByteArray bytes(at, 'x');
        bytes += "\r\nnext\r\n";
        const QStringList lines = LoadBytes(bytes);
        EXPECT_EQ(lines, ReferenceLines(bytes));
        EXPECT_EQ(lines.size(), 2);
    }
}

// Lines read together keep nothing in common that shows: each is a text of its own, ended as
// any text is, and changing one leaves the others as they were.
TEST(DataFiles, LoadedLinesAreIndependentTexts) {
    QStringList lines = LoadBytes("first\r\nsecond\r\n\r\nthird");
    ASSERT_EQ(lines, QStringList({"first", "second", "", "third"}));
    for (const QString& line : lines)
        EXPECT_EQ(line.utf16()[line.size()], 0);
    lines[0].append(QStringLiteral("-more"));
    lines[1][0] = u'S';
    lines[3].prepend(u'>');
    EXPECT_EQ(lines, QStringList({"first-more", "Second", "", ">third"}));
    QString kept = lines[2];
    lines.clear();
    kept += QStringLiteral("alone");
    EXPECT_EQ(kept, "alone");

    // The last line left of a file may grow in place; what it grows into is no other line's.
    QStringList two = LoadBytes("ab\r\ncd\r\n");
    QString survivor = two[0];
    two.clear();
    survivor.append(QStringLiteral("xyz"));
    survivor.append(QString(5000, u'q'));
    EXPECT_EQ(survivor, "abxyz" + QString(5000, u'q'));
}

TEST(DataFiles, FailedSaveIsReportedInBothLanguages) {
    QTemporaryDir dir;
    // A folder that is a file cannot hold the list, whatever the rights of the test.
    const QString notAFolder = dir.filePath("Conf");
    ASSERT_TRUE(SaveTextList(notAFolder, {"x"}));
    const QString path = notAFolder + "/Lista.txt";
    QString error;
    EXPECT_FALSE(SaveTextList(path, {"new@example.com"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(notAFolder), "x\r\n");
    EXPECT_TRUE(
        SaveFailedMessage(Language::Portuguese, path, error)
            .startsWith(QString::fromUtf8("Não foi possível gravar o arquivo Lista.txt (")));
    EXPECT_TRUE(SaveFailedMessage(Language::English, path, error)
                    .startsWith("Could not save the file Lista.txt ("));
}

TEST(DataFiles, AddressListsIgnoreLetterCaseAndEmptyEntries) {
    const CaseInsensitiveSet list({"Spam@Example.COM", "", "outro@exemplo.com.br"});
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(list.contains(u"spam@example.com"));
    EXPECT_TRUE(list.contains(u"OUTRO@EXEMPLO.COM.BR"));
    EXPECT_FALSE(list.contains(u"spam@example.co"));
    EXPECT_FALSE(list.contains(u"")); // a blank sender is not on a list that holds a blank line
}

} // namespace
