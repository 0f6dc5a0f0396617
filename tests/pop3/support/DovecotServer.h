// A private Dovecot POP3 server for tests: its own configuration, users and maildirs in a
// temporary folder, listening on a loopback address. It runs in the foreground as a child of
// the test and dies with it, so a crashed test leaves no server behind.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

class DovecotServer {
public:
    // Users user1 ... userN, all with the password "secret". The server lives in `folder`
    // (kept short: its Unix socket paths must stay under about 100 bytes), or, when none is
    // given, in a short temporary folder of its own that goes with the object.
    DovecotServer(QString address, int users, QString folder = {});
    ~DovecotServer(); // stops the server

    static bool isInstalled();
    // Starts the server and waits until it greets; false (see log()) when it does not.
    bool start();
    void stop();
    QString log() const;

    QString address() const { return m_address; }
    quint16 port() const { return m_port; }

    // Before start(): serve TLS with this certificate and key (PEM files), through STLS on
    // port() and from the first byte on tlsPort().
    void useTls(const QString& certificate, const QString& key);
    quint16 tlsPort() const { return m_tlsPort; }

    // Writes a message into the user's maildir (lines must end with CR LF).
    bool deliver(const QString& user, const QByteArray& message);
    // The Message-ID values of the messages still in the user's maildir, sorted.
    QList<QByteArray> messageIds(const QString& user) const;

private:
    void writeConfiguration();
    QString filePath(const QString& relative) const;
    QString mailDir(const QString& user) const;
    void handOverToMailUser(const QString& path) const;

    QString m_address;
    quint16 m_port;
    quint16 m_tlsPort;
    QString m_certificate, m_key;
    int m_users;
    QString m_root;
    std::unique_ptr<QTemporaryDir> m_dir;
    pid_t m_pid = -1;
    int m_delivered = 0;
};

// A message of exactly `size` bytes (CR LF counted) with the given Message-ID; the header
// is at most a few hundred bytes and the body is filled with text lines.
QByteArray MakeTestMessage(const QByteArray& messageId, qint64 size);
