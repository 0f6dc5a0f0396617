// Arbitrary bytes read as a binary workbook (libfreexl reads from a file, so the bytes go to
// one first). Whatever is read must fit the bounds it was read under.
#include "ExtGridSheetReader.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryFile file;
    if (!file.isOpen() && !file.open())
        std::abort();
    file.resize(0);
    file.seek(0);
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.flush();
    ExtGridSheets::ReadLimits limits;
    limits.maxCells = 20000;
    try {
        const ExtGridSheets::SheetCells sheet =
            ExtGridSheets::ReadXls(file.fileName(), QString(), limits);
        if (int64_t(sheet.cells.size()) > limits.maxCells)
            std::abort();
    } catch (const EExtGridError&) {
    }
    return 0;
}
