/*
 * Implements the canvas over a QPainter and the canvas that only measures. TCanvas::setFont stores
 * the font and calls fontChanged only when the QFont itself differs, and that is where each
 * subclass rebuilds its QFontMetrics. PainterCanvas measures and draws texts through an optional
 * ShapedTextCache and copies each text to an optional recorder. It sets the cell clip on the
 * painter lazily, only for a drawing that may leave the cell, and keeps it until setCellClip or
 * endCellClip turns it off.
 */
#include "Canvas.h"

#include <QPainter>

TCanvas::~TCanvas() = default;

// A change of colour or angle alone keeps the metrics, which depend only on the QFont.
void TCanvas::setFont(const CanvasFont& font) {
    const bool sameFont = font.font == m_font.font;
    m_font = font;
    if (!sameFont)
        fontChanged();
}

PainterCanvas::PainterCanvas(QPainter& painter) : m_painter(painter) {
    if (const QPaintDevice* device = painter.device()) {
        m_dpiX = device->logicalDpiX();
        m_dpiY = device->logicalDpiY();
    }
    CanvasFont initial;
    initial.font = painter.font();
    setFont(initial);
    // setFont skips fontChanged when the painter's font equals a default QFont, so this call makes
    // sure m_metrics exists before anything is measured.
    fontChanged();
}

void PainterCanvas::fontChanged() {
    m_metrics.emplace(font().font, m_painter.device());
    m_ascent = m_metrics->ascent();
    m_height = m_metrics->height();
}

const ShapedTextCache::Shaped* PainterCanvas::shaped(const QString& text) {
    return m_shapedTexts
               ? m_shapedTexts->shaped(font().font, m_painter.device(), m_dpiX, m_dpiY, text)
               : nullptr;
}

void PainterCanvas::applyTextFont() {
    if (m_painter.font() != font().font)
        m_painter.setFont(font().font);
    const QColor color = ColorToQColor(font().color);
    // The pen is rebuilt only when its colour or style differs, so a run of cells in one colour
    // keeps one pen.
    if (m_textPen.color() != color || m_textPen.style() != Qt::SolidLine)
        m_textPen = QPen(color);
    // The pen set last shares its data with m_textPen: no comparison of its fields.
    if (m_painter.pen() != m_textPen)
        m_painter.setPen(m_textPen);
}

// The previous cell's clip is dropped at once; the new one is only remembered until some drawing
// needs it.
void PainterCanvas::setCellClip(const QRect& cell) {
    if (m_cellClipped)
        m_painter.setClipping(false);
    m_cellClipped = false;
    m_cellClip = cell;
}

void PainterCanvas::endCellClip() {
    if (m_cellClipped)
        m_painter.setClipping(false);
    m_cellClipped = false;
    m_cellClip.reset();
}

void PainterCanvas::clipToCell() {
    if (m_cellClip && !m_cellClipped) {
        m_painter.setClipRect(*m_cellClip);
        m_cellClipped = true;
    }
}

// Example: a cell at (0,0) of 100x20 and a text box at (5,2) of 35x14: the box lies inside, so the
// painter stays unclipped.
void PainterCanvas::clipUnlessInside(const QRectF& area) {
    if (m_cellClip && !m_cellClipped && !QRectF(*m_cellClip).contains(area))
        clipToCell();
}

int PainterCanvas::textWidth(const QString& text) {
    const ShapedTextCache::Shaped* found = font().angle == 0 ? shaped(text) : nullptr;
    if (found)
        return found->width;
    return m_metrics->horizontalAdvance(text);
}

int PainterCanvas::textHeight(const QString&) {
    return m_height;
}

