// Arbitrary bytes read as CSV. The first byte picks the delimiter (or detection), tilde mode,
// the OEM code page, append reading and the fixed start; plain CSV that loads must write and
// read back to the same cells.
#include "ExtGridCsv.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

bool Read(ExtGridData& grid, QByteArray& bytes, bool append) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        ExtGridCsv::ReadCSVFromDevice(grid, buffer, QStringLiteral("fuzz"), append);
    } catch (const EExtGridError&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const char16_t delimiters[] = {0, u',', u';', u'#', u'\t', u'|', u'"', u'~'};
    const uint8_t flags = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    ExtGridData grid;
    grid.Delimiter = QChar(delimiters[flags & 7]);
    grid.CSVTildeMode = flags & 8;
    grid.OemConvert = flags & 16;
    grid.IncludeFixedCells = !(flags & 64);
    if (!Read(grid, bytes, flags & 32))
        return 0;
    const QChar written = grid.Delimiter == QChar(0) ? QChar(u',') : grid.Delimiter;
    if (grid.CSVTildeMode || grid.OemConvert || !grid.IncludeFixedCells || written == u'"' ||
        int64_t(grid.RowCount()) * grid.RealColCount() > 200000)
        return 0; // only plain CSV reads back exactly
    QByteArray saved = ExtGridCsv::SaveToCSVBytes(grid);
    ExtGridData again;
    again.Delimiter = written;
    if (!Read(again, saved, false))
        std::abort();
    if (again.RowCount() != grid.RowCount())
        std::abort();
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.RealColCount(); ++c)
            if (again.Cells(c, r) != grid.Cells(c, r))
                std::abort();
    return 0;
}
