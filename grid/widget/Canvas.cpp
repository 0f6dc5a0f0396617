/*
 * Draws grid cells through a QPainter (TPainterCanvas) or only measures text (TMeasureCanvas).
 * Font changes go through setFont, which calls fontChanged only when the QFont itself differs, and
 * the painter canvas then rebuilds its font metrics. Cell clipping is lazy: setCellClip records a
 * rectangle, a draw applies it only when it reaches outside, and the next setCellClip or
 * endCellClip drops it. Unrotated text is drawn from shaped glyph runs when a cache is set,
 * otherwise with QPainter text.
 */
#include "Canvas.h"

#include <QPainter>

TCanvas::~TCanvas() = default;

// Only the QFont is compared: a change of colour or angle alone is stored without rebuilding
// metrics.
void TCanvas::setFont(const TCanvasFont& font) {
    const bool sameFont = font.font == font_.font;
    font_ = font;
    if (!sameFont)
        fontChanged();
}

// fontChanged is called again after setFont because setFont skips it when the painter's font
// equals the default one, which would leave metrics_ empty.
TPainterCanvas::TPainterCanvas(QPainter& painter) : painter_(painter) {
    if (const QPaintDevice* device = painter.device()) {
        dpiX_ = device->logicalDpiX();
        dpiY_ = device->logicalDpiY();
    }
    TCanvasFont initial;
    initial.font = painter.font();
    setFont(initial);
    fontChanged();
}

void TPainterCanvas::fontChanged() {
    // Metrics are built for the painter's device, so widths and heights match its resolution.
    metrics_.emplace(font().font, painter_.device());
    ascent_ = metrics_->ascent();
    height_ = metrics_->height();
}

// Without a cache this gives null, and callers fall back to the font metrics.
const ShapedTextCache::Shaped* TPainterCanvas::shaped(const QString& text) {
    return shapedTexts_ ? shapedTexts_->shaped(font().font, painter_.device(), dpiX_, dpiY_, text)
                        : nullptr;
}

// Painter font and pen are set only when they differ, so many cells in one font cost no repeated
// state changes.
void TPainterCanvas::applyTextFont() {
    if (painter_.font() != font().font)
        painter_.setFont(font().font);
    const QColor color = ColorToQColor(font().color);
    if (textPen_.color() != color || textPen_.style() != Qt::SolidLine)
        textPen_ = QPen(color);
    // The pen set last shares its data with textPen_: no comparison of its fields.
    if (painter_.pen() != textPen_)
        painter_.setPen(textPen_);
}

// Any clip of the previous cell is switched off at once; the new rectangle is applied only when a
// draw needs it.
void TPainterCanvas::setCellClip(const QRect& cell) {
    if (cellClipped_)
        painter_.setClipping(false);
    cellClipped_ = false;
    cellClip_ = cell;
}

void TPainterCanvas::endCellClip() {
    if (cellClipped_)
        painter_.setClipping(false);
    cellClipped_ = false;
    cellClip_.reset();
}

void TPainterCanvas::clipToCell() {
    if (cellClip_ && !cellClipped_) {
        painter_.setClipRect(*cellClip_);
        cellClipped_ = true;
    }
}

// A draw wholly inside the cell leaves the painter unclipped; one reaching outside sets the clip
// once for the rest of the cell.
void TPainterCanvas::clipUnlessInside(const QRectF& area) {
    if (cellClip_ && !cellClipped_ && !QRectF(*cellClip_).contains(area))
        clipToCell();
}

int TPainterCanvas::textWidth(const QString& text) {
    // Only text at angle 0 is looked up in the cache; rotated text is measured by the metrics.
    const ShapedTextCache::Shaped* found = font().angle == 0 ? shaped(text) : nullptr;
    if (found)
        return found->width;
    return metrics_->horizontalAdvance(text);
}

int TPainterCanvas::textHeight(const QString&) {
    return height_;
}

