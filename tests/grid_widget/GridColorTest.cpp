/*
 * Checks the grid's drawing helpers without a grid: conversion between TColor and QColor both ways
 * (including system colour numbers and clNone), FitCellText measured on a FakeCanvas, and
 * PainterCanvas and PaintBitmapTransparent drawing into QImages that are then read pixel by pixel.
 * Each test builds its own images and canvases, so none depends on another.
 */
#include "GridColor.h"
#include "BitmapCopy.h"
#include "Canvas.h"
#include "FakeCanvas.h"
#include "FitText.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(GridWidgetColor, ConvertsValuesThroughTheFixedSystemTable) {
    struct Case {
        TColor value;
        QColor expected;
    };
    // In 0x00FF8040 the low byte is red and the third byte blue, giving red 0x40, green 0x80 and
    // blue 0xFF. The 0x02FF0000 case checks that a set top byte leaves plain blue 255.
    const Case cases[] = {
        {RGBColor(255, 0, 0), QColor(255, 0, 0)},
        {0x00FF8040, QColor(0x40, 0x80, 0xFF)},
        {SystemColor(scWindow), QColor(255, 255, 255)},
        {SystemColor(scHighlight), QColor(10, 36, 106)},
        {SystemColor(scInfoBk), QColor(255, 255, 225)},
        {SystemColor(scBtnFace), QColor(212, 208, 200)},
        {SystemColor(200), QColor(0, 0, 0)}, // unknown number
        {0x02FF0000, QColor(0, 0, 255)},     // top byte ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToQColor(c.value), c.expected) << std::hex << c.value;
    // clNone and an invalid QColor map to each other in both directions.
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
    EXPECT_EQ(QColorToColor(QColor()), clNone);
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), RGBColor(1, 2, 3));
}

TEST(GridWidgetFitText, CutsByWidthWithThreeDots) {
    FakeCanvas canvas; // 6 pixels a character
    struct Case {
        const char* line;
        int width;
        const char* expected;
    };
    // At 6 pixels a character, ten characters take 60. At 59, "abcdef..." (9 characters, 54
    // pixels) is the longest cut that fits, since seven letters with the dots would take 60. At 24
    // only "a..." fits, and at 23 nothing does. "ab" at 6 is too wide whole and can't hold even
    // "a...", so it gives an empty result.
    const Case cases[] = {
        {"abcdefghij", 60, "abcdefghij"}, // exact fit is unchanged
        {"abcdefghij", 59, "abcdef..."},  // one pixel too wide
        {"abcdefghij", 24, "a..."},
        {"abcdefghij", 23, ""}, // not even one character plus "..."
        {"abcdefghij", -5, ""},
        {"", 0, ""},
        {"ab", 6, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitCellText(canvas, QString::fromUtf8(c.line), c.width),
                  QString::fromUtf8(c.expected))
            << c.line << " in " << c.width;
}

// A clNone brush is expected to paint nothing, and text on a clNone font colour is expected to sit
// on a background in the brush colour.
TEST(GridWidgetCanvas, ClearBrushFillsNothingAndTextSitsOnTheBrushColour) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter);
        canvas.setBrushColor(clNone);
        canvas.fillRect({0, 0, 40, 20});
        // The clNone fill left the white image untouched.
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
        canvas.setBrushColor(clRed);
        canvas.fillRect({0, 0, 10, 10});
        // Right and bottom edges lie outside the rectangle.
        EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
        // With the font colour set to clNone, the pixel just under the top of the text is expected
        // to be the blue brush.
        CanvasFont font = canvas.font();
        font.color = clNone;
        canvas.setFont(font);
        canvas.setBrushColor(clBlue);
        canvas.textOut(20, 0, QStringLiteral("x"));
        EXPECT_EQ(image.pixelColor(20, 1), QColor(Qt::blue));
        // Text measures are only checked as positive and as growing with the text, so they hold
        // for any font.
        EXPECT_GT(canvas.textHeight(QStringLiteral("gh")), 0);
        EXPECT_GT(canvas.textWidth(QStringLiteral("gh")), canvas.textWidth(QStringLiteral("g")));
    }
}

TEST(GridWidgetBitmap, CopiesAtTheRectCornerWithTheBackgroundReplaced) {
    // A 3x2 bitmap whose top-left colour (magenta) is its background, with one black pixel.
    QImage bitmap(3, 2, QImage::Format_RGB32);
    bitmap.fill(QColor(255, 0, 255));
    bitmap.setPixelColor(1, 1, Qt::black);

    // The 3 by 2 bitmap lands at the rectangle's corner (4, 5) and covers x 4 to 6 and y 5 to 6.
    // Its magenta becomes the green cell colour, and bitmap pixel (1, 1) becomes target (5, 6).
    QImage target(10, 10, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        PainterCanvas canvas(painter);
        PaintBitmapTransparent(canvas, bitmap, QColor(0, 128, 0), TRect{4, 5, 9, 9});
    }
    EXPECT_EQ(target.pixelColor(4, 5), QColor(0, 128, 0)); // background now the cell colour
    EXPECT_EQ(target.pixelColor(5, 6), QColor(Qt::black)); // drawn pixel kept
    EXPECT_EQ(target.pixelColor(7, 5), QColor(Qt::white)); // nothing past the bitmap's size
    EXPECT_EQ(target.pixelColor(3, 5), QColor(Qt::white)); // nothing before the corner

    // An empty bitmap draws nothing.
    QImage untouched = target;
    {
        QPainter painter(&target);
        PainterCanvas canvas(painter);
        PaintBitmapTransparent(canvas, QImage(), Qt::red, TRect{0, 0, 5, 5});
    }
    EXPECT_EQ(target, untouched);
}
