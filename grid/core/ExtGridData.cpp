// The grid core: counts, sizes, the cell store, cell graphics, hidden columns, typed access,
// clearing, the cell hooks and the listener plumbing.
#include "ExtGridData.h"

#include "ExtGridRow.h"
#include "ExtUtil.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

// Sizes the row store to m_rowCount and gives every displayed column the default width, so both
// vectors match the counts before any setter runs; later setters keep m_rows at m_rowCount entries
// and m_colWidths at m_colCount entries.
ExtGridData::ExtGridData() {
    m_rows.resize(size_t(m_rowCount));
    m_colWidths.assign(size_t(m_colCount), m_defaultColWidth);
}

ExtGridData::~ExtGridData() = default;

// ---------------------------------------------------------------------------------------------
// Listeners

void ExtGridData::AddListener(Listener* listener) {
    // A null pointer or a listener already registered is ignored, so each listener gets at most
    // one call per notification.
    if (listener &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void ExtGridData::RemoveListener(Listener* listener) {
    // Removes every occurrence of the pointer; removing one that was never added does nothing.
    std::erase(m_listeners, listener);
}

// Calls nest: each BeginUpdate needs one EndUpdate, and while the depth is above zero notify only
// collects bits in m_pending.
void ExtGridData::BeginUpdate() {
    ++m_updateDepth;
}

void ExtGridData::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth can never wrap below
    // zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0 && m_pending != 0) {
        // The collected bits are taken and cleared before listeners run, so a change a listener
        // makes in response is sent on its own and is not mixed into this batch or lost when it
        // ends.
        const uint8_t what = m_pending;
        m_pending = 0;
        notify(what);
    }
}

// Outside a batch, each listener gets one callback per set bit, always in the order counts, rows,
// sizes, current cell, appearance. For example, pendCounts | pendSizes calls countsChanged and
// then sizesChanged on every listener.
void ExtGridData::notify(uint8_t what) {
    if (m_updateDepth > 0) {
        m_pending |= what;
        return;
    }
    // A copy: a listener may unsubscribe while being told.
    const std::vector<Listener*> listeners = m_listeners;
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

// With no listeners it returns at once, so bulk writes cost nothing extra. Inside a batch a single
// cell cannot be recorded, so it is widened to pendRows, and listeners get rowsChanged instead of
// cellChanged once the batch ends.
void ExtGridData::notifyCell(int realCol, int row) {
    if (m_listeners.empty())
        return;
    if (m_updateDepth > 0) {
        m_pending |= pendRows;
        return;
    }
    const std::vector<Listener*> listeners = m_listeners;
    for (Listener* l : listeners)
        l->cellChanged(realCol, row);
}

void ExtGridData::OptionsChanged() {
    notify(pendAppearance);
}

// ---------------------------------------------------------------------------------------------
// Counts

void ExtGridData::SetColCount(int count) {
    // The limit is checked before the clamp, so any count of 1 or less quietly becomes 1: the grid
    // always keeps at least one column.
    if (count > kMaxColCount)
        throw EExtGridError(QStringLiteral("Column count %1 exceeds the limit of %2 columns")
                                .arg(count)
                                .arg(kMaxColCount));
    count = std::max(count, 1);
    if (count == m_colCount)
        return;
    // Keeps at least one scrolling column. For example, count 3 with 3 fixed columns leaves 2
    // fixed. Right fixed columns may take up every column, so they are only cut down to count.
    if (count <= m_fixedCols)
        m_fixedCols = count - 1;
    if (count < m_fixedRightCols)
        m_fixedRightCols = count;
    const bool shrinking = count < m_colCount;
    m_colCount = count;
    // Added columns start at the default width. Removed columns lose their widths here, and their
    // cells go in truncateColumns.
    m_colWidths.resize(size_t(count), m_defaultColWidth);
    if (shrinking)
        truncateColumns(count);
    // The current and first visible cell may lie beyond the new count, so they are pulled back
    // before listeners hear of it.
    clampCurrent();
    notify(pendCounts | pendRows | pendSizes);
}

// Empties the shown columns whose displayed position is count or more (hidden columns keep
// their cells), so that cells never reappear when the count grows again.
void ExtGridData::truncateColumns(int count) {
    // Each stored real column is either emptied (shown and past the cut) or counted as kept.
    // lastKept lets the storage be shortened. For example, count 2, no hidden columns, 4 stored
    // cells: columns 2 and 3 are emptied and the storage is cut to 2. A hidden column past the cut
    // is kept, so storage up to it stays.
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
        // The min makes sure Truncate only ever shortens the storage, never lengthens it.
        r.cells.Truncate(std::min(r.cells.StoredCells(), lastKept + 1));
        // Graphics follow the same rule as text, and a row whose graphics map ends up empty drops
        // the map completely.
        if (r.graphics)
            std::erase_if(*r.graphics, [&](const auto& e) {
                return IsColumnVisible(e.first) && DisplayColumnIndex(e.first) >= count;
            });
        if (r.graphics && r.graphics->empty())
            r.graphics.reset();
    };
    for (RowData& r : m_rows)
        trim(r);
    // The rows held in m_hiddenRows are trimmed too, so the same cut applies to every stored row.
    for (HiddenRow& h : m_hiddenRows)
        trim(h.row);
}

