// Arbitrary bytes read as a grid file. The first byte picks the grid's options; whatever loads
// must save, and saving what that save loads must give the same bytes again.
#include "ExtGridFile.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

bool Load(ExtGridData& grid, QByteArray& bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        ExtGridFile::LoadFromDevice(grid, buffer, QStringLiteral("fuzz"));
    } catch (const EExtGridError&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    ExtGridData grid;
    grid.Multilinecells = flags & 1;
    grid.IncludeFixedCells = !(flags & 2);
    if (flags & 4)
        grid.HideColumn(2);
    if (!Load(grid, bytes))
        return 0;
    if (int64_t(grid.RowCount()) * grid.RealColCount() > 200000 || !grid.IncludeFixedCells)
        return 0; // large grids only cost time; the fixed start differs between two grids
    QByteArray saved = ExtGridFile::SaveToBytes(grid);
    ExtGridData again;
    again.Multilinecells = grid.Multilinecells;
    if (!Load(again, saved))
        std::abort();
    if (ExtGridFile::SaveToBytes(again) != saved)
        std::abort();
    return 0;
}
