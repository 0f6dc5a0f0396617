// The grid's keys and mouse as editing sees them: keys that open editors, insert and delete
// rows and look rows up; presses that close editors, open them directly, start drags and move
// headers; double and right clicks; Ctrl+wheel zoom; drop events.
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "GridDragDrop.h"
#include "GridEditing.h"
#include "GridMoveFeedback.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace {

bool isPrintableKey(const QKeyEvent* event) {
    const QString t = event->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0) != QChar(127) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

bool TGridEditing::gridKey(QKeyEvent* event) {
    TExtGridData& d = Data();
    if (active_) {
        // A key sent to the grid while its editor is open belongs to the editor (once: a key
        // the editor leaves comes back to the grid as its parent).
        if (forwarding_)
            return false;
        forwarding_ = true;
        QCoreApplication::sendEvent(active_, event);
        forwarding_ = false;
        return true;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool editing = grid_.Options() & TExtStringGrid::goEditing;
    const int realCol = CurrentDataCol();
    // Check boxes and radio groups choose by themselves: Enter moves on, typing opens nothing.
    const bool checkCell = d.HasCheckOrRadio(realCol, grid_.Row());
    if (key == Qt::Key_F2 && editing) {
        ShowEditor();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (checkCell) {
            AdvanceCell(!(mods & Qt::ShiftModifier), false, false);
            return true;
        }
        // A grid that edits nothing leaves Enter to its window (a default button).
        return editing && ShowEditor();
    }
    if (key == Qt::Key_Escape && editing) {
        // The last edit is undone; the key goes on to the window.
        RestoreCellText();
        return false;
    }
    if (d.Navigation.AllowClipboardShortCuts && HandleClipboardKey(key, mods))
        return true;
    if (key == Qt::Key_Insert &&
        !(mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) &&
        d.Navigation.AllowInsertRow)
        return InsertRow() || true;
    if (key == Qt::Key_Delete && !(mods & Qt::AltModifier) && d.Navigation.AllowDeleteRow)
        return DeleteRow() || true;
    if (!editing && d.Navigation.AutoGotoWhenSorted) {
        if (key == Qt::Key_Backspace && d.Navigation.AutoGotoIncremental) {
            incremental_.chop(1);
        } else if (isPrintableKey(event)) {
            const QString typed = event->text().toUpper();
            incremental_ = d.Navigation.AutoGotoIncremental ? incremental_ + typed : typed;
        } else {
            return false;
        }
        const int row = FindRowByPrefix(incremental_);
        if (row >= 0)
            grid_.SelectCell(grid_.Col(), row);
        return true;
    }
    if (editing && isPrintableKey(event) && !checkCell) {
        if (ShowEditor(event->text()))
            return true;
    }
    return false;
}

void TGridEditing::placeCaretAt(const QPoint& viewportPoint) {
    caretPending_ = true;
    caretPoint_ = viewportPoint;
}

bool TGridEditing::mousePress(QMouseEvent* event) {
    TExtGridData& d = Data();
    incremental_.clear();
    if (active_ && !CloseEditor(true))
        return true; // a refused value keeps its editor
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        grid_.mousePressEvent(event);
        const QPoint cell = grid_.CellFromPoint(pos);
        if (cell.x() >= 0) {
            const int realCol = d.DataColumnIndex(cell.x());
            if (OnRightClickCell)
                OnRightClickCell(cell.y(), realCol);
            if (d.URLShow && d.URLEdit && ExtUtil::IsUrl(d.Cells(realCol, cell.y())) &&
                grid_.SelectCell(cell.x(), cell.y()))
                ShowEditor();
        }
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    if (dragDrop_->Press(event))
        return true;
    const QPoint cell = grid_.CellFromPoint(pos);
    movePress_ = QPoint(-1, -1);
    moving_ = false;
    hideMoveArrows();
    moveFeedback_->Stop();
    const bool nearBorder = grid_.IsNearBorder(pos.x(), pos.y());
    if (const int sized = grid_.columnBorderAt(pos.x(), pos.y()); sized >= 0 && OnColumnSize) {
        bool allow = true;
        OnColumnSize(d.DataColumnIndex(sized), allow);
        if (!allow)
            return true; // no sizing starts
    }
    if (cell.x() >= 0 && !nearBorder) {
        const bool headerRow = cell.y() < d.FixedRows() && cell.x() >= d.FixedCols();
        const bool headerCol = cell.x() < d.FixedCols() && cell.y() >= d.FixedRows();
        if ((headerRow && (grid_.Options() & TExtStringGrid::goColMoving)) ||
            (headerCol && (grid_.Options() & TExtStringGrid::goRowMoving))) {
            movePress_ = cell;
            movePressPos_ = pos;
        }
    }
    if (d.MouseActions.CaretPositioning)
        placeCaretAt(pos);
    grid_.mousePressEvent(event);
    if (d.MouseActions.DirectEdit && cell.x() >= 0 && cell == QPoint(grid_.Col(), grid_.Row())) {
        const QRect rect = grid_.CellRect(cell.x(), cell.y());
        if (pos.x() - rect.left() >= 4 && rect.right() - pos.x() >= 4)
            ShowEditor();
    }
    caretPending_ = active_ ? caretPending_ : false;
    return true;
}

bool TGridEditing::mouseMove(QMouseEvent* event) {
    if (dragDrop_->Move(event))
        return true;
    if (movePress_.x() < 0)
        return false;
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: the move ends where it began.
        endMove(false, pos);
        return false;
    }
    if (!moving_ && (pos - movePressPos_).manhattanLength() >= QApplication::startDragDistance()) {
        moving_ = true;
        if (Data().EnhRowColMove)
            moveFeedback_->Start(movePress_, movePress_.y() < Data().FixedRows(), movePressPos_);
    }
    if (moving_) {
        grid_.viewport()->setCursor(Qt::ClosedHandCursor);
        moveFeedback_->Follow(pos);
        showMoveArrows(pos);
    }
    return moving_;
}

