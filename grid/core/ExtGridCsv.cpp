#include "ExtGridCsv.h"

#include "AtomicFile.h"
#include "Cp1252.h"
#include "ExtUtil.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

namespace ExtGridCsv {

namespace Detail {

QString LooseUnquote(QStringView text) {
    if (text.startsWith(u'"'))
        text = text.sliced(1);
    if (text.endsWith(u'"'))
        text.chop(1);
    return ExtUtil::UnquoteText(QChar(u'"'), text.toString());
}

bool ScanQuoted(QStringView line, qsizetype begin, QString& content, qsizetype& closing) {
    content.resize(0);
    const qsizetype n = line.size();
    qsizetype runStart = begin + 1; // start of the text not yet copied
    for (qsizetype i = begin + 1; i < n; ++i) {
        if (line[i] != u'"')
            continue;
        if (i + 1 < n && line[i + 1] == u'"') { // a doubled mark stands for one
            content.append(line.sliced(runStart, i + 1 - runStart));
            runStart = i + 2;
            ++i;
            continue;
        }
        content.append(line.sliced(runStart, i - runStart));
        closing = i;
        return true;
    }
    return false;
}

} // namespace Detail

namespace {

using ExtGridFile::LineReader;
using ExtGridFile::MaxFileColumns;
using ExtGridFile::MaxFileRows;
using ExtGridFile::ProgressReporter;

constexpr qsizetype kFlushBytes = qsizetype(1) << 20;

QChar WriteDelimiter(const ExtGridData& grid) {
    return grid.Delimiter == QChar(0) ? QChar(u',') : grid.Delimiter;
}

// The real columns a row is written from: the shown ones (hidden columns left out), or every
// real column when the grid includes hidden columns.
std::vector<int> WrittenColumns(const ExtGridData& grid) {
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    std::vector<int> columns;
    if (grid.IncludeHiddenColumns) {
        for (int c = startCol; c < grid.RealColCount(); ++c)
            columns.push_back(c);
    } else {
        for (int d = startCol; d < grid.ColCount(); ++d)
            columns.push_back(grid.DataColumnIndex(d));
    }
    return columns;
}

// One field in its file form. A text that holds the delimiter, a line break, or starts with a
// quotation mark is quoted whatever Multilinecells says, because written bare it would split
// into further fields or rows; inside the quotes a line break is a single LF.
void AppendField(QByteArray& out, QString text, QChar delimiter, bool tildeMode, bool oem,
                 QString& scratch) {
    if (oem)
        ExtUtil::StringToOemText(text);
    if (text.isEmpty()) {
        out.append(tildeMode ? "^" : "\"\"");
        return;
    }
    const bool hasBreak = text.contains(u'\r') || text.contains(u'\n');
    if (tildeMode && hasBreak)
        ExtUtil::LineBreaksToTilde(text);
    const bool quote =
        text.contains(delimiter) || text.startsWith(u'"') || (!tildeMode && hasBreak);
    if (!quote) {
        ExtGridFile::EncodeAppend(text, out);
        return;
    }
    scratch.resize(0);
    scratch.append(u'"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (ch == u'"') {
            scratch.append(u"\"\"");
        } else if (ch == u'\r') {
            if (i + 1 < n && text[i + 1] == u'\n')
                continue;          // CR LF is written as its LF
            scratch.append(u'\n'); // a lone CR would end the row: write it as a line break
        } else {
            scratch.append(ch);
        }
    }
    scratch.append(u'"');
    ExtGridFile::EncodeAppend(scratch, out);
}

// The same for a text given as its Windows-1252 bytes (no OEM conversion). delimiter is the
// delimiter's byte, or -1 when it has none (then no text can hold it).
void AppendFieldBytes(QByteArray& out, QByteArrayView text, int delimiter, bool tildeMode,
                      QByteArray& scratch) {
    const bool hasBreak = text.contains('\r') || text.contains('\n');
    if (tildeMode && hasBreak) {
        scratch.resize(0);
        for (char b : text) {
            if (b == '\r')
                scratch.append('~');
            else if (b != '\n')
                scratch.append(b);
        }
        text = scratch;
    }
    const bool quote = (delimiter >= 0 && text.contains(char(delimiter))) || text.startsWith('"') ||
                       (!tildeMode && hasBreak);
    if (!quote) {
        out.append(text);
        return;
    }
    out.append('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char b = text[i];
        if (b == '"') {
            out.append("\"\"", 2);
        } else if (b == '\r') {
            if (i + 1 < n && text[i + 1] == '\n')
                continue;     // CR LF is written as its LF
            out.append('\n'); // a lone CR would end the row: write it as a line break
        } else {
            out.append(b);
        }
    }
    out.append('"');
}

// The byte of a character, or -1 when Windows-1252 has none for it.
int ByteOf(QChar ch) {
    const char b = Cp1252::FromUnicode(ch.unicode());
    return b != '?' || ch == u'?' ? int(static_cast<unsigned char>(b)) : -1;
}

template <class Flush>
void WriteRows(const ExtGridData& grid, QByteArray& out, Flush&& flush,
               ProgressReporter& progress) {
    const std::vector<int> columns = WrittenColumns(grid);
    const int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();
    const int rowCount = grid.RowCount();
    const QChar delimiter = WriteDelimiter(grid);
    const char delimiterByte = Cp1252::FromUnicode(delimiter.unicode());
    const int delimiterInText = ByteOf(delimiter);
    const QByteArray emptyField = grid.CSVTildeMode ? QByteArray("^") : QByteArray("\"\"");
    const bool oem = grid.OemConvert;
    QString scratch;
    QByteArray byteScratch;
    for (int r = startRow; r < rowCount; ++r) {
        bool first = true;
        for (int c : columns) {
            if (!first)
                out.append(delimiterByte);
            first = false;
            QByteArrayView bytes;
            if (!oem && grid.CellBytes(c, r, bytes)) {
                if (bytes.isEmpty())
                    out.append(emptyField);
                else
                    AppendFieldBytes(out, bytes, delimiterInText, grid.CSVTildeMode, byteScratch);
            } else if (grid.CellIsEmpty(c, r)) {
                out.append(emptyField);
            } else {
                AppendField(out, grid.Cells(c, r), delimiter, grid.CSVTildeMode, oem, scratch);
            }
        }
        out.append("\r\n", 2);
        progress.report(r, rowCount - 1);
        if (out.size() >= kFlushBytes)
            flush(out);
    }
    flush(out);
}

// Opens a file for appending in place (creating it private when missing) so that the first
// row written starts a line of its own: an old end-of-file mark is cut off, and a last line
// without its end gets one.
bool OpenForAppend(QFile& file) {
    const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::ReadWrite, privateMode))
        return file.open(QIODevice::WriteOnly | QIODevice::Append, privateMode);
    qint64 size = file.size();
    char tail[2] = {0, 0};
    if (size > 0 && file.seek(size - 1) && file.read(tail + 1, 1) == 1 && tail[1] == '\x1a') {
        if (!file.resize(size - 1))
            return false;
        --size;
        tail[1] = 0;
        if (size > 0 && file.seek(size - 1))
            file.read(tail + 1, 1);
    }
    if (!file.seek(size))
        return false;
    if (size > 0 && tail[1] != '\r' && tail[1] != '\n')
        return file.write("\r\n", 2) == 2;
    return true;
}

