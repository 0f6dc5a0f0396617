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
QString CellsToText(TExtGridData& grid, const QRect& cells, CopyFor use);

// Splits a pasted text into rows of fields. Lines end at CR LF, CR or LF; a field that starts
// with a quotation mark and ends with its closing one loses one level of quoting (doubled
// marks become single) and may hold TABs and line breaks, as spreadsheets write them. Line
// breaks inside a field become CR LF. A text ending in a line break has one more, empty, row.
QList<QStringList> SplitPastedText(QStringView text);

struct PasteResult {
    int fields = 0; // fields taken (0 when refused)
    QRect pasted;   // displayed columns and rows that the paste covered (empty when none)
    bool refused = false;
    QString reason; // why a paste was refused
};

// Writes the fields from (col, row) on (displayed column), growing the grid's columns and rows
// as needed. The paste is refused as a whole, nothing changed, when the grid is not editable,
// a field would land on a fixed or read-only cell, or a field is longer than MaxEditLength.
PasteResult PasteText(TExtGridData& grid, int col, int row, QStringView text);

// The series or copy that smart pasting puts into the selection after `pastedFields` fields
// were pasted at its top-left cell; cells that are not editable keep their text. Both seeds of
// a series are read before anything is written: seeds that are no dates, times or numbers
// fill nothing. Returns the number of cells written.
int SmartFill(TExtGridData& grid, const QRect& selection, int pastedFields);

} // namespace GridClipboardText
