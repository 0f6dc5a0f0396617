// Spreads the rows of a laid-out block over pages, stripe by stripe: a page ends when the next
// row would run into the footer or when OnPrintNewPage asks for a break, and a page that starts
// below the fixed rows starts with them when they are repeated. Row heights are measured once
// per stripe and kept for the next pass. What a pass does with the pages (count them, draw
// them) is its PageSink's.
#pragma once

#include "PageHeaderFooter.h"
#include "PageLayout.h"

#include <vector>

class ExtGridData;
class ImageList;
class PrintCanvas;
struct GridPrintEvents;

// Told of each page as the paginator lays it out, in order: the page begins, its rows (the
// repeated fixed rows first), the page ends. A row lies from y down to y + height. This one
// does nothing: the pass that only counts the pages.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void beginPage(const PageNumber&) {}
    virtual void printRow(const PageLayout::Stripe&, int /*row*/, int /*y*/, int /*height*/) {}
    // The page's rows run from top to bottom.
    virtual void endPage(const PageLayout::Stripe&, int /*top*/, int /*bottom*/) {}
};

class PagePaginator {
public:
    PagePaginator(ExtGridData& grid, const ImageList* images, const GridPrintEvents& events,
                  const PageLayout& layout);

    // Lays the pages out, measuring rows on the canvas where needed; returns their number.
    int paginate(PrintCanvas& canvas, PageSink& sink);

private:
    // The height a row takes on paper in a stripe: its content with the margins and spacing.
    int printedHeight(PrintCanvas& canvas, size_t stripe, int row);
    int contentHeight(PrintCanvas& canvas, size_t stripe, int row);

    ExtGridData& m_grid;
    const ImageList* m_images;
    const GridPrintEvents& m_events;
    const PageLayout& m_layout;
    // Content heights by stripe, then by row - the block's top (-1: not measured yet); fixed
    // rows repeated above a block that starts below them by row.
    std::vector<std::vector<int>> m_blockHeights;
    std::vector<std::vector<int>> m_aboveHeights;
};
