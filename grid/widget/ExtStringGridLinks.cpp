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

// Prefix of a link that jumps to a cell of this grid.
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
    // cellOut receives the cell even when no link is found.
    if (cellOut)
        *cellOut = cell;
    if (cell.x() < 0)
        return QString();
    const int realCol = m_data->DataColumnIndex(cell.x());
    const QString text = m_data->Cells(realCol, cell.y());
    if (text.isEmpty())
        return QString();
    QString anchor;
    // HTML text is laid out with checkAnchor set and the pointer position, and the anchor under
    // the pointer comes back in the result. Plain text counts as a link only when URLShow is set
    // and IsUrl accepts the whole text.
    const int kind = ExtUtil::DetectTextKind(text, m_data->EnableHTML);
    if (kind == ExtUtil::tkHtml) {
        // The same layout as the drawing: the text rectangle starts 2 pixels in.
        const QRect r = CellRect(cell.x(), cell.y());
        MeasureCanvas canvas(cellFont(realCol, cell.y()));
        HtmlDrawParams params;
        // QRect::right and bottom are inclusive, so adding 1 gives the exclusive edge the layout
        // takes.
        params.rect = {r.left() + 2, r.top() + 2, r.right() + 1, r.bottom() + 1};
        params.images = m_images;
        params.point = point;
        params.checkAnchor = true;
        params.blink = m_blink;
        params.linkColor = m_data->URLColor;
        HtmlDrawResult result;
        if (DrawHTMLText(canvas, text, params, result))
            anchor = result.anchor;
    } else if (kind == ExtUtil::tkPlain && m_data->URLShow && ExtUtil::IsUrl(text)) {
        anchor = text;
    }
    return IsActingLink(anchor) ? anchor.trimmed() : QString();
}

void TExtStringGrid::trackAnchor(const QPoint& pos) {
    QPoint cell;
    const QString anchor = AnchorAt(pos, &cell);
    // Callbacks fire only when the anchor changes: an exit when the pointer leaves a link, and an
    // enter when it reaches one. The stored cell holds the data column for the later exit.
    if (anchor != m_hoverAnchor) {
        const int realCol = m_data->DataColumnIndex(cell.x());
        if (anchor.isEmpty()) {
            if (OnAnchorExit)
                OnAnchorExit(m_hoverAnchorCell.y(), m_hoverAnchorCell.x(), m_hoverAnchor);
        } else if (OnAnchorEnter) {
            OnAnchorEnter(cell.y(), realCol, anchor);
        }
        m_hoverAnchor = anchor;
        m_hoverAnchorCell = QPoint(realCol, cell.y());
    }
    // Set after mouseMoveEvent's own cursor choice, so the hand wins over it.
    if (!anchor.isEmpty())
        viewport()->setCursor(Qt::PointingHandCursor);
}

