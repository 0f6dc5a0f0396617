// RowData and column insertion and removal, row swapping, hidden rows and the row filter.
#include "ExtGridData.h"

#include "ExtGridRow.h"
#include "ExtUtil.h"

#include <QScopeGuard>
#include <algorithm>

// The position is clamped to 0 .. m_rowCount, so an out-of-range row inserts at the start or end.
// The limit is checked in 64 bits before anything changes, so a failing insert leaves the grid as
// it was. Default-built rows have no cells, no graphics, height -1 and no selection.
void ExtGridData::InsertRows(int row, int count) {
    if (count <= 0)
        return;
    row = std::clamp(row, 0, m_rowCount);
    if (int64_t(m_rowCount) + count > kMaxRowCount)
        throw EExtGridError(QStringLiteral("RowData count %1 exceeds the limit of %2 rows")
                                .arg(int64_t(m_rowCount) + count)
                                .arg(kMaxRowCount));
    std::vector<RowData> fresh(
        static_cast<size_t>(count)); // new rows are always empty, default height
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
    m_rowCount += count;
    notify(pendCounts | pendRows | pendSizes);
}

// Callers pass a range inside the rows. At least one row remains, fixed rows stay below the count
// so one row is not fixed, and footers never exceed the count: 5 rows with 2 fixed, all 5 removed,
// leave 1 default row and 0 fixed rows.
void ExtGridData::eraseRowRange(int row, int count) {
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    m_rowCount -= count;
    if (m_rowCount < 1) { // a grid keeps one row
        m_rows.resize(1);
        m_rowCount = 1;
    }
    m_fixedRows = std::min(m_fixedRows, m_rowCount - 1);
    m_fixedFooters = std::min(m_fixedFooters, m_rowCount);
}

