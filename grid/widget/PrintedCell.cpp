/*
 * Measures and draws one grid cell on paper. It reads the content through the helpers the screen
 * uses, and the colours and borders through the grid's print handlers. PageLayout uses
 * contentWidth at natural size, the paginator uses contentHeight scaled within a column's width,
 * and the printing pass uses draw. Each method sets the canvas font it needs, so they can be
 * called in any order. Drawing graphics and borders restores the pen's colour and width but leaves
 * its style at PrintSettings.BorderStyle.
 */
#include "PrintedCell.h"

#include "CellPainter.h"
#include "ImageList.h"
#include "MiniHtml.h"
#include "PrintCanvas.h"

#include <algorithm>

namespace {

// The cell's print font, sized for paper, and its print colours.
struct PrintLook {
    CanvasFont font;
    TColor brush = clNone;
};

PrintLook ReadPrintLook(ExtGridData& grid, int realCol, int row, double scale) {
    PrintLook look;
    QFont font = grid.PrintSettings.Font;
    TColor fontColor = clBlack;
    // The cell starts from the print font in black with no background; the handler may change the
    // brush, font and font colour by reference, and only then is the font sized by scale.
    grid.GetCellPrintColor(realCol, row, 0, look.brush, font, fontColor);
    look.font.font = PrintFont(font, scale);
    look.font.color = fontColor;
    return look;
}

int GraphicWidthOnPaper(const TCellGraphic* graphic, const ImageList* images) {
    // No graphic takes no room. Example: a graphic 16 screen pixels wide takes int(16 * 254 / 96)
    // = 42 units.
    return graphic ? int(CellGraphicWidth(*graphic, images) * kUnitsPerScreenPixel) : 0;
}

// Paper sets the lines of a multi-line cell apart by the row spacing and an eighth more, aligns
// them as a block and draws every line whole: nothing clips a printed cell.
CellLineStyle PaperLines(const TPrintsettings& ps) {
    return {ps.RowSpacing, true, true, false};
}

// The mini-HTML engine's parameters for paper.
HtmlDrawParams PaperHtmlParams(const TRect& rect, const ImageList* images) {
    HtmlDrawParams params;
    params.rect = rect;
    params.print = true;
    params.images = images;
    // Images in marked-up text are scaled from screen pixels by the same factor as cell graphics.
    params.resolutionFactor = kUnitsPerScreenPixel;
    return params;
}

} // namespace

PrintedCell::PrintedCell(ExtGridData& grid, const ImageList* images, PrintCanvas& canvas)
    : m_grid(grid), m_images(images), m_canvas(canvas) {}

int PrintedCell::contentWidth(int realCol, int row) {
    const PrintLook look = ReadPrintLook(m_grid, realCol, row, 1.0);
    const CellContent content = ReadCellContent(m_grid, realCol, row, PasswordView::Blank);
    m_canvas.setFont(look.font);
    int width = 0;
    if (content.html) {
        // Only the measured width in result.xSize is used, not the box passed in.
        HtmlDrawParams params = PaperHtmlParams({0, 0, 1000, 1000}, m_images);
        params.measureOnly = true;
        HtmlDrawResult result;
        DrawHTMLText(m_canvas, content.text, params, result);
        width = result.xSize;
    } else {
        // Plain text is as wide as its widest line in the cell's font.
        for (const QString& line : CellLines(content.text, m_grid.Multilinecells))
            width = std::max(width, m_canvas.textWidth(line));
    }
    if (m_grid.PrintSettings.PrintGraphics)
        width += GraphicWidthOnPaper(m_grid.GetCellGraphic(realCol, row), m_images);
    return width;
}

int PrintedCell::contentHeight(int realCol, int row, double scale, int columnWidth) {
    const PrintLook look = ReadPrintLook(m_grid, realCol, row, scale);
    const CellContent content = ReadCellContent(m_grid, realCol, row, PasswordView::Blank);
    m_canvas.setFont(look.font);
    // Measured with the scaled font, so heights follow the fit factor.
    const int lineHeight = m_canvas.textHeight(QStringLiteral("gh"));
    const CellTextRoute route = ChooseTextRoute(m_grid, content, CellDevice::Paper);
    if (route != CellTextRoute::Lines) {
        HtmlDrawParams params =
            PaperHtmlParams({0, 0, std::max(columnWidth, 1), 1 << 24}, m_images);
        params.measureOnly = true;
        params.literal = route == CellTextRoute::Wrapped;
        HtmlDrawResult result;
        DrawHTMLText(m_canvas, content.text, params, result);
        // Marked-up or wrapped text is at least one line high, even when empty.
        return std::max(lineHeight, result.ySize);
    }
    const int lines = int(CellLines(content.text, m_grid.Multilinecells).size());
    // Only multi-line text uses the paper line step; a single line takes lineHeight.
    if (lines > 1)
        return lines * CellLineStep(lineHeight, lines, PaperLines(m_grid.PrintSettings));
    return lineHeight;
}

