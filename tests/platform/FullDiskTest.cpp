// Saving a data file on a full disk. Needs a tmpfs of its own, mounted in a private mount
// namespace of this process (the tests run as root); where mounting is refused the test is
// reported as skipped with the reason, or fails with it when QOR_REQUIRE_PEERS=1.
#include "AtomicFile.h"
#include "Peers.h"
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

std::string Refusal(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Mounts a tiny tmpfs on `where` in a private mount namespace of this process: the mount is seen
// by no other process and goes when the test process ends. Says what was refused, or nothing.
std::string MountPrivateTmpfs(const QString& where) {
    const QString privateMounts = QorTest::EnterPrivateMounts();
    if (!privateMounts.isEmpty())
        return privateMounts.toStdString();
    const QByteArray target = QFile::encodeName(where);
    if (mount("qor-test", target.constData(), "tmpfs", 0, "size=16k,mode=0700") != 0)
        return Refusal("cannot mount a tmpfs");
    return {};
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const std::string refused = MountPrivateTmpfs(m_dir.path());
        if (!refused.empty())
            QOR_SKIP_UNLESS_REQUIRED(refused + "; the full-disk case is not tested here");
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted)
            umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    // Writes a filler file until the file system refuses another byte.
    void fill() {
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        ASSERT_TRUE(filler.write("f", 1) < 1);
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// The case that emptied the filter log (a 213-byte file saved again, one small write), and a
// save large enough to be written in pieces, which failed with "Unknown error".
TEST_F(FullDisk, SaveKeepsTheOldFileAndSaysWhy) {
    const QString log = m_dir.filePath(QStringLiteral("Filter.log"));
    const QByteArray before(213, 'r');
    ASSERT_TRUE(WriteFileAtomically(log, before));
    fill();

    for (const qsizetype size : {qsizetype(240), qsizetype(256 * 1024)}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(WriteFileAtomically(log, QByteArray(size, 'n'), &error));
        EXPECT_EQ(error.toStdString(), std::strerror(ENOSPC));
        EXPECT_EQ(ReadAll(log), before);
        QStringList left =
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        EXPECT_EQ(left, (QStringList{"Filter.log", "filler"}));
    }
}

} // namespace
