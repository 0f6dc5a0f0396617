// Links and hints: the link under the mouse (hand cursor, enter and exit events, clicks), cell
// hints and the hints shown while a scroll bar's thumb is dragged. Cell texts come from mail,
// so a link acts only when it is a web or mail address or a jump inside the grid, and hints
// are always shown as plain text.
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "MiniHtml.h"

#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>

namespace {

const QString kCellJump = QStringLiteral("CELL://");

} // namespace

bool TExtStringGrid::IsActingLink(const QString& target) {
    const QString t = target.trimmed();
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (t.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return t.size() > qsizetype(qstrlen(scheme));
    return t.startsWith(kCellJump, Qt::CaseInsensitive);
}

QString TExtStringGrid::AnchorAt(const QPoint& point, QPoint* cellOut) {
    const QPoint cell = CellFromPoint(point);
    if (cellOut)
        *cellOut = cell;
    if (cell.x() < 0)
        return QString();
    const int realCol = data_->DataColumnIndex(cell.x());
    const QString text = data_->Cells(realCol, cell.y());
    if (text.isEmpty())
        return QString();
    QString anchor;
    const int kind = ExtUtil::DetectTextKind(text, data_->EnableHTML);
    if (kind == ExtUtil::tkHtml) {
        // The same layout as the drawing: the text rectangle starts 2 pixels in.
        const QRect r = CellRect(cell.x(), cell.y());
        TMeasureCanvas canvas(cellFont(realCol, cell.y()));
        THTMLDrawParams params;
        params.rect = {r.left() + 2, r.top() + 2, r.right() + 1, r.bottom() + 1};
        params.images = images_;
        params.point = point;
        params.checkAnchor = true;
        params.blink = blink_;
        params.linkColor = data_->URLColor;
        THTMLDrawResult result;
        if (DrawHTMLText(canvas, text, params, result))
            anchor = result.anchor;
    } else if (kind == ExtUtil::tkPlain && data_->URLShow && ExtUtil::IsUrl(text)) {
        anchor = text;
    }
    return IsActingLink(anchor) ? anchor.trimmed() : QString();
}

void TExtStringGrid::trackAnchor(const QPoint& pos) {
    QPoint cell;
    const QString anchor = AnchorAt(pos, &cell);
    if (anchor != hoverAnchor_) {
        const int realCol = data_->DataColumnIndex(cell.x());
        if (anchor.isEmpty()) {
            if (OnAnchorExit)
                OnAnchorExit(hoverAnchorCell_.y(), hoverAnchorCell_.x(), hoverAnchor_);
        } else if (OnAnchorEnter) {
            OnAnchorEnter(cell.y(), realCol, anchor);
        }
        hoverAnchor_ = anchor;
        hoverAnchorCell_ = QPoint(realCol, cell.y());
    }
    if (!anchor.isEmpty())
        viewport()->setCursor(Qt::PointingHandCursor);
}

bool TExtStringGrid::clickAnchor(const QPoint& pos) {
    QPoint cell;
    const QString anchor = AnchorAt(pos, &cell);
    if (anchor.isEmpty())
        return false;
    bool autoHandle = true;
    if (OnAnchorClick)
        OnAnchorClick(cell.y(), data_->DataColumnIndex(cell.x()), anchor, autoHandle);
    if (!autoHandle)
        return true;
    if (anchor.startsWith(kCellJump, Qt::CaseInsensitive)) {
        // "CELL://R<row>C<column>" moves to that cell of this grid.
        QPoint target;
        if (ExtUtil::ParseCellReference(anchor.mid(kCellJump.size()), target) && target.x() >= 0 &&
            target.x() < data_->ColCount() && target.y() >= 0 && target.y() < data_->RowCount()) {
            SelectCell(target.x(), target.y());
            ScrollInView(target.x(), target.y());
        }
    } else if (OnOpenLink) {
        OnOpenLink(anchor);
    }
    return true;
}

// --- hints ------------------------------------------------------------------------------------

void TExtStringGrid::showHint(const QString& text, const QPoint& globalPos) {
    if (!hint_) {
        hint_ = new QLabel(this, Qt::ToolTip);
        hint_->setTextFormat(Qt::PlainText); // cell texts are never read as markup
        hint_->setMargin(2);
        hint_->setFrameStyle(QFrame::Box | QFrame::Plain);
        hint_->setAutoFillBackground(true);
    }
    QPalette palette = hint_->palette();
    palette.setColor(QPalette::Window, ColorToQColor(data_->HintColor));
    palette.setColor(QPalette::WindowText, Qt::black);
    hint_->setPalette(palette);
    // Very long texts are cut: a hint is a glance, not a reader.
    hint_->setText(text.left(4096));
    hint_->adjustSize();
    hint_->move(globalPos);
    hint_->show();
}

void TExtStringGrid::hideHint() {
    hintCell_ = QPoint(-1, -1);
    if (hint_)
        hint_->hide();
}

void TExtStringGrid::showCellHint(const QPoint& pos, const QPoint& /*globalPos*/) {
    const QPoint cell = CellFromPoint(pos);
    if (cell.x() < 0) {
        hideHint();
        return;
    }
    const int realCol = data_->DataColumnIndex(cell.x());
    const bool fixed = isFixedZone(cell.x(), cell.y()) || data_->IsFixed(realCol, cell.y());
    QString text;
    const bool fullText = data_->HintShowCells && !fixed;
    if (fullText)
        text = data_->Cells(realCol, cell.y());
    if (OnGridHint)
        OnGridHint(cell.y(), realCol, text);
    if (text.isEmpty()) {
        hideHint();
        return;
    }
    hintCell_ = cell;
    const QRect r = CellRect(cell.x(), cell.y());
    // The full text covers the cell's top edge; other hints sit 6 pixels below the cell.
    const QPoint at = fullText ? r.topLeft() : r.bottomLeft() + QPoint(0, 6);
    showHint(text, viewport()->mapToGlobal(at));
}

void TExtStringGrid::scrollHint(bool vertical, int value) {
    const TScrollHintType wanted = vertical ? shVertical : shHorizontal;
    if (data_->ScrollHints != wanted && data_->ScrollHints != shBoth)
        return;
    const int first = vertical ? std::min(data_->FixedRows(), std::max(0, data_->RowCount() - 1))
                               : std::min(data_->FixedCols(), std::max(0, data_->ColCount() - 1));
    const int index = first + value;
    QString text =
        (vertical ? QStringLiteral("Row : ") : QStringLiteral("Col : ")) + QString::number(index);
    if (OnScrollHint)
        OnScrollHint(index, text);
    const QPoint pointer = QCursor::pos();
    showHint(text, vertical ? pointer + QPoint(-10 - (hint_ ? hint_->width() : 60), 0)
                            : pointer + QPoint(0, -10 - (hint_ ? hint_->height() : 20)));
}

bool TExtStringGrid::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        showCellHint(help->pos(), help->globalPos());
        return true;
    }
    case QEvent::Enter:
        updateTickTimer();
        break;
    case QEvent::Leave:
        hideHint();
        if (!hoverAnchor_.isEmpty() && OnAnchorExit)
            OnAnchorExit(hoverAnchorCell_.y(), hoverAnchorCell_.x(), hoverAnchor_);
        hoverAnchor_.clear();
        updateTickTimer();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
