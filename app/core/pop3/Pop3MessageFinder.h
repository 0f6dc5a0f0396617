// Finds messages of the current session by the keys recorded in an earlier one
// (Pop3MessageKey): by UIDL when the key has one, else the one message of the recorded size
// whose header (TOP n 0) has the recorded digest and Message-ID. A key that fits no message,
// or more than one, finds nothing: such a message must not be touched.
#pragma once

#include "Pop3MessageKey.h"
#include "Pop3Session.h"

#include <QHash>
#include <QList>
#include <optional>

class Pop3MessageFinder {
public:
    explicit Pop3MessageFinder(Pop3Session& session) : m_session(session) {}

    // Lists the mailbox of the logged-in session.
    Pop3Status list();
    // The message's number in this session, or 0 when the key finds none or more than one. A
    // failure of the session itself is returned; a refused TOP only leaves that message unsure.
    Pop3Status find(const Pop3MessageKey& key, int* number);
    // What the listing says of message `number`.
    Pop3MessageInfo listed(int number) const;

private:
    Pop3Session& m_session;
    QList<Pop3MessageInfo> m_messages;
    QHash<QByteArray, int> m_byUidl; // 0 for a UIDL that two messages claim
    // The key of what TOP n 0 showed, by number, read once a session; nullopt when the server
    // would not show the header.
    QHash<int, std::optional<Pop3MessageKey>> m_headers;
};
