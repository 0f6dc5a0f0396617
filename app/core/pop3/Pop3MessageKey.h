// How a message read in one session is found again in a later one, where its number may have
// changed: by its UIDL when the server gives one. UIDL is optional, so the key also holds what
// TOP n 0 shows of the message again: its size, a digest of its header and its Message-ID.
#pragma once

#include "Pop3Types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>

struct Pop3MessageKey {
    QByteArray uidl;
    qint64 size = -1;
    QByteArray headerDigest; // SHA-256 of the header, every line end taken as CR LF
    QByteArray messageId;    // the Message-ID field's value, empty when there is none

    // The longest Message-ID kept; a longer one is cut here, the same way on every reading.
    static constexpr qsizetype kMaxMessageIdLength = 998;

    // The key of a listed message from what was read of it: the whole message or its header.
    static Pop3MessageKey of(const Pop3MessageInfo& info, QByteArrayView content);

    // Whether the key can find a message at all.
    bool isUsable() const { return !uidl.isEmpty() || (size >= 0 && !headerDigest.isEmpty()); }
    // Whether two readings show the same size, header and Message-ID (UIDLs left aside).
    bool sameHeader(const Pop3MessageKey& other) const;
};

Q_DECLARE_METATYPE(Pop3MessageKey)
