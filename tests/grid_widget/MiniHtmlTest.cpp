/*
 * Tests the mini-HTML engine by drawing markup onto a fake canvas that records each text, image,
 * tile and fill with its rectangle, font and brush, then checking those in pixels. Draw keeps the
 * recorded canvas, the result and the hit flag together, while Measure runs the engine with
 * measureOnly and reads only sizes and plain text. The cases cover line breaking, alignment,
 * lists, entities, links and hit testing, the clamping of sizes, colours, indents and list depth,
 * literal mode, pictures from files and from an image list, and the cost of huge input.
 */
#include "MiniHtml.h"
#include "FakeCanvas.h"
#include "ImageList.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The fake canvas: a 10-point character is 6 pixels wide (7 bold) and 16 high.
namespace {

// Holds the canvas that recorded the drawing next to the result and the hit flag, so a test can
// inspect all three after one Draw call.
struct Drawn {
    FakeCanvas canvas;
    HtmlDrawResult result;
    bool hit = false;
};

// Only the rectangle is set; every other field keeps the default of HtmlDrawParams, so a test
// turns on hit testing, literal mode or measuring itself.
HtmlDrawParams InRect(int left, int top, int right, int bottom) {
    HtmlDrawParams p;
    p.rect = {left, top, right, bottom};
    return p;
}

// The return value of DrawHTMLText is kept as hit; the link tests read true as the point lying on
// a link.
std::unique_ptr<Drawn> Draw(const QString& text, const HtmlDrawParams& params) {
    auto d = std::make_unique<Drawn>();
    d->hit = DrawHTMLText(d->canvas, text, params, d->result);
    return d;
}

// A 65535-pixel height keeps any text from being cut off by the rectangle, and a measuring pass
// must never report a hit; with a width of 37, "abc ab" measures 18 by 32.
HtmlDrawResult Measure(const QString& text, int width = 65535) {
    HtmlDrawParams p = InRect(0, 0, width, 65535);
    p.measureOnly = true;
    FakeCanvas canvas;
    HtmlDrawResult result;
    EXPECT_FALSE(DrawHTMLText(canvas, text, p, result));
    return result;
}

} // namespace

// Bold "Hello" is 5 characters of 7 pixels, so the plain blank starts at 1 + 35 = 36 and "world"
// shares the first line's top.
TEST(GridWidgetMiniHtml, BoldWordThenPlainTextOnOneLine) {
    auto d = Draw(QStringLiteral("<B>Hello</B> world"), InRect(0, 0, 200, 100));
    const auto texts = d->canvas.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Hello"));
    EXPECT_TRUE(texts[0].font.font.bold());
    EXPECT_EQ(texts[0].rect.left, 1);
    EXPECT_EQ(texts[1].text, QStringLiteral(" "));
    EXPECT_FALSE(texts[1].font.font.bold());
    EXPECT_EQ(texts[1].rect.left, 1 + 5 * 7);
    EXPECT_EQ(texts[2].text, QStringLiteral("world"));
    EXPECT_EQ(texts[2].rect.top, texts[0].rect.top);
    EXPECT_EQ(Measure(QStringLiteral("<B>Hello</B> world")).plainText,
              QStringLiteral("Hello world"));
    // The canvas gets its font and brush back.
    EXPECT_FALSE(d->canvas.font().font.bold());
    EXPECT_EQ(d->canvas.brushColor(), clWhite);
}

// Each entity is replaced once, scanning left to right: "&amp;lt;" gives "&lt;", not "<". Names
// match in any case, an unknown entity or a lone ampersand stays as written, and in "&&lt;" the
// first ampersand is kept while "&lt;" is replaced. ReplaceHTMLEntities and the engine's plain
// text must agree on every case.
TEST(GridWidgetMiniHtml, EntitiesAreReplacedOnceLeftToRight) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},   {"&gt;&lt;", "><"},       {"&AMP;&Quot;", "&\""},
        {"&foo; &", "&foo; &"}, {"a&lt;b&gt;c", "a<b>c"}, {"&&lt;", "&<"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceHTMLEntities(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(Measure(QString::fromUtf8(c.in)).plainText, QString::fromUtf8(c.out)) << c.in;
    }
}

