/*
 * Turns blocks of cells into clipboard text and back, and fills series after a paste. Copying runs
 * CellsToText, which builds each cell's text with CellClipText. Pasting runs PasteText, which
 * splits the text with SplitPastedText and writes the cells between BeginUpdate and EndUpdate.
 * SmartFill follows a paste, using the number of pasted fields to choose between a plain copy and
 * a series. Displayed columns are mapped with DataColumnIndex, and a negative result means the
 * column has no cell to read or write.
 */
#include "GridClipboardText.h"

#include "ExtUtil.h"
#include "MiniHtml.h"
#include "RtfReader.h"

#include <QDateTime>
#include <optional>

namespace GridClipboardText {

namespace {

bool IsFixedZone(const ExtGridData& grid, int col, int row) {
    return col < grid.FixedCols() || row < grid.FixedRows();
}

// A cell that the paste would split at a TAB or a line break, or read as quoted.
bool NeedsQuoting(const QString& text) {
    return text.startsWith(u'"') || text.contains(ExtUtil::TAB) || text.contains(ExtUtil::CR) ||
           text.contains(ExtUtil::LF);
}

QString CellClipText(ExtGridData& grid, int realCol, int row, CopyFor use) {
    // A password cell gives an empty field, though its TAB position is still kept by the caller.
    if (grid.IsPassword(realCol, row))
        return {};
    QString text = grid.Cells(realCol, row);
    // A cell counts as HTML when it holds "</", and as RTF when it holds "{\" but not "</". Tags
    // are stripped only for the clipboard, while RTF becomes plain text for both uses.
    const bool html = text.contains(u"</");
    if (use == CopyFor::Clipboard && html && !grid.Navigation.CopyHTMLTagsToClipboard)
        text = StripHTMLTags(text);
    else if (!html && text.contains(u"{\\"))
        text = RtfToPlainText(text);
    // Quoting comes after the conversion, so it sees the text that is actually written.
    if (grid.QuoteMultilineClipboard && NeedsQuoting(text))
        ExtUtil::QuoteForCsv(text);
    return text;
}

} // namespace

QString CellsToText(ExtGridData& grid, const QRect& cells, CopyFor use) {
    QString out;
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        // A block of 2x2 cells gives "a\tb\r\nc\td", with no break after the last row.
        if (row > cells.top())
            out += QStringLiteral("\r\n");
        for (int col = cells.left(); col <= cells.right(); ++col) {
            if (col > cells.left())
                out += ExtUtil::TAB;
            const int realCol = grid.DataColumnIndex(col);
            if (realCol >= 0)
                out += CellClipText(grid, realCol, row, use);
        }
    }
    return out;
}

// The parse keeps the current field, the fields of the current row, and the finished rows;
// fieldStart is true at the start of each field, and only there can a quotation mark open a quoted
// field.
QList<QStringList> SplitPastedText(QStringView text, bool unquote) {
    QList<QStringList> rows;
    QStringList fields;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto endLine = [&] {
        fields.append(field);
        field.clear();
        rows.append(fields);
        fields.clear();
    };
    bool fieldStart = true;
    while (i < n) {
        const QChar c = text[i];
        if (unquote && fieldStart && c == u'"') {
            // A quoted field: up to the closing mark that a TAB, a line end or the end follows.
            QString quoted;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == u'"') {
                    // A doubled mark inside quotes stands for one mark.
                    if (j + 1 < n && text[j + 1] == u'"') {
                        quoted += u'"';
                        j += 2;
                        continue;
                    }
                    const bool atEnd = j + 1 == n || text[j + 1] == u'\t' || text[j + 1] == u'\r' ||
                                       text[j + 1] == u'\n';
                    // A closing mark followed by anything else leaves closed false. The field is
                    // then read as raw text from its opening mark, so "ab"c stays as it is.
                    if (atEnd)
                        closed = true;
                    break;
                }
                quoted += text[j++];
            }
            if (closed) {
                // Breaks inside quotes are made uniform as LF and then written as CR LF.
                quoted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                quoted.replace(u'\r', u'\n');
                ExtUtil::LfToCrLf(quoted);
                field = quoted;
                // The loop resumes just after the closing mark, where a TAB or a line end is
                // handled as usual.
                i = j + 1;
                fieldStart = false;
                continue;
            }
        }
        fieldStart = false;
        if (c == u'\t') {
            fields.append(field);
            field.clear();
            fieldStart = true;
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            endLine();
            fieldStart = true;
            // CR LF is taken as one break.
            i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
            // A trailing break adds one empty row, so "a\r\n" gives [["a"], [""]].
            if (i == n)
                rows.append(QStringList{QString()});
        } else {
            field += c;
            ++i;
        }
    }
    // An unfinished row is closed here: "a\t" gives [["a", ""]]. An empty text gives one row with
    // one empty field.
    if (!fieldStart || !field.isEmpty() || (!fields.isEmpty()))
        endLine();
    else if (rows.isEmpty() && n == 0)
        rows.append(QStringList{QString()});
    return rows;
}

