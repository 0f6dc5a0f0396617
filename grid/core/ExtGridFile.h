// The grid file: the grid's own text format, in which the application keeps its accounts and
// filter rules. A size line "C,R", one width line "cw i,w" per real column, then one line
// "col,row,text" per non-empty cell; Windows-1252 bytes, every line ending in CR LF.
//
// This unit also holds the pieces the CSV format shares with it: the block line reader, the
// progress reporter and the buffered writer.
#pragma once

#include "ExtGridData.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>

namespace ExtGridFile {

// Progress of a file operation in per cent, reported only when the whole number changes.
using ProgressHandler = std::function<void(int percent)>;

// Sizes a file may ask for; larger ones are refused and the grid is left unchanged.
inline constexpr int MaxFileRows = ExtGridData::kMaxRowCount;
inline constexpr int MaxFileColumns = ExtGridData::kMaxColCount;

// Writes the grid file (the old file is replaced only once the new one is complete).
// Raises EExtGridError "Cannot create file " + fileName when it cannot be written.
// Without a handler, the grid's own OnFileProgress (when it has one) hears the progress.
void SaveToFile(const ExtGridData& grid, const QString& fileName,
                const ProgressHandler& progress = {});
// The bytes SaveToFile writes.
QByteArray SaveToBytes(const ExtGridData& grid, const ProgressHandler& progress = {});

// Reads a grid file into the grid; cells the file does not name keep their text. Raises
// EExtGridError "Cannot open file " + fileName when it cannot be opened, and refuses a size
// line that is malformed or asks for more than MaxFileColumns or MaxFileRows.
void LoadFromFile(ExtGridData& grid, const QString& fileName, const ProgressHandler& progress = {});
// The same from an open device (fileName only names it in messages).
void LoadFromDevice(ExtGridData& grid, QIODevice& device, const QString& fileName,
                    const ProgressHandler& progress = {});

// --- shared with the CSV format ---------------------------------------------------------------

// Splits a text file into lines, reading large blocks. A line ends at CR; an LF right after
// the CR belongs to that line end, while an LF anywhere else is data. A 0x1A byte is the old
// end-of-file mark only when it is the last byte of the file; elsewhere it is data.
class LineReader {
public:
    explicit LineReader(QIODevice& device, qsizetype blockSize = qsizetype(1) << 20);
    // The next line without its end; the view stays valid until the next call.
    bool next(QByteArrayView& line);
    // A read error ended the lines early.
    bool failed() const { return m_failed; }

private:
    bool fill(); // reads another block; false at the end of the file

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_blockSize;
    qsizetype m_begin = 0;   // first unread byte
    qsizetype m_end = 0;     // end of the bytes read so far
    qsizetype m_scanned = 0; // bytes after m_begin already known to hold no CR
    bool m_atEnd = false;
    bool m_skipLf = false; // the last line ended at a CR whose LF may follow
    bool m_failed = false;
};

// Percentage n / d * 100 rounded to the nearest whole number, a half to the even one;
// 100 when d is 0 (a one-row grid), and always within 0 .. 100.
int RoundedPercent(int64_t n, int64_t d);

// Reports a percentage only when it differs from the last one reported.
class ProgressReporter {
public:
    explicit ProgressReporter(ProgressHandler handler) : m_handler(std::move(handler)) {}
    bool active() const { return bool(m_handler); }
    void report(int64_t n, int64_t d) {
        if (!m_handler)
            return;
        const int percent = RoundedPercent(n, d);
        if (percent != m_last) {
            m_last = percent;
            m_handler(percent);
        }
    }

private:
    ProgressHandler m_handler;
    int m_last = -1;
};

// The handler a file operation uses: the one given, else the grid's own OnFileProgress.
template <class Grid>
ProgressHandler ResolveProgress(const Grid& grid, const ProgressHandler& given) {
    if (given)
        return given;
    if constexpr (requires { grid.OnFileProgress(0); }) {
        if (grid.OnFileProgress)
            return [&grid](int percent) { grid.OnFileProgress(percent); };
    }
    return {};
}

// Parses a decimal number at pos: blanks, an optional sign and at least one digit; pos moves
// to the first byte after the digits. Values beyond the int range read as INT_MAX or INT_MIN.
bool ParseDecimal(QByteArrayView text, qsizetype& pos, int& value);

// Windows-1252 for the readers and writers where a text is needed (rows kept in UTF-16, OEM
// text); cells of Windows-1252 rows go between file and grid as bytes (CellBytes,
// SetRowCellsCp1252).
void DecodeAppend(QByteArrayView bytes, QString& out);
QString Decode(QByteArrayView bytes);
void EncodeAppend(QStringView text, QByteArray& out);

// Keeps BeginUpdate/EndUpdate paired when a load ends early.
class UpdateGuard {
public:
    explicit UpdateGuard(ExtGridData& grid) : m_grid(grid) { m_grid.BeginUpdate(); }
    ~UpdateGuard() { m_grid.EndUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    ExtGridData& m_grid;
};

} // namespace ExtGridFile
