/*
 * Text helpers for the mail filter. They upper-case ASCII letters only, pull addresses and domains
 * out of header text, read header values with folded lines joined, and test rule contents against
 * a value as substring, prefix or suffix. They also check recipient domains and turn attachment
 * names into usable file names. The UpperCased overloads take text that is already upper-cased, so
 * they skip the copy that the QStringView overloads make. Outside Qt's case-insensitive compares,
 * only a to z change case.
 */
#include "MailText.h"
#include "StoredWords.h"

#include "AppPaths.h"

namespace {

// An address list's comma and a group's colon and semicolon separate addresses; none of them
// stands unquoted in one.
bool EndsAddressBackwards(QChar c) {
    // Going backwards, the scan also stops at ':', so "To:a@x" yields only "a@x". Going forwards,
    // it stops at '>' where the backward scan stops at '<'.
    return c == u' ' || c == u'<' || c == u'"' || c == u'\t' || c == u'\r' || c == u'\n' ||
           c == u',' || c == u';' || c == u':';
}

bool EndsAddressForwards(QChar c) {
    return c == u' ' || c == u'>' || c == u'"' || c == u'\t' || c == u'\r' || c == u'\n' ||
           c == u',' || c == u';';
}

bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// The letters a to z upper-cased, every other character as it is; branch-free, so that the
// compiler can work on many characters at once (headers and bodies are upper-cased for every
// message).
char16_t UpperAsciiChar(char16_t c) {
    // For c below 'a', c - 'a' wraps round as unsigned, so only 'a' to 'z' fall under 26. For 'q',
    // 16 < 26, so 32 is subtracted and 'Q' results.
    return char16_t(c - (char16_t(c - u'a') < 26 ? (u'a' - u'A') : 0));
}

// Whether `text` upper-cased is `upper`, which is as long.
bool UpperCasedEquals(QStringView text, QStringView upper) {
    // Requires upper to be at least as long as text and already upper-cased.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (UpperAsciiChar(text[i].unicode()) != upper[i].unicode())
            return false;
    return true;
}

// Index just after the line end that begins at `i` (CR LF, CR or LF).
qsizetype SkipLineBreak(QStringView text, qsizetype i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        return i + 2;
    return i + 1;
}

} // namespace

QString UpperAscii(QStringView text) {
    if (text.isEmpty())
        return text.toString();
    QString out(text.size(), Qt::Uninitialized);
    const char16_t* from = text.utf16();
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = UpperAsciiChar(from[i]);
    return out;
}

QString ExtractDomain(QStringView text) {
    const qsizetype at = text.indexOf(u'@');
    if (at < 0)
        return {};
    qsizetype end = at + 1;
    while (end < text.size() && text[end] != u'>' && text[end] != u'"')
        ++end;
    return text.sliced(at + 1, end - at - 1).toString();
}

QString ExtractAddress(QStringView text) {
    const qsizetype at = text.indexOf(u'@');
    if (at < 0)
        return {};
    qsizetype begin = at;
    while (begin > 0 && !EndsAddressBackwards(text[begin - 1]))
        --begin;
    qsizetype end = at + 1;
    while (end < text.size() && !EndsAddressForwards(text[end]))
        ++end;
    return text.sliced(begin, end - begin).toString();
}

bool LooksLikeSpammerAddress(QStringView address) {
    const qsizetype at = address.indexOf(u'@');
    // An '@' at the start, or none at all, gives false. Two digits anywhere before the '@' give
    // true, adjacent or not: "a1b2@x" is true and "a1@x" is false.
    if (at <= 0)
        return false;
    int digits = 0;
    for (QChar c : address.first(at)) {
        if (c >= u'0' && c <= u'9' && ++digits >= 2)
            return true;
    }
    return false;
}

bool ContainsNonEmpty(QStringView haystack, QStringView needle) {
    return !needle.isEmpty() && haystack.contains(needle);
}

bool HoldsHtmlTag(QStringView text) {
    static constexpr char16_t kTag[] = u"HTML>";
    // Only a '<' with five characters after it is tested, with a to z upper-cased. "<html>"
    // matches, but "<html " and "</html>" do not.
    for (qsizetype at = text.indexOf(u'<'); at >= 0 && at + 5 < text.size();
         at = text.indexOf(u'<', at + 1)) {
        bool same = true;
        for (int i = 0; i < 5 && same; ++i) {
            char16_t c = text[at + 1 + i].unicode();
            if (c >= u'a' && c <= u'z')
                c -= u'a' - u'A';
            same = c == kTag[i];
        }
        if (same)
            return true;
    }
    return false;
}

bool ContainsText(QStringView value, QStringView content) {
    // Both sides are upper-cased on every call; callers with many tests can upper-case once and
    // use the UpperCased overload.
    return ContainsText(UpperCased{UpperAscii(value)}, UpperCased{UpperAscii(content)});
}

bool ContainsText(UpperCased value, UpperCased content) {
    return ContainsNonEmpty(value.text, content.text);
}

bool ContainsExact(QStringView value, QStringView content) {
    return ContainsNonEmpty(value, content);
}

bool StartsWithText(QStringView value, QStringView content) {
    return StartsWithText(value, UpperCased{UpperAscii(content)});
}

bool StartsWithText(QStringView value, UpperCased content) {
    const qsizetype n = content.text.size();
    // Only the value's first n characters are upper-cased as they are compared, so no copy of the
    // value is made. An empty content never matches.
    return n > 0 && n <= value.size() && UpperCasedEquals(value.first(n), content.text);
}

bool EndsWithText(QStringView value, QStringView content) {
    return EndsWithText(value, UpperCased{UpperAscii(content)});
}

