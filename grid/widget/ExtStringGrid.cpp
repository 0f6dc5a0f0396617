#include "ExtStringGrid.h"

#include "ColumnWidthStore.h"
#include "GridEdgeScroller.h"
#include "GridEditing.h"

#include <QCursor>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>

TExtStringGrid::TExtStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent), ownData_(std::make_unique<TExtGridData>()),
      data_(ownData_.get()) {
    data_->AddListener(this);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    anchor_ = anchorFor_ = QPoint(data_->Col(), data_->Row());
    for (int direction = 0; direction < 4; ++direction)
        arrows_[direction] = new TArrowWindow(this, direction);
    tickTimer_ = new QTimer(this);
    tickTimer_->setInterval(500);
    connect(tickTimer_, &QTimer::timeout, this, &TExtStringGrid::Tick);
    // Scroll hints follow a dragged thumb.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int value) { scrollHint(true, value); });
    connect(horizontalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int value) { scrollHint(false, value); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { hideHint(); });
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] { hideHint(); });
    updateScrollBars();
    selectScroller_ = new TGridEdgeScroller(*this, this);
    selectScroller_->OnScrolled = [this](const QPoint& pos) { extendSelectionTo(pos); };
    editing_ = new TGridEditing(*this);
}

TArrowWindow* TExtStringGrid::Arrow(int direction) const {
    return direction >= 0 && direction < 4 ? arrows_[direction] : nullptr;
}

TExtStringGrid::~TExtStringGrid() {
    delete editing_;
    // Widths go to the store when the grid goes away, as they are at that moment.
    ColumnWidthStore::Save(*data_, objectName());
    data_->RemoveListener(this);
}

void TExtStringGrid::AttachData(TExtGridData* data) {
    TExtGridData* next = data ? data : ownData_.get();
    if (next == data_)
        return;
    data_->RemoveListener(this);
    data_ = next;
    data_->AddListener(this);
    data_->SetEditing(options_ & goEditing);
    anchor_ = anchorFor_ = QPoint(data_->Col(), data_->Row());
    clampScrollPosition();
    updateScrollBars();
    viewport()->update();
}

void TExtStringGrid::SetOptions(uint32_t options) {
    options_ = options;
    data_->SetEditing(options & goEditing);
    viewport()->update();
}

void TExtStringGrid::SetColor(TColor color) {
    color_ = color;
    viewport()->update();
}

void TExtStringGrid::SetFixedColor(TColor color) {
    fixedColor_ = color;
    viewport()->update();
}

void TExtStringGrid::SetFontColor(TColor color) {
    fontColor_ = color;
    viewport()->update();
}

void TExtStringGrid::SetEnhTextSize(bool on) {
    enhTextSize_ = on;
    viewport()->update();
}

void TExtStringGrid::SetGridImages(TImageList* images) {
    images_ = images;
    data_->SetGridImages(images);
    viewport()->update();
}

// --- geometry -------------------------------------------------------------------------------

namespace {

// One direction of the grid: leading fixed entries, scrolled entries from `first`, and
// trailing fixed entries (footer rows, right fixed columns) that stay at the far edge.
struct Axis {
    int count;
    int lead;
    int trail;
    int first;
    int extent;
    int line;
    std::function<int(int)> size;

