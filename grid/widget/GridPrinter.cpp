#include "GridPrinter.h"

#include "CellPainter.h"
#include "Clock.h"
#include "ExtUtil.h"
#include "GridColor.h"
#include "ImageList.h"
#include "MiniHtml.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <optional>

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kUnitsPerScreenPixel = 254.0 / kScreenDpi;

// A font whose size is its character height in print units, from a size in points.
QFont PrintFont(const QFont& base, double scale) {
    QFont font = base;
    const double points =
        base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize() * 72.0 / kScreenDpi;
    font.setPixelSize(std::max(1, int(points * 254.0 / 72.0 * scale)));
    return font;
}

Qt::PenStyle QtPenStyle(TPenStyle style) {
    switch (style) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// The canvas of both passes: it measures without a device (fonts are sized in print units),
// so counting and printing agree, and draws only when it has a painter.
class PrintCanvas : public TCanvas {
public:
    explicit PrintCanvas(QPainter* painter) : m_painter(painter) {
        CanvasFont initial;
        initial.font = PrintFont(QFont(), 1.0);
        setFont(initial);
        fontChanged();
    }
    int textWidth(const QString& text) override { return m_metrics->horizontalAdvance(text); }
    int textHeight(const QString&) override { return m_metrics->height(); }
    int ascent() const { return m_metrics->ascent(); }
    void textOut(int x, int y, const QString& text) override {
        if (!m_painter || text.isEmpty())
            return;
        if (brushColor() != clNone)
            m_painter->fillRect(QRect(x, y, textWidth(text), m_metrics->height()),
                                ColorToQColor(brushColor()));
        if (font().color == clNone)
            return;
        m_painter->setFont(font().font);
        m_painter->setPen(ColorToQColor(font().color));
        if (font().angle == 0) {
            m_painter->drawText(QPoint(x, y + m_metrics->ascent()), text);
            return;
        }
        m_painter->save();
        m_painter->translate(x, y);
        m_painter->rotate(-font().angle / 10.0);
        m_painter->drawText(QPoint(0, m_metrics->ascent()), text);
        m_painter->restore();
    }
    void fillRect(const TRect& rect) override {
        if (m_painter && brushColor() != clNone && rect.width() > 0 && rect.height() > 0)
            m_painter->fillRect(rect.toQRect(), ColorToQColor(brushColor()));
    }
    void line(int x1, int y1, int x2, int y2) override {
        if (!m_painter || penColor() == clNone)
            return;
        m_painter->setPen(QPen(ColorToQColor(penColor()), penWidth(), m_style));
        m_painter->drawLine(x1, y1, x2, y2);
    }
    void polygon(const QPolygon& points) override {
        if (!m_painter)
            return;
        m_painter->setBrush(brushColor() == clNone ? QBrush(Qt::NoBrush)
                                                   : QBrush(ColorToQColor(brushColor())));
        m_painter->setPen(QPen(ColorToQColor(penColor()), penWidth()));
        m_painter->drawPolygon(points);
        m_painter->setBrush(Qt::NoBrush);
    }
    void drawImage(int x, int y, const QImage& image) override {
        if (m_painter && !image.isNull())
            stretchImage({x, y, x + int(image.width() * kUnitsPerScreenPixel),
                          y + int(image.height() * kUnitsPerScreenPixel)},
                         image);
    }
    void stretchImage(const TRect& target, const QImage& image) override {
        if (m_painter && !image.isNull() && target.width() > 0 && target.height() > 0)
            m_painter->drawImage(target.toQRect(), image);
    }
    void tileImage(const TRect& rect, const QImage& image) override { stretchImage(rect, image); }
    void setPenStyle(Qt::PenStyle style) { m_style = style; }
    QPainter* painter() const { return m_painter; }

protected:
    void fontChanged() override { m_metrics.emplace(font().font); }

private:
    QPainter* m_painter;
    std::optional<QFontMetrics> m_metrics;
    Qt::PenStyle m_style = Qt::SolidLine;
};

bool IsTop(TPrintPosition p) {
    return p == ppTopLeft || p == ppTopRight || p == ppTopCenter;
}
bool IsBottom(TPrintPosition p) {
    return p == ppBottomLeft || p == ppBottomRight || p == ppBottomCenter;
}

// Paper sets the lines of a multi-line cell apart by the row spacing and an eighth more, aligns
// them as a block and draws every line whole: nothing clips a printed cell.
CellLineStyle PaperLines(const TPrintsettings& ps) {
    return {ps.RowSpacing, true, true, false};
}

} // namespace

