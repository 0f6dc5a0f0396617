// One FTP transfer with libcurl, run on a thread of its own so that the window stays
// responsive: it reports progress, can be cancelled, and ends with one finished() on the
// thread that started it. Active mode ("PORT -"), TLS when the server offers it. A download
// goes to a temporary file beside its target and replaces the target only when complete, so a
// broken transfer leaves the old file intact. The server may be hostile: a download is bounded
// in size, must arrive whole (when the server announces a size, exactly that many bytes), every
// transfer must keep a slowest pace and end within an overall time, the server's confirmation of
// a transfer whose data has moved whole is awaited for one pace window, and a peer whose replies
// do not have the form of FTP replies is given up at once.
#pragma once

#include "FtpFailure.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

class QThread;
struct FtpJob;

// Where the list exchange and the virus update talk to: section "FTP" of "Conf/Sistema.ini".
struct FtpSettings {
    QString host;
    int port = 21;
    QString user;
    QString password;
    QString uploadFolder;      // relative to the login folder
    QString generalListFolder; // relative to the login folder
    QString generalListFile;
    QString virusFolder; // absolute
    QString virusFile;   // absolute path of the file

    // The keys of the section and their defaults (the host is a reserved name that never
    // resolves, so nothing leaves until the user names a server).
    static FtpSettings read(const QString& iniPath);
};

// How slow and how long a transfer may be. The pace is the POP3 session's: at least
// minBytesPerSecond on average over any paceWindow from the start (so a file smaller than one
// window's worth must be whole within one window); once the data has moved whole, the server
// has one paceWindow to confirm the transfer.
struct FtpLimits {
    qint64 minBytesPerSecond = 1024;
    std::chrono::milliseconds paceWindow{60'000};
    std::chrono::milliseconds overall{30 * 60'000};
};

class FtpTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxDownloadBytes = 10 << 20;

    enum class Outcome { Done, ConnectionFailed, TransferFailed, TooLarge, Cancelled };

    explicit FtpTransfer(QObject* parent = nullptr);
    ~FtpTransfer() override;

    // remotePath: relative to the login folder, or absolute ("/..."). The local file is replaced
    // only when the whole file arrived.
    void download(const FtpSettings& settings, const QString& remotePath, const QString& localPath);
    // Sends localPath as remoteFolder + "/" + remoteName.
    void upload(const FtpSettings& settings, const QString& localPath, const QString& remoteFolder,
                const QString& remoteName);
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }
    // For the transfers started after the call (tests shorten them).
    void setLimits(const FtpLimits& limits) { m_limits = limits; }

    // The URL of a remote path: an absolute path starts with "%2F" so that the server takes it
    // from the root rather than from the login folder.
    static QString urlOf(const FtpSettings& settings, const QString& remotePath);

Q_SIGNALS:
    // The server accepted the log-in and the transfer begins.
    void connected();
    void progress(qint64 done, qint64 total);
    // failure.cause is None for Done and Cancelled.
    void finished(FtpTransfer::Outcome outcome, const FtpFailure& failure);

private:
    void run(std::shared_ptr<FtpJob> job);
    void reportEnd(FtpTransfer::Outcome outcome, const FtpFailure& failure);

    QThread* m_thread = nullptr;
    std::shared_ptr<FtpJob> m_job;
    FtpLimits m_limits;
};
