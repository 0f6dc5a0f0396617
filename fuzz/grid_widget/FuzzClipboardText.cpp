// Text pasted from the clipboard or dropped from another program (UTF-8 after the first byte,
// whose low bit is QuoteMultilineClipboard): splitting and pasting never crash and write every
// field of an editable grid, and cells copied with quoting come back as they were, their line
// breaks as CR LF.
#include "ExtGridData.h"
#include "FuzzCheck.h"
#include "GridClipboardText.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

QString WithCrLfBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

// The fields as cells of a block, copied and split again.
void CheckRoundTrip(const QList<QStringList>& rows) {
    constexpr int MaxSide = 24;
    const int height = std::min<int>(MaxSide, int(rows.size()));
    int width = 1;
    for (int r = 0; r < height; ++r)
        width = std::min(MaxSide, std::max(width, int(rows[r].size())));
    ExtGridData grid;
    grid.QuoteMultilineClipboard = true;
    grid.Multilinecells = true;
    grid.Navigation.CopyHTMLTagsToClipboard = true;
    grid.SetColCount(width);
    grid.SetRowCount(height);
    QList<QStringList> expected;
    for (int r = 0; r < height; ++r) {
        QStringList line;
        for (int c = 0; c < width; ++c) {
            const QString cell = c < rows[r].size() ? rows[r][c] : QString();
            if (cell.contains(u"{\\"))
                return; // an RTF cell is copied as its plain text
            grid.SetCells(c, r, cell);
            line.append(WithCrLfBreaks(cell));
        }
        expected.append(line);
    }
    const QString copied = GridClipboardText::CellsToText(grid, QRect(0, 0, width, height),
                                                          GridClipboardText::CopyFor::Clipboard);
    Fuzz::Check(GridClipboardText::SplitPastedText(copied, true) == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 16 * 1024)
        return 0;
    const bool quote = data[0] & 1;
    const QString text = QString::fromUtf8(
        QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));

    const QList<QStringList> rows = GridClipboardText::SplitPastedText(text, quote);
    Fuzz::Check(!rows.isEmpty());
    qsizetype fields = 0;
    qsizetype characters = 0;
    for (const QStringList& row : rows) {
        Fuzz::Check(!row.isEmpty());
        fields += row.size();
        for (const QString& field : row)
            characters += field.size();
    }
    Fuzz::Check(characters <= 2 * text.size()); // LF grows to CR LF, nothing more

    ExtGridData grid;
    grid.SetEditing(true);
    grid.QuoteMultilineClipboard = quote;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    const GridClipboardText::PasteResult pasted = GridClipboardText::PasteText(grid, 1, 1, text);
    Fuzz::Check(!pasted.refused && pasted.fields == fields && pasted.written == fields);
    Fuzz::Check(grid.RowCount() >= 1 + int(rows.size()));

    CheckRoundTrip(rows);
    return 0;
}
