// Classifies every message file of a folder as a check would and prints one JSON object per
// message, then a closing line with the count and the throughput. As in a check, the messages
// are read on the reading threads, classified on this one and their attachments written on the
// writer's thread; --one-thread does all of it here, one message after the other.
//
//   classify_tool [--conf CONF_DIR] [--account ADDRESS] [--attachs DIR] [--one-thread]
//                 MESSAGE_DIR
#include "AttachmentWriter.h"
#include "Classifier.h"
#include "ConfFolder.h"
#include "MainState.h"
#include "MessageParseQueue.h"
#include "Reasons.h"
#include "StoredWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Messages larger than this are read by header only, as a check does.
constexpr qint64 kWholeMessageLimit = 50000;

void AppendJsonString(std::string& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    // Runs that need no escape go out whole.
    qsizetype run = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto u = static_cast<unsigned char>(utf8[i]);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(utf8.constData() + run, size_t(i - run));
        run = i + 1;
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        }
    }
    out.append(utf8.constData() + run, size_t(utf8.size() - run));
    out += '"';
}

// The whole file into `out` (its buffer reused from file to file); false when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& out) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    out.resize(ok ? qsizetype(info.st_size) : 0);
    qsizetype done = 0;
    while (ok && done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    out.truncate(done);
    return ok;
}

// The files under `dir`, hidden ones and those in hidden folders left out. The folder entries'
// types say which are files (only a link costs a call, to ask what it points at): a check lists
// no folder, so the listing should cost next to nothing beside the messages.
QStringList MessageFiles(const QString& dir) {
    namespace fs = std::filesystem;
    QStringList files;
    std::error_code error;
    fs::recursive_directory_iterator it(QFile::encodeName(dir).toStdString(), error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code kindError; // a dangling link is skipped, not the end of the listing
        const std::string name = it->path().filename().string();
        if (name.starts_with('.')) {
            if (it->is_directory(kindError))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(kindError))
            files.append(QFile::decodeName(QByteArray::fromStdString(it->path().string())));
    }
    return files;
}

int Usage() {
    std::fputs("usage: classify [--conf CONF_DIR] [--account ADDRESS] [--attachs DIR] "
               "[--one-thread] DIR\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString confDir, account = QStringLiteral("me@localhost"), attachsDir, messageDir;
    bool oneThread = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == u"--one-thread") {
            oneThread = true;
        } else if ((a == u"--conf" || a == u"--account" || a == u"--attachs") &&
                   i + 1 < args.size()) {
            (a == u"--conf" ? confDir : a == u"--account" ? account : attachsDir) = args.at(++i);
        } else if (a.startsWith(u'-') || !messageDir.isEmpty()) {
            return Usage();
        } else {
            messageDir = a;
        }
    }
    if (messageDir.isEmpty())
        return Usage();

    MainState state;
    QString error;
    if (!LoadConfFolder(state, confDir, &error)) {
        std::fprintf(stderr, "classify: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir scratch;
    if (attachsDir.isEmpty())
        attachsDir = scratch.path() + QStringLiteral("/Attachs");
    Classifier classifier(state, attachsDir);
    state.resetForCheck();

    QStringList files = MessageFiles(messageDir);
    files.sort();

    const InboxAccount inboxAccount{QStringLiteral("bench"),
                                    QStringLiteral("user"),
                                    QString(),
                                    QStringLiteral("localhost"),
                                    account,
                                    QString::fromUtf16(StoredWord::WebMailNo)};
    const QDir base(QDir(messageDir).absolutePath());
    std::string out;
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    const QString prefix = messageDir.endsWith(u'/') ? messageDir : messageDir + u'/';
    // What a check shows of a message, one line each.
    const auto report = [&](const QString& path, int row, int reasonStart) {
        out.clear();
        out += "{\"file\": ";
        AppendJsonString(out, path.startsWith(prefix)
                                  ? path.sliced(prefix.size())
                                  : base.relativeFilePath(QFileInfo(path).absoluteFilePath()));
        out += ", \"marked\": ";
        out += state.Adv.Cells(MessageRow::Tick, row) == StoredWord::Ticked ? "true" : "false";
        out += ", \"sender\": ";
        AppendJsonString(out, state.Adv.Cells(MessageRow::Sender, row));
        out += ", \"subject\": ";
        AppendJsonString(out, state.Adv.Cells(MessageRow::Subject, row));
        out += ", \"reasons\": [";
        const ExtGridData& reasons = state.AdvMotivos;
        for (int r = reasonStart; r < reasons.RowCount() - 1; ++r) {
            if (r > reasonStart)
                out += ", ";
            out += "{\"filter\": ";
            AppendJsonString(out, reasons.Cells(ReasonRow::Filter, r));
            out += ", \"text\": ";
            AppendJsonString(out, reasons.Cells(ReasonRow::Text, r));
            out += ", \"image\": ";
            out += reasons.Cells(ReasonRow::Image, r).toStdString();
            out += '}';
        }
        out += "]}\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    };
    if (oneThread) {
        QByteArray raw;
        for (const QString& path : files) {
            if (!ReadWholeFile(path, raw))
                continue;
            bytes += raw.size();
            const bool whole = raw.size() <= kWholeMessageLimit;
            const int reasonStart = state.AdvMotivos.RowCount() - 1;
            const int row = AddMessageToInbox(
                state, classifier, whole ? QByteArrayView(raw) : HeaderPartOf(raw), raw.size(),
                state.Adv.RowCount() - 1, inboxAccount, whole);
            report(path, row, reasonStart);
        }
    } else {
        MessageParseQueue reading;
        AttachmentWriter writer(attachsDir);
        classifier.WriteElsewhere = [&](int index, std::vector<AttachmentWriter::File> written) {
            writer.write(index, std::move(written), [&](int i, const QStringList& names) {
                classifier.noteAttachmentsNotSaved(i, names);
            });
        };
        const std::shared_ptr<const UserRuleSet> rules = classifier.ruleSnapshot();
        for (const QString& path : files) {
            QByteArray raw; // each message's own: the reading threads hold it
            if (!ReadWholeFile(path, raw))
                continue;
            bytes += raw.size();
            const qint64 size = raw.size();
            const bool whole = size <= kWholeMessageLimit;
            reading.parse(
                whole ? raw : HeaderPartOf(raw).toByteArray(),
                [rules, whole](const MailMessage& message) {
                    return ReadAhead(message, whole, rules);
                },
                [&, path, size, whole](const MailMessage& message, const MessageReadAhead& ahead) {
                    const int reasonStart = state.AdvMotivos.RowCount() - 1;
                    const int row =
                        AddMessageToInbox(state, classifier, message, size,
                                          state.Adv.RowCount() - 1, inboxAccount, whole, &ahead);
                    report(path, row, reasonStart);
                });
        }
        reading.after([&] { writer.after([&] { app.quit(); }); });
        app.exec();
        classifier.WriteElsewhere = nullptr;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("{\"count\": %lld, \"marked\": %d, \"bytes\": %lld, \"seconds\": %.3f, "
                "\"messages_per_second\": %.1f}\n",
                static_cast<long long>(files.size()), state.MarkedCount,
                static_cast<long long>(bytes), seconds,
                seconds > 0 ? double(files.size()) / seconds : 0.0);
    return 0;
}
