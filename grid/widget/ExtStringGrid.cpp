/*
 * A scrolling grid that lays out, scrolls and selects the cells of an ExtGridData, either its own
 * or one attached with AttachData. All geometry is computed anew on each call by an Axis built
 * from the data's counts, sizes, fixed counts and first scrolled entry, measured in viewport
 * pixels. The scroll bars mirror TopRow and LeftCol as offsets from the first scrollable entry,
 * and bar moves come back through scrollContentsBy. As a listener of the data, the grid clamps,
 * resyncs and repaints on its notifications. Selection is the current cell plus an anchor; scrolls
 * close an open in-place editor through GridEditing.
 */
#include "ExtStringGrid.h"

#include "ColumnWidthStore.h"
#include "GridEdgeScroller.h"
#include "GridEditing.h"

#include <QCursor>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>

TExtStringGrid::TExtStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent), m_ownData(std::make_unique<ExtGridData>()),
      m_data(m_ownData.get()) {
    // The data's change notifications (cellChanged, sizesChanged and the rest) reach the grid only
    // while it is registered; AttachData and the destructor remove it again.
    m_data->AddListener(this);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The anchor starts on the current cell and m_anchorFor records which current cell it belongs
    // to, so Selection() is that single cell.
    m_anchor = m_anchorFor = QPoint(m_data->Col(), m_data->Row());
    // One arrow window per direction index 0 to 3; Arrow() gives null for any other index.
    for (int direction = 0; direction < 4; ++direction)
        m_arrows[direction] = new TArrowWindow(this, direction);
    // Every 500 ms the tick toggles the blink state and drives panning and hovering in Tick; it is
    // not started here.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(500);
    connect(m_tickTimer, &QTimer::timeout, this, &TExtStringGrid::Tick);
    // Scroll hints follow a dragged thumb.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int value) { scrollHint(true, value); });
    connect(horizontalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int value) { scrollHint(false, value); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { hideHint(); });
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] { hideHint(); });
    // Ranges are set before the first show, so the bars already match the initial counts.
    updateScrollBars();
    m_selectScroller = new GridEdgeScroller(*this, this);
    // The edge scroller reports a point after each scroll, and the selection is extended to the
    // cell there.
    m_selectScroller->OnScrolled = [this](const QPoint& pos) { extendSelectionTo(pos); };
    m_editing = new GridEditing(*this);
}

TArrowWindow* TExtStringGrid::Arrow(int direction) const {
    return direction >= 0 && direction < 4 ? m_arrows[direction] : nullptr;
}

TExtStringGrid::~TExtStringGrid() {
    // The editing helper goes first, while the grid and its data are still whole.
    delete m_editing;
    // Widths go to the store when the grid goes away, as they are at that moment.
    ColumnWidthStore::Save(*m_data, objectName());
    // After this the data makes no more listener calls into the destroyed grid.
    m_data->RemoveListener(this);
}

void TExtStringGrid::AttachData(ExtGridData* data) {
    // A null pointer attaches the grid's own data again.
    ExtGridData* next = data ? data : m_ownData.get();
    if (next == m_data)
        return;
    m_data->RemoveListener(this);
    m_data = next;
    m_data->AddListener(this);
    // The editing flag of whichever data is attached follows the goEditing option.
    m_data->SetEditing(m_options & goEditing);
    m_anchor = m_anchorFor = QPoint(m_data->Col(), m_data->Row());
    // The new data may have other counts and sizes, so its scroll position is clamped before the
    // bars are rebuilt.
    clampScrollPosition();
    updateScrollBars();
    viewport()->update();
}

void TExtStringGrid::SetOptions(uint32_t options) {
    m_options = options;
    m_data->SetEditing(options & goEditing);
    viewport()->update();
}

void TExtStringGrid::SetColor(TColor color) {
    m_color = color;
    viewport()->update();
}

void TExtStringGrid::SetFixedColor(TColor color) {
    m_fixedColor = color;
    viewport()->update();
}

void TExtStringGrid::SetFontColor(TColor color) {
    m_fontColor = color;
    viewport()->update();
}

void TExtStringGrid::SetEnhTextSize(bool on) {
    m_enhTextSize = on;
    viewport()->update();
}

