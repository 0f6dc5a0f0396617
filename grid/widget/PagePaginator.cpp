/*
 * Spreads the rows of each stripe over pages, in stripe order. It measures each row's printed
 * height and tells the sink where each page begins, where each row lies and where the page ends.
 * It counts the pages overall, within the stripe, and the stripe itself. Content heights are
 * cached per stripe in vectors that start empty and fill on demand, so a second paginate on the
 * same object reuses them. The grid, events and layout are held by reference.
 */
#include "PagePaginator.h"

#include "GridPrinter.h"
#include "PrintCanvas.h"
#include "PrintedCell.h"

#include <algorithm>

PagePaginator::PagePaginator(ExtGridData& grid, const ImageList* images,
                             const GridPrintEvents& events, const PageLayout& layout)
    : m_grid(grid), m_images(images), m_events(events), m_layout(layout),
      m_blockHeights(layout.stripes.size()), m_aboveHeights(layout.stripes.size()) {}

int PagePaginator::paginate(PrintCanvas& canvas, PageSink& sink) {
    const QRect& cells = m_layout.cells;
    // Rows of every page start below the header block and the title spacing.
    const int pageTop = m_layout.headerBlock + m_grid.PrintSettings.TitleSpacing;
    const int pageBottom = m_layout.height - m_layout.footerBlock;
    int page = 0;
    for (size_t s = 0; s < m_layout.stripes.size(); ++s) {
        const PageLayout::Stripe& stripe = m_layout.stripes[s];
        int inStripe = 0;
        int y = 0;
        auto printRow = [&](int row) {
            const int height = printedHeight(canvas, s, row);
            sink.printRow(stripe, row, y, height);
            y += height;
        };
        // A page that starts below the fixed rows starts with them when they are repeated.
        auto beginPage = [&](int firstRow) {
            // The page number overall, the page within the stripe, and the stripe numbered from 1.
            sink.beginPage({++page, ++inStripe, int(s) + 1});
            y = pageTop;
            const int fixedRows = m_grid.FixedRows();
            // Fixed rows are repeated only on a page whose first row lies at or below them, so a
            // block that starts inside the fixed rows does not print them twice.
            if (m_grid.PrintSettings.RepeatFixedRows && fixedRows > 0 && firstRow >= fixedRows)
                for (int row = 0; row < fixedRows && row < m_grid.RowCount(); ++row)
                    printRow(row);
        };
        beginPage(cells.top());
        for (int row = cells.top(); row <= cells.bottom(); ++row) {
            printRow(row);
            // The last row ends the stripe without a break check, so no empty page follows it.
            if (row == cells.bottom())
                break;
            bool newPage = false;
            if (m_events.newPage)
                m_events.newPage(row + 1, newPage);
            // The next row is checked before it is printed. After a break it is printed whatever
            // its height, so every page holds at least one row of the block.
            if (newPage || y + printedHeight(canvas, s, row + 1) > pageBottom) {
                sink.endPage(stripe, pageTop, y);
                beginPage(row + 1);
            }
        }
        sink.endPage(stripe, pageTop, y);
    }
    return page;
}

int PagePaginator::printedHeight(PrintCanvas& canvas, size_t stripe, int row) {
    const int content = contentHeight(canvas, stripe, row);
    // Example: content 80, rowMargin 10 and RowSpacing 5 give 80 + 10 + 20 + 5 = 115.
    return content + content / 8 + 2 * m_layout.rowMargin + m_grid.PrintSettings.RowSpacing;
}

// Fixed, from OnPrintSetRowHeight, or the tallest cell of the row in the stripe.
int PagePaginator::contentHeight(PrintCanvas& canvas, size_t stripe, int row) {
    const int top = m_layout.cells.top();
    // Repeated fixed rows above the block are cached apart, by row; rows of the block are cached
    // by row - top.
    std::vector<int>& known = row < top ? m_aboveHeights[stripe] : m_blockHeights[stripe];
    if (known.empty())
        known.assign(size_t(row < top ? top : m_layout.cells.height()), -1);
    int& height = known[size_t(row < top ? row : row - top)];
    if (height >= 0)
        return height;
    const TPrintsettings& ps = m_grid.PrintSettings;
    int measured = 0;
    // A fixed height wins. Otherwise a row height handler starts from FixedHeight and may change
    // it. Otherwise the tallest cell among the stripe's columns is used, so one row can be of
    // different heights in different stripes.
    if (ps.UseFixedHeight) {
        measured = ps.FixedHeight;
    } else if (m_events.rowHeight) {
        measured = ps.FixedHeight;
        m_events.rowHeight(row, measured);
    } else {
        PrintedCell cell(m_grid, m_images, canvas);
        for (int col : m_layout.stripes[stripe].columns)
            measured =
                std::max(measured, cell.contentHeight(m_grid.DataColumnIndex(col), row,
                                                      m_layout.scale, m_layout.columnWidth(col)));
    }
    // Clamping to 0 also keeps the -1 "not measured" mark from being stored, so a row is measured
    // at most once per stripe.
    height = std::max(measured, 0);
    return height;
}
