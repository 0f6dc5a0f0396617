// The grid core: counts, sizes, the cell store, cell graphics, hidden columns, typed access,
// clearing, the cell hooks and the listener plumbing.
#include "ExtGridData.h"

#include "ExtGridRow.h"
#include "ExtUtil.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

// Sizes the row store and the width array to the initial counts so that RowAt and ColWidths index
// in range from the start; every column starts at the default width.
TExtGridData::TExtGridData() {
    rows_.resize(size_t(rowCount_));
    colWidths_.assign(size_t(colCount_), defaultColWidth_);
}

TExtGridData::~TExtGridData() = default;

// ---------------------------------------------------------------------------------------------
// Listeners

void TExtGridData::AddListener(Listener* listener) {
    // Ignores null and listeners already registered, so each listener is told once per
    // notification.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TExtGridData::RemoveListener(Listener* listener) {
    // Removes every occurrence; a listener that is not registered is ignored.
    std::erase(listeners_, listener);
}

// Update brackets nest: notifications are held until the outermost EndUpdate.
void TExtGridData::BeginUpdate() {
    ++updateDepth_;
}

// An unbalanced EndUpdate is ignored. When the depth returns to zero, all kinds of change gathered
// in pending_ go out in one Notify call; pending_ is cleared before that call so a listener that
// opens and closes its own bracket starts from an empty set.
void TExtGridData::EndUpdate() {
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ == 0 && pending_ != 0) {
        const uint8_t what = pending_;
        pending_ = 0;
        Notify(what);
    }
}

// what is a bit set of pend* flags. Inside an update bracket the bits are merged into pending_;
// otherwise each listener receives one call per set bit, in the fixed order counts, rows, sizes,
// current cell, appearance.
void TExtGridData::Notify(uint8_t what) {
    if (updateDepth_ > 0) {
        pending_ |= what;
        return;
    }
    // A copy: a listener may unsubscribe while being told.
    const std::vector<Listener*> listeners = listeners_;
    for (Listener* l : listeners) {
        if (what & pendCounts)
            l->countsChanged();
        if (what & pendRows)
            l->rowsChanged();
        if (what & pendSizes)
            l->sizesChanged();
        if (what & pendCurrent)
            l->currentCellChanged();
        if (what & pendAppearance)
            l->appearanceChanged();
    }
}

// Cell changes are not queued one by one: inside an update bracket they collapse into a single
// pendRows at EndUpdate. With no listeners nothing is recorded at all.
void TExtGridData::NotifyCell(int realCol, int row) {
    if (listeners_.empty())
        return;
    if (updateDepth_ > 0) {
        pending_ |= pendRows;
        return;
    }
    const std::vector<Listener*> listeners = listeners_;
    for (Listener* l : listeners)
        l->cellChanged(realCol, row);
}

// Lets callers report option changes as an appearance change so views redraw.
void TExtGridData::OptionsChanged() {
    Notify(pendAppearance);
}

// ---------------------------------------------------------------------------------------------
// Counts

void TExtGridData::SetColCount(int count) {
    // An excessive count throws before any state changes; counts below 1 become 1, so the grid
    // always keeps at least one column.
    if (count > MaxColCount)
        throw EExtGridError(QStringLiteral("Column count %1 exceeds the limit of %2 columns")
                                .arg(count)
                                .arg(MaxColCount));
    count = std::max(count, 1);
    if (count == colCount_)
        return;
    // Fixed columns must leave at least one scrolling column, and right fixed columns cannot
    // exceed the count: with 4 fixed columns, shrinking to 3 columns makes fixedCols_ 2.
    if (count <= fixedCols_)
        fixedCols_ = count - 1;
    if (count < fixedRightCols_)
        fixedRightCols_ = count;
    const bool shrinking = count < colCount_;
    colCount_ = count;
    // New display columns start at the default width; removed ones are dropped from the end.
    colWidths_.resize(size_t(count), defaultColWidth_);
    // Only a shrink needs the cell store trimmed, so that cells past the new count are gone if the
    // count grows again.
    if (shrinking)
        TruncateColumns(count);
    // The current cell and the scroll origin may now point past the last column.
    ClampCurrent();
    Notify(pendCounts | pendRows | pendSizes);
}

// Empties the shown columns whose displayed position is count or more (hidden columns keep
// their cells), so that cells never reappear when the count grows again.
void TExtGridData::TruncateColumns(int count) {
    // Clears cells whose real column is shown at display index count or beyond, and remembers the
    // last real column kept (hidden columns and shown columns below count) so the stored cells can
    // be cut after it.
    auto trim = [&](RowData& r) {
        const int stored = r.cells.StoredCells();
        int lastKept = -1; // highest real column with a kept cell
        for (int c = 0; c < stored; ++c) {
            if (IsColumnVisible(c) && DisplayColumnIndex(c) >= count) {
                if (!r.cells.IsEmpty(c))
                    r.cells.Set(c, QStringView());
            } else {
                lastKept = c;
            }
        }
        // Example: 6 stored cells, count 3, no hidden columns: columns 3..5 are cleared, lastKept
        // is 2, and the store is cut to 3 cells.
        r.cells.Truncate(std::min(r.cells.StoredCells(), lastKept + 1));
        // Graphics on cut columns go too, and an emptied graphics map is freed so the row carries
        // no container.
        if (r.graphics)
            std::erase_if(*r.graphics, [&](const auto& e) {
                return IsColumnVisible(e.first) && DisplayColumnIndex(e.first) >= count;
            });
        if (r.graphics && r.graphics->empty())
            r.graphics.reset();
    };
    // Rows held in hiddenRows_ are trimmed the same way as the rows in the grid.
    for (RowData& r : rows_)
        trim(r);
    for (HiddenRow& h : hiddenRows_)
        trim(h.row);
}

