// The main window's account on the scripted POP3 server, and the messages the server holds.
#pragma once

#include "FakePop3Server.h"
#include "MainWindowFixture.h"

// A message to the account's own address from sender<index>@example.org, of exactly `bytes`
// bytes (CR LF counted) when they are given.
inline FakePop3Server::Message NumberedMessage(int index, qsizetype bytes = 0) {
    const QByteArray n = QByteArray::number(index);
    FakePop3Server::Message m{"uid-" + n, "From: sender" + n +
                                              "@example.org\r\nTo: user@example.net\r\n"
                                              "Subject: message " +
                                              n + "\r\nMessage-ID: <uid-" + n +
                                              "@fake>\r\n\r\nHello.\r\n"};
    while (m.content.size() + 78 <= bytes)
        m.content += QByteArray(76, 'x') + "\r\n";
    if (m.content.size() + 2 <= bytes)
        m.content += QByteArray(bytes - m.content.size() - 2, 'y') + "\r\n";
    return m;
}

// The window's one account, "user" (user@example.net) on the scripted server.
inline void SetUpAccount(TFmain& window, const FakePop3Server& server) {
    SetUpAccount(window, QStringLiteral("user"), server.host(), server.port());
}
