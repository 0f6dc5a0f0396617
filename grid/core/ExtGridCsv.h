// Delimited text: one grid row per line, fields separated by the grid's Delimiter ("," when it
// is 0), Windows-1252 bytes, lines ending in CR LF. A field that holds the delimiter or a line
// break, or starts with a quotation mark, is enclosed in quotation marks with its inner ones
// doubled; its line breaks are single LFs inside the quotes.
#pragma once

#include "ExtGridFile.h"

#include <QByteArrayView>
#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringView>

namespace ExtGridCsv {

using ExtGridFile::ProgressHandler;

// The candidates tried, in this order, when the grid's Delimiter is 0 on reading.
inline constexpr char16_t DelimiterCandidates[] = {u',', u';', u'#', u'\t', u'|'};

// Writes the grid's rows. append: adds them at the end of an existing file (in place),
// creating it when missing; otherwise the old file is replaced once the new one is complete.
// Raises EExtGridError "Cannot create file " + fileName when the file cannot be written.
void WriteCSV(const ExtGridData& grid, const QString& fileName, bool append,
              const ProgressHandler& progress = {});
inline void SaveToCSV(const ExtGridData& grid, const QString& fileName,
                      const ProgressHandler& progress = {}) {
    WriteCSV(grid, fileName, false, progress);
}
// The bytes WriteCSV writes for the grid.
QByteArray SaveToCSVBytes(const ExtGridData& grid);

// Reads the file's lines into rows from the start row on (append: after the grid's present
// rows); the row count becomes that of the file, the column count only grows. Raises
// EExtGridError "Cannot open file " + fileName when it cannot be opened, and refuses a file
// of more than MaxFileRows lines or MaxFileColumns fields before anything changes.
void ReadCSV(ExtGridData& grid, const QString& fileName, bool append,
             const ProgressHandler& progress = {});
inline void LoadFromCSV(ExtGridData& grid, const QString& fileName,
                        const ProgressHandler& progress = {}) {
    ReadCSV(grid, fileName, false, progress);
}
// The same from an open device that can seek back to its start.
void ReadCSVFromDevice(ExtGridData& grid, QIODevice& device, const QString& fileName, bool append,
                       const ProgressHandler& progress = {});

// The delimiter chosen for a file from its first two lines: the first candidate found the
// same number of times, not doubled, in both lines, and more often than any earlier one;
// QChar(0) when none is.
QChar DetectDelimiter(QStringView line1, QStringView line2);

// Splits one line into its fields (delimiter 0: the whole line is one field), calling
// field(QString&&) for each; line breaks are not yet restored. Returns the field count.
template <class FieldFn> int SplitLine(QStringView line, QChar delimiter, FieldFn&& field);

// --- implementation of SplitLine --------------------------------------------------------------

namespace Detail {
// Drops one leading and one trailing quotation mark and makes doubled ones single, as files
// with a stray quotation mark have always been read.
QString LooseUnquote(QStringView text);
// Scans a quoted field from its opening mark at begin; on success content gets the text
// with doubled marks made single and closing the position of the closing mark.
bool ScanQuoted(QStringView line, qsizetype begin, QString& content, qsizetype& closing);
} // namespace Detail

template <class FieldFn> int SplitLine(QStringView line, QChar delimiter, FieldFn&& field) {
    const bool split = delimiter != QChar(0);
    auto findDelimiter = [&](qsizetype from) {
        return split ? line.indexOf(delimiter, from) : qsizetype(-1);
    };
    int count = 0;
    qsizetype pos = 0;
    QString quoted;
    while (pos < line.size()) {
        const qsizetype next = findDelimiter(pos); // end of an unquoted field
        if (line[pos] != u'"') {
            field(line.sliced(pos, (next < 0 ? line.size() : next) - pos).toString());
            ++count;
            if (next < 0)
                break;
            pos = next + 1;
            continue;
        }
        qsizetype closing = -1;
        if (Detail::ScanQuoted(line, pos, quoted, closing)) {
            const qsizetype after = findDelimiter(closing + 1);
            if (after < 0 && closing + 1 < line.size()) {
                // Text after the closing mark and no delimiter: the last field, read loosely.
                field(Detail::LooseUnquote(line.sliced(pos)));
                ++count;
                break;
            }
            // Whatever stands between the closing mark and the delimiter is dropped.
            field(std::move(quoted));
            quoted = QString();
            ++count;
            if (after < 0)
                break;
            pos = after + 1;
            continue;
        }
        // No closing mark: the field runs to the delimiter and is read loosely.
        field(Detail::LooseUnquote(line.sliced(pos, (next < 0 ? line.size() : next) - pos)));
        ++count;
        if (next < 0)
            break;
        pos = next + 1;
    }
    return count;
}

} // namespace ExtGridCsv