// Same rules as SetColCount: an excessive count throws first, and at least one row always remains.
void TExtGridData::SetRowCount(int count) {
    if (count > MaxRowCount)
        throw EExtGridError(QStringLiteral("RowData count %1 exceeds the limit of %2 rows")
                                .arg(count)
                                .arg(MaxRowCount));
    count = std::max(count, 1);
    if (count == rowCount_)
        return;
    // At least one non-fixed row remains; footers cannot exceed the count.
    if (count <= fixedRows_)
        fixedRows_ = count - 1;
    if (count < fixedFooters_)
        fixedFooters_ = count;
    rowCount_ = count;
    rows_.resize(size_t(count)); // rows beyond the count are destroyed; new rows are empty
    ClampCurrent();
    Notify(pendCounts | pendRows | pendSizes);
}

void TExtGridData::SetFixedCols(int count) {
    // Clamped to 0 .. colCount_-1 so that at least one column always scrolls.
    count = std::clamp(count, 0, colCount_ - 1);
    if (count == fixedCols_)
        return;
    fixedCols_ = count;
    // The view starts again at the first scrolling column: left where it was, fewer fixed
    // columns would keep the columns before it out of sight until the user scrolls.
    col_ = leftCol_ = count;
    ClampCurrent();
    Notify(pendCounts | pendCurrent);
}

void TExtGridData::SetFixedRows(int count) {
    // Clamped to 0 .. rowCount_-1 so that at least one row always scrolls.
    count = std::clamp(count, 0, rowCount_ - 1);
    if (count == fixedRows_)
        return;
    fixedRows_ = count;
    ClampCurrent();
    Notify(pendCounts);
}

void TExtGridData::SetFixedFooters(int count) {
    // Footers may be as many as the rows, unlike fixed header rows.
    count = std::clamp(count, 0, rowCount_);
    if (count == fixedFooters_)
        return;
    fixedFooters_ = count;
    Notify(pendCounts);
}

void TExtGridData::SetFixedRightCols(int count) {
    // Right fixed columns may be as many as the columns, unlike left fixed ones.
    count = std::clamp(count, 0, colCount_);
    if (count == fixedRightCols_)
        return;
    fixedRightCols_ = count;
    Notify(pendCounts);
}

// Keeps the current cell and the top-left scroll position inside the scrolling area and sends
// pendCurrent only if one of them moved. The lower bound is capped at count-1 so clamp's bounds
// stay ordered: with fixed 2 and count 5, 0 becomes 2 and 7 becomes 4.
void TExtGridData::ClampCurrent() {
    const int oldCol = col_, oldRow = row_, oldTop = topRow_, oldLeft = leftCol_;
    auto clampTo = [](int v, int fixed, int count) {
        return std::clamp(v, std::min(fixed, count - 1), count - 1);
    };
    col_ = clampTo(col_, fixedCols_, colCount_);
    row_ = clampTo(row_, fixedRows_, rowCount_);
    leftCol_ = clampTo(leftCol_, fixedCols_, colCount_);
    topRow_ = clampTo(topRow_, fixedRows_, rowCount_);
    if (col_ != oldCol || row_ != oldRow || topRow_ != oldTop || leftCol_ != oldLeft)
        Notify(pendCurrent);
}

// ---------------------------------------------------------------------------------------------
// Sizes

void TExtGridData::SetDefaultColWidth(int width) {
    // Negative widths become 0. Every display column is reset, including widths set one by one;
    // saved widths of hidden columns are not touched.
    defaultColWidth_ = std::max(width, 0);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    Notify(pendSizes);
}

void TExtGridData::SetDefaultRowHeight(int height) {
    // A height of -1 makes RowHeights fall back to the default, so this clears every explicit row
    // height.
    defaultRowHeight_ = std::max(height, 0);
    for (RowData& r : rows_)
        r.height = -1;
    Notify(pendSizes);
}

// Indexed by display column; an out-of-range index reads as the default width instead of failing.
int TExtGridData::ColWidths(int displayCol) const {
    if (displayCol < 0 || displayCol >= colCount_)
        return defaultColWidth_;
    return colWidths_[size_t(displayCol)];
}

// Out-of-range indexes are ignored and negative widths become 0.
void TExtGridData::SetColWidths(int displayCol, int width) {
    if (displayCol < 0 || displayCol >= colCount_)
        return;
    colWidths_[size_t(displayCol)] = std::max(width, 0);
    Notify(pendSizes);
}

// A stored height below 0 means the default; rows outside the count also report the default.
int TExtGridData::RowHeights(int row) const {
    const RowData* r = RowPtr(row);
    return r && r->height >= 0 ? r->height : defaultRowHeight_;
}

void TExtGridData::SetRowHeights(int row, int height) {
    if (row < 0 || row >= rowCount_)
        return;
    rows_[size_t(row)].height = std::max(height, 0);
    Notify(pendSizes);
}

// Widths recorded when a column was hidden, by real column; a column never recorded reports 0.
int TExtGridData::SavedColWidth(int realCol) const {
    if (realCol < 0 || size_t(realCol) >= savedWidths_.size())
        return 0;
    return savedWidths_[size_t(realCol)];
}

