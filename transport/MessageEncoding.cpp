#include "MessageEncoding.h"

namespace MessageEncoding {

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
    const int offset = at.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    return QString::asprintf("%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[d.dayOfWeek() - 1],
                             d.day(), months[d.month() - 1], d.year(), t.hour(), t.minute(),
                             t.second(), offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60)
        .toLatin1();
}

QByteArray EncodeWords(const QString& text) {
    if (IsAscii(text))
        return text.toLatin1();
    // Each word carries whole characters, at most 45 bytes (60 in Base64), so words stay
    // within the 75 characters an encoded word may take.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out.append(' ');
        out.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            len = 2;
        const QByteArray ch = text.mid(i, len).toUtf8();
        if (chunk.size() + ch.size() > 45)
            flush();
        chunk.append(ch);
        i += len - 1;
    }
    flush();
    return out;
}

QByteArray EncodeAddressHeader(const QString& text) {
    if (IsAscii(text))
        return text.toLatin1();
    const qsizetype open = text.lastIndexOf(u'<');
    if (open < 0)
        return EncodeWords(text);
    const QString name = text.left(open).trimmed();
    const QString address = text.mid(open);
    return EncodeWords(name) + ' ' + EncodeWords(address);
}

QByteArray QuotedParameter(const QString& name) {
    QString clean;
    for (QChar c : name) {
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
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
            piece.append(char(c));
        } else {
            piece.append('=');
            piece.append(hex[c >> 4]);
            piece.append(hex[c & 15]);
        }
        if (current.size() + piece.size() > 75) {
            current.append('='); // soft line break
            lines.append(current);
            current.clear();
        }
        current.append(piece);
    }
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
            if (!line.startsWith(' ') && !line.startsWith('\t'))
                line.prepend(' ');
        }
        wire += line.left(MaxLineLength);
    }
    return wire;
}

} // namespace MessageEncoding
