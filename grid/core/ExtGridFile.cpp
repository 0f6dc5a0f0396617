#include "ExtGridFile.h"

#include "AtomicFile.h"
#include "Cp1252.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ExtGridFile {

// --- line reader ------------------------------------------------------------------------------

LineReader::LineReader(QIODevice& device, qsizetype blockSize)
    : m_device(device), m_blockSize(std::max<qsizetype>(blockSize, 16)) {}

bool LineReader::fill() {
    if (m_atEnd)
        return false;
    if (m_begin > 0) { // keep the unread tail at the front
        const qsizetype tail = m_end - m_begin;
        if (tail > 0)
            std::memmove(m_buffer.data(), m_buffer.data() + m_begin, size_t(tail));
        m_begin = 0;
        m_end = tail;
    }
    if (m_buffer.size() - m_end < m_blockSize)
        m_buffer.resize(std::max(m_buffer.size() * 2, m_end + m_blockSize));
    const qint64 got = m_device.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (got <= 0) {
        m_failed = got < 0;
        m_atEnd = true;
        return false;
    }
    m_end += qsizetype(got);
    return true;
}

bool LineReader::next(QByteArrayView& line) {
    for (;;) {
        if (m_skipLf) {
            if (m_begin < m_end) {
                if (m_buffer[m_begin] == '\n')
                    ++m_begin;
                m_skipLf = false;
            } else if (!fill()) {
                m_skipLf = false;
            }
            continue;
        }
        const char* base = m_buffer.constData() + m_begin;
        const qsizetype avail = m_end - m_begin;
        const void* cr = avail > m_scanned
                             ? std::memchr(base + m_scanned, '\r', size_t(avail - m_scanned))
                             : nullptr;
        if (cr) {
            const qsizetype length = static_cast<const char*>(cr) - base;
            line = QByteArrayView(base, length);
            m_begin += length + 1;
            m_scanned = 0;
            m_skipLf = true;
            return true;
        }
        m_scanned = avail;
        if (fill())
            continue;
        // End of the file: what is left is the last line, without a final end-of-file mark.
        qsizetype length = m_end - m_begin;
        if (length > 0 && m_buffer[m_end - 1] == '\x1a')
            --length;
        const char* start = m_buffer.constData() + m_begin;
        m_begin = m_end;
        m_scanned = 0;
        if (length == 0)
            return false;
        line = QByteArrayView(start, length);
        return true;
    }
}

// --- small helpers ----------------------------------------------------------------------------

int RoundedPercent(int64_t n, int64_t d) {
    if (d <= 0)
        return 100;
    n = std::clamp<int64_t>(n, 0, d);
    const int64_t scaled = n * 100; // n <= d, both far below the overflow
    int64_t q = scaled / d;
    const int64_t twiceRest = 2 * (scaled % d);
    if (twiceRest > d || (twiceRest == d && (q & 1)))
        ++q;
    return int(q);
}

bool ParseDecimal(QByteArrayView text, qsizetype& pos, int& value) {
    const char* p = text.data() + pos;
    const char* const end = text.data() + text.size();
    while (p < end && *p == ' ')
        ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    const char* const digits = p;
    int64_t v = 0;
    for (; p < end && unsigned(*p - '0') < 10; ++p)
        if (v <= INT_MAX) // beyond that the value is only clamped
            v = v * 10 + (*p - '0');
    if (p == digits)
        return false;
    value = int(std::clamp<int64_t>(negative ? -v : v, INT_MIN, INT_MAX));
    pos = p - text.data();
    return true;
}

void DecodeAppend(QByteArrayView bytes, QString& out) {
    Cp1252::DecodeAppend(bytes, out);
}

QString Decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    out.resize(0);
    Cp1252::DecodeAppend(bytes, out);
    return out;
}

void EncodeAppend(QStringView text, QByteArray& out) {
    Cp1252::EncodeAppend(text, out);
}

