// The grid as a spreadsheet workbook (Office Open XML, ".xlsx"): cell texts, numbers where a
// cell holds one, the column widths, and the cell colours and bold, italic and underline where
// HTMLSettings.SaveColor and SaveFonts ask for them. A file name ending in ".xls" is written as
// ".xlsx", the format this writer makes.
#pragma once

#include "ExtGridData.h"

#include <QString>

namespace ExtGridXlsx {

// The name the workbook is written under: fileName, with "x" added to a ".xls" ending.
QString WorkbookFileName(const QString& fileName);

// Writes the grid's cells (from 0,0 with IncludeFixedCells, else from the first normal cell)
// into a worksheet named sheetName ("Sheet1" when empty) of a new workbook; returns the file
// name written. The old file is replaced only once the new one is complete. Raises
// EExtGridError "Excel OLE server not found" when the workbook writer cannot be created,
// "Cannot create file " + name when the file cannot be written, and a text naming the cell
// when a grid cannot be held by a worksheet (too many rows or columns, a text longer than a
// cell takes).
QString SaveToXLS(ExtGridData& grid, const QString& fileName, const QString& sheetName = {});

// Whether a cell text is written as a number: an integer or decimal that reads back as the
// same text (no leading zeros, no more than 15 significant digits).
bool IsNumberText(const QString& text, double& value);

} // namespace ExtGridXlsx
