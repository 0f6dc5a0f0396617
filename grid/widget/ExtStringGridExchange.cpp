// The grid's exchange with the world outside it: HTML and workbook files, the clipboard, and
// text, RTF and files dropped from other programs.
#include "ExtGridCsv.h"
#include "ExtGridHtml.h"
#include "ExtGridSheetReader.h"
#include "ExtGridXlsx.h"
#include "ExtStringGrid.h"
#include "GridClipboardText.h"
#include "GridDragDrop.h"
#include "RtfReader.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// MIME type under which a cell's RTF markup goes onto the clipboard next to the plain text.
const QString kRtfMime = QStringLiteral("text/rtf");

// Any text that contains an opening brace followed by a backslash counts as RTF, including plain
// text that happens to hold those two characters.
bool HoldsRtf(const QString& text) {
    return text.contains(QStringLiteral("{\\"));
}

// Collects the local paths of the dropped URLs; non-local URLs and empty paths are skipped.
QStringList LocalFilesOf(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    return files;
}

// File managers offer the names of the dropped files as text too; that text is no text of its
// own to paste.
bool OnlyNamesOf(const QString& text, const QStringList& files) {
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !files.contains(name) && !files.contains(QUrl(name).toLocalFile()))
            return false;
    }
    return true;
}

// Whether one cell may take the text: a text past MaxEditLength (when set) is refused, as the
// cell editor would refuse it.
bool FitsEditLength(const ExtGridData& data, const QString& text) {
    // A MaxEditLength of 0 or below means no limit.
    return data.MaxEditLength <= 0 || text.size() <= data.MaxEditLength;
}

} // namespace

void TExtStringGrid::SaveToHTML(const QString& fileName) {
    ExtGridHtml::SaveToHTML(*m_data, fileName);
}

QString TExtStringGrid::SaveToXLS(const QString& fileName, const QString& sheetName) {
    return ExtGridXlsx::SaveToXLS(*m_data, fileName, sheetName);
}

void TExtStringGrid::LoadFromXLS(const QString& fileName, const QString& sheetName) {
    ExtGridSheets::LoadFromXLS(*m_data, fileName, sheetName);
}

bool TExtStringGrid::IsCellInSelection(int col, int row) const {
    return Selection().contains(col, row);
}

QString TExtStringGrid::SelectionToText() {
    // Uses the Drag format of CellsToText, not the Clipboard format used by copySelection.
    return GridClipboardText::CellsToText(*m_data, Selection(), GridClipboardText::CopyFor::Drag);
}

void TExtStringGrid::copySelection(bool cut) {
    const QRect selection = Selection();
    // The top-left of the copied block is kept so that a later paste can report it to PasteNotify
    // as the origin.
    m_copyOrigin = selection.topLeft();
    auto* mime = new QMimeData;
    mime->setText(
        GridClipboardText::CellsToText(*m_data, selection, GridClipboardText::CopyFor::Clipboard));
    // RTF is offered only for the top-left cell, and only when that cell is not a password cell.
    // Its text goes onto the clipboard as Latin-1 bytes.
    const int topLeft = m_data->DataColumnIndex(selection.left());
    if (m_data->Navigation.AllowRTFClipboard && topLeft >= 0 &&
        !m_data->IsPassword(topLeft, selection.top())) {
        const QString cell = m_data->Cells(topLeft, selection.top());
        if (HoldsRtf(cell))
            mime->setData(kRtfMime, cell.toLatin1());
    }
    // QClipboard::setMimeData takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    // Tells PasteNotify whether the source cells still hold their text.
    m_lastWasCopy = !cut;
    if (!cut)
        return;
    // The clears are grouped between BeginUpdate and EndUpdate. Fixed cells, columns with no data
    // index and non-editable cells keep their text, although it was copied.
    m_data->BeginUpdate();
    for (int row = selection.top(); row <= selection.bottom(); ++row)
        for (int col = selection.left(); col <= selection.right(); ++col) {
            const int realCol = m_data->DataColumnIndex(col);
            if (realCol >= 0 && !isFixedZone(col, row) && m_data->IsEditable(realCol, row))
                m_data->SetCells(realCol, row, QString());
        }
    m_data->EndUpdate();
}

void TExtStringGrid::CopySelectionToClipboard() {
    copySelection(false);
}

void TExtStringGrid::CutSelectionToClipboard() {
    copySelection(true);
}

int TExtStringGrid::PasteText(int col, int row, const QString& text) {
    const GridClipboardText::PasteResult result = pasteAt(col, row, text);
    // Returns the number of fields the text held, or 0 when the paste was refused.
    return result.refused ? 0 : result.fields;
}

// Hook that does nothing here; pasteAt calls it after every paste that wrote a cell.
void TExtStringGrid::PasteNotify(QPoint, const QRect&, bool) {}

GridClipboardText::PasteResult TExtStringGrid::pasteAt(int col, int row, const QString& text) {
    const GridClipboardText::PasteResult result =
        GridClipboardText::PasteText(*m_data, col, row, text);
    // Reports only pastes that wrote at least one cell, with the origin of the last copy or cut
    // and whether that was a copy.
    if (result.written > 0)
        PasteNotify(m_copyOrigin, result.pasted, m_lastWasCopy);
    return result;
}