// "ab cd" is 30 pixels, so the paragraph starts at 70 and ends on the right edge at 100. After
// </P>, "xyz" (18 pixels) goes to the next line at top 16 and starts at 82. For the centred case
// the area runs from 1 to 101, so "ab" starts at 1 + (100 - 12) / 2 = 45.
TEST(GridWidgetMiniHtml, RightAlignedParagraphsKeepTheirAlignment) {
    auto d = Draw(QStringLiteral("<P align=\"right\">ab cd</P>xyz"), InRect(0, 0, 100, 100));
    const auto texts = d->canvas.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rect.left, 100 - 30); // "ab cd" ends on the right edge
    EXPECT_EQ(texts[1].rect.right, 100);
    EXPECT_EQ(texts[2].text, QStringLiteral("xyz")); // next line, still right-aligned
    EXPECT_EQ(texts[2].rect.left, 100 - 18);
    EXPECT_EQ(texts[2].rect.top, 16);
    auto centred = Draw(QStringLiteral("<P align=\"center\">ab</P>"), InRect(0, 0, 101, 100));
    EXPECT_EQ(centred->canvas.texts()[0].rect.left, 1 + (100 - 12) / 2);
}

// "ab " takes 18 pixels, and the 90-pixel word after it stays on the first line at 19 and runs
// past the right edge. In "abc ab" the word would end exactly at 36 and still wraps to top 16,
// whereas "abc a" ends at 30 and stays.
TEST(GridWidgetMiniHtml, OverWideWordStaysAndExactWidthWraps) {
    // The line area is one pixel narrower than the rectangle: 36 pixels.
    auto wide = Draw(QStringLiteral("ab abcdefghijklmno"), InRect(0, 0, 37, 100));
    auto texts = wide->canvas.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].rect.left, 1 + 18);
    EXPECT_EQ(texts[1].rect.top, texts[0].rect.top);
    EXPECT_GT(texts[1].rect.right, 37);

    auto exact = Draw(QStringLiteral("abc ab"), InRect(0, 0, 37, 100));
    texts = exact->canvas.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].rect.left, 1); // 24 + 12 = 36 would fill the line exactly
    EXPECT_EQ(texts[1].rect.top, 16);

    auto fits = Draw(QStringLiteral("abc a"), InRect(0, 0, 37, 100));
    EXPECT_EQ(fits->canvas.texts()[1].rect.top, 0);
    // A word as wide as the whole line stays where it is.
    EXPECT_EQ(Draw(QStringLiteral("abc abcdef"), InRect(0, 0, 37, 100))->canvas.texts()[1].rect.top,
              0);
    // The widest line is "abc" with its trailing blank dropped, 18 pixels; the two lines of 16
    // pixels give a height of 32.
    EXPECT_EQ(Measure(QStringLiteral("abc ab"), 37).xSize, 18); // the line's last blank is left out
    EXPECT_EQ(Measure(QStringLiteral("abc ab"), 37).ySize, 32);
}

TEST(GridWidgetMiniHtml, NestedListsIndentAndAlternateBullets) {
    auto d =
        Draw(QStringLiteral("<UL><LI>one<LI>two<UL><LI>three</UL></UL>"), InRect(0, 0, 300, 300));
    const auto texts = d->canvas.texts();
    ASSERT_EQ(texts.size(), 6u);
    const QString bullet(QChar(0x2022));
    EXPECT_EQ(texts[0].text, bullet);
    EXPECT_EQ(texts[0].rect.left, 1);
    EXPECT_EQ(texts[1].text, QStringLiteral("one"));
    EXPECT_EQ(texts[1].rect.left, 13);
    EXPECT_EQ(texts[2].text, bullet);
    EXPECT_EQ(texts[2].rect.top, 16);
    EXPECT_EQ(texts[4].text, QStringLiteral("o"));
    EXPECT_EQ(texts[4].rect.left, 13);
    EXPECT_EQ(texts[4].rect.top, 32);
    EXPECT_EQ(texts[5].rect.left, 25);
    // Outside any list the bullet stands 12 pixels left and adds no width.
    auto bare = Draw(QStringLiteral("<LI>x"), InRect(20, 0, 300, 300));
    EXPECT_EQ(bare->canvas.texts()[0].rect.left, 21 - 12);
    EXPECT_EQ(bare->canvas.texts()[1].rect.left, 21);
}

