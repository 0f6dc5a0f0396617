// The drawing surface shared by the mini-HTML engine, cell drawing and printing. It keeps the
// old canvas's habits: a brush with no colour is clear (fills nothing, text has no background),
// text is drawn on the brush colour when one is set, rectangles are (left, top, right, bottom)
// with the right and bottom edges outside, and line() leaves out its last point.
#pragma once

#include "GridColor.h"
#include "ShapedTextCache.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    static TRect fromQRect(const QRect& r) {
        return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
    bool operator==(const TRect&) const = default;
};

// A font with its colour and its angle (tenths of a degree, counter-clockwise).
struct CanvasFont {
    QFont font;
    TColor color = clBlack;
    int angle = 0;
};

class TCanvas {
public:
    virtual ~TCanvas();

    const CanvasFont& font() const { return m_font; }
    void setFont(const CanvasFont& font);
    TColor brushColor() const { return m_brushColor; }
    void setBrushColor(TColor color) { m_brushColor = color; }
    TColor penColor() const { return m_penColor; }
    void setPenColor(TColor color) { m_penColor = color; }
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int width) { m_penWidth = width < 1 ? 1 : width; }

    virtual int textWidth(const QString& text) = 0;
    virtual int textHeight(const QString& text) = 0;
    // Text on one line with its top-left corner at (x, y), unclipped, in the font's colour
    // (nothing for clNone), on the brush colour when one is set.
    virtual void textOut(int x, int y, const QString& text) = 0;
    // Fills the rectangle in the brush colour; nothing with a clear brush.
    virtual void fillRect(const TRect& rect) = 0;
    // A line in the pen colour and width from (x1, y1) towards (x2, y2), last point left out.
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // A polygon filled in the brush colour (unless clear) and outlined with the pen.
    virtual void polygon(const QPolygon& points) = 0;
    virtual void drawImage(int x, int y, const QImage& image) = 0;
    virtual void stretchImage(const TRect& target, const QImage& image) = 0;
    // Tiles the image from the rectangle's top-left corner, clipped to the rectangle.
    virtual void tileImage(const TRect& rect, const QImage& image) = 0;

protected:
    virtual void fontChanged() {}

private:
    CanvasFont m_font;
    TColor m_brushColor = clWhite;
    TColor m_penColor = clBlack;
    int m_penWidth = 1;
};

// One text drawn on a canvas, as a test recorder keeps it.
struct TextRun {
    QRect rect;
    QString text;
    CanvasFont font;
    TColor brush = clNone;
};

// The canvas over a QPainter (screen, pixmap or printer).
class PainterCanvas : public TCanvas {
public:
    explicit PainterCanvas(QPainter& painter);
    // Every text drawn from now on is also appended to the recorder (nullptr: none).
    void setRecorder(std::vector<TextRun>* recorder) { m_recorder = recorder; }
    // Texts are measured and drawn through this cache (nullptr: shaped at every call).
    void setShapedTexts(ShapedTextCache* cache) { m_shapedTexts = cache; }

    int textWidth(const QString& text) override;
    int textHeight(const QString& text) override;
    void textOut(int x, int y, const QString& text) override;
    void fillRect(const TRect& rect) override;
    void line(int x1, int y1, int x2, int y2) override;
    void polygon(const QPolygon& points) override;
    void drawImage(int x, int y, const QImage& image) override;
    void stretchImage(const TRect& target, const QImage& image) override;
    void tileImage(const TRect& rect, const QImage& image) override;

    // Drawing from now on is kept inside the cell, which the painter is told only when
    // something could reach outside it: most cell texts fit, and clipping each cell costs.
    void setCellClip(const QRect& cell);
    void endCellClip();

    // The painter, for drawing the canvas does not know: clipped to the cell, if one is set.
    QPainter& painter() {
        clipToCell();
        return m_painter;
    }

protected:
    void fontChanged() override;

private:
    void clipToCell();
    // Clips to the cell unless the area lies inside it.
    void clipUnlessInside(const QRectF& area);

    const ShapedTextCache::Shaped* shaped(const QString& text);
    // Hands the canvas font and its colour to the painter unless it has them already: a grid
    // draws hundreds of cells in one font and colour.
    void applyTextFont();

    QPainter& m_painter;
    std::optional<QFontMetrics> m_metrics;
    int m_ascent = 0;
    int m_height = 0;
    int m_dpiX = 0;
    int m_dpiY = 0;
    QPen m_textPen;
    std::optional<QRect> m_cellClip;
    bool m_cellClipped = false; // the painter clips to m_cellClip
    std::vector<TextRun>* m_recorder = nullptr;
    ShapedTextCache* m_shapedTexts = nullptr;
};

// A canvas that only measures (automatic sizing outside painting); drawing does nothing.
class MeasureCanvas : public TCanvas {
public:
    explicit MeasureCanvas(const QFont& font);

    int textWidth(const QString& text) override { return m_metrics->horizontalAdvance(text); }
    int textHeight(const QString&) override { return m_metrics->height(); }
    void textOut(int, int, const QString&) override {}
    void fillRect(const TRect&) override {}
    void line(int, int, int, int) override {}
    void polygon(const QPolygon&) override {}
    void drawImage(int, int, const QImage&) override {}
    void stretchImage(const TRect&, const QImage&) override {}
    void tileImage(const TRect&, const QImage&) override {}

protected:
    void fontChanged() override { m_metrics.emplace(font().font); }

private:
    std::optional<QFontMetrics> m_metrics;
};