const QString& TextOfLine(QByteArrayView bytes, bool oem, QString& out) {
    out.resize(0);
    ExtGridFile::DecodeAppend(bytes, out);
    if (oem)
        ExtUtil::OemTextToString(out);
    return out;
}

// What the first pass learns about a file: its delimiter and line count; a file that would
// need too many rows or columns is refused before the grid changes.
struct Survey {
    QChar delimiter;
    int64_t lines = 0;
};

Survey SurveyFile(const ExtGridData& grid, QIODevice& device, const QString& fileName,
                  int startCol) {
    Survey survey;
    survey.delimiter = grid.Delimiter;
    LineReader reader(device);
    QByteArrayView line;
    QByteArray firstLines[2];
    int buffered = 0;
    while (buffered < 2 && reader.next(line))
        firstLines[buffered++] = line.toByteArray();
    QString text;
    if (survey.delimiter == QChar(0)) {
        QString second;
        survey.delimiter = DetectDelimiter(TextOfLine(firstLines[0], false, text),
                                           TextOfLine(firstLines[1], false, second));
    }

    const QChar delimiter = survey.delimiter;
    const bool countBytes = delimiter != QChar(0) && delimiter.unicode() < 0x80 && !grid.OemConvert;
    const int64_t fieldLimit = int64_t(MaxFileColumns) - startCol;
    auto check = [&](QByteArrayView bytes) {
        ++survey.lines;
        if (delimiter == QChar(0) || bytes.isEmpty())
            return;
        int64_t bound = 0;
        if (countBytes)
            bound = std::count(bytes.begin(), bytes.end(), char(delimiter.unicode())) + 1;
        else
            bound = TextOfLine(bytes, grid.OemConvert, text).count(delimiter) + 1;
        if (bound <= fieldLimit)
            return;
        // Delimiters inside quotes do not count: split the line to be sure.
        const int fields =
            SplitLine(TextOfLine(bytes, grid.OemConvert, text), delimiter, [](QString&&) {});
        if (fields > fieldLimit)
            throw EExtGridError(
                QStringLiteral("CSV file has a line of %1 fields, more than the limit of %2 "
                               "columns: ")
                        .arg(fields)
                        .arg(MaxFileColumns) +
                    fileName,
                EExtGridError::Cause::FileTooLarge, fileName);
    };
    for (int i = 0; i < buffered; ++i)
        check(firstLines[i]);
    while (reader.next(line))
        check(line);
    if (reader.failed())
        throw EExtGridError(QStringLiteral("Cannot read file ") + fileName,
                            EExtGridError::Cause::CannotReadFile, fileName);
    return survey;
}