void PainterCanvas::textOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    // Recorded before the early return below, so a text with neither a brush nor a colour is
    // recorded too.
    if (m_recorder)
        m_recorder->push_back({QRect(x, y, textWidth(text), m_height), text, font(), brushColor()});
    const bool opaque = brushColor() != clNone;
    const bool visible = font().color != clNone;
    if (!opaque && !visible)
        return;
    // For unrotated text, the background box and the glyphs are each clipped only if they leave
    // the cell; for the glyphs, the shaped text's reach decides, not its width.
    if (font().angle == 0) {
        if (opaque) {
            const QRect box(x, y, textWidth(text), m_height);
            clipUnlessInside(box);
            m_painter.fillRect(box, ColorToQColor(brushColor()));
        }
        if (visible) {
            applyTextFont();
            if (const ShapedTextCache::Shaped* found = shaped(text)) {
                clipUnlessInside(found->reach.translated(x, y));
                // The runs carry the font's underline and strike-out as drawText would.
                for (const QGlyphRun& run : found->runs)
                    m_painter.drawGlyphRun(QPointF(x, y), run);
            } else {
                // Without shaped glyphs their extent is unknown, so the clip is always set;
                // drawText takes a baseline, hence y plus the ascent.
                clipToCell();
                m_painter.drawText(QPoint(x, y + m_ascent), text);
            }
        }
        return;
    }
    // Rotated text is always clipped and drawn in a saved painter state. The angle is in tenths of
    // a degree counter-clockwise, while Qt rotates clockwise: angle 900 becomes rotate(-90).
    clipToCell();
    m_painter.save();
    m_painter.setFont(font().font);
    m_painter.translate(x, y);
    m_painter.rotate(-font().angle / 10.0);
    if (opaque)
        m_painter.fillRect(QRect(0, 0, textWidth(text), m_metrics->height()),
                           ColorToQColor(brushColor()));
    if (visible) {
        m_painter.setPen(ColorToQColor(font().color));
        m_painter.drawText(QPoint(0, m_metrics->ascent()), text);
    }
    m_painter.restore();
}

void PainterCanvas::fillRect(const TRect& rect) {
    if (brushColor() == clNone || rect.width() <= 0 || rect.height() <= 0)
        return;
    clipUnlessInside(rect.toQRect());
    m_painter.fillRect(rect.toQRect(), ColorToQColor(brushColor()));
}

void PainterCanvas::line(int x1, int y1, int x2, int y2) {
    clipToCell();
    if (penColor() == clNone || (x1 == x2 && y1 == y2))
        return;
    // Stop one pixel short of the end point, as the old line drawing did.
    const int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    // dx and dy are the sign of each direction, so a line from (0,0) to (10,0) ends at (9,0).
    const int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 1 is passed as 0, Qt's one-pixel cosmetic pen; antialiasing is off so the line keeps
    // to whole pixels.
    m_painter.setPen(QPen(ColorToQColor(penColor()), penWidth() > 1 ? penWidth() : 0));
    m_painter.drawLine(x1, y1, x2 - dx, y2 - dy);
    m_painter.restore();
}

void PainterCanvas::polygon(const QPolygon& points) {
    clipToCell();
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setBrush(brushColor() == clNone ? QBrush(Qt::NoBrush)
                                              : QBrush(ColorToQColor(brushColor())));
    m_painter.setPen(penColor() == clNone ? QPen(Qt::NoPen) : QPen(ColorToQColor(penColor()), 0));
    m_painter.drawPolygon(points);
    m_painter.restore();
}

void PainterCanvas::drawImage(int x, int y, const QImage& image) {
    clipToCell();
    if (!image.isNull())
        m_painter.drawImage(QPoint(x, y), image);
}

void PainterCanvas::stretchImage(const TRect& target, const QImage& image) {
    clipToCell();
    if (!image.isNull() && target.width() > 0 && target.height() > 0)
        m_painter.drawImage(target.toQRect(), image);
}

void PainterCanvas::tileImage(const TRect& rect, const QImage& image) {
    clipToCell();
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    m_painter.drawTiledPixmap(rect.toQRect(), QPixmap::fromImage(image));
}

// Called explicitly because setFont skips fontChanged when the font equals the default QFont.
MeasureCanvas::MeasureCanvas(const QFont& font) {
    CanvasFont initial;
    initial.font = font;
    setFont(initial);
    fontChanged();
}
