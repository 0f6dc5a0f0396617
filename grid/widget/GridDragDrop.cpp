/*
 * Ties the grid's mouse and drop events to drag and drop. A press near the border of a selected
 * cell arms a drag; moving past the start distance starts it with the selection's text and, from
 * an RTF cell, its RTF, while a release with no drag selects the cell. Drops are taken when
 * OleDropTarget is set and CanDrop accepts the data. StartDrag can be replaced; by default it runs
 * a QDrag.
 */
#include "GridDragDrop.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "GridEditing.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMouseEvent>

QString RtfOfMimeData(const QMimeData& mime) {
    // The first RTF type present is used, decoded as Latin-1.
    for (const char* type : kRtfMimeTypes) {
        const QString name = QLatin1String(type);
        if (mime.hasFormat(name))
            return QString::fromLatin1(mime.data(name)); // RTF is 7-bit text
    }
    return QString();
}

std::unique_ptr<QMimeData> MakeDragData(const QString& text, const QString& rtf) {
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    // The RTF is put under every type in kRtfMimeTypes, while plain text is always set.
    if (!rtf.isEmpty())
        for (const char* type : kRtfMimeTypes)
            mime->setData(QLatin1String(type), rtf.toLatin1());
    return mime;
}

// --- drag source and drop events -------------------------------------------------------------

GridDragDrop::GridDragDrop(GridEditing& editing) : QObject(&editing), m_editing(editing) {
    m_editing.Grid().viewport()->setAcceptDrops(true);
    StartDrag = [this](std::unique_ptr<QMimeData> data) {
        auto* drag = new QDrag(m_editing.Grid().viewport());
        // The QDrag takes ownership of the data. Copy is the default action, and exec returns the
        // action that the drop chose.
        drag->setMimeData(data.release());
        return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    };
}

GridDragDrop::~GridDragDrop() = default;

bool GridDragDrop::Press(QMouseEvent* event) {
    TExtStringGrid& grid = m_editing.Grid();
    // Any earlier armed cell is cleared first, so a press that is not claimed leaves no drag
    // pending.
    m_pressCell = QPoint(-1, -1);
    if (!grid.Data().OleDropSource)
        return false;
    const QPoint pos = event->position().toPoint();
    const QPoint cell = grid.CellFromPoint(pos);
    if (cell.x() < 0 || !grid.Selection().contains(cell))
        return false;
    const QRect r = grid.CellRect(cell.x(), cell.y());
    // Only a press within 2 px of a selected cell's edge arms a drag: with a left edge at 100, a
    // press at x 101 counts.
    const bool nearBorder = pos.x() - r.left() < 2 || r.right() - pos.x() < 2 ||
                            pos.y() - r.top() < 2 || r.bottom() - pos.y() < 2;
    if (!nearBorder)
        return false;
    m_pressCell = cell;
    m_pressPos = pos;
    return true;
}

bool GridDragDrop::Move(QMouseEvent* event) {
    if (m_pressCell.x() < 0)
        return false;
    // With the left button up, the armed drag is dropped.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressCell = QPoint(-1, -1);
        return false;
    }
    const QPoint pos = event->position().toPoint();
    if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return true;
    const QPoint cell = m_pressCell;
    // Disarming before the drag starts means each press starts at most one drag.
    m_pressCell = QPoint(-1, -1);
    ExtGridData& d = m_editing.Data();
    const int realCol = d.DataColumnIndex(cell.x());
    const QString cellText = d.Cells(realCol, cell.y());
    bool allow = true;
    if (OnOleDrag)
        OnOleDrag(cell.y(), realCol, cellText, allow);
    if (!allow)
        return true;
    // RTF goes along only from a cell that holds it, and never from a password cell.
    const bool rtfCell = ExtUtil::DetectTextKind(cellText, false) == ExtUtil::tkRichText &&
                         !d.IsPassword(realCol, cell.y());
    // The plain text is the whole selection, while the RTF is only the pressed cell's.
    StartDrag(MakeDragData(m_editing.Grid().SelectionToText(), rtfCell ? cellText : QString()));
    return true;
}

bool GridDragDrop::Release(QMouseEvent* event) {
    if (m_pressCell.x() < 0)
        return false;
    // No drag came of the press: it acts as a plain click on its cell.
    m_pressCell = QPoint(-1, -1);
    TExtStringGrid& grid = m_editing.Grid();
    const QPoint cell = grid.CellFromPoint(event->position().toPoint());
    if (cell.x() >= 0)
        grid.SelectCell(cell.x(), cell.y());
    // Returning false lets the grid handle the release as well.
    return false;
}

bool GridDragDrop::DropEvent(QEvent* event) {
    if (event->type() == QEvent::DragLeave)
        return true;
    // DragEnter and DragMove events are QDropEvents too, so the cast holds for every event that
    // reaches here.
    auto* drop = static_cast<QDropEvent*>(event);
    TExtStringGrid& grid = m_editing.Grid();
    if (!grid.Data().OleDropTarget || !drop->mimeData() || !grid.CanDrop(*drop->mimeData())) {
        drop->ignore();
        return true;
    }
    // From outside the program a drop is always a copy; inside it, Ctrl copies.
    const bool outside = drop->source() == nullptr;
    // A drop is also a copy when the source does not offer a move.
    const bool copy = outside || (drop->modifiers() & Qt::ControlModifier) ||
                      !(drop->possibleActions() & Qt::MoveAction);
    drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    drop->accept();
    // Enter and move only accept; only the drop itself inserts, at the drop point mapped to global
    // coordinates.
    if (event->type() == QEvent::Drop)
        grid.DropMimeData(grid.viewport()->mapToGlobal(drop->position().toPoint()),
                          *drop->mimeData());
    return true;
}