void TGridEditing::hideMoveArrows() {
    for (int direction = 0; direction < 4; ++direction)
        grid_.Arrow(direction)->hide();
}

void TGridEditing::showMoveArrows(const QPoint& viewportPoint) {
    TExtGridData& d = Data();
    hideMoveArrows();
    const QPoint target = moveFeedback_->Target(viewportPoint);
    if (!d.EnhRowColMove || target.x() < 0)
        return;
    // Each arrow is placed by its tip (11 by 11 pixels, the tip in the middle of one side).
    auto place = [&](int direction, const QPoint& tipInViewport) {
        static const QPoint tips[4] = {{5, 0}, {5, 8}, {8, 5}, {0, 5}};
        TArrowWindow* arrow = grid_.Arrow(direction);
        arrow->move(viewport_->mapToGlobal(tipInViewport) - tips[direction]);
        arrow->show();
    };
    const bool column = movePress_.y() < d.FixedRows();
    if (column) {
        if (target.x() < d.FixedCols() || target.x() == movePress_.x())
            return;
        const QRect header =
            grid_.CellRect(target.x(), 0)
                .united(grid_.CellRect(target.x(), std::max(0, d.FixedRows() - 1)));
        // Moved right it lands after the target column, moved left before it.
        const int gap = target.x() > movePress_.x() ? header.right() + 1 : header.left();
        place(1, QPoint(gap, header.top()));
        place(0, QPoint(gap, header.bottom() + 1));
    } else {
        if (target.y() < d.FixedRows() || target.y() == movePress_.y())
            return;
        const QRect header =
            grid_.CellRect(0, target.y())
                .united(grid_.CellRect(std::max(0, d.FixedCols() - 1), target.y()));
        const int gap = target.y() > movePress_.y() ? header.bottom() + 1 : header.top();
        place(2, QPoint(header.left(), gap));
        place(3, QPoint(header.right() + 1, gap));
    }
}

bool TGridEditing::mouseRelease(QMouseEvent* event) {
    if (dragDrop_->Release(event))
        return true;
    hideMoveArrows();
    if (!moving_) {
        movePress_ = QPoint(-1, -1);
        return false;
    }
    // The grid does not see this release: its pressed header rises here.
    grid_.releasePressedControls();
    endMove(true, event->position().toPoint());
    return true;
}

