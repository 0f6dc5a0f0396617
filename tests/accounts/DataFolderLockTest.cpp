// One Qor per data folder: the lock a running copy holds, what a second start is told, and the
// lock of a copy that died.
#include "DataFolderLock.h"

#include "AppPaths.h"
#include "DataFolderClaim.h"
#include "ScriptedPrompter.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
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
    EXPECT_EQ(AlreadyRunningText(0), QString::fromUtf8("O Qor já está em execução"));
    EXPECT_EQ(AlreadyRunningText(1), QStringLiteral("Qor is already running"));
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
