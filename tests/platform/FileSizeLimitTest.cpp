// The program under a file-size limit (ulimit -f): a save past the limit fails with the system's
// reason and keeps the old file, instead of the system ending the program at that write.
#include "AtomicFile.h"
#include "QorApplication.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child process, as the program starts: the signal's default disposition, the program's
// application object, a limit, then a save larger than the limit. Exit 0 when the save failed
// with EFBIG and the old file is whole.
[[noreturn]] void SaveUnderTheLimit(const QString& path) {
    std::signal(SIGXFSZ, SIG_DFL);
    int argc = 1;
    char name[] = "qor";
    char* argv[] = {name, nullptr};
    QorApplication app(argc, argv);
    rlimit limited{};
    getrlimit(RLIMIT_FSIZE, &limited);
    limited.rlim_cur = 100;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
        _exit(2);
    QString error;
    const bool written = WriteFileAtomically(path, QByteArray(4096, 'x'), &error);
    QFile old(path);
    const bool kept = old.open(QIODevice::ReadOnly) && old.readAll() == "old contents\r\n";
    _exit(!written && error.toStdString() == std::strerror(EFBIG) && kept ? 0 : 1);
}

TEST(FileSizeLimit, ASavePastTheLimitFailsAndTheProgramGoesOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Filter.log"));
    ASSERT_TRUE(WriteFileAtomically(path, "old contents\r\n"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        SaveUnderTheLimit(path);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
