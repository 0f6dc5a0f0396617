// A real FTP server (pyftpdlib) on a loopback address, started for one test with the update
// server's account and folder layout under a folder of its own.
#pragma once

#include "Peers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

class FtpPeer {
public:
    // 127.0.0.63 is this folder's; no other test uses it.
    static constexpr char kAddress[] = "127.0.0.63";
    static constexpr quint16 kPort = 2121;
    static constexpr char kUser[] = "quindarelo";
    static constexpr char kPassword[] = "talvex4082";

    // bytesPerSecond > 0 throttles the data connections; a certificate and its key (PEM files)
    // make the server offer TLS; announcedSize >= 0 is what it answers to every SIZE; without
    // confirmsTransfers it never sends the reply that confirms a finished transfer.
    explicit FtpPeer(int bytesPerSecond = 0, const QString& certificate = {},
                     const QString& key = {}, qint64 announcedSize = -1,
                     bool confirmsTransfers = true) {
        for (const char* folder : {"web/anti-spam/listasenviadas", "web/anti-spam/listanegrageral",
                                   "quindarelo/web/anti-spam/listaassunto"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        QStringList args{qEnvironmentVariable("QOR_SOURCE_DIR") + "/tests/ftp/ftp_server.py",
                         kAddress,
                         QString::number(kPort),
                         kUser,
                         kPassword,
                         m_home.path()};
        args << QString::number(bytesPerSecond);
        if (!certificate.isEmpty())
            args << certificate << key;
        if (announcedSize >= 0)
            args << QStringLiteral("--announce-size") << QString::number(announcedSize);
        if (!confirmsTransfers)
            args << QStringLiteral("--no-final-reply");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The interpreter that Debian's python3-pyftpdlib is installed for.
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        m_ready = m_process.waitForStarted() && m_process.waitForReadyRead(10000) &&
                  m_process.readLine().startsWith("ready");
    }
    ~FtpPeer() { stop(); }

    // Why a test cannot go on when ready() is false.
    static constexpr char kNotStarted[] = "the FTP server did not start (python3-pyftpdlib)";
    bool ready() const { return m_ready; }
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString path(const QString& relative) const { return m_home.path() + u'/' + relative; }
    void write(const QString& relative, const QByteArray& bytes) const {
        QFile file(path(relative));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The section that points the program at this server.
    static QByteArray settings() {
        return QByteArray("[FTP]\r\nServidor=") + kAddress +
               "\r\nPorta=" + QByteArray::number(kPort) + "\r\n";
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    bool m_ready = false;
};

// A peer on the same address and port that does not speak FTP (tests/ftp/hostile_ftp_server.py):
// mode is what it sends in place of a greeting ("flood", "long-line", "code-000", "code-2200").
class HostileFtpPeer {
public:
    explicit HostileFtpPeer(const QString& mode) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("QOR_SOURCE_DIR") + "/tests/ftp/hostile_ftp_server.py",
             FtpPeer::kAddress, QString::number(FtpPeer::kPort), mode});
        m_ready = m_process.waitForStarted() && m_process.waitForReadyRead(10000) &&
                  m_process.readLine().startsWith("ready");
    }
    ~HostileFtpPeer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};
