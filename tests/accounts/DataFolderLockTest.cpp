// One Qor per data folder: the lock a running copy holds, what a second start is told, the
// lock of a copy that died, and a start that cannot take the lock at all.
#include "DataFolderLock.h"

#include "AppPaths.h"
#include "DataFolderClaim.h"
#include "Peers.h"
#include "ReadOnlyFolder.h"
#include "ScriptedPrompter.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Conf")));
    }
    QString lockPath() const { return m_dir.filePath(QStringLiteral("Conf/qor.lock")); }
    void storeLanguage(const char* flag) {
        QFile stored(m_dir.filePath(QStringLiteral("Conf/Idioma.txt")));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write(flag);
    }

    QTemporaryDir m_dir;
    AppPaths::ScopedAppDir m_scope{m_dir.path()};
};

TEST_F(DataFolder, ASecondCopyFindsTheFolderHeldUntilTheFirstLetsGo) {
    {
        const auto first = LockDataFolder();
        ASSERT_EQ(first->state(), DataFolderLock::State::Held);
        EXPECT_TRUE(QFile::exists(lockPath()));
        const auto second = LockDataFolder();
        EXPECT_EQ(second->state(), DataFolderLock::State::HeldElsewhere);
        EXPECT_EQ(second->holder(), qint64(getpid()));
    }
    EXPECT_FALSE(QFile::exists(lockPath()));
    EXPECT_EQ(LockDataFolder()->state(), DataFolderLock::State::Held);
    EXPECT_EQ(AlreadyRunningText(Language::Portuguese),
              QString::fromUtf8("O Qor já está em execução"));
    EXPECT_EQ(AlreadyRunningText(Language::English), QStringLiteral("Qor is already running"));
}

// A copy that dies (crash, kill) leaves its lock file behind; the next start takes it over.
TEST_F(DataFolder, TheLockOfACopyThatDiedIsTakenOver) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DataFolderLock lock(lockPath());
        _exit(lock.state() == DataFolderLock::State::Held ? 0 : 1); // no destructor: left behind
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(lockPath()));
    EXPECT_EQ(LockDataFolder()->state(), DataFolderLock::State::Held);
}

// A lock file that names no process (its writer died while making it) keeps no one out once
// no running process holds it.
TEST_F(DataFolder, ALockFileWithoutAHolderIsTakenOver) {
    for (const QByteArray& left : {QByteArray(), QByteArray("not a lock\n")}) {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(left);
        file.close();
        const auto lock = LockDataFolder();
        EXPECT_EQ(lock->state(), DataFolderLock::State::Held);
    }
}

