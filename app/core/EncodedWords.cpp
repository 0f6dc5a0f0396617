/*
 * Decodes RFC 2047 encoded words in a header value into text. WordAt recognises one word at a
 * position and decodes its payload with DecodeBase64 or DecodeQ. DecodeEncodedWords walks the
 * value and gathers the bytes of consecutive words that share a charset. It holds the blanks
 * between words until it knows whether another word follows. Conversion to text is left to two
 * callbacks: one for the joined bytes of a charset, one for the text outside words.
 */
#include "EncodedWords.h"

#include <QByteArray>

#include <optional>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// -1 marks any character outside the alphabet, padding '=' included, and DecodeBase64 skips those.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Base64 of one word; padding, a missing padding and stray characters are all tolerated.
QByteArray DecodeBase64(QByteArrayView text) {
    // Bits collect six at a time, and a byte is taken once eight are there. For "QQ==", the two Qs
    // give 12 bits: that is the byte 'A' plus 4 leftover bits, which are dropped at the end, and
    // the '=' characters are skipped.
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (const char c : text) {
        const int v = Base64Value(c);
        if (v < 0)
            continue;
        bits = (bits << 6) | quint32(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

QByteArray DecodeQ(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    // '_' is a space, and '=' followed by two hex digits is one byte ("=41" gives 'A'); an '='
    // without two hex digits after it is kept as it is.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

struct Word {
    qsizetype end = 0;  // one past the closing "?="
    QByteArray charset; // lower case, without an RFC 2231 language
    QByteArray bytes;   // decoded
};

// An encoded word starting at `start` ("=?charset?B|Q?text?="), if there is one.
std::optional<Word> WordAt(QByteArrayView s, qsizetype start) {
    if (!s.sliced(start).startsWith("=?"))
        return std::nullopt;
    // The charset runs to the first '?', and the encoding must be a single character followed
    // directly by '?'.
    const qsizetype q1 = s.indexOf('?', start + 2);
    if (q1 < 0 || q1 + 2 >= s.size() || s[q1 + 2] != '?')
        return std::nullopt;
    QByteArrayView charset = s.sliced(start + 2, q1 - start - 2);
    const char encoding = s[q1 + 1];
    const qsizetype textStart = q1 + 3;
    const qsizetype close = s.indexOf("?=", textStart);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView text = s.sliced(textStart, close - textStart);
    // An RFC 2231 language after '*' is cut off, so "utf-8*en" names "utf-8".
    const qsizetype star = charset.indexOf('*');
    if (star >= 0)
        charset = charset.first(star);
    if (charset.isEmpty())
        return std::nullopt;
    for (const char c : charset)
        if (IsBlank(c) || c == '?')
            return std::nullopt;
    for (const char c : text)
        if (IsBlank(c))
            return std::nullopt;
    Word w;
    w.end = close + 2;
    w.charset = charset.toByteArray().toLower();
    if (encoding == 'B' || encoding == 'b')
        w.bytes = DecodeBase64(text);
    else if (encoding == 'Q' || encoding == 'q')
        w.bytes = DecodeQ(text);
    else
        return std::nullopt;
    return w;
}

} // namespace

QString DecodeEncodedWords(QByteArrayView value, CharsetDecoder decodeCharset,
                           PlainTextDecoder decodePlain) {
    QString out;
    QByteArray plain;      // text outside words, not yet converted
    QByteArray pendingSet; // charset of the words being joined
    QByteArray pending;    // their bytes
    QByteArray blanks;     // blanks after the last word, dropped when a word follows
    const auto flushWords = [&] {
        if (!pendingSet.isEmpty())
            out += decodeCharset(pendingSet, pending);
        pendingSet.clear();
        pending.clear();
    };
    const auto flushPlain = [&] {
        if (!plain.isEmpty())
            out += decodePlain(plain);
        plain.clear();
    };
    // Each step takes a whole word, holds a blank that follows a word, or adds one byte to the
    // plain text. Words are flushed before plain text grows, and plain text before words grow, so
    // the output keeps the input's order.
    for (qsizetype i = 0; i < value.size();) {
        if (value[i] == '=' && i + 1 < value.size() && value[i + 1] == '?') {
            if (std::optional<Word> w = WordAt(value, i)) {
                flushPlain();
                if (w->charset != pendingSet)
                    flushWords();
                // Blanks after the previous word are dropped even when the charsets differ. For
                // "=?utf-8?Q?a?= =?utf-8?Q?b?= c", the charset decoder gets the bytes "ab" once,
                // and then " c" goes to the plain decoder.
                blanks.clear();
                pendingSet = w->charset;
                pending += w->bytes;
                i = w->end;
                continue;
            }
        }
        if (!pendingSet.isEmpty() && IsBlank(value[i])) {
            blanks += value[i++];
            continue;
        }
        flushWords();
        plain += blanks;
        blanks.clear();
        plain += value[i++];
    }
    flushWords();
    plain += blanks;
    flushPlain();
    return out;
}
