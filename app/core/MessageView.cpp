/*
 * Reads the reason grid and the saved-parts grid of MainState for one message, and turns a saved
 * part's relative path into a file inside that message's own folder. JudgeAttachment chains these
 * steps in order: a matching virus reason row or a path that cannot be resolved blocks the part,
 * then comes the program check, then the macro extension list. ViewOfPart and ReadPartBytes then
 * let the viewer show the part.
 */
#include "MessageView.h"

#include "MailText.h"
#include "Reasons.h"
#include "RunnableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void FillReasonRows(const MainState& state, int index, ExtGridData& grid) {
    // The grid keeps its title row and one empty row. Each matching reason fills the empty last
    // row and then adds a new one, so two reasons leave four rows: the title, two reasons and an
    // empty row.
    grid.ClearNonFixedCells();
    grid.SetRowCount(2);
    const ExtGridData& reasons = state.AdvMotivos;
    // Row 0 of the reason grid is skipped as its title row, and a row whose message column is not
    // a number is skipped too.
    for (int k = 1; k < reasons.RowCount(); ++k) {
        bool ok = false;
        const int of = reasons.Cells(ReasonRow::MessageIndex, k).trimmed().toInt(&ok);
        if (!ok || of != index)
            continue;
        const int row = grid.RowCount() - 1;
        bool imageOk = false;
        const int image = reasons.Cells(ReasonRow::Image, k).trimmed().toInt(&imageOk);
        // An image number that is missing, unreadable or zero leaves the cell without an image.
        if (imageOk && image > 0)
            grid.SetCellImage(0, row, image, 0, 0);
        grid.SetCells(1, row, reasons.Cells(ReasonRow::Filter, k));
        grid.SetCells(2, row, reasons.Cells(ReasonRow::Text, k));
        grid.SetRowCount(row + 2);
    }
}

QStringList SavedParts(const MainState& state, int index) {
    QStringList parts;
    const ExtGridData& grid = state.AdvAnexos;
    // There is one row per message and one saved part per non-empty cell across its real columns;
    // empty cells are skipped.
    if (index < 0 || index >= grid.RowCount())
        return parts;
    for (int c = 0; c < grid.RealColCount(); ++c) {
        const QString cell = grid.Cells(c, index);
        if (!cell.isEmpty())
            parts.append(cell);
    }
    return parts;
}

QString SavedPartFile(const QString& attachsDir, int index, const QString& relativePath) {
    const QString prefix = QString::number(index) + u'/';
    if (!relativePath.startsWith(prefix))
        return {};
    const QString name = relativePath.mid(prefix.size());
    // Only a single path component is accepted. For index 3, "3/a.pdf" gives "a.pdf", while
    // "3/sub/a.pdf", "3/.." and "31/a.pdf" are refused.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u".." ||
        name == u".")
        return {};
    // Canonical paths resolve links and come back empty for anything that does not exist, so a
    // missing message folder refuses every part.
    const QString folder =
        QFileInfo(QDir(attachsDir).filePath(QString::number(index))).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    const QFileInfo file(QDir(folder).filePath(name));
    const QString real = file.canonicalFilePath();
    // The resolved file must be a regular file whose parent is exactly the message folder, so a
    // link inside that folder pointing elsewhere is refused.
    if (real.isEmpty() || !QFileInfo(real).isFile() || QFileInfo(real).path() != folder)
        return {};
    return real;
}

bool IsExecutableExtension(const QString& e) {
    return IsRunnableExtension(e);
}

bool IsMacroExtension(const QString& e) {
    return e == u".DOC" || e == u".XLS" || e == u".DOCM" || e == u".XLSM";
}

namespace {

QString UpperExtension(const QString& name) {
    // The extension runs from the last dot, the dot included: "a.tar.gz" gives ".GZ", and a name
    // without a dot gives an empty string.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool BlockedByVirusRule(const MainState& state, int index, const QString& name) {
    const ExtGridData& reasons = state.AdvMotivos;
    for (int k = 1; k < reasons.RowCount(); ++k) {
        bool ok = false;
        // Only this message's reason rows of the virus-attachment kind are matched, against the
        // rule text in their first argument column.
        if (reasons.Cells(ReasonRow::MessageIndex, k).trimmed().toInt(&ok) != index || !ok)
            continue;
        bool kindOk = false;
        const int kind = reasons.Cells(ReasonRow::Kind, k).trimmed().toInt(&kindOk);
        if (kindOk && kind == int(ReasonKind::VirusAttachment) &&
            IsVirusFileName(reasons.Cells(ReasonRow::FirstArg, k), name))
            return true;
    }
    return false;
}

} // namespace

AttachmentVerdict JudgeAttachment(const MainState& state, const QString& attachsDir, int index,
                                  const QString& relativePath) {
    const QString name = relativePath.section(u'/', -1);
    const QString file = SavedPartFile(attachsDir, index, relativePath);
    // A virus match blocks the part by its name alone, even when the file can no longer be
    // resolved. A file that cannot be resolved is blocked as well.
    if (BlockedByVirusRule(state, index, name) || file.isEmpty())
        return AttachmentVerdict::Blocked;
    // The program check comes first, so a file taken as a program is Executable even when it has a
    // macro document's extension.
    if (RunsAsProgram(name, file))
        return AttachmentVerdict::Executable;
    const QString e = UpperExtension(NameAsOpened(name));
    if (IsMacroExtension(e))
        return AttachmentVerdict::MacroDocument;
    return AttachmentVerdict::Open;
}

PartView ViewOfPart(const QString& fileName) {
    const QString e = UpperExtension(fileName);
    if (e == u".HTML" || e == u".HTM")
        return PartView::Html;
    if (e == u".PNG" || e == u".JPG" || e == u".JPEG" || e == u".GIF" || e == u".BMP")
        return PartView::Image;
    if (e == u".TXT")
        return PartView::Text;
    // Any other extension, or none at all, falls back to showing the body text.
    return PartView::BodyText;
}

QByteArray ReadPartBytes(const QString& file, qint64 limit) {
    QFile f(file);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(limit);
}
