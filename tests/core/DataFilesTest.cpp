#include "DataFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path) {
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
    EXPECT_EQ(readFile(path), "E= joao@example.com\r\nA= promo\xe7\xe3o\r\n\r\nE= b@c\r\n");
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

TEST(DataFiles, FailedSaveIsReportedInBothLanguages) {
    QTemporaryDir dir;
    // A folder that is a file cannot hold the list, whatever the rights of the test.
    const QString notAFolder = dir.filePath("Conf");
    ASSERT_TRUE(SaveTextList(notAFolder, {"x"}));
    const QString path = notAFolder + "/Lista.txt";
    QString error;
    EXPECT_FALSE(SaveTextList(path, {"new@example.com"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(notAFolder), "x\r\n");
    EXPECT_TRUE(
        SaveFailedMessage(0, path, error)
            .startsWith(QString::fromUtf8("Não foi possível gravar o arquivo Lista.txt (")));
    EXPECT_TRUE(
        SaveFailedMessage(1, path, error).startsWith("Could not save the file Lista.txt ("));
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