// Everything from an unclosed "<" onwards is dropped. Empty text and a lone "<" still measure one
// 16-pixel line, and in "x<#tag>y" only the angle brackets disappear while "#tag" stays in the
// plain text.
TEST(GridWidgetMiniHtml, UnclosedTagEndsTheTextAndEmptyTextHasOneLine) {
    auto d = Draw(QStringLiteral("ab <cd ef"), InRect(0, 0, 200, 100));
    EXPECT_EQ(d->canvas.drawnText(), QStringLiteral("ab "));
    EXPECT_EQ(Measure(QStringLiteral("ab <cd ef")).plainText, QStringLiteral("ab "));
    const HtmlDrawResult empty = Measure(QString());
    EXPECT_EQ(empty.xSize, 0);
    EXPECT_EQ(empty.ySize, 16);
    EXPECT_EQ(Measure(QStringLiteral("<")).ySize, 16);
    EXPECT_EQ(Measure(QStringLiteral("x<#tag>y")).plainText, QStringLiteral("x#tagy"));
}

// Hit testing uses the same layout as drawing: the point at 52 lies on the blank that ends the
// link, between 48 and 54, and the link's href comes back as the anchor.
TEST(GridWidgetMiniHtml, HitTestsLinksWhereTheyAreDrawn) {
    const QString text = QStringLiteral("x <A href=\"target\">go now </A>y");
    // "x " 0-12, "go " 12-30, "now " 30-54 from the line left at 1; the blank is 48-54.
    HtmlDrawParams p = InRect(0, 0, 200, 100);
    p.checkAnchor = true;
    p.selected = true;
    p.point = QPoint(1 + 51, 8);
    auto onBlank = Draw(text, p);
    EXPECT_TRUE(onBlank->hit);
    EXPECT_EQ(onBlank->result.anchor, QStringLiteral("target"));
    EXPECT_TRUE(onBlank->canvas.texts().empty()); // hit testing draws nothing

    p.point = QPoint(1 + 6, 8); // on "x"
    EXPECT_FALSE(Draw(text, p)->hit);
    p.point = QPoint(1 + 20, 0); // above the text band
    EXPECT_FALSE(Draw(text, p)->hit);
    p.point = QPoint(1 + 20, 20); // below the line
    EXPECT_FALSE(Draw(text, p)->hit);

    // Right alignment puts "go" at 188 to 200 in the 200-pixel rectangle, so the point at 194 hits
    // it, while the left-hand spot at 8 misses.
    const QString right = QStringLiteral("<P align=\"right\"><A href=\"r\">go</A></P>");
    p.point = QPoint(200 - 6, 8);
    auto rightHit = Draw(right, p);
    EXPECT_TRUE(rightHit->hit);
    EXPECT_EQ(rightHit->result.anchor, QStringLiteral("r"));
    p.point = QPoint(8, 8); // where a left-aligned link would be
    EXPECT_FALSE(Draw(right, p)->hit);

    // A measuring pass never reports a hit, even with checkAnchor set and the point on the link.
    p.measureOnly = true;
    p.point = QPoint(1 + 20, 8);
    EXPECT_FALSE(Draw(text, p)->hit);
}

// The link draws in blue with an underline, and both end at </A>. With blink off, the blinking
// text takes the canvas brush colour, here yellow, and the brush comes back unchanged.
TEST(GridWidgetMiniHtml, LinkColoursAndBlink) {
    auto link = Draw(QStringLiteral("<A href=\"x\">a</A>b"), InRect(0, 0, 200, 100));
    auto texts = link->canvas.texts();
    EXPECT_EQ(texts[0].font.color, clBlue);
    EXPECT_TRUE(texts[0].font.font.underline());
    EXPECT_EQ(texts[1].font.color, clBlack);
    EXPECT_FALSE(texts[1].font.font.underline());

    HtmlDrawParams p = InRect(0, 0, 200, 100);
    p.blink = false;
    FakeCanvas canvas;
    canvas.setBrushColor(clYellow);
    HtmlDrawResult result;
    DrawHTMLText(canvas, QStringLiteral("<BLINK>on</BLINK>off"), p, result);
    texts = canvas.texts();
    EXPECT_EQ(texts[0].font.color, clYellow);
    EXPECT_EQ(texts[1].font.color, clBlack);
    EXPECT_EQ(texts[0].brush, clNone); // text has no background of its own
    EXPECT_EQ(canvas.brushColor(), clYellow);
}

