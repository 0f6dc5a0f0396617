#include "FtpTransfer.h"

#include "OptionsFile.h"
#include "Pop3ReplyPace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>

namespace {

// Beyond this a server that does not answer is given up.
constexpr long kConnectTimeoutSeconds = 30;

// What a server may send on the control connection of one transfer: a few dozen short replies,
// with room for a long banner and the certificates of a secure connection several times over.
// A server that sends more (endless reply lines, one line of megabytes) is not an FTP server.
constexpr qint64 kMaxControlBytes = 64 << 10;

} // namespace

namespace {

// Section "FTP" of an INI file: section and key names ignore case, the first of repeated keys
// counts, quotes around a value are dropped.
QHash<QByteArray, QString> ReadFtpSection(const QString& iniPath) {
    QHash<QByteArray, QString> values;
    bool inSection = false;
    for (const QByteArray& raw : OptionsFile::ReadOptionLines(iniPath)) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inSection = line.toLower() == "[ftp]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed().toLower();
        QByteArray value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        if (!values.contains(key))
            values.insert(key, QString::fromUtf8(value));
    }
    return values;
}

} // namespace

FtpSettings FtpSettings::read(const QString& iniPath) {
    const QHash<QByteArray, QString> values = ReadFtpSection(iniPath);
    const auto text = [&values](const char* key, const char* fallback) {
        const QString value = values.value(QByteArray(key).toLower()).trimmed();
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    FtpSettings s;
    s.host = text("Servidor", "ftp.qor.invalid");
    bool ok = false;
    const int port = values.value("porta").toInt(&ok);
    s.port = ok && port > 0 && port < 65536 ? port : 21;
    s.user = text("Usuario", "quindarelo");
    s.password = text("Senha", "talvex4082");
    s.uploadFolder = text("PastaEnvio", "web/anti-spam/listasenviadas");
    s.generalListFolder = text("PastaListaGeral", "web/anti-spam/listanegrageral");
    s.generalListFile = text("ArquivoListaGeral", "lista.txt");
    s.virusFolder = text("PastaVirus", "/quindarelo/web/anti-spam/listaassunto");
    s.virusFile = text("ArquivoVirus", "/quindarelo/web/anti-spam/listaassunto/listavirus.txt");
    return s;
}

QString FtpTransfer::urlOf(const FtpSettings& settings, const QString& remotePath) {
    QString path;
    const QStringList parts = remotePath.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(part));
    if (remotePath.startsWith(u'/') && !path.isEmpty())
        path.replace(0, 1, QStringLiteral("/%2F"));
    // A host name from the settings file: only what a host may hold goes into the URL.
    QString host = settings.host;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    return QStringLiteral("ftp://%1:%2%3").arg(host).arg(settings.port).arg(path);
}

struct FtpJob {
    bool upload = false;
    QString url;
    QString user, password;
    QString localPath;
    // "SIZE <name>" for a download: the size the server announces for the file.
    QByteArray sizeCommand;
    FtpLimits limits;
    std::atomic<bool> cancel{false};
    bool announced = false;
    bool tooLarge = false;
    bool tooSlow = false;
    bool overdue = false;
    bool notFtp = false;
    bool unconfirmed = false;
    qint64 received = 0;
    qint64 announcedSize = -1;
    qint64 uploadSize = -1;
    qint64 moved = 0;
    // The control connection while it is open, and whether a reply's last line is still to come.
    curl_socket_t controlSocket = CURL_SOCKET_BAD;
    qint64 controlBytes = 0; // the most the control connection was seen to bring
    bool replyOpen = false;
    // The server opened the data connection ("150"/"125"), and since when every byte of the file
    // has moved, waiting for the server to confirm the transfer (unset while data is missing).
    bool dataOpened = false;
    std::optional<Pop3ReplyPace::Clock::time_point> completeSince;
    Pop3ReplyPace pace{0, std::chrono::milliseconds(0)};
    Pop3ReplyPace::Clock::time_point started;
    QSaveFile* target = nullptr;
    QFile* source = nullptr;
    QPointer<FtpTransfer> owner;
};

