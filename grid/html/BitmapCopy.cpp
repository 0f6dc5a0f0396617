/*
 * Paints a small bitmap so that its background takes the cell's colour: every pixel equal to the
 * top-left one is replaced in a copy, which is drawn unscaled at the rectangle's corner.
 */
#include "BitmapCopy.h"

QImage ReplaceBackground(const QImage& bitmap, const QColor& backColor) {
    if (bitmap.isNull())
        return bitmap;
    // ARGB32 makes each scan line an array of QRgb, so pixels compare as whole values.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, 0);
    const QRgb replacement = backColor.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == background)
                line[x] = replacement;
        }
    }
    return image;
}

void PaintBitmapTransparent(TCanvas& canvas, const QImage& bitmap, const QColor& backColor,
                            const TRect& rect) {
    if (bitmap.isNull())
        return;
    canvas.drawImage(rect.left, rect.top, ReplaceBackground(bitmap, backColor));
}
