// Radio groups and push buttons inside cells, and fixed cells pressed like buttons: their
// drawing, the press that chooses or holds them and the release that reports them.
#include "CellLayout.h"
#include "ExtStringGrid.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <utility>

// Returns one rectangle per item of the cell's radio group, or an empty list when the cell has no
// graphic, a graphic of another kind or no control data. A vertical group passes 0 for every
// width, while a horizontal group passes each caption's advance in the cell's own font. Drawing
// and pressing both call this, so a press hits the same rectangles that were drawn.
std::vector<TRect> TExtStringGrid::radioItemRects(int realCol, int row, const TRect& cell) {
    const TCellGraphic* graphic = m_data->GetCellGraphic(realCol, row);
    if (!graphic || graphic->Kind != ctRadioGroup || !graphic->Control)
        return {};
    const QFontMetrics metrics(cellFont(realCol, row));
    std::vector<int> widths;
    widths.reserve(size_t(graphic->Control->Items.size()));
    for (const QString& item : graphic->Control->Items)
        widths.push_back(graphic->Control->Vertical ? 0 : metrics.horizontalAdvance(item));
    return RadioItemRects(cell, widths, graphic->Control->Vertical);
}

void TExtStringGrid::drawRadioGroup(PainterCanvas& canvas, int realCol, int row,
                                    const TRect& rect) {
    const TCellGraphic* graphic = m_data->GetCellGraphic(realCol, row);
    int chosen = -1;
    // Nothing is drawn unless the data reports a radio group here. The index it sets marks the one
    // item drawn On, and an index that matches no item draws every item Off.
    if (!m_data->GetRadioIndex(realCol, row, chosen))
        return;
    const std::vector<TRect> items = radioItemRects(realCol, row, rect);
    const bool vertical = graphic->Control->Vertical;
    // The sample text has both an ascender and a descender, so captions are centred by full line
    // height: with a kRadioItemSize of 16 and a text height of 12, the caption starts 2 pixels
    // below the indicator's top.
    const int textHeight = canvas.textHeight(QStringLiteral("hg"));
    for (size_t i = 0; i < items.size(); ++i) {
        const TRect& item = items[i];
        // Horizontal items drop the indicator 2 pixels below the item's top; vertical items use
        // the top as given.
        const int top = vertical ? item.top : item.top + 2;
        QStyleOptionButton option;
        option.initFrom(this);
        // The indicator sits one pixel in from the item's left and is one pixel smaller than
        // kRadioItemSize each way; the caption starts at kRadioItemSize + 1.
        option.rect = QRect(item.left + 1, top, kRadioItemSize - 1, kRadioItemSize - 1);
        option.state =
            QStyle::State_Enabled | (int(i) == chosen ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &canvas.painter(), this);
        canvas.textOut(item.left + kRadioItemSize + 1, top + (kRadioItemSize - textHeight) / 2,
                       graphic->Control->Items.at(qsizetype(i)));
    }
}

// The button fills only the part of the cell that CellButtonRect picks, and has an empty caption
// when the graphic carries no control. It is drawn sunken while pressCellButton holds it, until
// releasePressedControls lets it go.
void TExtStringGrid::drawCellButton(PainterCanvas& canvas, const TCellGraphic& graphic,
                                    const TRect& rect, bool pressed) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = CellButtonRect(rect, graphic).toQRect();
    option.text = graphic.Control ? graphic.Control->Caption : QString();
    option.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawControl(QStyle::CE_PushButton, &option, &canvas.painter(), this);
}

// Returns true for every press on a radio cell, even one between items, so the caller treats the
// press as taken and selects nothing. Only a press on an item stores the index, repaints and
// reports OnRadioClick with the data column.
bool TExtStringGrid::pressRadioGroup(const QPoint& cell, const QPoint& pos) {
    const int realCol = m_data->DataColumnIndex(cell.x());
    if (!m_data->HasRadioGroup(realCol, cell.y()))
        return false;
    const std::vector<TRect> items =
        radioItemRects(realCol, cell.y(), TRect::fromQRect(CellRect(cell.x(), cell.y())));
    const int index = RadioItemAt(items, pos.x(), pos.y());
    if (index >= 0) {
        m_data->SetRadioIndex(realCol, cell.y(), index);
        RepaintCell(cell.x(), cell.y());
        if (OnRadioClick)
            OnRadioClick(realCol, cell.y(), index);
    }
    return true;
}

// A press outside the button area returns false, so it falls through to ordinary selection. A hit
// only holds the button; OnButtonClick is reported at the release.
bool TExtStringGrid::pressCellButton(const QPoint& cell, const QPoint& pos) {
    const int realCol = m_data->DataColumnIndex(cell.x());
    const TCellGraphic* graphic = m_data->GetCellGraphic(realCol, cell.y());
    if (!graphic || graphic->Kind != ctButton)
        return false;
    const TRect button = CellButtonRect(TRect::fromQRect(CellRect(cell.x(), cell.y())), *graphic);
    if (!button.contains(pos.x(), pos.y()))
        return false;
    m_pressedButton = cell;
    RepaintCell(cell.x(), cell.y());
    return true;
}

void TExtStringGrid::pressFixedCell(const QPoint& cell) {
    const uint32_t lines = goFixedVertLine | goFixedHorzLine;
    // Fixed cells act as buttons only when FixedAsButtons, both fixed grid-line options and
    // m_ctl3D are all set.
    if (!m_data->FixedAsButtons || (m_options & lines) != lines || !m_ctl3D || cell.x() < 0)
        return;
    // A cell counts as fixed when it lies in the fixed zone or when the data marks its data column
    // fixed.
    if (!isFixedZone(cell.x(), cell.y()) &&
        !m_data->IsFixed(m_data->DataColumnIndex(cell.x()), cell.y()))
        return;
    m_pressedFixed = cell;
    RepaintCell(cell.x(), cell.y());
}

void TExtStringGrid::releasePressedControls() {
    // Each held state is cleared before its repaint, so the cell draws raised again. A held button
    // reports OnButtonClick wherever the mouse was released.
    if (m_pressedFixed.x() >= 0) {
        const QPoint fixed = m_pressedFixed;
        m_pressedFixed = QPoint(-1, -1);
        RepaintCell(fixed.x(), fixed.y());
    }
    if (m_pressedButton.x() >= 0) {
        const QPoint button = m_pressedButton;
        m_pressedButton = QPoint(-1, -1);
        RepaintCell(button.x(), button.y());
        if (OnButtonClick)
            OnButtonClick(m_data->DataColumnIndex(button.x()), button.y());
    }
}

void TExtStringGrid::reportReleaseOn(const QPoint& cell) {
    // std::exchange reads and clears the flag in one step, so one skipped release never suppresses
    // the next one.
    if (std::exchange(m_skipNextRelease, false))
        return;
    // A release off the grid, or on a fixed column while SortFixedCols is off, reports nothing.
    if (cell.x() < 0 || (cell.x() < m_data->FixedCols() && !m_data->SortFixedCols))
        return;
    const int realCol = m_data->DataColumnIndex(cell.x());
    bool state = false;
    int index = -1;
    // A check-box cell reports its state; otherwise a radio cell reports its index; a cell with
    // neither reports nothing.
    if (m_data->GetCheckBoxState(realCol, cell.y(), state)) {
        if (OnCheckBoxMouseUp)
            OnCheckBoxMouseUp(realCol, cell.y(), state);
    } else if (m_data->GetRadioIndex(realCol, cell.y(), index)) {
        if (OnRadioMouseUp)
            OnRadioMouseUp(realCol, cell.y(), index);
    }
}