// Same pattern as SetColCount: limit check, a minimum of one row, and fixed rows cut so at least
// one scrolling row remains. Footers may take up every row.
void ExtGridData::SetRowCount(int count) {
    if (count > kMaxRowCount)
        throw EExtGridError(QStringLiteral("RowData count %1 exceeds the limit of %2 rows")
                                .arg(count)
                                .arg(kMaxRowCount));
    count = std::max(count, 1);
    if (count == m_rowCount)
        return;
    if (count <= m_fixedRows)
        m_fixedRows = count - 1;
    if (count < m_fixedFooters)
        m_fixedFooters = count;
    m_rowCount = count;
    m_rows.resize(size_t(count)); // rows beyond the count are destroyed; new rows are empty
    clampCurrent();
    notify(pendCounts | pendRows | pendSizes);
}

// The count is clamped to 0..m_colCount-1, so there is always a scrolling column to move to.
void ExtGridData::SetFixedCols(int count) {
    count = std::clamp(count, 0, m_colCount - 1);
    if (count == m_fixedCols)
        return;
    m_fixedCols = count;
    // The view starts again at the first scrolling column: left where it was, fewer fixed
    // columns would keep the columns before it out of sight until the user scrolls.
    m_col = m_leftCol = count;
    clampCurrent();
    notify(pendCounts | pendCurrent);
}

// Unlike SetFixedCols, the current row and top row are only clamped, not reset.
void ExtGridData::SetFixedRows(int count) {
    count = std::clamp(count, 0, m_rowCount - 1);
    if (count == m_fixedRows)
        return;
    m_fixedRows = count;
    clampCurrent();
    notify(pendCounts);
}

void ExtGridData::SetFixedFooters(int count) {
    // Footers may cover every row; a value out of range is clamped, not refused.
    count = std::clamp(count, 0, m_rowCount);
    if (count == m_fixedFooters)
        return;
    m_fixedFooters = count;
    notify(pendCounts);
}

void ExtGridData::SetFixedRightCols(int count) {
    // Same as footers: 0..m_colCount, clamped.
    count = std::clamp(count, 0, m_colCount);
    if (count == m_fixedRightCols)
        return;
    m_fixedRightCols = count;
    notify(pendCounts);
}

// Each position is clamped into [min(fixed, count-1), count-1], so it stays out of the fixed area
// whenever a scrolling cell exists. For example, 2 fixed columns of 5 move col 0 to 2. pendCurrent
// is sent only if one of the four values really changed.
void ExtGridData::clampCurrent() {
    const int oldCol = m_col, oldRow = m_row, oldTop = m_topRow, oldLeft = m_leftCol;
    auto clampTo = [](int v, int fixed, int count) {
        return std::clamp(v, std::min(fixed, count - 1), count - 1);
    };
    m_col = clampTo(m_col, m_fixedCols, m_colCount);
    m_row = clampTo(m_row, m_fixedRows, m_rowCount);
    m_leftCol = clampTo(m_leftCol, m_fixedCols, m_colCount);
    m_topRow = clampTo(m_topRow, m_fixedRows, m_rowCount);
    if (m_col != oldCol || m_row != oldRow || m_topRow != oldTop || m_leftCol != oldLeft)
        notify(pendCurrent);
}

// ---------------------------------------------------------------------------------------------
// Sizes

void ExtGridData::SetDefaultColWidth(int width) {
    // Negative widths become 0, and every column's own width is overwritten with the new default.
    m_defaultColWidth = std::max(width, 0);
    std::fill(m_colWidths.begin(), m_colWidths.end(), m_defaultColWidth);
    notify(pendSizes);
}

void ExtGridData::SetDefaultRowHeight(int height) {
    // Height -1 means "use the default", as RowHeights reads it, so every row follows the new
    // default afterwards.
    m_defaultRowHeight = std::max(height, 0);
    for (RowData& r : m_rows)
        r.height = -1;
    notify(pendSizes);
}

// An index out of range returns the default width rather than failing.
int ExtGridData::ColWidths(int displayCol) const {
    if (displayCol < 0 || displayCol >= m_colCount)
        return m_defaultColWidth;
    return m_colWidths[size_t(displayCol)];
}

// An index out of range is ignored, and a negative width is stored as 0.
void ExtGridData::SetColWidths(int displayCol, int width) {
    if (displayCol < 0 || displayCol >= m_colCount)
        return;
    m_colWidths[size_t(displayCol)] = std::max(width, 0);
    notify(pendSizes);
}

// A missing row or a height of -1 gives m_defaultRowHeight.
int ExtGridData::RowHeights(int row) const {
    const RowData* r = rowPtr(row);
    return r && r->height >= 0 ? r->height : m_defaultRowHeight;
}

void ExtGridData::SetRowHeights(int row, int height) {
    // Out-of-range rows are ignored, and negative heights become 0, which differs from the -1
    // "default" marker.
    if (row < 0 || row >= m_rowCount)
        return;
    m_rows[size_t(row)].height = std::max(height, 0);
    notify(pendSizes);
}

// Widths saved for hidden columns, by real index; 0 for a column that never had one saved.
int ExtGridData::SavedColWidth(int realCol) const {
    if (realCol < 0 || size_t(realCol) >= m_savedWidths.size())
        return 0;
    return m_savedWidths[size_t(realCol)];
}

void ExtGridData::SetSavedColWidth(int realCol, int width) {
    // Real indexes from 0 through kMaxColCount are accepted. The vector grows on demand, and the
    // gap is filled with 0.
    if (realCol < 0 || realCol > kMaxColCount)
        return;
    if (size_t(realCol) >= m_savedWidths.size())
        m_savedWidths.resize(size_t(realCol) + 1, 0);
    m_savedWidths[size_t(realCol)] = std::max(width, 0);
}

