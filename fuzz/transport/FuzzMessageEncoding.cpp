// Arbitrary text (UTF-8) as a header value and a body line of a message the send window makes:
// what leaves is ASCII without line breaks, within the line limits, and decodes back to the text.
#include "FuzzCheck.h"
#include "MessageEncoding.h"

#include <QTimeZone>

#include <cstdint>
#include <cstring>

using namespace MessageEncoding;

using Fuzz::check;

namespace {

// Printable ASCII, blanks and tabs.
void checkAsciiLine(QByteArrayView bytes) {
    for (const char c : bytes)
        check((c >= 0x20 && c < 0x7f) || c == '\t');
}

// Encoded words: "=?UTF-8?B?...?=" separated by blanks, each within 75 characters; their
// decoded bytes, in order, are the text's UTF-8.
void checkEncodedWords(const QString& text, const QByteArray& encoded) {
    if (IsAscii(text)) {
        check(encoded == text.toLatin1());
        return;
    }
    checkAsciiLine(encoded);
    QByteArray decoded;
    for (const QByteArray& word : encoded.split(' ')) {
        check(word.size() <= 75 && word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
        const QByteArray payload = word.sliced(10, word.size() - 12);
        const auto result =
            QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        check(bool(result));
        decoded += *result;
    }
    check(decoded == text.toUtf8());
}

// Quoted-printable lines of at most 76 characters; soft breaks join them back into the text.
void checkQuotedPrintable(const QString& line) {
    const QList<QByteArray> lines = QuotedPrintableLines(line);
    QByteArray decoded;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        check(l.size() <= 76);
        checkAsciiLine(l);
        // A blank at the end of a line would be lost on the way; before a soft break it stays.
        check(!l.endsWith(' ') && !l.endsWith('\t'));
        if (i + 1 < lines.size()) {
            check(l.endsWith('='));
            l.chop(1);
        }
        for (qsizetype j = 0; j < l.size(); ++j) {
            if (l[j] != '=') {
                decoded += l[j];
                continue;
            }
            check(j + 2 < l.size());
            bool ok = false;
            decoded += char(l.mid(j + 1, 2).toInt(&ok, 16));
            check(ok);
            j += 2;
        }
    }
    check(decoded == line.toUtf8());
}

// A folded header as it goes on the wire: lines joined by CR LF, every line after the first a
// continuation (it begins with a blank), no lone CR or LF, every line within the limit.
void checkFoldedHeader(const QByteArray& header) {
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        if (i + 1 < lines.size()) {
            check(l.endsWith('\r'));
            l.chop(1);
        }
        check(!l.contains('\r'));
        check(l.size() <= MaxLineLength);
        if (i > 0)
            check(l.startsWith(' ') || l.startsWith('\t'));
    }
}

// Text split at its line breaks: no piece holds one, and the pieces are the text's lines.
void checkSplitLineBreaks(const QString& text) {
    const QStringList lines = SplitLineBreaks(text);
    for (const QString& l : lines)
        check(!l.contains(u'\r') && !l.contains(u'\n'));
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    check(lines.join(u'\n') == normalised || lines.join(u'\n') + u'\n' == normalised);
}

// A long line as wire pieces: each within the limit once dot-stuffed, together the line.
void checkSplitLongLine(const QByteArray& line) {
    QByteArray joined;
    for (const QByteArray& piece : SplitLongLine(line)) {
        check(piece.size() + (piece.startsWith('.') ? 1 : 0) <= MaxLineLength);
        joined += piece;
    }
    check(joined == line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    check(HasLineBreakOrNul(text) ==
          (bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0')));
    if (!HasLineBreakOrNul(text)) {
        checkEncodedWords(text, EncodeWords(text));
        checkFoldedHeader(FoldedHeader("Subject", text));
        checkFoldedHeader(FoldedAddressHeader("From", text));
        checkQuotedPrintable(text);
    }
    checkFoldedHeader(HeaderWireText(text));
    checkSplitLineBreaks(text);
    if (!bytes.contains('\r') && !bytes.contains('\n'))
        checkSplitLongLine(bytes.toByteArray());

    if (size >= 12) {
        qint64 msecs = 0;
        std::int32_t offset = 0;
        std::memcpy(&msecs, data, sizeof msecs);
        std::memcpy(&offset, data + 8, sizeof offset);
        // Ten thousand years either way of 1970, offsets of up to a day.
        msecs %= 10000LL * 365 * 24 * 3600 * 1000;
        offset %= 24 * 3600;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
        if (at.isValid())
            checkAsciiLine(DateHeaderValue(at));
    }
    return 0;
}