namespace {

constexpr qsizetype kFlushBytes = qsizetype(1) << 20;

// An output block written through a pointer: room is made once per piece, and the block is
// handed on whenever it holds kFlushBytes.
class BlockSink {
public:
    explicit BlockSink(QByteArray& block) : m_block(block) { m_block.resize(qsizetype(1) << 16); }
    // Room for n more bytes; the caller writes them and calls advance.
    char* room(size_t n) {
        if (m_used + qsizetype(n) > m_block.size())
            m_block.resize(std::max(m_block.size() * 2, m_used + qsizetype(n)));
        return m_block.data() + m_used;
    }
    void advance(char* end) { m_used = end - m_block.data(); }
    void append(QByteArrayView bytes) {
        char* p = room(size_t(bytes.size()));
        if (!bytes.isEmpty())
            std::memcpy(p, bytes.data(), size_t(bytes.size()));
        m_used += bytes.size();
    }
    qsizetype used() const { return m_used; }
    QByteArrayView bytes() const { return QByteArrayView(m_block.constData(), m_used); }
    void clear() { m_used = 0; }
    // Leaves the block holding exactly what was written.
    void finish() { m_block.truncate(m_used); }

private:
    QByteArray& m_block;
    qsizetype m_used = 0;
};

char* PutNumber(char* p, int64_t value) {
    return std::to_chars(p, p + 24, value).ptr;
}

// A cell text in its file form, from its Windows-1252 bytes. A text holding a CR is stored
// with every CR as TAB and every LF as BS, so that the cell stays on one line; a text without
// a CR is stored as it is, an LF included. The reader turns TAB and BS back only in a text
// holding a BS, so a lone CR is stored as a whole line break, and a literal backspace
// anywhere, or a TAB in a text with a CR, as a blank: stored as they are they would come back
// as line breaks.
char* PutCellBytes(char* p, QByteArrayView text) {
    const char* src = text.data();
    const size_t n = size_t(text.size());
    if (std::memchr(src, '\r', n) == nullptr) {
        std::memcpy(p, src, n);
        for (char* bs = p; (bs = static_cast<char*>(std::memchr(bs, '\b', size_t(p + n - bs))));)
            *bs++ = ' ';
        return p + n;
    }
    for (size_t i = 0; i < n; ++i) {
        const char b = src[i];
        if (b == '\b' || b == '\t') {
            *p++ = ' ';
        } else if (b == '\r') {
            *p++ = '\t';
            if (i + 1 >= n || src[i + 1] != '\n')
                *p++ = '\b';
        } else if (b == '\n') {
            *p++ = '\b';
        } else {
            *p++ = b;
        }
    }
    return p;
}

// The bytes of a cell line as the cell gets them: when they hold a BS, TAB is CR and BS is LF;
// unless the grid keeps multi-line cells, only the first line is kept. Appended to out.
void AppendCellLineText(std::string& out, QByteArrayView bytes, bool multiLine) {
    const size_t start = out.size();
    out.append(bytes.data(), size_t(bytes.size()));
    const size_t n = size_t(bytes.size());
    char* p = out.data() + start;
    if (std::memchr(p, '\b', n) == nullptr)
        return;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '\t')
            p[i] = '\r';
        else if (p[i] == '\b')
            p[i] = '\n';
    }
    if (!multiLine) {
        const void* cr = std::memchr(p, '\r', n);
        if (cr)
            out.resize(start + size_t(static_cast<const char*>(cr) - p));
    }
}

bool Expect(QByteArrayView text, qsizetype& pos, char c);

// The start of a cell line, "col,row,", read the quick way when both are plain digits;
// anything else goes the general way of ParseDecimal.
bool ParseCellPosition(QByteArrayView line, qsizetype& pos, int& col, int& row) {
    const char* p = line.data();
    const char* const end = p + line.size();
    auto digits = [&](int& value) {
        const char* const first = p;
        int64_t v = 0;
        for (; p < end && unsigned(*p - '0') < 10; ++p)
            if (v <= INT_MAX)
                v = v * 10 + (*p - '0');
        value = int(std::min<int64_t>(v, INT_MAX));
        return p != first && p < end && *p == ',';
    };
    if (digits(col)) {
        ++p;
        if (digits(row)) {
            pos = p + 1 - line.data();
            return true;
        }
    }
    pos = 0;
    return ParseDecimal(line, pos, col) && Expect(line, pos, ',') && ParseDecimal(line, pos, row) &&
           Expect(line, pos, ',');
}