TExtStringGrid::PasteOutcome TExtStringGrid::pasteTextInto(const QRect& target,
                                                           const QString& text) {
    const GridClipboardText::PasteResult result = pasteAt(target.left(), target.top(), text);
    // SmartFill runs only when something was written and AllowSmartClipboard is set, and it is
    // given the field count of the paste.
    if (result.written > 0 && m_data->Navigation.AllowSmartClipboard)
        GridClipboardText::SmartFill(*m_data, target, result.fields);
    return {result.fields, result.written};
}

bool TExtStringGrid::putInOneCell(int col, int row, const QString& text) {
    const int realCol = m_data->DataColumnIndex(col);
    // Writes only while the grid is editing, into a normal, editable cell inside the row range.
    // The return value says whether it wrote.
    if (!m_data->Editing() || realCol < 0 || row < 0 || row >= m_data->RowCount() ||
        isFixedZone(col, row) || !m_data->IsEditable(realCol, row))
        return false;
    m_data->SetCells(realCol, row, text);
    return true;
}

TExtStringGrid::PasteOutcome TExtStringGrid::PasteSelectionFromClipboard() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return {};
    const QRect selection = Selection();
    // When RTF is allowed and the clipboard carries it, the whole markup goes into the top-left
    // selected cell and the plain text is ignored. The outcome counts 1 field, with 1 or 0
    // written.
    if (m_data->Navigation.AllowRTFClipboard) {
        // The cell keeps the markup as it came, so the markup is what must fit.
        if (const QString rtf = RtfOfMimeData(*mime); !rtf.isNull())
            return {1, FitsEditLength(*m_data, rtf) &&
                               putInOneCell(selection.left(), selection.top(), rtf)
                           ? 1
                           : 0};
    }
    if (!mime->hasText())
        return {};
    return pasteTextInto(selection, mime->text());
}

QPoint TExtStringGrid::dropCell(const QPoint& globalPoint, const QString& data) {
    // Maps the global point into the viewport. OnOleDrop can refuse the drop by clearing allow,
    // and (-1, -1) then means there is no drop.
    const QPoint cell = CellFromPoint(viewport()->mapFromGlobal(globalPoint));
    if (cell.x() < 0)
        return {-1, -1};
    bool allow = true;
    if (OnOleDrop)
        OnOleDrop(m_data->DataColumnIndex(cell.x()), cell.y(), data, allow);
    return allow ? cell : QPoint(-1, -1);
}

void TExtStringGrid::DropText(const QPoint& globalPoint, const QString& text) {
    const QPoint cell = dropCell(globalPoint, text);
    if (cell.x() < 0)
        return;
    // A drop on the top-left cell of a wider selection fills it as a paste there would.
    const QRect selection = Selection();
    // With a selection from (2,3) to (4,5), a drop on (2,3) pastes into the whole selection, while
    // a drop on (3,4) pastes into that cell alone.
    const PasteOutcome outcome =
        pasteTextInto(selection.topLeft() == cell ? selection : QRect(cell, cell), text);
    if (outcome.written < outcome.fields)
        QApplication::beep(); // cells that did not take their part of the text
}

void TExtStringGrid::DropRTF(const QPoint& globalPoint, const QString& rtf) {
    // Dropped rich text comes from anywhere: the bounded reader makes it the cell's plain text.
    QString text = RtfToPlainText(rtf);
    // Trailing CR and LF characters are removed, so "abc\r\n" becomes "abc".
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    const QPoint cell = dropCell(globalPoint, text);
    if (cell.x() < 0)
        return;
    // Text past the edit length is dropped silently, with no beep as DropText would give.
    if (FitsEditLength(*m_data, text))
        putInOneCell(cell.x(), cell.y(), text);
}

void TExtStringGrid::DropFiles(const QPoint&, const QStringList& files) {
    // Only a single file is loaded, and only a csv, xls or xlsx one. The suffix is lowercased, so
    // "DATA.CSV" counts. OnOleDrop sees the file with column and row -1.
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
    // A drop has no caller to hand an error to: a file that cannot be read only beeps.
    try {
        if (csv)
            ExtGridCsv::LoadFromCSV(*m_data, file);
        else
            LoadFromXLS(file);
    } catch (const EExtGridError&) {
        QApplication::beep();
    }
}

bool TExtStringGrid::CanDrop(const QMimeData& data) const {
    // Accepts any local file here, whatever its suffix, although DropFiles loads only csv and
    // workbook files.
    return data.hasText() || !LocalFilesOf(data).isEmpty() ||
           (m_data->OleDropRTF && !RtfOfMimeData(data).isNull());
}

void TExtStringGrid::DropMimeData(const QPoint& globalPoint, const QMimeData& data) {
    const QStringList files = LocalFilesOf(data);
    // RTF wins over text. Text is skipped when it only lists the dropped files, and the files are
    // still handled after any RTF or text drop. A csv dragged from a file manager with its path as
    // text therefore loads the file and pastes nothing.
    const QString rtf = m_data->OleDropRTF ? RtfOfMimeData(data) : QString();
    if (!rtf.isNull())
        DropRTF(globalPoint, rtf);
    else if (data.hasText() && !(!files.isEmpty() && OnlyNamesOf(data.text(), files)))
        DropText(globalPoint, data.text());
    if (!files.isEmpty())
        DropFiles(globalPoint, files);
}