// ---------------------------------------------------------------------------------------------
// Current cell

void ExtGridData::SetCol(int col) {
    // These four setters clamp to the whole range, fixed cells included, and send no notification.
    // The clampTo rule in clampCurrent applies only when counts change.
    m_col = std::clamp(col, 0, m_colCount - 1);
}

void ExtGridData::SetRow(int row) {
    m_row = std::clamp(row, 0, m_rowCount - 1);
}

void ExtGridData::SetTopRow(int row) {
    m_topRow = std::clamp(row, 0, m_rowCount - 1);
}

void ExtGridData::SetLeftCol(int col) {
    m_leftCol = std::clamp(col, 0, m_colCount - 1);
}

// ---------------------------------------------------------------------------------------------
// Cell store

ExtGridData::RowData& ExtGridData::rowAt(int row) {
    // Does no bounds check: every caller in this file checks or clamps the row first.
    return m_rows[size_t(row)];
}

// The read path: null for a row out of range, which each reader turns into an empty result.
const ExtGridData::RowData* ExtGridData::rowPtr(int row) const {
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    return &m_rows[size_t(row)];
}

// Decides whether a real column may hold cells. A hidden column always may. A shown one may when
// its display position is below m_colCount. For example, with column 1 hidden and m_colCount 3,
// real columns 0 to 3 are in use and 4 is not.
bool ExtGridData::columnInUse(int realCol) const {
    if (realCol < 0)
        return false;
    if (m_hiddenCols.empty())
        return realCol < m_colCount;
    if (!IsColumnVisible(realCol))
        return true;
    return DisplayColumnIndex(realCol) < m_colCount;
}

QString ExtGridData::Cells(int realCol, int row) const {
    const RowData* r = rowPtr(row);
    return r ? r->cells.Text(realCol) : QString();
}

bool ExtGridData::CellIsEmpty(int realCol, int row) const {
    const RowData* r = rowPtr(row);
    return !r || r->cells.IsEmpty(realCol);
}

void ExtGridData::SetCells(int realCol, int row, const QString& text) {
    // A write outside the rows, or outside the columns in use, is dropped silently. Writing an
    // empty text to an empty cell is skipped, so it sends no notification.
    if (row < 0 || row >= m_rowCount || !columnInUse(realCol))
        return;
    RowData& r = rowAt(row);
    if (text.isEmpty() && r.cells.IsEmpty(realCol))
        return;
    r.cells.Set(realCol, text);
    notifyCell(realCol, row);
}

// Returns the stored graphic whatever m_enableGraphics says; GetCellGraphic is the switched-off
// view.
const TCellGraphic* ExtGridData::Objects(int realCol, int row) const {
    const RowData* r = rowPtr(row);
    return r ? r->graphic(realCol) : nullptr;
}

void ExtGridData::SetObjects(int realCol, int row, const TCellGraphic& graphic) {
    // A graphic of kind ctNone means "remove", so it removes the graphic instead of storing an
    // empty one.
    if (graphic.Kind == ctNone) {
        ClearObject(realCol, row);
        return;
    }
    if (row < 0 || row >= m_rowCount || !columnInUse(realCol))
        return;
    rowAt(row).setGraphic(realCol, graphic);
    notifyCell(realCol, row);
}

void ExtGridData::ClearObject(int realCol, int row) {
    if (row < 0 || row >= m_rowCount)
        return;
    // A notification is sent only when a graphic was really removed.
    if (rowAt(row).removeGraphic(realCol))
        notifyCell(realCol, row);
}

// One entry per real column, hidden ones included, so indexes match SetRowTexts.
QStringList ExtGridData::RowTexts(int row) const {
    QStringList out;
    const int n = RealColCount();
    out.reserve(n);
    for (int c = 0; c < n; ++c)
        out.append(Cells(c, row));
    return out;
}

void ExtGridData::SetRowTexts(int row, const QStringList& texts) {
    // Batched so that a whole row of writes gives listeners one rowsChanged at the end instead of
    // one cellChanged per cell. Texts beyond RealColCount are ignored.
    BeginUpdate();
    const int n = std::min<int>(int(texts.size()), RealColCount());
    for (int c = 0; c < n; ++c)
        SetCells(c, row, texts[c]);
    EndUpdate();
}

// Returns false only when the row keeps its text as wide characters, since no Windows-1252 bytes
// exist to expose. A missing row or an empty cell gives true with an empty view. The view does not
// own the bytes: it points at what r->cells.Data returns.
bool ExtGridData::CellBytes(int realCol, int row, QByteArrayView& bytes) const {
    const RowData* r = rowPtr(row);
    if (!r || r->cells.IsEmpty(realCol)) {
        bytes = QByteArrayView();
        return true;
    }
    if (r->cells.wide)
        return false;
    bytes = QByteArrayView(r->cells.Data(realCol), qsizetype(r->cells.ByteLength(realCol)));
    return true;
}

// Byte counterpart of SetCells, with the same in-use check and the same skip of empty over empty.
void ExtGridData::SetCellBytes(int realCol, int row, QByteArrayView cp1252) {
    if (row < 0 || row >= m_rowCount || !columnInUse(realCol))
        return;
    RowData& r = rowAt(row);
    if (cp1252.isEmpty() && r.cells.IsEmpty(realCol))
        return;
    r.cells.SetBytes(realCol, cp1252);
    notifyCell(realCol, row);
}

