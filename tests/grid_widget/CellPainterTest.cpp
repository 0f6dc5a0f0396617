#include "CellPainter.h"
#include "FakeCanvas.h"

#include <gtest/gtest.h>

namespace {

// How the screen and paper set a cell's lines (their frames below use their own units).
constexpr CellLineStyle kScreen{0, false, false, true};
constexpr CellLineStyle kPaper{4, true, true, false};

struct Drawn {
    int x;
    int y;
    QString text;
    bool operator==(const Drawn&) const = default;
};

std::vector<Drawn> Draw(const QString& text, bool multiLine, const CellTextFrame& frame,
                        TAlignment alignment, TVAlignment vAlignment, const CellLineStyle& style) {
    FakeCanvas canvas; // 6 pixels a character, 16 a line
    DrawCellText(canvas, text, multiLine, frame, alignment, vAlignment, style);
    std::vector<Drawn> drawn;
    for (const CanvasOp& op : canvas.texts())
        drawn.push_back({op.rect.left, op.rect.top, op.text});
    return drawn;
}

} // namespace

// Both devices read a cell alike; only a password differs: masked on the screen, left out on
// paper.
TEST(GridWidgetCellPainter, ReadsACellAlikeForScreenAndPaper) {
    ExtGridData grid;
    grid.SetColCount(2);
    grid.SetRowCount(6);
    grid.EnableHTML = true;
    grid.URLShow = true;
    struct Case {
        QString stored;
        QString drawn;
        bool html;
        bool link;
    };
    const Case cases[] = {
        {"plain", "plain", false, false},
        {"http://example.org/a", "example.org/a", false, true},
        {"mailto:ana@example.org", "ana@example.org", false, true},
        {"<B>http://example.org</B>", "<B>http://example.org</B>", true, false},
        {"{\\rtf1 ftp://example.org}", "example.org", false, true},
        {"=A1", "=A1", false, false},
    };
    for (int row = 0; row < int(std::size(cases)); ++row)
        grid.SetCells(0, row, cases[row].stored);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        for (PasswordView view : {PasswordView::Masked, PasswordView::Blank}) {
            const CellContent content = ReadCellContent(grid, 0, row, view);
            EXPECT_EQ(content.stored, c.stored);
            EXPECT_EQ(content.text, c.drawn) << c.stored.toStdString();
            EXPECT_EQ(content.html, c.html) << c.stored.toStdString();
            EXPECT_EQ(content.link, c.link) << c.stored.toStdString();
        }
    }
    grid.URLFull = true;
    EXPECT_EQ(ReadCellContent(grid, 0, 1, PasswordView::Blank).text, cases[1].stored);

    grid.SetCells(1, 0, QStringLiteral("secret"));
    grid.OnIsPasswordCell = [](int col, int, bool& password) { password = col == 1; };
    EXPECT_EQ(ReadCellContent(grid, 1, 0, PasswordView::Masked).text, QStringLiteral("******"));
    EXPECT_EQ(ReadCellContent(grid, 1, 0, PasswordView::Blank).text, QString());
}

