// Arbitrary bytes read as the answer of qor-xls-reader, the process that reads binary
// workbooks: whatever it says, what is taken must fit the bounds.
#include "ExtGridSheetReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ExtGridSheets::ReadLimits limits;
    limits.maxCells = 20000;
    try {
        const ExtGridSheets::SheetCells sheet =
            ExtGridSheets::ParseXlsReaderOutput(bytes, QStringLiteral("fuzz"), limits);
        if (int64_t(sheet.cells.size()) > limits.maxCells)
            std::abort();
        for (const auto& cell : sheet.cells)
            if (cell.row >= sheet.rows || cell.col >= sheet.cols)
                std::abort();
    } catch (const EExtGridError&) {
    }
    return 0;
}
