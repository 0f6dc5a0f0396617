/*
 * Derives a message's key from its content, which may be the whole message or just its header.
 * ReadHeader walks the header lines once. It hashes each line with a CR LF after it, so a reading
 * with bare LF line ends gives the same digest. In the same pass it collects the first Message-ID
 * value, joining any folded continuation lines. sameHeader compares two such readings.
 */
#include "Pop3MessageKey.h"

#include <QCryptographicHash>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Calls `line` with each header line, its line end removed, up to the empty line that ends
// the header (or the end of the content).
template <typename Line> void ForEachHeaderLine(QByteArrayView content, Line line) {
    // Example: "A: 1\nB: 2\r\n\r\nbody" yields the lines "A: 1" and "B: 2" and stops at the empty
    // line, which is never hashed.
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype lf = content.indexOf('\n', start);
        qsizetype end = lf < 0 ? content.size() : lf;
        QByteArrayView text = content.sliced(start, end - start);
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.isEmpty())
            return;
        line(text);
        if (lf < 0)
            return;
        start = lf + 1;
    }
}

struct HeaderReading {
    QByteArray digest;
    QByteArray messageId;
};

HeaderReading ReadHeader(QByteArrayView content) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray messageId;
    bool inMessageId = false;
    bool sawMessageId = false;
    ForEachHeaderLine(content, [&](QByteArrayView line) {
        hash.addData(line);
        hash.addData("\r\n");
        // front() is safe here because empty lines never reach the callback. A continuation line
        // is joined with one space only while it belongs to the Message-ID field.
        if (IsBlank(line.front())) {
            if (inMessageId)
                messageId += ' ' + line.trimmed().toByteArray();
            return;
        }
        // Any line that starts a new field closes the Message-ID field.
        inMessageId = false;
        const qsizetype colon = line.indexOf(':');
        // Only the first Message-ID counts. The field name is trimmed before a case-insensitive
        // compare, so "message-id :" also matches.
        if (sawMessageId || colon < 0 ||
            line.first(colon).trimmed().compare("Message-ID", Qt::CaseInsensitive) != 0)
            return;
        // The first Message-ID field counts, as in the message reader.
        sawMessageId = inMessageId = true;
        messageId = line.sliced(colon + 1).trimmed().toByteArray();
    });
    return {hash.result(), messageId.trimmed().left(Pop3MessageKey::kMaxMessageIdLength)};
}

} // namespace

Pop3MessageKey Pop3MessageKey::of(const Pop3MessageInfo& info, QByteArrayView content) {
    HeaderReading header = ReadHeader(content);
    return {info.uidl, info.size, header.digest, header.messageId};
}

bool Pop3MessageKey::sameHeader(const Pop3MessageKey& other) const {
    // The key's own size and digest must be set, so two default keys never count as the same.
    // UIDLs play no part in this comparison.
    return size >= 0 && !headerDigest.isEmpty() && size == other.size &&
           headerDigest == other.headerDigest && messageId == other.messageId;
}