PasteResult PasteText(ExtGridData& grid, int col, int row, QStringView text) {
    PasteResult result;
    // Fields are counted before any check, so a refused paste still reports them.
    const QList<QStringList> rows = SplitPastedText(text, grid.QuoteMultilineClipboard);
    int widest = 0;
    for (const QStringList& fields : rows) {
        widest = std::max(widest, int(fields.size()));
        result.fields += int(fields.size());
    }
    auto refuse = [&](const QString& why) {
        result.refused = true;
        result.reason = why;
        result.pasted = QRect();
        return result;
    };
    if (!grid.Editing())
        return refuse(QStringLiteral("the grid cannot be edited"));
    if (col < 0 || row < 0)
        return refuse(QStringLiteral("no cell to paste at"));
    // The widest row sets the last column: from column 5, a row of 3 fields ends at column 7.
    const int lastCol = col + widest - 1;
    const int lastRow = row + int(rows.size()) - 1;
    if (lastCol >= ExtGridData::kMaxColCount || lastRow >= ExtGridData::kMaxRowCount)
        return refuse(QStringLiteral("the text does not fit the grid"));

    grid.BeginUpdate();
    const int oldCols = grid.ColCount();
    const int oldRows = grid.RowCount();
    // The grid only grows here; existing columns and rows are never removed.
    if (lastCol >= oldCols)
        grid.SetColCount(lastCol + 1);
    if (lastRow >= oldRows)
        grid.SetRowCount(lastRow + 1);
    for (int r = 0; r < rows.size(); ++r) {
        const int gridRow = row + r;
        for (int f = 0; f < rows[r].size(); ++f) {
            const int c = col + f;
            const int realCol = grid.DataColumnIndex(c);
            const QString& field = rows[r][f];
            // A field is skipped for a hidden column, the fixed zone, a cell marked fixed, a cell
            // that is not editable, or a text longer than MaxEditLength (0 or less means no
            // limit).
            if (realCol < 0 || IsFixedZone(grid, c, gridRow) || grid.IsFixed(realCol, gridRow) ||
                !grid.IsEditable(realCol, gridRow) ||
                (grid.MaxEditLength > 0 && field.size() > grid.MaxEditLength))
                continue;
            grid.SetCells(realCol, gridRow, field);
            ++result.written;
        }
    }
    if (result.written == 0) {
        // Nothing went in: the grid keeps its size too.
        grid.SetRowCount(oldRows);
        grid.SetColCount(oldCols);
    }
    grid.EndUpdate();
    if (result.written > 0)
        result.pasted = QRect(QPoint(col, row), QPoint(lastCol, lastRow));
    return result;
}

namespace {

struct DateSeed {
    // The matched format is kept so the series is written as the seed was.
    QDateTime value;
    QString format;
};

std::optional<DateSeed> ParseDateTime(const QString& text) {
    static const char* const kFormats[] = {"dd/MM/yyyy hh:mm:ss",
                                           "dd/MM/yyyy hh:mm",
                                           "dd/MM/yyyy",
                                           "d/M/yyyy",
                                           "dd/MM/yy",
                                           "hh:mm:ss",
                                           "hh:mm",
                                           "h:mm"};
    const QString trimmed = text.trimmed();
    for (const char* format : kFormats) {
        const QString f = QString::fromLatin1(format);
        // A format is tried only when it and the text agree on holding '/', so dates are never
        // matched as times or times as dates.
        if (f.contains(u'/') != trimmed.contains(u'/'))
            continue;
        QDateTime value = QDateTime::fromString(trimmed, f);
        if (!value.isValid() && !f.contains(u'/')) {
            // A time alone gets the date 1899-12-30 so it can be stepped like a full date and
            // time.
            const QTime time = QTime::fromString(trimmed, f);
            if (time.isValid())
                value = QDateTime(QDate(1899, 12, 30), time);
        }
        if (value.isValid())
            return DateSeed{value, f};
    }
    return std::nullopt;
}

} // namespace

