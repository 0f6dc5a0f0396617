#include "DataFiles.h"
#include "Language.h"

#include "AtomicFile.h"
#include "Cp1252.h"
#include "UnreadableFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Lines are decoded into blocks of about this many characters, shared by the lines they hold.
constexpr qsizetype kBlockChars = 32 * 1024;

// True when some byte is 0x80..0x9F, the one range where Windows-1252 differs from Latin-1.
bool HasCp1252Specials(const unsigned char* p, qsizetype n) {
    unsigned char high = 0;
    for (qsizetype i = 0; i < n; ++i)
        high |= p[i];
    if (!(high & 0x80))
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (p[i] >= 0x80 && p[i] <= 0x9F)
            return true;
    return false;
}

void DecodeCp1252(const unsigned char* src, qsizetype n, char16_t* dst) {
    if (!HasCp1252Specials(src, n)) {
        for (qsizetype i = 0; i < n; ++i) // Latin-1: a plain widening the compiler vectorises
            dst[i] = src[i];
        return;
    }
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = Cp1252::ToUnicode(src[i]);
}

// Splits bytes into lines (CR LF, LF or a lone CR end one) and hands each, its line end left
// out, to a sink: sink.line(start, end) for each, then sink.endOfPiece() once no more lines of
// the piece follow (the bytes stay valid until then).
template <class Sink> class LineSplitter {
public:
    explicit LineSplitter(Sink& sink) : m_sink(sink) {}

    // The lines ended within bytes, from the start; returns how many bytes they took. Unless at
    // the end of the file, a line whose end has not been read yet is left for the next call, as
    // is a CR that may prove the first half of a CR LF.
    qsizetype take(QByteArrayView bytes, bool atEnd) {
        const char* const data = bytes.data();
        const qsizetype size = bytes.size();
        auto find = [&](qsizetype from, qsizetype to, char c) {
            const void* hit = std::memchr(data + from, c, size_t(to - from));
            return hit ? qsizetype(static_cast<const char*>(hit) - data) : to;
        };
        qsizetype start = 0;
        qsizetype lf = -1; // the next LF at or after start, or size when there is none
        while (start < size) {
            if (lf < start)
                lf = find(start, size, '\n');
            const qsizetype cr = find(start, lf, '\r');
            const qsizetype end = cr < lf ? cr : lf;
            if (!atEnd && end + 1 >= size && (end == size || data[end] == '\r'))
                break;
            m_sink.line(data + start, data + end);
            // CR LF is one line end; a CR anywhere else ends a line by itself.
            start = (end == cr && cr + 1 == lf && lf < size) ? lf + 1 : end + 1;
        }
        m_sink.endOfPiece();
        return start < size ? start : size;
    }

private:
    Sink& m_sink;
};

// The file is read a piece at a time into one buffer, which grows only for a longer line.
constexpr qsizetype kReadChunk = 64 * 1024;

template <class Sink> bool SplitFileLines(const QString& path, Sink& sink, QString* error) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    LineSplitter<Sink> splitter(sink);
    std::vector<char> buffer(static_cast<size_t>(kReadChunk));
    qsizetype held = 0; // bytes of a line not yet ended, at the start of the buffer
    bool atEnd = false;
    while (!atEnd) {
        if (held == qsizetype(buffer.size()))
            buffer.resize(buffer.size() * 2);
        // A failed read ends the list where it stopped, as reading the file whole would.
        const qint64 got = file.read(buffer.data() + held, qint64(buffer.size()) - held);
        atEnd = got <= 0;
        const qsizetype have = held + (got > 0 ? qsizetype(got) : 0);
        const qsizetype taken = splitter.take(QByteArrayView(buffer.data(), have), atEnd);
        held = have - taken;
        std::memmove(buffer.data(), buffer.data() + taken, size_t(held));
    }
    return true;
}

