// The SMTP client's whole conversation against a server whose every byte is fuzz input, served
// on the loopback interface: banner, HELO, MAIL FROM, one to three RCPT TO, DATA with a message
// of plain or non-ASCII text and maybe an attachment, and QUIT. The first byte picks the
// message; the rest is what the server says, one reply (up to a line that is not a
// continuation) for each command. Whatever it says, every request ends exactly once, in time,
// and the client sends only its own commands and well-formed message lines.
#include "FuzzCheck.h"
#include "ScriptedServer.h"
#include "SmtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using Fuzz::Check;

namespace {

// The server closes its side after its last byte, so no request may wait longer than this.
constexpr qint64 kRequestLimitMs = 5000;

struct Fixture {
    QTemporaryDir dir;
    QString attachment = dir.filePath(QStringLiteral("report.txt"));
    ScriptedServer server;

    Fixture() { Fuzz::WriteFile(attachment, QByteArray(3000, 'a') + "\r\n.\r\nend\r\n"); }
};

QStringList BodyText(bool unicode) {
    QStringList body{QStringLiteral("Hello,"), QStringLiteral(".a line that needs stuffing"),
                     QStringLiteral("."), QString(1500, u'x'), QString()};
    if (unicode)
        body << QStringLiteral("Olá, ação — 日本語 ✓");
    return body;
}

// The server's bytes cut into replies: each ends after a line that is not a continuation ("250-").
QList<QByteArray> Replies(QByteArrayView script) {
    QList<QByteArray> out;
    qsizetype start = 0;
    qsizetype lineStart = 0;
    while (lineStart < script.size()) {
        qsizetype end = script.indexOf('\n', lineStart);
        end = end < 0 ? script.size() : end + 1;
        const QByteArrayView line = script.sliced(lineStart, end - lineStart);
        lineStart = end;
        if (line.size() < 4 || line[3] != '-') {
            out.append(script.sliced(start, end - start).toByteArray());
            start = end;
        }
    }
    if (start < script.size())
        out.append(script.sliced(start).toByteArray());
    return out;
}

// Every command gets a reply; the message lines after DATA do not, its end mark does.
ScriptedServer::Answers SmtpAnswers() {
    return [inMessage = false, previous = QByteArray()](QByteArrayView line) mutable {
        if (!inMessage && previous == "DATA" && line.startsWith("From: "))
            inMessage = true;
        previous = line.toByteArray();
        if (!inMessage)
            return true;
        inMessage = line != ".";
        return !inMessage;
    };
}

bool IsCommand(QByteArrayView line) {
    static const char* const commands[] = {"HELO ", "MAIL FROM:<", "RCPT TO:<",
                                           "DATA",  "QUIT",        "RSET"};
    for (const char* command : commands)
        if (line.startsWith(command))
            return true;
    return false;
}

// The client's bytes are CR LF lines of at most 998 characters: commands, and after a DATA that
// the message follows, the message up to its end mark.
void CheckSent(const QByteArray& sent) {
    bool inMessage = false;
    QByteArrayView previous;
    qsizetype start = 0;
    while (start < sent.size()) {
        const qsizetype end = sent.indexOf("\r\n", start);
        Check(end >= 0);
        const QByteArrayView line = QByteArrayView(sent).sliced(start, end - start);
        Check(line.size() <= 998 && !line.contains('\r') && !line.contains('\n'));
        if (!inMessage && previous == "DATA" && line.startsWith("From: "))
            inMessage = true;
        if (inMessage)
            inMessage = line != ".";
        else
            Check(IsCommand(line));
        previous = line;
        start = end + 2;
    }
}

// Runs one request; returns its result, or nothing when it did not start.
std::optional<int> Run(TSmtpClient& client, std::vector<int>& ends,
                       void (TCustomSmtpClient::*start)()) {
    const size_t before = ends.size();
    try {
        (client.*start)();
    } catch (const SmtpException&) {
        return std::nullopt;
    }
    Check(ends.size() == before); // a request never ends inside its call
    QElapsedTimer timer;
    timer.start();
    while (ends.size() == before) {
        Check(timer.elapsed() < kRequestLimitMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QCoreApplication::processEvents(); // a second end would come now
    Check(ends.size() == before + 1);
    return ends.back();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static Fixture fixture;
    const std::uint8_t choice = data[0];
    fixture.server.serve(
        Replies(QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))),
        SmtpAnswers());
    {
        TSmtpClient client;
        std::vector<int> ends;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = QString::number(fixture.server.port());
        client.SignOn = QStringLiteral("qor.test");
        client.FromName = QStringLiteral("me@qor.test");
        for (int i = 0; i <= choice % 3; ++i)
            client.RcptName << QStringLiteral("r%1@peer.test").arg(i);
        client.HdrFrom = QStringLiteral("Qor <me@qor.test>");
        client.HdrTo = client.RcptName.join(u',');
        client.HdrSubject = (choice & 4) ? QStringLiteral("Relatório de ação") : "Report";
        if (choice & 8)
            client.SetEmailFiles({fixture.attachment});
        const QStringList body = BodyText(choice & 16);
        client.OnGetData = [&body](TCustomSmtpClient*, int lineNum, QString& line, bool& more) {
            more = lineNum <= body.size();
            if (more)
                line = body[lineNum - 1];
        };
        client.OnRequestDone = [&ends](TCustomSmtpClient*, TSmtpRequest, int error) {
            ends.push_back(error);
        };
        if (Run(client, ends, &TSmtpClient::OpenSession) == 0 &&
            Run(client, ends, &TSmtpClient::MailMessage) == 0)
            Run(client, ends, &TSmtpClient::Quit);
    }
    QCoreApplication::processEvents();
    CheckSent(fixture.server.finish());
    return 0;
}