void TExtStringGrid::SetGridImages(ImageList* images) {
    m_images = images;
    // The data gets the same image list.
    m_data->SetGridImages(images);
    viewport()->update();
}

// --- geometry -------------------------------------------------------------------------------

namespace {

// One direction of the grid: leading fixed entries, scrolled entries from `first`, and
// trailing fixed entries (footer rows, right fixed columns) that stay at the far edge.
struct Axis {
    // Number of entries along this direction.
    int count;
    // Leading fixed entries (fixed rows or columns).
    int lead;
    // Trailing fixed entries (footer rows or right fixed columns).
    int trail;
    // First scrolled entry (TopRow or LeftCol).
    int first;
    // Pixel length of the viewport along this direction.
    int extent;
    // Grid line width, added after every entry.
    int line;
    std::function<int(int)> size;

    // Capped at count, so a fixed count above the entry count covers only the entries there are.
    int leadEnd() const { return std::min(lead, count); }
    // Never below leadEnd, so leading and trailing fixed entries never overlap: count 5, lead 2,
    // trail 4 gives trailStart 2.
    int trailStart() const { return std::max(leadEnd(), count - trail); }
    int leadExtent() const {
        int total = 0;
        for (int i = 0; i < leadEnd(); ++i)
            total += size(i) + line;
        return total;
    }
    int trailExtent() const {
        int total = 0;
        for (int i = trailStart(); i < count; ++i)
            total += size(i) + line;
        return total;
    }
    // Room for scrolled entries between the fixed ones.
    int room() const { return extent - leadExtent() - trailExtent(); }

    std::vector<TExtStringGrid::Span> spans() const {
        std::vector<TExtStringGrid::Span> out;
        int pos = 0;
        for (int i = 0; i < leadEnd() && pos < extent; ++i) {
            out.push_back({i, pos, size(i)});
            pos += size(i) + line;
        }
        // A negative room counts as zero, so when fixed entries fill the viewport no scrolled
        // entry is laid out.
        const int scrollEnd = leadExtent() + std::max(0, room());
        int i = std::max(first, leadEnd());
        for (; i < trailStart() && pos < scrollEnd; ++i) {
            out.push_back({i, pos, size(i)});
            pos += size(i) + line;
        }
        // Trailing entries sit at the far edge once the scrolled ones overflow the room, and
        // right after them while they all fit.
        const bool overflow = i < trailStart() || first > leadEnd() || pos > scrollEnd;
        pos = overflow ? scrollEnd : pos;
        // Trailing entries stop where the viewport ends.
        for (int i = trailStart(); i < count && pos < extent; ++i) {
            out.push_back({i, pos, size(i)});
            pos += size(i) + line;
        }
        return out;
    }
    // Scrolled entries that fit wholly from `first` on.
    int wholeCount() const {
        int used = 0;
        int n = 0;
        for (int i = std::max(first, leadEnd()); i < trailStart(); ++i) {
            used += size(i) + line;
            if (used > room() + line)
                break;
            ++n;
        }
        return n;
    }
    // The last first entry that still fills the room.
    int maxFirst() const {
        int i = trailStart() - 1;
        int used = 0;
        while (i >= leadEnd()) {
            used += size(i) + line;
            if (used > room() + line)
                break;
            --i;
        }
        return std::max(leadEnd(), std::min(i + 1, std::max(leadEnd(), trailStart() - 1)));
    }
};

} // namespace

// Each Axis is built and used within a single call, so its reference to the data stays valid.
static Axis ColumnAxis(const ExtGridData& d, int extent, int line) {
    return Axis{
        d.ColCount(), d.FixedCols(), d.FixedRightCols(), d.LeftCol(), extent, line, [&d](int c) {
            return d.ColWidths(c);
        }};
}

static Axis RowAxis(const ExtGridData& d, int extent, int line) {
    return Axis{
        d.RowCount(), d.FixedRows(), d.FixedFooters(), d.TopRow(), extent, line, [&d](int r) {
            return d.RowHeights(r);
        }};
}

std::vector<TExtStringGrid::Span> TExtStringGrid::visibleColumns() const {
    return ColumnAxis(*m_data, viewport()->width(), lineWidth()).spans();
}