// The lines of a text file, one QString each, without an allocation per line: consecutive lines
// are decoded together into one block, the bytes read and the characters of the block matching
// one for one, and each line is a QString over its part of the block. The byte that ended a
// line becomes the '\0' that follows the text of every QString. Qt's implicit sharing counts the
// lines that use a block: a line that is changed is copied out of it first, and the block goes
// when its last line does.
class LineDecoder {
public:
    explicit LineDecoder(QStringList* lines) : m_lines(lines) {}

    void line(const char* start, const char* end) {
        if (!m_spans.empty() && end - m_blockStart >= kBlockChars)
            endOfPiece();
        if (m_spans.empty())
            m_blockStart = start;
        m_spans.push_back({start, end});
    }

    void endOfPiece() {
        if (m_spans.empty())
            return;
        const qsizetype chars = m_spans.back().end - m_blockStart + 1; // + the last '\0'
        QString block(chars, Qt::Uninitialized);
        QString::DataPointer& blockData = block.data_ptr();
        char16_t* const base = blockData.data();
        DecodeCp1252(reinterpret_cast<const unsigned char*>(m_blockStart), chars - 1, base);
        for (const Span& span : m_spans) {
            char16_t* const text = base + (span.start - m_blockStart);
            base[span.end - m_blockStart] = 0;
            blockData.d_ptr()->ref();
            m_lines->append(
                QString(QString::DataPointer(blockData.d_ptr(), text, span.end - span.start)));
        }
        m_spans.clear();
    }

private:
    struct Span {
        const char *start, *end; // the bytes of one line, its line end left out
    };

    QStringList* m_lines;
    std::vector<Span> m_spans; // the lines of the block being gathered
    const char* m_blockStart = nullptr;
};

// Hands each line to a callback as its Windows-1252 bytes.
class LineForwarder {
public:
    explicit LineForwarder(const std::function<void(QByteArrayView)>& line) : m_line(line) {}
    void line(const char* start, const char* end) { m_line(QByteArrayView(start, end)); }
    void endOfPiece() {}

private:
    const std::function<void(QByteArrayView)>& m_line;
};

} // namespace

bool LoadTextList(const QString& path, QStringList* lines, QString* error) {
    lines->clear();
    LineDecoder decoder(lines);
    return SplitFileLines(path, decoder, error);
}

bool ReadTextLines(const QString& path, const std::function<void(QByteArrayView)>& line,
                   QString* error) {
    LineForwarder forwarder(line);
    return SplitFileLines(path, forwarder, error);
}

bool SaveTextList(const QString& path, const QStringList& lines, QString* error) {
    QByteArray out;
    for (const QString& line : lines) {
        Cp1252::EncodeAppend(line, out);
        out += "\r\n";
    }
    return SaveTextLines(path, out, error);
}

bool SaveTextLines(const QString& path, const QByteArray& lines, QString* error) {
    // An empty file is what a failed write leaves; an empty list is no file at all.
    if (lines.isEmpty())
        return RemoveEmptiedDataFile(path, error);
    return WriteFileAtomically(path, lines, error);
}

QString SaveFailedMessage(Language language, const QString& fileName, const QString& reason) {
    const QString name = QFileInfo(fileName).fileName();
    return Pick(language,
                "Não foi possível gravar o arquivo %1 (%2). A cópia anterior foi mantida.",
                "Could not save the file %1 (%2). The previous copy was kept.")
        .arg(name, reason);
}

SaveOutcome MakeSaveOutcome(bool ok, Language language, const QString& fileName,
                            const QString& reason) {
    if (ok)
        return {};
    return {false, SaveFailedMessage(language, fileName, reason)};
}

void CaseInsensitiveSet::assign(const QStringList& entries) {
    m_keys.clear();
    m_keys.reserve(entries.size());
    for (const QString& e : entries)
        insert(e);
}

void CaseInsensitiveSet::insert(QStringView entry) {
    if (!entry.isEmpty())
        m_keys.insert(entry.toString().toCaseFolded());
}

bool CaseInsensitiveSet::contains(QStringView text) const {
    return !text.isEmpty() && m_keys.contains(text.toString().toCaseFolded());
}
