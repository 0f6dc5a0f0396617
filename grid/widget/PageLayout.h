// Where a printed block of cells goes on paper, worked out once for both passes of a print:
// the line heights of the fonts, the column widths (fixed, from the screen, or the widest
// printed cell), the scale that fits them to the page, the stripes of columns across pages and
// the room of the header and footer. All lengths are in tenths of a millimetre.
#pragma once

#include <QRect>
#include <QSizeF>
#include <vector>

class ExtGridData;
class ImageList;
class PrintCanvas;
struct GridPrintEvents;

struct PageLayout {
    // The columns printed side by side on one page.
    struct Stripe {
        std::vector<int> columns; // displayed columns, the repeated fixed ones first
        std::vector<int> x;       // the left edge of each
        int right = 0;            // the right edge of the last
    };

    // The block measured: displayed columns and rows, inclusive.
    static PageLayout measure(ExtGridData& grid, const ImageList* images,
                              const GridPrintEvents& events, QSizeF pageSize, const QRect& cells,
                              PrintCanvas& canvas);

    int columnWidth(int col) const { return widths[size_t(col - cells.left())]; }

    QRect cells;
    int width = 0; // of the printable area
    int height = 0;
    int gap = 0;        // between columns
    double scale = 1.0; // of the cells' fonts
    int headerLine = 0; // line heights of the header, footer and cell fonts
    int footerLine = 0;
    int rowMargin = 0;       // above and below the text of a row
    int charWidth = 0;       // of the cell font; the inset of left- and right-aligned text
    int headerBlock = 0;     // the room of the header texts above the first row
    int footerBlock = 0;     // and of the footer texts below the last
    std::vector<int> widths; // by displayed column - cells.left()
    std::vector<Stripe> stripes;
};