// Mounts a tiny tmpfs on `where`, in a private mount namespace of this thread, and fills it.
// Empty when done, else what was refused.
std::string FillPrivateTmpfs(const QString& where) {
    const auto refused = [](const char* what) {
        return std::string(what) + " (" + std::strerror(errno) + ")";
    };
    if (unshare(CLONE_NEWNS) != 0)
        return refused("no private mount namespace: unshare");
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return refused("cannot make the mounts private");
    if (mount("qor-test", QFile::encodeName(where).constData(), "tmpfs", 0, "size=16k,mode=0700") !=
        0)
        return refused("cannot mount a tmpfs");
    QFile filler(where + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return "cannot make the filler file";
    const QByteArray block(512, 'f');
    while (filler.write(block) == block.size()) {
    }
    return {};
}

// A lock that cannot be taken, whatever the reason (a full disk, a folder that takes no file),
// stops the start with that reason in the stored language: without it this copy cannot know
// whether another one runs.
TEST_F(DataFolder, ALockThatCannotBeTakenStopsTheStart) {
    const QString conf = m_dir.filePath(QStringLiteral("Conf"));
    // Read-only: the superuser's folder is a read-only mount, anyone else's loses its write bit.
    storeLanguage("1\r\n");
    {
        QorTest::ReadOnlyFolder readOnly(conf);
        if (!readOnly.error().isEmpty())
            QOR_SKIP_UNLESS_REQUIRED(readOnly.error().toStdString());
        ScriptedPrompter prompter;
        const ScopedPrompter scope(prompter);
        EXPECT_EQ(ClaimDataFolder(), nullptr);
        const int refusal = geteuid() == 0 ? EROFS : EACCES;
        EXPECT_EQ(
            prompter.texts(),
            QStringList{QStringLiteral("Could not create the file %1 (%2), which keeps two "
                                       "copies of Qor off the same data. Qor will not start.")
                            .arg(lockPath(), QString::fromLocal8Bit(std::strerror(refusal)))});
    }
    // Full: the disk takes the lock file's name but none of its bytes.
    const std::string refused = FillPrivateTmpfs(conf);
    if (!refused.empty())
        QOR_SKIP_UNLESS_REQUIRED(refused + "; the full-disk case is not tested here");
    const auto lock = LockDataFolder();
    EXPECT_EQ(lock->state(), DataFolderLock::State::Unavailable);
    EXPECT_EQ(lock->reason().toStdString(), std::strerror(ENOSPC));
    EXPECT_FALSE(QFile::exists(lockPath()));
    ScriptedPrompter prompter;
    const ScopedPrompter scope(prompter);
    // The mount hides the stored language: Portuguese.
    EXPECT_EQ(ClaimDataFolder(), nullptr);
    EXPECT_EQ(prompter.texts(),
              QStringList{QString::fromUtf8("Não foi possível criar o arquivo %1 (%2), que impede "
                                            "que duas cópias do Qor usem os mesmos dados. O Qor "
                                            "não será iniciado.")
                              .arg(lockPath(), QString::fromLocal8Bit(std::strerror(ENOSPC)))});
    umount2(QFile::encodeName(conf).constData(), MNT_DETACH);
}

// The program itself: started on a folder, it holds the folder while it runs, so a second
// start there is refused with a message in the stored language; once it is killed, its lock no
// longer keeps anyone out.
TEST_F(DataFolder, TheRunningProgramHoldsItsFolder) {
    // A copy of the program in the folder makes the folder its data folder.
    const QString program = m_dir.filePath(QStringLiteral("qor"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_PROGRAM), program));
    const QByteArray programPath = QFile::encodeName(program);
    const pid_t qor = fork();
    ASSERT_GE(qor, 0);
    if (qor == 0) {
        execl(programPath.constData(), programPath.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }

    // Waits for the lock file to name the program (without trying to take it), or for the
    // program to end.
    qint64 holder = 0;
    bool exited = false;
    QorTest::PollUntil(
        [&] {
            QString host, application;
            QLockFile probe(lockPath());
            if (!probe.getLockInfo(&holder, &host, &application))
                holder = 0;
            exited = waitpid(qor, nullptr, WNOHANG) == qor;
            return holder == qor || exited;
        },
        60000);
    ASSERT_FALSE(exited) << "the program ended at start";
    ASSERT_EQ(holder, qint64(qor)) << "the program took no lock within a minute";

    const auto second = LockDataFolder();
    EXPECT_EQ(second->state(), DataFolderLock::State::HeldElsewhere);
    EXPECT_EQ(second->holder(), qint64(qor));
    // What a second start of the program does.
    for (const char* language : {"0\r\n", "1\r\n"}) {
        QFile stored(m_dir.filePath(QStringLiteral("Conf/Idioma.txt")));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write(language);
        stored.close();
        ScriptedPrompter prompter;
        const ScopedPrompter scope(prompter);
        EXPECT_EQ(ClaimDataFolder(), nullptr);
        EXPECT_EQ(prompter.texts(),
                  QStringList{language[0] == '1' ? QStringLiteral("Qor is already running")
                                                 : QString::fromUtf8("O Qor já está em execução")});
    }

    kill(qor, SIGKILL);
    waitpid(qor, nullptr, 0);
    ScriptedPrompter prompter;
    const ScopedPrompter scope(prompter);
    const auto next = ClaimDataFolder();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->state(), DataFolderLock::State::Held);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

} // namespace
