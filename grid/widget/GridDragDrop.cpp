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
    if (!rtf.isEmpty())
        for (const char* type : kRtfMimeTypes)
            mime->setData(QLatin1String(type), rtf.toLatin1());
    return mime;
}

// --- drag source and drop events -------------------------------------------------------------

TGridDragDrop::TGridDragDrop(TGridEditing& editing) : QObject(&editing), editing_(editing) {
    editing_.Grid().viewport()->setAcceptDrops(true);
    StartDrag = [this](std::unique_ptr<QMimeData> data) {
        auto* drag = new QDrag(editing_.Grid().viewport());
        drag->setMimeData(data.release());
        return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    };
}

TGridDragDrop::~TGridDragDrop() = default;

bool TGridDragDrop::Press(QMouseEvent* event) {
    TExtStringGrid& grid = editing_.Grid();
    pressCell_ = QPoint(-1, -1);
    if (!grid.Data().OleDropSource)
        return false;
    const QPoint pos = event->position().toPoint();
    const QPoint cell = grid.CellFromPoint(pos);
    if (cell.x() < 0 || !grid.Selection().contains(cell))
        return false;
    const QRect r = grid.CellRect(cell.x(), cell.y());
    const bool nearBorder = pos.x() - r.left() < 2 || r.right() - pos.x() < 2 ||
                            pos.y() - r.top() < 2 || r.bottom() - pos.y() < 2;
    if (!nearBorder)
        return false;
    pressCell_ = cell;
    pressPos_ = pos;
    return true;
}

bool TGridDragDrop::Move(QMouseEvent* event) {
    if (pressCell_.x() < 0)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        pressCell_ = QPoint(-1, -1);
        return false;
    }
    const QPoint pos = event->position().toPoint();
    if ((pos - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return true;
    const QPoint cell = pressCell_;
    pressCell_ = QPoint(-1, -1);
    TExtGridData& d = editing_.Data();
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
    StartDrag(MakeDragData(editing_.Grid().SelectionToText(), rtfCell ? cellText : QString()));
    return true;
}

bool TGridDragDrop::Release(QMouseEvent* event) {
    if (pressCell_.x() < 0)
        return false;
    // No drag came of the press: it acts as a plain click on its cell.
    pressCell_ = QPoint(-1, -1);
    TExtStringGrid& grid = editing_.Grid();
    const QPoint cell = grid.CellFromPoint(event->position().toPoint());
    if (cell.x() >= 0)
        grid.SelectCell(cell.x(), cell.y());
    return false;
}

bool TGridDragDrop::DropEvent(QEvent* event) {
    if (event->type() == QEvent::DragLeave)
        return true;
    auto* drop = static_cast<QDropEvent*>(event);
    TExtStringGrid& grid = editing_.Grid();
    if (!grid.Data().OleDropTarget || !drop->mimeData() || !grid.CanDrop(*drop->mimeData())) {
        drop->ignore();
        return true;
    }
    // From outside the program a drop is always a copy; inside it, Ctrl copies.
    const bool outside = drop->source() == nullptr;
    const bool copy = outside || (drop->modifiers() & Qt::ControlModifier) ||
                      !(drop->possibleActions() & Qt::MoveAction);
    drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    drop->accept();
    if (event->type() == QEvent::Drop)
        grid.DropMimeData(grid.viewport()->mapToGlobal(drop->position().toPoint()),
                          *drop->mimeData());
    return true;
}
