// The black lists' look-ups: whole entries, letter case ignored exactly as Qt's case-insensitive
// comparison ignores it, the first of equal entries found, and empty texts never found.
#include "Cp1252.h"
#include "MainState.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The position the list must give: the first entry equal to the text, letter case ignored.
qsizetype FirstEqual(const QStringList& items, QStringView text) {
    if (text.isEmpty())
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (QStringView(items[i]).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Every character a list file can hold, and a few beyond it that fold to ASCII letters or to
// one another (the Kelvin sign, the long s, the Ångström sign, Greek sigmas, a Deseret pair).
QStringList ProbeCharacters() {
    QStringList chars;
    for (int b = 1; b < 256; ++b)
        chars.append(QString(QChar(Cp1252::ToUnicode(uchar(b)))));
    for (char16_t c : {u'\u212A', u'\u017F', u'\u212B', u'\u03A3', u'\u03C3', u'\u03C2', u'\u0130',
                       u'\u0131', u'\u1E9E', u'\uFF21', u'\uFF41', u'\u0100', u'\u0101'})
        chars.append(QString(QChar(c)));
    chars.append(QString::fromUcs4(U"\U00010400")); // DESERET CAPITAL LONG I
    chars.append(QString::fromUcs4(U"\U00010428")); // its small letter
    return chars;
}

TEST(IndexedTextList, SingleCharactersMatchAsQtComparesThem) {
    const QStringList chars = ProbeCharacters();
    IndexedTextList list;
    list.assign(chars);
    for (const QString& probe : chars)
        EXPECT_EQ(list.indexOf(probe), FirstEqual(chars, probe))
            << "U+" << QString::number(probe.at(0).unicode(), 16).toStdString();
    EXPECT_EQ(list.indexOf(u"A"), list.indexOf(u"a"));
    EXPECT_EQ(list.indexOf(u"\u00C9"), list.indexOf(u"\u00E9")); // É é
    EXPECT_EQ(list.indexOf(u"\u0160"), list.indexOf(u"\u0161")); // Š š (0x8A, 0x9A)
    EXPECT_EQ(list.indexOf(u"\u0178"), list.indexOf(u"\u00FF")); // Ÿ ÿ (0x9F, 0xFF)
    EXPECT_EQ(list.indexOf(u"\u212A"), list.indexOf(u"k"));      // Kelvin sign
    EXPECT_NE(list.indexOf(u"@"), list.indexOf(u"`"));
    EXPECT_NE(list.indexOf(u"["), list.indexOf(u"{"));
}

// Each character in every position of a longer ASCII text: at the start, the end, either side of
// the boundaries where runs of four characters are taken together, in texts of several lengths.
TEST(IndexedTextList, CharactersInEveryPositionOfLongerTexts) {
    const QStringList chars = ProbeCharacters();
    const QString base = QStringLiteral("Sender.Name@Example-Mail.COM");
    QRandomGenerator rng(42);
    for (int length : {1, 4, 5, 9, 28}) {
        for (int at = 0; at < length; ++at) {
            QStringList entries;
            for (const QString& c : chars)
                entries.append(QString(base.left(length)).replace(at, 1, c));
            IndexedTextList list;
            list.assign(entries);
            for (qsizetype i = 0; i < entries.size(); ++i) {
                // The text as listed, in the other case, and in a random mix of cases.
                const QString other = (i % 2) ? entries[i].toUpper() : entries[i].toLower();
                QString mixed = entries[i];
                for (qsizetype k = 0; k < mixed.size(); ++k)
                    if (rng.bounded(2))
                        mixed[k] = mixed[k].toUpper();
                for (const QString& text : {entries[i], other, mixed})
                    ASSERT_EQ(list.indexOf(text), FirstEqual(entries, text))
                        << text.toStdString() << " at " << at;
            }
            // Texts not in the list: one character more or less, or another letter.
            QString longer = entries[0] + u'x';
            QString shorter = entries[0].left(length - 1);
            QString changed = QString(base.left(length)).replace(at, 1, QChar(u'\u0394'));
            for (const QString& text : {longer, shorter, changed})
                EXPECT_EQ(list.indexOf(text), -1) << text.toStdString();
        }
    }
}

TEST(IndexedTextList, FirstOfEqualEntriesAndEmptyTexts) {
    IndexedTextList list;
    list.assign({"", "Jos\u00E9@Exemplo.com.br", "x@y", "JOS\u00C9@EXEMPLO.COM.BR", "", "x@Y"});
    EXPECT_EQ(list.indexOf(u"jos\u00E9@exemplo.com.br"), 1);
    EXPECT_EQ(list.indexOf(u"X@y"), 2);
    EXPECT_FALSE(list.contains(u""));
    EXPECT_EQ(list.size(), 6); // order and duplicates are kept
    list.removeAt(1);
    EXPECT_EQ(list.indexOf(u"jos\u00E9@exemplo.com.br"), 2);
    list.removeAt(1);
    EXPECT_EQ(list.indexOf(u"x@y"), 3);
    list.append(QStringLiteral("new@entry"));
    EXPECT_EQ(list.indexOf(u"NEW@ENTRY"), 4);
    list.clear();
    EXPECT_FALSE(list.contains(u"x@y"));
}

// Entries kept one byte a character and entries kept in UTF-16 side by side, of odd and even
// lengths, with equal entries in other letter case: each removal moves the texts after it, and
// every entry must still read back whole and be found, the first of equal ones winning.
TEST(IndexedTextList, MixedEntriesSurviveRemovalAndAddingBack) {
    QStringList expected = {
        "a@b.c",
        "Jos\u00E9@Exemplo.com.br",
        "\u20ACuro@ofertas.example", // Windows-1252 0x80
        "",
        "x@Y",
        "\u65E5\u672C@example.jp",
        "\u0085ctl@example.org", // a C1 control, which Latin-1 and Windows-1252 write apart
        QString::fromUcs4(U"\U00010428@deseret.example"),
        "X@y",
        "JOS\u00C9@EXEMPLO.COM.BR",
        "even@example",
    };
    IndexedTextList list;
    list.assign(expected);
    auto matches = [&] {
        if (list.items() != expected)
            return false;
        for (const QString& text : expected)
            for (const QString& asked : {text, text.toUpper(), text.toLower()})
                if (list.indexOf(asked) != FirstEqual(expected, asked))
                    return false;
        return true;
    };
    ASSERT_TRUE(matches());
    for (qsizetype at : {0, 1, 3, 4, 8, 10}) {
        const QString entry = expected.takeAt(at);
        list.removeAt(at);
        ASSERT_TRUE(matches()) << "removed " << at;
        EXPECT_EQ(list.indexOf(entry), FirstEqual(expected, entry));
        list.append(entry);
        expected.append(entry);
        ASSERT_TRUE(matches()) << "added back " << entry.toStdString();
    }
    list.removeAt(list.size()); // out of range: nothing happens
    EXPECT_EQ(list.items(), expected);
}

// A list as large as the general black list, grown one entry at a time and given whole, finds
// every entry in either case and nothing else.
TEST(IndexedTextList, LargeListsFindEveryEntry) {
    QStringList entries;
    for (int i = 0; i < 100000; ++i)
        entries.append(QStringLiteral("sender%1@List%2.example").arg(i).arg(i % 977));
    entries.append(entries[123]); // a duplicate at the end
    IndexedTextList whole;
    whole.assign(entries);
    IndexedTextList grown;
    for (int i = 0; i < 5000; ++i)
        grown.append(entries[i]);
    for (int i = 0; i < 100000; i += 7) {
        EXPECT_EQ(whole.indexOf(entries[i].toUpper()), i);
        EXPECT_EQ(whole.indexOf(entries[i].toLower()), i);
        if (i < 5000) {
            EXPECT_EQ(grown.indexOf(entries[i].toUpper()), i);
        }
    }
    EXPECT_EQ(whole.indexOf(entries[123]), 123);
    EXPECT_EQ(whole.indexOf(u"sender100000@list0.example"), -1);
    EXPECT_EQ(whole.indexOf(u"sender1@list1.exampl"), -1);
    EXPECT_EQ(grown.indexOf(entries[5000]), -1);
}

} // namespace
