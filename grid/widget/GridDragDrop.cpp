#include "GridDragDrop.h"

#include "ExtGridCsv.h"
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "GridEditing.h"
#include "RtfReader.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

DroppedData ReadDropData(const QMimeData& mime, bool acceptRtf) {
    DroppedData out;
    if (mime.hasText()) {
        out.text = mime.text().left(kMaxDropText);
        out.hasText = true;
    }
    if (acceptRtf) {
        for (const char* type : kRtfMimeTypes) {
            const QString name = QLatin1String(type);
            if (!mime.hasFormat(name))
                continue;
            // RTF is 7-bit text; each byte is one character of the cell.
            out.rtf = QString::fromLatin1(mime.data(name).left(kMaxDropText));
            out.hasRtf = true;
            break;
        }
    }
    if (mime.hasUrls()) {
        for (const QUrl& url : mime.urls()) {
            if (out.files.size() >= kMaxDropFiles)
                break;
            if (url.isLocalFile() && !url.toLocalFile().isEmpty())
                out.files.append(url.toLocalFile());
        }
        // A file manager also offers the names as text; the list stands for them.
        if (!out.files.isEmpty() && out.hasText) {
            bool onlyNames = true;
            for (const QString& line : out.text.split(u'\n', Qt::SkipEmptyParts)) {
                const QString t = line.trimmed();
                if (!t.isEmpty() && !out.files.contains(t) &&
                    !out.files.contains(QUrl(t).toLocalFile()))
                    onlyNames = false;
            }
            if (onlyNames) {
                out.text.clear();
                out.hasText = false;
            }
        }
    }
    return out;
}

std::unique_ptr<QMimeData> MakeDragData(const QString& text, const QString& rtf) {
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    if (!rtf.isEmpty())
        for (const char* type : kRtfMimeTypes)
            mime->setData(QLatin1String(type), rtf.toLatin1());
    return mime;
}

// --- the grid's drop target -------------------------------------------------------------------

void TGridDropTarget::DropText(const QPoint& viewportPoint, const QString& text) {
    TExtStringGrid& grid = editing_.Grid();
    TExtGridData& d = grid.Data();
    const QPoint cell = grid.CellFromPoint(viewportPoint);
    if (cell.x() < 0)
        return;
    const int realCol = d.DataColumnIndex(cell.x());
    bool allow = true;
    if (TGridDragDrop& dd = editing_.DragDrop(); dd.OnOleDrop)
        dd.OnOleDrop(realCol, cell.y(), text, allow);
    if (!allow)
        return;
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (body.endsWith(u'\n'))
        body.chop(1);
    const QStringList lines = body.split(u'\n');
    const int lastRow = d.RowCount() - 1 - d.FixedFooters();
    const int lastCol = d.ColCount() - 1 - d.FixedRightCols();
    d.BeginUpdate();
    for (qsizetype i = 0; i < lines.size() && cell.y() + i <= lastRow; ++i) {
        const QStringList fields = lines[i].split(u'\t');
        const int row = cell.y() + int(i);
        for (qsizetype j = 0; j < fields.size() && cell.x() + j <= lastCol; ++j) {
            const int col = cell.x() + int(j);
            if (col < d.FixedCols() || row < d.FixedRows())
                continue;
            d.SetCells(d.DataColumnIndex(col), row, fields[j]);
        }
    }
    d.EndUpdate();
}

void TGridDropTarget::DropRTF(const QPoint& viewportPoint, const QString& rtf) {
    TExtStringGrid& grid = editing_.Grid();
    TExtGridData& d = grid.Data();
    const QPoint cell = grid.CellFromPoint(viewportPoint);
    if (cell.x() < d.FixedCols() || cell.y() < d.FixedRows())
        return;
    const int realCol = d.DataColumnIndex(cell.x());
    QString text = RtfToPlainText(rtf);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    bool allow = true;
    if (TGridDragDrop& dd = editing_.DragDrop(); dd.OnOleDrop)
        dd.OnOleDrop(realCol, cell.y(), text, allow);
    if (allow)
        d.SetCells(realCol, cell.y(), text);
}

void TGridDropTarget::DropFiles(const QPoint&, const QStringList& files) {
    // One file only; a list of several is not guessed at.
    if (files.size() != 1 || !files[0].toUpper().endsWith(QStringLiteral(".CSV")))
        return;
    bool allow = true;
    if (TGridDragDrop& dd = editing_.DragDrop(); dd.OnOleDrop)
        dd.OnOleDrop(-1, -1, files[0], allow);
    if (!allow)
        return;
    try {
        ExtGridCsv::LoadFromCSV(editing_.Data(), files[0]);
    } catch (const EExtGridError&) {
        QApplication::beep();
    }
}

// --- drag source and drop events -------------------------------------------------------------

TGridDragDrop::TGridDragDrop(TGridEditing& editing)
    : QObject(&editing), editing_(editing), target_(std::make_unique<TGridDropTarget>(editing)) {
    editing_.Grid().viewport()->setAcceptDrops(true);
    StartDrag = [this](std::unique_ptr<QMimeData> data) {
        auto* drag = new QDrag(editing_.Grid().viewport());
        drag->setMimeData(data.release());
        return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    };
}

TGridDragDrop::~TGridDragDrop() = default;

void TGridDragDrop::SetDropTarget(std::unique_ptr<TDropTarget> target) {
    target_ = target ? std::move(target) : std::make_unique<TGridDropTarget>(editing_);
}

QString TGridDragDrop::SelectionText() const {
    const TExtStringGrid& grid = editing_.Grid();
    const TExtGridData& d = grid.Data();
    const QRect s = grid.Selection();
    QString out;
    for (int row = s.top(); row <= s.bottom(); ++row) {
        for (int col = s.left(); col <= s.right(); ++col) {
            out += d.Cells(d.DataColumnIndex(col), row);
            if (col < s.right())
                out += u'\t';
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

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
    const bool rtfCell = ExtUtil::DetectTextKind(cellText, false) == ExtUtil::tkRichText;
    StartDrag(MakeDragData(SelectionText(), rtfCell ? cellText : QString()));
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
    TExtGridData& d = editing_.Data();
    if (event->type() == QEvent::DragLeave)
        return true;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!d.OleDropTarget || !drop->mimeData()) {
        drop->ignore();
        return true;
    }
    const DroppedData data = ReadDropData(*drop->mimeData(), d.OleDropRTF);
    if (!data.hasText && !data.hasRtf && data.files.isEmpty()) {
        drop->ignore();
        return true;
    }
    // From outside the program a drop is always a copy; inside it, Ctrl copies.
    const bool outside = drop->source() == nullptr;
    const bool copy = outside || (drop->modifiers() & Qt::ControlModifier) ||
                      !(drop->possibleActions() & Qt::MoveAction);
    drop->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    drop->accept();
    if (event->type() != QEvent::Drop)
        return true;
    const QPoint point = drop->position().toPoint();
    if (data.hasRtf)
        target_->DropRTF(point, data.rtf);
    else if (data.hasText)
        target_->DropText(point, data.text);
    if (!data.files.isEmpty())
        target_->DropFiles(point, data.files);
    return true;
}