// Cells outside the columns in use are left out, as SetCells leaves them; an empty row is
// filled in one go, any other cell by cell.
void ExtGridData::setRowBytes(int row, const int* cols, const QByteArrayView* texts, size_t count) {
    // The row is filled in a single AssignBytes call only while it has no stored cells. Otherwise
    // each cell goes through SetCellBytes, which keeps the per-cell checks and notifications.
    if (row < 0 || row >= m_rowCount || count == 0)
        return;
    RowData& r = rowAt(row);
    if (r.cells.StoredCells() != 0) {
        for (size_t i = 0; i < count; ++i)
            SetCellBytes(cols[i], row, texts[i]);
        return;
    }
    // Columns not in use are filtered out into local vectors, and cols, texts and count are
    // pointed at those. The vectors stay in scope until AssignBytes has read them.
    bool allInUse = true;
    for (size_t i = 0; i < count && allInUse; ++i)
        allInUse = columnInUse(cols[i]);
    std::vector<int> keptCols;
    std::vector<QByteArrayView> keptTexts;
    if (!allInUse) {
        for (size_t i = 0; i < count; ++i) {
            if (!columnInUse(cols[i]))
                continue;
            keptCols.push_back(cols[i]);
            keptTexts.push_back(texts[i]);
        }
        cols = keptCols.data();
        texts = keptTexts.data();
        count = keptCols.size();
    }
    r.cells.AssignBytes(cols, texts, count);
    if (m_listeners.empty())
        return;
    // Cells of an empty row only change where the new text is non-empty, so only those are
    // reported.
    for (size_t i = 0; i < count; ++i)
        if (!texts[i].isEmpty())
            notifyCell(cols[i], row);
}

void ExtGridData::SetRowCellsCp1252(int row, int firstCol, std::span<const QByteArrayView> texts) {
    // Up to 64 column indexes are built on the stack, and larger rows use the heap.
    constexpr size_t kOnStack = 64;
    std::array<int, kOnStack> stackCols;
    std::vector<int> heapCols;
    int* cols = stackCols.data();
    if (texts.size() > kOnStack) {
        heapCols.resize(texts.size());
        cols = heapCols.data();
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        // Summed in 64 bits so that a firstCol near INT_MAX cannot overflow. For example, INT_MAX
        // plus 1 becomes -1, which columnInUse rejects. A negative firstCol gives negative
        // indexes, rejected the same way.
        const int64_t col = int64_t(firstCol) + int64_t(i);
        cols[i] = col <= INT_MAX ? int(col) : -1; // beyond every column: left out
    }
    setRowBytes(row, cols, texts.data(), texts.size());
}

// Takes explicit real-column and bytes pairs, not a run of adjacent columns; the vectors are
// passed on to the same setRowBytes path.
void ExtGridData::SetRowCellsCp1252(int row, std::span<const CellBytesItem> cells) {
    std::vector<int> cols(cells.size());
    std::vector<QByteArrayView> texts(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        cols[i] = cells[i].realCol;
        texts[i] = cells[i].bytes;
    }
    setRowBytes(row, cols.data(), texts.data(), texts.size());
}

// ---------------------------------------------------------------------------------------------
// Cell graphics

void ExtGridData::SetEnableGraphics(bool on) {
    // Appearance settings change no cell data, so only pendAppearance is sent.
    m_enableGraphics = on;
    notify(pendAppearance);
}

void ExtGridData::SetGridImages(GridImageSource* images) {
    m_gridImages = images;
    notify(pendAppearance);
}

void ExtGridData::SetCheckTrue(const QString& text) {
    m_checkTrue = text;
    notify(pendAppearance);
}

void ExtGridData::SetCheckFalse(const QString& text) {
    m_checkFalse = text;
    notify(pendAppearance);
}

void ExtGridData::SetVAlignment(TVAlignment a) {
    m_vAlignment = a;
    notify(pendAppearance);
}

// Installs a default graphic and returns a writable pointer to the stored copy. graphic() only
// hands out const, hence the const_cast. Edits made through the pointer send no notification of
// their own.
TCellGraphic* ExtGridData::CreateCellGraphic(int realCol, int row) {
    if (row < 0 || row >= m_rowCount || !columnInUse(realCol))
        return nullptr;
    RowData& r = rowAt(row);
    r.setGraphic(realCol, TCellGraphic{});
    notifyCell(realCol, row);
    return const_cast<TCellGraphic*>(r.graphic(realCol));
}

// A data checkbox takes its state from the cell text, so State is left false for it. The vertical
// alignment maps vtaCenter to 2, vtaBottom to 1 and anything else to 0.
void ExtGridData::AddCheckBox(int realCol, int row, bool state, bool data) {
    TCellGraphic g;
    g.Kind = data ? ctDataCheckBox : ctCheckBox;
    g.State = data ? false : state;
    g.HAlign = 3;
    g.VAlign = m_vAlignment == vtaCenter ? 2 : m_vAlignment == vtaBottom ? 1 : 0;
    SetObjects(realCol, row, g);
}

// Every query below goes through this, so turning graphics off makes cells report no graphic
// without deleting any.
const TCellGraphic* ExtGridData::GetCellGraphic(int realCol, int row) const {
    return m_enableGraphics ? Objects(realCol, row) : nullptr;
}

CellGraphicKind ExtGridData::GetCellType(int realCol, int row) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    return g ? g->Kind : ctNone;
}

