/*
 * Converts between an inbox row's cells and a Pop3MessageKey in both directions, with the same
 * encodings each way: Latin-1 for the UIDL and Message-ID, and hex for the header digest.
 */
#include "MessageRowKey.h"
#include "RowViews.h"

Pop3MessageKey KeyOfRow(const ExtGridData& adv, int row) {
    const MessageRowView message(adv, row);
    Pop3MessageKey key;
    key.uidl = message.uidl().toLatin1();
    bool sized = false;
    const qint64 size = message.byteSizeText().toLongLong(&sized);
    // Size text that is not a number gives -1.
    key.size = sized ? size : -1;
    key.headerDigest = QByteArray::fromHex(message.headerDigest().toLatin1());
    key.messageId = message.messageId().toLatin1();
    return key;
}

void SetKeyOfRow(ExtGridData& adv, int row, const Pop3MessageKey& key) {
    MessageRowWriter message(adv, row);
    message.setUidl(QString::fromLatin1(key.uidl));
    message.setByteSize(QString::number(key.size));
    message.setHeaderDigest(QString::fromLatin1(key.headerDigest.toHex()));
    message.setMessageId(QString::fromLatin1(key.messageId));
}