// Sizes above kHtmlMaxFontSize, even a 20-digit one, are cut down to it. Zero, negative and
// unquoted sizes leave the default 10 points. Colours accept "#RRGGBB" or a cl name, and a short,
// non-hex, empty or unknown value leaves black. The size and colour end at </FONT>.
TEST(GridWidgetMiniHtml, FontSizesAndColoursAreClamped) {
    struct Case {
        const char* tag;
        int points;
        TColor color;
    };
    const Case cases[] = {
        {"<FONT size=\"12\">", 12, clBlack},
        {"<FONT size=\"100000\">", kHtmlMaxFontSize, clBlack},
        {"<FONT size=\"99999999999999999999\">", kHtmlMaxFontSize, clBlack},
        {"<FONT size=\"0\">", 10, clBlack},
        {"<FONT size=\"-4\">", 10, clBlack},
        {"<FONT size=12>", 10, clBlack},
        {"<FONT color=\"#FF0000\">", 10, clRed},
        {"<FONT color=\"clred\">", 10, clRed},
        {"<FONT color=\"clunknown\">", 10, clBlack},
        {"<FONT color=\"#12\">", 10, clBlack},
        {"<FONT color=\"#zz0000\">", 10, clBlack},
        {"<FONT color=\"#\">", 10, clBlack},
        {"<FONT bgcolor=\"#0000FF\">", 10, clBlack},
    };
    for (const Case& c : cases) {
        auto d =
            Draw(QString::fromUtf8(c.tag) + QStringLiteral("x</FONT>y"), InRect(0, 0, 500, 500));
        const auto texts = d->canvas.texts();
        ASSERT_EQ(texts.size(), 2u) << c.tag;
        EXPECT_EQ(texts[0].font.font.pointSize(), c.points) << c.tag;
        EXPECT_EQ(texts[0].font.color, c.color) << c.tag;
        EXPECT_EQ(texts[1].font.font.pointSize(), 10) << c.tag;
    }
    // bgcolor does not change the text colour; it becomes the brush behind that text only, and the
    // text after </FONT> has no brush.
    auto bg = Draw(QStringLiteral("<FONT bgcolor=\"#0000FF\">x</FONT>y"), InRect(0, 0, 99, 99));
    EXPECT_EQ(bg->canvas.texts()[0].brush, RGBColor(0, 0, 255));
    EXPECT_EQ(bg->canvas.texts()[1].brush, clNone);
    // The measured height of a clamped line equals the fake canvas's line height for
    // kHtmlMaxFontSize.
    EXPECT_EQ(Measure(QStringLiteral("<FONT size=\"100000\">x")).ySize,
              FakeCanvas::lineHeight(QFont(QStringLiteral("Fake"), kHtmlMaxFontSize)));
}

// An indent is capped at kHtmlMaxIndent, plus 6 for "a". An indent only moves text forward: "ab"
// ends at 12, so "c" goes to 40 and the width is 46, but after "abcdefghij" (60 pixels) "c" stays
// at 60 and the width is 66.
TEST(GridWidgetMiniHtml, IndentsListDepthAndRotationsAreBounded) {
    EXPECT_EQ(Measure(QStringLiteral("<IND x=\"99999999\">a")).xSize, kHtmlMaxIndent + 6);
    EXPECT_EQ(Measure(QStringLiteral("ab<IND x=\"40\">c")).xSize, 46);
    EXPECT_EQ(Measure(QStringLiteral("abcdefghij<IND x=\"40\">c")).xSize, 66);
    // A thousand nested lists indent only kHtmlMaxListLevel levels of 12 pixels each.
    QString deepList;
    for (int i = 0; i < 1000; ++i)
        deepList += QStringLiteral("<UL>");
    EXPECT_EQ(Measure(deepList + QStringLiteral("<LI>x")).xSize, kHtmlMaxListLevel * 12 + 6);

    // Angles are stored in tenths of a degree and nest: each </R> brings back the enclosing angle,
    // a surplus </R> leaves 0, and the canvas ends at angle 0.
    auto d =
        Draw(QStringLiteral("<R a=\"90\">a<R a=\"45\">b</R>c</R>d</R>e"), InRect(0, 0, 500, 500));
    const auto texts = d->canvas.texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].font.angle, 900);
    EXPECT_EQ(texts[1].font.angle, 450);
    EXPECT_EQ(texts[2].font.angle, 900);
    EXPECT_EQ(texts[3].font.angle, 0);
    EXPECT_EQ(texts[4].font.angle, 0);
    EXPECT_EQ(d->canvas.font().angle, 0);
}

