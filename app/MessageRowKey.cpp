#include "MessageRowKey.h"
#include "RowViews.h"

Pop3MessageKey KeyOfRow(const ExtGridData& adv, int row) {
    Pop3MessageKey key;
    key.uidl = adv.Cells(MessageRow::Uidl, row).toLatin1();
    bool sized = false;
    const qint64 size = adv.Cells(MessageRow::ByteSize, row).toLongLong(&sized);
    key.size = sized ? size : -1;
    key.headerDigest = QByteArray::fromHex(adv.Cells(MessageRow::HeaderDigest, row).toLatin1());
    key.messageId = adv.Cells(MessageRow::MessageId, row).toLatin1();
    return key;
}

void SetKeyOfRow(ExtGridData& adv, int row, const Pop3MessageKey& key) {
    adv.SetCells(MessageRow::Uidl, row, QString::fromLatin1(key.uidl));
    adv.SetCells(MessageRow::ByteSize, row, QString::number(key.size));
    adv.SetCells(MessageRow::HeaderDigest, row, QString::fromLatin1(key.headerDigest.toHex()));
    adv.SetCells(MessageRow::MessageId, row, QString::fromLatin1(key.messageId));
}