void TGridEditing::endMove(bool land, const QPoint& viewportPoint) {
    hideMoveArrows();
    const QPoint source = movePress_;
    const bool wasMoving = moving_;
    movePress_ = QPoint(-1, -1);
    moving_ = false;
    TExtGridData& d = Data();
    const QPoint target = moveFeedback_->Target(viewportPoint);
    moveFeedback_->Stop();
    if (!wasMoving)
        return;
    grid_.viewport()->unsetCursor();
    if (!land || target.x() < 0)
        return;
    if (source.y() < d.FixedRows() && target.x() >= d.FixedCols())
        MoveColumn(source.x(), target.x());
    else if (source.x() < d.FixedCols() && target.y() >= d.FixedRows())
        MoveRow(source.y(), target.y());
}

// A double click is the second click of a pair, not a new press: a check box toggles once
// more (two quick clicks act as two slow ones), no second OnClickCell fires, and the editor
// opens; on a header border it fits the column instead.
bool TGridEditing::doubleClick(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return true;
    TExtGridData& d = Data();
    const QPoint pos = event->position().toPoint();
    const QPoint cell = grid_.CellFromPoint(pos);
    if (cell.x() < 0)
        return true;
    if (cell.y() < d.FixedRows() && (grid_.Options() & TExtStringGrid::goColSizing)) {
        const QRect rect = grid_.CellRect(cell.x(), cell.y());
        if (pos.x() - rect.left() < 4 && cell.x() - 1 >= d.FixedCols()) {
            grid_.AutoSizeCol(cell.x() - 1);
            grid_.skipNextRelease_ = true;
            return true;
        }
        if (rect.right() - pos.x() < 4) {
            grid_.AutoSizeCol(cell.x());
            grid_.skipNextRelease_ = true;
            return true;
        }
    }
    grid_.pressFixedCell(cell);
    // The second press chooses a radio item or holds a cell button as the first one did.
    if (grid_.pressRadioGroup(cell, pos) || grid_.pressCellButton(cell, pos))
        return true;
    const int realCol = d.DataColumnIndex(cell.x());
    const bool checkCell = d.HasCheckBox(realCol, cell.y());
    if (checkCell)
        grid_.toggleCheckBoxAt(cell.x(), cell.y());
    if (OnDblClickCell)
        OnDblClickCell(cell.y(), realCol);
    if (!checkCell && cell == QPoint(grid_.Col(), grid_.Row()) && !active_)
        ShowEditor();
    return true;
}

bool TGridEditing::viewportMouse(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        return doubleClick(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0)
            Zoom(notches > 0 ? 1 : -1);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return dragDrop_->DropEvent(event);
    default:
        return false;
    }
}

bool TGridEditing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_)
        return viewportMouse(event);
    if (watched == &grid_) {
        if (event->type() == QEvent::KeyPress)
            return gridKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::KeyRelease && active_ && !forwarding_) {
            forwarding_ = true;
            QCoreApplication::sendEvent(active_, event);
            forwarding_ = false;
            return true;
        }
        if (event->type() == QEvent::FocusIn && !closing_ && !active_ &&
            Data().Navigation.AlwaysEdit &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason)
            ShowEditor();
    }
    return false;
}

bool TGridEditing::HandleClipboardKey(int key, Qt::KeyboardModifiers mods) {
    const Qt::KeyboardModifiers held =
        mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool ctrl = held == Qt::ControlModifier;
    const bool shift = held == Qt::ShiftModifier;
    const auto ask = [](const std::function<void(bool&)>& event) {
        bool allow = true;
        if (event)
            event(allow);
        return allow;
    };
    if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) {
        if (ask(OnClipboardCut))
            grid_.CutSelectionToClipboard();
        return true;
    }
    if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) {
        if (ask(OnClipboardPaste)) {
            const TExtStringGrid::PasteOutcome outcome = grid_.PasteSelectionFromClipboard();
            if (outcome.written < outcome.fields) {
                QApplication::beep();
                if (OnPasteIncomplete)
                    OnPasteIncomplete(outcome.written, outcome.fields);
            }
        }
        return true;
    }
    if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert)) {
        if (ask(OnClipboardCopy))
            grid_.CopySelectionToClipboard();
        return true;
    }
    return false;
}
