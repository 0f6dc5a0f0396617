/*
 * Exports the grid as an xlsx workbook through libxlsxwriter in constant-memory mode, writing
 * cells row by row in increasing order. SaveToXLS checks the worksheet limits and writes into a
 * temporary file beside the target. It sets column widths from the grid's pixel widths and gives
 * each cell a format from FormatCache, according to its colours and font. Each cell is then
 * written as a number (when IsNumberText accepts its text), a string or a formatted blank.
 * Workbook makes sure the workbook is closed on every path, and a finished file is renamed over
 * the target.
 */
#include "ExtGridXlsx.h"

#include "BusyCursor.h"
#include "ExtUtil.h"
#include "GridColor.h"
#include "RtfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <map>
#include <tuple>
#include <xlsxwriter.h>

namespace ExtGridXlsx {

namespace {

// The row, column and cell-text limits of an xlsx worksheet.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetCols = 16384;
constexpr qsizetype kMaxCellText = 32767;
constexpr TColor kActiveBorder = clSystemColor + 10;

// Screen pixels to the workbook's column width in characters of its default font.
double ColumnWidthChars(int pixels) {
    // Example: 75 pixels gives (75 - 5) / 7 = 10 characters. Five pixels or fewer give width 0.
    return pixels <= 5 ? 0.0 : (pixels - 5) / 7.0;
}

uint32_t XlsxRgb(TColor color) {
    const TColor rgb = ColorToRGB(color);
    // Swaps the low and third bytes, because libxlsxwriter takes colours as 0xRRGGBB. Example:
    // 0x332211 becomes 0x112233.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

QString CellLabel(int col, int row) {
    return QStringLiteral("column %1, row %2").arg(col).arg(row);
}

// One workbook format per distinct look, made on first use.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}
    lxw_format* get(TColor brush, TColor fontColor, bool bold, bool italic, bool underline) {
        // The default look needs no format, and a null format makes libxlsxwriter use its default.
        // Formats belong to the workbook, so the cache only keeps their pointers.
        if (brush == clNone && fontColor == clNone && !bold && !italic && !underline)
            return nullptr;
        const auto key = std::make_tuple(brush, fontColor, bold, italic, underline);
        auto found = m_formats.find(key);
        if (found != m_formats.end())
            return found->second;
        lxw_format* format = workbook_add_format(m_book);
        if (brush != clNone) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, XlsxRgb(brush));
        }
        if (fontColor != clNone)
            format_set_font_color(format, XlsxRgb(fontColor));
        if (bold)
            format_set_bold(format);
        if (italic)
            format_set_italic(format);
        if (underline)
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        m_formats.emplace(key, format);
        return format;
    }

private:
    lxw_workbook* m_book;
    std::map<std::tuple<TColor, TColor, bool, bool, bool>, lxw_format*> m_formats;
};

// Closes the workbook however the export ends; close() reports whether the file was made.
class Workbook {
public:
    explicit Workbook(const QByteArray& path, const QByteArray& tmpdir) : m_tmpdir(tmpdir) {
        lxw_workbook_options options = {};
        // In constant-memory mode, each row is flushed to a temporary file under tmpdir once a
        // later row is started. This is why SaveToXLS writes rows strictly in order.
        // options.tmpdir points into m_tmpdir, which therefore has to live as long as the
        // workbook.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(path.constData(), &options);
    }
    ~Workbook() {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook* get() const { return m_book; }
    bool close() {
        // m_book is cleared so the destructor does not close the workbook a second time.
        const lxw_error result = workbook_close(m_book);
        m_book = nullptr;
        return result == LXW_NO_ERROR;
    }

private:
    QByteArray m_tmpdir;
    lxw_workbook* m_book = nullptr;
};

QString CellText(ExtGridData& grid, int realCol, int row) {
    if (grid.IsPassword(realCol, row))
        return {};
    QString text = grid.Cells(realCol, row);
    const int kind = ExtUtil::DetectTextKind(text, grid.EnableHTML);
    if (kind == ExtUtil::tkRichText)
        text = RtfToPlainText(text);
    else if (kind == ExtUtil::tkFormula)
        text = grid.GetCellDisplayText(realCol, row);
    // CR characters are removed from every exported text.
    return ExtUtil::RemoveCarriageReturns(text);
}

} // namespace

