#include "MimeSplit.h"

#include <vector>

namespace {

// Longer lines are left to the library, whose scanning reads lines through a bounded buffer.
constexpr qsizetype kMaxLine = 2000;

enum class Found { Nothing, End, Boundary, EndBoundary };

class Splitter {
public:
    Splitter(QByteArrayView data, const MimeSplitReader& reader, int maxDepth, int maxLeaves)
        : m_data(data), m_reader(reader), m_maxDepth(maxDepth), m_leavesLeft(maxLeaves) {}

    MimeSplitResult run() {
        MimeSplitResult result;
        entity(0, false, &result);
        result.followed = m_ok;
        return result;
    }

private:
    // Where the line at `from` ends (its LF); -1 when no line end follows.
    qsizetype lineEnd(qsizetype from) const { return m_data.indexOf('\n', from); }

    bool isBoundary(QByteArrayView line, QByteArrayView boundary) {
        if (!line.startsWith(boundary))
            return false;
        for (const char c : line.sliced(boundary.size())) {
            if (c == ' ' || c == '\t')
                continue;
            if (c == '\r')
                m_ok = false; // a CR inside trailing blanks: not followed
            return false;
        }
        return true;
    }

    // Whether a line (without its line end and one CR before it) is a boundary of any open
    // multipart, the innermost first, each as its closing line before its plain one.
    Found check(QByteArrayView line) {
        if (line.size() < 2 || line[0] != '-' || line[1] != '-')
            return Found::Nothing;
        for (qsizetype level = qsizetype(m_bounds.size()) - 1; level >= 0; --level) {
            const QByteArray& b = m_bounds[size_t(level)];
            if (isBoundary(line, b + "--")) {
                m_matchedLevel = level;
                return Found::EndBoundary;
            }
            if (isBoundary(line, b)) {
                m_matchedLevel = level;
                return Found::Boundary;
            }
        }
        return Found::Nothing;
    }

    // Content lines from m_pos to the next boundary line (m_pos is left at it) or the end.
    // `crlf` is how many bytes before the boundary line belong to it: the line end of the line
    // before, LF or CR LF as that line has it (the library goes by the boundary line's own line
    // end, and so takes the last character of a line that ends in LF before a boundary in CR LF,
    // or leaves the CR of a CR LF before a boundary in LF).
    Found scan(qsizetype* lineStart, int* crlf) {
        const qsizetype from = m_pos;
        qsizetype p = m_pos;
        while (p < m_data.size()) {
            // A last line without a line end is looked at as any other.
            qsizetype nl = lineEnd(p);
            if (nl < 0)
                nl = m_data.size();
            if (nl - p > kMaxLine) {
                m_ok = false;
                return Found::End;
            }
            QByteArrayView line = m_data.sliced(p, nl - p);
            if (line.endsWith('\r'))
                line.chop(1);
            const Found found = check(line);
            if (!m_ok)
                return Found::End;
            if (found != Found::Nothing) {
                *lineStart = p;
                *crlf = p == from ? 0 : (p - 1 > from && m_data[p - 2] == '\r' ? 2 : 1);
                m_pos = p;
                return found;
            }
            p = nl + 1;
        }
        *lineStart = m_data.size();
        *crlf = 0;
        m_pos = m_data.size();
        return Found::End;
    }

    void skipLine() {
        const qsizetype nl = lineEnd(m_pos);
        m_pos = nl < 0 ? m_data.size() : nl + 1;
    }

    // The header block at m_pos up to its blank line (m_pos is left after that line).
    bool headerBlock(QByteArrayView* header) {
        const qsizetype start = m_pos;
        for (qsizetype p = m_pos;;) {
            const qsizetype nl = lineEnd(p);
            if (nl < 0)
                return false;
            const QByteArrayView line = m_data.sliced(p, nl - p);
            if (line.isEmpty() || line == "\r") {
                *header = m_data.sliced(start, p - start);
                m_pos = nl + 1;
                return true;
            }
            // A boundary or a line of blanks among the fields: the library has rules of its own.
            if (line.startsWith("--") || line.trimmed().isEmpty())
                return false;
            p = nl + 1;
        }
    }

