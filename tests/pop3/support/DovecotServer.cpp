/*
 * Runs a real dovecot POP3 server for tests in a folder of its own. The constructor picks its
 * ports, and useTls must come before start, because the configuration is written only during
 * start. start creates the folder tree with a maildir for each user, writes the configuration and
 * a password file, forks and execs dovecot in the foreground, and polls until it greets with +OK.
 * deliver writes messages straight into a user's new folder, and messageIds reads Message-ID
 * headers back from new and cur. stop ends the child process, and the destructor calls it;
 * MakeTestMessage builds a message of an exact byte size.
 */
#include "DovecotServer.h"

#include "Peers.h"
#include "Wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An empty path means the program was not found, which isInstalled reads.
QString DovecotProgram() {
    return QorTest::FindPeerProgram(QStringLiteral("dovecot"));
}

// True only when the file opens and every byte is written; a short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Ports below 1024 need root, so non-root runs use 11110 and 11995. An empty folder makes start
// create a temporary one.
DovecotServer::DovecotServer(QString address, int users, QString folder)
    : m_address(std::move(address)), m_port(geteuid() == 0 ? 110 : 11110),
      m_tlsPort(geteuid() == 0 ? 995 : 11995), m_users(users), m_root(std::move(folder)) {}

// Only valid once m_root is set, that is, after start or when a folder was given.
QString DovecotServer::filePath(const QString& relative) const {
    return m_root + QLatin1Char('/') + relative;
}

DovecotServer::~DovecotServer() {
    stop();
}

bool DovecotServer::isInstalled() {
    return !DovecotProgram().isEmpty();
}

void DovecotServer::useTls(const QString& certificate, const QString& key) {
    m_certificate = certificate;
    m_key = key;
}

QString DovecotServer::mailDir(const QString& user) const {
    return filePath(QStringLiteral("mail/") + user);
}

// Without root, chown would fail, and the configuration then runs the mail processes as the
// caller, who already owns the files. A missing nobody or nogroup entry skips the change silently,
// and chown's result is ignored.
void DovecotServer::handOverToMailUser(const QString& path) const {
    // The mail processes run as nobody, which must own the maildirs.
    if (geteuid() != 0)
        return;
    const passwd* nobody = getpwnam("nobody");
    const group* nogroup = getgrnam("nogroup");
    if (!nobody || !nogroup)
        return;
    QByteArray local = QFile::encodeName(path);
    [[maybe_unused]] int r = ::chown(local.constData(), nobody->pw_uid, nogroup->gr_gid);
}

// In the template, %1 is the address, %2 the root folder, %3 the POP3 port and %4 the mail user:
// arg(m_address, d) fills %1 and %2 in one call, and the next two args fill %3 and %4. Failed
// logins get no delay.
void DovecotServer::writeConfiguration() {
    const QString d = m_root;
    QString mailUser = QStringLiteral("uid=nobody gid=nogroup");
    if (geteuid() != 0)
        mailUser = QStringLiteral("uid=%1 gid=%2").arg(getuid()).arg(getgid());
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
                         .arg(m_address, d)
                         .arg(m_port)
                         .arg(mailUser);
    // Replacing text in the template requires "ssl = no\n" and the pop3-login opening to match the
    // template exactly. The pop3s listener is inserted inside that same service block.
    if (!m_certificate.isEmpty()) {
        config.replace(
            QStringLiteral("ssl = no\n"),
            QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(m_certificate, m_key));
        const QString login = QStringLiteral("service pop3-login {\n  chroot =\n");
        config.replace(login, login + QStringLiteral("  inet_listener pop3s {\n    address = %1\n"
                                                     "    port = %2\n    ssl = yes\n  }\n")
                                          .arg(m_address)
                                          .arg(m_tlsPort));
    }
    // The server's login and internal users become the caller's own account name.
    if (geteuid() != 0) {
        config += QStringLiteral("default_login_user = %1\ndefault_internal_user = %1\n")
                      .arg(QString::fromLocal8Bit(getpwuid(getuid())->pw_name));
    }
    WriteFile(filePath(QStringLiteral("dovecot.conf")), config.toUtf8());
    QByteArray users;
    // The password file holds one line per user, e.g. with two users "user1:{PLAIN}secret" and
    // "user2:{PLAIN}secret".
    for (int i = 1; i <= m_users; ++i)
        users += "user" + QByteArray::number(i) + ":{PLAIN}secret\n";
    WriteFile(filePath(QStringLiteral("users")), users);
}

