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
    m_userWidths = storedWidthsExist();
    // Only widths the user chose are kept: the grid reads and writes the store only then.
    m_data.ColumnSize.Save = m_userWidths;
    m_grid.OnEndColumnSize = [this](int) {
        m_userWidths = true;
        m_data.ColumnSize.Save = true;
    };
    m_viewport->installEventFilter(this);
    // A text wider than its column ends in "..."; the cell's hint shows it whole.
    m_grid.SetEnhTextSize(true);
    m_grid.OnGridHint = [this](int row, int realCol, QString& hint) {
        if (row < m_data.FixedRows() || !m_data.IsColumnVisible(realCol))
            return;
        const int col = m_data.DisplayColumnIndex(realCol);
        if (measure(col, row) > m_data.ColWidths(col))
            hint = m_data.Cells(realCol, row);
    };
}

bool SendListColumns::storedWidthsExist() const {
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

int SendListColumns::measure(int displayCol, int row) {
    const int realCol = m_data.DataColumnIndex(displayCol);
    if (realCol < 0)
        return 0;
    const int graphic = m_data.GetCellGraphicSize(realCol, row).width() + kPadding;
    // The titles have a font of their own; the data rows share one.
    if (row < m_data.FixedRows())
        return m_grid.CellTextExtent(realCol, row).width() + graphic;
    const std::pair<int, QString> key(realCol, m_data.Cells(realCol, row));
    auto known = m_textWidths.constFind(key);
    if (known == m_textWidths.cend())
        known = m_textWidths.insert(key, m_grid.CellTextExtent(realCol, row).width());
    return *known + graphic;
}

bool SendListColumns::grow(int displayCol, int width) {
    if (width <= m_widest[size_t(displayCol)])
        return false;
    m_widest[size_t(displayCol)] = width;
    return true;
}

void SendListColumns::remeasure() {
    // A new list: the widths known are of texts that are gone.
    m_textWidths.clear();
    const size_t count = size_t(std::max(0, m_data.ColCount()));
    m_widest.assign(count, kMinWidth);
    m_titles.assign(count, kMinWidth);
    const int rows = m_data.RowCount();
    for (int col = 0; col < m_data.ColCount(); ++col)
        for (int row = 0; row < rows; ++row) {
            const int width = measure(col, row);
            if (row < m_data.FixedRows())
                m_titles[size_t(col)] = std::max(m_titles[size_t(col)], width);
            m_widest[size_t(col)] = std::max(m_widest[size_t(col)], width);
        }
    fit();
}

void SendListColumns::rowChanged(int row) {
    if (m_widest.size() != size_t(std::max(0, m_data.ColCount()))) {
        remeasure();
        return;
    }
    bool grew = false;
    for (int col = 0; col < m_data.ColCount(); ++col)
        grew = grow(col, measure(col, row)) || grew;
    if (grew)
        fit();
}

void SendListColumns::cellChanged(int realCol, int row) {
    if (!m_data.IsColumnVisible(realCol))
        return; // a hidden column takes no room
    const int col = m_data.DisplayColumnIndex(realCol);
    if (m_widest.size() != size_t(m_data.ColCount())) {
        remeasure();
        return;
    }
    if (grow(col, measure(col, row)))
        fit();
}

void SendListColumns::fit() {
    const int count = m_data.ColCount();
    if (m_userWidths || count < 1 || m_widest.size() != size_t(count) ||
        m_titles.size() != size_t(count))
        return;
    const int room = m_viewport->width();
    const int cap = std::max(kMinCap, room / 2);
    const int last = count - 1;
    // The last column stays in sight: its title whole, and its texts up to a quarter of the
    // list. The others share what is left, each its whole text when all fit, else the narrow
    // ones theirs and the wide ones equal parts, never less than their titles. A cut text ends
    // in "..." and shows whole as the cell's hint.
    const int title = m_titles[size_t(last)];
    const int keep = std::clamp(m_widest[size_t(last)], title, std::max(title, room / 4));
    std::vector<int> widths(static_cast<size_t>(last));
    std::vector<int> order(static_cast<size_t>(last));
    for (int col = 0; col < last; ++col) {
        widths[size_t(col)] = std::clamp(m_widest[size_t(col)], kMinWidth, cap);
        order[size_t(col)] = col;
    }
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return widths[size_t(a)] < widths[size_t(b)]; });
    int left = room - keep - count * kGridLine;
    int sharing = last;
    for (const int col : order) {
        const int share = left / sharing--;
        int& width = widths[size_t(col)];
        width = std::max(std::min(width, share), std::min(width, m_titles[size_t(col)]));
        left -= width;
    }
    int used = 0;
    for (int col = 0; col < last; ++col) {
        if (m_data.ColWidths(col) != widths[size_t(col)])
            m_data.SetColWidths(col, widths[size_t(col)]);
        used += widths[size_t(col)] + kGridLine;
    }
    // The last column fills what is left.
    const int lastWidth = std::max(keep, room - used - kGridLine);
    if (m_data.ColWidths(last) != lastWidth)
        m_data.SetColWidths(last, lastWidth);
}

bool SendListColumns::eventFilter(QObject* watched, QEvent* event) {
    // The viewport is compared by address: it may be told of events while the grid goes.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}