int MaxRowLineCount(const ExtGridData& grid, int row) {
    if (!grid.Multilinecells)
        return 1;
    int lines = 1;
    for (int col = 0; col < grid.RealColCount(); ++col)
        if (grid.IsColumnVisible(col))
            lines = std::max(lines, ExtUtil::CountLines(grid.Cells(col, row), true));
    return lines;
}

struct GridPrinter::Layout {
    QRect cells;
    int W = 0;
    int H = 0;
    int gap = 0;
    double scale = 1.0;
    int headerLine = 0;
    int footerLine = 0;
    int rowMargin = 0;
    int charWidth = 0;
    int headerBlock = 0;
    int footerBlock = 0;
    std::vector<int> width; // by displayed column - cells.left()
    struct Stripe {
        std::vector<int> columns; // displayed columns, repeated fixed ones first
        std::vector<int> x;
        std::vector<int> contentHeight; // by row - cells.top(), measured once
        std::vector<int> aboveHeight;   // repeated fixed rows above the block, by row
        int right = 0;
    };
    std::vector<Stripe> stripes;
    int colWidth(int col) const { return width[size_t(col - cells.left())]; }
};

GridPrinter::GridPrinter(ExtGridData& grid, const ImageList* images, const GridPrintEvents& events,
                         QSizeF pageSize)
    : m_grid(grid), m_images(images), m_events(events), m_pageSize(pageSize) {}

GridPrinter::~GridPrinter() = default;

void GridPrinter::AddElement(QString& text, const QString& element, bool left) {
    text = left ? element + QLatin1Char(' ') + text : text + QLatin1Char(' ') + element;
}

QString GridPrinter::QtDateFormat(const QString& format) {
    QString out;
    for (QChar c : format) {
        if (c == u'm' || c == u'M')
            out += u'M';
        else if (c == u'n' || c == u'N')
            out += u'm';
        else
            out += c;
    }
    return out;
}

namespace {

// The cell's print font, sized for paper, and its print colours.
struct PrintLook {
    CanvasFont font;
    TColor brush = clNone;
};

PrintLook ReadPrintLook(ExtGridData& grid, int realCol, int row, double scale) {
    PrintLook look;
    QFont font = grid.PrintSettings.Font;
    TColor fontColor = clBlack;
    grid.GetCellPrintColor(realCol, row, 0, look.brush, font, fontColor);
    look.font.font = PrintFont(font, scale);
    look.font.color = fontColor;
    return look;
}

int GraphicWidthOnPaper(const TCellGraphic* graphic, const ImageList* images) {
    return graphic ? int(CellGraphicWidth(*graphic, images) * kUnitsPerScreenPixel) : 0;
}

} // namespace

int GridPrinter::countPages(const QRect& cells) {
    return run(nullptr, nullptr, cells, 1, 0, 0);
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
    toPage = std::min(toPage, totalPages);
    return fromPage <= toPage;
}

int GridPrinter::print(QPainter& painter, QPagedPaintDevice& device, const QRect& cells,
                       int fromPage, int toPage, int totalPages) {
    return run(&painter, &device, cells, fromPage, toPage, totalPages);
}