bool DovecotServer::start() {
    // Dovecot's Unix sockets live in this folder, and a socket path may hold only about 100
    // bytes: the test's own temporary folder can be far deeper than that, so use a short one.
    if (m_root.isEmpty()) {
        // mkdtemp-style pattern: the six X are replaced to make a unique folder.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qor-dovecot-XXXXXX"));
        if (!m_dir->isValid())
            return false;
        m_root = m_dir->path();
    } else if (!QDir().mkpath(m_root)) {
        return false;
    }
    // The mail processes (user nobody) must reach the maildirs inside this folder.
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ExeGroup | QFile::ExeOther);
    QDir root(m_root);
    root.mkpath(QStringLiteral("run"));
    root.mkpath(QStringLiteral("mail"));
    // The mail folder, each of new, cur and tmp, and then each user folder are handed to the mail
    // user.
    handOverToMailUser(root.filePath(QStringLiteral("mail")));
    for (int i = 1; i <= m_users; ++i) {
        QString user = QStringLiteral("user%1").arg(i);
        for (const char* sub : {"new", "cur", "tmp"}) {
            root.mkpath(QStringLiteral("mail/%1/%2").arg(user, QLatin1String(sub)));
            handOverToMailUser(mailDir(user) + QLatin1Char('/') + QLatin1String(sub));
        }
        handOverToMailUser(mailDir(user));
    }
    // Written only after m_root is fixed, because the configuration embeds it.
    writeConfiguration();

    QByteArray program = QFile::encodeName(DovecotProgram());
    QByteArray config = QFile::encodeName(filePath(QStringLiteral("dovecot.conf")));
    // The parent pid is taken before fork: if the parent dies before prctl takes effect, no death
    // signal will come, so the child sees a different parent and exits.
    pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server goes when the test goes, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        // -F keeps dovecot in the foreground, so m_pid is the server itself and kill and waitpid
        // reach it. 127 marks an exec that failed.
        execl(program.constData(), program.constData(), "-F", "-c", config.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0)
        return false;

    // Up once it greets; a server that exits has failed (see log()).
    bool exited = false;
    // Each probe first checks whether the child has exited, which ends the polling; otherwise it
    // connects within 200 ms and waits up to 1 s for a line starting with +OK. Polling stops after
    // 15 s.
    const bool greets = QorTest::PollUntil(
        [&] {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                exited = true;
                return true;
            }
            QTcpSocket probe;
            probe.connectToHost(m_address, m_port);
            return probe.waitForConnected(200) && probe.waitForReadyRead(1000) &&
                   probe.readLine().startsWith("+OK");
        },
        15'000);
    // The exited child has already been reaped, so m_pid is cleared and stop will not signal it.
    if (exited)
        m_pid = -1;
    return greets && !exited;
}

// Sends SIGTERM, then polls for up to 10 s; waitpid returns nonzero both when the child is reaped
// and on error. Failing that, it sends SIGKILL and waits until the child is gone.
void DovecotServer::stop() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    if (!QorTest::PollUntil([&] { return waitpid(m_pid, &status, WNOHANG) != 0; }, 10'000)) {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

// Empty when no folder exists yet or the log cannot be read.
QString DovecotServer::log() const {
    if (m_root.isEmpty())
        return {};
    QFile file(filePath(QStringLiteral("dovecot.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A maildir-style unique name built from seconds, a per-server delivery counter and the pid, so
// two deliveries in the same second still differ.
bool DovecotServer::deliver(const QString& user, const QByteArray& message) {
    QString name = QStringLiteral("%1.M%2P%3.qor-test")
                       .arg(QDateTime::currentSecsSinceEpoch())
                       .arg(++m_delivered)
                       .arg(getpid());
    QString path = mailDir(user) + QStringLiteral("/new/") + name;
    if (!WriteFile(path, message))
        return false;
    handOverToMailUser(path);
    return true;
}

// Only the headers are scanned, up to the first empty line. The field name is matched without
// regard to case, but the id keeps its own case; mid(11) skips the 11 characters of "message-id:".
QList<QByteArray> DovecotServer::messageIds(const QString& user) const {
    QList<QByteArray> ids;
    for (const char* sub : {"new", "cur"}) {
        QDir dir(mailDir(user) + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            while (!file.atEnd()) {
                QByteArray line = file.readLine().trimmed();
                if (line.isEmpty())
                    break;
                if (line.toLower().startsWith("message-id:"))
                    ids.append(line.mid(11).trimmed());
            }
        }
    }
    // Sorted, so the result does not depend on the order of directory listings.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The body is filled with whole 62-byte lines while they fit. E.g. headers of H bytes and size
// H+63 give one line and 1 byte left, which inserts a 'z' before the last CR LF. Exactly 2 bytes
// left give an empty line, and a size below H adds nothing, leaving the message longer than asked.
QByteArray MakeTestMessage(const QByteArray& messageId, qint64 size) {
    QByteArray message = "From: Sender <sender@example.org>\r\n"
                         "To: user@example.net\r\n"
                         "Subject: test message " +
                         messageId +
                         "\r\n"
                         "Message-ID: " +
                         messageId +
                         "\r\n"
                         "\r\n";
    const QByteArray line = "The quick brown fox jumps over the lazy dog again and again.\r\n";
    while (message.size() + line.size() <= size)
        message += line;
    qint64 left = size - message.size();
    if (left >= 2)
        message += QByteArray(left - 2, 'z') + "\r\n";
    else if (left == 1)
        message.insert(message.size() - 2, 'z'); // lengthen the last line by one
    return message;
}