bool EndsWithText(QStringView value, UpperCased content) {
    const qsizetype n = content.text.size();
    return n > 0 && n <= value.size() && UpperCasedEquals(value.last(n), content.text);
}

std::optional<QString> HeaderValue(QStringView header, QStringView name) {
    qsizetype lineStart = 0;
    while (lineStart < header.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < header.size() && !IsLineBreak(header[lineEnd]))
            ++lineEnd;
        const QStringView line = header.sliced(lineStart, lineEnd - lineStart);
        // The name must be followed at once by ':', so "Subject :" does not match. The first
        // matching line wins.
        if (line.size() > name.size() && line[name.size()] == u':' &&
            line.first(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            QString value = line.sliced(name.size() + 1).toString();
            // Folded continuation lines (starting with a blank or tab) belong to the value.
            qsizetype next = lineEnd < header.size() ? SkipLineBreak(header, lineEnd) : lineEnd;
            // Each continuation line is appended with its leading blanks but without its break, so
            // "a\r\n b" gives "a b".
            while (next < header.size() && (header[next] == u' ' || header[next] == u'\t')) {
                qsizetype end = next;
                while (end < header.size() && !IsLineBreak(header[end]))
                    ++end;
                value += header.sliced(next, end - next);
                next = end < header.size() ? SkipLineBreak(header, end) : end;
            }
            // Only leading blanks and tabs are removed; trailing ones stay.
            qsizetype lead = 0;
            while (lead < value.size() && (value[lead] == u' ' || value[lead] == u'\t'))
                ++lead;
            return value.sliced(lead);
        }
        lineStart = lineEnd < header.size() ? SkipLineBreak(header, lineEnd) : lineEnd;
    }
    return std::nullopt;
}

HeaderFields ParseHeaderFields(QStringView header) {
    HeaderFields f;
    f.xMailer = HeaderValue(header, u"X-Mailer");
    auto address = [&](QStringView name) -> std::optional<QString> {
        // A header that is present but holds no '@' gives an empty string rather than nothing.
        if (std::optional<QString> v = HeaderValue(header, name))
            return ExtractAddress(*v);
        return std::nullopt;
    };
    f.returnPath = address(u"Return-Path");
    f.replyTo = address(u"Reply-To");
    f.deliveredTo = address(u"Delivered-To");
    f.from = address(u"From");
    return f;
}

QStringList RecipientDomains(QStringView recipients) {
    QStringList domains;
    for (QStringView piece : recipients.split(u' ', Qt::SkipEmptyParts)) {
        if (piece.contains(u'@'))
            domains.append(UpperAscii(ExtractDomain(ExtractAddress(piece))));
    }
    return domains;
}

RecipientDomainCheck CheckRecipientDomain(QStringView recipients, QStringView accountAddress) {
    const QString accountDomain = UpperAscii(ExtractDomain(accountAddress));
    const QStringList domains = RecipientDomains(recipients);
    RecipientDomainCheck check;
    check.firstRecipientDomain = domains.isEmpty() ? QString() : domains.first();
    // The result is true when no recipient domain equals the account's after upper-casing, which
    // includes recipients with no '@' at all.
    check.differs = !domains.contains(accountDomain);
    return check;
}

namespace {

bool IsBidiControl(char16_t u) {
    // U+202A to U+202E are the embeddings and overrides, and U+2066 to U+2069 are the isolates.
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString WithoutBidiControls(QStringView name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (!IsBidiControl(c.unicode()))
            out += c;
    return out;
}

bool IsVirusFileName(QStringView ruleContent, QStringView name) {
    if (name.isEmpty())
        return false;
    qsizetype start = 0;
    // The loop runs through size inclusive so that the last piece is compared too. Separators are
    // ';', ',' and whitespace; empty pieces never match, since name is not empty. "a.exe; b.scr"
    // matches "B.SCR".
    for (qsizetype i = 0; i <= ruleContent.size(); ++i) {
        if (i < ruleContent.size() && ruleContent[i] != u';' && ruleContent[i] != u',' &&
            !ruleContent[i].isSpace())
            continue;
        if (ruleContent.sliced(start, i - start).compare(name, Qt::CaseInsensitive) == 0)
            return true;
        start = i + 1;
    }
    return false;
}

QString SafeAttachmentName(QStringView name) {
    QString base;
    for (QChar c : AppPaths::SafeFileName(WithoutBidiControls(name))) {
        // C1 controls and the Unicode line separators are controls too.
        const char16_t u = c.unicode();
        if ((u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            continue;
        base += c;
    }
    base = base.trimmed();
    // "." and ".." would name directories rather than a file, so they fall back to the default
    // name.
    if (base == u"." || base == u"..")
        base.clear();
    if (base.toUtf8().size() > kMaxAttachmentNameBytes) {
        const qsizetype dot = base.lastIndexOf(u'.');
        // An extension is kept only when its dot is not the first character and it is at most 16
        // characters long, dot included.
        const QString extension =
            (dot > 0 && base.size() - dot <= 16) ? base.sliced(dot) : QString();
        // Every character takes at least one byte, so no more characters than bytes can stay.
        QString stem = base.first(
            std::min(base.size() - extension.size(), kMaxAttachmentNameBytes - extension.size()));
        // Characters are dropped from the stem's end until the UTF-8 form fits. A trailing low
        // surrogate goes together with its high one, so no half pair is left.
        while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxAttachmentNameBytes)
            stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
        base = stem + extension;
    }
    // A name made only of controls or blanks ends up empty and takes the stored default word.
    if (base.isEmpty())
        base = QString::fromUtf16(StoredWord::Attachment);
    return base;
}
