// How a cell is read from the grid, decided on, laid out and drawn, for the screen and for paper
// alike: every choice about a cell that both devices make is made here once, so the two cannot
// drift apart. The devices differ only in what they hand in: the frame the text lies in (pixels
// on the screen, tenths of a millimetre on paper), how far apart the lines of a multi-line cell
// are, and whether the device keeps drawing inside the cell (the screen clips each cell, paper
// does not). Which colours a cell takes (the selection, the screen's and paper's own colour
// handlers), background pictures and how a control looks stay with the device.
#pragma once

#include "Canvas.h"
#include "ExtGridData.h"

#include <QString>
#include <QStringList>
#include <optional>

class ImageList;

// How a password cell shows: as a row of its password characters, or not at all.
enum class PasswordView { Masked, Blank };

// The cell's text as it is drawn: a formula as its value, rich text as its plain text, a link
// without its protocol unless the grid shows links in full.
struct CellContent {
    QString stored; // the text the cell holds
    QString text;   // the text drawn
    bool html = false;
    // The drawn text is a link (judged before its protocol is taken off).
    bool link = false;
};

CellContent ReadCellContent(ExtGridData& grid, int realCol, int row, PasswordView passwords);

// The horizontal alignment of a cell: right for numbers when the grid aligns them, then as the
// alignment handler says. A number is judged on the text the cell holds, not on the text drawn
// (a link without its protocol, rich text as plain text). Check boxes and images beside the text
// follow it too.
TAlignment CellAlignment(ExtGridData& grid, int realCol, int row);

// Where a cell is drawn: the screen, or paper.
enum class CellDevice { Screen, Paper };

// How a cell's text is laid out: by the mini-HTML engine as marked-up text, by it as plain text
// wrapped at words, or line by line. Paper wraps only where the columns keep their screen widths
// (NoAutoSize): a measured column is as wide as its widest line.
enum class CellTextRoute { Html, Wrapped, Lines };
CellTextRoute ChooseTextRoute(const ExtGridData& grid, const CellContent& content,
                              CellDevice device);

// Fills a cell with its background colour, unless the device has painted its backdrop already
// (the grid's own colour, a picture), and clears the brush: the text is drawn on that fill with
// no second background behind each run.
void FillCellBackground(TCanvas& canvas, const TRect& rect, TColor brush, bool painted);

// The lines of a cell's text: the text whole unless the grid holds multi-line cells.
QStringList CellLines(const QString& text, bool multiLine);

// Draws text from now on underlined in the link colour.
void UseLinkFont(TCanvas& canvas, TColor linkColor);

// The width of a check box or an image graphic in screen pixels; 0 for other graphics.
int CellGraphicWidth(const TCellGraphic& graphic, const ImageList* images);

// The glyph of a check box: ticked or clear, by the box's own state or, for a box whose state is
// the cell's text, by that text being the grid's CheckTrue; None for any other graphic.
enum class CheckGlyph { None, Clear, Ticked };
CheckGlyph CheckGlyphOf(const ExtGridData& grid, int realCol, int row, const TCellGraphic& graphic);

// Where the lines of a cell's text go. Centred text is centred in the whole box; left- and
// right-aligned text keeps `inset` from the box's sides, top- and bottom-aligned text
// `vInset` from its top and bottom.
struct CellTextFrame {
    TRect box;
    int inset = 0;
    int vInset = 0;
};

// How a device sets the lines of a cell.
struct CellLineStyle {
    // Between the lines of a multi-line cell: the font's line height plus lineGap, and with
    // spreadLines one eighth of that again. A single line is as high as the font's line.
    int lineGap = 0;
    bool spreadLines = false;
    // The lines of a multi-line cell are aligned vertically as one block; else they start at
    // the top.
    bool alignBlock = false;
    // The device clips drawing to the cell: lines that start below the box are skipped, and of
    // a line far wider than the box only the part that can show is measured and drawn.
    bool clipped = false;
};

// The distance from the top of one line to the next for a text of lineCount lines.
int CellLineStep(int lineHeight, int lineCount, const CellLineStyle& style);
// The left end of a line of the given width.
int AlignedLineX(TAlignment alignment, const CellTextFrame& frame, int width);
// The top of a block of lines of the given height.
int AlignedBlockTop(TVAlignment alignment, const CellTextFrame& frame, int blockHeight);

// Draws a cell's plain text in the canvas's font, aligned in the frame: its lines when
// multiLine, else the text as one line. fitWidth: a single line is first shortened with "..."
// to that width. Returns the width drawn of a single line, 0 for several.
int DrawCellText(TCanvas& canvas, const QString& text, bool multiLine, const CellTextFrame& frame,
                 TAlignment alignment, TVAlignment vAlignment, const CellLineStyle& style,
                 std::optional<int> fitWidth = std::nullopt);

// Draws the sides of a cell that a border handler asks for with the canvas's pen. With
// edgesOutside the right and bottom edges of the rectangle lie outside the cell (the screen's
// cells), so those lines go one pixel in; else they lie on the edges (paper).
void DrawCellBorders(TCanvas& canvas, const TRect& rect, TCellBorders sides, bool edgesOutside);
