/*
 * Receives the paginator's page, row and page-end calls and draws only the pages from fromPage to
 * toPage. A page outside that range still passes through all three calls but draws nothing, so
 * page numbers stay those of the whole job. Each row draws its own top line as it is printed, and
 * the frame, the last bottom line and the column lines come when the page ends.
 */
#include "PageDrawer.h"

#include "GridPrinter.h"
#include "PrintCanvas.h"
#include "PrintedCell.h"

#include <QPagedPaintDevice>

namespace {

// The Borders settings that draw a horizontal line between rows.
bool LinesBetweenRows(TPrintBorders b) {
    return b == pbSingle || b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal;
}

} // namespace

PageDrawer::PageDrawer(ExtGridData& grid, const ImageList* images, const GridPrintEvents& events,
                       const PageLayout& layout, PrintCanvas& canvas, QPagedPaintDevice& device,
                       int fromPage, int toPage, int totalPages)
    : m_grid(grid), m_images(images), m_events(events), m_layout(layout), m_canvas(canvas),
      m_device(device), m_fromPage(fromPage), m_toPage(toPage), m_totalPages(totalPages) {
    const TPrintsettings& ps = grid.PrintSettings;
    // In the job's tenths of a millimetre, the pen is 1 mm wide for double borders and 0.2 mm
    // otherwise.
    m_canvas.setPenWidth(ps.Borders == pbDouble ? 10 : 2);
    m_canvas.setPenStyle(QtPenStyle(ps.BorderStyle));
    m_canvas.setPenColor(clBlack);
}

void PageDrawer::beginPage(const PageNumber& number) {
    m_drawing = number.page >= m_fromPage && number.page <= m_toPage;
    if (!m_drawing)
        return;
    // The first page output is the one the painter was begun on; each later one must first be
    // obtained from the device.
    if (m_output > 0 && !m_device.newPage())
        throw EExtGridError(QStringLiteral("The printer refused page %1").arg(number.page),
                            EExtGridError::Cause::PrintFailed);
    ++m_output;
    if (m_events.page)
        m_events.page(*m_canvas.painter(), number.page, m_layout.width, m_layout.height);
    DrawHeaderFooter(m_canvas, m_grid.PrintSettings, m_layout, number, m_totalPages);
}

void PageDrawer::printRow(const PageLayout::Stripe& stripe, int row, int y, int height) {
    if (!m_drawing)
        return;
    PrintedCell cell(m_grid, m_images, m_canvas);
    for (size_t i = 0; i < stripe.columns.size(); ++i) {
        const int col = stripe.columns[i];
        const int x = stripe.x[i];
        // Cell contents come from the data column, while the rectangle's width comes from the
        // displayed column.
        cell.draw(m_grid.DataColumnIndex(col), row,
                  {x, y, x + m_layout.columnWidth(col), y + height}, m_layout.scale,
                  m_layout.charWidth, m_layout.rowMargin);
    }
    if (LinesBetweenRows(m_grid.PrintSettings.Borders))
        m_canvas.line(stripe.x.front(), y, stripe.right, y);
}

void PageDrawer::endPage(const PageLayout::Stripe& stripe, int top, int bottom) {
    // A page with no rows (bottom equal to top) gets no lines.
    if (!m_drawing || bottom == top)
        return;
    const int left = stripe.x.front();
    const TPrintBorders b = m_grid.PrintSettings.Borders;
    if (b == pbAround || b == pbAroundVertical || b == pbAroundHorizontal) {
        m_canvas.line(left, top, stripe.right, top);
        m_canvas.line(stripe.right, top, stripe.right, bottom);
        m_canvas.line(stripe.right, bottom, left, bottom);
        m_canvas.line(left, bottom, left, top);
    }
    if (LinesBetweenRows(b))
        m_canvas.line(left, bottom, stripe.right, bottom);
    // Vertical lines go at each column's left edge and at the stripe's right edge.
    if (b == pbSingle || b == pbDouble || b == pbVertical || b == pbAroundVertical) {
        for (int x : stripe.x)
            m_canvas.line(x, top, x, bottom);
        m_canvas.line(stripe.right, top, stripe.right, bottom);
    }
}
