// Lays a grid out on printer pages and draws it: column widths measured from the cells (or
// fixed, or taken from the screen), scaled to the page width as FitToPage says, columns spread
// over stripes of pages when they do not fit across, rows over pages with the fixed rows and
// columns repeated when asked, header and footer texts (title, date, time, page number), grid
// lines and cell borders. Cells are read and their text drawn by the painter the screen uses
// (CellPainter.h), marked-up cells and wrapped text through DrawHTMLText.
//
// Every length is in tenths of a millimetre, the unit of PrintSettings; the painter's one
// scale transform maps it onto the printer's resolution, and fonts are sized in that unit, so
// measuring (without a device) and drawing use the same metrics. The same page geometry serves
// the pass that counts the pages and the pass that prints them.
#pragma once

#include "ExtGridData.h"

#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class ImageList;

struct GridPrintEvents {
    std::function<void(int pages, int& fromPage, int& toPage)> start;
    std::function<void(QPainter& painter, int page, int width, int height)> page;
    std::function<void(int row, bool& newPage)> newPage;
    std::function<void(int col, int& width)> columnWidth;
    std::function<void(int row, int& height)> rowHeight;
    std::function<void(double& scale, bool& allow)> fitToPage;
};

// The largest number of lines among the cells of a row when the grid has Multilinecells,
// else 1; an in-place editor sizes itself by it.
int MaxRowLineCount(const ExtGridData& grid, int row);

class GridPrinter {
public:
    // pageSize: the printable area in tenths of a millimetre.
    GridPrinter(ExtGridData& grid, const ImageList* images, const GridPrintEvents& events,
                QSizeF pageSize);
    ~GridPrinter();
    GridPrinter(const GridPrinter&) = delete;
    GridPrinter& operator=(const GridPrinter&) = delete;

    // The pages a print of the cells (displayed columns and rows, inclusive) takes; 0 for an
    // empty block.
    int countPages(const QRect& cells);
    // The pages to output: fires OnPrintStart with the page count. False when nothing is to be
    // printed: the handler set a page 0 (or below) or an empty range, or the range starts
    // past the job; a range that ends past the job ends with it.
    bool choosePages(const QRect& cells, int& fromPage, int& toPage, int& totalPages);
    // Prints pages fromPage to toPage of the cells on the device through the painter (already
    // begun on it). Returns the number of pages output. Raises EExtGridError when the device
    // refuses a new page.
    int print(QPainter& painter, QPagedPaintDevice& device, const QRect& cells, int fromPage,
              int toPage, int totalPages);

    // Where an element of the header or footer goes into a position's text: in front at a
    // left position, behind elsewhere (exposed for the tests of the texts).
    static void AddElement(QString& text, const QString& element, bool left);
    // A date format of the settings ("dd/mm/yyyy", "nn" minutes) as a Qt format.
    static QString QtDateFormat(const QString& format);

private:
    struct Layout;
    int run(QPainter* painter, QPagedPaintDevice* device, const QRect& cells, int fromPage,
            int toPage, int totalPages);

    ExtGridData& m_grid;
    const ImageList* m_images;
    GridPrintEvents m_events;
    QSizeF m_pageSize;
    std::unique_ptr<Layout> m_layout;
};