// --- splitting a line of Windows-1252 bytes -----------------------------------------------
// Every character the splitting looks at (the quotation mark and the delimiter) is one byte
// of its own, so the fields are those SplitLine finds in the decoded line, byte for byte.

// LooseUnquote on bytes, appended to out.
void LooseUnquoteBytes(QByteArrayView text, QByteArray& out) {
    if (text.startsWith('"'))
        text = text.sliced(1);
    if (text.endsWith('"'))
        text.chop(1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(text[i]);
        if (text[i] == '"' && i + 1 < n && text[i + 1] == '"')
            ++i; // the second mark of a pair
    }
}

// ScanQuoted on bytes: the content goes to out.
bool ScanQuotedBytes(QByteArrayView line, qsizetype begin, QByteArray& out, qsizetype& closing) {
    const qsizetype n = line.size();
    const char* data = line.data();
    qsizetype runStart = begin + 1;
    qsizetype i = begin + 1;
    for (;;) {
        const void* mark = i < n ? std::memchr(data + i, '"', size_t(n - i)) : nullptr;
        if (!mark)
            return false;
        i = static_cast<const char*>(mark) - data;
        if (i + 1 < n && data[i + 1] == '"') { // a doubled mark stands for one
            out.append(data + runStart, i + 1 - runStart);
            runStart = i + 2;
            i += 2;
            continue;
        }
        out.append(data + runStart, i - runStart);
        closing = i;
        return true;
    }
}

// SplitLine on bytes. field(view, fromLine) gets each field; fromLine says the view lies in
// line itself, else it lies in scratch and is valid only during the call. delimiter < 0: the
// whole line is one field.
template <class FieldFn>
void SplitLineBytes(QByteArrayView line, int delimiter, QByteArray& scratch, FieldFn&& field) {
    const char* data = line.data();
    const qsizetype n = line.size();
    auto findDelimiter = [&](qsizetype from) -> qsizetype {
        if (delimiter < 0 || from >= n)
            return -1;
        const void* d = std::memchr(data + from, delimiter, size_t(n - from));
        return d ? static_cast<const char*>(d) - data : -1;
    };
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype next = findDelimiter(pos);
        const qsizetype fieldEnd = next < 0 ? n : next;
        if (data[pos] != '"') {
            field(line.sliced(pos, fieldEnd - pos), true);
            if (next < 0)
                break;
            pos = next + 1;
            continue;
        }
        scratch.resize(0);
        qsizetype closing = -1;
        if (ScanQuotedBytes(line, pos, scratch, closing)) {
            const qsizetype after = findDelimiter(closing + 1);
            if (after < 0 && closing + 1 < n) {
                scratch.resize(0);
                LooseUnquoteBytes(line.sliced(pos), scratch);
                field(QByteArrayView(scratch), false);
                break;
            }
            field(QByteArrayView(scratch), false);
            if (after < 0)
                break;
            pos = after + 1;
            continue;
        }
        scratch.resize(0);
        LooseUnquoteBytes(line.sliced(pos, fieldEnd - pos), scratch);
        field(QByteArrayView(scratch), false);
        if (next < 0)
            break;
        pos = next + 1;
    }
}

