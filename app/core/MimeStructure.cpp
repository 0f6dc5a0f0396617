#include "MimeStructure.h"

#include <QByteArray>
#include <QSet>

#include <cstring>

namespace {

// A Content-Type longer than this is not read for its boundary: every "--" line counts then.
constexpr qsizetype kMaxContentTypeBytes = 64 * 1024;
// A field naming more boundaries than this hides which one the library takes.
constexpr int kMaxBoundariesPerField = 8;

qsizetype findIgnoringCase(QByteArrayView text, QByteArrayView lowerWord, qsizetype from = 0) {
    const qsizetype n = lowerWord.size();
    for (qsizetype i = from; i + n <= text.size(); ++i) {
        if ((text[i] | 0x20) != lowerWord[0])
            continue;
        qsizetype k = 1;
        while (k < n && (text[i + k] | 0x20) == lowerWord[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

bool containsIgnoringCase(QByteArrayView text, QByteArrayView lowerWord) {
    return findIgnoringCase(text, lowerWord) >= 0;
}

bool isLinearBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

QByteArrayView withoutTrailingBlanks(QByteArrayView text) {
    while (!text.isEmpty() && isLinearBlank(text.back()))
        text.chop(1);
    return text;
}

QByteArrayView withoutLineEnd(QByteArrayView line) {
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isEmptyLine(QByteArrayView line) {
    return withoutLineEnd(line).isEmpty();
}

// A token character of a media type (RFC 2045).
bool isTokenChar(char c) {
    return uchar(c) > ' ' && uchar(c) < 0x7f && !std::strchr("()<>@,;:\\\"/[]?=", c);
}

bool isPlainNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '+' || c == '.';
}

// A plain "type/subtype" first, after blanks and tabs only: what the library surely reads as a
// type of its own (a field it may not read gives a digest's part the type of a message).
bool isPlainMediaType(QByteArrayView value) {
    qsizetype i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    const qsizetype typeStart = i;
    while (i < value.size() && isPlainNameChar(value[i]))
        ++i;
    if (i == typeStart || i >= value.size() || value[i] != '/')
        return false;
    const qsizetype subtypeStart = ++i;
    while (i < value.size() && isPlainNameChar(value[i]))
        ++i;
    return i > subtypeStart;
}

// The start of a Content-Type field: its name (any case), blanks, then the colon; -1 otherwise.
qsizetype contentTypeValueStart(QByteArrayView line) {
    constexpr QByteArrayView name = "content-type";
    if (line.size() <= name.size() || findIgnoringCase(line.first(name.size()), name) != 0)
        return -1;
    qsizetype i = name.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i < line.size() && line[i] == ':' ? i + 1 : -1;
}

class StructureScan {
public:
    StructureScan(QByteArrayView entity, qsizetype maxParts, qsizetype maxContainers)
        : m_entity(entity), m_maxParts(maxParts), m_maxContainers(maxContainers) {}

    MimeStructureLimit run() {
        const char* const data = m_entity.data();
        for (qsizetype pos = 0; pos < m_entity.size();) {
            const void* lf = std::memchr(data + pos, '\n', size_t(m_entity.size() - pos));
            const qsizetype next = lf ? static_cast<const char*>(lf) - data + 1 : m_entity.size();
            if (!takeLine(m_entity.sliced(pos, next - pos), pos, next))
                return {m_cutAt, true};
            pos = next;
        }
        if (m_inHeader && !endBlock())
            return {m_cutAt, true};
        return {m_entity.size(), false};
    }

private:
    enum class Delimiter { None, Part, Close };

    // False once a limit is passed (m_cutAt then says where).
    bool takeLine(QByteArrayView line, qsizetype pos, qsizetype next) {
        if (line.startsWith("--")) {
            // The line ends a Content-Type being read, whose boundary it may already be (the
            // library takes a header line that is no field as the start of the content).
            if (m_inHeader && !endContentType())
                return false;
            const Delimiter d = delimiterOf(line);
            if (d != Delimiter::None)
                return takeDelimiter(d, pos);
        }
        if (!m_inHeader)
            return true;
        if (isEmptyLine(line)) {
            if (!endBlock())
                return false;
            // The body of a message part starts with the message's own header.
            m_inHeader = m_block.namesMessage;
            startBlock(next, false);
            return true;
        }
        if (line.front() == ' ' || line.front() == '\t') {
            if (m_inContentType)
                appendToContentType(withoutLineEnd(line));
            return true;
        }
        if (!endContentType())
            return false;
        const qsizetype valueStart = contentTypeValueStart(line);
        if (valueStart >= 0) {
            m_inContentType = true;
            appendToContentType(withoutLineEnd(line).sliced(valueStart));
        }
        return true;
    }

    Delimiter delimiterOf(QByteArrayView line) const {
        if (m_everyDashLine)
            return Delimiter::Part;
        if (m_boundaries.isEmpty())
            return Delimiter::None;
        const QByteArrayView text = withoutTrailingBlanks(line.sliced(2));
        if (m_boundaries.contains(QByteArray::fromRawData(text.data(), text.size())))
            return Delimiter::Part;
        if (text.endsWith("--")) {
            const QByteArrayView closed = withoutTrailingBlanks(text.chopped(2));
            if (m_boundaries.contains(QByteArray::fromRawData(closed.data(), closed.size())))
                return Delimiter::Close;
        }
        return Delimiter::None;
    }

    bool takeDelimiter(Delimiter d, qsizetype pos) {
        if (m_inHeader && !endBlock())
            return false;
        if (++m_parts > m_maxParts) {
            m_cutAt = pos;
            return false;
        }
        // A part's header follows its delimiter; after the last one comes the epilogue.
        m_inHeader = d == Delimiter::Part;
        startBlock(pos, m_anyDigest);
        return true;
    }

    void startBlock(qsizetype start, bool parentIsDigest) {
        m_block = Block{};
        m_block.start = start;
        m_block.parentIsDigest = parentIsDigest;
        m_inContentType = false;
        m_contentType.clear();
        m_contentTypeTooLong = false;
    }

    // The library reads a header line without any of its CR bytes, wherever they stand.
    void appendToContentType(QByteArrayView text) {
        if (m_contentType.size() + text.size() > kMaxContentTypeBytes) {
            m_contentTypeTooLong = true;
            return;
        }
        for (const char c : text)
            if (c != '\r')
                m_contentType += c;
    }

    bool endBlock() {
        if (!endContentType())
            return false;
        // A digest's part without a plain type of its own is a forwarded message.
        if (m_block.parentIsDigest && !m_block.everyTypePlain) {
            m_block.namesMessage = true;
            return countContainer();
        }
        return true;
    }

    bool endContentType() {
        if (!m_inContentType)
            return true;
        m_inContentType = false;
        const QByteArrayView value = m_contentType;
        const bool multipart = containsIgnoringCase(value, "multipart");
        const bool message = containsIgnoringCase(value, "message");
        m_block.everyTypePlain = (m_block.typeFields == 0 || m_block.everyTypePlain) &&
                                 !m_contentTypeTooLong && isPlainMediaType(value);
        ++m_block.typeFields;
        m_block.namesMessage = m_block.namesMessage || message;
        if (multipart) {
            if (containsIgnoringCase(value, "digest"))
                m_anyDigest = true;
            if (m_contentTypeTooLong || !addBoundaries(value))
                m_everyDashLine = true;
        }
        m_contentType.clear();
        m_contentTypeTooLong = false;
        return (multipart || message) ? countContainer() : true;
    }

    bool countContainer() {
        if (m_block.counted)
            return true;
        m_block.counted = true;
        if (++m_containers > m_maxContainers) {
            m_cutAt = m_block.start;
            return false;
        }
        return true;
    }

    // Adds what each "boundary" parameter of the field may hold, read the ways the library may
    // read it; false when the field is not plain enough to tell (comments, escapes, encodings,
    // continuations of RFC 2231, 8-bit bytes).
    bool addBoundaries(QByteArrayView value) {
        for (const char c : value)
            if (uchar(c) >= 0x80 || c == '\\' || c == '(')
                return false;
        int found = 0;
        for (qsizetype at = findIgnoringCase(value, "boundary"); at >= 0;
             at = findIgnoringCase(value, "boundary", at + 1)) {
            qsizetype i = at + 8;
            while (i < value.size() && isLinearBlank(value[i]))
                ++i;
            if (i < value.size() && value[i] == '*')
                return false;
            if (i >= value.size() || value[i] != '=')
                continue;
            if (++found > kMaxBoundariesPerField)
                return false;
            ++i;
            while (i < value.size() && isLinearBlank(value[i]))
                ++i;
            if (i < value.size() && value[i] == '"') {
                const qsizetype close = value.indexOf('"', i + 1);
                if (close < 0)
                    return false;
                if (!addBoundary(value.sliced(i + 1, close - i - 1)))
                    return false;
                continue;
            }
            const QByteArrayView rest = value.sliced(i);
            qsizetype token = 0;
            while (token < rest.size() && isTokenChar(rest[token]))
                ++token;
            qsizetype word = 0;
            while (word < rest.size() && rest[word] != ';' && !isLinearBlank(rest[word]))
                ++word;
            qsizetype field = rest.indexOf(';');
            if (field < 0)
                field = rest.size();
            if (!addBoundary(rest.first(token)) || !addBoundary(rest.first(word)) ||
                !addBoundary(rest.first(field)))
                return false;
        }
        return true;
    }

    bool addBoundary(QByteArrayView boundary) {
        if (boundary.contains("=?"))
            return false; // the library may decode it as an encoded word
        m_boundaries.insert(withoutTrailingBlanks(boundary).toByteArray());
        return true;
    }

    struct Block {
        qsizetype start = 0;
        bool parentIsDigest = false;
        int typeFields = 0;
        bool everyTypePlain = false; // some Content-Type, each a plain "type/subtype"
        bool namesMessage = false;
        bool counted = false; // counted as a container
    };

    const QByteArrayView m_entity;
    const qsizetype m_maxParts;
    const qsizetype m_maxContainers;
    qsizetype m_parts = 0;
    qsizetype m_containers = 0;
    qsizetype m_cutAt = 0;
    bool m_inHeader = true;
    Block m_block;
    bool m_inContentType = false;
    QByteArray m_contentType; // unfolded
    bool m_contentTypeTooLong = false;
    QSet<QByteArray> m_boundaries; // without trailing blanks, which a boundary line may add
    bool m_everyDashLine = false;
    bool m_anyDigest = false; // then every multipart's parts are taken as a digest's
};

} // namespace

MimeStructureLimit LimitMimeStructure(QByteArrayView entity, qsizetype maxParts,
                                      qsizetype maxContainers) {
    return StructureScan(entity, maxParts, maxContainers).run();
}
