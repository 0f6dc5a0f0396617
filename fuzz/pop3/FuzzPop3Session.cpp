// A whole POP3 session against a server whose every byte is fuzz input, sent at once on the
// loopback interface: greeting, login, STAT, LIST and UIDL, TOP and RETR with their dot-unstuffing
// and byte budgets, DELE and QUIT. The first byte picks the client's steps, the second its size
// cap; the rest is what the server says. Whatever the server says, the session keeps its
// bounds and sends only its own commands.
#include "FuzzCheck.h"
#include "Pop3Replies.h"
#include "Pop3Session.h"
#include "ScriptedServer.h"

#include <cstddef>
#include <cstdint>

using Fuzz::Check;

namespace {

bool DropsConnection(Pop3Error error) {
    return error == Pop3Error::Timeout || error == Pop3Error::ConnectionLost ||
           error == Pop3Error::Protocol || error == Pop3Error::Cancelled;
}

void CheckStep(const Pop3Session& session, const Pop3Status& status) {
    if (DropsConnection(status.error))
        Check(!session.isConnected());
    for (const QChar c : status.serverText)
        Check(c.unicode() >= 0x20);
}

void CheckListing(const QList<Pop3MessageInfo>& messages) {
    int previous = 0;
    for (const Pop3MessageInfo& m : messages) {
        Check(m.number > previous && m.number <= Pop3Replies::MaxMessages);
        Check(m.size >= 0 && m.uidl.size() <= Pop3Replies::MaxUidlLength);
        previous = m.number;
    }
}

// Every line the client sent is one of its commands, ended by CR LF: nothing the server said
// found its way into a command. After STLS the client may start its TLS handshake, whose bytes
// are no command lines, so the check ends there.
void CheckCommands(const QByteArray& sent) {
    static const char* const commands[] = {"CAPA", "STLS", "USER u", "PASS p", "STAT", "LIST",
                                           "UIDL", "TOP ", "RETR ",  "DELE ",  "QUIT"};
    qsizetype start = 0;
    while (start < sent.size()) {
        const qsizetype end = sent.indexOf("\r\n", start);
        Check(end >= 0);
        const QByteArrayView line = QByteArrayView(sent).sliced(start, end - start);
        Check(!line.contains('\r') && !line.contains('\n'));
        bool known = false;
        for (const char* command : commands)
            known = known || line.startsWith(command);
        Check(known);
        if (line == "STLS")
            return;
        start = end + 2;
    }
}

void RunSteps(Pop3Session& session, std::uint8_t steps, qint64 cap, quint16 port) {
    Pop3Status status = session.connectToHost(QStringLiteral("127.0.0.1"), port);
    CheckStep(session, status);
    if (!status.ok())
        return;
    status = session.login(QStringLiteral("u"), QStringLiteral("p"));
    CheckStep(session, status);
    if (!session.isLoggedIn())
        return;
    QList<Pop3MessageInfo> messages;
    if (steps & 1) {
        status = session.listMessages(&messages);
        CheckStep(session, status);
        CheckListing(messages);
    }
    // Without a listing, a fetch lists first on its own.
    const int first = messages.isEmpty() ? 1 : messages.first().number;
    const int last = messages.isEmpty() ? 1 : messages.last().number;
    for (const int number : {first, last}) {
        if (!session.isConnected())
            return;
        QByteArray content;
        if (steps & 2) {
            status = session.fetchHeader(number, &content);
            CheckStep(session, status);
            Check(content.size() <= cap);
        }
        if (steps & 4) {
            status = session.fetchMessage(number, &content);
            CheckStep(session, status);
            Check(content.size() <= cap);
        }
        if (steps & 8) {
            status = session.markDeleted(number);
            CheckStep(session, status);
            if (status.ok())
                Check(session.markDeleted(number).error == Pop3Error::NoSuchMessage);
        }
    }
    if (steps & 16)
        CheckStep(session, session.quit());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static ScriptedServer server;
    const qint64 cap = qint64(64) << (data[1] % 12); // 64 bytes to 128 KiB
    server.serve({QByteArray(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2))});
    Pop3SessionOptions options;
    options.timeoutMs = 5000;
    options.maxMessageBytes = cap;
    {
        Pop3Session session(options);
        RunSteps(session, data[0], cap, server.port());
    }
    CheckCommands(server.finish());
    return 0;
}
