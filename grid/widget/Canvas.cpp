#include "Canvas.h"

#include "ShapedTextCache.h"

#include <QPainter>

TCanvas::~TCanvas() = default;

void TCanvas::setFont(const TCanvasFont& font) {
    const bool sameFont = font.font == font_.font;
    font_ = font;
    if (!sameFont)
        fontChanged();
}

TPainterCanvas::TPainterCanvas(QPainter& painter) : painter_(painter) {
    TCanvasFont initial;
    initial.font = painter.font();
    setFont(initial);
    fontChanged();
}

void TPainterCanvas::fontChanged() {
    metrics_.emplace(font().font, painter_.device());
}

int TPainterCanvas::textWidth(const QString& text) {
    const ShapedTextCache::Shaped* shaped =
        shapedTexts_ && font().angle == 0
            ? shapedTexts_->shaped(font().font, painter_.device(), text)
            : nullptr;
    if (shaped)
        return shaped->width;
    return metrics_->horizontalAdvance(text);
}

int TPainterCanvas::textHeight(const QString&) {
    return metrics_->height();
}

void TPainterCanvas::textOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    if (recorder_)
        recorder_->push_back(
            {QRect(x, y, textWidth(text), metrics_->height()), text, font(), brushColor()});
    const bool opaque = brushColor() != clNone;
    const bool visible = font().color != clNone;
    if (!opaque && !visible)
        return;
    if (font().angle == 0) {
        if (opaque)
            painter_.fillRect(QRect(x, y, textWidth(text), metrics_->height()),
                              ColorToQColor(brushColor()));
        if (visible) {
            painter_.setFont(font().font);
            painter_.setPen(ColorToQColor(font().color));
            const ShapedTextCache::Shaped* shaped =
                shapedTexts_ ? shapedTexts_->shaped(font().font, painter_.device(), text) : nullptr;
            if (shaped) {
                // The runs carry the font's underline and strike-out as drawText would.
                for (const QGlyphRun& run : shaped->runs)
                    painter_.drawGlyphRun(QPointF(x, y), run);
            } else {
                painter_.drawText(QPoint(x, y + metrics_->ascent()), text);
            }
        }
        return;
    }
    painter_.save();
    painter_.setFont(font().font);
    painter_.translate(x, y);
    painter_.rotate(-font().angle / 10.0);
    if (opaque)
        painter_.fillRect(QRect(0, 0, textWidth(text), metrics_->height()),
                          ColorToQColor(brushColor()));
    if (visible) {
        painter_.setPen(ColorToQColor(font().color));
        painter_.drawText(QPoint(0, metrics_->ascent()), text);
    }
    painter_.restore();
}

void TPainterCanvas::fillRect(const TRect& rect) {
    if (brushColor() == clNone || rect.width() <= 0 || rect.height() <= 0)
        return;
    painter_.fillRect(rect.toQRect(), ColorToQColor(brushColor()));
}

void TPainterCanvas::line(int x1, int y1, int x2, int y2) {
    if (penColor() == clNone || (x1 == x2 && y1 == y2))
        return;
    // Stop one pixel short of the end point, as the old line drawing did.
    const int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(QPen(ColorToQColor(penColor()), penWidth() > 1 ? penWidth() : 0));
    painter_.drawLine(x1, y1, x2 - dx, y2 - dy);
    painter_.restore();
}

void TPainterCanvas::polygon(const QPolygon& points) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBrush(brushColor() == clNone ? QBrush(Qt::NoBrush)
                                             : QBrush(ColorToQColor(brushColor())));
    painter_.setPen(penColor() == clNone ? QPen(Qt::NoPen) : QPen(ColorToQColor(penColor()), 0));
    painter_.drawPolygon(points);
    painter_.restore();
}

void TPainterCanvas::drawImage(int x, int y, const QImage& image) {
    if (!image.isNull())
        painter_.drawImage(QPoint(x, y), image);
}

void TPainterCanvas::stretchImage(const TRect& target, const QImage& image) {
    if (!image.isNull() && target.width() > 0 && target.height() > 0)
        painter_.drawImage(target.toQRect(), image);
}

void TPainterCanvas::tileImage(const TRect& rect, const QImage& image) {
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    painter_.drawTiledPixmap(rect.toQRect(), QPixmap::fromImage(image));
}

TMeasureCanvas::TMeasureCanvas(const QFont& font) {
    TCanvasFont initial;
    initial.font = font;
    setFont(initial);
    fontChanged();
}