bool Expect(QByteArrayView text, qsizetype& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool OnlyBlanksFrom(QByteArrayView text, qsizetype pos) {
    for (; pos < text.size(); ++pos)
        if (text[pos] != ' ')
            return false;
    return true;
}

// Writes the whole file into out, handing each full block to flush (and the rest at the end).
template <class Flush>
void WriteGridFile(const ExtGridData& grid, QByteArray& out, Flush&& flush,
                   ProgressReporter& progress) {
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    const int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();
    const int realCols = grid.RealColCount();
    const int rowCount = grid.RowCount();
    BlockSink sink(out);

    char* p = sink.room(64);
    p = PutNumber(p, realCols - startCol);
    *p++ = ',';
    p = PutNumber(p, rowCount - startRow);
    *p++ = '\r';
    *p++ = '\n';
    sink.advance(p);
    for (int i = 0; i < realCols; ++i) {
        p = sink.room(64);
        std::memcpy(p, "cw ", 3);
        p = PutNumber(p + 3, i);
        *p++ = ',';
        p = PutNumber(p, i < grid.ColCount() ? grid.ColWidths(i) : grid.DefaultColWidth());
        *p++ = '\r';
        *p++ = '\n';
        sink.advance(p);
    }
    QByteArray wideText;
    for (int r = startRow; r < rowCount; ++r) {
        char rowPart[32]; // ",row," shared by the row's lines
        char* rowEnd = rowPart;
        *rowEnd++ = ',';
        rowEnd = PutNumber(rowEnd, r);
        *rowEnd++ = ',';
        const size_t rowLength = size_t(rowEnd - rowPart);
        for (int c = startCol; c < realCols; ++c) {
            QByteArrayView text;
            if (!grid.CellBytes(c, r, text)) { // a row kept in UTF-16
                wideText.resize(0);
                Cp1252::EncodeAppend(grid.Cells(c, r), wideText);
                text = wideText;
            }
            if (text.isEmpty())
                continue;
            // A CR in the text may take two bytes.
            p = sink.room(24 + rowLength + 2 * size_t(text.size()) + 2);
            p = PutNumber(p, c);
            std::memcpy(p, rowPart, rowLength);
            p = PutCellBytes(p + rowLength, text);
            *p++ = '\r';
            *p++ = '\n';
            sink.advance(p);
        }
        progress.report(r, rowCount - 1);
        if (sink.used() >= kFlushBytes) {
            flush(sink.bytes());
            sink.clear();
        }
    }
    flush(sink.bytes());
    sink.clear();
    sink.finish();
}

[[noreturn]] void RaiseCorrupt(const QString& fileName) {
    throw EExtGridError(QStringLiteral("File contains no data or corrupt file ") + fileName,
                        EExtGridError::Cause::CorruptFile, fileName);
}

} // namespace

// --- writer -----------------------------------------------------------------------------------

QByteArray SaveToBytes(const ExtGridData& grid, const ProgressHandler& progress) {
    ProgressReporter reporter(ResolveProgress(grid, progress));
    QByteArray out;
    QByteArray whole;
    WriteGridFile(
        grid, out, [&](QByteArrayView block) { whole.append(block); }, reporter);
    return whole;
}

void SaveToFile(const ExtGridData& grid, const QString& fileName, const ProgressHandler& progress) {
    const QString failure = QStringLiteral("Cannot create file ") + fileName;
    AtomicFileWriter writer(fileName);
    if (!writer.open())
        throw EExtGridError(failure, EExtGridError::Cause::CannotCreateFile, fileName);
    ProgressReporter reporter(ResolveProgress(grid, progress));
    QByteArray out;
    WriteGridFile(
        grid, out,
        [&](QByteArrayView block) {
            if (!block.isEmpty() && !writer.write(block))
                throw EExtGridError(failure, EExtGridError::Cause::CannotCreateFile, fileName);
        },
        reporter);
    if (!writer.commit())
        throw EExtGridError(failure, EExtGridError::Cause::CannotCreateFile, fileName);
}

// --- reader -----------------------------------------------------------------------------------

