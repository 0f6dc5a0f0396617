// A private Dovecot POP3 server in a folder the caller gives (kept short: Dovecot's Unix socket
// paths must stay under about 100 bytes). It runs in the foreground as a child of the benchmark
// and gets SIGTERM when the benchmark dies, so a crash leaves no server behind.
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

class BenchDovecot {
public:
    // Users user1 ... userN, all with the password "secret".
    BenchDovecot(QString folder, QString address, int users);
    ~BenchDovecot(); // stops the server

    // Starts the server and waits until it greets; false with the reason when it does not.
    bool start(QString* error);
    void stop();

    quint16 port() const { return m_port; }
    // Writes message `number` into the user's maildir (lines must end in CR LF).
    bool deliver(const QString& user, int number, const QByteArray& message);

private:
    QString mailDir(const QString& user) const;
    bool writeConfiguration();
    void handOverToMailUser(const QString& path) const;

    QString m_folder;
    QString m_address;
    int m_users;
    quint16 m_port;
    pid_t m_pid = -1;
};
