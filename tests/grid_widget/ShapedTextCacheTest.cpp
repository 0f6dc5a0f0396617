// Texts shaped once: the cache measures as the font's metrics do, draws the same pixels as a
// plain drawText (leaving it the texts it lays out its own way), and shapes again when the font
// changes.
#include "ShapedTextCache.h"
#include "Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

const QStringList kTexts = {
    QStringLiteral("João Silva <joao.silva@uol.com.br>"),
    QStringLiteral("Promoção imperdível — só hoje, 70% off"),
    QStringLiteral("مرحبا بالعالم"), // right to left
    QStringLiteral("emoji 😀 and ✓"), // outside the basic plane
    QStringLiteral("tab\tand  spaces"),
    QString(),
};

QImage Drawn(const QString& text, const QFont& font, ShapedTextCache* cache) {
    QImage image(600, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    canvas.setShapedTexts(cache);
    CanvasFont canvasFont;
    canvasFont.font = font;
    canvasFont.color = clBlack;
    canvas.setFont(canvasFont);
    canvas.textOut(4, 6, text);
    return image;
}

TEST(ShapedTextCache, MeasuresAndDrawsAsThePlainWayDoes) {
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (bool underline : {false, true}) {
        QFont font(QStringLiteral("DejaVu Sans"), 9);
        font.setUnderline(underline);
        const QFontMetrics metrics(font, &device);
        ShapedTextCache cache;
        for (const QString& text : kTexts) {
            SCOPED_TRACE(text.toStdString());
            if (const ShapedTextCache::Shaped* shaped = cache.shaped(font, &device, text)) {
                EXPECT_EQ(shaped->width, metrics.horizontalAdvance(text));
            }
            EXPECT_EQ(Drawn(text, font, &cache), Drawn(text, font, nullptr));
        }
    }
}

TEST(ShapedTextCache, KeepsAShapeUntilTheFontChanges) {
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    ShapedTextCache cache;
    const QFont small(QStringLiteral("DejaVu Sans"), 9);
    const QFont large(QStringLiteral("DejaVu Sans"), 18);
    const QString text = QStringLiteral("Relatório mensal");
    const ShapedTextCache::Shaped* first = cache.shaped(small, &device, text);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.shaped(small, &device, text), first); // kept, not shaped again
    EXPECT_EQ(cache.shaped(large, &device, text)->width,
              QFontMetrics(large, &device).horizontalAdvance(text));
    EXPECT_EQ(cache.shaped(small, &device, text)->width,
              QFontMetrics(small, &device).horizontalAdvance(text));
    // Texts drawText lays out its own way are left to it.
    EXPECT_EQ(cache.shaped(small, &device, QStringLiteral("a\tb")), nullptr);
    EXPECT_EQ(cache.shaped(small, &device, QStringLiteral("שלום")), nullptr);
}

// The last text is answered without a look-up; texts shaped in between must not leave it
// answering with another text's shape.
TEST(ShapedTextCache, EachTextGetsItsOwnShapeWhateverWasAskedBefore) {
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    const QFontMetrics metrics(font, &device);
    ShapedTextCache cache;
    QStringList texts;
    for (int i = 0; i < 300; ++i) // enough new texts to make the table grow and move
        texts.append(QStringLiteral("Fatura nº %1").arg(i * 7919));
    const QString first = texts.front();
    for (const QString& text : texts) {
        ASSERT_EQ(cache.shaped(font, &device, first)->width, metrics.horizontalAdvance(first));
        ASSERT_EQ(cache.shaped(font, &device, text)->width, metrics.horizontalAdvance(text));
        // An equal text in another string, and the one that was asked before it.
        const QString copy(text.constData(), text.size());
        ASSERT_EQ(cache.shaped(font, &device, copy)->width, metrics.horizontalAdvance(text));
    }
    EXPECT_EQ(cache.shaped(font, &device, QStringLiteral("Fatura"))->width,
              metrics.horizontalAdvance(QStringLiteral("Fatura")));
}

// A canvas told its cell clips only when a drawing could reach outside it; what it draws
// must be what a painter clipped to the cell from the start draws.
TEST(ShapedTextCache, ACellClipSetLazilyDrawsAsAClipSetAtOnce) {
    const QRect cell(20, 10, 90, 21);
    struct Case {
        const char* what;
        std::function<void(TCanvas&)> draw;
    };
    const std::vector<Case> cases = {
        {"text that fits", [](TCanvas& c) { c.textOut(22, 12, QStringLiteral("Casa")); }},
        {"text past the right edge",
         [](TCanvas& c) { c.textOut(22, 12, QStringLiteral("Microsoft Outlook Express 6.00")); }},
        {"text from left of the cell",
         [](TCanvas& c) { c.textOut(14, 12, QStringLiteral("Lida")); }},
        {"marks stacked above the line",
         [](TCanvas& c) {
             c.textOut(22, 12, QString::fromUtf8("a\u0301\u0301\u0301\u0301\u0301"));
         }},
        {"text on its brush past the edge",
         [](TCanvas& c) {
             c.setBrushColor(clYellow);
             c.textOut(60, 12, QStringLiteral("documento_65.pdf"));
         }},
        {"a fill wider than the cell",
         [](TCanvas& c) {
             c.setBrushColor(clRed);
             c.fillRect({0, 0, 200, 40});
         }},
        {"a line across", [](TCanvas& c) { c.line(0, 20, 200, 20); }},
    };
    const QFont font(QStringLiteral("DejaVu Sans"), 9);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QImage images[2];
        for (int lazy = 0; lazy < 2; ++lazy) {
            QImage& image = images[lazy];
            image = QImage(200, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            ShapedTextCache cache;
            PainterCanvas canvas(painter);
            canvas.setShapedTexts(&cache);
            canvas.setFont({font, clBlack, 0});
            if (lazy)
                canvas.setCellClip(cell);
            else
                painter.setClipRect(cell);
            test.draw(canvas);
            canvas.endCellClip();
        }
        EXPECT_EQ(images[1], images[0]);
        // Nothing outside the cell.
        int outside = 0;
        for (int y = 0; y < images[1].height(); ++y)
            for (int x = 0; x < images[1].width(); ++x)
                outside += !cell.contains(x, y) && images[1].pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
