/*
 * Turns header values and message text into 7-bit wire text. An ASCII header value is folded at
 * its blanks when every line then fits MaxLineLength. Any other value becomes Base64 UTF-8 encoded
 * words, which FoldTokens lays out one per slot. Body lines become quoted-printable UTF-8, or
 * ASCII pieces sized for dot-stuffing. HeaderWireText is the last step for each header line. The
 * functions keep no state.
 */
#include "MessageEncoding.h"

#include <algorithm>

namespace MessageEncoding {

// Checks UTF-16 units against 127; empty text counts as ASCII.
bool IsAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

bool HasLineBreakOrNul(const QString& text) {
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c.unicode() == 0)
            return true;
    return false;
}

QByteArray DateHeaderValue(const QDateTime& at) {
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = at.date();
    const QTime t = at.time();
    // offsetFromUtc is in seconds. Example: -19800 gives -330 minutes, which prints as "-0530".
    const int offset = at.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    // dayOfWeek runs from 1 (Monday) to 7, which matches the order of the days table.
    return QString::asprintf("%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[d.dayOfWeek() - 1],
                             d.day(), months[d.month() - 1], d.year(), t.hour(), t.minute(),
                             t.second(), offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60)
        .toLatin1();
}

namespace {

// What RFC 2047 allows a line that holds encoded words, and a folded line otherwise.
constexpr int EncodedLineLength = 76;
constexpr int FoldedLineLength = 78;
constexpr int MaxEncodedWord = 75;

// Bytes of text one encoded word of at most room characters carries: "=?UTF-8?B?" and "?="
// take 12, and every 3 bytes take 4 characters of Base64.
int WordCapacity(int room) {
    // Example: a room of 75 gives (63 / 4) * 3 = 45 bytes, which is 60 Base64 characters plus 12,
    // so 72. The floor of 4 lets any single UTF-8 character fit, so no word is ever empty, even
    // when the room is smaller than that needs.
    return std::max(4, (room - 12) / 4 * 3);
}

// ASCII "Name: value" folded before blanks so that lines keep within FoldedLineLength where
// the words allow it.
QByteArray FoldAtBlanks(const QByteArray& line) {
    QByteArray out;
    int lineLength = 0;
    for (qsizetype start = 0; start < line.size();) {
        // Each chunk is a blank followed by the word after it; only the first chunk may start with
        // a non-blank.
        qsizetype end = start + 1;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        const QByteArray chunk = line.mid(start, end - start); // a blank, then a word
        // A fold goes only before a blank, which then opens the continuation line. A single word
        // longer than the limit stays whole, and LinesFit decides whether that is acceptable.
        if (lineLength > 0 && lineLength + chunk.size() > FoldedLineLength &&
            (chunk[0] == ' ' || chunk[0] == '\t')) {
            out += "\r\n";
            lineLength = 0;
        }
        out += chunk;
        lineLength += int(chunk.size());
        start = end;
    }
    return out;
}

bool LinesFit(const QByteArray& folded) {
    // The test is <= so that the part after the last CR LF, even an empty one, is measured too.
    for (qsizetype start = 0; start <= folded.size();) {
        qsizetype end = folded.indexOf("\r\n", start);
        if (end < 0)
            end = folded.size();
        if (end - start > MaxLineLength)
            return false;
        start = end + 2;
    }
    return true;
}

// "Name:" and the tokens, a blank between two; a line that would pass EncodedLineLength is
// folded before its next token.
QByteArray FoldTokens(const QByteArray& name, const QList<QByteArray>& tokens) {
    QByteArray out = name + ':';
    int lineLength = int(out.size());
    for (const QByteArray& token : tokens) {
        // The first token always stays on the "Name:" line, so no line consists of a fold alone.
        if (lineLength > int(name.size()) + 1 &&
            lineLength + 1 + token.size() > EncodedLineLength) {
            out += "\r\n";
            lineLength = 0;
        }
        // The blank before each token also serves as the leading blank of a folded line.
        out += ' ' + token;
        lineLength += 1 + int(token.size());
    }
    return out;
}

} // namespace

