#include "MimeStructure.h"

#include "PlainMimeValue.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace {

// A Content-Type longer than this is not read for its boundary: every "--" line counts then.
constexpr qsizetype kMaxContentTypeBytes = 64 * 1024;

// A hash of a text read from its end, so that the ends of a line can be hashed in one backward
// walk. Texts that share a hash only make the scan count more, never less.
constexpr std::uint64_t kHashFactor = 0x100000001b3;

std::uint64_t HashFromEnd(std::uint64_t hash, char c) {
    return hash * kHashFactor + uchar(c) + 1;
}

bool ContainsIgnoringCase(QByteArrayView text, QByteArrayView lowerWord) {
    const qsizetype n = lowerWord.size();
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype k = 0;
        while (k < n && (text[i + k] | 0x20) == lowerWord[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool IsLinearBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The blanks the library allows after a delimiter.
bool IsLibraryBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArrayView WithoutTrailingBlanks(QByteArrayView text) {
    while (!text.isEmpty() && IsLinearBlank(text.back()))
        text.chop(1);
    return text;
}

QByteArrayView WithoutLineEnd(QByteArrayView line) {
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool IsEmptyLine(QByteArrayView line) {
    return WithoutLineEnd(line).isEmpty();
}

// The start of a Content-Type field: its name (any case), blanks, then the colon; -1 otherwise.
qsizetype ContentTypeValueStart(QByteArrayView line) {
    constexpr QByteArrayView name = "content-type";
    if (line.size() <= name.size() || line.first(name.size()).compare(name, Qt::CaseInsensitive))
        return -1;
    qsizetype i = name.size();
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i < line.size() && line[i] == ':' ? i + 1 : -1;
}

class StructureScan {
public:
    StructureScan(QByteArrayView entity, qsizetype maxParts, qsizetype maxContainers,
                  BoundaryReader readBoundary)
        : m_entity(entity), m_maxParts(maxParts), m_maxContainers(maxContainers),
          m_readBoundary(readBoundary) {}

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
            // In a header, the library ends the header at a delimiter of a multipart that encloses
            // it and skips any other line that is no field. A dash line there that names any
            // boundary is taken for a delimiter, and the lines after it are read as a header
            // either way (see takeDelimiter), so no field the library reads goes uncounted.
            if (m_inHeader && !endContentType())
                return false;
            const Delimiter d = delimiterOf(line);
            if (d != Delimiter::None)
                return takeDelimiter(d, pos);
        }
        if (!m_inHeader)
            return true;
        if (IsEmptyLine(line)) {
            if (!endBlock())
                return false;
            // The body of a message part starts with the message's own header.
            m_inHeader = m_block.namesMessage;
            startBlock(next, false);
            return true;
        }
        if (!takeHeaderLine(line))
            return false;
        // The library reads its input in pieces and, where a header line runs on into the next
        // piece, may take the rest of the line for a line of its own, a delimiter if it is one;
        // it then ends the header before that line and starts the next part's header with the
        // line's start joined to the line after the delimiter. Where the pieces fall is not
        // known here, so a delimiter that ends a header line counts, the line itself having been
        // read as a field above (the other reading), and the header after it may be anything: a
        // container of any kind, with any boundary.
        const qsizetype split = delimiterInsideLine(line);
        if (split < 0)
            return true;
        if (!takeDelimiter(Delimiter::Part, pos + split))
            return false;
        return takeAnyHeader();
    }

    // The header now starting may have a Content-Type of any kind and boundary.
    bool takeAnyHeader() {
        m_everyDashLine = true;
        m_anyDigest = true;
        m_block.namesMessage = true;
        return countContainer();
    }

    // A header line that is no delimiter and not empty: a field or a folded line of one.
    bool takeHeaderLine(QByteArrayView line) {
        if (line.front() == ' ' || line.front() == '\t') {
            if (m_inContentType) {
                appendToContentType("\n");
                appendToContentType(WithoutLineEnd(line));
            }
            return true;
        }
        if (!endContentType())
            return false;
        const qsizetype valueStart = ContentTypeValueStart(line);
        if (valueStart >= 0) {
            m_inContentType = true;
            appendToContentType(WithoutLineEnd(line).sliced(valueStart));
        }
        return true;
    }

    // The start of the first "--" after the line's start that begins a delimiter running to the
    // line's end (a closing one too); -1 when there is none.
    qsizetype delimiterInsideLine(QByteArrayView line) const {
        if (m_everyDashLine)
            return line.indexOf("--", 1);
        if (m_boundaryHashes.empty())
            return -1;
        const QByteArrayView text = WithoutTrailingBlanks(line);
        qsizetype first = dashesBeforeBoundaryAtEnd(text);
        if (text.endsWith("--")) {
            const qsizetype closing =
                dashesBeforeBoundaryAtEnd(WithoutTrailingBlanks(text.chopped(2)));
            if (closing >= 0 && (first < 0 || closing < first))
                first = closing;
        }
        return first;
    }

    // The first position past 0 where "--" and then a boundary run to the end of `text`; -1
    // when there is none. One walk back from the end, no longer than the longest boundary.
    qsizetype dashesBeforeBoundaryAtEnd(QByteArrayView text) const {
        if (text.size() < 3)
            return -1;
        qsizetype first = -1;
        std::uint64_t hash = 0; // of text[start..]
        const qsizetype stop = std::max<qsizetype>(3, text.size() - m_longestBoundary);
        for (qsizetype start = text.size();; --start) {
            if (text[start - 1] == '-' && text[start - 2] == '-' && m_boundaryHashes.count(hash))
                first = start - 2;
            if (start == stop)
                return first;
            hash = HashFromEnd(hash, text[start - 1]);
        }
    }

    Delimiter delimiterOf(QByteArrayView line) const {
        if (m_everyDashLine)
            return Delimiter::Part;
        if (m_boundaries.isEmpty())
            return Delimiter::None;
        const QByteArrayView text = WithoutTrailingBlanks(line.sliced(2));
        if (text.size() > m_longestBoundary + 2) // neither a boundary nor one and "--"
            return Delimiter::None;
        if (m_boundaries.contains(QByteArray::fromRawData(text.data(), text.size())))
            return Delimiter::Part;
        // A closing delimiter ends the header being read, so it must be one the library takes:
        // the boundary exactly, "--" right after it, then only the library's blanks.
        QByteArrayView closing = line.sliced(2);
        while (!closing.isEmpty() && IsLibraryBlank(closing.back()))
            closing.chop(1);
        if (closing.endsWith("--")) {
            closing.chop(2);
            if (m_exactBoundaries.contains(QByteArray::fromRawData(closing.data(), closing.size())))
                return Delimiter::Close;
        }
        return Delimiter::None;
    }

    bool takeDelimiter(Delimiter d, qsizetype pos) {
        // Inside a header, a delimiter may be a line the library skips, reading the lines after
        // it as the same header. So after a closing one the block goes on, and after a part's one
        // a message part named before it still has a message's header as its body. Where the
        // library did take the delimiter, this only reads and counts more.
        const bool headerGoesOn = m_inHeader && d == Delimiter::Close;
        if (m_inHeader && !headerGoesOn && !endBlock())
            return false;
        if (++m_parts > m_maxParts) {
            m_cutAt = pos;
            return false;
        }
        if (headerGoesOn)
            return true;
        const bool messageNamedInHeader = m_inHeader && m_block.namesMessage;
        // A part's header follows its delimiter; after the last one comes the epilogue.
        m_inHeader = d == Delimiter::Part;
        startBlock(pos, m_anyDigest);
        m_block.namesMessage = messageNamedInHeader;
        return true;
    }

    void startBlock(qsizetype start, bool parentIsDigest) {
        m_block = Block{};
        m_block.start = start;
        m_block.parentIsDigest = parentIsDigest;
        m_inContentType = false;
        m_contentType.clear();
        m_contentTypeTooLong = false;
        m_contentTypeUnsure = false;
    }

    // The library keeps a header line without any of its CR bytes, wherever they stand, and
    // keeps the LF between folded lines. But it decides what kind of part to make from the
    // value with the CR bytes in it, where one inside the type makes the value unreadable (and
    // the part of the kind a part without a type is): such a value is read with care.
    void appendToContentType(QByteArrayView text) {
        if (m_contentType.size() + text.size() > kMaxContentTypeBytes) {
            m_contentTypeTooLong = true;
            return;
        }
        for (const char c : text) {
            if (c != '\r')
                m_contentType += c;
            else
                m_contentTypeUnsure = true;
        }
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
        const bool tooLong = m_contentTypeTooLong;
        const bool unsure = m_contentTypeUnsure;
        m_contentTypeTooLong = false;
        m_contentTypeUnsure = false;
        const QByteArray value = std::exchange(m_contentType, {});
        // A value too long to read may name anything.
        if (tooLong) {
            m_block.everyTypePlain = false;
            ++m_block.typeFields;
            return takeAnyHeader();
        }
        // A value of the plain shape is read as the library reads it; of any other, every word
        // that may name a container is taken to, and the library reads its boundary.
        PlainMimeValue plain;
        const bool read = !unsure && ParsePlainMimeValue(value, true, plain);
        const auto names = [&](QByteArrayView part, QByteArrayView lowerWord) {
            return read ? part.compare(lowerWord, Qt::CaseInsensitive) == 0
                        : ContainsIgnoringCase(value, lowerWord);
        };
        const bool multipart = names(plain.type, "multipart");
        const bool message = names(plain.type, "message");
        m_block.everyTypePlain = (m_block.typeFields == 0 || m_block.everyTypePlain) && read;
        ++m_block.typeFields;
        m_block.namesMessage = m_block.namesMessage || message;
        if (multipart) {
            if (names(plain.subtype, "digest"))
                m_anyDigest = true;
            addBoundary(boundaryOf(value, read ? &plain : nullptr));
        }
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

    // The boundary of a multipart's value: read plainly when it is plain and holds no encoded
    // word (which the library may decode), else by the library.
    QByteArray boundaryOf(QByteArrayView value, const PlainMimeValue* plain) const {
        if (plain && !plain->param("boundary").contains("=?"))
            return plain->param("boundary").toByteArray();
        return m_readBoundary(value);
    }

    void addBoundary(QByteArrayView boundary) {
        if (boundary.isNull()) // without one, the library makes no parts
            return;
        const QByteArrayView trimmed = WithoutTrailingBlanks(boundary);
        if (m_boundaries.contains(QByteArray::fromRawData(trimmed.data(), trimmed.size())) &&
            m_exactBoundaries.contains(QByteArray::fromRawData(boundary.data(), boundary.size())))
            return;
        m_boundaries.insert(trimmed.toByteArray());
        m_exactBoundaries.insert(boundary.toByteArray());
        std::uint64_t hash = 0;
        for (qsizetype i = trimmed.size(); i > 0; --i)
            hash = HashFromEnd(hash, trimmed[i - 1]);
        m_boundaryHashes.insert(hash);
        m_longestBoundary = std::max(m_longestBoundary, boundary.size());
    }

    struct Block {
        qsizetype start = 0;
        bool parentIsDigest = false;
        int typeFields = 0;
        bool everyTypePlain = false; // some Content-Type, each of the plain shape
        bool namesMessage = false;
        bool counted = false; // counted as a container
    };

    const QByteArrayView m_entity;
    const qsizetype m_maxParts;
    const qsizetype m_maxContainers;
    const BoundaryReader m_readBoundary;
    qsizetype m_parts = 0;
    qsizetype m_containers = 0;
    qsizetype m_cutAt = 0;
    bool m_inHeader = true;
    Block m_block;
    bool m_inContentType = false;
    QByteArray m_contentType; // unfolded
    bool m_contentTypeTooLong = false;
    bool m_contentTypeUnsure = false;   // holds a CR byte: not taken for the plain shape
    QSet<QByteArray> m_boundaries;      // without trailing blanks, which a boundary line may add
    QSet<QByteArray> m_exactBoundaries; // as named, for closing delimiters
    std::unordered_set<std::uint64_t> m_boundaryHashes; // of m_boundaries, read from their ends
    qsizetype m_longestBoundary = 0;
    bool m_everyDashLine = false;
    bool m_anyDigest = false; // then every multipart's parts are taken as a digest's
};

} // namespace

MimeStructureLimit LimitMimeStructure(QByteArrayView entity, qsizetype maxParts,
                                      qsizetype maxContainers, BoundaryReader readBoundary) {
    return StructureScan(entity, maxParts, maxContainers, readBoundary).run();
}
