/*
 * Runs a print job in two passes over one layout. countPages paginates into a plain PageSink
 * through a canvas with no painter, and choosePages lets the start handler narrow the range of
 * pages. print then paginates again into a PageDrawer that draws only the chosen pages. layOut
 * rebuilds the layout and the paginator only when the clamped block of cells changes, so both
 * passes share the same measured columns.
 */
#include "GridPrinter.h"

#include "ExtUtil.h"
#include "PageDrawer.h"
#include "PageLayout.h"
#include "PagePaginator.h"
#include "PrintCanvas.h"

// Counts the lines of each visible column's cell in the row with CountLines(..., true) and keeps
// the largest, never less than 1.
int MaxRowLineCount(const ExtGridData& grid, int row) {
    if (!grid.Multilinecells)
        return 1;
    int lines = 1;
    for (int col = 0; col < grid.RealColCount(); ++col)
        if (grid.IsColumnVisible(col))
            lines = std::max(lines, ExtUtil::CountLines(grid.Cells(col, row), true));
    return lines;
}

GridPrinter::GridPrinter(ExtGridData& grid, const ImageList* images, const GridPrintEvents& events,
                         QSizeF pageSize)
    : m_grid(grid), m_images(images), m_events(events), m_pageSize(pageSize) {}

GridPrinter::~GridPrinter() = default;

// A canvas with no painter only measures. The PageSink draws nothing, and the page count is what
// paginate returns.
int GridPrinter::countPages(const QRect& cells) {
    PrintCanvas canvas(nullptr);
    if (!layOut(cells, canvas))
        return 0;
    PageSink counting;
    return m_paginator->paginate(canvas, counting);
}

bool GridPrinter::choosePages(const QRect& cells, int& fromPage, int& toPage, int& totalPages) {
    totalPages = countPages(cells);
    if (totalPages == 0)
        return false;
    fromPage = 1;
    toPage = totalPages;
    if (m_events.start)
        m_events.start(totalPages, fromPage, toPage);
    // A page 0 (or below) at either end, or an empty range, is a handler's way of cancelling:
    // nothing is printed. A range past the last page ends with it.
    if (fromPage < 1 || toPage < 1 || fromPage > toPage)
        return false;
    // For example, with 5 pages a handler range of 2 to 9 prints pages 2 to 5, while 7 to 9
    // becomes 7 to 5 and returns false.
    toPage = std::min(toPage, totalPages);
    return fromPage <= toPage;
}

int GridPrinter::print(QPainter& painter, QPagedPaintDevice& device, const QRect& cells,
                       int fromPage, int toPage, int totalPages) {
    PrintCanvas canvas(&painter);
    const PageLayout* layout = layOut(cells, canvas);
    if (!layout)
        return 0;
    PageDrawer drawer(m_grid, m_images, m_events, *layout, canvas, device, fromPage, toPage,
                      totalPages);
    m_paginator->paginate(canvas, drawer);
    return drawer.output();
}

const PageLayout* GridPrinter::layOut(const QRect& wanted, PrintCanvas& canvas) {
    // The block is clipped to the grid's displayed columns and rows, so a block lying wholly
    // outside the grid is empty.
    const QRect cells = wanted.intersected(QRect(0, 0, m_grid.ColCount(), m_grid.RowCount()));
    if (cells.isEmpty())
        return nullptr;
    // A second pass with the same block reuses the layout and paginator made by the first pass,
    // including what was measured without a device.
    if (!m_layout || m_layout->cells != cells) {
        m_layout = std::make_unique<PageLayout>(
            PageLayout::measure(m_grid, m_images, m_events, m_pageSize, cells, canvas));
        m_paginator = std::make_unique<PagePaginator>(m_grid, m_images, m_events, *m_layout);
    }
    return m_layout.get();
}
