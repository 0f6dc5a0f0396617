// RowData and column insertion and removal, row swapping, hidden rows and the row filter.
#include "ExtGridData.h"

#include "ExtGridRow.h"
#include "ExtUtil.h"

#include <algorithm>

namespace {

// Runs a cleanup on every way out of a scope.
template <typename F> class ScopeExit {
public:
    // Holds the cleanup by value and runs it once in the destructor, whether the scope ends by
    // return or by exception. Copying is deleted, so one guard can never run the cleanup twice.
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

} // namespace

// Inserts count empty rows before row. The row is clamped to 0..rowCount_, so rowCount_ appends
// and a negative row prepends; a count of zero or less does nothing. Fixed row counts and the
// current row index are not changed.
void TExtGridData::InsertRows(int row, int count) {
    if (count <= 0)
        return;
    row = std::clamp(row, 0, rowCount_);
    // The sum is taken in 64 bits so a huge count cannot wrap an int before the limit test; the
    // grid is untouched when this throws.
    if (int64_t(rowCount_) + count > MaxRowCount)
        throw EExtGridError(QStringLiteral("RowData count %1 exceeds the limit of %2 rows")
                                .arg(int64_t(rowCount_) + count)
                                .arg(MaxRowCount));
    // Built apart and moved in as a block, so rows_ shifts its tail only once.
    std::vector<RowData> fresh(
        static_cast<size_t>(count)); // new rows are always empty, default height
    rows_.insert(rows_.begin() + row, std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
    rowCount_ += count;
    Notify(pendCounts | pendRows | pendSizes);
}

// Deletes up to count rows from row, cutting count at the grid's end; an out-of-range start or a
// non-positive count does nothing. Example: with 10 rows, RemoveRows(8, 5) removes only rows 8 and
// 9.
void TExtGridData::RemoveRows(int row, int count) {
    if (row < 0 || row >= rowCount_ || count <= 0)
        return;
    count = std::min(count, rowCount_ - row);
    const int oldRow = row_;
    const int oldTop = topRow_;
    // The guard pairs BeginUpdate with EndUpdate even if a later step throws; EndUpdate runs after
    // the Notify at the end.
    BeginUpdate();
    ScopeExit done([this] { EndUpdate(); });
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    rowCount_ -= count;
    // Emptying the grid leaves one default row, so rowCount_ - 1 stays a valid index in the steps
    // below.
    if (rowCount_ < 1) { // a grid keeps one row
        rows_.resize(1);
        rowCount_ = 1;
    }
    // At least one row stays non-fixed, and the footers cannot outnumber the rows left.
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    fixedFooters_ = std::min(fixedFooters_, rowCount_);
    const int lastNormal = rowCount_ - fixedFooters_;
    // A current row still before the footers keeps its index; otherwise it goes to the last normal
    // row. Example: 10 rows with one footer, on row 9, removing rows 8 and 9 leaves 8 rows and
    // lastNormal 7, so row_ becomes 6.
    if (oldRow < lastNormal) {
        row_ = oldRow;
        topRow_ = std::min(oldTop, rowCount_ - 1);
    } else {
        row_ = std::max(lastNormal - 1, 0);
    }
    ClampCurrent();
    Notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

// Same removal as RemoveRows, but a current row that falls off the end jumps to the first
// non-fixed row and the top row moves there too. Footers play no part in deciding whether the
// current row survives.
void TExtGridData::RemoveRowsByShift(int row, int count) {
    if (row < 0 || row >= rowCount_ || count <= 0)
        return;
    count = std::min(count, rowCount_ - row);
    const int oldRow = row_;
    const int oldTop = topRow_;
    BeginUpdate();
    ScopeExit done([this] { EndUpdate(); });
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    rowCount_ -= count;
    if (rowCount_ < 1) {
        rows_.resize(1);
        rowCount_ = 1;
    }
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    fixedFooters_ = std::min(fixedFooters_, rowCount_);
    if (oldRow < rowCount_) {
        row_ = oldRow;
        topRow_ = std::min(oldTop, rowCount_ - 1);
    } else {
        row_ = fixedRows_;
        topRow_ = fixedRows_;
    }
    ClampCurrent();
    Notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

// Inserts count shown columns before real column realCol, clamped to 0..RealColCount(); each gets
// defaultColWidth_.
void TExtGridData::InsertCols(int realCol, int count) {
    if (count <= 0)
        return;
    realCol = std::clamp(realCol, 0, RealColCount());
    if (int64_t(colCount_) + count > MaxColCount)
        throw EExtGridError(QStringLiteral("Column count %1 exceeds the limit of %2 columns")
                                .arg(int64_t(colCount_) + count)
                                .arg(MaxColCount));
    // The display index is read before hiddenCols_ shifts, so the new widths go where the column
    // at realCol was shown. Past the end of colWidths_ the insert becomes an append.
    const int d = DisplayColumnIndex(realCol);
    // Shown and hidden rows shift alike, so a row unhidden later still lines up with the columns.
    auto shift = [&](RowData& r) {
        r.cells.InsertEmpty(realCol, count);
        r.ShiftGraphics(realCol, count);
    };
    for (RowData& r : rows_)
        shift(r);
    for (HiddenRow& h : hiddenRows_)
        shift(h.row);
    // Hidden columns at or after the insertion point keep pointing at the same content.
    for (int& h : hiddenCols_)
        if (h >= realCol)
            h += count;
    // savedWidths_ is indexed by real column and may be shorter than the column list; it gains
    // zero entries only when the insertion falls inside it.
    if (size_t(realCol) < savedWidths_.size())
        savedWidths_.insert(savedWidths_.begin() + realCol, size_t(count), 0);
    colWidths_.insert(colWidths_.begin() + std::min(d, int(colWidths_.size())), size_t(count),
                      defaultColWidth_);
    colCount_ += count;
    Notify(pendCounts | pendRows | pendSizes);
}

// Deletes up to count real columns from realCol, shown or hidden, cut at the last real column.
void TExtGridData::RemoveCols(int realCol, int count) {
    if (realCol < 0 || count <= 0 || realCol >= RealColCount())
        return;
    count = std::min(count, RealColCount() - realCol);
    const int last = realCol + count - 1;
    // Displayed widths of the shown columns that go, highest first.
    for (int c = last; c >= realCol; --c)
        if (IsColumnVisible(c))
            colWidths_.erase(colWidths_.begin() + DisplayColumnIndex(c));
    // Shown columns are counted before hiddenCols_ is edited, while visibility still reflects the
    // columns being removed. Erasing widths from the highest column down leaves the positions of
    // lower columns unmoved.
    int shownGone = 0;
    for (int c = realCol; c <= last; ++c)
        shownGone += IsColumnVisible(c) ? 1 : 0;
    // Hidden entries for removed columns go, and later ones move down by count: removing columns
    // 2..4 turns hidden column 6 into 3.
    std::erase_if(hiddenCols_, [&](int h) { return h >= realCol && h <= last; });
    for (int& h : hiddenCols_)
        if (h > last)
            h -= count;
    // savedWidths_ loses only the part of the range it actually covers.
    if (size_t(realCol) < savedWidths_.size())
        savedWidths_.erase(savedWidths_.begin() + realCol,
                           savedWidths_.begin() +
                               std::min<size_t>(savedWidths_.size(), size_t(last) + 1));
    // Example: realCol 2 and count 3 give last 4; graphics on columns 2..4 are erased and one on
    // column 5 moves to column 2.
    auto drop = [&](RowData& r) {
        r.cells.Erase(realCol, count);
        r.EraseGraphics(realCol, last);
        r.ShiftGraphics(last + 1, -count);
    };
    for (RowData& r : rows_)
        drop(r);
    for (HiddenRow& h : hiddenRows_)
        drop(h.row);
    // colCount_ falls only by the shown columns, matching the one width erased per shown column;
    // if none remain, a single default-width column is kept.
    colCount_ -= shownGone;
    if (colCount_ < 1) { // a grid keeps one column
        colCount_ = 1;
        colWidths_.assign(1, defaultColWidth_);
    }
    // At least one column stays non-fixed, and the right fixed columns cannot outnumber the
    // columns left.
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    fixedRightCols_ = std::min(fixedRightCols_, colCount_);
    ClampCurrent();
    Notify(pendCounts | pendRows | pendSizes);
}

// Swaps two rows' content in place. The current row follows its content: if row1 was current
// before, row2 is current after. Invalid or equal indexes do nothing.
void TExtGridData::SwapRows(int row1, int row2) {
    if (row1 < 0 || row2 < 0 || row1 >= rowCount_ || row2 >= rowCount_ || row1 == row2)
        return;
    std::swap(rows_[size_t(row1)], rows_[size_t(row2)]);
    if (row_ == row1)
        row_ = row2;
    else if (row_ == row2)
        row_ = row1;
    Notify(pendRows | pendSizes | pendCurrent);
}

// ---------------------------------------------------------------------------------------------
// Hidden rows

bool TExtGridData::IsHiddenRow(int realRow) const {
    // hiddenRows_ is kept sorted by Idx, which binary_search needs. The comparator is called with
    // the int on either side, so it checks the argument type at compile time and compares the int
    // against Idx.
    return std::binary_search(hiddenRows_.begin(), hiddenRows_.end(), realRow,
                              [](const auto& a, const auto& b) {
                                  if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>)
                                      return a < b.Idx;
                                  else
                                      return a.Idx < b;
                              });
}

// Maps a display row to a real row by stepping past each hidden row at or before the running
// index. Example: with rows 2 and 3 hidden, display row 2 passes both and becomes real row 4. A
// negative input gives -1.
int TExtGridData::RealRowIndex(int displayRow) const {
    if (displayRow < 0)
        return -1;
    int real = displayRow;
    for (const HiddenRow& h : hiddenRows_) {
        if (h.Idx <= real)
            ++real;
        else
            break;
    }
    return real;
}

// Subtracts the count of hidden rows below realRow: with rows 2 and 3 hidden, real row 4 maps to
// display row 2. A hidden real row gets the display index of the next shown row.
int TExtGridData::DisplayRowIndex(int realRow) const {
    const auto below = std::lower_bound(hiddenRows_.begin(), hiddenRows_.end(), realRow,
                                        [](const HiddenRow& h, int r) { return h.Idx < r; });
    return realRow - int(below - hiddenRows_.begin());
}

// Moves the shown normal rows whose real index lies in fromRealRow..toRealRow into the hidden
// store, each keeping its real index. A reversed range, or a first row already hidden, does
// nothing.
void TExtGridData::HideRowsByShift(int fromRealRow, int toRealRow) {
    fromRealRow = std::max(fromRealRow, 0);
    if (toRealRow < fromRealRow || IsHiddenRow(fromRealRow))
        return;
    // Every shown row of the range goes to the hidden store in one pass.
    std::vector<RowData> kept;
    kept.reserve(rows_.size());
    std::vector<HiddenRow> merged;
    merged.reserve(hiddenRows_.size() + size_t(toRealRow - fromRealRow + 1));
    // real follows the real index of display row d. Each stored hidden row at or below it is
    // copied into merged and takes that slot, so merged stays sorted by Idx. Example: with row 1
    // hidden and four shown rows, hiding 2..3 yields hidden {1, 2, 3} and two shown rows.
    size_t h = 0;
    int real = 0;
    int removed = 0;
    for (int d = 0; d < rowCount_; ++d, ++real) {
        while (h < hiddenRows_.size() && hiddenRows_[h].Idx <= real) {
            merged.push_back(std::move(hiddenRows_[h++]));
            ++real;
        }
        // Footer rows stay in place.
        const bool normal = d >= fixedRows_ && d < rowCount_ - fixedFooters_;
        if (normal && real >= fromRealRow && real <= toRealRow) {
            merged.push_back(HiddenRow{real, std::move(rows_[size_t(d)])});
            ++removed;
        } else {
            kept.push_back(std::move(rows_[size_t(d)]));
        }
    }
    // Hidden rows past the last shown row keep their place at the end of the store.
    while (h < hiddenRows_.size())
        merged.push_back(std::move(hiddenRows_[h++]));
    // Every row and store entry has already been moved into kept and merged, so both must be moved
    // back even when nothing was hidden.
    if (removed == 0) {
        // Nothing moved: put the rows back as they were.
        rows_ = std::move(kept);
        hiddenRows_ = std::move(merged);
        return;
    }
    const int oldRow = row_;
    rows_ = std::move(kept);
    hiddenRows_ = std::move(merged);
    rowCount_ -= removed;
    if (rowCount_ < 1) {
        rows_.resize(1);
        rowCount_ = 1;
    }
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    // The current row moves only when its index no longer exists; otherwise it keeps its display
    // index, which may now show another row.
    if (oldRow >= rowCount_) {
        row_ = fixedRows_;
        topRow_ = fixedRows_;
    }
    ClampCurrent();
    Notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

// Brings hidden rows whose real index lies in fromRealRow..toRealRow back into rows_, at the
// display position their real index implies. Real indexes count shown and hidden rows alike, so
// the Idx of rows left hidden stays valid.
void TExtGridData::UnHideRows(int fromRealRow, int toRealRow) {
    if (toRealRow < fromRealRow || hiddenRows_.empty())
        return;
    // Real index of every shown row, from the hidden rows before it.
    const int normalEnd = rowCount_ - fixedFooters_;
    // realOf maps each normal display row to its real index, using the same walk as RealRowIndex;
    // footers get no entry.
    std::vector<int> realOf(size_t(normalEnd > 0 ? normalEnd : 0));
    {
        size_t h = 0;
        int real = 0;
        for (int d = 0; d < normalEnd; ++d, ++real) {
            while (h < hiddenRows_.size() && hiddenRows_[h].Idx <= real) {
                ++h;
                ++real;
            }
            realOf[size_t(d)] = real;
        }
    }
    std::vector<RowData> merged;
    std::vector<HiddenRow> stillHidden;
    merged.reserve(rows_.size() + hiddenRows_.size());
    size_t h = 0;
    int restored = 0;
    // Restored rows go back between the shown normal rows by real index, before the footers.
    auto takeHiddenBelow = [&](int limit) {
        for (; h < hiddenRows_.size() && hiddenRows_[h].Idx < limit; ++h) {
            HiddenRow& item = hiddenRows_[h];
            if (item.Idx >= fromRealRow && item.Idx <= toRealRow) {
                merged.push_back(std::move(item.row));
                ++restored;
            } else {
                stillHidden.push_back(std::move(item));
            }
        }
    };
    for (int d = 0; d < rowCount_; ++d) {
        // Before each normal row come the hidden rows with a lower real index. At the first footer
        // the limit is INT32_MAX, so every remaining hidden row lands before the footers. Example:
        // shown rows 0 and 2 with row 1 hidden give row 0, restored row 1, then row 2.
        takeHiddenBelow(d < normalEnd ? realOf[size_t(d)] : INT32_MAX);
        merged.push_back(std::move(rows_[size_t(d)]));
    }
    // Catches hidden rows after the last shown row when the grid has no footers.
    takeHiddenBelow(INT32_MAX);
    rows_ = std::move(merged);
    hiddenRows_ = std::move(stillHidden);
    // rows_ is rebuilt in order even when nothing is restored, but only a restore notifies. The
    // current and top rows are not moved.
    rowCount_ = int(rows_.size());
    if (restored > 0)
        Notify(pendCounts | pendRows | pendSizes);
}

// The range spans the smallest and largest stored Idx, so every hidden row returns and hiddenRows_
// ends empty.
void TExtGridData::UnHideRowsAll() {
    if (!hiddenRows_.empty())
        UnHideRows(hiddenRows_.front().Idx, hiddenRows_.back().Idx);
}

// A row passes only if every filter entry's condition matches its cell in that entry's column; an
// empty Filter passes every row.
bool TExtGridData::RowMatchesFilter(int row) const {
    for (const TFilterData& f : Filter)
        if (!ExtUtil::MatchFilterExpression(f.Condition, Cells(f.Column, row)))
            return false;
    return true;
}

// Turns the filter off, or applies it. Called with on while already active, it first undoes the
// old filter, so filters never stack.
void TExtGridData::SetFilterActive(bool on) {
    BeginUpdate();
    ScopeExit done([this] { EndUpdate(); });
    if (filterActive_) {
        // Back to every row: drop the empty row the filter added, then show the hidden rows.
        const int normal = rowCount_ - fixedRows_ - fixedFooters_;
        // The added row goes only while it is still the sole normal row and has neither cells nor
        // graphics; data put into it keeps it.
        if (filterAddedRow_ && normal == 1) {
            const int r = fixedRows_;
            const RowData& row = rows_[size_t(r)];
            if (row.cells.StoredCells() == 0 && !row.graphics)
                RemoveRowsByShift(r, 1);
        }
        filterAddedRow_ = false;
        UnHideRowsAll();
        // Restores the fixed row count saved when the filter was applied, which the filter may
        // have lowered.
        SetFixedRows(filterFixedRows_);
        filterActive_ = false;
    }
    if (!on)
        return;
    // After this hiddenRows_ is empty, so display and real indexes coincide and r below serves as
    // the real index. Pushing rows in ascending r keeps the store sorted.
    UnHideRowsAll(); // a new filter starts from every row
    filterFixedRows_ = fixedRows_;
    filterActive_ = true;
    // One pass: every failing normal row goes to the hidden store under its real index.
    std::vector<int> failing;
    // Only normal rows are tested; fixed rows and footers always stay.
    for (int r = fixedRows_; r < rowCount_ - fixedFooters_; ++r)
        if (!RowMatchesFilter(r))
            failing.push_back(r);
    std::vector<RowData> kept;
    kept.reserve(rows_.size() - failing.size());
    size_t f = 0;
    for (int r = 0; r < rowCount_; ++r) {
        if (f < failing.size() && failing[f] == r) {
            hiddenRows_.push_back(HiddenRow{r, std::move(rows_[size_t(r)])});
            ++f;
        } else {
            kept.push_back(std::move(rows_[size_t(r)]));
        }
    }
    rows_ = std::move(kept);
    rowCount_ = int(rows_.size());
    // Example: one fixed row, no footers and five failing normal rows leave rowCount_ 1, so an
    // empty row goes in at index 1 and fixedRows_ stays 1.
    if (rowCount_ - fixedFooters_ <= filterFixedRows_) {
        // No normal row left: one empty row keeps the fixed rows fixed.
        rows_.insert(rows_.begin() + filterFixedRows_, RowData{});
        ++rowCount_;
        filterAddedRow_ = true;
    }
    fixedRows_ = std::min(filterFixedRows_, rowCount_ - 1);
    // The current row keeps its index if still valid, else it moves to the last row.
    row_ = std::min(row_, rowCount_ - 1);
    ClampCurrent();
    Notify(pendCounts | pendRows | pendSizes | pendCurrent);
}

int TExtGridData::NumHiddenRows() const {
    return int(hiddenRows_.size());
}