// count is cut to the rows from row to the end. The scope guard pairs BeginUpdate with EndUpdate
// even when a call throws.
void ExtGridData::RemoveRows(int row, int count) {
    if (row < 0 || row >= m_rowCount || count <= 0)
        return;
    count = std::min(count, m_rowCount - row);
    const int oldRow = m_row;
    const int oldTop = m_topRow;
    BeginUpdate();
    const auto done = qScopeGuard([this] { EndUpdate(); });
    eraseRowRange(row, count);
    // The current index is kept if it lies before the footers of the new layout, else it moves to
    // the last normal row: 10 rows with 1 footer, current 8, removing rows 5..7 leaves 7 rows and
    // lastNormal 6, so the current row becomes 5.
    const int lastNormal = m_rowCount - m_fixedFooters;
    if (oldRow < lastNormal) {
        m_row = oldRow;
        m_topRow = std::min(oldTop, m_rowCount - 1);
    } else {
        m_row = std::max(lastNormal - 1, 0);
    }
    clampCurrent();
    notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

void ExtGridData::RemoveRowsByShift(int row, int count) {
    if (row < 0 || row >= m_rowCount || count <= 0)
        return;
    count = std::min(count, m_rowCount - row);
    const int oldRow = m_row;
    const int oldTop = m_topRow;
    BeginUpdate();
    const auto done = qScopeGuard([this] { EndUpdate(); });
    eraseRowRange(row, count);
    // Unlike RemoveRows, this checks against the whole count, footers included, and a current row
    // that falls off the end jumps to the first normal row with the view scrolled to it.
    if (oldRow < m_rowCount) {
        m_row = oldRow;
        m_topRow = std::min(oldTop, m_rowCount - 1);
    } else {
        m_row = m_fixedRows;
        m_topRow = m_fixedRows;
    }
    clampCurrent();
    notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

void ExtGridData::InsertCols(int realCol, int count) {
    if (count <= 0)
        return;
    // realCol is clamped to 0 .. RealColCount(); d is taken before the hidden column list shifts,
    // as the display position where the new widths go.
    realCol = std::clamp(realCol, 0, RealColCount());
    if (int64_t(m_colCount) + count > kMaxColCount)
        throw EExtGridError(QStringLiteral("Column count %1 exceeds the limit of %2 columns")
                                .arg(int64_t(m_colCount) + count)
                                .arg(kMaxColCount));
    const int d = DisplayColumnIndex(realCol);
    // Hidden rows get the same shift so their cells stay aligned when shown again; InsertEmpty
    // does nothing for rows whose stored cells end before realCol.
    auto shift = [&](RowData& r) {
        r.cells.InsertEmpty(realCol, count);
        r.shiftGraphics(realCol, count);
    };
    for (RowData& r : m_rows)
        shift(r);
    for (HiddenRow& h : m_hiddenRows)
        shift(h.row);
    for (int& h : m_hiddenCols)
        if (h >= realCol)
            h += count;
    // Saved widths shift only when the list reaches realCol; m_colWidths is indexed by display
    // position and the new columns get the default width. The new columns are not in m_hiddenCols,
    // so all of them count in m_colCount.
    if (size_t(realCol) < m_savedWidths.size())
        m_savedWidths.insert(m_savedWidths.begin() + realCol, size_t(count), 0);
    m_colWidths.insert(m_colWidths.begin() + std::min(d, int(m_colWidths.size())), size_t(count),
                       m_defaultColWidth);
    m_colCount += count;
    notify(pendCounts | pendRows | pendSizes);
}

void ExtGridData::RemoveCols(int realCol, int count) {
    if (realCol < 0 || count <= 0 || realCol >= RealColCount())
        return;
    count = std::min(count, RealColCount() - realCol);
    const int last = realCol + count - 1;
    // Displayed widths of the shown columns that go, highest first.
    for (int c = last; c >= realCol; --c)
        if (IsColumnVisible(c))
            m_colWidths.erase(m_colWidths.begin() + DisplayColumnIndex(c));
    // Counted before m_hiddenCols is edited; m_colCount drops only by these shown columns.
    // Example: hidden {2,5} and RemoveCols(1, 3): columns 1 and 3 are shown, so shownGone is 2,
    // hidden 2 goes and 5 becomes 2.
    int shownGone = 0;
    for (int c = realCol; c <= last; ++c)
        shownGone += IsColumnVisible(c) ? 1 : 0;
    std::erase_if(m_hiddenCols, [&](int h) { return h >= realCol && h <= last; });
    for (int& h : m_hiddenCols)
        if (h > last)
            h -= count;
    if (size_t(realCol) < m_savedWidths.size())
        m_savedWidths.erase(m_savedWidths.begin() + realCol,
                            m_savedWidths.begin() +
                                std::min<size_t>(m_savedWidths.size(), size_t(last) + 1));
    // In every row, shown and hidden, the cells and graphics of realCol .. last go and later
    // graphics move down by count; CellBuffer::Erase moves the later cells itself.
    auto drop = [&](RowData& r) {
        r.cells.Erase(realCol, count);
        r.eraseGraphics(realCol, last);
        r.shiftGraphics(last + 1, -count);
    };
    for (RowData& r : m_rows)
        drop(r);
    for (HiddenRow& h : m_hiddenRows)
        drop(h.row);
    m_colCount -= shownGone;
    // At least one column remains, and the fixed column counts stay within the new count.
    if (m_colCount < 1) { // a grid keeps one column
        m_colCount = 1;
        m_colWidths.assign(1, m_defaultColWidth);
    }
    m_fixedCols = std::min(m_fixedCols, m_colCount - 1);
    m_fixedRightCols = std::min(m_fixedRightCols, m_colCount);
    clampCurrent();
    notify(pendCounts | pendRows | pendSizes);
}

// Whole RowData values swap (cells, graphics, height, selection); the current row follows its
// content.
void ExtGridData::SwapRows(int row1, int row2) {
    if (row1 < 0 || row2 < 0 || row1 >= m_rowCount || row2 >= m_rowCount || row1 == row2)
        return;
    std::swap(m_rows[size_t(row1)], m_rows[size_t(row2)]);
    if (m_row == row1)
        m_row = row2;
    else if (m_row == row2)
        m_row = row1;
    notify(pendRows | pendSizes | pendCurrent);
}

// ---------------------------------------------------------------------------------------------
// Hidden rows

bool ExtGridData::IsHiddenRow(int realRow) const {
    // m_hiddenRows is sorted by Idx; binary_search calls the compare with the int on either side,
    // so the lambda picks its branch by the type of its first argument.
    return std::binary_search(m_hiddenRows.begin(), m_hiddenRows.end(), realRow,
                              [](const auto& a, const auto& b) {
                                  if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>)
                                      return a < b.Idx;
                                  else
                                      return a.Idx < b;
                              });
}

// Walks the hidden rows in ascending Idx; each one at or before the running real index pushes it
// on by one. Hidden {1,2,5}, display row 1: 1 becomes 2, then 3, and 5 stops the walk, giving 3. A
// negative row gives -1.
int ExtGridData::RealRowIndex(int displayRow) const {
    if (displayRow < 0)
        return -1;
    int real = displayRow;
    for (const HiddenRow& h : m_hiddenRows) {
        if (h.Idx <= real)
            ++real;
        else
            break;
    }
    return real;
}

// Subtracts the number of hidden rows below realRow: hidden {1,2,5} and real row 3 give 3 - 2 = 1.
// A hidden real row maps to the display position of the next shown row.
int ExtGridData::DisplayRowIndex(int realRow) const {
    const auto below = std::lower_bound(m_hiddenRows.begin(), m_hiddenRows.end(), realRow,
                                        [](const HiddenRow& h, int r) { return h.Idx < r; });
    return realRow - int(below - m_hiddenRows.begin());
}

// Nothing happens when the range is empty or starts on a hidden row.
void ExtGridData::HideRowsByShift(int fromRealRow, int toRealRow) {
    fromRealRow = std::max(fromRealRow, 0);
    if (toRealRow < fromRealRow || IsHiddenRow(fromRealRow))
        return;
    // Every shown row of the range goes to the hidden store in one pass.
    std::vector<RowData> kept;
    kept.reserve(m_rows.size());
    std::vector<HiddenRow> merged;
    merged.reserve(m_hiddenRows.size() + size_t(toRealRow - fromRealRow + 1));
    size_t h = 0;
    int real = 0;
    int removed = 0;
    // d walks display rows and real their real indexes; hidden rows at or below real are merged in
    // first, so merged stays sorted by Idx. Hidden {1}, shown rows with real 0, 2, 3, 4, hiding
    // 2..4 with no fixed rows or footers: three rows join and merged is {1,2,3,4}.
    for (int d = 0; d < m_rowCount; ++d, ++real) {
        while (h < m_hiddenRows.size() && m_hiddenRows[h].Idx <= real) {
            merged.push_back(std::move(m_hiddenRows[h++]));
            ++real;
        }
        // Footer rows stay in place.
        const bool normal = d >= m_fixedRows && d < m_rowCount - m_fixedFooters;
        if (normal && real >= fromRealRow && real <= toRealRow) {
            merged.push_back(HiddenRow{real, std::move(m_rows[size_t(d)])});
            ++removed;
        } else {
            kept.push_back(std::move(m_rows[size_t(d)]));
        }
    }
    while (h < m_hiddenRows.size())
        merged.push_back(std::move(m_hiddenRows[h++]));
    if (removed == 0) {
        // Nothing moved: put the rows back as they were.
        m_rows = std::move(kept);
        m_hiddenRows = std::move(merged);
        return;
    }
    // At least one row remains and fixed rows stay below the count; a current row past the end
    // moves to the first normal row.
    const int oldRow = m_row;
    m_rows = std::move(kept);
    m_hiddenRows = std::move(merged);
    m_rowCount -= removed;
    if (m_rowCount < 1) {
        m_rows.resize(1);
        m_rowCount = 1;
    }
    m_fixedRows = std::min(m_fixedRows, m_rowCount - 1);
    if (oldRow >= m_rowCount) {
        m_row = m_fixedRows;
        m_topRow = m_fixedRows;
    }
    clampCurrent();
    notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

void ExtGridData::UnHideRows(int fromRealRow, int toRealRow) {
    if (toRealRow < fromRealRow || m_hiddenRows.empty())
        return;
    // Real index of every shown row, from the hidden rows before it.
    const int normalEnd = m_rowCount - m_fixedFooters;
    // realOf gives the real index of each shown row before the footers, by the same walk as
    // RealRowIndex; footers get none.
    std::vector<int> realOf(size_t(normalEnd > 0 ? normalEnd : 0));
    {
        size_t h = 0;
        int real = 0;
        for (int d = 0; d < normalEnd; ++d, ++real) {
            while (h < m_hiddenRows.size() && m_hiddenRows[h].Idx <= real) {
                ++h;
                ++real;
            }
            realOf[size_t(d)] = real;
        }
    }
    std::vector<RowData> merged;
    std::vector<HiddenRow> stillHidden;
    merged.reserve(m_rows.size() + m_hiddenRows.size());
    size_t h = 0;
    int restored = 0;
    // Restored rows go back between the shown normal rows by real index, before the footers.
    auto takeHiddenBelow = [&](int limit) {
        for (; h < m_hiddenRows.size() && m_hiddenRows[h].Idx < limit; ++h) {
            HiddenRow& item = m_hiddenRows[h];
            if (item.Idx >= fromRealRow && item.Idx <= toRealRow) {
                merged.push_back(std::move(item.row));
                ++restored;
            } else {
                stillHidden.push_back(std::move(item));
            }
        }
    };
    // Before each normal row go the hidden rows whose Idx is below its real index; at the first
    // footer the limit INT32_MAX takes all the rest, so restored rows land before the footers. The
    // last call places any left at the end when there are no footers.
    for (int d = 0; d < m_rowCount; ++d) {
        takeHiddenBelow(d < normalEnd ? realOf[size_t(d)] : INT32_MAX);
        merged.push_back(std::move(m_rows[size_t(d)]));
    }
    takeHiddenBelow(INT32_MAX);
    m_rows = std::move(merged);
    m_hiddenRows = std::move(stillHidden);
    // The current row is not adjusted, and a notice is sent only when a row came back.
    m_rowCount = int(m_rows.size());
    if (restored > 0)
        notify(pendCounts | pendRows | pendSizes);
}

// The hidden list is sorted, so its first and last Idx span every hidden row.
void ExtGridData::UnHideRowsAll() {
    if (!m_hiddenRows.empty())
        UnHideRows(m_hiddenRows.front().Idx, m_hiddenRows.back().Idx);
}

// Every filter entry must match, so an empty Filter matches every row.
bool ExtGridData::RowMatchesFilter(int row) const {
    for (const TFilterData& f : Filter)
        if (!ExtUtil::MatchFilterExpression(f.Condition, Cells(f.Column, row)))
            return false;
    return true;
}

void ExtGridData::SetFilterActive(bool on) {
    BeginUpdate();
    const auto done = qScopeGuard([this] { EndUpdate(); });
    if (m_filterActive) {
        // Back to every row: drop the empty row the filter added, then show the hidden rows.
        const int normal = m_rowCount - m_fixedRows - m_fixedFooters;
        // The added row is removed only while it is still the single normal row and holds no cells
        // or graphics, so text typed into it is kept.
        if (m_filterAddedRow && normal == 1) {
            const int r = m_fixedRows;
            const RowData& row = m_rows[size_t(r)];
            if (row.cells.StoredCells() == 0 && !row.graphics)
                RemoveRowsByShift(r, 1);
        }
        m_filterAddedRow = false;
        UnHideRowsAll();
        // The fixed row count saved when the filter started comes back.
        SetFixedRows(m_filterFixedRows);
        m_filterActive = false;
    }
    if (!on)
        return;
    UnHideRowsAll(); // a new filter starts from every row
    m_filterFixedRows = m_fixedRows;
    m_filterActive = true;
    // One pass: every failing normal row goes to the hidden store under its real index.
    std::vector<int> failing;
    // After UnHideRowsAll the hidden store is empty and display indexes equal real ones, so r
    // serves as Idx and rows pushed in ascending r keep the store sorted. Fixed rows and footers
    // are never tested.
    for (int r = m_fixedRows; r < m_rowCount - m_fixedFooters; ++r)
        if (!RowMatchesFilter(r))
            failing.push_back(r);
    std::vector<RowData> kept;
    kept.reserve(m_rows.size() - failing.size());
    size_t f = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        if (f < failing.size() && failing[f] == r) {
            m_hiddenRows.push_back(HiddenRow{r, std::move(m_rows[size_t(r)])});
            ++f;
        } else {
            kept.push_back(std::move(m_rows[size_t(r)]));
        }
    }
    m_rows = std::move(kept);
    m_rowCount = int(m_rows.size());
    // E.g. 1 fixed row, no footers, and all 4 normal rows failing leave 1 row, so an empty row
    // goes in at index 1 and m_filterAddedRow marks it for removal when the filter ends.
    if (m_rowCount - m_fixedFooters <= m_filterFixedRows) {
        // No normal row left: one empty row keeps the fixed rows fixed.
        m_rows.insert(m_rows.begin() + m_filterFixedRows, RowData{});
        ++m_rowCount;
        m_filterAddedRow = true;
    }
    m_fixedRows = std::min(m_filterFixedRows, m_rowCount - 1);
    m_row = std::min(m_row, m_rowCount - 1);
    clampCurrent();
    notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

// Counts rows hidden either by the filter or by HideRowsByShift.
int ExtGridData::NumHiddenRows() const {
    return int(m_hiddenRows.size());
}