bool ExtGridData::HasCheckBox(int realCol, int row) const {
    const CellGraphicKind k = GetCellType(realCol, row);
    return k == ctCheckBox || k == ctDataCheckBox;
}

// For a data checkbox, only text equal to m_checkTrue counts as checked; m_checkFalse, an empty
// cell and any other text all read as unchecked. Kinds other than the two checkboxes return false
// and leave state unchanged.
bool ExtGridData::GetCheckBoxState(int realCol, int row, bool& state) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g)
        return false;
    if (g->Kind == ctCheckBox) {
        state = g->State;
        return true;
    }
    if (g->Kind == ctDataCheckBox) {
        state = Cells(realCol, row) == m_checkTrue;
        return true;
    }
    return false;
}

// A changed copy is written back through SetObjects rather than edited in place, so listeners are
// told.
void ExtGridData::SetCheckBoxState(int realCol, int row, bool state) {
    const TCellGraphic* g = Objects(realCol, row);
    if (!g)
        return;
    TCellGraphic changed = *g;
    changed.State = state;
    SetObjects(realCol, row, changed);
}

bool ExtGridData::ToggleCheckBox(int realCol, int row, bool askFirst) {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g || (g->Kind != ctCheckBox && g->Kind != ctDataCheckBox))
        return false;
    // The CanEditCell hook can veto the toggle. It starts from canEdit = true, so with no handler
    // the toggle proceeds.
    if (askFirst) {
        bool canEdit = true;
        CanEditCell(realCol, row, canEdit);
        if (!canEdit)
            return false;
        g = GetCellGraphic(realCol, row); // the handler may have changed the cell
        if (!g || (g->Kind != ctCheckBox && g->Kind != ctDataCheckBox))
            return false;
    }
    // A data checkbox flips its text: any text other than m_checkTrue becomes m_checkTrue, and
    // m_checkTrue becomes m_checkFalse. With "Yes" and "No", an empty cell turns "Yes" and "Yes"
    // turns "No".
    if (g->Kind == ctDataCheckBox) {
        SetCells(realCol, row, Cells(realCol, row) != m_checkTrue ? m_checkTrue : m_checkFalse);
    } else {
        TCellGraphic changed = *g;
        changed.State = !changed.State;
        SetObjects(realCol, row, changed);
    }
    return true;
}

// Image cells count only while an image source is set; without one this reports no image even if
// one is stored.
bool ExtGridData::GetCellImage(int realCol, int row, int& index) const {
    if (!m_gridImages)
        return false;
    const TCellGraphic* g = Objects(realCol, row);
    if (!g || g->Kind != ctImageList)
        return false;
    index = g->ImageIndex;
    return true;
}

void ExtGridData::SetCellImage(int realCol, int row, int imageIndex, uint8_t hPos, uint8_t vPos) {
    // Without an image source the call does nothing, so no image cell can be created then.
    if (!m_gridImages)
        return;
    TCellGraphic g;
    g.Kind = ctImageList;
    g.ImageIndex = imageIndex;
    g.HAlign = hPos;
    g.VAlign = vPos;
    SetObjects(realCol, row, g);
}

// Sizes by kind: list images take the source's size, checkboxes are 15 by 15, buttons use their
// control's size, and radio groups take 12 per item when vertical or 12 in all, with width 0. For
// example, a vertical group of 3 items gives 0 by 36.
QSize ExtGridData::GetCellGraphicSize(int realCol, int row) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g)
        return {0, 0};
    if (g->Kind == ctImageList)
        return m_gridImages ? QSize(m_gridImages->ImageWidth(), m_gridImages->ImageHeight())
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

void ExtGridData::AddRadioGroup(int realCol, int row, bool vertical, int index,
                                const QStringList& items) {
    TCellGraphic g;
    g.Kind = ctRadioGroup;
    // Any negative index is stored as -1, which GetRadioIndex and SetRadioIndex read as "the
    // choice follows the cell text".
    g.ItemIndex = index < 0 ? -1 : index;
    g.Control = std::make_shared<const CellControl>(CellControl{items, vertical, {}, 0, 0});
    SetObjects(realCol, row, g);
}

bool ExtGridData::HasRadioGroup(int realCol, int row) const {
    return GetCellType(realCol, row) == ctRadioGroup;
}

bool ExtGridData::GetRadioIndex(int realCol, int row, int& index) const {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    if (!g || g->Kind != ctRadioGroup || !g->Control)
        return false;
    // A stored index is returned as it is. Otherwise the cell text is looked up among the items,
    // giving -1 when it matches none.
    index = g->ItemIndex >= 0 ? g->ItemIndex : int(g->Control->Items.indexOf(Cells(realCol, row)));
    return true;
}

void ExtGridData::SetRadioIndex(int realCol, int row, int index) {
    const TCellGraphic* g = GetCellGraphic(realCol, row);
    // An index outside the items is ignored. A text-bound group writes the chosen item's text into
    // the cell; an indexed group stores the new ItemIndex.
    if (!g || g->Kind != ctRadioGroup || !g->Control || index < 0 ||
        index >= g->Control->Items.size())
        return;
    if (g->ItemIndex < 0) {
        SetCells(realCol, row, g->Control->Items.at(index));
        return;
    }
    TCellGraphic changed = *g;
    changed.ItemIndex = index;
    SetObjects(realCol, row, changed);
}