std::vector<TExtStringGrid::Span> TExtStringGrid::visibleRows() const {
    return RowAxis(*m_data, viewport()->height(), lineWidth()).spans();
}

// Null when the column or the row has no visible span; a span cut off at the viewport edge still
// reports its full size.
QRect TExtStringGrid::CellRect(int col, int row) const {
    int x = -1;
    int width = 0;
    for (const Span& s : visibleColumns())
        if (s.index == col) {
            x = s.start;
            width = s.size;
        }
    int y = -1;
    int height = 0;
    for (const Span& s : visibleRows())
        if (s.index == row) {
            y = s.start;
            height = s.size;
        }
    if (x < 0 || y < 0)
        return QRect();
    return QRect(x, y, width, height);
}

// Each span's hit range includes the grid line after it; with no break, a later matching span
// wins. Outside every span the result is (-1, -1).
QPoint TExtStringGrid::CellFromPoint(const QPoint& point) const {
    int col = -1;
    for (const Span& s : visibleColumns())
        if (point.x() >= s.start && point.x() < s.start + s.size + lineWidth())
            col = s.index;
    int row = -1;
    for (const Span& s : visibleRows())
        if (point.y() >= s.start && point.y() < s.start + s.size + lineWidth())
            row = s.index;
    if (col < 0 || row < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

int TExtStringGrid::VisibleRowCount() const {
    return RowAxis(*m_data, viewport()->height(), lineWidth()).wholeCount();
}

int TExtStringGrid::VisibleColCount() const {
    return ColumnAxis(*m_data, viewport()->width(), lineWidth()).wholeCount();
}

// The rectangle between leading and trailing fixed entries, of zero width or height when fixed
// entries fill the viewport.
QRect TExtStringGrid::ScrollingArea() const {
    const Axis cols = ColumnAxis(*m_data, viewport()->width(), lineWidth());
    const Axis rows = RowAxis(*m_data, viewport()->height(), lineWidth());
    return QRect(cols.leadExtent(), rows.leadExtent(), std::max(0, cols.room()),
                 std::max(0, rows.room()));
}

QPoint TExtStringGrid::NearestScrolledCell(const QPoint& point) const {
    // Clamps a coordinate to the visible scrolled spans, including the last one's line; with none
    // visible, to all visible spans; with no spans the coordinate stays unchanged.
    auto clampTo = [this](int at, const std::vector<Span>& spans, int lead, int trail) {
        int low = -1;
        int high = -1;
        for (const Span& s : spans) {
            if (s.index < lead || s.index >= trail)
                continue;
            if (low < 0)
                low = s.start;
            high = s.start + s.size + lineWidth() - 1;
        }
        if (low < 0 && !spans.empty()) {
            low = spans.front().start;
            high = spans.back().start + spans.back().size + lineWidth() - 1;
        }
        return low < 0 ? at : std::clamp(at, low, high);
    };
    const int x = clampTo(point.x(), visibleColumns(), m_data->FixedCols(),
                          m_data->ColCount() - m_data->FixedRightCols());
    const int y = clampTo(point.y(), visibleRows(), m_data->FixedRows(),
                          m_data->RowCount() - m_data->FixedFooters());
    return CellFromPoint(QPoint(x, y));
}

int TExtStringGrid::maxTopRow() const {
    return RowAxis(*m_data, viewport()->height(), lineWidth()).maxFirst();
}

int TExtStringGrid::maxLeftCol() const {
    return ColumnAxis(*m_data, viewport()->width(), lineWidth()).maxFirst();
}

// TopRow and LeftCol are held between the first scrollable entry (or the last entry when all are
// fixed) and the last first entry that still fills the room.
void TExtStringGrid::clampScrollPosition() {
    const int top =
        std::clamp(m_data->TopRow(), std::min(m_data->FixedRows(), m_data->RowCount() - 1),
                   std::max(0, maxTopRow()));
    const int left =
        std::clamp(m_data->LeftCol(), std::min(m_data->FixedCols(), m_data->ColCount() - 1),
                   std::max(0, maxLeftCol()));
    m_data->SetTopRow(top);
    m_data->SetLeftCol(left);
}

void TExtStringGrid::updateScrollBars() {
    // While set, scrollContentsBy returns at once, so setting ranges and values here writes no
    // position back into the data.
    m_syncingScrollBars = true;
    const int firstRow = std::min(m_data->FixedRows(), std::max(0, m_data->RowCount() - 1));
    const int firstCol = std::min(m_data->FixedCols(), std::max(0, m_data->ColCount() - 1));
    verticalScrollBar()->setRange(0, std::max(0, maxTopRow() - firstRow));
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    verticalScrollBar()->setSingleStep(1);
    // The bar value is the offset from the first scrollable row: FixedRows 1 and TopRow 5 give 4.
    // The page step is the count of wholly visible rows.
    verticalScrollBar()->setValue(m_data->TopRow() - firstRow);
    horizontalScrollBar()->setRange(0, std::max(0, maxLeftCol() - firstCol));
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setValue(m_data->LeftCol() - firstCol);
    verticalScrollBar()->setTracking(m_options & goThumbTracking);
    horizontalScrollBar()->setTracking(m_options & goThumbTracking);
    m_syncingScrollBars = false;
}

// The reverse of updateScrollBars: first scrollable entry plus bar value, then clamped; the editor
// closes if the position changed and is placed again.
void TExtStringGrid::scrollContentsBy(int, int) {
    if (m_syncingScrollBars)
        return;
    const QPoint before = topLeft();
    m_data->SetTopRow(std::min(m_data->FixedRows(), m_data->RowCount() - 1) +
                      verticalScrollBar()->value());
    m_data->SetLeftCol(std::min(m_data->FixedCols(), m_data->ColCount() - 1) +
                       horizontalScrollBar()->value());
    clampScrollPosition();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

void TExtStringGrid::SetTopRow(int row) {
    const QPoint before = topLeft();
    m_data->SetTopRow(row);
    // Clamped before the bars are set, so they show the clamped row; scrolledFrom compares with
    // the position saved first.
    clampScrollPosition();
    updateScrollBars();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

void TExtStringGrid::SetLeftCol(int col) {
    const QPoint before = topLeft();
    m_data->SetLeftCol(col);
    clampScrollPosition();
    updateScrollBars();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

void TExtStringGrid::ScrollInView(int col, int row) {
    if (col < 0 || col >= m_data->ColCount() || row < 0 || row >= m_data->RowCount())
        return;
    const QPoint before = topLeft();
    const int visibleCols = VisibleColCount();
    // Scrolls only when the cell lies outside, and then centres it: 10 visible columns and col 30
    // give LeftCol 25, never below FixedCols.
    if (col < m_data->LeftCol() || col > m_data->LeftCol() + visibleCols)
        m_data->SetLeftCol(std::max(col - visibleCols / 2, m_data->FixedCols()));
    const int visibleRows = VisibleRowCount();
    if (row < m_data->TopRow() || row > m_data->TopRow() + visibleRows)
        m_data->SetTopRow(std::max(row - visibleRows / 2, m_data->FixedRows()));
    clampScrollPosition();
    updateScrollBars();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

QPoint TExtStringGrid::topLeft() const {
    return {m_data->LeftCol(), m_data->TopRow()};
}

// An editor does not travel with a scroll: it closes as leaving it does, its value written and
// validated. A refused value keeps it open, and its cell comes back into sight under it.
void TExtStringGrid::scrolledFrom(const QPoint& before) {
    // Nothing happens when the position did not change, no editor is open, or a close is already
    // under way.
    if (topLeft() == before || !m_editing || !m_editing->EditActive() || m_editing->Closing())
        return;
    if (!m_editing->CloseEditor(true))
        MakeCellVisible(Col(), Row());
}

void TExtStringGrid::MakeCellVisible(int col, int row) {
    // Fixed rows and columns never scroll, so they need no move.
    if (row >= m_data->FixedRows()) {
        if (row < m_data->TopRow())
            m_data->SetTopRow(row);
        // Steps one row at a time because heights differ; it stops once the row fits wholly or has
        // become the top row.
        while (row >= m_data->TopRow() + VisibleRowCount() && m_data->TopRow() < row)
            m_data->SetTopRow(m_data->TopRow() + 1);
    }
    if (col >= m_data->FixedCols()) {
        if (col < m_data->LeftCol())
            m_data->SetLeftCol(col);
        while (col >= m_data->LeftCol() + VisibleColCount() && m_data->LeftCol() < col)
            m_data->SetLeftCol(m_data->LeftCol() + 1);
    }
    clampScrollPosition();
    updateScrollBars();
}

// --- current cell and selection -------------------------------------------------------------

bool TExtStringGrid::SelectCell(int col, int row, bool extendSelection) {
    // Out of range and fixed cells are refused, and so are cells the data marks fixed in its own
    // column order.
    if (col < 0 || row < 0 || col >= m_data->ColCount() || row >= m_data->RowCount())
        return false;
    if (col < m_data->FixedCols() || row < m_data->FixedRows())
        return false;
    // Display column index mapped to the data's column before the fixed test and the handler.
    const int realCol = m_data->DataColumnIndex(col);
    if (m_data->IsFixed(realCol, row))
        return false;
    bool allowed = true;
    // The handler may veto the move by clearing allowed.
    if (OnSelectCell)
        OnSelectCell(realCol, row, allowed);
    if (!allowed)
        return false;
    // The editing helper may refuse leaving the cell, e.g. when its value does not pass.
    if (m_editing && !m_editing->CellChanging(col, row))
        return false;
    const QPoint from(Col(), Row());
    if (m_anchorFor != from)
        m_anchor = from; // the current cell moved without the grid: a selection starts there
    m_data->SetCol(col);
    m_data->SetRow(row);
    // Without range selection, or without extending, the anchor follows the new cell and the
    // selection is one cell.
    if (!extendSelection || !(m_options & goRangeSelect))
        m_anchor = QPoint(col, row);
    // Ties the anchor to this current cell; a later move made elsewhere drops the selection back
    // to one cell.
    m_anchorFor = QPoint(Col(), Row());
    MakeCellVisible(col, row);
    placeEditor();
    viewport()->update();
    return true;
}

QRect TExtStringGrid::Selection() const {
    const QPoint current(m_data->Col(), m_data->Row());
    // An anchor is used only when it belongs to the present current cell.
    const QPoint anchor = m_anchorFor == current ? m_anchor : current;
    QRect r(QPoint(std::min(anchor.x(), current.x()), std::min(anchor.y(), current.y())),
            QPoint(std::max(anchor.x(), current.x()), std::max(anchor.y(), current.y())));
    // Row selection spans every column from the first non-fixed one to the last, right fixed
    // columns included.
    if (m_options & goRowSelect) {
        r.setLeft(m_data->FixedCols());
        r.setRight(m_data->ColCount() - 1);
    }
    return r;
}

void TExtStringGrid::SetSelection(const QRect& selection) {
    const QRect r = selection;
    // The top-left becomes the anchor and the bottom-right the current cell.
    m_anchor = r.topLeft();
    m_data->SetCol(r.right());
    m_data->SetRow(r.bottom());
    m_anchorFor = QPoint(Col(), Row());
    viewport()->update();
}

void TExtStringGrid::RepaintCell(int col, int row) {
    const QRect r = CellRect(col, row);
    // Widened by one pixel on every side to take in the grid lines around the cell.
    if (!r.isEmpty())
        viewport()->update(r.adjusted(-1, -1, 1, 1));
}

void TExtStringGrid::RepaintRow(int row) {
    const QRect r = CellRect(0, row);
    for (const Span& s : visibleRows())
        if (s.index == row)
            viewport()->update(QRect(0, s.start - 1, viewport()->width(), s.size + 2));
    (void)r;
}

bool TExtStringGrid::RowSelect(int row) const {
    // Rows outside the data's range raise EExtGridError.
    if (row < 0 || row >= m_data->RowCount())
        throw EExtGridError(QStringLiteral("Invalid row accessed"));
    return m_data->RowSelect(row);
}

void TExtStringGrid::SetRowSelect(int row, bool selected) {
    if (row < 0 || row >= m_data->RowCount())
        throw EExtGridError(QStringLiteral("Invalid row accessed"));
    m_data->SetRowSelect(row, selected);
}

void TExtStringGrid::ClearRowSelect() {
    m_data->ClearRowSelect();
}

void TExtStringGrid::SelectToRowSelect() {
    const QRect selection = Selection();
    m_data->BeginUpdate();
    // Rows are held within the data's row range; the bracket of BeginUpdate and EndUpdate
    // surrounds every change.
    for (int row = std::max(0, selection.top());
         row <= std::min(selection.bottom(), m_data->RowCount() - 1); ++row)
        m_data->SetRowSelect(row, true);
    m_data->EndUpdate();
}

void TExtStringGrid::Tick() {
    m_blink = !m_blink;
    // The pointer in viewport coordinates, as CellFromPoint expects.
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (m_panning)
        PanStep(pointer);
    // Hovering: the normal cell under the mouse becomes current.
    if (m_data->Hovering && !m_panning && viewport()->rect().contains(pointer)) {
        const QPoint cell = CellFromPoint(pointer);
        // Only a cell inside the grid, outside the fixed zone and different from the current one
        // is selected.
        if (cell.x() >= 0 && !isFixedZone(cell.x(), cell.y()) && cell != QPoint(Col(), Row()))
            SelectCell(cell.x(), cell.y());
    }
    viewport()->update();
}

bool TExtStringGrid::TickTimerActive() const {
    return m_tickTimer->isActive();
}

void TExtStringGrid::SetInplaceEditor(QWidget* editor) {
    if (m_editor && m_editor != editor)
        m_editor->hide();
    m_editor = editor;
    if (m_editor) {
        // Parented to the viewport, since CellRect gives viewport coordinates.
        m_editor->setParent(viewport());
        placeEditor();
    }
}

void TExtStringGrid::placeEditor() {
    if (!m_editor)
        return;
    const QRect cell = CellRect(Col(), Row());
    // The editor is hidden while its cell is scrolled out of view.
    if (cell.isEmpty()) {
        m_editor->hide();
        return;
    }
    m_editor->setGeometry(cell);
    m_editor->show();
}

// --- data listener ----------------------------------------------------------------------------

void TExtStringGrid::cellChanged(int realCol, int row) {
    // The data reports its own column index, which is mapped back to the display column.
    RepaintCell(m_data->DisplayColumnIndex(realCol), row);
}

void TExtStringGrid::rowsChanged() {
    viewport()->update();
}

void TExtStringGrid::countsChanged() {
    // A new column count stretches the last column again (its width change comes back here
    // as a size change only).
    if (!m_stretching) {
        // The flag keeps the stretch from re-entering here through the notifications it causes.
        m_stretching = true;
        StretchRightColumn();
        m_stretching = false;
    }
    sizesChanged();
}

void TExtStringGrid::sizesChanged() {
    clampScrollPosition();
    updateScrollBars();
    viewport()->update();
}

void TExtStringGrid::currentCellChanged() {
    m_anchor = m_anchorFor = QPoint(m_data->Col(), m_data->Row());
    clampScrollPosition();
    updateScrollBars();
    viewport()->update();
}

void TExtStringGrid::appearanceChanged() {
    viewport()->update();
}

// --- window events ----------------------------------------------------------------------------

void TExtStringGrid::resizeEvent(QResizeEvent* event) {
    // A new size changes the room, so the last column is stretched and the position and bars are
    // brought in line.
    QAbstractScrollArea::resizeEvent(event);
    StretchRightColumn();
    clampScrollPosition();
    updateScrollBars();
}

void TExtStringGrid::LoadColumnWidths() {
    // Set before loading, so a later show reads nothing again.
    m_widthsLoaded = true;
    ColumnWidthStore::Load(*m_data, objectName(), WidestKeptWidth());
}

int TExtStringGrid::WidestKeptWidth() const {
    const QScreen* shown = screen();
    // The width of the grid's screen, or 65535 when it has none.
    return shown ? shown->geometry().width() : 65535;
}

void TExtStringGrid::showEvent(QShowEvent* event) {
    // Widths are read once, when the grid first appears (after the application set it up),
    // unless the application read them already.
    if (!m_widthsLoaded)
        LoadColumnWidths();
    // Runs at every show, after the widths are loaded.
    watchWindow();
    QAbstractScrollArea::showEvent(event);
}