// In literal mode tags and entities are drawn as they stand and nothing becomes bold, but "\r\n"
// still breaks the line and is not drawn, so "next" starts at top 16.
TEST(GridWidgetMiniHtml, LiteralTextIsNeverMarkup) {
    HtmlDrawParams p = InRect(0, 0, 500, 500);
    p.literal = true;
    auto d = Draw(QStringLiteral("<B>x</B> &amp; <A href=\"y\">\r\nnext"), p);
    EXPECT_EQ(d->canvas.drawnText(), QStringLiteral("<B>x</B> &amp; <A href=\"y\">next"));
    for (const CanvasOp& op : d->canvas.texts())
        EXPECT_FALSE(op.font.font.bold());
    EXPECT_EQ(d->canvas.texts().back().rect.top, 16);
}

// A 40-pixel rectangle holds two whole 16-pixel lines. The third would start at 32 and end past
// 40, so it is left out, yet measuring counts all four lines, 64 pixels, and each <BR> appears as
// "\r" in the plain text.
TEST(GridWidgetMiniHtml, TextBelowTheRectangleIsNotDrawnButMeasured) {
    const QString text = QStringLiteral("a<BR>b<BR>c<BR>d");
    auto d = Draw(text, InRect(0, 0, 100, 40));
    EXPECT_EQ(d->canvas.drawnText(), QStringLiteral("ab"));
    EXPECT_EQ(Measure(text).ySize, 64);
    EXPECT_EQ(Measure(text).plainText, QStringLiteral("a\rb\rc\rd"));
}

// The text is about 100 KB of repeated words. Only the lines that fit in the 40-pixel rectangle
// produce canvas operations.
TEST(GridWidgetMiniHtml, HugeCellCostsWorkInProportionToItsLength) {
    QString text;
    while (text.size() < 100 * 1024)
        text += QStringLiteral("word <B>bold</B> ");
    auto d = Draw(text, InRect(0, 0, 300, 40));
    EXPECT_LT(d->canvas.ops().size(), 100u); // only the lines that fit are drawn

    // Counting textWidth calls bounds the measuring work to at most four per blank, so the cost
    // grows with the length of the text; a height over 1000 shows that every line was laid out.
    class CountingCanvas : public FakeCanvas {
    public:
        int calls = 0;
        int textWidth(const QString& s) override {
            ++calls;
            return FakeCanvas::textWidth(s);
        }
    } canvas;
    HtmlDrawParams p = InRect(0, 0, 300, 65535);
    p.measureOnly = true;
    HtmlDrawResult result;
    DrawHTMLText(canvas, text, p, result);
    const qsizetype pieces = text.count(u' ');
    EXPECT_LE(canvas.calls, 4 * pieces);
    EXPECT_GT(result.ySize, 1000);
}

