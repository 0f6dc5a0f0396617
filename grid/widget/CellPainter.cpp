/*
 * Decides what a cell shows and draws its text. ReadCellContent picks the shown text (formula
 * result, masked password, plain text of rich text, link), CellAlignment its alignment and
 * ChooseTextRoute whether it goes as HTML, wrapped or line by line. DrawCellText places a line or
 * a block of lines in a CellTextFrame through AlignedBlockTop and AlignedLineX, and hands each
 * line to DrawLine, which on a clipped device measures only the part that can show. The other
 * helpers give graphic widths, check-box state, line spacing and borders.
 */
#include "CellPainter.h"

#include "CellLayout.h"
#include "ExtUtil.h"
#include "FitText.h"
#include "ImageList.h"
#include "RtfReader.h"

namespace {

// Centred text longer than this is not measured whole when it overflows its cell.
constexpr qsizetype kMeasureWholeLimit = 4096;

// Draws one line with its top at y and returns the width drawn. On a clipped device, of a line
// far wider than the frame only the part that can show is measured and drawn: its beginning,
// or its end when right-aligned. A line that fits is measured once.
int DrawLine(TCanvas& canvas, const QString& line, const CellTextFrame& frame, int y,
             TAlignment alignment, bool clipped) {
    if (!clipped) {
        const int width = canvas.textWidth(line);
        canvas.textOut(AlignedLineX(alignment, frame, width), y, line);
        return width;
    }
    const int left = frame.box.left + frame.inset;
    const int right = frame.box.right - frame.inset;
    // A few pixels of slack: the cell's margins show text too.
    const int room = right - left + 8;
    int measured = -1; // the width of the part measured on the way, when known
    // A negative result is taken as the whole line fitting in room.
    const qsizetype overflow = alignment == taRightJustify
                                   ? OverflowSuffixLength(canvas, line, room, &measured)
                                   : OverflowPrefixLength(canvas, line, room, &measured);
    // Centring needs the full width, so centred lines up to 4096 characters are drawn whole even
    // when they overflow; longer ones are cut like left-aligned text.
    if (overflow < 0 || (alignment == taCenter && line.size() <= kMeasureWholeLimit)) {
        const int width = overflow < 0 && measured >= 0 ? measured : canvas.textWidth(line);
        canvas.textOut(AlignedLineX(alignment, frame, width), y, line);
        return width;
    }
    if (alignment == taRightJustify) {
        const QString tail = line.right(overflow);
        const int width = measured >= 0 ? measured : canvas.textWidth(tail);
        // The tail is placed so that it ends at the right inset, showing the line's end.
        canvas.textOut(right - width, y, tail);
        return width;
    }
    const QString head = line.left(overflow);
    canvas.textOut(left, y, head);
    return measured >= 0 ? measured : canvas.textWidth(head);
}

} // namespace

CellContent ReadCellContent(ExtGridData& grid, int realCol, int row, PasswordView passwords) {
    CellContent content;
    // A negative column gives empty content.
    if (realCol < 0)
        return content;
    content.stored = grid.Cells(realCol, row);
    const int kind = ExtUtil::DetectTextKind(content.stored, grid.EnableHTML);
    content.text = content.stored;
    // Formula results are found before masking, so a password mask has the length of the shown
    // result, not of the formula.
    if (kind == ExtUtil::tkFormula)
        content.text = grid.GetCellDisplayText(realCol, row);
    if (grid.IsPassword(realCol, row)) {
        if (passwords == PasswordView::Blank) {
            content.text.clear();
            return content;
        }
        // One PasswordChar per UTF-16 unit of the shown text: "abc" becomes three of them.
        content.text = QString(content.text.size(), grid.PasswordChar);
    }
    // HTML returns before the rich-text and link handling, so it is never treated as a link.
    if (kind == ExtUtil::tkHtml) {
        content.html = true;
        return content;
    }
    if (kind == ExtUtil::tkRichText)
        content.text = RtfToPlainText(content.text);
    content.link = grid.URLShow && ExtUtil::IsUrl(content.text);
    if (content.link && !grid.URLFull)
        ExtUtil::StripUrlProtocol(content.text);
    return content;
}

TAlignment CellAlignment(ExtGridData& grid, int realCol, int row) {
    TAlignment alignment = taLeftJustify;
    // Stored text that reads as a number is right-aligned, and the grid's GetCellAlignment may
    // still change either choice afterwards.
    if (grid.AutoNumAlign &&
        ExtUtil::ClassifyNumberText(grid.Cells(realCol, row)) != ExtUtil::nkText)
        alignment = taRightJustify;
    grid.GetCellAlignment(realCol, row, alignment);
    return alignment;
}

CellTextRoute ChooseTextRoute(const ExtGridData& grid, const CellContent& content,
                              CellDevice device) {
    if (content.html)
        return CellTextRoute::Html;
    // On screen WordWrap alone wraps; when printing wrapping also needs NoAutoSize.
    const bool wrap =
        grid.WordWrap && (device == CellDevice::Screen || grid.PrintSettings.NoAutoSize);
    return wrap ? CellTextRoute::Wrapped : CellTextRoute::Lines;
}

