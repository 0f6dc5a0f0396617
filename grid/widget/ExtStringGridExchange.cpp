// The grid's exchange with the world outside it: HTML and workbook files, the clipboard, and
// text, RTF and files dropped from other programs.
#include "ExtGridCsv.h"
#include "ExtGridHtml.h"
#include "ExtGridSheetReader.h"
#include "ExtGridXlsx.h"
#include "ExtStringGrid.h"
#include "GridClipboardText.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");

bool HoldsRtf(const QString& text) {
    return text.contains(QStringLiteral("{\\"));
}

} // namespace

void TExtStringGrid::SaveToHTML(const QString& fileName) {
    ExtGridHtml::SaveToHTML(*data_, fileName);
}

QString TExtStringGrid::SaveToXLS(const QString& fileName, const QString& sheetName) {
    return ExtGridXlsx::SaveToXLS(*data_, fileName, sheetName);
}

void TExtStringGrid::LoadFromXLS(const QString& fileName, const QString& sheetName) {
    ExtGridSheets::LoadFromXLS(*data_, fileName, sheetName);
}

bool TExtStringGrid::IsCellInSelection(int col, int row) const {
    return Selection().contains(col, row);
}

QString TExtStringGrid::SelectionToText() {
    return GridClipboardText::CellsToText(*data_, Selection(), GridClipboardText::CopyFor::Drag);
}

void TExtStringGrid::copySelection(bool cut) {
    const QRect selection = Selection();
    copyOrigin_ = selection.topLeft();
    auto* mime = new QMimeData;
    mime->setText(
        GridClipboardText::CellsToText(*data_, selection, GridClipboardText::CopyFor::Clipboard));
    const int topLeft = data_->DataColumnIndex(selection.left());
    if (data_->Navigation.AllowRTFClipboard && topLeft >= 0 &&
        !data_->IsPassword(topLeft, selection.top())) {
        const QString cell = data_->Cells(topLeft, selection.top());
        if (HoldsRtf(cell))
            mime->setData(kRtfMime, cell.toLatin1());
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    lastWasCopy_ = !cut;
    if (!cut)
        return;
    data_->BeginUpdate();
    for (int row = selection.top(); row <= selection.bottom(); ++row)
        for (int col = selection.left(); col <= selection.right(); ++col) {
            const int realCol = data_->DataColumnIndex(col);
            if (realCol >= 0 && !isFixedZone(col, row) && data_->IsEditable(realCol, row))
                data_->SetCells(realCol, row, QString());
        }
    data_->EndUpdate();
}

void TExtStringGrid::CopySelectionToClipboard() {
    copySelection(false);
}

void TExtStringGrid::CutSelectionToClipboard() {
    copySelection(true);
}

int TExtStringGrid::PasteText(int col, int row, const QString& text) {
    const GridClipboardText::PasteResult result =
        GridClipboardText::PasteText(*data_, col, row, text);
    if (result.refused)
        return 0;
    PasteNotify(copyOrigin_, result.pasted, lastWasCopy_);
    return result.fields;
}

void TExtStringGrid::PasteNotify(QPoint, const QRect&, bool) {}

bool TExtStringGrid::PasteSelectionFromClipboard() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    const QRect selection = Selection();
    int fields = 0;
    if (data_->Navigation.AllowRTFClipboard && mime->hasFormat(kRtfMime)) {
        const int realCol = data_->DataColumnIndex(selection.left());
        if (!data_->Editing() || realCol < 0 || isFixedZone(selection.left(), selection.top()) ||
            !data_->IsEditable(realCol, selection.top()))
            return false;
        // RTF is 7-bit text; its bytes are the cell's characters.
        data_->SetCells(realCol, selection.top(), QString::fromLatin1(mime->data(kRtfMime)));
    } else if (mime->hasText()) {
        fields = PasteText(selection.left(), selection.top(), mime->text());
        if (fields == 0)
            return false;
    } else {
        return false;
    }
    if (data_->Navigation.AllowSmartClipboard)
        GridClipboardText::SmartFill(*data_, selection, fields);
    return true;
}

void TExtStringGrid::DropText(const QPoint& globalPoint, const QString& text) {
    const QPoint cell = CellFromPoint(viewport()->mapFromGlobal(globalPoint));
    if (cell.x() < 0)
        return;
    bool allow = true;
    if (OnOleDrop)
        OnOleDrop(data_->DataColumnIndex(cell.x()), cell.y(), text, allow);
    if (allow)
        PasteText(cell.x(), cell.y(), text);
}

void TExtStringGrid::DropRTF(const QPoint& globalPoint, const QString& rtf) {
    const QPoint cell = CellFromPoint(viewport()->mapFromGlobal(globalPoint));
    if (cell.x() < 0)
        return;
    const int realCol = data_->DataColumnIndex(cell.x());
    bool allow = true;
    if (OnOleDrop)
        OnOleDrop(realCol, cell.y(), rtf, allow);
    if (allow && data_->Editing() && !isFixedZone(cell.x(), cell.y()) &&
        data_->IsEditable(realCol, cell.y()))
        data_->SetCells(realCol, cell.y(), rtf);
}

void TExtStringGrid::DropFiles(const QPoint&, const QStringList& files) {
    if (files.size() != 1)
        return;
    const QString& file = files.first();
    const QString suffix = QFileInfo(file).suffix().toLower();
    const bool csv = suffix == u"csv";
    const bool workbook = suffix == u"xls" || suffix == u"xlsx";
    if (!csv && !workbook)
        return;
    bool allow = true;
    if (OnOleDrop)
        OnOleDrop(-1, -1, file, allow);
    if (!allow)
        return;
    if (csv)
        ExtGridCsv::LoadFromCSV(*data_, file);
    else
        LoadFromXLS(file);
}

void TExtStringGrid::DropMimeData(const QPoint& globalPoint, const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    // File managers offer the names of dropped files as text too: such a drop is a file drop.
    if (data_->OleDropRTF && data.hasFormat(kRtfMime))
        DropRTF(globalPoint, QString::fromLatin1(data.data(kRtfMime)));
    else if (files.isEmpty() && data.hasFormat(QStringLiteral("text/plain")))
        DropText(globalPoint, data.text());
    if (!files.isEmpty())
        DropFiles(globalPoint, files);
}
