/*
 * Tests the atomic file writer and its one-call helper: a save either replaces the whole file or
 * leaves the old contents, with no temporary entry left in the folder. The fixture starts each
 * test with QorContas.ini holding known old contents, which every failure case reads back. Entries
 * lists hidden files too, so a leftover temporary file would show up in the comparison. Write
 * failures are forced with a read-only folder, a missing folder, or a file-size limit with SIGXFSZ
 * ignored.
 */
#include "AtomicFile.h"
#include "Peers.h"
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The permission bits of a file, as ls shows them.
unsigned UnixMode(const QString& path) {
    struct stat info {};
    // Returns ~0u on failure, which matches no expected mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : ~0u;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList Entries(const QString& dir) {
    // Hidden names are included, so a dot-named temporary file left behind would make the list
    // differ.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("QorContas.ini"));
        QFile old(m_path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents\r\n");
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(AtomicFile, ReplacesTheFileWithMode0600) {
    // The file is first made readable by others, so the result shows that the replacement is
    // narrowed to 0600.
    QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::ReadOther);
    QString error;
    ASSERT_TRUE(WriteFileAtomically(m_path, "new\r\n", &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(m_path), QByteArray("new\r\n"));
    EXPECT_EQ(UnixMode(m_path), 0600);

    const QString fresh = m_dir.filePath(QStringLiteral("Filter.log"));
    ASSERT_TRUE(WriteFileAtomically(fresh, "", &error)) << error.toStdString();
    EXPECT_EQ(UnixMode(fresh), 0600);
    // Exactly the two target names remain, so no temporary file was left beside them.
    EXPECT_EQ(Entries(m_dir.path()), (QStringList{"Filter.log", "QorContas.ini"}));
}

TEST_F(AtomicFile, SharedFilesKeepTheUsualMode) {
    const QString shared = m_dir.filePath(QStringLiteral("m.txt"));
    // Only the owner's read and write bits are checked for shared files.
    ASSERT_TRUE(WriteFileAtomically(shared, "x", nullptr, AtomicFileWriter::Access::Shared));
    EXPECT_TRUE(QFile::permissions(shared) & QFileDevice::ReadOwner);
    EXPECT_TRUE(QFile::permissions(shared) & QFileDevice::WriteOwner);
}

TEST_F(AtomicFile, WriteIntoReadOnlyFolderFailsAndKeepsTheOldFile) {
    QString error;
    bool written = true;
    {
        QorTest::ReadOnlyFolder readOnly(m_dir.path());
        if (!readOnly.error().isEmpty())
            QOR_SKIP_UNLESS_REQUIRED(readOnly.error().toStdString());
        written = WriteFileAtomically(m_path, "new", &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(m_path), QByteArray("old contents\r\n"));
}

TEST_F(AtomicFile, MissingFolderIsReported) {
    QString error;
    EXPECT_FALSE(WriteFileAtomically(m_dir.filePath(QStringLiteral("none/x.txt")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A write that the system refuses half way (here: over the process's file-size limit, which
// binds the superuser too) fails, leaves the old file and no temporary file behind.
TEST_F(AtomicFile, RefusedWriteKeepsTheOldFile) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // With a 4096-byte limit, the loop's 1 KiB writes (64 KiB in all) fail at the fifth one or
    // when data is flushed.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    AtomicFileWriter writer(m_path);
    bool ok = writer.open();
    for (int i = 0; ok && i < 64; ++i)
        ok = writer.write(QByteArray(1024, 'x'));
    // Commit is still called after a failed write; "&& ok" keeps that earlier failure in the
    // result.
    ok = writer.commit() && ok;

    // The limit and handler are restored before the checks, so later file work in the process is
    // unaffected.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(writer.errorString().toStdString(), std::strerror(EFBIG));
    // After a failure, the writer refuses further writes and commits.
    EXPECT_FALSE(writer.write("more"));
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(ReadAll(m_path), QByteArray("old contents\r\n"));
    EXPECT_EQ(Entries(m_dir.path()), QStringList{"QorContas.ini"});
}

// The process's file-size limit for the life of the object, with SIGXFSZ ignored so that a
// write past it fails instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        // The limit counts as active only if setrlimit accepted it; the test asserts this before
        // relying on it.
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

// A small file is written in one piece when it is saved; a refusal must still be seen, and told
// with the system's reason, before the old file is replaced.
TEST_F(AtomicFile, SmallWriteOverTheSizeLimitFailsWithTheSystemsReason) {
    QString error;
    bool written = false;
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.active());
        // 213 bytes exceeds the 100-byte limit, so the refusal must be caught before the old file
        // is replaced.
        written = WriteFileAtomically(m_path, QByteArray(213, 'x'), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error.toStdString(), std::strerror(EFBIG));
    EXPECT_EQ(ReadAll(m_path), QByteArray("old contents\r\n"));
    EXPECT_EQ(Entries(m_dir.path()), QStringList{"QorContas.ini"});
}

TEST_F(AtomicFile, CommitWithoutOpenFails) {
    AtomicFileWriter writer(m_path);
    EXPECT_FALSE(writer.write("x"));
    EXPECT_FALSE(writer.commit());
    EXPECT_FALSE(writer.errorString().isEmpty());
    EXPECT_EQ(ReadAll(m_path), QByteArray("old contents\r\n"));
}

TEST_F(AtomicFile, AbandonedWriterLeavesNothingBehind) {
    {
        // The writer goes out of scope without a commit, and the partial temporary file must
        // vanish with it.
        AtomicFileWriter writer(m_path);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(writer.write("half"));
    }
    EXPECT_EQ(ReadAll(m_path), QByteArray("old contents\r\n"));
    EXPECT_EQ(Entries(m_dir.path()), QStringList{"QorContas.ini"});
}

} // namespace