// Grows the array on demand and fills gaps with 0; accepts real columns up to MaxColCount.
void TExtGridData::SetSavedColWidth(int realCol, int width) {
    if (realCol < 0 || realCol > MaxColCount)
        return;
    if (size_t(realCol) >= savedWidths_.size())
        savedWidths_.resize(size_t(realCol) + 1, 0);
    savedWidths_[size_t(realCol)] = std::max(width, 0);
}

// ---------------------------------------------------------------------------------------------
// Current cell

void TExtGridData::SetCol(int col) {
    // Unlike ClampCurrent, these setters are bounded only by 0 and the count, and they send no
    // notification.
    col_ = std::clamp(col, 0, colCount_ - 1);
}

void TExtGridData::SetRow(int row) {
    row_ = std::clamp(row, 0, rowCount_ - 1);
}

void TExtGridData::SetTopRow(int row) {
    topRow_ = std::clamp(row, 0, rowCount_ - 1);
}

void TExtGridData::SetLeftCol(int col) {
    leftCol_ = std::clamp(col, 0, colCount_ - 1);
}

// ---------------------------------------------------------------------------------------------
// Cell store

TExtGridData::RowData& TExtGridData::RowAt(int row) {
    // Unchecked access; every caller checks row against rowCount_ first.
    return rows_[size_t(row)];
}

const TExtGridData::RowData* TExtGridData::RowPtr(int row) const {
    // Null for rows outside 0 .. rowCount_-1, so the readers below treat such rows as empty.
    if (row < 0 || row >= rowCount_)
        return nullptr;
    return &rows_[size_t(row)];
}

// A real column can hold data if it is hidden, or if it shows at a display index below colCount_.
// Without hidden columns, real and display indexes coincide. Example: column 1 hidden, colCount_
// 3: real 3 shows at 2 and is in use, real 4 would show at 3 and is not.
bool TExtGridData::ColumnInUse(int realCol) const {
    if (realCol < 0)
        return false;
    if (hiddenCols_.empty())
        return realCol < colCount_;
    if (!IsColumnVisible(realCol))
        return true;
    return DisplayColumnIndex(realCol) < colCount_;
}

QString TExtGridData::Cells(int realCol, int row) const {
    // Rows out of range read as an empty string.
    const RowData* r = RowPtr(row);
    return r ? r->cells.Text(realCol) : QString();
}

bool TExtGridData::CellIsEmpty(int realCol, int row) const {
    const RowData* r = RowPtr(row);
    return !r || r->cells.IsEmpty(realCol);
}

void TExtGridData::SetCells(int realCol, int row, const QString& text) {
    // Writes to rows outside the grid or to columns not in use are dropped without notice.
    if (row < 0 || row >= rowCount_ || !ColumnInUse(realCol))
        return;
    RowData& r = RowAt(row);
    // Clearing a cell that is already empty changes nothing and sends no notification.
    if (text.isEmpty() && r.cells.IsEmpty(realCol))
        return;
    r.cells.Set(realCol, text);
    NotifyCell(realCol, row);
}

const TCellGraphic* TExtGridData::Objects(int realCol, int row) const {
    const RowData* r = RowPtr(row);
    return r ? r->Graphic(realCol) : nullptr;
}

void TExtGridData::SetObjects(int realCol, int row, const TCellGraphic& graphic) {
    // A graphic of kind ctNone removes the cell's graphic instead of being stored.
    if (graphic.Kind == ctNone) {
        ClearObject(realCol, row);
        return;
    }
    if (row < 0 || row >= rowCount_ || !ColumnInUse(realCol))
        return;
    RowAt(row).SetGraphic(realCol, graphic);
    NotifyCell(realCol, row);
}

void TExtGridData::ClearObject(int realCol, int row) {
    // Listeners are told only when there was a graphic to remove.
    if (row < 0 || row >= rowCount_)
        return;
    if (RowAt(row).RemoveGraphic(realCol))
        NotifyCell(realCol, row);
}

// One entry per real column, hidden ones included, so the list matches what SetRowTexts takes.
QStringList TExtGridData::RowTexts(int row) const {
    QStringList out;
    const int n = RealColCount();
    out.reserve(n);
    for (int c = 0; c < n; ++c)
        out.append(Cells(c, row));
    return out;
}

// Texts beyond the real column count are ignored and a short list leaves the later cells
// unchanged; all cell notifications merge into one pendRows.
void TExtGridData::SetRowTexts(int row, const QStringList& texts) {
    BeginUpdate();
    const int n = std::min<int>(int(texts.size()), RealColCount());
    for (int c = 0; c < n; ++c)
        SetCells(c, row, texts[c]);
    EndUpdate();
}

// Gives direct access to a cell's single-byte storage without conversion. Empty or out-of-range
// cells succeed with an empty view; false means the row stores wide text and has no byte form. The
// view does not own the bytes, so it is valid only until the row changes.
bool TExtGridData::CellBytes(int realCol, int row, QByteArrayView& bytes) const {
    const RowData* r = RowPtr(row);
    if (!r || r->cells.IsEmpty(realCol)) {
        bytes = QByteArrayView();
        return true;
    }
    if (r->cells.wide)
        return false;
    bytes = QByteArrayView(r->cells.Data(realCol), qsizetype(r->cells.ByteLength(realCol)));
    return true;
}