void TPainterCanvas::textOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    // The recorder receives every non-empty text, even one drawn with no brush and no colour,
    // before the early return below.
    if (recorder_)
        recorder_->push_back({QRect(x, y, textWidth(text), height_), text, font(), brushColor()});
    const bool opaque = brushColor() != clNone;
    const bool visible = font().color != clNone;
    if (!opaque && !visible)
        return;
    if (font().angle == 0) {
        if (opaque) {
            const QRect box(x, y, textWidth(text), height_);
            clipUnlessInside(box);
            painter_.fillRect(box, ColorToQColor(brushColor()));
        }
        if (visible) {
            applyTextFont();
            // Shaped runs are clipped only when their ink reach, moved to the drawing point,
            // leaves the cell.
            if (const ShapedTextCache::Shaped* found = shaped(text)) {
                clipUnlessInside(found->reach.translated(x, y));
                // The runs carry the font's underline and strike-out as drawText would.
                for (const QGlyphRun& run : found->runs)
                    painter_.drawGlyphRun(QPointF(x, y), run);
            } else {
                clipToCell();
                painter_.drawText(QPoint(x, y + ascent_), text);
            }
        }
        return;
    }
    // Rotated text: the angle is in tenths of a degree and is negated for QPainter's clockwise
    // rotate, so 900 turns the text 90 degrees to read upwards; save and restore keep the rotation
    // and font from reaching later draws.
    clipToCell();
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

// No brush or an empty or inverted rectangle draws nothing and sets no clip.
void TPainterCanvas::fillRect(const TRect& rect) {
    if (brushColor() == clNone || rect.width() <= 0 || rect.height() <= 0)
        return;
    clipUnlessInside(rect.toQRect());
    painter_.fillRect(rect.toQRect(), ColorToQColor(brushColor()));
}

void TPainterCanvas::line(int x1, int y1, int x2, int y2) {
    clipToCell();
    // The cell clip is applied before this check, so even a skipped line sets it.
    if (penColor() == clNone || (x1 == x2 && y1 == y2))
        return;
    // Stop one pixel short of the end point, as the old line drawing did.
    const int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    // A width of 1 or less becomes 0, Qt's cosmetic one-pixel pen; the step back makes a line from
    // (0,0) to (10,0) end at (9,0).
    painter_.setPen(QPen(ColorToQColor(penColor()), penWidth() > 1 ? penWidth() : 0));
    painter_.drawLine(x1, y1, x2 - dx, y2 - dy);
    painter_.restore();
}

void TPainterCanvas::polygon(const QPolygon& points) {
    clipToCell();
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    // clNone as brush or pen colour gives no fill or no outline.
    painter_.setBrush(brushColor() == clNone ? QBrush(Qt::NoBrush)
                                             : QBrush(ColorToQColor(brushColor())));
    painter_.setPen(penColor() == clNone ? QPen(Qt::NoPen) : QPen(ColorToQColor(penColor()), 0));
    painter_.drawPolygon(points);
    painter_.restore();
}

void TPainterCanvas::drawImage(int x, int y, const QImage& image) {
    clipToCell();
    if (!image.isNull())
        painter_.drawImage(QPoint(x, y), image);
}

void TPainterCanvas::stretchImage(const TRect& target, const QImage& image) {
    clipToCell();
    if (!image.isNull() && target.width() > 0 && target.height() > 0)
        painter_.drawImage(target.toQRect(), image);
}

void TPainterCanvas::tileImage(const TRect& rect, const QImage& image) {
    clipToCell();
    if (image.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    // The image is converted to a pixmap on each call.
    painter_.drawTiledPixmap(rect.toQRect(), QPixmap::fromImage(image));
}

// As in the painter canvas, fontChanged is called explicitly so the metrics exist even when
// setFont saw no change.
TMeasureCanvas::TMeasureCanvas(const QFont& font) {
    TCanvasFont initial;
    initial.font = font;
    setFont(initial);
    fontChanged();
}