void PrintedCell::draw(int realCol, int row, const TRect& rect, double scale, int inset,
                       int vInset) {
    const TPrintsettings& ps = m_grid.PrintSettings;
    const PrintLook look = ReadPrintLook(m_grid, realCol, row, scale);
    const CellContent content = ReadCellContent(m_grid, realCol, row, PasswordView::Blank);
    // The background goes first so the graphic, text and borders draw over it.
    FillCellBackground(m_canvas, rect, look.brush, false);
    int textLeft = rect.left;
    const TCellGraphic* graphic = ps.PrintGraphics ? m_grid.GetCellGraphic(realCol, row) : nullptr;
    if (graphic) {
        drawGraphic(*graphic, realCol, row, rect);
        if (graphic->Kind != ctDataCheckBox)
            textLeft += GraphicWidthOnPaper(graphic, m_images);
    }
    // A data check box cell shows only the box.
    if (!(graphic && graphic->Kind == ctDataCheckBox) && !content.text.isEmpty()) {
        m_canvas.setFont(look.font);
        if (content.link)
            UseLinkFont(m_canvas, m_grid.URLColor);
        const TAlignment alignment = CellAlignment(m_grid, realCol, row);
        const CellTextRoute route = ChooseTextRoute(m_grid, content, CellDevice::Paper);
        if (route != CellTextRoute::Lines) {
            // Marked-up and wrapped text starts two screen pixels right of textLeft and vInset
            // below the top; inset is used only for plain lines.
            HtmlDrawParams params = PaperHtmlParams({textLeft + int(2 * kUnitsPerScreenPixel),
                                                     rect.top + vInset, rect.right, rect.bottom},
                                                    m_images);
            params.literal = route == CellTextRoute::Wrapped;
            params.alignment = alignment;
            params.linkColor = m_grid.URLColor;
            HtmlDrawResult result;
            DrawHTMLText(m_canvas, content.text, params, result);
        } else {
            const CellTextFrame frame{{textLeft, rect.top, rect.right, rect.bottom}, inset, vInset};
            DrawCellText(m_canvas, content.text, m_grid.Multilinecells, frame, alignment,
                         m_grid.VAlignment(), PaperLines(ps));
        }
    }
    // Borders are drawn last, over the content.
    drawBorders(realCol, row, rect);
}

// An image at its screen size, or a check box drawn with lines: a square with a tick when
// ticked. Both are centred in the cell's height at its left.
void PrintedCell::drawGraphic(const TCellGraphic& graphic, int realCol, int row,
                              const TRect& rect) {
    const int width = GraphicWidthOnPaper(&graphic, m_images);
    if (graphic.Kind == ctImageList && m_images) {
        const QImage image = m_images->image(graphic.ImageIndex);
        const int height = int(m_images->height() * kUnitsPerScreenPixel);
        // The image is centred in the cell's height; a negative difference puts it above the top.
        const int top = rect.top + (rect.height() - height) / 2;
        m_canvas.stretchImage({rect.left, top, rect.left + width, top + height}, image);
        return;
    }
    const CheckGlyph glyph = CheckGlyphOf(m_grid, realCol, row, graphic);
    // A cell whose glyph is None draws nothing.
    if (glyph == CheckGlyph::None)
        return;
    const int x = rect.left + 4;
    const int y = rect.top + (rect.height() - width) / 2 + 4;
    // The box is inset 4 units on each side of a square as wide as the graphic. Example: a width
    // of 42 gives a side of 34.
    const int s = width - 8;
    // Pen colour and width are saved and restored; the style is reset to the print border style,
    // not to what it was.
    const TColor savedPen = m_canvas.penColor();
    const int savedWidth = m_canvas.penWidth();
    m_canvas.setPenColor(clBlack);
    m_canvas.setPenWidth(3);
    m_canvas.setPenStyle(Qt::SolidLine);
    QPolygon box;
    box << QPoint(x, y) << QPoint(x + s, y) << QPoint(x + s, y + s) << QPoint(x, y + s);
    m_canvas.polygon(box);
    if (glyph == CheckGlyph::Ticked) {
        // The tick is two lines through points at fifths of the box's side.
        m_canvas.line(x + s / 5, y + s / 2, x + s * 2 / 5, y + s * 4 / 5);
        m_canvas.line(x + s * 2 / 5, y + s * 4 / 5, x + s * 4 / 5, y + s / 5);
    }
    m_canvas.setPenColor(savedPen);
    m_canvas.setPenWidth(savedWidth);
    m_canvas.setPenStyle(QtPenStyle(m_grid.PrintSettings.BorderStyle));
}

void PrintedCell::drawBorders(int realCol, int row, const TRect& rect) {
    GridPen pen;
    TCellBorders sides = 0;
    // A negative column calls no handler, so sides stay 0 and no border is drawn.
    if (realCol >= 0)
        m_grid.GetCellPrintBorder(realCol, row, pen, sides);
    if (!sides)
        return;
    const TColor savedPen = m_canvas.penColor();
    const int savedWidth = m_canvas.penWidth();
    m_canvas.setPenColor(pen.Color);
    // The border width goes from screen pixels to units and is at least 1. Example: width 1 gives
    // int(2.6458) = 2.
    m_canvas.setPenWidth(std::max(1, int(pen.Width * kUnitsPerScreenPixel)));
    m_canvas.setPenStyle(QtPenStyle(pen.Style));
    DrawCellBorders(m_canvas, rect, sides, false);
    m_canvas.setPenColor(savedPen);
    m_canvas.setPenWidth(savedWidth);
    m_canvas.setPenStyle(QtPenStyle(m_grid.PrintSettings.BorderStyle));
}
