/*
 * Measures a block of grid cells for printing before any page is drawn: the line heights of the
 * header, footer and cell fonts, one width per displayed column, a factor that fits those widths
 * to the page, the stripes of columns that share a page, and the room of the header and footer.
 * measure runs the helpers in a fixed order. The widths need charWidth and a PrintedCell on the
 * canvas, FitFactor needs the widths, and MakeStripes needs the scaled widths and the gap.
 * Measuring leaves the canvas with the font of the last cell measured.
 */
#include "PageLayout.h"

#include "ExtGridData.h"
#include "ExtUtil.h"
#include "GridPrinter.h"
#include "PageHeaderFooter.h"
#include "PrintCanvas.h"
#include "PrintedCell.h"

#include <cmath>

namespace {

// Sets the font at its natural size in black and returns its line height; PrintCanvas::textHeight
// ignores the string. The font stays set on the canvas afterwards.
int LineHeight(PrintCanvas& canvas, const QFont& font) {
    canvas.setFont({PrintFont(font, 1.0), clBlack, 0});
    return canvas.textHeight(QStringLiteral("gh"));
}

// The most lines any cell of the block holds: 1 unless the grid has multi-line cells.
int MaxLines(const ExtGridData& grid, const QRect& cells) {
    int lines = 1;
    // Every displayed cell of the block is scanned through DataColumnIndex; empty cells still
    // count as one line.
    if (grid.Multilinecells)
        for (int row = cells.top(); row <= cells.bottom(); ++row)
            for (int col = cells.left(); col <= cells.right(); ++col)
                lines = std::max(
                    lines, ExtUtil::CountLines(grid.Cells(grid.DataColumnIndex(col), row), true));
    return lines;
}

// A column's width: fixed, from the screen, or the widest printed cell with a character to
// spare.
int ColumnWidth(ExtGridData& grid, PrintedCell& cell, const PageLayout& layout, int col) {
    const TPrintsettings& ps = grid.PrintSettings;
    // A fixed width wins over NoAutoSize, and both skip measuring the cells.
    if (ps.UseFixedWidth)
        return ps.FixedWidth;
    // Example: a column 100 screen pixels wide gives (100 - 4) * 254 / 96 = 254 units.
    if (ps.NoAutoSize)
        return int((grid.ColWidths(col) - 4) * kUnitsPerScreenPixel);
    const int realCol = grid.DataColumnIndex(col);
    int width = 0;
    // Each cell adds layout.charWidth, so a column of empty cells is still charWidth wide; measure
    // sets charWidth before it calls this.
    for (int row = layout.cells.top(); row <= layout.cells.bottom(); ++row)
        width = std::max(width, cell.contentWidth(realCol, row) + layout.charWidth);
    return width;
}

// The factor that fits the columns to the page as FitToPage says; 1.0 keeps them.
double FitFactor(const TPrintsettings& ps, const GridPrintEvents& events,
                 const PageLayout& layout) {
    long long sum = 0;
    for (int w : layout.widths)
        sum += w;
    // The room is the page width less both margins and one gap per column. Example: width 2000,
    // margins 100 each and 3 columns with gap 20 give 1740; with widths summing to 1160 the factor
    // is 1.5.
    const double room = double(layout.width) - ps.RightSize - ps.LeftSize -
                        double(layout.widths.size()) * layout.gap;
    // If the widths sum to zero or no room is left, the factor falls back to 1.0.
    double factor = sum > 0 && room > 0 ? room / double(sum) : 1.0;
    switch (ps.FitToPage) {
    case fpNever:
        return 1.0;
    case fpGrow:
        // In the example above fpGrow keeps 1.5 and fpShrink returns 1.0.
        return std::max(factor, 1.0);
    case fpShrink:
        return std::min(factor, 1.0);
    case fpAlways:
        return factor;
    case fpCustom: {
        bool allow = true;
        // The handler may change the factor or forbid it; a forbidden, non-finite or non-positive
        // factor becomes 1.0.
        if (events.fitToPage)
            events.fitToPage(factor, allow);
        return !allow || !std::isfinite(factor) || factor <= 0 ? 1.0 : factor;
    }
    }
    // Reached only for a FitToPage value that none of the cases lists.
    return factor;
}

// Stripes of columns across pages: each takes columns while they fit between the margins
// (at least one), a later one starting with the repeated fixed columns.
std::vector<PageLayout::Stripe> MakeStripes(const ExtGridData& grid, const PageLayout& layout) {
    const TPrintsettings& ps = grid.PrintSettings;
    const QRect& cells = layout.cells;
    std::vector<int> repeated;
    // Only fixed columns that lie inside the block are repeated.
    if (ps.RepeatFixedCols)
        for (int col = cells.left(); col <= cells.right() && col < grid.FixedCols(); ++col)
            repeated.push_back(col);
    const int start = ps.Centered ? 0 : ps.LeftSize;
    const int limit = layout.width - ps.RightSize;
    std::vector<PageLayout::Stripe> stripes;
    int next = cells.left();
    while (next <= cells.right()) {
        PageLayout::Stripe stripe;
        int used = 0;
        // The first stripe already holds the fixed columns in their own place, so only later
        // stripes repeat them, and their widths count against the limit.
        if (!stripes.empty())
            for (int col : repeated) {
                stripe.columns.push_back(col);
                used += layout.columnWidth(col) + layout.gap;
            }
        bool taken = false;
        while (next <= cells.right()) {
            const int w = layout.columnWidth(next) + layout.gap;
            // taken makes every stripe take at least one new column, even one wider than the page,
            // so next always advances and the outer loop ends.
            if (taken && start + used + w > limit)
                break;
            stripe.columns.push_back(next++);
            used += w;
            taken = true;
        }
        int x = start;
        // used includes the trailing gap. Example: width 2000 with 1600 used shifts the first
        // column to x = 200.
        if (ps.Centered && used < layout.width)
            x += (layout.width - used) / 2;
        for (int col : stripe.columns) {
            stripe.x.push_back(x);
            x += layout.columnWidth(col) + layout.gap;
        }
        // The trailing gap is not part of the stripe's right edge.
        stripe.right = x - layout.gap;
        stripes.push_back(std::move(stripe));
    }
    return stripes;
}

} // namespace

