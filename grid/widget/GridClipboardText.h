// The clipboard's text form of a block of cells and its way back: cells joined by TAB, rows by
// CR LF, nothing after the last cell. Cells are addressed by displayed column and mapped to
// their real column, so a hidden cell is never read nor written. Passwords stay out.
#pragma once

#include "ExtGridData.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>

namespace GridClipboardText {

enum class CopyFor {
    Clipboard, // HTML tags dropped unless Navigation.CopyHTMLTagsToClipboard
    Drag       // HTML cells keep their tags
};

// The text of the cells of `cells` (left, top, right, bottom inclusive, displayed columns).
// With QuoteMultilineClipboard a cell that the paste would otherwise split or unquote (one
// holding a TAB or a line break, or starting with a quotation mark) is enclosed in quotation
// marks, its own marks doubled and each CR LF written as LF, as spreadsheets write it; the
// grid's own paste then gives back the same cells (a lone CR or LF comes back as CR LF).
// Without it every cell goes as it is.
QString CellsToText(ExtGridData& grid, const QRect& cells, CopyFor use);

// Splits a pasted text into rows of fields. Lines end at CR LF, CR or LF; a text ending in a
// line break has one more, empty, row. Only with `unquote` (the grid's QuoteMultilineClipboard)
// does a field that starts with a quotation mark and ends with its closing one lose one level
// of quoting (doubled marks become single); it may then hold TABs and line breaks, which
// become CR LF. Without it every quotation mark stays.
QList<QStringList> SplitPastedText(QStringView text, bool unquote);

struct PasteResult {
    int fields = 0;  // fields in the text, written or not
    int written = 0; // fields that went into their cells
    QRect pasted;    // displayed columns and rows that the paste covered (empty when none)
    bool refused = false;
    QString reason; // why a paste was refused
};

// Writes the fields from (col, row) on (displayed column), growing the grid's columns and rows
// as needed. Each field goes into its cell when that cell may take it; a fixed or read-only
// cell, or a field longer than MaxEditLength, keeps its text, and the paste goes on. A paste
// that writes nothing leaves the counts as they were. Refused as a whole when the grid is not
// editable or the text does not fit the grid's largest counts.
PasteResult PasteText(ExtGridData& grid, int col, int row, QStringView text);

// The series or copy that smart pasting puts into the selection after `pastedFields` fields
// were pasted at its top-left cell; cells that are not editable keep their text. Both seeds of
// a series are read before anything is written: seeds that are no dates, times or numbers
// fill nothing. Returns the number of cells written.
int SmartFill(ExtGridData& grid, const QRect& selection, int pastedFields);

} // namespace GridClipboardText