void TExtGridData::SetCellBytes(int realCol, int row, QByteArrayView cp1252) {
    // Same checks as SetCells, but the bytes go to the cell store without building a QString.
    if (row < 0 || row >= rowCount_ || !ColumnInUse(realCol))
        return;
    RowData& r = RowAt(row);
    if (cp1252.isEmpty() && r.cells.IsEmpty(realCol))
        return;
    r.cells.SetBytes(realCol, cp1252);
    NotifyCell(realCol, row);
}

// Cells outside the columns in use are left out, as SetCells leaves them; an empty row is
// filled in one go, any other cell by cell.
void TExtGridData::SetRowBytes(int row, const int* cols, const QByteArrayView* texts,
                               size_t count) {
    if (row < 0 || row >= rowCount_ || count == 0)
        return;
    RowData& r = RowAt(row);
    // A row that already has cells goes through SetCellBytes cell by cell, which deals with the
    // existing contents and notifies each change.
    if (r.cells.StoredCells() != 0) {
        for (size_t i = 0; i < count; ++i)
            SetCellBytes(cols[i], row, texts[i]);
        return;
    }
    // Fast path for an empty row: when any column is not in use, the lists are copied without it
    // and the pointers are redirected to the copies, which live until the end of the function.
    bool allInUse = true;
    for (size_t i = 0; i < count && allInUse; ++i)
        allInUse = ColumnInUse(cols[i]);
    std::vector<int> keptCols;
    std::vector<QByteArrayView> keptTexts;
    if (!allInUse) {
        for (size_t i = 0; i < count; ++i) {
            if (!ColumnInUse(cols[i]))
                continue;
            keptCols.push_back(cols[i]);
            keptTexts.push_back(texts[i]);
        }
        cols = keptCols.data();
        texts = keptTexts.data();
        count = keptCols.size();
    }
    // Stores every cell at once; afterwards only non-empty texts notify, since an empty text on an
    // empty row changes nothing.
    r.cells.AssignBytes(cols, texts, count);
    if (listeners_.empty())
        return;
    for (size_t i = 0; i < count; ++i)
        if (!texts[i].isEmpty())
            NotifyCell(cols[i], row);
}

void TExtGridData::SetRowCellsCp1252(int row, int firstCol, std::span<const QByteArrayView> texts) {
    // Up to 64 column indexes live on the stack; longer spans use a heap vector.
    constexpr size_t kOnStack = 64;
    std::array<int, kOnStack> stackCols;
    std::vector<int> heapCols;
    int* cols = stackCols.data();
    if (texts.size() > kOnStack) {
        heapCols.resize(texts.size());
        cols = heapCols.data();
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        // 64-bit arithmetic keeps firstCol + i from wrapping: firstCol INT_MAX with three texts
        // gives INT_MAX, -1, -1.
        const int64_t col = int64_t(firstCol) + int64_t(i);
        cols[i] = col <= INT_MAX ? int(col) : -1; // beyond every column: left out
    }
    SetRowBytes(row, cols, texts.data(), texts.size());
}

void TExtGridData::SetRowCellsCp1252(int row, std::span<const CellBytesItem> cells) {
    // Splits the pairs into the parallel arrays SetRowBytes takes.
    std::vector<int> cols(cells.size());
    std::vector<QByteArrayView> texts(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        cols[i] = cells[i].realCol;
        texts[i] = cells[i].bytes;
    }
    SetRowBytes(row, cols.data(), texts.data(), texts.size());
}

// ---------------------------------------------------------------------------------------------
// Cell graphics

void TExtGridData::SetEnableGraphics(bool on) {
    // The appearance setters below store the value and tell listeners to redraw.
    enableGraphics_ = on;
    Notify(pendAppearance);
}

void TExtGridData::SetGridImages(TGridImages* images) {
    gridImages_ = images;
    Notify(pendAppearance);
}

void TExtGridData::SetCheckTrue(const QString& text) {
    // Changing this text changes the state every data check box reports, hence the redraw.
    checkTrue_ = text;
    Notify(pendAppearance);
}

void TExtGridData::SetCheckFalse(const QString& text) {
    checkFalse_ = text;
    Notify(pendAppearance);
}

void TExtGridData::SetVAlignment(TVAlignment a) {
    vAlignment_ = a;
    Notify(pendAppearance);
}

// Replaces any graphic with a default one and returns a pointer into the row for the caller to
// fill; null when the cell is outside the grid or the column is not in use. Edits made through the
// pointer send no notification of their own.
TCellGraphic* TExtGridData::CreateCellGraphic(int realCol, int row) {
    if (row < 0 || row >= rowCount_ || !ColumnInUse(realCol))
        return nullptr;
    RowData& r = RowAt(row);
    r.SetGraphic(realCol, TCellGraphic{});
    NotifyCell(realCol, row);
    return const_cast<TCellGraphic*>(r.Graphic(realCol));
}

void TExtGridData::AddCheckBox(int realCol, int row, bool state, bool data) {
    TCellGraphic g;
    // A data check box takes its state from the cell text (compared with checkTrue_), so its own
    // State is always false.
    g.Kind = data ? ctDataCheckBox : ctCheckBox;
    g.State = data ? false : state;
    g.HAlign = 3;
    // The vertical position follows the grid's vAlignment_: vtaCenter gives 2, vtaBottom 1,
    // anything else 0.
    g.VAlign = vAlignment_ == vtaCenter ? 2 : vAlignment_ == vtaBottom ? 1 : 0;
    SetObjects(realCol, row, g);
}

