// Arbitrary bytes as the INI file that keeps a grid's column widths. The first byte gives the
// column count and hides a column; loading keeps every width within 1 .. 65535, and widths saved
// into whatever the file held read back the same.
#include "ColumnWidthStore.h"
#include "ExtGridData.h"
#include "FuzzCheck.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>

using Fuzz::Check;

namespace {

QList<int> Widths(const ExtGridData& grid) {
    QList<int> widths;
    for (int c = 0; c < grid.RealColCount(); ++c)
        widths << (grid.IsColumnVisible(c) ? grid.ColWidths(grid.DisplayColumnIndex(c))
                                           : grid.SavedColWidth(c));
    return widths;
}

void SetUp(ExtGridData& grid, const QString& path, uint8_t shape) {
    grid.SetColCount(1 + shape % 16);
    if (shape & 0x10)
        grid.HideColumn(grid.RealColCount() - 1);
    grid.ColumnSize.Save = true;
    grid.ColumnSize.Location = clInifile;
    grid.ColumnSize.Key = path;
    grid.ColumnSize.Section = QStringLiteral("Contas");
}

} // namespace

// The program reads these files with an application object in place; so does the target.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    // The settings class keeps files it parsed; a new name each time reads this input afresh.
    static int serial = 0;
    const QString path = dir.filePath(QStringLiteral("widths%1.ini").arg(++serial));
    Fuzz::WriteFile(path,
                    QByteArrayView(reinterpret_cast<const char*>(data + 1), qint64(size - 1)));
    ExtGridData grid;
    SetUp(grid, path, data[0]);
    ColumnWidthStore::Load(grid, QStringLiteral("AdvContas"));
    for (const int width : Widths(grid))
        Check(width >= 1 && width <= 65535);

    for (int c = 0; c < grid.ColCount(); ++c)
        grid.SetColWidths(c, 10 + c * 7);
    ColumnWidthStore::Save(grid, QStringLiteral("AdvContas"));
    ExtGridData again;
    SetUp(again, path, data[0]);
    ColumnWidthStore::Load(again, QStringLiteral("AdvContas"));
    Check(Widths(again) == Widths(grid));
    QFile::remove(path);
    return 0;
}