PageLayout PageLayout::measure(ExtGridData& grid, const ImageList* images,
                               const GridPrintEvents& events, QSizeF pageSize, const QRect& cells,
                               PrintCanvas& canvas) {
    const TPrintsettings& ps = grid.PrintSettings;
    PageLayout layout;
    layout.cells = cells;
    layout.width = int(pageSize.width());
    layout.height = int(pageSize.height());
    layout.headerLine = LineHeight(canvas, ps.HeaderFont);
    layout.footerLine = LineHeight(canvas, ps.FooterFont);
    const int cellLine = LineHeight(canvas, ps.Font);
    // Measured in the cell font, because the LineHeight call just before it left that font on the
    // canvas.
    layout.charWidth = canvas.textWidth(QStringLiteral("a"));
    // Example: cells of up to 3 lines with a 40-unit line give a margin of 3 * 40 / 8 = 15.
    layout.rowMargin = MaxLines(grid, cells) * cellLine / 8;
    layout.gap = ps.UseFixedWidth ? 0 : ps.ColumnSpacing + 20;

    PrintedCell cell(grid, images, canvas);
    // Indexed by displayed column - cells.left(), the index columnWidth uses.
    layout.widths.assign(size_t(cells.width()), 0);
    for (int i = 0; i < cells.width(); ++i)
        layout.widths[size_t(i)] = std::max(ColumnWidth(grid, cell, layout, cells.left() + i), 0);
    layout.scale = FitFactor(ps, events, layout);
    // Scaling truncates each width to whole units.
    if (layout.scale != 1.0)
        for (int& w : layout.widths)
            w = int(w * layout.scale);
    // The handler sees the scaled widths by data column index and may change each by reference;
    // the stripes are built after it runs, so they use its values.
    if (events.columnWidth)
        for (int i = 0; i < cells.width(); ++i)
            events.columnWidth(grid.DataColumnIndex(cells.left() + i), layout.widths[size_t(i)]);

    layout.stripes = MakeStripes(grid, layout);
    layout.headerBlock = HeaderBlockHeight(ps, layout.rowMargin, layout.headerLine);
    layout.footerBlock = FooterBlockHeight(ps, layout.rowMargin, layout.footerLine);
    return layout;
}