bool ExtGridData::HasCheckOrRadio(int realCol, int row) const {
    const CellGraphicKind k = GetCellType(realCol, row);
    return k == ctCheckBox || k == ctDataCheckBox || k == ctRadioGroup;
}

void ExtGridData::AddButton(int realCol, int row, int width, int height, const QString& caption,
                            uint8_t hPos, uint8_t vPos) {
    TCellGraphic g;
    g.Kind = ctButton;
    g.HAlign = hPos;
    g.VAlign = vPos;
    // Negative sizes become 0. The caption and size live in a shared control that stays const once
    // made.
    g.Control = std::make_shared<const CellControl>(
        CellControl{{}, false, caption, std::max(0, width), std::max(0, height)});
    SetObjects(realCol, row, g);
}

bool ExtGridData::HasButton(int realCol, int row) const {
    return GetCellType(realCol, row) == ctButton;
}

void ExtGridData::RemoveCellGraphic(int realCol, int row) {
    ClearObject(realCol, row);
}

// The combo list settings send no notification.
void ExtGridData::AddComboItem(const QString& s) {
    m_comboItems.append(s);
}

void ExtGridData::ClearComboItems() {
    m_comboItems.clear();
}

void ExtGridData::SetComboDefaultIndex(int index) {
    m_comboDefaultIndex = index;
}

// ---------------------------------------------------------------------------------------------
// Hidden columns

bool ExtGridData::IsColumnVisible(int realCol) const {
    // Binary search relies on m_hiddenCols staying in ascending order, which the sorted insert in
    // HideColumns keeps.
    return !std::binary_search(m_hiddenCols.begin(), m_hiddenCols.end(), realCol);
}

// Maps a display position to a real column by stepping over hidden columns in ascending order. For
// example, with 1 and 3 hidden, display 2 starts at 2, passes 1 to become 3, then passes 3 to
// become 4.
int ExtGridData::DataColumnIndex(int displayCol) const {
    if (displayCol < 0 || displayCol >= m_colCount)
        return -1;
    int real = displayCol;
    for (int h : m_hiddenCols) { // ascending: each hidden column at or before it pushes it on
        if (h <= real)
            ++real;
        else
            break;
    }
    return real;
}

// Subtracts the number of hidden columns below realCol: with 1 and 3 hidden, real 4 shows at 4 - 2
// = 2. For a hidden column this gives the position of the next shown column.
int ExtGridData::DisplayColumnIndex(int realCol) const {
    const auto below = std::lower_bound(m_hiddenCols.begin(), m_hiddenCols.end(), realCol);
    return realCol - int(below - m_hiddenCols.begin());
}

// A column is skipped when it is past kMaxHideableColumn or RealColCount, already hidden, or the
// last shown column, so at least one shown column always remains. Its cells stay stored, and only
// its width moves to the saved list.
void ExtGridData::HideColumns(int fromCol, int toCol) {
    bool changed = false;
    for (int x = std::max(fromCol, 0); x <= toCol; ++x) {
        if (x > kMaxHideableColumn || x >= RealColCount() || m_colCount < 2 || !IsColumnVisible(x))
            continue;
        // The display index is taken before the column joins m_hiddenCols, because afterwards it
        // would map to the next column's position.
        const int d = DisplayColumnIndex(x);
        SetSavedColWidth(x, m_colWidths[size_t(d)]);
        m_colWidths.erase(m_colWidths.begin() + d);
        m_hiddenCols.insert(std::upper_bound(m_hiddenCols.begin(), m_hiddenCols.end(), x), x);
        --m_colCount;
        m_fixedCols = std::min(m_fixedCols, m_colCount - 1);
        m_fixedRightCols = std::min(m_fixedRightCols, m_colCount);
        changed = true;
    }
    if (changed) {
        clampCurrent();
        notify(pendCounts | pendSizes | pendRows);
    }
}

void ExtGridData::HideColumn(int realCol) {
    HideColumns(realCol, realCol);
}

// Only columns really hidden are affected. Each one is removed from the list first, so
// DisplayColumnIndex gives its new slot, and its saved width goes back in there. The count only
// grows, so no clamp of the current cell is needed.
void ExtGridData::ShowHiddenColumns(int fromCol, int toCol) {
    bool changed = false;
    for (int x = std::max(fromCol, 0); x <= toCol; ++x) {
        auto it = std::lower_bound(m_hiddenCols.begin(), m_hiddenCols.end(), x);
        if (it == m_hiddenCols.end() || *it != x)
            continue;
        m_hiddenCols.erase(it);
        ++m_colCount;
        const int d = std::min(DisplayColumnIndex(x), int(m_colWidths.size()));
        m_colWidths.insert(m_colWidths.begin() + d, SavedColWidth(x));
        changed = true;
    }
    if (changed)
        notify(pendCounts | pendSizes | pendRows);
}

void ExtGridData::ShowHiddenColumn(int realCol) {
    ShowHiddenColumns(realCol, realCol);
}

void ExtGridData::ShowAllColumns() {
    // The list is sorted, so its first and last entries bound a range that covers every hidden
    // column.
    if (!m_hiddenCols.empty())
        ShowHiddenColumns(m_hiddenCols.front(), m_hiddenCols.back());
}

// ---------------------------------------------------------------------------------------------
// Typed access

