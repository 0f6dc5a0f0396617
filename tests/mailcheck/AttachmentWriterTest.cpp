// The attachment files of a check are written by several threads side by side; what the check
// sees must not show it: the files of a folder written twice are those handed over last, a clear
// comes between the writes before and after it, and the reports of files not written come back
// in the order the messages were handed over, each before an after() asked later.
#include "AttachmentWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kFolders = 40;

std::vector<AttachmentWriter::File> OneFile(const QString& name, const QByteArray& bytes) {
    std::vector<AttachmentWriter::File> files;
    files.push_back({name, bytes, QString()});
    return files;
}

// The files of a message folder but the marker, with their contents.
QStringList FolderFiles(const QString& folder) {
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (name == QLatin1String(AttachmentStore::kMarkerName))
            continue;
        QFile file(folder + u'/' + name);
        files.append(name + u'=' +
                     QString::fromUtf8(file.open(QIODevice::ReadOnly) ? file.readAll() : "?"));
    }
    return files;
}

void WaitForAll(AttachmentWriter& writer) {
    bool done = false;
    writer.after([&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30'000));
}

TEST(AttachmentWriter, AFolderWrittenAgainHoldsTheFilesHandedOverLast) {
    QTemporaryDir dir;
    const QString attachs = dir.path() + QStringLiteral("/Attachs");
    AttachmentWriter writer(attachs);
    const auto none = [](int, const QStringList&) {};
    for (int round = 1; round <= 3; ++round)
        for (int index = 1; index <= kFolders; ++index)
            writer.write(index, OneFile(QStringLiteral("file%1.txt").arg(round), "round"), none);
    // Text is written as UTF-8.
    writer.write(kFolders + 1, {{QStringLiteral("body.html"), {}, QStringLiteral("ação")}}, none);
    WaitForAll(writer);
    for (int index = 1; index <= kFolders; ++index)
        EXPECT_EQ(FolderFiles(attachs + u'/' + QString::number(index)),
                  QStringList{QStringLiteral("file3.txt=round")})
            << index;
    EXPECT_EQ(FolderFiles(attachs + u'/' + QString::number(kFolders + 1)),
              QStringList{QStringLiteral("body.html=ação")});
}

TEST(AttachmentWriter, AClearComesBetweenTheWritesBeforeAndAfterIt) {
    QTemporaryDir dir;
    const QString attachs = dir.path() + QStringLiteral("/Attachs");
    AttachmentWriter writer(attachs);
    const auto none = [](int, const QStringList&) {};
    for (int index = 1; index <= kFolders; ++index)
        writer.write(index, OneFile(QStringLiteral("old.txt"), "old"), none);
    writer.clearFolders();
    for (int index = 1; index <= kFolders / 2; ++index)
        writer.write(index, OneFile(QStringLiteral("new.txt"), "new"), none);
    WaitForAll(writer);
    for (int index = 1; index <= kFolders; ++index) {
        const QString folder = attachs + u'/' + QString::number(index);
        if (index <= kFolders / 2)
            EXPECT_EQ(FolderFiles(folder), QStringList{QStringLiteral("new.txt=new")}) << index;
        else
            EXPECT_FALSE(QFileInfo::exists(folder)) << index;
    }
}

TEST(AttachmentWriter, ReportsComeInTheOrderTheMessagesWereHandedOver) {
    QTemporaryDir dir;
    // A file where Attachs must be: nothing can be written, and every message says so.
    const QString attachs = dir.path() + QStringLiteral("/Attachs");
    QFile blocker(attachs);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AttachmentWriter writer(attachs);
    QStringList reports, expected;
    const auto note = [&](int index, const QStringList& names) {
        reports.append(QString::number(index) + u':' + names.join(u','));
    };
    for (int index = 1; index <= kFolders; ++index) {
        std::vector<AttachmentWriter::File> files = OneFile(QStringLiteral("a.txt"), "a");
        files.push_back({QStringLiteral("b.txt"), "b", QString()});
        writer.write(index, std::move(files), note);
        expected.append(QString::number(index) + QStringLiteral(":a.txt,b.txt"));
        if (index == kFolders / 2) {
            writer.after([&] { reports.append(QStringLiteral("half")); });
            expected.append(QStringLiteral("half"));
        }
    }
    WaitForAll(writer);
    EXPECT_EQ(reports, expected);
}

} // namespace