QList<QByteArray> EncodedWordList(const QString& text, int firstRoom) {
    QList<QByteArray> words;
    QByteArray chunk;
    // Only the first word is sized to the room left on the header's first line; later words use
    // MaxEncodedWord.
    int capacity = WordCapacity(firstRoom);
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
        capacity = WordCapacity(MaxEncodedWord);
    };
    // Each word carries whole characters.
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        // A surrogate pair is kept in one word, so no word holds half of a character.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            len = 2;
        const QByteArray ch = text.mid(i, len).toUtf8();
        // The chunk is flushed before a character that would not fit, so a word never splits a
        // UTF-8 sequence.
        if (chunk.size() + ch.size() > capacity)
            flush();
        chunk.append(ch);
        i += len - 1;
    }
    flush();
    return words;
}

QByteArray EncodeWords(const QString& text) {
    if (IsAscii(text))
        return text.toLatin1();
    QByteArray out;
    for (const QByteArray& word : EncodedWordList(text))
        out += (out.isEmpty() ? "" : " ") + word;
    return out;
}

QByteArray FoldedHeader(const QByteArray& name, const QString& value) {
    if (IsAscii(value)) {
        const QByteArray folded = FoldAtBlanks(name + ": " + value.toLatin1());
        if (LinesFit(folded))
            return folded;
    }
    // Not ASCII, or a word too long for any line: encoded words, one fold between two.
    return FoldTokens(name, EncodedWordList(value, EncodedLineLength - int(name.size()) - 2));
}

QByteArray FoldedAddressHeader(const QByteArray& name, const QString& value) {
    // The last "<" is used, and the address keeps its "<" and the rest of the value after it.
    const qsizetype open = value.lastIndexOf(u'<');
    const QString address = open < 0 ? QString() : value.mid(open);
    // What follows "<" is kept as it is only when it can be an address: ASCII, and short enough
    // for a line. Anything else is folded as text, so no line passes the limit.
    if (IsAscii(value) || open < 0 || !IsAscii(address) || address.size() >= MaxLineLength)
        return FoldedHeader(name, value);
    QList<QByteArray> tokens =
        EncodedWordList(value.left(open).trimmed(), EncodedLineLength - int(name.size()) - 2);
    tokens << address.toLatin1();
    return FoldTokens(name, tokens);
}

QByteArray QuotedParameter(const QString& name) {
    QString clean;
    for (QChar c : name) {
        // C0 controls, DEL and C1 controls are dropped.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            continue;
        clean += c == u'"' || c == u'\\' ? QChar(u'_') : c;
    }
    return EncodeWords(clean);
}

QList<QByteArray> QuotedPrintableLines(const QString& line) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = line.toUtf8();
    QList<QByteArray> lines;
    QByteArray current;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto c = quint8(bytes[i]);
        const bool last = i == bytes.size() - 1;
        QByteArray piece;
        // A blank is kept literally except as the last byte, which is escaped (" " becomes "=20")
        // so no line ends in a blank.
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
            piece.append(char(c));
        } else {
            piece.append('=');
            piece.append(hex[c >> 4]);
            piece.append(hex[c & 15]);
        }
        // The break comes before the piece, so an "=XX" escape never splits, and a line is at most
        // 75 characters plus "=".
        if (current.size() + piece.size() > 75) {
            current.append('='); // soft line break
            lines.append(current);
            current.clear();
        }
        current.append(piece);
    }
    // An empty input still gives one empty line.
    lines.append(current);
    return lines;
}

QStringList SplitLineBreaks(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

QList<QByteArray> SplitLongLine(const QByteArray& line) {
    QList<QByteArray> pieces;
    qsizetype start = 0;
    // The loop runs at least once, so an empty line gives one empty piece. Example: 2000 bytes
    // with no leading dots give pieces of 998, 998 and 4.
    do {
        const int room =
            line.size() > start && line[start] == '.' ? MaxLineLength - 1 : MaxLineLength;
        pieces << line.mid(start, room);
        start += room;
    } while (start < line.size());
    return pieces;
}

QByteArray HeaderWireText(const QString& header) {
    QByteArray wire;
    const QStringList lines = SplitLineBreaks(header);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i].toLatin1();
        if (i > 0) {
            wire += "\r\n";
            // A continuation that does not already start with a blank gets one, so text after a
            // line break cannot begin a header line of its own.
            if (!line.startsWith(' ') && !line.startsWith('\t'))
                line.prepend(' ');
        }
        // Longer lines are cut at MaxLineLength.
        wire += line.left(MaxLineLength);
    }
    return wire;
}

} // namespace MessageEncoding