    Found entity(int depth, bool parentIsDigest, MimeSplitResult* top) {
        QByteArrayView header;
        if (depth > m_maxDepth || !headerBlock(&header)) {
            m_ok = false;
            return Found::End;
        }
        const MimeBlock block = m_reader.classify(header, parentIsDigest);
        if (block.kind == MimeBlock::Kind::Multipart)
            return multipart(block, depth, top);
        if (block.kind == MimeBlock::Kind::Message)
            return message(depth);
        if (block.kind != MimeBlock::Kind::Leaf || --m_leavesLeft < 0) {
            m_ok = false;
            return Found::End;
        }
        const qsizetype contentStart = m_pos;
        if (m_bounds.empty()) {
            // A leaf outside any multipart runs to the end.
            if (!m_reader.leaf(header, m_data.sliced(contentStart)))
                m_ok = false;
            m_pos = m_data.size();
            return Found::End;
        }
        qsizetype lineStart = 0;
        int crlf = 0;
        const Found found = scan(&lineStart, &crlf);
        if (!m_ok)
            return Found::End;
        // The line end before a boundary belongs to the boundary.
        const qsizetype end = found == Found::End ? m_data.size() : lineStart - crlf;
        if (end < contentStart ||
            !m_reader.leaf(header, m_data.sliced(contentStart, end - contentStart))) {
            m_ok = false;
            return Found::End;
        }
        return found;
    }

    // A forwarded message: none when a boundary follows at once, else its header block and body.
    Found message(int depth) {
        if (!m_bounds.empty()) {
            if (m_pos >= m_data.size())
                return Found::End;
            qsizetype nl = lineEnd(m_pos);
            if (nl < 0)
                nl = m_data.size();
            QByteArrayView line = m_data.sliced(m_pos, nl - m_pos);
            if (line.endsWith('\r'))
                line.chop(1);
            const Found found = check(line);
            if (!m_ok)
                return Found::End;
            if (found != Found::Nothing)
                return found;
        }
        return entity(depth + 1, false, nullptr);
    }

    Found multipart(const MimeBlock& block, int depth, MimeSplitResult* top) {
        if (block.boundary.isEmpty()) {
            m_ok = false;
            return Found::End;
        }
        m_bounds.push_back("--" + block.boundary);
        const qsizetype level = qsizetype(m_bounds.size()) - 1;
        const qsizetype faceStart = m_pos;
        qsizetype lineStart = 0;
        int crlf = 0;
        Found found = scan(&lineStart, &crlf);
        if (!m_ok)
            return Found::End;
        if (top) {
            top->multipart = true;
            const qsizetype length = lineStart - faceStart;
            if (length >= crlf) {
                top->prologue = PrologueText(m_data.sliced(faceStart, length - crlf));
                top->hasPrologue = true;
            }
        }
        // A parent's delimiter before the first part ends this multipart without parts.
        if (found == Found::Boundary && m_matchedLevel == level) {
            do {
                skipLine();
                found = entity(depth + 1, block.digest, nullptr);
                if (!m_ok)
                    return Found::End;
            } while (found == Found::Boundary && m_matchedLevel == level);
        }
        if (found == Found::EndBoundary && m_matchedLevel == level) {
            skipLine();
            m_bounds.pop_back();
            found = scan(&lineStart, &crlf); // the epilogue, not kept
        } else {
            m_bounds.pop_back();
        }
        return m_ok ? found : Found::End;
    }

    QByteArrayView m_data;
    const MimeSplitReader& m_reader;
    int m_maxDepth;
    int m_leavesLeft;
    qsizetype m_pos = 0;
    std::vector<QByteArray> m_bounds; // "--" + boundary, the innermost last
    qsizetype m_matchedLevel = -1;
    bool m_ok = true;
};

} // namespace

QByteArray PrologueText(QByteArrayView bytes) {
    QByteArray text = bytes.toByteArray();
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    text.replace("\r\n", "\n");
    return text;
}

MimeSplitResult SplitMimeEntity(QByteArrayView entity, const MimeSplitReader& reader, int maxDepth,
                                int maxLeaves) {
    return Splitter(entity, reader, maxDepth, maxLeaves).run();
}