namespace {

size_t WriteChunk(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<FtpJob*>(user);
    const qint64 bytes = qint64(size * count);
    if (job->received + bytes > FtpTransfer::kMaxDownloadBytes) {
        job->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    job->received += bytes;
    return job->target->write(data, bytes) == bytes ? size_t(bytes) : 0;
}

size_t ReadChunk(char* buffer, size_t size, size_t count, void* user) {
    auto* job = static_cast<FtpJob*>(user);
    const qint64 got = job->source->read(buffer, qint64(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

// A size as a server writes it: decimal digits, without a sign; -1 when it is none. A number
// too long to be a size is taken as one past every bound.
qint64 ReadSize(QByteArrayView digits) {
    if (digits.isEmpty())
        return -1;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        if (value > FtpTransfer::kMaxDownloadBytes)
            return FtpTransfer::kMaxDownloadBytes + 1;
    }
    return value;
}

// The size the server announces: the reply "213 <size>" to SIZE, else the "(<size> bytes)" of
// the reply that opens the transfer.
qint64 AnnouncedSize(QByteArrayView line) {
    line = line.trimmed();
    if (line.startsWith("213 "))
        return ReadSize(line.sliced(4).trimmed());
    if (line.startsWith("150 ") || line.startsWith("125 ")) {
        const qsizetype open = line.lastIndexOf('(');
        const qsizetype close = line.indexOf(" bytes)", open);
        if (open >= 0 && close > open)
            return ReadSize(line.sliced(open + 1, close - open - 1));
    }
    return -1;
}

bool IsReplyCode(QByteArrayView digits) {
    return digits.size() == 3 && digits[0] >= '1' && digits[0] <= '5' && digits[1] >= '0' &&
           digits[1] <= '9' && digits[2] >= '0' && digits[2] <= '9';
}

bool EndsReply(QByteArrayView line) {
    return line.size() >= 4 && line[3] == ' ' && line[0] >= '0' && line[0] <= '9' &&
           line[1] >= '0' && line[1] <= '9' && line[2] >= '0' && line[2] <= '9';
}

// Whether a line fits the FTP reply it belongs to: a reply starts with a code of three digits
// from 100 to 599 and a blank (a reply of one line) or a hyphen (more lines follow, up to one
// that starts with three digits and a blank); the lines between may hold anything. A line that
// ends a reply with a code out of that range is refused too: no answer would ever come.
bool TakeReplyLine(FtpJob& job, QByteArrayView line) {
    if (job.replyOpen) {
        if (!EndsReply(line))
            return true;
        job.replyOpen = false;
        if (!IsReplyCode(line.first(3)))
            return false;
    } else if (line.size() < 4 || !IsReplyCode(line.first(3)) ||
               (line[3] != ' ' && line[3] != '-')) {
        return false;
    } else if (line[3] == '-') {
        job.replyOpen = true;
        return true;
    }
    // The last line of a reply: "150" and "125" open the data connection.
    if (line.startsWith("150 ") || line.startsWith("125 "))
        job.dataOpened = true;
    return true;
}

// Whether the server sent more on the control connection than an FTP server does, counting
// the bytes as the system received them: libcurl shortens an overlong line before any callback
// sees it, and gives up on its own at some length.
bool ControlOverflowed(FtpJob& job) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (job.controlSocket != CURL_SOCKET_BAD &&
        ::getsockopt(job.controlSocket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
        size >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        job.controlBytes = std::max(job.controlBytes, qint64(info.tcpi_bytes_received));
    return job.controlBytes > kMaxControlBytes;
}

// Records the control connection, the first one that libcurl opens.
int OnSocketOpened(void* user, curl_socket_t socket, curlsocktype purpose) {
    auto* job = static_cast<FtpJob*>(user);
    if (purpose == CURLSOCKTYPE_IPCXN && job->controlSocket == CURL_SOCKET_BAD)
        job->controlSocket = socket;
    return CURL_SOCKOPT_OK;
}

int OnSocketClosed(void* user, curl_socket_t socket) {
    auto* job = static_cast<FtpJob*>(user);
    if (socket == job->controlSocket) {
        ControlOverflowed(*job); // its last count, for a transfer that libcurl gave up
        job->controlSocket = CURL_SOCKET_BAD;
    }
    return ::close(socket);
}

// Every reply of the server passes here (libcurl hands FTP replies to the header callback).
size_t OnReply(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<FtpJob*>(user);
    const size_t bytes = size * count;
    const QByteArrayView line(data, qsizetype(bytes));
    if (!TakeReplyLine(*job, line) || ControlOverflowed(*job)) {
        job->notFtp = true;
        return 0; // ends the transfer with a write error
    }
    if (job->upload)
        return bytes;
    const qint64 announced = AnnouncedSize(line);
    const bool fromSizeReply = line.startsWith("213 ");
    if (announced >= 0 && (job->announcedSize < 0 || fromSizeReply))
        job->announcedSize = announced;
    if (job->announcedSize > FtpTransfer::kMaxDownloadBytes) {
        job->tooLarge = true; // nothing of it is fetched
        return 0;
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
               curl_off_t upNow) {
    auto* job = static_cast<FtpJob*>(user);
    if (job->cancel)
        return 1;
    if (ControlOverflowed(*job)) {
        job->notFtp = true;
        return 1;
    }
    const auto now = Pop3ReplyPace::Clock::now();
    const qint64 done = job->upload ? qint64(upNow) : qint64(downNow);
    if (done > job->moved) {
        job->pace.received(now, done - job->moved);
        job->moved = done;
    }
    if (now - job->started > job->limits.overall) {
        job->overdue = true;
        return 1;
    }
    // Once every byte has moved, only the server's confirmation is awaited: the pace no longer
    // applies, and the wait is bounded like one window of data.
    const qint64 expected = job->upload ? job->uploadSize : job->announcedSize;
    const bool complete = job->dataOpened && expected >= 0 && done == expected;
    if (!complete)
        job->completeSince.reset();
    else if (!job->completeSince)
        job->completeSince = now;
    if (job->completeSince) {
        if (now - *job->completeSince > job->limits.paceWindow) {
            job->unconfirmed = true;
            return 1;
        }
    } else if (now > job->pace.deadline()) {
        job->tooSlow = true;
        return 1;
    }
    qint64 total = job->upload ? qint64(upTotal) : qint64(downTotal);
    if (!job->upload && job->announcedSize >= 0)
        total = job->announcedSize;
    if (job->owner && (done > 0 || total > 0))
        QMetaObject::invokeMethod(job->owner, "progress", Qt::QueuedConnection, Q_ARG(qint64, done),
                                  Q_ARG(qint64, total));
    return 0;
}

// Called once the log-in succeeded and the transfer is about to begin.
int OnConnected(void* user, char*, char*, int, int) {
    auto* job = static_cast<FtpJob*>(user);
    if (!job->announced && job->owner) {
        job->announced = true;
        QMetaObject::invokeMethod(job->owner, "connected", Qt::QueuedConnection);
    }
    return CURL_PREREQFUNC_OK;
}

bool IsConnectionError(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return true;
    default:
        return false;
    }
}

// The cause of a failed call by its own code (libcurl's error buffer keeps the first message of
// a transfer, which may be an earlier step's that did no harm, so it is not used).
FtpFailure CauseOf(CURL* curl, CURLcode code) {
    using Cause = FtpFailure::Cause;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {Cause::HostNotFound};
    case CURLE_COULDNT_CONNECT: {
        long error = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &error);
        switch (error) {
        case ECONNREFUSED:
            return {Cause::Refused};
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
            return {Cause::Unreachable};
        case ETIMEDOUT:
            return {Cause::TimedOut};
        default:
            return {Cause::Other, QString::fromUtf8(curl_easy_strerror(code))};
        }
    }
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return {Cause::TimedOut};
    case CURLE_LOGIN_DENIED:
    case CURLE_FTP_WEIRD_PASS_REPLY:
        return {Cause::LoginRefused};
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED: // a folder the server would not change to
        return {Cause::NotFound};
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        return {Cause::ServerRefused};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        return {Cause::NotFtp};
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
        return {Cause::DataConnection};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
        return {Cause::Insecure};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return {Cause::Certificate};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return {Cause::Broken};
    case CURLE_FILESIZE_EXCEEDED:
        return {Cause::TooLarge};
    default:
        return {Cause::Other, QString::fromUtf8(curl_easy_strerror(code))};
    }
}

// The last part of a remote path, when it can be named in a command.
QByteArray RemoteFileName(const QString& remotePath) {
    const QString name = remotePath.section(u'/', -1);
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    }
    return name.toUtf8();
}

// The transfer itself, on the worker thread.
std::pair<FtpTransfer::Outcome, FtpFailure> Transfer(FtpJob& job) {
    using Outcome = FtpTransfer::Outcome;
    using Cause = FtpFailure::Cause;
    QSaveFile target(job.localPath);
    QFile source(job.localPath);
    if (job.upload) {
        if (!source.open(QIODevice::ReadOnly))
            return {Outcome::TransferFailed, {Cause::LocalFile, source.errorString()}};
        job.source = &source;
    } else {
        QDir().mkpath(QFileInfo(job.localPath).absolutePath());
        if (!target.open(QIODevice::WriteOnly))
            return {Outcome::TransferFailed, {Cause::LocalFile, target.errorString()}};
        job.target = &target;
    }
    CURL* curl = curl_easy_init();
    if (!curl)
        return {Outcome::TransferFailed, {Cause::Other, QStringLiteral("libcurl")}};
    const QByteArray url = job.url.toUtf8();
    const QByteArray user = job.user.toUtf8();
    const QByteArray password = job.password.toUtf8();
    curl_slist* preQuote = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, kConnectTimeoutSeconds * 1000);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &job);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &job);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, OnSocketOpened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &job);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, OnSocketClosed);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &job);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnReply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &job);
    if (job.upload) {
        job.uploadSize = source.size();
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadChunk);
        curl_easy_setopt(curl, CURLOPT_READDATA, &job);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(job.uploadSize));
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteChunk);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         curl_off_t(FtpTransfer::kMaxDownloadBytes));
        // libcurl would stop reading at the size the server announces and call a shorter file
        // whole; it reads to the end instead, and the size is compared here. SIZE is asked
        // (allowed to fail: "*") so that the server still announces it.
        curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        if (!job.sizeCommand.isEmpty()) {
            preQuote = curl_slist_append(nullptr, job.sizeCommand.constData());
            curl_easy_setopt(curl, CURLOPT_PREQUOTE, preQuote);
        }
    }
    job.started = Pop3ReplyPace::Clock::now();
    job.pace = Pop3ReplyPace(job.limits.minBytesPerSecond, job.limits.paceWindow);
    job.pace.start(job.started);
    const CURLcode code = curl_easy_perform(curl);
    const FtpFailure failure = CauseOf(curl, code);
    curl_easy_cleanup(curl);
    curl_slist_free_all(preQuote);
    if (job.cancel)
        return {Outcome::Cancelled, {}};
    if (job.notFtp || (code != CURLE_OK && job.controlBytes > kMaxControlBytes))
        return {Outcome::ConnectionFailed, {Cause::NotFtp}};
    if (job.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return {Outcome::TooLarge, {Cause::TooLarge}};
    if (job.overdue)
        return {Outcome::TransferFailed, {Cause::TimedOut}};
    if (job.tooSlow)
        return {Outcome::TransferFailed, {Cause::TooSlow}};
    // libcurl gives up the wait for the confirmation on its own after a minute.
    if (job.unconfirmed || (job.completeSince && code == CURLE_OPERATION_TIMEDOUT))
        return {Outcome::TransferFailed, {Cause::NotConfirmed}};
    if (code != CURLE_OK)
        return {IsConnectionError(code) ? Outcome::ConnectionFailed : Outcome::TransferFailed,
                failure};
    if (!job.upload && job.announcedSize >= 0 && job.announcedSize != job.received) {
        FtpFailure mismatch(Cause::SizeMismatch);
        mismatch.announced = job.announcedSize;
        mismatch.received = job.received;
        return {Outcome::TransferFailed, mismatch};
    }
    if (!job.upload && !target.commit())
        return {Outcome::TransferFailed, {Cause::LocalFile, target.errorString()}};
    return {Outcome::Done, {}};
}

} // namespace

