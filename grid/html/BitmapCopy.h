// Copying a small bitmap with a transparent background colour: the colour of its top-left pixel
// marks the background, which is painted in the cell's own colour instead.
#pragma once

#include "Canvas.h"

#include <QColor>
#include <QImage>

// The bitmap at its own size in the top-left corner of rect, every pixel of the top-left
// pixel's colour replaced by backColor.
void PaintBitmapTransparent(TCanvas& canvas, const QImage& bitmap, const QColor& backColor,
                            const TRect& rect);

// The bitmap as it is painted: its background pixels replaced by backColor.
QImage ReplaceBackground(const QImage& bitmap, const QColor& backColor);
