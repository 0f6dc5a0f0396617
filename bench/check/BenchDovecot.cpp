/*
 * Runs a throwaway Dovecot POP3 server for the benchmark, with all its files in one folder.
 * start() makes the maildirs of user1 to userN, writes a configuration and a password file, starts
 * Dovecot in the foreground as a child process and waits until it greets on the port. deliver()
 * then drops messages into a user's maildir, and stop(), also run by the destructor, ends the
 * child. As root it listens on 110 and the mail processes run as nobody; otherwise it listens on
 * 11110 as the calling user.
 */
#include "BenchDovecot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString dovecotProgram() {
    // Searches the program path first, then /usr/sbin for when that is not on it.
    QString found = QStandardPaths::findExecutable(QStringLiteral("dovecot"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("dovecot"),
                                               {QStringLiteral("/usr/sbin")});
    return found;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when every byte was written; an existing file is replaced.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

BenchDovecot::BenchDovecot(QString folder, QString address, int users)
    : m_folder(std::move(folder)), m_address(std::move(address)), m_users(users),
      m_port(geteuid() == 0 ? 110 : 11110) {}

BenchDovecot::~BenchDovecot() {
    stop();
}

QString BenchDovecot::mailDir(const QString& user) const {
    return m_folder + QStringLiteral("/mail/") + user;
}

void BenchDovecot::handOverToMailUser(const QString& path) const {
    // As root the mail processes run as nobody, which must own the maildirs.
    if (geteuid() != 0)
        return;
    // Without such an account or group, ownership is left alone. A failed chown is ignored.
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    if (!nobody || !nogroup)
        return;
    const QByteArray local = QFile::encodeName(path);
    [[maybe_unused]] int r = ::chown(local.constData(), nobody->pw_uid, nogroup->gr_gid);
}

bool BenchDovecot::writeConfiguration() {
    QString mailUser = QStringLiteral("uid=nobody gid=nogroup");
    if (geteuid() != 0)
        mailUser = QStringLiteral("uid=%1 gid=%2").arg(getuid()).arg(getgid());
    // The first arg() fills %1 with the address and %2 with the folder, and the next two fill %3
    // and %4. %u is Dovecot's own user variable and is left as it stands.
    QString config = QStringLiteral(R"(protocols = pop3
listen = %1
base_dir = %2/run
state_dir = %2/run
log_path = %2/dovecot.log
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
login_trusted_networks = 127.0.0.0/8
mail_location = maildir:%2/mail/%u
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u %2/users
}
userdb {
  driver = static
  args = %4 home=%2/mail/%u
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = %1
    port = %3
  }
}
service anvil {
  chroot =
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
)")
                         .arg(m_address, m_folder)
                         .arg(m_port)
                         .arg(mailUser);
    // Without root, Dovecot cannot switch to its usual service accounts, so its login and internal
    // processes run as the calling user.
    if (geteuid() != 0)
        config += QStringLiteral("default_login_user = %1\ndefault_internal_user = %1\n")
                      .arg(QString::fromLocal8Bit(getpwuid(getuid())->pw_name));
    QByteArray users;
    // Writes one passwd-file line per user, user1 to userN; zero users gives an empty file.
    for (int i = 1; i <= m_users; ++i)
        users += "user" + QByteArray::number(i) + ":{PLAIN}secret\n";
    return writeFile(m_folder + QStringLiteral("/dovecot.conf"), config.toUtf8()) &&
           writeFile(m_folder + QStringLiteral("/users"), users);
}

bool BenchDovecot::start(QString* error) {
    const QString program = dovecotProgram();
    if (program.isEmpty()) {
        *error = QStringLiteral("dovecot is not installed (package dovecot-pop3d)");
        return false;
    }
    // The longest socket Dovecot makes is about 30 bytes below base_dir.
    if (QFile::encodeName(m_folder).size() > 60) {
        *error = QStringLiteral("the server folder path is too long for Unix sockets: ") + m_folder;
        return false;
    }
    // The mail processes (user nobody) must reach the maildirs inside this folder.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ExeGroup | QFile::ExeOther);
    QDir root(m_folder);
    root.mkpath(QStringLiteral("run"));
    root.mkpath(QStringLiteral("mail"));
    handOverToMailUser(root.filePath(QStringLiteral("mail")));
    for (int i = 1; i <= m_users; ++i) {
        const QString user = QStringLiteral("user%1").arg(i);
        for (const char* sub : {"new", "cur", "tmp"}) {
            root.mkpath(QStringLiteral("mail/%1/%2").arg(user, QLatin1String(sub)));
            handOverToMailUser(mailDir(user) + QLatin1Char('/') + QLatin1String(sub));
        }
        handOverToMailUser(mailDir(user));
    }
    if (!writeConfiguration()) {
        *error = QStringLiteral("cannot write the server configuration in ") + m_folder;
        return false;
    }

    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray config = QFile::encodeName(m_folder + QStringLiteral("/dovecot.conf"));
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server goes when the benchmark goes, even when it crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl() took effect, the death signal would never come. A
        // parent id other than the one taken before fork() shows that.
        if (getppid() != parent)
            _exit(1);
        // -F keeps Dovecot in the foreground, so m_pid is Dovecot itself and waitpid() sees its
        // end. _exit() below leaves the parent's cleanup unrun when exec fails.
        execl(programPath.constData(), programPath.constData(), "-F", "-c", config.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0) {
        *error = QStringLiteral("cannot start dovecot");
        return false;
    }

    QDeadlineTimer deadline(15'000);
    while (!deadline.hasExpired()) {
        int status = 0;
        // Dovecot exited during start-up: it is reaped and m_pid cleared, so the stop() below does
        // nothing.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            break;
        }
        QTcpSocket probe;
        probe.connectToHost(m_address, m_port);
        // The server counts as ready only once a connection gets the "+OK" greeting, not merely
        // once the port accepts.
        if (probe.waitForConnected(200) && probe.waitForReadyRead(1000) &&
            probe.readLine().startsWith("+OK"))
            return true;
        QThread::msleep(50);
    }
    QFile log(m_folder + QStringLiteral("/dovecot.log"));
    *error = QStringLiteral("dovecot did not start: ") +
             (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
    stop();
    return false;
}

void BenchDovecot::stop() {
    // Nothing to do when there is no child, or when start() has already reaped it.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    QDeadlineTimer deadline(10'000);
    int status = 0;
    // Polls every 20 ms for up to 10 s after SIGTERM, then kills the child and reaps it. An error
    // from waitpid() also ends the loop.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        QThread::msleep(20);
    }
    m_pid = -1;
}

bool BenchDovecot::deliver(const QString& user, int number, const QByteArray& message) {
    // Maildir names: unique, and sorted by number, so POP3 numbers follow delivery order.
    const QString path =
        mailDir(user) +
        QStringLiteral("/new/1715000000.M%1P1.qor-bench").arg(number, 6, 10, QLatin1Char('0'));
    if (!writeFile(path, message))
        return false;
    // As root, the file must belong to nobody too.
    handOverToMailUser(path);
    return true;
}
