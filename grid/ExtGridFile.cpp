/*
 * Saves a grid to a line-based Windows-1252 text file and loads it back. The file holds a size
 * line "cols,rows", one "cw col,width" line per column and one "col,row,text" line per non-empty
 * cell, each ended by CR LF. WriteGridFile builds the bytes in blocks and hands them to a flush
 * callback: SaveToBytes ignores it, and SaveToFile passes each block to an AtomicFileWriter.
 * LoadFromDevice reads lines through LineReader, which splits on CR only, so an LF inside a cell
 * text stays in its line. AppendCellText and DecodeCellText are the matching pair for cell texts.
 */
#include "ExtGridFile.h"

#include "AtomicFile.h"
#include "Cp1252.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>

namespace ExtGridFile {

// --- line reader ------------------------------------------------------------------------------

LineReader::LineReader(QIODevice& device, qsizetype blockSize)
    : device_(device), blockSize_(std::max<qsizetype>(blockSize, 16)) {}

// Moves the unread bytes to the front and reads one more block after them. Returns false once the
// device gives nothing more; failed_ is set only for a read error, and every later call returns
// false at once.
bool LineReader::fill() {
    if (atEnd_)
        return false;
    if (begin_ > 0) { // keep the unread tail at the front
        const qsizetype tail = end_ - begin_;
        if (tail > 0)
            std::memmove(buffer_.data(), buffer_.data() + begin_, size_t(tail));
        begin_ = 0;
        end_ = tail;
    }
    // Grows to at least one free block, at least doubling the size. For example, a 16-byte buffer
    // holding 10 bytes, with a 16-byte block, grows to 32.
    if (buffer_.size() - end_ < blockSize_)
        buffer_.resize(std::max(buffer_.size() * 2, end_ + blockSize_));
    const qint64 got = device_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (got <= 0) {
        failed_ = got < 0;
        atEnd_ = true;
        return false;
    }
    end_ += qsizetype(got);
    return true;
}

// Returns the next line without its end mark as a view into the buffer, so the view is valid only
// until the next call. A line ends at CR, and one LF right after it is dropped. CR and CR LF
// therefore both end a line, while a lone LF stays inside the line.
bool LineReader::next(QByteArrayView& line) {
    for (;;) {
        // skipLf_ carries the LF check across a fill when the CR was the last byte read.
        if (skipLf_) {
            if (begin_ < end_) {
                if (buffer_[begin_] == '\n')
                    ++begin_;
                skipLf_ = false;
            } else if (!fill()) {
                skipLf_ = false;
            }
            continue;
        }
        const char* base = buffer_.constData() + begin_;
        const qsizetype avail = end_ - begin_;
        // scanned_ counts the bytes after begin_ already searched without finding a CR, so a long
        // line spanning several fills is scanned only once. The memmove in fill keeps that offset
        // valid.
        const void* cr = avail > scanned_
                             ? std::memchr(base + scanned_, '\r', size_t(avail - scanned_))
                             : nullptr;
        if (cr) {
            const qsizetype length = static_cast<const char*>(cr) - base;
            line = QByteArrayView(base, length);
            begin_ += length + 1;
            scanned_ = 0;
            skipLf_ = true;
            return true;
        }
        scanned_ = avail;
        if (fill())
            continue;
        // End of the file: what is left is the last line, without a final end-of-file mark.
        qsizetype length = end_ - begin_;
        if (length > 0 && buffer_[end_ - 1] == '\x1a')
            --length;
        const char* start = buffer_.constData() + begin_;
        begin_ = end_;
        scanned_ = 0;
        // A file ending in CR LF leaves nothing here, so it yields no extra empty line; a lone end
        // mark also counts as nothing.
        if (length == 0)
            return false;
        line = QByteArrayView(start, length);
        return true;
    }
}

// --- small helpers ----------------------------------------------------------------------------

int RoundedPercent(int64_t n, int64_t d) {
    // Computes n*100/d rounded half to even, with n clamped to 0..d and a non-positive d reported
    // as 100. For example, 1 of 8 is 12.5 and gives 12, and 3 of 8 is 37.5 and gives 38.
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

// Reads an optionally signed decimal at pos, after leading blanks, and moves pos past it. With no
// digits it returns false and leaves pos and value untouched. Digits stop accumulating once past
// INT_MAX, so 99999999999 yields INT_MAX and -99999999999 yields INT_MIN.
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

namespace {

// Built once on first use with one UTF-16 unit per byte, so decoding is one table lookup per byte.
const std::array<char16_t, 256>& DecodeTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = Cp1252::toUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

} // namespace

// Appends one character per byte by growing the string first and writing into its buffer in place.
void DecodeAppend(QByteArrayView bytes, QString& out) {
    const std::array<char16_t, 256>& table = DecodeTable();
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = table[src[i]];
}

QString Decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    out.resize(0);
    DecodeAppend(bytes, out);
    return out;
}

// Writes one byte per UTF-16 unit: ASCII as it is, anything else through Cp1252::fromUnicode.
void EncodeAppend(QStringView text, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = src[i] < 0x80 ? char(src[i]) : Cp1252::fromUnicode(src[i]);
}

namespace {

// Size at which WriteGridFile hands a block to flush. It is checked after each row, so a block can
// exceed it by one row.
constexpr qsizetype kFlushBytes = qsizetype(1) << 20;

void AppendNumber(QByteArray& out, int64_t value) {
    char digits[24];
    // 24 bytes hold any int64_t, which needs at most 19 digits and a sign.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

void AppendLineEnd(QByteArray& out) {
    out.append("\r\n", 2);
}

// A cell text in its file form. A text holding a CR is stored with every CR as TAB and every
// LF as BS, so that the cell stays on one line; a text without a CR is stored as it is, an LF
// included. The reader turns TAB and BS back only in a text holding a BS, so a lone CR is
// stored as a whole line break, and a literal backspace anywhere, or a TAB in a text with a
// CR, as a blank: stored as they are they would come back as line breaks.
void AppendCellText(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    EncodeAppend(text, out);
    const size_t n = size_t(out.size() - start);
    // Without a CR, the encoded bytes stay and only BS becomes a blank. With a CR, the bytes are
    // rebuilt. For example, a CR LF b becomes a TAB BS b, and a lone CR in a CR b gives the same
    // bytes, so both read back as CR LF.
    if (std::memchr(out.constData() + start, '\r', n) == nullptr) {
        char* bytes = out.data() + start;
        for (char* bs; (bs = static_cast<char*>(std::memchr(bytes, '\b', n))) != nullptr;)
            *bs = ' ';
        return;
    }
    const QByteArray plain = out.sliced(start);
    out.truncate(start);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const char b = plain[i];
        if (b == '\b' || b == '\t') {
            out.append(' ');
        } else if (b == '\r') {
            out.append('\t');
            if (i + 1 >= plain.size() || plain[i + 1] != '\n')
                out.append('\b');
        } else if (b == '\n') {
            out.append('\b');
        } else {
            out.append(b);
        }
    }
}

// The text of a cell line as the cell gets it: when it holds a BS, TAB is CR and BS is LF;
// unless the grid keeps multi-line cells, only the first line is kept.
QString DecodeCellText(QByteArrayView bytes, bool multiLine) {
    QString text = Decode(bytes);
    // Without a BS, the decoded text is returned whole, any LF included, whatever multiLine is.
    if (!bytes.contains('\b'))
        return text;
    for (QChar& ch : text) {
        if (ch == u'\t')
            ch = u'\r';
        else if (ch == u'\b')
            ch = u'\n';
    }
    // Cutting at the first CR keeps only the first line; for example, a CR LF b keeps a.
    if (!multiLine) {
        const qsizetype cr = text.indexOf(u'\r');
        if (cr >= 0)
            text.truncate(cr);
    }
    return text;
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

// Writes the whole file into out, handing it to flush whenever a block is full.
template <class Flush>
void WriteGridFile(const TExtGridData& grid, QByteArray& out, Flush&& flush,
                   ProgressReporter& progress) {
    // Without IncludeFixedCells, the size line counts only the non-fixed part. For example, 5
    // columns and 10 rows with one fixed of each give 4,9, and the loader adds its own fixed
    // counts back. Width lines and cell positions still use absolute indexes.
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    const int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();
    const int realCols = grid.RealColCount();
    const int rowCount = grid.RowCount();

    AppendNumber(out, realCols - startCol);
    out.append(',');
    AppendNumber(out, rowCount - startRow);
    AppendLineEnd(out);
    // Every column, fixed ones included, gets a width line; columns past ColCount take the default
    // width.
    for (int i = 0; i < realCols; ++i) {
        out.append("cw ", 3);
        AppendNumber(out, i);
        out.append(',');
        AppendNumber(out, i < grid.ColCount() ? grid.ColWidths(i) : grid.DefaultColWidth());
        AppendLineEnd(out);
    }
    for (int r = startRow; r < rowCount; ++r) {
        for (int c = startCol; c < realCols; ++c) {
            if (grid.CellIsEmpty(c, r))
                continue;
            AppendNumber(out, c);
            out.append(',');
            AppendNumber(out, r);
            out.append(',');
            AppendCellText(out, grid.Cells(c, r));
            AppendLineEnd(out);
        }
        // Progress is reported once per row, against the last row index.
        progress.report(r, rowCount - 1);
        if (out.size() >= kFlushBytes)
            flush(out);
    }
    // The final flush hands over whatever is left, which may be empty.
    flush(out);
}

[[noreturn]] void RaiseCorrupt(const QString& fileName) {
    throw EExtGridError(QStringLiteral("File contains no data or corrupt file ") + fileName);
}

} // namespace

// --- writer -----------------------------------------------------------------------------------

QByteArray SaveToBytes(const TExtGridData& grid, const ProgressHandler& progress) {
    // The flush callback does nothing, so the whole file accumulates in out.
    ProgressReporter reporter(ResolveProgress(grid, progress));
    QByteArray out;
    WriteGridFile(
        grid, out, [](QByteArray&) {}, reporter);
    return out;
}

void SaveToFile(const TExtGridData& grid, const QString& fileName,
                const ProgressHandler& progress) {
    const QString failure = QStringLiteral("Cannot create file ") + fileName;
    AtomicFileWriter writer(fileName);
    if (!writer.open())
        throw EExtGridError(failure);
    ProgressReporter reporter(ResolveProgress(grid, progress));
    QByteArray out;
    // Leaves room for one block plus the row that pushes it past kFlushBytes.
    out.reserve(kFlushBytes + kFlushBytes / 4);
    WriteGridFile(
        grid, out,
        [&](QByteArray& block) {
            // A failed write throws out of WriteGridFile before commit is reached.
            if (!writer.write(block))
                throw EExtGridError(failure);
            block.truncate(0);
        },
        reporter);
    if (!writer.commit())
        throw EExtGridError(failure);
}

// --- reader -----------------------------------------------------------------------------------

void LoadFromFile(TExtGridData& grid, const QString& fileName, const ProgressHandler& progress) {
    QFile file(fileName);
    // Opened unbuffered since LineReader reads in blocks of its own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EExtGridError(QStringLiteral("Cannot open file ") + fileName);
    LoadFromDevice(grid, file, fileName, progress);
}

void LoadFromDevice(TExtGridData& grid, QIODevice& device, const QString& fileName,
                    const ProgressHandler& progress) {
    ProgressReporter reporter(ResolveProgress(grid, progress));
    LineReader reader(device);
    QByteArrayView line;
    if (!reader.next(line)) {
        if (reader.failed())
            throw EExtGridError(QStringLiteral("Cannot read file ") + fileName);
        return; // an empty file leaves the grid as it is
    }
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    const int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();

    // The size line; an empty one keeps the counts, a malformed or too large one is refused
    // before anything changes.
    int64_t newCols = -1;
    int64_t newRows = -1;
    // An empty size line leaves newCols at -1, so the column and row counts are kept.
    if (!line.isEmpty()) {
        qsizetype pos = 0;
        int cols = 0;
        int rows = 0;
        if (!ParseDecimal(line, pos, cols) || !Expect(line, pos, ',') ||
            !ParseDecimal(line, pos, rows) || !OnlyBlanksFrom(line, pos))
            RaiseCorrupt(fileName);
        // The fixed parts are added back as on writing, in 64 bits so a huge count cannot overflow
        // int; each count is at least 1.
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
                fileName);
    }