int GridPrinter::run(QPainter* painter, QPagedPaintDevice* device, const QRect& wanted,
                     int fromPage, int toPage, int totalPages) {
    const TPrintsettings& ps = m_grid.PrintSettings;
    // The block, clamped to the grid; an empty one prints nothing.
    const QRect cells = wanted.intersected(QRect(0, 0, m_grid.ColCount(), m_grid.RowCount()));
    if (cells.isEmpty())
        return 0;
    PrintCanvas canvas(painter);
    const int penWidth = ps.Borders == pbDouble ? 10 : 2;
    canvas.setPenWidth(penWidth);
    canvas.setPenStyle(QtPenStyle(ps.BorderStyle));
    canvas.setPenColor(clBlack);

    // The layout is made once per block and serves both passes.
    if (!m_layout || m_layout->cells != cells) {
        m_layout = std::make_unique<Layout>();
        Layout& L = *m_layout;
        L.cells = cells;
        L.W = int(m_pageSize.width());
        L.H = int(m_pageSize.height());
        auto lineHeight = [&](const QFont& font) {
            canvas.setFont({PrintFont(font, 1.0), clBlack, 0});
            return canvas.textHeight(QStringLiteral("gh"));
        };
        L.headerLine = lineHeight(ps.HeaderFont);
        L.footerLine = lineHeight(ps.FooterFont);
        const int cellLine = lineHeight(ps.Font);
        L.charWidth = canvas.textWidth(QStringLiteral("a"));
        int maxLines = 1;
        if (m_grid.Multilinecells)
            for (int row = cells.top(); row <= cells.bottom(); ++row)
                for (int col = cells.left(); col <= cells.right(); ++col)
                    maxLines = std::max(
                        maxLines,
                        ExtUtil::CountLines(m_grid.Cells(m_grid.DataColumnIndex(col), row), true));
        L.rowMargin = maxLines * cellLine / 8;
        L.gap = ps.UseFixedWidth ? 0 : ps.ColumnSpacing + 20;

        // Column widths: fixed, from the screen, or the widest printed cell.
        const int n = cells.width();
        L.width.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            const int col = cells.left() + i;
            int width = 0;
            if (ps.UseFixedWidth) {
                width = ps.FixedWidth;
            } else if (ps.NoAutoSize) {
                width = int((m_grid.ColWidths(col) - 4) * kUnitsPerScreenPixel);
            } else {
                const int realCol = m_grid.DataColumnIndex(col);
                for (int row = cells.top(); row <= cells.bottom(); ++row) {
                    const PrintLook look = ReadPrintLook(m_grid, realCol, row, 1.0);
                    const CellContent content =
                        ReadCellContent(m_grid, realCol, row, PasswordView::Blank);
                    canvas.setFont(look.font);
                    int w = 0;
                    if (content.html) {
                        HtmlDrawParams params;
                        params.rect = {0, 0, 1000, 1000};
                        params.measureOnly = true;
                        params.print = true;
                        params.images = m_images;
                        params.resolutionFactor = kUnitsPerScreenPixel;
                        HtmlDrawResult result;
                        DrawHTMLText(canvas, content.text, params, result);
                        w = result.xSize;
                    } else {
                        for (const QString& line : CellLines(content.text, m_grid.Multilinecells))
                            w = std::max(w, canvas.textWidth(line));
                    }
                    if (ps.PrintGraphics)
                        w += GraphicWidthOnPaper(m_grid.GetCellGraphic(realCol, row), m_images);
                    width = std::max(width, w + L.charWidth);
                }
            }
            L.width[size_t(i)] = std::max(width, 0);
        }

        // Scaling to the page width.
        long long sum = 0;
        for (int w : L.width)
            sum += w;
        const double room = double(L.W) - ps.RightSize - ps.LeftSize - double(n) * L.gap;
        double factor = sum > 0 && room > 0 ? room / double(sum) : 1.0;
        switch (ps.FitToPage) {
        case fpNever:
            factor = 1.0;
            break;
        case fpGrow:
            factor = std::max(factor, 1.0);
            break;
        case fpShrink:
            factor = std::min(factor, 1.0);
            break;
        case fpAlways:
            break;
        case fpCustom: {
            bool allow = true;
            if (m_events.fitToPage)
                m_events.fitToPage(factor, allow);
            if (!allow || !std::isfinite(factor) || factor <= 0)
                factor = 1.0;
            break;
        }
        }
        L.scale = factor;
        if (factor != 1.0)
            for (int& w : L.width)
                w = int(w * factor);
        if (m_events.columnWidth)
            for (int i = 0; i < n; ++i)
                m_events.columnWidth(m_grid.DataColumnIndex(cells.left() + i), L.width[size_t(i)]);

        // Stripes of columns across pages.
        std::vector<int> repeated;
        if (ps.RepeatFixedCols)
            for (int col = cells.left(); col <= cells.right() && col < m_grid.FixedCols(); ++col)
                repeated.push_back(col);
        const int start = ps.Centered ? 0 : ps.LeftSize;
        const int limit = L.W - ps.RightSize;
        int next = cells.left();
        while (next <= cells.right()) {
            Layout::Stripe stripe;
            int used = 0;
            if (!L.stripes.empty())
                for (int col : repeated) {
                    stripe.columns.push_back(col);
                    used += L.colWidth(col) + L.gap;
                }
            bool taken = false;
            while (next <= cells.right()) {
                const int w = L.colWidth(next) + L.gap;
                if (taken && start + used + w > limit)
                    break;
                stripe.columns.push_back(next++);
                used += w;
                taken = true;
            }
            int x = start;
            if (ps.Centered && used < L.W)
                x += (L.W - used) / 2;
            for (int col : stripe.columns) {
                stripe.x.push_back(x);
                x += L.colWidth(col) + L.gap;
            }
            stripe.right = x - L.gap;
            L.stripes.push_back(std::move(stripe));
        }

        const bool top = IsTop(ps.Time) || IsTop(ps.Date) || IsTop(ps.PageNr) || IsTop(ps.Title);
        const bool bottom =
            IsBottom(ps.Time) || IsBottom(ps.Date) || IsBottom(ps.PageNr) || IsBottom(ps.Title);
        const int extraTitle = ps.TitleLines.isEmpty() ? 0 : int(ps.TitleLines.size()) - 1;
        L.headerBlock = top ? L.rowMargin + L.headerLine + ps.HeaderSize + extraTitle * L.headerLine
                            : ps.HeaderSize;
        L.footerBlock =
            bottom ? 2 * (L.rowMargin + L.footerLine) + ps.FooterSize + extraTitle * L.footerLine
                   : L.rowMargin + L.footerLine + ps.FooterSize;
    }
    Layout& L = *m_layout;
    const bool multiStripe = L.stripes.size() > 1;

    // The content height of a row within a stripe, measured once.
    auto contentHeight = [&](Layout::Stripe& stripe, int row) {
        // Fixed rows repeated above a block that starts below them lie outside the block.
        std::vector<int>& cache = row < L.cells.top() ? stripe.aboveHeight : stripe.contentHeight;
        if (cache.empty())
            cache.assign(size_t(row < L.cells.top() ? L.cells.top() : L.cells.height()), -1);
        int& known = cache[size_t(row < L.cells.top() ? row : row - L.cells.top())];
        if (known >= 0)
            return known;
        int height = 0;
        if (ps.UseFixedHeight) {
            height = ps.FixedHeight;
        } else if (m_events.rowHeight) {
            height = ps.FixedHeight;
            m_events.rowHeight(row, height);
        } else {
            for (size_t i = 0; i < stripe.columns.size(); ++i) {
                const int col = stripe.columns[i];
                const int realCol = m_grid.DataColumnIndex(col);
                const PrintLook look = ReadPrintLook(m_grid, realCol, row, L.scale);
                const CellContent content =
                    ReadCellContent(m_grid, realCol, row, PasswordView::Blank);
                canvas.setFont(look.font);
                const int lineHeight = canvas.textHeight(QStringLiteral("gh"));
                int h = lineHeight;
                if (content.html || (m_grid.WordWrap && ps.NoAutoSize)) {
                    HtmlDrawParams params;
                    params.rect = {0, 0, std::max(L.colWidth(col), 1), 1 << 24};
                    params.measureOnly = true;
                    params.print = true;
                    params.literal = !content.html;
                    params.images = m_images;
                    params.resolutionFactor = kUnitsPerScreenPixel;
                    HtmlDrawResult result;
                    DrawHTMLText(canvas, content.text, params, result);
                    h = std::max(h, result.ySize);
                } else {
                    const int lines = int(CellLines(content.text, m_grid.Multilinecells).size());
                    if (lines > 1)
                        h = lines * CellLineStep(lineHeight, lines, PaperLines(ps));
                }
                height = std::max(height, h);
            }
        }
        known = std::max(height, 0);
        return known;
    };
    auto printedHeight = [&](Layout::Stripe& stripe, int row) {
        const int content = contentHeight(stripe, row);
        return content + content / 8 + 2 * L.rowMargin + ps.RowSpacing;
    };

    int page = 0;
    int output = 0;
    bool drawing = false; // the current page is output
    int y = 0;
    int pageTop = 0;
    bool pageOpen = false;

    auto drawCell = [&](int col, int x, int row, int height) {
        const int realCol = m_grid.DataColumnIndex(col);
        const int width = L.colWidth(col);
        const PrintLook look = ReadPrintLook(m_grid, realCol, row, L.scale);
        const CellContent content = ReadCellContent(m_grid, realCol, row, PasswordView::Blank);
        const TRect rect{x, y, x + width, y + height};
        canvas.setBrushColor(look.brush);
        canvas.fillRect(rect);
        canvas.setBrushColor(clNone);
        int textLeft = x;
        const TCellGraphic* graphic =
            ps.PrintGraphics ? m_grid.GetCellGraphic(realCol, row) : nullptr;
        if (graphic) {
            const int gw = GraphicWidthOnPaper(graphic, m_images);
            const int gy = y + (height - gw) / 2;
            if (graphic->Kind == ctImageList && m_images) {
                const QImage image = m_images->image(graphic->ImageIndex);
                const int ih = int(m_images->height() * kUnitsPerScreenPixel);
                canvas.stretchImage({x, y + (height - ih) / 2, x + gw, y + (height - ih) / 2 + ih},
                                    image);
            } else if (gw > 0) {
                const bool ticked = graphic->Kind == ctCheckBox
                                        ? graphic->State
                                        : m_grid.Cells(realCol, row) == m_grid.CheckTrue();
                const int s = gw - 8;
                const TColor savedPen = canvas.penColor();
                const int savedWidth = canvas.penWidth();
                canvas.setPenColor(clBlack);
                canvas.setPenWidth(3);
                canvas.setPenStyle(Qt::SolidLine);
                QPolygon box;
                box << QPoint(x + 4, gy + 4) << QPoint(x + 4 + s, gy + 4)
                    << QPoint(x + 4 + s, gy + 4 + s) << QPoint(x + 4, gy + 4 + s);
                canvas.polygon(box);
                if (ticked) {
                    canvas.line(x + 4 + s / 5, gy + 4 + s / 2, x + 4 + s * 2 / 5,
                                gy + 4 + s * 4 / 5);
                    canvas.line(x + 4 + s * 2 / 5, gy + 4 + s * 4 / 5, x + 4 + s * 4 / 5,
                                gy + 4 + s / 5);
                }
                canvas.setPenColor(savedPen);
                canvas.setPenWidth(savedWidth);
                canvas.setPenStyle(QtPenStyle(ps.BorderStyle));
            }
            if (graphic->Kind != ctDataCheckBox)
                textLeft += gw;
        }
        if (!(graphic && graphic->Kind == ctDataCheckBox) && !content.text.isEmpty()) {
            canvas.setFont(look.font);
            // A link is judged by the text the cell holds.
            if (!content.html && m_grid.URLShow && ExtUtil::IsUrl(content.stored))
                UseLinkFont(canvas, m_grid.URLColor);
            const TAlignment alignment = CellTextAlignment(m_grid, realCol, row, content.text);
            if (content.html || (m_grid.WordWrap && ps.NoAutoSize)) {
                HtmlDrawParams params;
                params.rect = {textLeft + int(2 * kUnitsPerScreenPixel), y + L.rowMargin, x + width,
                               y + height};
                params.print = true;
                params.literal = !content.html;
                params.alignment = alignment;
                params.images = m_images;
                params.resolutionFactor = kUnitsPerScreenPixel;
                params.linkColor = m_grid.URLColor;
                HtmlDrawResult result;
                DrawHTMLText(canvas, content.text, params, result);
            } else {
                const CellTextFrame frame{
                    {textLeft, y, x + width, y + height}, L.charWidth, L.rowMargin};
                DrawCellText(canvas, content.text, m_grid.Multilinecells, frame, alignment,
                             m_grid.VAlignment(), PaperLines(ps));
            }
        }
        // Borders that the print border hook asks for.
        GridPen pen;
        TCellBorders sides = 0;
        if (realCol >= 0)
            m_grid.GetCellPrintBorder(realCol, row, pen, sides);
        if (sides) {
            const TColor savedPen = canvas.penColor();
            const int savedWidth = canvas.penWidth();
            canvas.setPenColor(pen.Color);
            canvas.setPenWidth(std::max(1, int(pen.Width * kUnitsPerScreenPixel)));
            canvas.setPenStyle(QtPenStyle(pen.Style));
            DrawCellBorders(canvas, rect, sides, false);
            canvas.setPenColor(savedPen);
            canvas.setPenWidth(savedWidth);
            canvas.setPenStyle(QtPenStyle(ps.BorderStyle));
        }
    };

    auto printRow = [&](Layout::Stripe& stripe, int row) {
        const int height = printedHeight(stripe, row);
        if (drawing) {
            for (size_t i = 0; i < stripe.columns.size(); ++i)
                drawCell(stripe.columns[i], stripe.x[i], row, height);
            if (ps.Borders == pbSingle || ps.Borders == pbDouble || ps.Borders == pbHorizontal ||
                ps.Borders == pbAroundHorizontal)
                canvas.line(stripe.x.front(), y, stripe.right, y);
        }
        y += height;
    };

    auto drawPageLines = [&](Layout::Stripe& stripe) {
        if (!drawing || y == pageTop)
            return;
        const int left = stripe.x.front();
        const TPrintBorders b = ps.Borders;
        if (b == pbAround || b == pbAroundVertical || b == pbAroundHorizontal) {
            canvas.line(left, pageTop, stripe.right, pageTop);
            canvas.line(stripe.right, pageTop, stripe.right, y);
            canvas.line(stripe.right, y, left, y);
            canvas.line(left, y, left, pageTop);
        }
        if (b == pbSingle || b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal)
            canvas.line(left, y, stripe.right, y);
        if (b == pbSingle || b == pbDouble || b == pbVertical || b == pbAroundVertical) {
            for (int x : stripe.x)
                canvas.line(x, pageTop, x, y);
            canvas.line(stripe.right, pageTop, stripe.right, y);
        }
    };

    auto drawHeaderFooter = [&](int pageInStripe, int stripeNumber) {
        QString texts[7];
        auto add = [&](TPrintPosition pos, const QString& element) {
            if (pos != ppNone)
                AddElement(texts[pos], element, pos == ppTopLeft || pos == ppBottomLeft);
        };
        const QDateTime now = Clock::Now();
        add(ps.Time, now.toString(QStringLiteral("hh:mm")));
        add(ps.Date, now.toString(QtDateFormat(ps.DateFormat)));
        QString number;
        if (multiStripe)
            number =
                QString::number(pageInStripe) + QLatin1Char('-') + QString::number(stripeNumber);
        else if (!ps.PageNumSep.isEmpty() && totalPages > 1)
            number = QString::number(page) + ps.PageNumSep + QString::number(totalPages);
        else
            number = QString::number(page);
        add(ps.PageNr,
            ps.PagePrefix + QLatin1Char(' ') + number + QLatin1Char(' ') + ps.PageSuffix);
        const QString title = !ps.TitleText.isEmpty()
                                  ? ps.TitleText
                                  : (ps.TitleLines.isEmpty() ? QString() : ps.TitleLines.first());
        add(ps.Title, title);

        const int extra = ps.TitleLines.size() > 1 ? int(ps.TitleLines.size()) - 1 : 0;
        const int bottomY = L.H - (L.footerLine + L.rowMargin + ps.FooterSize) -
                            (IsBottom(ps.Title) ? extra * L.footerLine : 0);
        auto place = [&](const QString& text, int position, int lineY) {
            const int w = canvas.textWidth(text);
            int x = ps.LeftSize;
            if (position == ppTopRight || position == ppBottomRight)
                x = L.W - ps.RightSize - 20 - w;
            else if (position == ppTopCenter || position == ppBottomCenter)
                x = (L.W - w) / 2;
            canvas.textOut(x, lineY, text);
        };
        canvas.setBrushColor(clNone);
        for (int pos = ppTopLeft; pos <= ppBottomCenter; ++pos) {
            if (texts[pos].isEmpty())
                continue;
            const bool topPos = pos <= ppTopCenter;
            canvas.setFont({PrintFont(topPos ? ps.HeaderFont : ps.FooterFont, 1.0), clBlack, 0});
            place(texts[pos], pos, topPos ? ps.HeaderSize : bottomY);
            if (pos == ps.Title && extra > 0)
                for (int i = 1; i <= extra; ++i)
                    place(ps.TitleLines[i], pos,
                          topPos ? ps.HeaderSize + i * L.headerLine : bottomY + i * L.footerLine);
        }
    };

    int pageInStripe = 0;
    auto beginPage = [&](int stripeNumber) {
        ++page;
        ++pageInStripe;
        drawing = painter && page >= fromPage && page <= toPage;
        if (drawing) {
            if (output > 0 && !device->newPage())
                throw EExtGridError(QStringLiteral("The printer refused page %1").arg(page),
                                    EExtGridError::Cause::PrintFailed);
            ++output;
            if (m_events.page)
                m_events.page(*painter, page, L.W, L.H);
            drawHeaderFooter(pageInStripe, stripeNumber);
        }
        y = L.headerBlock + ps.TitleSpacing;
        pageTop = y;
        pageOpen = true;
    };
    auto repeatFixedRows = [&](Layout::Stripe& stripe, int firstRow) {
        if (ps.RepeatFixedRows && m_grid.FixedRows() > 0 && firstRow >= m_grid.FixedRows())
            for (int row = 0; row < m_grid.FixedRows() && row < m_grid.RowCount(); ++row)
                printRow(stripe, row);
    };

    for (size_t s = 0; s < L.stripes.size(); ++s) {
        Layout::Stripe& stripe = L.stripes[s];
        pageInStripe = 0;
        beginPage(int(s) + 1);
        repeatFixedRows(stripe, L.cells.top());
        for (int row = L.cells.top(); row <= L.cells.bottom(); ++row) {
            printRow(stripe, row);
            if (row == L.cells.bottom())
                break;
            bool newPage = false;
            if (m_events.newPage)
                m_events.newPage(row + 1, newPage);
            if (newPage || y + printedHeight(stripe, row + 1) > L.H - L.footerBlock) {
                drawPageLines(stripe);
                pageOpen = false;
                beginPage(int(s) + 1);
                repeatFixedRows(stripe, row + 1);
            }
        }
        if (pageOpen)
            drawPageLines(stripe);
        pageOpen = false;
    }
    return painter ? output : page;
}