    int leadEnd() const { return std::min(lead, count); }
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

static Axis columnAxis(const TExtGridData& d, int extent, int line) {
    return Axis{
        d.ColCount(), d.FixedCols(), d.FixedRightCols(), d.LeftCol(), extent, line, [&d](int c) {
            return d.ColWidths(c);
        }};
}

static Axis rowAxis(const TExtGridData& d, int extent, int line) {
    return Axis{
        d.RowCount(), d.FixedRows(), d.FixedFooters(), d.TopRow(), extent, line, [&d](int r) {
            return d.RowHeights(r);
        }};
}

std::vector<TExtStringGrid::Span> TExtStringGrid::visibleColumns() const {
    return columnAxis(*data_, viewport()->width(), lineWidth()).spans();
}

std::vector<TExtStringGrid::Span> TExtStringGrid::visibleRows() const {
    return rowAxis(*data_, viewport()->height(), lineWidth()).spans();
}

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
    return rowAxis(*data_, viewport()->height(), lineWidth()).wholeCount();
}

int TExtStringGrid::VisibleColCount() const {
    return columnAxis(*data_, viewport()->width(), lineWidth()).wholeCount();
}

QRect TExtStringGrid::ScrollingArea() const {
    const Axis cols = columnAxis(*data_, viewport()->width(), lineWidth());
    const Axis rows = rowAxis(*data_, viewport()->height(), lineWidth());
    return QRect(cols.leadExtent(), rows.leadExtent(), std::max(0, cols.room()),
                 std::max(0, rows.room()));
}

QPoint TExtStringGrid::NearestScrolledCell(const QPoint& point) const {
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
    const int x = clampTo(point.x(), visibleColumns(), data_->FixedCols(),
                          data_->ColCount() - data_->FixedRightCols());
    const int y = clampTo(point.y(), visibleRows(), data_->FixedRows(),
                          data_->RowCount() - data_->FixedFooters());
    return CellFromPoint(QPoint(x, y));
}

int TExtStringGrid::maxTopRow() const {
    return rowAxis(*data_, viewport()->height(), lineWidth()).maxFirst();
}

int TExtStringGrid::maxLeftCol() const {
    return columnAxis(*data_, viewport()->width(), lineWidth()).maxFirst();
}

void TExtStringGrid::clampScrollPosition() {
    const int top = std::clamp(data_->TopRow(), std::min(data_->FixedRows(), data_->RowCount() - 1),
                               std::max(0, maxTopRow()));
    const int left =
        std::clamp(data_->LeftCol(), std::min(data_->FixedCols(), data_->ColCount() - 1),
                   std::max(0, maxLeftCol()));
    data_->SetTopRow(top);
    data_->SetLeftCol(left);
}

void TExtStringGrid::updateScrollBars() {
    syncingScrollBars_ = true;
    const int firstRow = std::min(data_->FixedRows(), std::max(0, data_->RowCount() - 1));
    const int firstCol = std::min(data_->FixedCols(), std::max(0, data_->ColCount() - 1));
    verticalScrollBar()->setRange(0, std::max(0, maxTopRow() - firstRow));
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(data_->TopRow() - firstRow);
    horizontalScrollBar()->setRange(0, std::max(0, maxLeftCol() - firstCol));
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setValue(data_->LeftCol() - firstCol);
    verticalScrollBar()->setTracking(options_ & goThumbTracking);
    horizontalScrollBar()->setTracking(options_ & goThumbTracking);
    syncingScrollBars_ = false;
}

void TExtStringGrid::scrollContentsBy(int, int) {
    if (syncingScrollBars_)
        return;
    const QPoint before = topLeft();
    data_->SetTopRow(std::min(data_->FixedRows(), data_->RowCount() - 1) +
                     verticalScrollBar()->value());
    data_->SetLeftCol(std::min(data_->FixedCols(), data_->ColCount() - 1) +
                      horizontalScrollBar()->value());
    clampScrollPosition();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

void TExtStringGrid::SetTopRow(int row) {
    const QPoint before = topLeft();
    data_->SetTopRow(row);
    clampScrollPosition();
    updateScrollBars();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

void TExtStringGrid::SetLeftCol(int col) {
    const QPoint before = topLeft();
    data_->SetLeftCol(col);
    clampScrollPosition();
    updateScrollBars();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

void TExtStringGrid::ScrollInView(int col, int row) {
    if (col < 0 || col >= data_->ColCount() || row < 0 || row >= data_->RowCount())
        return;
    const QPoint before = topLeft();
    const int visibleCols = VisibleColCount();
    if (col < data_->LeftCol() || col > data_->LeftCol() + visibleCols)
        data_->SetLeftCol(std::max(col - visibleCols / 2, data_->FixedCols()));
    const int visibleRows = VisibleRowCount();
    if (row < data_->TopRow() || row > data_->TopRow() + visibleRows)
        data_->SetTopRow(std::max(row - visibleRows / 2, data_->FixedRows()));
    clampScrollPosition();
    updateScrollBars();
    scrolledFrom(before);
    placeEditor();
    viewport()->update();
}

QPoint TExtStringGrid::topLeft() const {
    return {data_->LeftCol(), data_->TopRow()};
}

// An editor does not travel with a scroll: it closes as leaving it does, its value written and
// validated. A refused value keeps it open, and its cell comes back into sight under it.
void TExtStringGrid::scrolledFrom(const QPoint& before) {
    if (topLeft() == before || !editing_ || !editing_->EditActive() || editing_->Closing())
        return;
    if (!editing_->CloseEditor(true))
        MakeCellVisible(Col(), Row());
}

void TExtStringGrid::MakeCellVisible(int col, int row) {
    if (row >= data_->FixedRows()) {
        if (row < data_->TopRow())
            data_->SetTopRow(row);
        while (row >= data_->TopRow() + VisibleRowCount() && data_->TopRow() < row)
            data_->SetTopRow(data_->TopRow() + 1);
    }
    if (col >= data_->FixedCols()) {
        if (col < data_->LeftCol())
            data_->SetLeftCol(col);
        while (col >= data_->LeftCol() + VisibleColCount() && data_->LeftCol() < col)
            data_->SetLeftCol(data_->LeftCol() + 1);
    }
    clampScrollPosition();
    updateScrollBars();
}

// --- current cell and selection -------------------------------------------------------------

bool TExtStringGrid::SelectCell(int col, int row, bool extendSelection) {
    if (col < 0 || row < 0 || col >= data_->ColCount() || row >= data_->RowCount())
        return false;
    if (col < data_->FixedCols() || row < data_->FixedRows())
        return false;
    const int realCol = data_->DataColumnIndex(col);
    if (data_->IsFixed(realCol, row))
        return false;
    bool allowed = true;
    if (OnSelectCell)
        OnSelectCell(realCol, row, allowed);
    if (!allowed)
        return false;
    if (editing_ && !editing_->CellChanging(col, row))
        return false;
    const QPoint from(Col(), Row());
    if (anchorFor_ != from)
        anchor_ = from; // the current cell moved without the grid: a selection starts there
    data_->SetCol(col);
    data_->SetRow(row);
    if (!extendSelection || !(options_ & goRangeSelect))
        anchor_ = QPoint(col, row);
    anchorFor_ = QPoint(Col(), Row());
    MakeCellVisible(col, row);
    placeEditor();
    viewport()->update();
    return true;
}

QRect TExtStringGrid::Selection() const {
    const QPoint current(data_->Col(), data_->Row());
    const QPoint anchor = anchorFor_ == current ? anchor_ : current;
    QRect r(QPoint(std::min(anchor.x(), current.x()), std::min(anchor.y(), current.y())),
            QPoint(std::max(anchor.x(), current.x()), std::max(anchor.y(), current.y())));
    if (options_ & goRowSelect) {
        r.setLeft(data_->FixedCols());
        r.setRight(data_->ColCount() - 1);
    }
    return r;
}

void TExtStringGrid::SetSelection(const QRect& selection) {
    const QRect r = selection;
    anchor_ = r.topLeft();
    data_->SetCol(r.right());
    data_->SetRow(r.bottom());
    anchorFor_ = QPoint(Col(), Row());
    viewport()->update();
}

void TExtStringGrid::RepaintCell(int col, int row) {
    const QRect r = CellRect(col, row);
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
    if (row < 0 || row >= data_->RowCount())
        throw EExtGridError(QStringLiteral("Invalid row accessed"));
    return data_->RowSelect(row);
}

void TExtStringGrid::SetRowSelect(int row, bool selected) {
    if (row < 0 || row >= data_->RowCount())
        throw EExtGridError(QStringLiteral("Invalid row accessed"));
    data_->SetRowSelect(row, selected);
}

void TExtStringGrid::ClearRowSelect() {
    data_->ClearRowSelect();
}

void TExtStringGrid::SelectToRowSelect() {
    const QRect selection = Selection();
    data_->BeginUpdate();
    for (int row = std::max(0, selection.top());
         row <= std::min(selection.bottom(), data_->RowCount() - 1); ++row)
        data_->SetRowSelect(row, true);
    data_->EndUpdate();
}

void TExtStringGrid::Tick() {
    blink_ = !blink_;
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (panning_)
        PanStep(pointer);
    // Hovering: the normal cell under the mouse becomes current.
    if (data_->Hovering && !panning_ && viewport()->rect().contains(pointer)) {
        const QPoint cell = CellFromPoint(pointer);
        if (cell.x() >= 0 && !isFixedZone(cell.x(), cell.y()) && cell != QPoint(Col(), Row()))
            SelectCell(cell.x(), cell.y());
    }
    viewport()->update();
}

bool TExtStringGrid::TickTimerActive() const {
    return tickTimer_->isActive();
}

void TExtStringGrid::SetInplaceEditor(QWidget* editor) {
    if (editor_ && editor_ != editor)
        editor_->hide();
    editor_ = editor;
    if (editor_) {
        editor_->setParent(viewport());
        placeEditor();
    }
}

void TExtStringGrid::placeEditor() {
    if (!editor_)
        return;
    const QRect cell = CellRect(Col(), Row());
    if (cell.isEmpty()) {
        editor_->hide();
        return;
    }
    editor_->setGeometry(cell);
    editor_->show();
}

// --- data listener ----------------------------------------------------------------------------

void TExtStringGrid::cellChanged(int realCol, int row) {
    RepaintCell(data_->DisplayColumnIndex(realCol), row);
}

void TExtStringGrid::rowsChanged() {
    viewport()->update();
}

void TExtStringGrid::countsChanged() {
    // A new column count stretches the last column again (its width change comes back here
    // as a size change only).
    if (!stretching_) {
        stretching_ = true;
        StretchRightColumn();
        stretching_ = false;
    }
    sizesChanged();
}

void TExtStringGrid::sizesChanged() {
    clampScrollPosition();
    updateScrollBars();
    viewport()->update();
}

void TExtStringGrid::currentCellChanged() {
    anchor_ = anchorFor_ = QPoint(data_->Col(), data_->Row());
    clampScrollPosition();
    updateScrollBars();
    viewport()->update();
}

void TExtStringGrid::appearanceChanged() {
    viewport()->update();
}

// --- window events ----------------------------------------------------------------------------

void TExtStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    StretchRightColumn();
    clampScrollPosition();
    updateScrollBars();
}

void TExtStringGrid::showEvent(QShowEvent* event) {
    // Widths are read once, when the grid first appears (after the application set it up).
    if (!widthsLoaded_) {
        widthsLoaded_ = true;
        ColumnWidthStore::Load(*data_, objectName());
    }
    watchWindow();
    QAbstractScrollArea::showEvent(event);
}