// Restores a field's line breaks as the text reader does (tilde mode: "~" is CR LF; else
// every LF is CR LF), appending the result to out.
void AppendRestoredBreaks(QByteArrayView field, bool tildeMode, QByteArray& out) {
    const char mark = tildeMode ? '~' : '\n';
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char b = field[i];
        if (b == mark)
            out.append("\r\n", 2);
        else
            out.append(b);
    }
}

// Makes the real column a cell is written to lie inside the grid.
void EnsureColumn(ExtGridData& grid, int realCol) {
    if (grid.NumHiddenColumns() == 0) {
        if (realCol >= grid.ColCount())
            grid.SetColCount(realCol + 1);
        return;
    }
    if (!grid.IsColumnVisible(realCol))
        return;
    const int display = grid.DisplayColumnIndex(realCol);
    if (display >= grid.ColCount())
        grid.SetColCount(display + 1);
}

} // namespace

QChar DetectDelimiter(QStringView line1, QStringView line2) {
    QChar chosen(0);
    int best = 0;
    for (char16_t candidate : DelimiterCandidates) {
        const int count1 = ExtUtil::CountSingleChar(QChar(candidate), line1);
        const int count2 = ExtUtil::CountSingleChar(QChar(candidate), line2);
        if (count1 == count2 && count1 > best) {
            best = count1;
            chosen = QChar(candidate);
        }
    }
    return chosen;
}

// --- writer -----------------------------------------------------------------------------------

QByteArray SaveToCSVBytes(const ExtGridData& grid) {
    ProgressReporter reporter({});
    QByteArray out;
    WriteRows(
        grid, out, [](QByteArray&) {}, reporter);
    return out;
}

void WriteCSV(const ExtGridData& grid, const QString& fileName, bool append,
              const ProgressHandler& progress) {
    const QString cannotCreate = QStringLiteral("Cannot create file ") + fileName;
    ProgressReporter reporter(ExtGridFile::ResolveProgress(grid, progress));
    QByteArray out;
    out.reserve(kFlushBytes + kFlushBytes / 4);
    if (append) {
        QFile file(fileName);
        if (!OpenForAppend(file))
            throw EExtGridError(cannotCreate, EExtGridError::Cause::CannotCreateFile, fileName);
        WriteRows(
            grid, out,
            [&](QByteArray& block) {
                if (file.write(block) != block.size())
                    throw EExtGridError(QStringLiteral("Cannot write file ") + fileName,
                                        EExtGridError::Cause::CannotWriteFile, fileName);
                block.truncate(0);
            },
            reporter);
        if (!file.flush())
            throw EExtGridError(QStringLiteral("Cannot write file ") + fileName,
                                EExtGridError::Cause::CannotWriteFile, fileName);
        return;
    }
    AtomicFileWriter writer(fileName);
    if (!writer.open())
        throw EExtGridError(cannotCreate, EExtGridError::Cause::CannotCreateFile, fileName);
    WriteRows(
        grid, out,
        [&](QByteArray& block) {
            if (!writer.write(block))
                throw EExtGridError(cannotCreate, EExtGridError::Cause::CannotCreateFile, fileName);
            block.truncate(0);
        },
        reporter);
    if (!writer.commit())
        throw EExtGridError(cannotCreate, EExtGridError::Cause::CannotCreateFile, fileName);
}

// --- reader -----------------------------------------------------------------------------------