namespace {

// This message is also raised by Floats.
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

int ExtGridData::CellAsInteger(int realCol, int row) const {
    const QString text = Cells(realCol, row);
    // An empty cell reads as 0, not as an error.
    if (text.isEmpty())
        return 0;
    int value = 0;
    if (!ParseInteger(text, value))
        throw EExtGridError(kNotInteger);
    return value;
}

// The digits are written as bytes (the same in Windows-1252), without a QString per number.
void ExtGridData::SetCellAsInteger(int realCol, int row, int value) {
    // 12 bytes hold the 11 characters of INT_MIN. The value is widened to long long so that
    // negating INT_MIN does not overflow. Digits are written from the end backwards, so -305 fills
    // "305" and then prefixes '-'.
    char digits[12]; // "-2147483648"
    char* end = digits + sizeof digits;
    char* p = end;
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

double ExtGridData::Floats(int realCol, int row) const {
    const QString text = Cells(realCol, row);
    // An empty cell reads as 0. Otherwise the text is passed through NormalizeNumberText, trimmed
    // and parsed. A failed parse or a non-finite result raises EExtGridError, with the same
    // message as CellAsInteger.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double v = ExtUtil::NormalizeNumberText(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw EExtGridError(kNotInteger);
    return v;
}

void ExtGridData::SetFloats(int realCol, int row, double value) {
    // m_floatFormat is used as a printf format, and every '.' in the result is then swapped for
    // the locale's decimal separator. For example, a format of "%.2f" with 3.5 gives "3.50", and
    // "3,50" under a comma locale.
    QString text = QString::asprintf(m_floatFormat.toLatin1().constData(), value);
    const QChar dec = ExtUtil::LocaleSeparators().decimal;
    if (dec != u'.')
        text.replace(u'.', dec);
    SetCells(realCol, row, text);
}

// ---------------------------------------------------------------------------------------------
// Clearing

void ExtGridData::ClearCellRange(int col1, int row1, int col2, int row2) {
    // Only the rows and the lower column bound are clamped. The upper column bound is cut per row
    // to the stored cells, so a col2 beyond every column is harmless. Cells are emptied in place
    // without shortening storage. Graphics go only while graphics are enabled, and pendRows is
    // sent even when nothing was cleared.
    row1 = std::max(row1, 0);
    row2 = std::min(row2, m_rowCount - 1);
    col1 = std::max(col1, 0);
    if (row2 < row1 || col2 < col1)
        return;
    for (int r = row1; r <= row2; ++r) {
        RowData& row = rowAt(r);
        const int stored = row.cells.StoredCells();
        for (int c = col1; c <= std::min(col2, stored - 1); ++c)
            if (!row.cells.IsEmpty(c))
                row.cells.Set(c, QStringView());
        if (m_enableGraphics)
            row.eraseGraphics(col1, col2);
    }
    notify(pendRows);
}

void ExtGridData::Clear() {
    // Covers every real column, hidden ones included.
    ClearCellRange(0, 0, RealColCount() - 1, m_rowCount - 1);
}

void ExtGridData::ClearNonFixedCells() {
    // Leaves out the fixed left and right columns, the fixed top rows and the footers. For
    // example, with 1 fixed column, 1 right fixed column and 5 real columns, columns 1 to 3 are
    // cleared.
    ClearCellRange(m_fixedCols, m_fixedRows, RealColCount() - 1 - m_fixedRightCols,
                   m_rowCount - 1 - m_fixedFooters);
}

void ExtGridData::ClearRowRange(int row, int count) {
    // A count below 1 clears nothing.
    if (count >= 1)
        ClearCellRange(0, row, RealColCount() - 1, row + count - 1);
}

void ExtGridData::ClearColRange(int realCol, int count) {
    if (count >= 1)
        ClearCellRange(realCol, 0, realCol + count - 1, m_rowCount - 1);
}

// ---------------------------------------------------------------------------------------------
// Predicates and hooks

bool ExtGridData::IsFixed(int realCol, int row) {
    // Footer rows and right fixed columns are always fixed without asking the hook. For any other
    // cell, only the IsFixedCell hook decides, and the default is false.
    if (row >= m_rowCount - m_fixedFooters || realCol >= RealColCount() - m_fixedRightCols)
        return true;
    bool isFixed = false;
    IsFixedCell(realCol, row, isFixed);
    return isFixed;
}

bool ExtGridData::IsEditable(int realCol, int row) {
    // Editing must be switched on. After that the CanEditCell hook decides, and with no handler
    // every cell is editable.
    if (!m_editing)
        return false;
    bool canEdit = true;
    CanEditCell(realCol, row, canEdit);
    bool isFixed = false;
    IsFixedCell(realCol, row, isFixed);
    return canEdit;
}

bool ExtGridData::IsPassword(int realCol, int row) {
    bool isPassword = false;
    IsPasswordCell(realCol, row, isPassword);
    return isPassword;
}

uint32_t ExtGridData::GetVersionNumber() const {
    // Packs 89 into the upper 16 bits and 1 into the lower, giving 0x00590001.
    return (89u << 16) | 1u;
}

QString ExtGridData::GetVersionString() const {
    return QStringLiteral("1.89, July 2000");
}

QString ExtGridData::GetCellDisplayText(int realCol, int row) {
    return Cells(realCol, row);
}

// An empty hook: the base grid does nothing when a cell's text changes.
void ExtGridData::CellTextChanged(int, int) {}

bool ExtGridData::BandColor(int realCol, int row, bool printing, TColor& color) const {
    // Bands apply only while active, and when printing only if Bands.Print is set. Fixed rows,
    // fixed columns, right fixed columns and footers are never banded.
    if (!Bands.Active || (printing && !Bands.Print))
        return false;
    if (realCol < m_fixedCols || realCol >= m_colCount - m_fixedRightCols || row < m_fixedRows ||
        row >= m_rowCount - m_fixedFooters)
        return false;
    const int primary = Bands.PrimaryLength;
    const int period = primary + Bands.SecondaryLength;
    if (primary < 0 || Bands.SecondaryLength < 0 || period <= 0)
        return false; // a cycle without length applies no band
    // Counting from the first scrolling row, the first PrimaryLength rows of each cycle take the
    // primary colour. With lengths 2 and 1 and one fixed row, rows 1 and 2 are primary, row 3
    // secondary and row 4 primary again.
    color = (row - m_fixedRows) % period >= primary ? Bands.SecondaryColor : Bands.PrimaryColor;
    return true;
}

void ExtGridData::GetCellColor(int realCol, int row, TGridDrawState state, TColor& brush,
                               QFont& font, TColor& fontColor) {
    // The band colour is set first so the handler sees it and may override it. The handler takes
    // the row before the column.
    BandColor(realCol, row, false, brush);
    if (OnGetCellColor)
        OnGetCellColor(row, realCol, state, brush, font, fontColor);
}

void ExtGridData::GetCellPrintColor(int realCol, int row, TGridDrawState state, TColor& brush,
                                    QFont& font, TColor& fontColor) {
    // Same as GetCellColor, but the band only applies if Bands.Print is set, and the print handler
    // is called.
    BandColor(realCol, row, true, brush);
    if (OnGetCellPrintColor)
        OnGetCellPrintColor(row, realCol, state, brush, font, fontColor);
}

void ExtGridData::GetCellBorder(int realCol, int row, GridPen& pen, TCellBorders& borders) {
    // The border handlers, like the colour handlers, take the row before the column.
    if (OnGetCellBorder)
        OnGetCellBorder(row, realCol, pen, borders);
}

void ExtGridData::GetCellPrintBorder(int realCol, int row, GridPen& pen, TCellBorders& borders) {
    if (OnGetCellPrintBorder)
        OnGetCellPrintBorder(row, realCol, pen, borders);
}

void ExtGridData::GetCellAlignment(int realCol, int row, TAlignment& alignment) {
    // The alignment handler also takes the row first.
    if (OnGetAlignment)
        OnGetAlignment(row, realCol, alignment);
}

void ExtGridData::GetCellFormat(int realCol, TSortStyle& style, QString& prefix, QString& suffix) {
    // Formats are asked per column only; no row is involved.
    if (OnGetFormat)
        OnGetFormat(realCol, style, prefix, suffix);
}

void ExtGridData::GetCellEditor(int realCol, int row, TEditorType& editor) {
    // The editor, fixed and password handlers take the column first, but OnCanEditCell takes the
    // row first.
    if (OnGetEditorType)
        OnGetEditorType(realCol, row, editor);
}

void ExtGridData::IsFixedCell(int realCol, int row, bool& isFixed) {
    if (OnIsFixedCell)
        OnIsFixedCell(realCol, row, isFixed);
}

void ExtGridData::CanEditCell(int realCol, int row, bool& canEdit) {
    if (OnCanEditCell)
        OnCanEditCell(row, realCol, canEdit);
}

void ExtGridData::IsPasswordCell(int realCol, int row, bool& isPassword) {
    if (OnIsPasswordCell)
        OnIsPasswordCell(realCol, row, isPassword);
}

// ---------------------------------------------------------------------------------------------
// Title lists

void ExtGridData::ApplyColumnHeaders() {
    // Works only when a fixed row exists to hold the titles. Row 0 is cleared over every real
    // column, then filled by index up to m_colCount. The batch turns all of it into a single
    // rowsChanged.
    if (m_fixedRows <= 0)
        return;
    BeginUpdate();
    for (int c = 0; c < RealColCount(); ++c)
        SetCells(c, 0, QString());
    for (int c = 0; c < m_colCount && c < ColumnHeaders.size(); ++c)
        SetCells(c, 0, ExtUtil::EscapedNewlinesToBreaks(ColumnHeaders[c]));
    EndUpdate();
}

void ExtGridData::ApplyRowHeaders() {
    // Works only with a fixed column. Titles fill column 0 row by row, and rows past the list keep
    // their old text.
    if (m_fixedCols <= 0)
        return;
    BeginUpdate();
    for (int r = 0; r < m_rowCount && r < RowHeaders.size(); ++r)
        SetCells(0, r, ExtUtil::EscapedNewlinesToBreaks(RowHeaders[r]));
    EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// RowData selection flags

bool ExtGridData::RowSelect(int row) const {
    const RowData* r = rowPtr(row);
    return r && r->selected;
}

void ExtGridData::SetRowSelect(int row, bool selected) {
    // An out-of-range row or an unchanged flag sends no notification.
    if (row < 0 || row >= m_rowCount || m_rows[size_t(row)].selected == selected)
        return;
    m_rows[size_t(row)].selected = selected;
    notify(pendAppearance);
}

void ExtGridData::ClearRowSelect() {
    // Clears every row's flag and notifies even when none was selected.
    for (RowData& r : m_rows)
        r.selected = false;
    notify(pendAppearance);
}

int ExtGridData::RowSelectCount() const {
    // Counts the selected rows among m_rows.
    return int(
        std::count_if(m_rows.begin(), m_rows.end(), [](const RowData& r) { return r.selected; }));
}