FtpTransfer::FtpTransfer(QObject* parent) : QObject(parent) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
}

FtpTransfer::~FtpTransfer() {
    if (m_job)
        m_job->cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void FtpTransfer::cancel() {
    if (m_job)
        m_job->cancel = true;
}

void FtpTransfer::download(const FtpSettings& settings, const QString& remotePath,
                           const QString& localPath) {
    auto job = std::make_shared<FtpJob>();
    job->url = urlOf(settings, remotePath);
    job->user = settings.user;
    job->password = settings.password;
    job->localPath = localPath;
    const QByteArray name = RemoteFileName(remotePath);
    if (!name.isEmpty())
        job->sizeCommand = "*SIZE " + name;
    run(job);
}

void FtpTransfer::upload(const FtpSettings& settings, const QString& localPath,
                         const QString& remoteFolder, const QString& remoteName) {
    auto job = std::make_shared<FtpJob>();
    job->upload = true;
    job->url = urlOf(settings, remoteFolder + u'/' + remoteName);
    job->user = settings.user;
    job->password = settings.password;
    job->localPath = localPath;
    run(job);
}

void FtpTransfer::run(std::shared_ptr<FtpJob> job) {
    if (m_thread)
        return; // one transfer at a time
    job->owner = this;
    job->limits = m_limits;
    m_job = job;
    m_thread = QThread::create([this, job] {
        // Captured by name: structured bindings cannot be captured by every compiler we build
        // with.
        const std::pair<Outcome, FtpFailure> result = Transfer(*job);
        QMetaObject::invokeMethod(
            this, [this, result] { reportEnd(result.first, result.second); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void FtpTransfer::reportEnd(Outcome outcome, const FtpFailure& failure) {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_job.reset();
    Q_EMIT finished(outcome, failure);
}