TEST(GridWidgetMiniHtml, PicturesComeOnlyFromRegularFilesAndTheImageList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage red(8, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(png));
    QFile empty(dir.filePath(QStringLiteral("empty.png")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // The 8-by-10 picture is drawn at its own size from the area's left edge at 1, and "x" adds 6
    // pixels, giving 14.
    auto withFile = Draw(QStringLiteral("<IMG src=\"file://%1\">x").arg(png), InRect(0, 0, 99, 99));
    bool imageDrawn = false;
    for (const CanvasOp& op : withFile->canvas.ops())
        imageDrawn |= op.kind == CanvasOp::Image && op.rect == TRect{1, 0, 9, 10};
    EXPECT_TRUE(imageDrawn);
    EXPECT_EQ(Measure(QStringLiteral("<IMG src=\"file://%1\">x").arg(png)).xSize, 8 + 6);

    // Each source below must yield only text with the 6-pixel width of "x": a device file, a
    // directory, an empty file, a missing file, the system and resource names, and an index when
    // no image list is given.
    const QString refused[] = {
        QStringLiteral("<IMG src=\"file:///dev/zero\">x"),
        QStringLiteral("<IMG src=\"file://%1\">x").arg(dir.path()),
        QStringLiteral("<IMG src=\"file://%1\">x").arg(empty.fileName()),
        QStringLiteral("<IMG src=\"file:///no/such/file.bmp\">x"),
        QStringLiteral("<IMG src=\"ssys:123\">x"),
        // Control characters in a name from markup never reach the file-type database.
        QStringLiteral("<IMG src=\"lsys:ab") + QChar(0) + QChar(0) + QStringLiteral(".o\">x"),
        QStringLiteral("<IMG src=\"ssys:a\x01.pdf\">x"),
        QStringLiteral("<IMG src=\"res://nothing\">x"),
        QStringLiteral("<IMG src=\"idx:3\">x"),
    };
    for (const QString& text : refused) {
        auto d = Draw(text, InRect(0, 0, 99, 99));
        for (const CanvasOp& op : d->canvas.ops())
            EXPECT_EQ(op.kind, CanvasOp::Text) << text.toStdString();
        EXPECT_EQ(Measure(text).xSize, 6) << text.toStdString();
    }

    // An image from the list is drawn at the list's 16-by-12 size rather than the picture's 8 by
    // 10, so the text after it starts at 17.
    ImageList images(16, 12);
    images.add(red);
    HtmlDrawParams p = InRect(0, 0, 99, 99);
    p.images = &images;
    auto fromList = Draw(QStringLiteral("<IMG src=\"idx:0\" align=\"top\">x"), p);
    ASSERT_EQ(fromList->canvas.ops().size(), 2u);
    EXPECT_EQ(fromList->canvas.ops()[0].rect, (TRect{1, 0, 17, 12}));
    EXPECT_EQ(fromList->canvas.ops()[1].rect.left, 17);
}

// A background that loads is tiled over the whole rectangle before the text. An empty file, a
// device or a directory leaves only the text operation, and bgcolor gives a fill first.
TEST(GridWidgetMiniHtml, BodyBackgroundThatDoesNotLoadIsSkipped) {
    QTemporaryDir dir;
    QImage tile(4, 4, QImage::Format_RGB32);
    tile.fill(Qt::green);
    const QString png = dir.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(tile.save(png));
    QFile empty(dir.filePath(QStringLiteral("empty.bmp")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    auto good =
        Draw(QStringLiteral("<BODY background=\"file://%1\">x").arg(png), InRect(0, 0, 50, 30));
    ASSERT_FALSE(good->canvas.ops().empty());
    EXPECT_EQ(good->canvas.ops()[0].kind, CanvasOp::TileImage);
    EXPECT_EQ(good->canvas.ops()[0].rect, (TRect{0, 0, 50, 30}));

    for (const QString& path : {empty.fileName(), QStringLiteral("/dev/zero"), dir.path()}) {
        auto d = Draw(QStringLiteral("<BODY background=\"file://%1\">x").arg(path),
                      InRect(0, 0, 50, 30));
        ASSERT_EQ(d->canvas.ops().size(), 1u);
        EXPECT_EQ(d->canvas.ops()[0].kind, CanvasOp::Text);
    }
    auto colour = Draw(QStringLiteral("<BODY bgcolor=\"clred\">x"), InRect(0, 0, 50, 30));
    EXPECT_EQ(colour->canvas.ops()[0].kind, CanvasOp::Fill);
    EXPECT_EQ(colour->canvas.ops()[0].brush, clRed);
}

// An unclosed "<" removes the rest, a lone ">" stays and empty tags vanish. Colour names map to
// RGB or system colours, and an unknown name gives black. A hex colour needs exactly six hex
// digits after "#", otherwise no value is returned.
TEST(GridWidgetMiniHtml, StripTagsAndColourNames) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"<B>a</B>b", "ab"}, {"a<b", "a"}, {"a>b", "a>b"}, {"", ""}, {"<><>x<", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripHTMLTags(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(HTMLColorByName(QStringLiteral("clnavy")), RGBColor(0, 0, 128));
    EXPECT_EQ(HTMLColorByName(QStringLiteral("clwindow")), SystemColor(5));
    EXPECT_EQ(HTMLColorByName(QStringLiteral("clinfobk")), SystemColor(24));
    EXPECT_EQ(HTMLColorByName(QStringLiteral("nonsense")), clBlack);
    EXPECT_EQ(HTMLHexColor(QStringLiteral("#102030")), RGBColor(0x10, 0x20, 0x30));
    EXPECT_EQ(HTMLHexColor(QStringLiteral("#abcdef")), RGBColor(0xAB, 0xCD, 0xEF));
    EXPECT_FALSE(HTMLHexColor(QStringLiteral("#12345")).has_value());
    EXPECT_FALSE(HTMLHexColor(QStringLiteral("#12345g")).has_value());
}