    UpdateGuard update(grid);
    if (newCols > 0) {
        grid.SetColCount(int(newCols));
        grid.SetRowCount(int(newRows));
    }
    // The counts are read after any resize, so they bound the lines that follow.
    const int colCount = grid.ColCount();
    const int realCols = grid.RealColCount();
    const int rowCount = grid.RowCount();
    const bool multiLine = grid.Multilinecells;

    while (reader.next(line)) {
        qsizetype pos = 0;
        int col = 0;
        // A line starting with cw is only ever a width line. One that is malformed, names a column
        // outside ColCount or has a negative width is ignored.
        if (line.startsWith("cw")) {
            pos = 2;
            int width = 0;
            if (ParseDecimal(line, pos, col) && Expect(line, pos, ',') &&
                ParseDecimal(line, pos, width) && col >= 0 && col < colCount && width >= 0)
                grid.SetColWidths(col, width);
            continue;
        }
        int row = 0;
        if (!ParseDecimal(line, pos, col) || !Expect(line, pos, ',') ||
            !ParseDecimal(line, pos, row) || !Expect(line, pos, ','))
            continue; // not a cell line
        // Cells outside the grid are dropped, yet their row still drives the progress.
        if (col >= 0 && col < realCols && row >= 0 && row < rowCount)
            grid.SetCells(col, row, DecodeCellText(line.sliced(pos), multiLine));
        reporter.report(row, rowCount - 1);
    }
    // A read error after some lines leaves the cells read so far in the grid.
    if (reader.failed())
        throw EExtGridError(QStringLiteral("Cannot read file ") + fileName);
}

} // namespace ExtGridFile
