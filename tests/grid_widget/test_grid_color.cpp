/*
 * Checks three drawing helpers with GoogleTest tables: colour conversion between grid colours and
 * QColor, text shortened to a pixel width with "...", and a QPainter-backed canvas drawing into a
 * white QImage. Each table loop prints the failing case's input with its expectation.
 */
#include "Canvas.h"
#include "FakeCanvas.h"
#include "FitText.h"
#include "GridColor.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// The lowest byte is red: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF. System colours come
// from a fixed table, so they do not depend on the running desktop. A number the table lacks gives
// black. clNone and an invalid QColor convert to each other.
TEST(GridWidgetColor, ConvertsValuesThroughTheFixedSystemTable) {
    struct Case {
        TColor value;
        QColor expected;
    };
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
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
    EXPECT_EQ(QColorToColor(QColor()), clNone);
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), RGBColor(1, 2, 3));
}

// At 6 pixels per character, "abcdefghij" needs 60. At 59, "abcdef..." is 54 pixels, while
// "abcdefg..." would be 60, so six letters stay. At 24, "a..." just fits. Below that, even one
// letter plus dots does not fit, so the result is empty, as it is for "ab" at 6.
TEST(GridWidgetFitText, CutsByWidthWithThreeDots) {
    TFakeCanvas canvas; // 6 pixels a character
    struct Case {
        const char* line;
        int width;
        const char* expected;
    };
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

// A clNone brush leaves the image untouched. A fill stops before its right and bottom edges. With
// the font colour set to clNone, the brush colour shows behind the drawn text.
TEST(GridWidgetCanvas, ClearBrushFillsNothingAndTextSitsOnTheBrushColour) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TPainterCanvas canvas(painter);
        canvas.setBrushColor(clNone);
        canvas.fillRect({0, 0, 40, 20});
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
        canvas.setBrushColor(clRed);
        canvas.fillRect({0, 0, 10, 10});
        // Right and bottom edges lie outside the rectangle.
        EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white));
        TCanvasFont font = canvas.font();
        font.color = clNone;
        canvas.setFont(font);
        canvas.setBrushColor(clBlue);
        canvas.textOut(20, 0, QStringLiteral("x"));
        EXPECT_EQ(image.pixelColor(20, 1), QColor(Qt::blue));
        // Text measures have a positive height, and a longer string is wider.
        EXPECT_GT(canvas.textHeight(QStringLiteral("gh")), 0);
        EXPECT_GT(canvas.textWidth(QStringLiteral("gh")), canvas.textWidth(QStringLiteral("g")));
    }
}
