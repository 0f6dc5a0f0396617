// Draws the pages a paginator lays out that lie within the chosen range: begins each on the
// device (OnPrintPage, then the header and footer texts), draws each row's cells and its grid
// line, and at the page's end the grid lines the Borders setting asks for.
#pragma once

#include "PagePaginator.h"

#include <QPainter>

class QPagedPaintDevice;

class PageDrawer : public PageSink {
public:
    PageDrawer(ExtGridData& grid, const ImageList* images, const GridPrintEvents& events,
               const PageLayout& layout, PrintCanvas& canvas, QPagedPaintDevice& device,
               int fromPage, int toPage, int totalPages);

    // Raises EExtGridError when the device refuses a new page.
    void beginPage(const PageNumber& number) override;
    void printRow(const PageLayout::Stripe& stripe, int row, int y, int height) override;
    void endPage(const PageLayout::Stripe& stripe, int top, int bottom) override;

    // The pages output so far.
    int output() const { return m_output; }

private:
    ExtGridData& m_grid;
    const ImageList* m_images;
    const GridPrintEvents& m_events;
    const PageLayout& m_layout;
    PrintCanvas& m_canvas;
    QPagedPaintDevice& m_device;
    int m_fromPage;
    int m_toPage;
    int m_totalPages;
    int m_output = 0;
    bool m_drawing = false; // the current page is output
};