const TCellGraphic* TExtGridData::GetCellGraphic(int realCol, int row) const {
    // Every graphic query that goes through here reports nothing while graphics are disabled,
    // though stored graphics are kept.
    return enableGraphics_ ? Objects(realCol, row) : nullptr;
}

TCellGraphicKind TExtGridData::GetCellType(int realCol, int row) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    return g ? g->Kind : ctNone;
}

bool TExtGridData::HasCheckBox(int realCol, int row) const {
    const TCellGraphicKind k = GetCellType(realCol, row);
    return k == ctCheckBox || k == ctDataCheckBox;
}

// False when the cell has no check box; a ctCheckBox reads its stored State, a ctDataCheckBox is
// checked exactly when its text equals checkTrue_.
bool TExtGridData::GetCheckBoxState(int realCol, int row, bool& state) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g)
        return false;
    if (g->Kind == ctCheckBox) {
        state = g->State;
        return true;
    }
    if (g->Kind == ctDataCheckBox) {
        state = Cells(realCol, row) == checkTrue_;
        return true;
    }
    return false;
}

void TExtGridData::SetCheckBoxState(int realCol, int row, bool state) {
    // Uses Objects rather than GetCellGraphic, so this works while graphics are disabled; it sets
    // State on whatever kind of graphic is present.
    const TCellGraphic* g = Objects(realCol, row);
    if (!g)
        return;
    TCellGraphic changed = *g;
    changed.State = state;
    SetObjects(realCol, row, changed);
}

// With askFirst the CanEditCell hook may veto the change. A data check box flips its text: any
// text other than checkTrue_ becomes checkTrue_, and checkTrue_ becomes checkFalse_.
bool TExtGridData::ToggleCheckBox(int realCol, int row, bool askFirst) {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g || (g->Kind != ctCheckBox && g->Kind != ctDataCheckBox))
        return false;
    if (askFirst) {
        bool canEdit = true;
        CanEditCell(realCol, row, canEdit);
        if (!canEdit)
            return false;
        g = GetCellGraphic(realCol, row); // the handler may have changed the cell
        if (!g || (g->Kind != ctCheckBox && g->Kind != ctDataCheckBox))
            return false;
    }
    if (g->Kind == ctDataCheckBox) {
        SetCells(realCol, row, Cells(realCol, row) != checkTrue_ ? checkTrue_ : checkFalse_);
    } else {
        TCellGraphic changed = *g;
        changed.State = !changed.State;
        SetObjects(realCol, row, changed);
    }
    return true;
}

bool TExtGridData::GetCellImage(int realCol, int row, int& index) const {
    // Needs an image list attached; unlike the check-box queries it ignores enableGraphics_.
    if (!gridImages_)
        return false;
    const TCellGraphic* g = Objects(realCol, row);
    if (!g || g->Kind != ctImageList)
        return false;
    index = g->ImageIndex;
    return true;
}

void TExtGridData::SetCellImage(int realCol, int row, int imageIndex, uint8_t hPos, uint8_t vPos) {
    // Without an image list the call does nothing.
    if (!gridImages_)
        return;
    TCellGraphic g;
    g.Kind = ctImageList;
    g.ImageIndex = imageIndex;
    g.HAlign = hPos;
    g.VAlign = vPos;
    SetObjects(realCol, row, g);
}

// Check boxes measure 15 by 15 and buttons report their stored size; radio groups report width 0
// and a height of 12 per item when vertical, 12 otherwise (3 vertical items give 36).
QSize TExtGridData::GetCellGraphicSize(int realCol, int row) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g)
        return {0, 0};
    if (g->Kind == ctImageList)
        return gridImages_ ? QSize(gridImages_->ImageWidth(), gridImages_->ImageHeight())
                           : QSize(0, 0);
    if (g->Kind == ctCheckBox || g->Kind == ctDataCheckBox)
        return {15, 15};
    if (g->Kind == ctButton && g->Control)
        return {g->Control->Width, g->Control->Height};
    // Radio items are as wide as their texts, which only a view can measure.
    if (g->Kind == ctRadioGroup && g->Control)
        return {0, g->Control->Vertical ? 12 * int(g->Control->Items.size()) : 12};
    return {0, 0};
}

void TExtGridData::AddRadioGroup(int realCol, int row, bool vertical, int index,
                                 const QStringList& items) {
    TCellGraphic g;
    g.Kind = ctRadioGroup;
    // Any negative index becomes -1, which makes the group take its selection from the cell text
    // (see GetRadioIndex).
    g.ItemIndex = index < 0 ? -1 : index;
    g.Control = std::make_shared<const TCellControl>(TCellControl{items, vertical, {}, 0, 0});
    SetObjects(realCol, row, g);
}

bool TExtGridData::HasRadioGroup(int realCol, int row) const {
    return GetCellType(realCol, row) == ctRadioGroup;
}

bool TExtGridData::GetRadioIndex(int realCol, int row, int& index) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g || g->Kind != ctRadioGroup || !g->Control)
        return false;
    // With ItemIndex -1 the selection is the position of the cell text among the items, -1 when it
    // matches none.
    index = g->ItemIndex >= 0 ? g->ItemIndex : int(g->Control->Items.indexOf(Cells(realCol, row)));
    return true;
}

void TExtGridData::SetRadioIndex(int realCol, int row, int index) {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g || g->Kind != ctRadioGroup || !g->Control || index < 0 ||
        index >= g->Control->Items.size())
        return;
    // A group that follows the cell text is changed by writing the chosen item's text into the
    // cell.
    if (g->ItemIndex < 0) {
        SetCells(realCol, row, g->Control->Items.at(index));
        return;
    }
    TCellGraphic changed = *g;
    changed.ItemIndex = index;
    SetObjects(realCol, row, changed);
}

