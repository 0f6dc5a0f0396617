// Arbitrary bytes read as an Office Open XML workbook. Whatever is read must fit the bounds it
// was read under, and a grid must take it.
#include "ExtGridSheetReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ExtGridSheets::ReadLimits limits;
    limits.maxUnpackedBytes = 4 << 20;
    limits.maxCells = 20000;
    try {
        const ExtGridSheets::SheetCells sheet =
            ExtGridSheets::ReadXlsx(bytes, QString(), QStringLiteral("fuzz"), limits);
        if (int64_t(sheet.cells.size()) > limits.maxCells)
            std::abort();
        for (const auto& cell : sheet.cells)
            if (cell.row >= sheet.rows || cell.col >= sheet.cols || cell.text < 0 ||
                size_t(cell.text) >= sheet.texts.size())
                std::abort();
        if (int64_t(sheet.rows) * sheet.cols <= 200000) {
            ExtGridData grid;
            ExtGridSheets::ApplySheet(grid, sheet);
        }
    } catch (const EExtGridError&) {
    }
    return 0;
}