void ReadCSV(ExtGridData& grid, const QString& fileName, bool append,
             const ProgressHandler& progress) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EExtGridError(QStringLiteral("Cannot open file ") + fileName,
                            EExtGridError::Cause::CannotOpenFile, fileName);
    ReadCSVFromDevice(grid, file, fileName, append, progress);
}

void ReadCSVFromDevice(ExtGridData& grid, QIODevice& device, const QString& fileName, bool append,
                       const ProgressHandler& progress) {
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    const int startRow = append ? grid.RowCount() : (grid.IncludeFixedCells ? 0 : grid.FixedRows());

    const Survey survey = SurveyFile(grid, device, fileName, startCol);
    if (startRow + survey.lines > MaxFileRows)
        throw EExtGridError(
            QStringLiteral("CSV file has %1 lines, more than the limit of %2 rows: ")
                    .arg(survey.lines)
                    .arg(MaxFileRows) +
                fileName,
            EExtGridError::Cause::FileTooLarge, fileName);
    if (!device.seek(0))
        throw EExtGridError(QStringLiteral("Cannot read file ") + fileName,
                            EExtGridError::Cause::CannotReadFile, fileName);

    ProgressReporter reporter(ExtGridFile::ResolveProgress(grid, progress));
    ExtGridFile::UpdateGuard update(grid);
    grid.SetRowCount(int(startRow + survey.lines));

    const QChar delimiter = survey.delimiter;
    const bool tildeMode = grid.CSVTildeMode;
    // Lines are split as bytes unless they must be decoded first (OEM text) or the delimiter
    // has no byte of its own.
    const int delimiterByte = delimiter == QChar(0) ? -1 : ByteOf(delimiter);
    const bool byBytes = !grid.OemConvert && (delimiter == QChar(0) || delimiterByte >= 0);
    LineReader reader(device);
    QByteArrayView line;
    QString text;
    QByteArray scratch, fieldBytes;
    struct FieldRef {
        qsizetype begin, size;
        bool inLine; // else in fieldBytes
    };
    std::vector<FieldRef> refs;
    std::vector<QByteArrayView> fields;
    int row = startRow;
    int64_t lineNumber = 0;
    while (row < MaxFileRows && reader.next(line)) {
        if (row >= grid.RowCount())
            grid.SetRowCount(row + 1); // the file grew since it was surveyed
        int col = startCol;
        if (byBytes) {
            refs.clear();
            fieldBytes.resize(0);
            const char mark = tildeMode ? '~' : '\n';
            SplitLineBytes(line, delimiterByte, scratch, [&](QByteArrayView field, bool inLine) {
                if (col >= MaxFileColumns)
                    return;
                EnsureColumn(grid, col);
                ++col;
                if (inLine && !field.contains(mark)) {
                    refs.push_back({field.data() - line.data(), field.size(), true});
                    return;
                }
                const qsizetype begin = fieldBytes.size();
                AppendRestoredBreaks(field, tildeMode, fieldBytes);
                refs.push_back({begin, fieldBytes.size() - begin, false});
            });
            fields.resize(refs.size());
            for (size_t i = 0; i < refs.size(); ++i)
                fields[i] = QByteArrayView((refs[i].inLine ? line.data() : fieldBytes.constData()) +
                                               refs[i].begin,
                                           refs[i].size);
            grid.SetRowCellsCp1252(row, startCol, fields);
        } else {
            TextOfLine(line, grid.OemConvert, text);
            SplitLine(text, delimiter, [&](QString&& field) {
                if (col >= MaxFileColumns)
                    return;
                if (tildeMode) {
                    if (field.contains(u'~'))
                        ExtUtil::TildeToLineBreaks(field);
                } else {
                    ExtUtil::LfToCrLf(field);
                }
                EnsureColumn(grid, col);
                grid.SetCells(col, row, field);
                ++col;
            });
        }
        ++row;
        reporter.report(++lineNumber, survey.lines);
    }
    if (reader.failed())
        throw EExtGridError(QStringLiteral("Cannot read file ") + fileName,
                            EExtGridError::Cause::CannotReadFile, fileName);
}

} // namespace ExtGridCsv