bool TExtGridData::HasCheckOrRadio(int realCol, int row) const {
    const TCellGraphicKind k = GetCellType(realCol, row);
    return k == ctCheckBox || k == ctDataCheckBox || k == ctRadioGroup;
}

void TExtGridData::AddButton(int realCol, int row, int width, int height, const QString& caption,
                             uint8_t hPos, uint8_t vPos) {
    TCellGraphic g;
    g.Kind = ctButton;
    g.HAlign = hPos;
    g.VAlign = vPos;
    // Negative sizes become 0.
    g.Control = std::make_shared<const TCellControl>(
        TCellControl{{}, false, caption, std::max(0, width), std::max(0, height)});
    SetObjects(realCol, row, g);
}

bool TExtGridData::HasButton(int realCol, int row) const {
    return GetCellType(realCol, row) == ctButton;
}

void TExtGridData::RemoveCellGraphic(int realCol, int row) {
    ClearObject(realCol, row);
}

void TExtGridData::AddComboItem(const QString& s) {
    // Combo items and the default index are stored without any notification.
    comboItems_.append(s);
}

void TExtGridData::ClearComboItems() {
    comboItems_.clear();
}

void TExtGridData::SetComboDefaultIndex(int index) {
    comboDefaultIndex_ = index;
}

// ---------------------------------------------------------------------------------------------
// Hidden columns

bool TExtGridData::IsColumnVisible(int realCol) const {
    // hiddenCols_ is kept sorted and free of duplicates by HideColumns, which the binary search
    // relies on.
    return !std::binary_search(hiddenCols_.begin(), hiddenCols_.end(), realCol);
}

int TExtGridData::DataColumnIndex(int displayCol) const {
    if (displayCol < 0 || displayCol >= colCount_)
        return -1;
    // Example: hidden {1, 3}, display 2: 1 <= 2 gives 3, then 3 <= 3 gives 4, so real column 4.
    int real = displayCol;
    for (int h : hiddenCols_) { // ascending: each hidden column at or before it pushes it on
        if (h <= real)
            ++real;
        else
            break;
    }
    return real;
}

int TExtGridData::DisplayColumnIndex(int realCol) const {
    // Subtracts the number of hidden columns before realCol: hidden {1, 3}, real 4 gives 4 - 2 =
    // 2. For a hidden column the result is the position it would take if shown.
    const auto below = std::lower_bound(hiddenCols_.begin(), hiddenCols_.end(), realCol);
    return realCol - int(below - hiddenCols_.begin());
}

void TExtGridData::HideColumns(int fromCol, int toCol) {
    bool changed = false;
    // Each column is hidden at most once and only while at least two columns show; out-of-range
    // and already hidden columns are skipped. Its display width is saved by real column and
    // removed from colWidths_, and the fixed counts shrink to keep one scrolling column.
    for (int x = std::max(fromCol, 0); x <= toCol; ++x) {
        if (x > MaxHideableColumn || x >= RealColCount() || colCount_ < 2 || !IsColumnVisible(x))
            continue;
        const int d = DisplayColumnIndex(x);
        SetSavedColWidth(x, colWidths_[size_t(d)]);
        colWidths_.erase(colWidths_.begin() + d);
        // Inserting at upper_bound keeps hiddenCols_ sorted.
        hiddenCols_.insert(std::upper_bound(hiddenCols_.begin(), hiddenCols_.end(), x), x);
        --colCount_;
        fixedCols_ = std::min(fixedCols_, colCount_ - 1);
        fixedRightCols_ = std::min(fixedRightCols_, colCount_);
        changed = true;
    }
    if (changed) {
        ClampCurrent();
        Notify(pendCounts | pendSizes | pendRows);
    }
}

void TExtGridData::HideColumn(int realCol) {
    HideColumns(realCol, realCol);
}

void TExtGridData::ShowHiddenColumns(int fromCol, int toCol) {
    bool changed = false;
    for (int x = std::max(fromCol, 0); x <= toCol; ++x) {
        auto it = std::lower_bound(hiddenCols_.begin(), hiddenCols_.end(), x);
        if (it == hiddenCols_.end() || *it != x)
            continue;
        hiddenCols_.erase(it);
        ++colCount_;
        // The display position is computed after the column left hiddenCols_, so only columns
        // still hidden are counted; the min keeps the insert position within colWidths_.
        const int d = std::min(DisplayColumnIndex(x), int(colWidths_.size()));
        colWidths_.insert(colWidths_.begin() + d, SavedColWidth(x));
        changed = true;
    }
    if (changed)
        Notify(pendCounts | pendSizes | pendRows);
}

void TExtGridData::ShowHiddenColumn(int realCol) {
    ShowHiddenColumns(realCol, realCol);
}

void TExtGridData::ShowAllColumns() {
    // Covers the whole range from the lowest to the highest hidden column.
    if (!hiddenCols_.empty())
        ShowHiddenColumns(hiddenCols_.front(), hiddenCols_.back());
}

// ---------------------------------------------------------------------------------------------
// Typed access

