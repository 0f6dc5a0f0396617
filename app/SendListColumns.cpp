#include "SendListColumns.h"

#include "ColumnWidthStore.h"
#include "ExtGridData.h"
#include "ExtStringGrid.h"

#include <QEvent>
#include <algorithm>

const QString SendListColumns::kStoreKey = QStringLiteral("Enviar");
const QString SendListColumns::kStoreSection = QStringLiteral("ColEnviar");

namespace {

constexpr int kMinWidth = 24; // a picture and its margins
constexpr int kMinCap = 160;  // no column is held narrower than this by the cap
constexpr int kPadding = 8;   // the cell's margins, with a little air
constexpr int kGridLine = 1;  // the line between two columns

} // namespace

SendListColumns::SendListColumns(TExtStringGrid& grid)
    : QObject(&grid), m_grid(grid), m_data(grid.Data()), m_viewport(grid.viewport()) {
    m_data.ColumnSize.Key = kStoreKey;
    m_data.ColumnSize.Section = kStoreSection;
    m_data.ColumnSize.Save = true;
    m_userWidths = StoredWidthsExist();
    // Only widths the user chose are kept: the grid reads and writes the store only then.
    m_data.ColumnSize.Save = m_userWidths;
    m_grid.OnEndColumnSize = [this](int) {
        m_userWidths = true;
        m_data.ColumnSize.Save = true;
    };
    m_viewport->installEventFilter(this);
}

bool SendListColumns::StoredWidthsExist() const {
    // Asked through the store itself, wherever it keeps them: a width stored for any column
    // replaces at least one of two different stand-ins.
    for (const int standIn : {1, 2}) {
        ExtGridData probe;
        probe.SetColCount(m_data.RealColCount());
        probe.ColumnSize = m_data.ColumnSize;
        for (int col = 0; col < probe.ColCount(); ++col)
            probe.SetColWidths(col, standIn);
        ColumnWidthStore::Load(probe, m_grid.objectName(), m_grid.WidestKeptWidth());
        for (int col = 0; col < probe.ColCount(); ++col)
            if (probe.ColWidths(col) != standIn)
                return true;
    }
    return false;
}

int SendListColumns::Measure(int displayCol, int row) const {
    const int realCol = m_data.DataColumnIndex(displayCol);
    if (realCol < 0)
        return 0;
    return m_grid.CellTextExtent(realCol, row).width() +
           m_data.GetCellGraphicSize(realCol, row).width() + kPadding;
}

void SendListColumns::Remeasure() {
    m_widest.assign(size_t(std::max(0, m_data.ColCount())), kMinWidth);
    const int rows = m_data.RowCount();
    for (int col = 0; col < m_data.ColCount(); ++col)
        for (int row = 0; row < rows; ++row)
            m_widest[size_t(col)] = std::max(m_widest[size_t(col)], Measure(col, row));
    Fit();
}

void SendListColumns::RowChanged(int row) {
    if (m_widest.size() != size_t(std::max(0, m_data.ColCount()))) {
        Remeasure();
        return;
    }
    bool grew = false;
    for (int col = 0; col < m_data.ColCount(); ++col) {
        const int width = Measure(col, row);
        if (width > m_widest[size_t(col)]) {
            m_widest[size_t(col)] = width;
            grew = true;
        }
    }
    if (grew)
        Fit();
}

void SendListColumns::Fit() {
    const int count = m_data.ColCount();
    if (m_userWidths || count < 1 || m_widest.size() != size_t(count))
        return;
    const int room = m_viewport->width();
    const int cap = std::max(kMinCap, room / 2);
    int used = 0;
    for (int col = 0; col < count - 1; ++col) {
        const int width = std::clamp(m_widest[size_t(col)], kMinWidth, cap);
        if (m_data.ColWidths(col) != width)
            m_data.SetColWidths(col, width);
        used += width + kGridLine;
    }
    // The last column shows its text whole within the cap, and fills what is left.
    const int last =
        std::max(std::clamp(m_widest[size_t(count - 1)], kMinWidth, cap), room - used - kGridLine);
    if (m_data.ColWidths(count - 1) != last)
        m_data.SetColWidths(count - 1, last);
}

bool SendListColumns::eventFilter(QObject* watched, QEvent* event) {
    // The viewport is compared by address: it may be told of events while the grid goes.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        Fit();
    return QObject::eventFilter(watched, event);
}
