// Reading a spreadsheet workbook into a grid: Office Open XML (".xlsx") and the older binary
// format (".xls"), told apart by their first bytes, never by the name. A workbook comes from
// outside, so reading is bounded: the bytes unpacked in all, the cells, and how far one packed
// entry may grow are capped, the XML may declare no document type (and so no entity), and
// anything past a bound or malformed is refused with EExtGridError before the grid changes.
#pragma once

#include "ExtGridData.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace ExtGridSheets {

struct ReadLimits {
    int64_t maxFileBytes = int64_t(64) << 20;     // the workbook file itself
    int64_t maxUnpackedBytes = int64_t(64) << 20; // all entries unpacked, in all
    int64_t maxCells = 1000000;                   // cells that hold a value
    // How many times its packed size an entry larger than 1 MiB may unpack to.
    int64_t maxRatio = 200;
};

// A worksheet's cells: each names its column, row and a text of `texts`.
struct SheetCells {
    int cols = 0; // one past the last column holding a value
    int rows = 0; // one past the last row holding a value
    struct Cell {
        int32_t row;
        int32_t col;
        int32_t text;
    };
    std::vector<Cell> cells;
    std::vector<QString> texts;
};

// Reads the named worksheet (the active one when sheetName is empty) of a workbook held in
// memory. fileName only names it in messages. Raises EExtGridError with the reason.
SheetCells ReadXlsx(const QByteArray& bytes, const QString& sheetName, const QString& fileName,
                    const ReadLimits& limits = {});
// The same for a binary workbook on disk (the first worksheet when sheetName is empty), read
// by the program qor-xls-reader in a process of its own (found beside this program or on
// PATH); whatever it does, the answer is bounded and checked here.
SheetCells ReadXls(const QString& fileName, const QString& sheetName,
                   const ReadLimits& limits = {});
// What qor-xls-reader itself does: libfreexl in this process. Only that program calls it.
SheetCells ReadXlsDirect(const QString& fileName, const QString& sheetName,
                         const ReadLimits& limits = {});
// The reader's answer: "QORXLS1", then "C row col size" lines each followed by that many
// bytes of UTF-8 text, then "END"; or "E size" and an error message to raise as it stands.
QByteArray XlsReaderOutput(const SheetCells& sheet);
QByteArray XlsReaderError(const QString& message);
SheetCells ParseXlsReaderOutput(QByteArrayView out, const QString& fileName,
                                const ReadLimits& limits);

// Puts the cells into the grid from column 0 and row 0 with IncludeFixedCells, else from the
// first normal cell; the grid takes the worksheet's size (grown by the fixed counts without
// IncludeFixedCells) and every cell of that area is replaced. Raises EExtGridError, grid
// unchanged, when the worksheet is larger than a grid can be.
void ApplySheet(ExtGridData& grid, const SheetCells& sheet);

// LoadFromXLS: reads the file (either format) and applies it. Raises EExtGridError
// "Cannot open file " + fileName when it cannot be read, "Excel worksheet " + sheetName +
// " not found" for a missing worksheet, and a text with the reason for a refused workbook.
void LoadFromXLS(ExtGridData& grid, const QString& fileName, const QString& sheetName = {},
                 const ReadLimits& limits = {});

// "A1" style column letters of a 1-based column number ("A", "Z", "AA", "AZ", "BA", ...).
QString ColumnLetters(int column);

} // namespace ExtGridSheets