bool TExtStringGrid::clickAnchor(const QPoint& pos) {
    QPoint cell;
    const QString anchor = AnchorAt(pos, &cell);
    if (anchor.isEmpty())
        return false;
    // OnAnchorClick can clear autoHandle to handle the link itself; the press counts as taken
    // either way.
    bool autoHandle = true;
    if (OnAnchorClick)
        OnAnchorClick(cell.y(), m_data->DataColumnIndex(cell.x()), anchor, autoHandle);
    if (!autoHandle)
        return true;
    if (anchor.startsWith(kCellJump, Qt::CaseInsensitive)) {
        // "CELL://R<row>C<column>" moves to that cell of this grid.
        QPoint target;
        // A target outside the grid's columns or rows is ignored.
        if (ExtUtil::ParseCellReference(anchor.mid(kCellJump.size()), target) && target.x() >= 0 &&
            target.x() < m_data->ColCount() && target.y() >= 0 && target.y() < m_data->RowCount()) {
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
    // The label is created on the first hint as a tool-tip child of the grid, and reused after
    // that.
    if (!m_hint) {
        m_hint = new QLabel(this, Qt::ToolTip);
        m_hint->setTextFormat(Qt::PlainText); // cell texts are never read as markup
        m_hint->setMargin(2);
        m_hint->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_hint->setAutoFillBackground(true);
    }
    // The colours are set on every show, so a change to HintColor takes effect at the next hint.
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::Window, ColorToQColor(m_data->HintColor));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_hint->setPalette(palette);
    // Very long texts are cut: a hint is a glance, not a reader.
    m_hint->setText(text.left(4096));
    m_hint->adjustSize();
    m_hint->move(globalPos);
    m_hint->show();
}

void TExtStringGrid::hideHint() {
    m_hintCell = QPoint(-1, -1);
    if (m_hint)
        m_hint->hide();
}

void TExtStringGrid::showCellHint(const QPoint& pos, const QPoint& /*globalPos*/) {
    const QPoint cell = CellFromPoint(pos);
    if (cell.x() < 0) {
        hideHint();
        return;
    }
    const int realCol = m_data->DataColumnIndex(cell.x());
    const bool fixed = isFixedZone(cell.x(), cell.y()) || m_data->IsFixed(realCol, cell.y());
    QString text;
    // The cell's full text is offered only for normal cells while HintShowCells is set. OnGridHint
    // can supply or clear the text for any cell, fixed ones included.
    const bool fullText = m_data->HintShowCells && !fixed;
    if (fullText)
        text = m_data->Cells(realCol, cell.y());
    if (OnGridHint)
        OnGridHint(cell.y(), realCol, text);
    if (text.isEmpty()) {
        hideHint();
        return;
    }
    m_hintCell = cell;
    const QRect r = CellRect(cell.x(), cell.y());
    // The full text covers the cell's top edge; other hints sit 6 pixels below the cell.
    const QPoint at = fullText ? r.topLeft() : r.bottomLeft() + QPoint(0, 6);
    showHint(text, viewport()->mapToGlobal(at));
}

void TExtStringGrid::scrollHint(bool vertical, int value) {
    const TScrollHintType wanted = vertical ? shVertical : shHorizontal;
    if (m_data->ScrollHints != wanted && m_data->ScrollHints != shBoth)
        return;
    // The first scrollable index is clamped to the last index and the scroll-bar value is added to
    // it: with FixedRows 1 and a value of 10, the hint reads "Row : 11".
    const int first = vertical ? std::min(m_data->FixedRows(), std::max(0, m_data->RowCount() - 1))
                               : std::min(m_data->FixedCols(), std::max(0, m_data->ColCount() - 1));
    const int index = first + value;
    QString text =
        (vertical ? QStringLiteral("Row : ") : QStringLiteral("Col : ")) + QString::number(index);
    if (OnScrollHint)
        OnScrollHint(index, text);
    const QPoint pointer = QCursor::pos();
    // A vertical hint sits left of the pointer by its width plus 10, and a horizontal one sits
    // above it by its height plus 10. Before the first label exists, 60 and 20 stand in for its
    // size.
    showHint(text, vertical ? pointer + QPoint(-10 - (m_hint ? m_hint->width() : 60), 0)
                            : pointer + QPoint(0, -10 - (m_hint ? m_hint->height() : 20)));
}

bool TExtStringGrid::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        showCellHint(help->pos(), help->globalPos());
        // The tool-tip event is taken here, so Qt shows no tool tip of its own.
        return true;
    }
    case QEvent::Enter:
        updateTickTimer();
        break;
    case QEvent::Leave:
        // Leaving the viewport hides the hint and reports an exit for the link still under hover.
        hideHint();
        if (!m_hoverAnchor.isEmpty() && OnAnchorExit)
            OnAnchorExit(m_hoverAnchorCell.y(), m_hoverAnchorCell.x(), m_hoverAnchor);
        m_hoverAnchor.clear();
        updateTickTimer();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