namespace {

const QString kNotInteger = QStringLiteral("Cell does not contain integer value");

// Optional leading blanks, optional sign, decimal digits, nothing after; false on overflow.
bool ParseInteger(QStringView s, int& value) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    if (i == s.size())
        return false;
    // Accumulates in 64 bits and stops once the value passes INT_MAX + 1, the magnitude of
    // INT_MIN, so "-2147483648" parses while "2147483648" fails the range check.
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > int64_t(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

} // namespace

int TExtGridData::CellAsInteger(int realCol, int row) const {
    // Empty text reads as 0; any other text must parse in full or EExtGridError is thrown.
    const QString text = Cells(realCol, row);
    if (text.isEmpty())
        return 0;
    int value = 0;
    if (!ParseInteger(text, value))
        throw EExtGridError(kNotInteger);
    return value;
}

// The digits are written as bytes (the same in Windows-1252), without a QString per number.
void TExtGridData::SetCellAsInteger(int realCol, int row, int value) {
    char digits[12]; // "-2147483648"
    char* end = digits + sizeof digits;
    char* p = end;
    // Widened to long long before negating so the magnitude of INT_MIN fits. Digits are written
    // backwards from the end of the buffer: -42 writes '2', '4', then '-', giving "-42".
    long long n = value;
    const bool negative = n < 0;
    if (negative)
        n = -n;
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (negative)
        *--p = '-';
    SetCellBytes(realCol, row, QByteArrayView(p, end - p));
}

double TExtGridData::Floats(int realCol, int row) const {
    // Empty text reads as 0; otherwise the text is passed through ExtUtil::NormalizeNumberText and
    // trimmed before conversion, and unparsable text, infinities and NaN throw.
    const QString text = Cells(realCol, row);
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double v = ExtUtil::NormalizeNumberText(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw EExtGridError(kNotInteger);
    return v;
}

void TExtGridData::SetFloats(int realCol, int row, double value) {
    // Formats with the printf-style floatFormat_, then swaps '.' for the locale's decimal
    // separator, so with a comma separator "1.50" is stored as "1,50".
    QString text = QString::asprintf(floatFormat_.toLatin1().constData(), value);
    const QChar dec = ExtUtil::LocaleSeparators().decimal;
    if (dec != u'.')
        text.replace(u'.', dec);
    SetCells(realCol, row, text);
}

// ---------------------------------------------------------------------------------------------
// Clearing

void TExtGridData::ClearCellRange(int col1, int row1, int col2, int row2) {
    // Rows are clamped to the grid; columns are bounded per row by what that row stores, so col2
    // may run past the real count. Graphics are removed only while enableGraphics_ is on, and
    // pendRows is sent even when nothing was cleared.
    row1 = std::max(row1, 0);
    row2 = std::min(row2, rowCount_ - 1);
    col1 = std::max(col1, 0);
    if (row2 < row1 || col2 < col1)
        return;
    for (int r = row1; r <= row2; ++r) {
        RowData& row = RowAt(r);
        const int stored = row.cells.StoredCells();
        for (int c = col1; c <= std::min(col2, stored - 1); ++c)
            if (!row.cells.IsEmpty(c))
                row.cells.Set(c, QStringView());
        if (enableGraphics_)
            row.EraseGraphics(col1, col2);
    }
    Notify(pendRows);
}

void TExtGridData::Clear() {
    ClearCellRange(0, 0, RealColCount() - 1, rowCount_ - 1);
}

void TExtGridData::ClearNonFixedCells() {
    // Leaves fixed header rows and columns, right fixed columns and footer rows untouched; the
    // right bound counts from RealColCount.
    ClearCellRange(fixedCols_, fixedRows_, RealColCount() - 1 - fixedRightCols_,
                   rowCount_ - 1 - fixedFooters_);
}

void TExtGridData::ClearRowRange(int row, int count) {
    // Counts below 1 do nothing; row 5 with count 3 clears rows 5..7.
    if (count >= 1)
        ClearCellRange(0, row, RealColCount() - 1, row + count - 1);
}

void TExtGridData::ClearColRange(int realCol, int count) {
    if (count >= 1)
        ClearCellRange(realCol, 0, realCol + count - 1, rowCount_ - 1);
}

// ---------------------------------------------------------------------------------------------
// Predicates and hooks

bool TExtGridData::IsFixed(int realCol, int row) {
    // Footer rows and right fixed columns are always fixed; for any other cell the IsFixedCell
    // hook decides, starting from false.
    if (row >= rowCount_ - fixedFooters_ || realCol >= RealColCount() - fixedRightCols_)
        return true;
    bool isFixed = false;
    IsFixedCell(realCol, row, isFixed);
    return isFixed;
}

bool TExtGridData::IsEditable(int realCol, int row) {
    // Nothing is editable while editing_ is off; otherwise the CanEditCell hook decides, starting
    // from true.
    if (!editing_)
        return false;
    bool canEdit = true;
    CanEditCell(realCol, row, canEdit);
    bool isFixed = false;
    IsFixedCell(realCol, row, isFixed);
    return canEdit;
}

bool TExtGridData::IsPassword(int realCol, int row) {
    bool isPassword = false;
    IsPasswordCell(realCol, row, isPassword);
    return isPassword;
}

uint32_t TExtGridData::GetVersionNumber() const {
    return (89u << 16) | 1u;
}

QString TExtGridData::GetVersionString() const {
    return QStringLiteral("1.89, July 2000");
}

QString TExtGridData::GetCellDisplayText(int realCol, int row) {
    return Cells(realCol, row);
}

void TExtGridData::CellTextChanged(int, int) {}

bool TExtGridData::BandColor(int realCol, int row, bool printing, TColor& color) const {
    // Banding covers only the scrolling area. Rows alternate in cycles of PrimaryLength rows of
    // PrimaryColor and SecondaryLength rows of SecondaryColor, counted from the first non-fixed
    // row: primary 2, secondary 1, one fixed row gives rows 1 and 2 primary, row 3 secondary, row
    // 4 primary again.
    if (!Bands.Active || (printing && !Bands.Print))
        return false;
    if (realCol < fixedCols_ || realCol >= colCount_ - fixedRightCols_ || row < fixedRows_ ||
        row >= rowCount_ - fixedFooters_)
        return false;
    const int primary = Bands.PrimaryLength;
    const int period = primary + Bands.SecondaryLength;
    if (primary < 0 || Bands.SecondaryLength < 0 || period <= 0)
        return false; // a cycle without length applies no band
    color = (row - fixedRows_) % period >= primary ? Bands.SecondaryColor : Bands.PrimaryColor;
    return true;
}

void TExtGridData::GetCellColor(int realCol, int row, TGridDrawState state, TColor& brush,
                                QFont& font, TColor& fontColor) {
    // The band colour is set first so the OnGetCellColor handler sees it and can override it; when
    // banding does not apply, brush keeps the caller's value.
    BandColor(realCol, row, false, brush);
    if (OnGetCellColor)
        OnGetCellColor(row, realCol, state, brush, font, fontColor);
}

void TExtGridData::GetCellPrintColor(int realCol, int row, TGridDrawState state, TColor& brush,
                                     QFont& font, TColor& fontColor) {
    BandColor(realCol, row, true, brush);
    if (OnGetCellPrintColor)
        OnGetCellPrintColor(row, realCol, state, brush, font, fontColor);
}

void TExtGridData::GetCellBorder(int realCol, int row, TGridPen& pen, TCellBorders& borders) {
    // The hooks differ in argument order: the colour, border, alignment and can-edit handlers take
    // the row first, while the fixed-cell, editor-type and password handlers take the column
    // first.
    if (OnGetCellBorder)
        OnGetCellBorder(row, realCol, pen, borders);
}

void TExtGridData::GetCellPrintBorder(int realCol, int row, TGridPen& pen, TCellBorders& borders) {
    if (OnGetCellPrintBorder)
        OnGetCellPrintBorder(row, realCol, pen, borders);
}

void TExtGridData::GetCellAlignment(int realCol, int row, TAlignment& alignment) {
    if (OnGetAlignment)
        OnGetAlignment(row, realCol, alignment);
}

void TExtGridData::GetCellFormat(int realCol, TSortStyle& style, QString& prefix, QString& suffix) {
    if (OnGetFormat)
        OnGetFormat(realCol, style, prefix, suffix);
}

void TExtGridData::GetCellEditor(int realCol, int row, TEditorType& editor) {
    if (OnGetEditorType)
        OnGetEditorType(realCol, row, editor);
}

void TExtGridData::IsFixedCell(int realCol, int row, bool& isFixed) {
    if (OnIsFixedCell)
        OnIsFixedCell(realCol, row, isFixed);
}

void TExtGridData::CanEditCell(int realCol, int row, bool& canEdit) {
    if (OnCanEditCell)
        OnCanEditCell(row, realCol, canEdit);
}

void TExtGridData::IsPasswordCell(int realCol, int row, bool& isPassword) {
    if (OnIsPasswordCell)
        OnIsPasswordCell(realCol, row, isPassword);
}

// ---------------------------------------------------------------------------------------------
// Title lists

void TExtGridData::ApplyColumnHeaders() {
    // Header texts go into row 0 and only when at least one fixed row exists. Row 0 of every real
    // column is blanked first, then column c gets ColumnHeaders[c] with escaped newlines turned
    // into breaks; headers beyond the display count are ignored.
    if (fixedRows_ <= 0)
        return;
    BeginUpdate();
    for (int c = 0; c < RealColCount(); ++c)
        SetCells(c, 0, QString());
    for (int c = 0; c < colCount_ && c < ColumnHeaders.size(); ++c)
        SetCells(c, 0, ExtUtil::EscapedNewlinesToBreaks(ColumnHeaders[c]));
    EndUpdate();
}

void TExtGridData::ApplyRowHeaders() {
    // Row headers go into column 0 only when a fixed column exists; rows beyond RowHeaders keep
    // their text.
    if (fixedCols_ <= 0)
        return;
    BeginUpdate();
    for (int r = 0; r < rowCount_ && r < RowHeaders.size(); ++r)
        SetCells(0, r, ExtUtil::EscapedNewlinesToBreaks(RowHeaders[r]));
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// RowData selection flags

bool TExtGridData::RowSelect(int row) const {
    const RowData* r = RowPtr(row);
    return r && r->selected;
}

void TExtGridData::SetRowSelect(int row, bool selected) {
    // Notifies only when the flag actually changes.
    if (row < 0 || row >= rowCount_ || rows_[size_t(row)].selected == selected)
        return;
    rows_[size_t(row)].selected = selected;
    Notify(pendAppearance);
}

void TExtGridData::ClearRowSelect() {
    // Always notifies, even when no row was selected.
    for (RowData& r : rows_)
        r.selected = false;
    Notify(pendAppearance);
}

int TExtGridData::RowSelectCount() const {
    return int(
        std::count_if(rows_.begin(), rows_.end(), [](const RowData& r) { return r.selected; }));
}