int SmartFill(ExtGridData& grid, const QRect& selection, int pastedFields) {
    // At least two cells are needed; the product is taken in 64 bits so it cannot overflow.
    if (!grid.Editing() || selection.width() * qint64(selection.height()) <= 1)
        return 0;
    const int left = selection.left();
    const int top = selection.top();
    auto cellText = [&](int col, int row) { return grid.Cells(grid.DataColumnIndex(col), row); };
    auto writable = [&](int col, int row) {
        return !IsFixedZone(grid, col, row) && grid.IsEditable(grid.DataColumnIndex(col), row);
    };
    int written = 0;
    grid.BeginUpdate();
    struct End {
        ExtGridData& g;
        // EndUpdate runs on every return that follows BeginUpdate.
        ~End() { g.EndUpdate(); }
    } end{grid};

    if (pastedFields == 1) {
        const QString value = cellText(left, top);
        // One pasted field: the top-left value goes into every other writable cell.
        for (int c = selection.left(); c <= selection.right(); ++c)
            for (int r = selection.top(); r <= selection.bottom(); ++r)
                if ((c != left || r != top) && writable(c, r)) {
                    grid.SetCells(grid.DataColumnIndex(c), r, value);
                    ++written;
                }
        return written;
    }
    // Two fields make a series only along a single row or column. The second seed is the cell
    // below in a column, or the cell to the right in a row.
    if (pastedFields != 2 || (selection.width() != 1 && selection.height() != 1))
        return 0;
    const QString first = cellText(left, top);
    const QString second =
        selection.width() == 1 ? cellText(left, top + 1) : cellText(left + 1, top);

    // Every seed is read before a cell changes; one that cannot be read fills nothing.
    std::function<QString(int step)> valueAt;
    const QChar dec = ExtUtil::LocaleSeparators().decimal;
    // The seeds are dates or times only when both hold '/' or both hold ':'.
    const bool dateLike = (first.contains(u'/') && second.contains(u'/')) ||
                          (first.contains(u':') && second.contains(u':'));
    if (dateLike) {
        const auto a = ParseDateTime(first);
        const auto b = ParseDateTime(second);
        if (!a || !b)
            return 0;
        const QDate da = a->value.date();
        const QDate db = b->value.date();
        int years = db.year() - da.year();
        int months = db.month() - da.month();
        const int days = db.day() - da.day();
        // Seeds on the same day a month apart across a new year, such as December and the next
        // January, give years 1 and months -11; these become one month.
        if (years == 1 && months < 0 && days == 0) { // one wrap over the year
            months += 12;
            years = 0;
        }
        // The gap between the seeds in days, fractions included, goes to IncrementDate together
        // with the year, month and day differences.
        const double delta = double(a->value.msecsTo(b->value)) / 86400000.0;
        const QString format = a->format;
        const QDateTime start = a->value;
        // Each value steps from the one before, as the fill walks the cells in order.
        valueAt = [=, value = start, last = 0](int step) mutable {
            // Each call steps on from the last one, so steps have to rise; the fill loop calls
            // them in rising order, and skipped steps are made up on the next call.
            for (; last < step; ++last)
                value = ExtUtil::IncrementDate(int16_t(years), int16_t(months), int16_t(days),
                                               value, delta);
            return value.toString(format);
        };
    } else if (first.contains(dec) || second.contains(dec)) {
        bool okA = false, okB = false;
        QString sa = first, sb = second;
        // The locale's decimal mark is turned into '.' to parse and back again to write. With ','
        // as the mark, the seeds "1,5" and "2" give "2,5" at step 2.
        sa.replace(dec, u'.');
        sb.replace(dec, u'.');
        const double a = sa.trimmed().toDouble(&okA);
        const double b = sb.trimmed().toDouble(&okB);
        if (!okA || !okB)
            return 0;
        valueAt = [=](int step) {
            QString text = QString::number(a + (b - a) * step, 'g', 15);
            text.replace(u'.', dec);
            return text;
        };
    } else {
        bool okA = false, okB = false;
        const qint64 a = first.trimmed().toLongLong(&okA);
        const qint64 b = second.trimmed().toLongLong(&okB);
        if (!okA || !okB)
            return 0;
        // The seeds 3 and 5 give 3, 5, 7, 9 and so on.
        valueAt = [=](int step) { return QString::number(a + (b - a) * qint64(step)); };
    }
    int step = 0;
    for (int c = selection.left(); c <= selection.right(); ++c)
        for (int r = selection.top(); r <= selection.bottom(); ++r, ++step)
            if (step > 0 && writable(c, r)) {
                grid.SetCells(grid.DataColumnIndex(c), r, valueAt(step));
                ++written;
            }
    return written;
}

} // namespace GridClipboardText