// When the background is already painted the fill is skipped, but the brush still ends as clNone
// so later text and shapes are not filled.
void FillCellBackground(TCanvas& canvas, const TRect& rect, TColor brush, bool painted) {
    canvas.setBrushColor(brush);
    if (!painted)
        canvas.fillRect(rect);
    canvas.setBrushColor(clNone);
}

QStringList CellLines(const QString& text, bool multiLine) {
    if (!multiLine)
        return {text};
    QStringList lines;
    QString rest = text;
    // The do-while yields at least one line, even for empty text, and stops at 10000 lines.
    do {
        lines.append(ExtUtil::TakeFirstLine(rest, true));
    } while (!rest.isEmpty() && lines.size() < 10000);
    return lines;
}

void UseLinkFont(TCanvas& canvas, TColor linkColor) {
    CanvasFont font = canvas.font();
    font.font.setUnderline(true);
    font.color = linkColor;
    canvas.setFont(font);
}

int CellGraphicWidth(const TCellGraphic& graphic, const ImageList* images) {
    if (graphic.Kind == ctCheckBox || graphic.Kind == ctDataCheckBox)
        return kCheckBoxSize;
    if (graphic.Kind == ctImageList && images)
        return images->width();
    return 0;
}

CheckGlyph CheckGlyphOf(const ExtGridData& grid, int realCol, int row,
                        const TCellGraphic& graphic) {
    if (graphic.Kind == ctCheckBox)
        return graphic.State ? CheckGlyph::Ticked : CheckGlyph::Clear;
    if (graphic.Kind == ctDataCheckBox)
        return grid.Cells(realCol, row) == grid.CheckTrue() ? CheckGlyph::Ticked
                                                            : CheckGlyph::Clear;
    return CheckGlyph::None;
}

int CellLineStep(int lineHeight, int lineCount, const CellLineStyle& style) {
    if (lineCount <= 1)
        return lineHeight;
    const int step = lineHeight + style.lineGap;
    // Spread lines add an eighth of a step: line height 16 with gap 2 gives 18 + 2 = 20.
    return style.spreadLines ? step + step / 8 : step;
}

int AlignedLineX(TAlignment alignment, const CellTextFrame& frame, int width) {
    if (alignment == taRightJustify)
        return frame.box.right - frame.inset - width;
    // Centring uses the whole box and ignores the inset.
    if (alignment == taCenter)
        return frame.box.left + (frame.box.width() - width) / 2;
    return frame.box.left + frame.inset;
}

int AlignedBlockTop(TVAlignment alignment, const CellTextFrame& frame, int blockHeight) {
    if (alignment == vtaCenter)
        return frame.box.top + (frame.box.height() - blockHeight) / 2;
    if (alignment == vtaBottom)
        return frame.box.bottom - frame.vInset - blockHeight;
    return frame.box.top + frame.vInset;
}

// Returns the drawn width only for a single line; a block of lines returns 0.
int DrawCellText(TCanvas& canvas, const QString& text, bool multiLine, const CellTextFrame& frame,
                 TAlignment alignment, TVAlignment vAlignment, const CellLineStyle& style,
                 std::optional<int> fitWidth) {
    const int lineHeight = canvas.textHeight(QStringLiteral("hg"));
    // One line, the usual case, needs no list of lines.
    const QStringList lines = multiLine ? CellLines(text, true) : QStringList();
    if (lines.size() <= 1) {
        const QString& only = lines.isEmpty() ? text : lines.front();
        const QString line = fitWidth ? FitCellText(canvas, only, *fitWidth) : only;
        const int y = AlignedBlockTop(vAlignment, frame, lineHeight);
        return DrawLine(canvas, line, frame, y, alignment, style.clipped);
    }
    const int count = int(lines.size());
    const int step = CellLineStep(lineHeight, count, style);
    // With alignBlock the whole block is placed by the vertical alignment; otherwise it starts at
    // the top inset.
    int y = style.alignBlock ? AlignedBlockTop(vAlignment, frame, step * count)
                             : frame.box.top + frame.vInset;
    for (const QString& line : lines) {
        // On a clipped device drawing stops at the first line starting at or below the frame's
        // bottom.
        if (style.clipped && y >= frame.box.bottom)
            break;
        DrawLine(canvas, line, frame, y, alignment, style.clipped);
        y += step;
    }
    return 0;
}

void DrawCellBorders(TCanvas& canvas, const TRect& rect, TCellBorders sides, bool edgesOutside) {
    // With edgesOutside the right and bottom lines sit one pixel inside the rectangle's right and
    // bottom coordinates.
    const int in = edgesOutside ? 1 : 0;
    if (sides & cbLeft)
        canvas.line(rect.left, rect.top, rect.left, rect.bottom);
    if (sides & cbRight)
        canvas.line(rect.right - in, rect.top, rect.right - in, rect.bottom);
    if (sides & cbTop)
        canvas.line(rect.left, rect.top, rect.right, rect.top);
    if (sides & cbBottom)
        canvas.line(rect.left, rect.bottom - in, rect.right, rect.bottom - in);
}