QString WorkbookFileName(const QString& fileName) {
    // Example: "Data.XLS" becomes "Data.XLSx". Any other name is kept as it is.
    if (fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return fileName + QLatin1Char('x');
    return fileName;
}

bool IsNumberText(const QString& text, double& value) {
    const qsizetype n = text.size();
    // Accepts an optional "-", then digits with at most one "." that is neither first nor last,
    // and at most 15 digits. A second "." fails the digit test. Example: "-12.5" gives -12.5,
    // while "007", "1.50", "1.", ".5", "-0" and "+5" stay text.
    if (n == 0 || n > 17)
        return false;
    qsizetype i = text[0] == u'-' ? 1 : 0;
    qsizetype digits = 0;
    qsizetype point = -1;
    for (qsizetype j = i; j < n; ++j) {
        const QChar c = text[j];
        if (c == u'.' && point < 0) {
            point = j;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        ++digits;
    }
    if (digits == 0 || digits > 15 || point == n - 1 || point == i)
        return false;
    // "007" and "1.50" would not come back as written.
    if (text[i] == u'0' && n > i + 1 && text[i + 1] != u'.')
        return false;
    if (point >= 0 && text.endsWith(u'0'))
        return false;
    if (text == QStringLiteral("-0"))
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

QString SaveToXLS(ExtGridData& grid, const QString& fileName, const QString& sheetName) {
    BusyCursor busy;
    const QString target = WorkbookFileName(fileName);
    const int startCol = grid.IncludeFixedCells ? 0 : grid.FixedCols();
    const int startRow = grid.IncludeFixedCells ? 0 : grid.FixedRows();
    const int cols = grid.ColCount() - startCol;
    const int rows = grid.RowCount() - startRow;
    if (cols > kMaxSheetCols || rows > kMaxSheetRows)
        throw EExtGridError(QStringLiteral("Too many cells for a worksheet: %1 columns, %2 rows")
                                .arg(cols)
                                .arg(rows));

    // The workbook is made beside the target and renamed over it once complete.
    const QFileInfo info(target);
    // Creating the temporary file reserves a unique name in the target's directory. It is closed
    // at once so that libxlsxwriter can write to that path. book is declared after temp and is
    // therefore destroyed first, so on a throw the workbook is closed before the temporary file is
    // removed.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw EExtGridError(QStringLiteral("Cannot create file ") + target,
                            EExtGridError::Cause::CannotCreateFile, target);
    temp.close();

    Workbook book(QFile::encodeName(temp.fileName()), QFile::encodeName(QDir::tempPath()));
    if (!book.get())
        throw EExtGridError(QStringLiteral("Excel OLE server not found"),
                            EExtGridError::Cause::NoWorkbookWriter);
    // An empty sheet name passes null, which gives libxlsxwriter's default name. A name
    // libxlsxwriter refuses makes workbook_add_worksheet return null.
    const QByteArray name = sheetName.isEmpty() ? QByteArray() : sheetName.toUtf8();
    lxw_worksheet* sheet =
        workbook_add_worksheet(book.get(), name.isEmpty() ? nullptr : name.constData());
    if (!sheet)
        throw EExtGridError(QStringLiteral("Invalid worksheet name ") + sheetName);

    for (int c = 0; c < cols; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             ColumnWidthChars(grid.ColWidths(startCol + c)), nullptr);

    const THTMLSettings& look = grid.HTMLSettings;
    const bool styled = look.SaveColor || look.SaveFonts;
    FormatCache formats(book.get());
    // When styled, fixed cells share one format: the kActiveBorder background with SaveColor and
    // bold with SaveFonts.
    lxw_format* fixedFormat = styled ? formats.get(look.SaveColor ? kActiveBorder : clNone, clNone,
                                                   look.SaveFonts, false, false)
                                     : nullptr;
    std::vector<int> realCols(size_t(std::max(cols, 0)));
    for (int c = 0; c < cols; ++c)
        realCols[size_t(c)] = grid.DataColumnIndex(startCol + c);

    QFont font;
    for (int r = 0; r < rows; ++r) {
        const int row = startRow + r;
        for (int c = 0; c < cols; ++c) {
            const int realCol = realCols[size_t(c)];
            const bool fixed = row < grid.FixedRows() || startCol + c < grid.FixedCols();
            lxw_format* format = nullptr;
            if (fixed) {
                format = fixedFormat;
            } else if (styled) {
                TColor brush = clNone;
                TColor fontColor = clNone;
                // The shared font is reset before each call to the hook, so one cell's style
                // cannot reach the next.
                font.setBold(false);
                font.setItalic(false);
                font.setUnderline(false);
                grid.GetCellColor(realCol, row, 0, brush, font, fontColor);
                format = formats.get(look.SaveColor ? brush : clNone,
                                     look.SaveColor ? fontColor : clNone,
                                     look.SaveFonts && font.bold(), look.SaveFonts && font.italic(),
                                     look.SaveFonts && font.underline());
            }
            QByteArrayView bytes;
            // An empty stored cell with no format writes nothing, and the sheet leaves it blank.
            if (!format && grid.CellBytes(realCol, row, bytes) && bytes.empty())
                continue; // the fast road: nothing to write for an empty plain cell
            const QString text = CellText(grid, realCol, row);
            if (text.size() > kMaxCellText)
                throw EExtGridError(QStringLiteral("Cell text too long for a worksheet: ") +
                                    CellLabel(startCol + c, row));
            double number = 0;
            lxw_error result = LXW_NO_ERROR;
            // An empty text is written only when it has a format, as a blank that carries that
            // format.
            if (text.isEmpty()) {
                if (format)
                    result = worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), format);
            } else if (IsNumberText(text, number)) {
                result = worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number, format);
            } else {
                const QByteArray utf8 = text.toUtf8();
                result = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(),
                                                format);
            }
            if (result != LXW_NO_ERROR)
                throw EExtGridError(QStringLiteral("Cannot write ") + CellLabel(startCol + c, row) +
                                    QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(result)));
        }
    }
    if (!book.close())
        throw EExtGridError(QStringLiteral("Cannot create file ") + target,
                            EExtGridError::Cause::CannotCreateFile, target);
    // The workbook is made readable by all and writable by its owner before it replaces the
    // target.
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
    // rename() replaces the old file in one step: a reader sees the old or the new workbook.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        throw EExtGridError(QStringLiteral("Cannot create file ") + target,
                            EExtGridError::Cause::CannotCreateFile, target);
    // Auto-remove is turned off only after the rename succeeds. Any earlier throw leaves the
    // temporary file to be deleted when temp is destroyed.
    temp.setAutoRemove(false);
    return target;
}

} // namespace ExtGridXlsx
