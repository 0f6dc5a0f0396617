// One cell on paper, in print units: the width its content needs, its height, and its drawing
// (background, check box or image, text, the borders the print border handler asks for). The
// cell is read and every choice about it made by the painter the screen uses (CellPainter.h);
// only its colours (GetCellPrintColor), its font size and the look of its check box are
// paper's own.
#pragma once

#include "Canvas.h"
#include "ExtGridData.h"

class ImageList;
class PrintCanvas;

class PrintedCell {
public:
    PrintedCell(ExtGridData& grid, const ImageList* images, PrintCanvas& canvas);

    // The width of the cell's widest line, or of its marked-up text, in the print font at its
    // natural size, with its graphic when graphics are printed.
    int contentWidth(int realCol, int row);
    // The height of the cell's text with the fonts scaled by scale, in a column of the given
    // width.
    int contentHeight(int realCol, int row, double scale, int columnWidth);
    // Draws the cell into rect with the fonts scaled by scale. Text keeps inset from the sides
    // of the cell (vInset from its top and bottom); marked-up and wrapped text starts vInset
    // below its top.
    void draw(int realCol, int row, const TRect& rect, double scale, int inset, int vInset);

private:
    void drawGraphic(const TCellGraphic& graphic, int realCol, int row, const TRect& rect);
    void drawBorders(int realCol, int row, const TRect& rect);

    ExtGridData& m_grid;
    const ImageList* m_images;
    PrintCanvas& m_canvas;
};
