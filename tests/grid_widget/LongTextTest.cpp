// Very long cell texts cost what their visible part costs: shortening, the visible part of an
// over-wide line, and the mini-HTML engine with one huge word.
#include "FakeCanvas.h"
#include "FitText.h"
#include "MiniHtml.h"

#include <gtest/gtest.h>

namespace {

// Counts the characters measured, to show that the work does not grow with the text.
class CountingCanvas : public FakeCanvas {
public:
    int textWidth(const QString& text) override {
        measured += text.size();
        return FakeCanvas::textWidth(text);
    }
    qsizetype measured = 0;
};

const QString kHugeWord = QString(100 * 1024, u'x');

} // namespace

TEST(GridWidgetLongText, ShortensA100KbLineByMeasuringOnlyItsBeginning) {
    CountingCanvas canvas; // 6 pixels a character
    EXPECT_EQ(FitCellText(canvas, kHugeWord, 59), QStringLiteral("xxxxxx..."));
    EXPECT_LT(canvas.measured, 5000);
}

TEST(GridWidgetLongText, FindsTheOverflowingPartFromEitherEnd) {
    FakeCanvas canvas;
    struct Case {
        QString line;
        int width;
        qsizetype prefix; // -1: fits
        qsizetype suffix;
    };
    const Case cases[] = {
        {QStringLiteral("abcdefghij"), 60, -1, -1}, // exact fit
        {QStringLiteral("abcdefghij"), 59, 10, 10}, // the first probe holds the whole line
        {QString(), 0, -1, -1},
        {kHugeWord, 600, 256, 256}, // 256 characters are 1536 pixels
        {kHugeWord, 3000, 512, 512},
    };
    for (const Case& c : cases) {
        // The width measured on the way is that of the whole line, or of the part returned.
        int prefixWidth = -2;
        int suffixWidth = -2;
        EXPECT_EQ(OverflowPrefixLength(canvas, c.line, c.width, &prefixWidth), c.prefix) << c.width;
        EXPECT_EQ(OverflowSuffixLength(canvas, c.line, c.width, &suffixWidth), c.suffix) << c.width;
        EXPECT_EQ(prefixWidth, canvas.textWidth(c.prefix < 0 ? c.line : c.line.left(c.prefix)));
        EXPECT_EQ(suffixWidth, canvas.textWidth(c.suffix < 0 ? c.line : c.line.right(c.suffix)));
    }
    // A cut never separates the halves of a surrogate pair; the part's width is then unknown.
    const QString line =
        QString(255, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(1000, u'b');
    int width = 0;
    EXPECT_EQ(OverflowPrefixLength(canvas, line, 100, &width), 257);
    EXPECT_EQ(width, -1);
}

TEST(GridWidgetLongText, AFittingLineIsMeasuredOnce) {
    CountingCanvas canvas;
    int width = 0;
    EXPECT_EQ(OverflowPrefixLength(canvas, QStringLiteral("abcdef"), 100, &width), -1);
    EXPECT_EQ(width, 36);
    EXPECT_EQ(canvas.measured, 6);
}

TEST(GridWidgetLongText, SkipsTheHiddenRestOfAHugeWordWhenWrapping) {
    for (const bool literal : {true, false}) {
        CountingCanvas canvas;
        HtmlDrawParams params;
        params.rect = {0, 0, 200, 100};
        params.literal = literal;
        HtmlDrawResult result;
        DrawHTMLText(canvas, QStringLiteral("short ") + kHugeWord + QStringLiteral(" tail"), params,
                     result);
        // "short" on the first line, then as much of the word as passes the line's end.
        EXPECT_LT(canvas.drawnText().size(), 2000) << literal;
        EXPECT_LT(canvas.measured, 20000) << literal;
        EXPECT_TRUE(canvas.drawnText().startsWith(QStringLiteral("short"))) << literal;
        EXPECT_TRUE(canvas.drawnText().contains(QStringLiteral("tail"))) << literal;
    }
}

TEST(GridWidgetLongText, AlignsWrappedPlainTextRightAndCentred) {
    struct Case {
        int alignment;
        int expectedLeft; // of the line "bb" (12 pixels) in a text area 1 .. 100
    };
    // The engine starts its area one pixel in: right edge 100, left edge 1.
    const Case cases[] = {{0, 1}, {1, 100 - 12}, {2, 1 + (99 - 12) / 2}};
    for (const Case& c : cases) {
        FakeCanvas canvas;
        HtmlDrawParams params;
        params.rect = {0, 0, 100, 100};
        params.literal = true;
        params.alignment = c.alignment;
        HtmlDrawResult result;
        DrawHTMLText(canvas, QStringLiteral("aaaaaaaaaaaa aaaa\nbb"), params, result);
        const auto texts = canvas.texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, QStringLiteral("bb"));
        EXPECT_EQ(texts.back().rect.left, c.expectedLeft) << c.alignment;
    }
}