// Where the lines of a cell land: the screen's text box has no insets, clips the cell and starts
// several lines at the top; paper keeps insets for left, right, top and bottom alignment
// (centring uses the whole box), spreads and aligns several lines as a block and draws every
// line whole.
TEST(GridWidgetCellPainter, PlacesLinesOnScreenAndPaper) {
    const CellTextFrame screen{{10, 20, 110, 41}};
    const CellTextFrame paper{{100, 200, 400, 300}, 12, 8};
    const QString longLine(100, u'x');
    struct Case {
        const char* what;
        QString text;
        const CellTextFrame& frame;
        TAlignment alignment;
        TVAlignment vAlignment;
        const CellLineStyle& style;
        std::vector<Drawn> expected;
    };
    const Case cases[] = {
        {"screen top left", "abc", screen, taLeftJustify, vtaTop, kScreen, {{10, 20, "abc"}}},
        {"screen bottom right",
         "abc",
         screen,
         taRightJustify,
         vtaBottom,
         kScreen,
         {{92, 25, "abc"}}},
        {"screen centred", "abc", screen, taCenter, vtaCenter, kScreen, {{51, 22, "abc"}}},
        {"paper top left", "abc", paper, taLeftJustify, vtaTop, kPaper, {{112, 208, "abc"}}},
        {"paper bottom right",
         "abc",
         paper,
         taRightJustify,
         vtaBottom,
         kPaper,
         {{370, 276, "abc"}}},
        {"paper centred", "abc", paper, taCenter, vtaCenter, kPaper, {{241, 242, "abc"}}},
        {"screen lines from the top, none below the cell",
         "ab\r\ncd\ref",
         screen,
         taLeftJustify,
         vtaBottom,
         kScreen,
         {{10, 20, "ab"}, {10, 36, "cd"}}},
        {"paper lines as a bottom block",
         "ab\r\ncd\ref",
         paper,
         taLeftJustify,
         vtaBottom,
         kPaper,
         {{112, 226, "ab"}, {112, 248, "cd"}, {112, 270, "ef"}}},
        {"paper overlong centred on the whole box",
         longLine,
         paper,
         taCenter,
         vtaTop,
         kPaper,
         {{-50, 208, longLine}}},
        {"paper overlong right whole",
         longLine,
         paper,
         taRightJustify,
         vtaTop,
         kPaper,
         {{-212, 208, longLine}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.text, true, c.frame, c.alignment, c.vAlignment, c.style), c.expected)
            << c.what;

    // The screen draws only the end of an overlong right-aligned line, flush with the box.
    const QString hugeLine(10000, u'x');
    const std::vector<Drawn> tail = Draw(hugeLine, false, screen, taRightJustify, vtaTop, kScreen);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_LT(tail[0].text.size(), hugeLine.size() / 10);
    EXPECT_GE(tail[0].text.size() * 6, screen.box.width());
    EXPECT_EQ(tail[0].x + tail[0].text.size() * 6, screen.box.right);
}

TEST(GridWidgetCellPainter, SpacesLinesAndDrawsBordersPerDevice) {
    EXPECT_EQ(CellLineStep(16, 1, kPaper), 16);
    EXPECT_EQ(CellLineStep(16, 3, kPaper), 22);
    EXPECT_EQ(CellLineStep(16, 3, kScreen), 16);

    // Screen cells hold their right and bottom edges outside; paper draws on the edges.
    const TRect cell{10, 20, 110, 41};
    for (const bool outside : {true, false}) {
        FakeCanvas canvas;
        DrawCellBorders(canvas, cell, cbLeft | cbRight | cbTop | cbBottom, outside);
        const int in = outside ? 1 : 0;
        const std::vector<TRect> expected = {{10, 20, 10, 41},
                                             {110 - in, 20, 110 - in, 41},
                                             {10, 20, 110, 20},
                                             {10, 41 - in, 110, 41 - in}};
        std::vector<TRect> lines;
        for (const CanvasOp& op : canvas.ops())
            if (op.kind == CanvasOp::Line)
                lines.push_back(op.rect);
        EXPECT_EQ(lines, expected) << outside;
    }
}

// The choices both devices make about a cell: the alignment (judged on the text the cell holds),
// the way its text is laid out (paper wraps only with NoAutoSize), the check box's glyph and the
// background fill.
TEST(GridWidgetCellPainter, DecidesACellOnceForScreenAndPaper) {
    ExtGridData grid;
    grid.SetColCount(2);
    grid.SetRowCount(5);
    grid.AutoNumAlign = true;
    grid.URLShow = true;
    const QStringList texts = {"42", "{\\rtf1 42}", "http://42", "<B>x</B>", "plain"};
    const TAlignment aligned[] = {taRightJustify, taLeftJustify, taLeftJustify, taLeftJustify,
                                  taLeftJustify};
    for (int row = 0; row < texts.size(); ++row) {
        grid.SetCells(0, row, texts[row]);
        EXPECT_EQ(CellAlignment(grid, 0, row), aligned[row]) << texts[row].toStdString();
    }
    grid.OnGetAlignment = [](int, int, TAlignment& alignment) { alignment = taCenter; };
    EXPECT_EQ(CellAlignment(grid, 0, 0), taCenter);

    struct Route {
        bool html;
        bool wordWrap;
        bool noAutoSize;
        CellTextRoute screen;
        CellTextRoute paper;
    };
    const Route routes[] = {
        {true, true, true, CellTextRoute::Html, CellTextRoute::Html},
        {false, false, true, CellTextRoute::Lines, CellTextRoute::Lines},
        {false, true, false, CellTextRoute::Wrapped, CellTextRoute::Lines},
        {false, true, true, CellTextRoute::Wrapped, CellTextRoute::Wrapped},
    };
    for (const Route& r : routes) {
        CellContent content;
        content.html = r.html;
        grid.WordWrap = r.wordWrap;
        grid.PrintSettings.NoAutoSize = r.noAutoSize;
        EXPECT_EQ(ChooseTextRoute(grid, content, CellDevice::Screen), r.screen);
        EXPECT_EQ(ChooseTextRoute(grid, content, CellDevice::Paper), r.paper);
    }

    grid.SetCheckTrue(QStringLiteral("T"));
    grid.SetCells(1, 0, QStringLiteral("T"));
    grid.SetCells(1, 1, QStringLiteral("F"));
    TCellGraphic box;
    box.Kind = ctDataCheckBox;
    EXPECT_EQ(CheckGlyphOf(grid, 1, 0, box), CheckGlyph::Ticked);
    EXPECT_EQ(CheckGlyphOf(grid, 1, 1, box), CheckGlyph::Clear);
    box.Kind = ctCheckBox;
    box.State = true;
    EXPECT_EQ(CheckGlyphOf(grid, 1, 1, box), CheckGlyph::Ticked);
    box.Kind = ctImageList;
    EXPECT_EQ(CheckGlyphOf(grid, 1, 0, box), CheckGlyph::None);

    for (const bool painted : {false, true}) {
        FakeCanvas canvas;
        FillCellBackground(canvas, {0, 0, 10, 10}, clYellow, painted);
        EXPECT_EQ(canvas.ops().size(), painted ? 0u : 1u);
        EXPECT_EQ(canvas.brushColor(), clNone); // no second background behind the text
    }
}
