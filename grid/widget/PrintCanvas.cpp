/*
 * Draws grid print output onto a QPainter in print units, with fonts sized by PrintFont and
 * metrics kept in m_metrics, which fontChanged rebuilds for each new font. Each drawing call
 * returns at once when there is no painter, so the same canvas measures text without a device. A
 * colour of clNone suppresses the fill, text or line that would use it.
 */
#include "PrintCanvas.h"

#include "GridColor.h"

#include <QPainter>
#include <algorithm>

QFont PrintFont(const QFont& base, double scale) {
    QFont font = base;
    const double points =
        base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize() * 72.0 / kScreenDpi;
    // Example: a 10-point font at scale 1 gets 10 * 254 / 72 = 35 units (truncated). A size given
    // in pixels is first turned into points at 96 dots an inch. The size is never below 1.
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
        // Any style not listed draws solid.
        return Qt::SolidLine;
    }
}

PrintCanvas::PrintCanvas(QPainter* painter) : m_painter(painter) {
    CanvasFont initial;
    initial.font = PrintFont(QFont(), 1.0);
    setFont(initial);
    // Called here so that m_metrics holds metrics before the first textWidth or textHeight, both
    // of which dereference it.
    fontChanged();
}

void PrintCanvas::textOut(int x, int y, const QString& text) {
    if (!m_painter || text.isEmpty())
        return;
    // The background spans the text's width and one line's height and is painted before the text.
    if (brushColor() != clNone)
        m_painter->fillRect(QRect(x, y, textWidth(text), m_metrics->height()),
                            ColorToQColor(brushColor()));
    if (font().color == clNone)
        return;
    m_painter->setFont(font().font);
    m_painter->setPen(ColorToQColor(font().color));
    // drawText takes the baseline, so the ascent is added to make y the top of the text.
    if (font().angle == 0) {
        m_painter->drawText(QPoint(x, y + m_metrics->ascent()), text);
        return;
    }
    m_painter->save();
    m_painter->translate(x, y);
    // The angle is in tenths of a degree; it is negated because a positive angle in Qt turns
    // clockwise on a y-down device.
    m_painter->rotate(-font().angle / 10.0);
    m_painter->drawText(QPoint(0, m_metrics->ascent()), text);
    m_painter->restore();
}

void PrintCanvas::fillRect(const TRect& rect) {
    if (m_painter && brushColor() != clNone && rect.width() > 0 && rect.height() > 0)
        m_painter->fillRect(rect.toQRect(), ColorToQColor(brushColor()));
}

void PrintCanvas::line(int x1, int y1, int x2, int y2) {
    if (!m_painter || penColor() == clNone)
        return;
    m_painter->setPen(QPen(ColorToQColor(penColor()), penWidth(), m_style));
    m_painter->drawLine(x1, y1, x2, y2);
}

void PrintCanvas::polygon(const QPolygon& points) {
    if (!m_painter)
        return;
    m_painter->setBrush(brushColor() == clNone ? QBrush(Qt::NoBrush)
                                               : QBrush(ColorToQColor(brushColor())));
    m_painter->setPen(QPen(ColorToQColor(penColor()), penWidth()));
    m_painter->drawPolygon(points);
    // The brush is reset so that later drawing on the painter is not filled.
    m_painter->setBrush(Qt::NoBrush);
}

void PrintCanvas::drawImage(int x, int y, const QImage& image) {
    if (m_painter && !image.isNull())
        stretchImage({x, y, x + int(image.width() * kUnitsPerScreenPixel),
                      y + int(image.height() * kUnitsPerScreenPixel)},
                     image);
}

void PrintCanvas::stretchImage(const TRect& target, const QImage& image) {
    if (m_painter && !image.isNull() && target.width() > 0 && target.height() > 0)
        m_painter->drawImage(target.toQRect(), image);
}
