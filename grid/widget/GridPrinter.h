// Prints a block of a grid's cells on pages: column widths measured from the cells (or fixed,
// or taken from the screen), scaled to the page width as FitToPage says, columns spread over
// stripes of pages when they do not fit across, rows over pages with the fixed rows and columns
// repeated when asked, header and footer texts (title, date, time, page number), grid lines and
// cell borders. The work is split: PageLayout.h places the columns once for both passes,
// PagePaginator.h spreads the rows over pages, PageDrawer.h draws the pages, PageHeaderFooter.h
// their texts and PrintedCell.h each cell, through the painter the screen uses (CellPainter.h).
//
// Every length is in tenths of a millimetre, the unit of PrintSettings; the painter's one
// scale transform maps it onto the printer's resolution, and fonts are sized in that unit, so
// measuring (without a device) and drawing use the same metrics.
#pragma once

#include "ExtGridData.h"

#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class ImageList;
class PagePaginator;
class PrintCanvas;
struct PageLayout;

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

private:
    // The layout of the block clamped to the grid, made once for both passes; nullptr for an
    // empty block.
    const PageLayout* layOut(const QRect& cells, PrintCanvas& canvas);

    ExtGridData& m_grid;
    const ImageList* m_images;
    GridPrintEvents m_events;
    QSizeF m_pageSize;
    std::unique_ptr<PageLayout> m_layout;
    // Keeps the row heights it measured for the next pass.
    std::unique_ptr<PagePaginator> m_paginator;
};