void LoadFromFile(ExtGridData& grid, const QString& fileName, const ProgressHandler& progress) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EExtGridError(QStringLiteral("Cannot open file ") + fileName,
                            EExtGridError::Cause::CannotOpenFile, fileName);
    LoadFromDevice(grid, file, fileName, progress);
}

void LoadFromDevice(ExtGridData& grid, QIODevice& device, const QString& fileName,
                    const ProgressHandler& progress) {
    ProgressReporter reporter(ResolveProgress(grid, progress));
    LineReader reader(device);
    QByteArrayView line;
    if (!reader.next(line)) {
        if (reader.failed())
            throw EExtGridError(QStringLiteral("Cannot read file ") + fileName,
                                EExtGridError::Cause::CannotReadFile, fileName);
        return; // an empty file leaves the grid as it is
    }
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    const int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();

    // The size line; an empty one keeps the counts, a malformed or too large one is refused
    // before anything changes.
    int64_t newCols = -1;
    int64_t newRows = -1;
    if (!line.isEmpty()) {
        qsizetype pos = 0;
        int cols = 0;
        int rows = 0;
        if (!ParseDecimal(line, pos, cols) || !Expect(line, pos, ',') ||
            !ParseDecimal(line, pos, rows) || !OnlyBlanksFrom(line, pos))
            RaiseCorrupt(fileName);
        newCols = std::max<int64_t>(int64_t(cols) + startCol, 1);
        newRows = std::max<int64_t>(int64_t(rows) + startRow, 1);
        if (newCols > MaxFileColumns || newRows > MaxFileRows)
            throw EExtGridError(
                QStringLiteral("Grid file asks for %1 columns and %2 rows, more than the limit "
                               "of %3 columns and %4 rows: ")
                        .arg(newCols)
                        .arg(newRows)
                        .arg(MaxFileColumns)
                        .arg(MaxFileRows) +
                    fileName,
                EExtGridError::Cause::FileTooLarge, fileName);
    }

    UpdateGuard update(grid);
    if (newCols > 0) {
        grid.SetColCount(int(newCols));
        grid.SetRowCount(int(newRows));
    }
    const int colCount = grid.ColCount();
    const int realCols = grid.RealColCount();
    const int rowCount = grid.RowCount();
    const bool multiLine = grid.Multilinecells;

    // The cells of one row are gathered and stored together; a row's lines normally follow
    // each other, and a row named again later is simply stored again.
    int pendingRow = -1;
    std::string pendingText;
    std::vector<std::pair<int, qsizetype>> pendingCells; // column, end in pendingText
    std::vector<ExtGridData::CellBytesItem> items;
    auto storePending = [&] {
        if (pendingRow < 0)
            return;
        items.resize(pendingCells.size());
        qsizetype begin = 0;
        for (size_t i = 0; i < pendingCells.size(); ++i) {
            const auto [col, end] = pendingCells[i];
            items[i] = {col, QByteArrayView(pendingText.data() + begin, end - begin)};
            begin = end;
        }
        grid.SetRowCellsCp1252(pendingRow, items);
        pendingRow = -1;
        pendingText.clear();
        pendingCells.clear();
    };

    while (reader.next(line)) {
        qsizetype pos = 0;
        int col = 0;
        if (line.size() >= 2 && line[0] == 'c' && line[1] == 'w') {
            pos = 2;
            int width = 0;
            if (ParseDecimal(line, pos, col) && Expect(line, pos, ',') &&
                ParseDecimal(line, pos, width) && col >= 0 && col < colCount && width >= 0)
                grid.SetColWidths(col, width);
            continue;
        }
        int row = 0;
        if (!ParseCellPosition(line, pos, col, row))
            continue; // not a cell line
        if (col >= 0 && col < realCols && row >= 0 && row < rowCount) {
            if (row != pendingRow)
                storePending();
            pendingRow = row;
            AppendCellLineText(pendingText, line.sliced(pos), multiLine);
            pendingCells.emplace_back(col, qsizetype(pendingText.size()));
        }
        reporter.report(row, rowCount - 1);
    }
    storePending();
    if (reader.failed())
        throw EExtGridError(QStringLiteral("Cannot read file ") + fileName,
                            EExtGridError::Cause::CannotReadFile, fileName);
}

} // namespace ExtGridFile
