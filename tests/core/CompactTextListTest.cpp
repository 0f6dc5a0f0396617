// The compact list of message texts: every text comes back exactly as stored, whichever way it
// is kept.
#include "CompactTextList.h"

#include <gtest/gtest.h>

namespace {

TEST(CompactTextList, TextsComeBackAsStored) {
    const QString latin1 = QStringLiteral("Promoção às 10h: 50% off\r\n\tÿ");
    const QString wide = QStringLiteral("Ação — €100 ✓ 日本");
    QString surrogates = QStringLiteral("emoji 😀 and a lone ");
    surrogates.append(QChar(0xD800)); // kept as it came, not repaired
    const QString withNul = QString(QStringLiteral("a\0b").data(), 3);

    CompactTextList list{QStringLiteral("Vazio")};
    for (const QString& text : {latin1, wide, surrogates, withNul, QString()})
        list.append(text);
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list.at(0), QStringLiteral("Vazio"));
    EXPECT_EQ(list.at(1), latin1);
    EXPECT_EQ(list[2], wide);
    EXPECT_EQ(list.at(3), surrogates);
    EXPECT_EQ(list.at(4), withNul);
    EXPECT_TRUE(list.at(5).isEmpty());
    EXPECT_EQ(list.mid(4), (QStringList{withNul, QString()}));
    EXPECT_TRUE(list == (QStringList{QStringLiteral("Vazio"), latin1, wide, surrogates, withNul,
                                     QString()}));
}

TEST(CompactTextList, LongTextsWithOneWideCharacterAnywhereComeBack) {
    // Long texts are tested a block at a time: the wide character sits inside, at the edge of
    // and after the whole blocks.
    for (int at : {-1, 0, 63, 64, 130, 199}) {
        QString text(200, QChar(u'ç'));
        if (at >= 0)
            text[at] = QChar(0x20AC);
        CompactTextList list;
        list.append(text);
        EXPECT_EQ(list.at(0), text) << at;
    }
}

TEST(CompactTextList, ReplacingChangesTheWayAnEntryIsKept) {
    CompactTextList list{QStringLiteral("Vazio"), QStringLiteral("&&&&NO&&&&")};
    list.set(1, QStringLiteral("corpo com €"));
    EXPECT_EQ(list.at(1), QStringLiteral("corpo com €"));
    list.set(1, QStringLiteral("corpo simples"));
    EXPECT_EQ(list.at(1), QStringLiteral("corpo simples"));
    EXPECT_EQ(list.at(0), QStringLiteral("Vazio"));
    list = {QStringLiteral("Vazio")};
    EXPECT_TRUE(list == QStringList{QStringLiteral("Vazio")});
    EXPECT_FALSE(list == (QStringList{QStringLiteral("Vazio"), QString()}));
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
