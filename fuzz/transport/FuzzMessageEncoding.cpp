// Arbitrary text (UTF-8) as a header value and a body line of a message the send window makes:
// what leaves is ASCII without line breaks, within the line limits, and decodes back to the text.
#include "FuzzCheck.h"
#include "MessageEncoding.h"

#include <QTimeZone>

#include <cstdint>
#include <cstring>

using namespace MessageEncoding;

using Fuzz::Check;

namespace {

// Printable ASCII, blanks and tabs.
void CheckAsciiLine(QByteArrayView bytes) {
    for (const char c : bytes)
        Check((c >= 0x20 && c < 0x7f) || c == '\t');
}

// Encoded words: "=?UTF-8?B?...?=" separated by blanks, each within 75 characters; their
// decoded bytes, in order, are the text's UTF-8.
void CheckEncodedWords(const QString& text, const QByteArray& encoded) {
    if (IsAscii(text)) {
        Check(encoded == text.toLatin1());
        return;
    }
    CheckAsciiLine(encoded);
    QByteArray decoded;
    for (const QByteArray& word : encoded.split(' ')) {
        Check(word.size() <= 75 && word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
        const QByteArray payload = word.sliced(10, word.size() - 12);
        const auto result =
            QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        Check(bool(result));
        decoded += *result;
    }
    Check(decoded == text.toUtf8());
}

// Quoted-printable lines of at most 76 characters; soft breaks join them back into the text.
void CheckQuotedPrintable(const QString& line) {
    const QList<QByteArray> lines = QuotedPrintableLines(line);
    QByteArray decoded;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        Check(l.size() <= 76);
        CheckAsciiLine(l);
        // A blank at the end of a line would be lost on the way; before a soft break it stays.
        Check(!l.endsWith(' ') && !l.endsWith('\t'));
        if (i + 1 < lines.size()) {
            Check(l.endsWith('='));
            l.chop(1);
        }
        for (qsizetype j = 0; j < l.size(); ++j) {
            if (l[j] != '=') {
                decoded += l[j];
                continue;
            }
            Check(j + 2 < l.size());
            bool ok = false;
            decoded += char(l.mid(j + 1, 2).toInt(&ok, 16));
            Check(ok);
            j += 2;
        }
    }
    Check(decoded == line.toUtf8());
}

// A folded header as it goes on the wire: lines joined by CR LF, every line after the first a
// continuation (it begins with a blank), no lone CR or LF, every line within the limit.
void CheckFoldedHeader(const QByteArray& header) {
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray l = lines[i];
        if (i + 1 < lines.size()) {
            Check(l.endsWith('\r'));
            l.chop(1);
        }
        Check(!l.contains('\r'));
        Check(l.size() <= MaxLineLength);
        if (i > 0)
            Check(l.startsWith(' ') || l.startsWith('\t'));
    }
}

// Text split at its line breaks: no piece holds one, and the pieces are the text's lines.
void CheckSplitLineBreaks(const QString& text) {
    const QStringList lines = SplitLineBreaks(text);
    for (const QString& l : lines)
        Check(!l.contains(u'\r') && !l.contains(u'\n'));
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Check(lines.join(u'\n') == normalised || lines.join(u'\n') + u'\n' == normalised);
}

// A long line as wire pieces: each within the limit once dot-stuffed, together the line.
void CheckSplitLongLine(const QByteArray& line) {
    QByteArray joined;
    for (const QByteArray& piece : SplitLongLine(line)) {
        Check(piece.size() + (piece.startsWith('.') ? 1 : 0) <= MaxLineLength);
        joined += piece;
    }
    Check(joined == line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    Check(HasLineBreakOrNul(text) ==
          (bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0')));
    if (!HasLineBreakOrNul(text)) {
        CheckEncodedWords(text, EncodeWords(text));
        CheckFoldedHeader(FoldedHeader("Subject", text));
        CheckFoldedHeader(FoldedAddressHeader("From", text));
        CheckQuotedPrintable(text);
    }
    CheckFoldedHeader(HeaderWireText(text));
    CheckSplitLineBreaks(text);
    if (!bytes.contains('\r') && !bytes.contains('\n'))
        CheckSplitLongLine(bytes.toByteArray());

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
            CheckAsciiLine(DateHeaderValue(at));
    }
    return 0;
}
