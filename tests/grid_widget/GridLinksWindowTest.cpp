// The grid's links, hints, scroll hints, fixed edges, drawing switches, disjunct row
// selection, its own cursors and bitmaps, and following its window's size.
#include "ExtStringGrid.h"
#include "GridResources.h"
#include "GridUnderTest.h"
#include "GuiTestMain.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

using QorTest::MakeGrid;
using QorTest::Shot;

// The recorded run of a text, drawn by the last paint.
std::optional<TextRun> RunOf(TExtStringGrid& grid, const QString& text) {
    // Installs a recorder, forces one paint through Shot, then detaches the recorder so later
    // paints don't write into this local vector after it goes out of scope. The first run whose
    // trimmed text matches wins, so spaces around a link word don't block the match, and with two
    // equal texts the one painted first is returned.
    std::vector<TextRun> runs;
    grid.SetTextRunRecorder(&runs);
    Shot(grid);
    grid.SetTextRunRecorder(nullptr);
    for (const TextRun& run : runs)
        if (run.text.trimmed() == text)
            return run;
    return std::nullopt;
}

// Delivers a ToolTip help event straight to the viewport with both local and global positions, so
// the grid's hint code runs at once without any hover delay.
void SendToolTip(TExtStringGrid& grid, const QPoint& pos) {
    QHelpEvent event(QEvent::ToolTip, pos, grid.viewport()->mapToGlobal(pos));
    QCoreApplication::sendEvent(grid.viewport(), &event);
}

} // namespace

// QtTest runs each private slot below as its own test against a freshly made grid or window.
class TestGridLinksWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlySafeLinksAct();
    void linkClicksAreReportedAndCellJumpsMove();
    void hoveringALinkFiresEnterAndExit();
    void hintsArePlainTextInTheHintColour();
    void draggedThumbsShowScrollHints();
    void fixedCellsGetRaisedOrBlackEdges();
    void defaultDrawingOffLeavesCellsToTheHandler();
    void textColourHandlerColoursText();
    void disjunctRowsBuildASetWithCtrl();
    void headerPressesSelectWholeColumnsAndRows();
    void ownCursorsAndBitmapsAreBuiltIn();
    void followsItsWindowOnlyWithSizeWithForm();
    void scrollStyleFollowsItsSetters();
    void stretchesTheLastColumnWhenColumnsChange();
};

void TestGridLinksWindow::onlySafeLinksAct() {
    const struct {
        const char* target;
        bool acts;
    } cases[] = {
        {"http://example.org", true},
        {"HTTPS://example.org/a?b", true},
        {"mailto:a@b.c", true},
        {"CELL://R2C3", true},
        {"cell://r2c3", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org", false},
        {"http://", false},
        {"", false},
        {"  http://x.org  ", true},
        {"data:text/html,x", false},
    };
    // QVERIFY2 prints the target on failure, so the failing case is named.
    for (const auto& c : cases)
        QVERIFY2(TExtStringGrid::IsActingLink(QString::fromUtf8(c.target)) == c.acts, c.target);

    // Column 1 is widened to 400 pixels so both anchors fit on one line and each word has its own
    // recorded run.
    auto grid = MakeGrid(3, 4, QSize(600, 200));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetColWidths(1, 400);
    d.SetCells(
        1, 1, QStringLiteral("<A href=\"http://x.org\">go</A> <A href=\"javascript:x()\">bad</A>"));
    const auto go = RunOf(*grid, QStringLiteral("go"));
    const auto bad = RunOf(*grid, QStringLiteral("bad"));
    QVERIFY(go && bad);
    // AnchorAt gives the href under a point only for an acting link; the javascript anchor is
    // drawn but yields an empty string.
    QCOMPARE(grid->AnchorAt(go->rect.center()), QStringLiteral("http://x.org"));
    QCOMPARE(grid->AnchorAt(bad->rect.center()), QString());

    // Plain-text addresses count only with URLShow, and only safe ones.
    d.SetCells(1, 2, QStringLiteral("https://example.org"));
    // Cell at column 1, row 2 holds a file address that must stay inert even once URLShow is on.
    d.SetCells(2, 2, QStringLiteral("file:///etc/passwd"));
    // CellRect takes column then row, like SetCells, so this is the cell holding the plain https
    // text.
    const QPoint plain = grid->CellRect(1, 2).center();
    QCOMPARE(grid->AnchorAt(plain), QString());
    // No repaint happens between setting URLShow and the next AnchorAt, so the flag is read at
    // query time.
    d.URLShow = true;
    QCOMPARE(grid->AnchorAt(plain), QStringLiteral("https://example.org"));
    QCOMPARE(grid->AnchorAt(grid->CellRect(2, 2).center()), QString());
}

void TestGridLinksWindow::linkClicksAreReportedAndCellJumpsMove() {
    // Forty rows in a 200-pixel-high window puts row 30 out of view, so the cell jump must also
    // scroll.
    auto grid = MakeGrid(4, 40, QSize(500, 200));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetColWidths(1, 200);
    d.SetCells(1, 1, QStringLiteral("<A href=\"mailto:a@b.c\">mail</A>"));
    d.SetCells(1, 2, QStringLiteral("<A href=\"CELL://R30C2\">jump</A>"));
    QStringList clicked;
    QStringList opened;
    bool handle = true;
    d.OnGetCellColor = nullptr;
    // The handler gets row before column, and the grid opens the link itself through OnOpenLink
    // only when autoHandle is left true.
    grid->OnAnchorClick = [&](int row, int col, const QString& anchor, bool& autoHandle) {
        clicked << QStringLiteral("%1,%2 %3").arg(row).arg(col).arg(anchor);
        autoHandle = handle;
    };
    grid->OnOpenLink = [&](const QString& url) { opened << url; };
    // Counts ordinary cell clicks to prove that a click on a link is not also passed to
    // OnClickCell.
    int cellClicks = 0;
    grid->OnClickCell = [&](int, int) { ++cellClicks; };

    const auto mail = RunOf(*grid, QStringLiteral("mail"));
    QVERIFY(mail);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, mail->rect.center());
    QCOMPARE(clicked, QStringList{QStringLiteral("1,1 mailto:a@b.c")});
    QCOMPARE(opened, QStringList{QStringLiteral("mailto:a@b.c")});
    QCOMPARE(cellClicks, 0); // a link click stops there

    // With autoHandle false the click is still reported, but nothing is opened, so opened keeps
    // one entry.
    handle = false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, mail->rect.center());
    QCOMPARE(opened.size(), 1);

    handle = true;
    // A CELL link moves the cursor to row 30, column 2 instead of opening anything, so opened
    // stays at one.
    const auto jump = RunOf(*grid, QStringLiteral("jump"));
    QVERIFY(jump);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, jump->rect.center());
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 30));
    // A non-empty rect for row 30 shows that the jump scrolled the target into view.
    QVERIFY(!grid->CellRect(2, 30).isEmpty());
    QCOMPARE(opened.size(), 1);

    // A jump outside the grid does nothing.
    d.SetCells(1, grid->TopRow(), QStringLiteral("<A href=\"CELL://R999C1\">far</A>"));
    // The far link was put into the current top row so it is on screen after the scroll. Row 999
    // lies past the 40 rows, so the cursor stays at (2, 30).
    const auto far = RunOf(*grid, QStringLiteral("far"));
    QVERIFY(far);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, far->rect.center());
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 30));
}

void TestGridLinksWindow::hoveringALinkFiresEnterAndExit() {
    auto grid = MakeGrid(3, 4);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->Data().SetColWidths(1, 200);
    grid->Data().SetCells(1, 1, QStringLiteral("see <A href=\"http://a.org\">here</A>"));
    QStringList events;
    grid->OnAnchorEnter = [&](int row, int col, const QString& a) {
        events << QStringLiteral("enter %1,%2 %3").arg(row).arg(col).arg(a);
    };
    grid->OnAnchorExit = [&](int row, int col, const QString& a) {
        events << QStringLiteral("exit %1,%2 %3").arg(row).arg(col).arg(a);
    };
    const auto here = RunOf(*grid, QStringLiteral("here"));
    QVERIFY(here);
    // Entering the anchor fires enter and switches the viewport to the pointing-hand cursor.
    QTest::mouseMove(grid->viewport(), here->rect.center());
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // A one-pixel move inside the same anchor must not fire a second enter, so the list holds
    // exactly one enter and one exit.
    QTest::mouseMove(grid->viewport(), here->rect.center() + QPoint(1, 0));
    // Moving into another cell leaves the anchor, fires exit and restores a non-hand cursor.
    QTest::mouseMove(grid->viewport(), grid->CellRect(2, 2).center());
    QCOMPARE(events, (QStringList{QStringLiteral("enter 1,1 http://a.org"),
                                  QStringLiteral("exit 1,1 http://a.org")}));
    QVERIFY(grid->viewport()->cursor().shape() != Qt::PointingHandCursor);
}

void TestGridLinksWindow::hintsArePlainTextInTheHintColour() {
    auto grid = MakeGrid(3, 4);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(1, 1, QStringLiteral("<b>full text</b> of the cell"));
    d.HintColor = RGBColor(0, 255, 0);
    QStringList asked;
    // The handler is asked with row then column. It fills the hint only for row 2, with markup
    // that must appear literally.
    grid->OnGridHint = [&](int row, int col, QString& hint) {
        asked << QStringLiteral("%1,%2").arg(row).arg(col);
        if (row == 2)
            hint = QStringLiteral("<i>not markup</i>");
    };
    // At row 1 the handler leaves the hint empty, and with HintShowCells off no window is shown.
    SendToolTip(*grid, grid->CellRect(1, 1).center());
    QCOMPARE(asked, QStringList{QStringLiteral("1,1")});
    QVERIFY(!grid->HintWindow() || !grid->HintWindow()->isVisible()); // no text, no hint

    // CellRect(1, 2) is row 2, so the handler supplies text here.
    SendToolTip(*grid, grid->CellRect(1, 2).center());
    QLabel* hint = grid->HintWindow();
    QVERIFY(hint && hint->isVisible());
    // Plain-text format keeps the tags as literal characters instead of rendering italics.
    QCOMPARE(hint->textFormat(), Qt::PlainText);
    QCOMPARE(hint->text(), QStringLiteral("<i>not markup</i>"));
    // HintColor becomes the label's window background.
    QCOMPARE(hint->palette().color(QPalette::Window), QColor(0, 255, 0));
    // 6 pixels below the cell's bottom-left corner.
    QCOMPARE(hint->pos(),
             grid->viewport()->mapToGlobal(grid->CellRect(1, 2).bottomLeft() + QPoint(0, 6)));

    // HintShowCells shows a normal cell's full text over the cell's top edge.
    grid->OnGridHint = nullptr;
    // With no handler and HintShowCells on, the hint shows the raw cell text, markup included, at
    // the cell's top-left instead of 6 pixels below.
    d.HintShowCells = true;
    SendToolTip(*grid, grid->CellRect(1, 1).center());
    QCOMPARE(hint->text(), d.Cells(1, 1));
    QCOMPARE(hint->pos(), grid->viewport()->mapToGlobal(grid->CellRect(1, 1).topLeft()));
    // Column 0 is a fixed column; fixed cells get no full-text hint, and the hint already open is
    // hidden.
    SendToolTip(*grid, grid->CellRect(1, 0).center()); // fixed: no full text
    QVERIFY(!hint->isVisible());
}

void TestGridLinksWindow::draggedThumbsShowScrollHints() {
    auto grid = MakeGrid(30, 200);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    QScrollBar* vertical = grid->verticalScrollBar();
    QScrollBar* horizontal = grid->horizontalScrollBar();
    // Holding the slider down makes position changes count as a thumb drag; with the default
    // ScrollHints nothing is shown.
    vertical->setSliderDown(true);
    vertical->setSliderPosition(7);
    QVERIFY(!grid->HintWindow() || !grid->HintWindow()->isVisible()); // shNone
    vertical->setSliderDown(false);

    d.ScrollHints = shVertical;
    vertical->setSliderDown(true);
    // Slider position 9 is shown as "Row : 10", the position plus one for the single fixed row.
    vertical->setSliderPosition(9);
    QVERIFY(grid->HintWindow() && grid->HintWindow()->isVisible());
    QCOMPARE(grid->HintWindow()->text(), QStringLiteral("Row : 10")); // one fixed row
    vertical->setSliderDown(false);
    // Releasing the thumb hides the hint.
    QVERIFY(!grid->HintWindow()->isVisible());

    horizontal->setSliderDown(true);
    horizontal->setSliderPosition(3);
    QVERIFY(!grid->HintWindow()->isVisible()); // vertical hints only
    horizontal->setSliderDown(false);

    d.ScrollHints = shBoth;
    // The handler's text replaces the default. Slider position 4 reaches it as index 5, again
    // offset by one fixed column.
    grid->OnScrollHint = [](int index, QString& text) {
        text = QStringLiteral("column %1").arg(index);
    };
    horizontal->setSliderDown(true);
    horizontal->setSliderPosition(4);
    QCOMPARE(grid->HintWindow()->text(), QStringLiteral("column 5"));
    horizontal->setSliderDown(false);
}

void TestGridLinksWindow::fixedCellsGetRaisedOrBlackEdges() {
    auto grid = MakeGrid(4, 6);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    // One fixed footer turns row 5, the last of six, into a fixed bottom row.
    d.SetFixedFooters(1);
    const QRect header = grid->CellRect(2, 0);
    const QRect footer = grid->CellRect(2, 5);
    const QColor face = ColorToQColor(clBtnFace);
    QVERIFY(grid->Ctl3D());
    QImage image = Shot(*grid);
    // With Ctl3D a header is raised: white on its inner left and top pixels, grey 128 on its inner
    // right and bottom.
    QCOMPARE(image.pixelColor(header.left(), header.center().y()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(header.center().x(), header.top()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(header.right(), header.center().y()), QColor(128, 128, 128));
    QCOMPARE(image.pixelColor(header.center().x(), header.bottom()), QColor(128, 128, 128));
    // A footer has a black line above it even with 3-D edges.
    QCOMPARE(image.pixelColor(footer.center().x(), footer.top() - 1), QColor(Qt::black));

    // With Ctl3D off the edge pixels keep the clBtnFace fill, and black lines are drawn one pixel
    // outside the cell.
    grid->SetCtl3D(false);
    image = Shot(*grid);
    QCOMPARE(image.pixelColor(header.left(), header.center().y()), face);
    QCOMPARE(image.pixelColor(header.right(), header.center().y()), face);
    // Black lines one pixel outside the cell on every side.
    QCOMPARE(image.pixelColor(header.left() - 1, header.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(header.right() + 1, header.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(header.center().x(), header.bottom() + 1), QColor(Qt::black));
    // A fixed cell among the normal ones gets the black line on its left too.
    d.OnIsFixedCell = [](int col, int row, bool& fixed) { fixed = col == 2 && row == 2; };
    grid->SetCtl3D(true);
    const QRect odd = grid->CellRect(2, 2);
    image = Shot(*grid);
    QCOMPARE(image.pixelColor(odd.center()), face);
    QCOMPARE(image.pixelColor(odd.left() - 1, odd.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(odd.right() + 1, odd.center().y()), QColor(Qt::black));
}

void TestGridLinksWindow::defaultDrawingOffLeavesCellsToTheHandler() {
    auto grid = MakeGrid(3, 3);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(1, 1, QStringLiteral("text"));
    // Graphics are enabled so the check box at column 2, row 1 is painted.
    d.SetEnableGraphics(true);
    d.AddCheckBox(2, 1, true, false);
    // With default drawing on, the grid paints the cell text itself.
    QVERIFY(RunOf(*grid, QStringLiteral("text")));
    int drawn = 0;
    // OnDrawCell takes column before row, unlike OnGetCellColor.
    grid->OnDrawCell = [&](int col, int row, const QRect& rect, TGridDrawState, QPainter& p) {
        ++drawn;
        if (col == 1 && row == 1)
            p.fillRect(rect, Qt::red);
    };
    // Default drawing off stops the grid's own text runs, but the handler is still called and its
    // red fill shows.
    grid->SetDefaultDrawing(false);
    QVERIFY(!RunOf(*grid, QStringLiteral("text")));
    QVERIFY(drawn > 0);
    const QImage image = Shot(*grid);
    QCOMPARE(image.pixelColor(grid->CellRect(1, 1).center()), QColor(Qt::red));
    // Graphics are still drawn: the check box is not the plain cell colour.
    const QRect box = grid->CellRect(2, 1);
    bool boxDrawn = false;
    // Scans the first 16 pixels along the check-box cell's middle row. Any pixel that differs from
    // clWindow counts as a drawn box.
    for (int x = box.left(); x < box.left() + 16; ++x)
        boxDrawn |= image.pixelColor(x, box.center().y()) != ColorToQColor(clWindow);
    QVERIFY(boxDrawn);
}

void TestGridLinksWindow::textColourHandlerColoursText() {
    auto grid = MakeGrid(3, 3);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // A 40-pixel bold font in 48-pixel rows covers enough pixels that some take the exact text
    // colour rather than only anti-aliased shades.
    QFont big = grid->font();
    big.setPixelSize(40);
    big.setBold(true);
    grid->setFont(big);
    grid->Data().SetDefaultRowHeight(48);
    grid->Data().SetColWidths(1, 120);
    grid->Data().SetCells(1, 1, QStringLiteral("MMM"));
    grid->Data().SetCells(2, 1, QStringLiteral("MMM"));
    // Row 1, column 1 here is the same cell as CellRect(1, 1), because the handler takes row first
    // and CellRect takes column first.
    grid->Data().OnGetCellColor = [](int row, int col, TGridDrawState, TColor&, QFont&,
                                     TColor& fontColor) {
        if (row == 1 && col == 1)
            fontColor = RGBColor(255, 0, 0);
    };
    const QImage image = Shot(*grid);
    // The glyphs of the handled cell are red on screen, the other cell's are not.
    auto hasPixel = [&](const QRect& cell, const QColor& colour) {
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    QVERIFY(hasPixel(grid->CellRect(1, 1), QColor(Qt::red)));
    QVERIFY(!hasPixel(grid->CellRect(2, 1), QColor(Qt::red)));
    QVERIFY(hasPixel(grid->CellRect(2, 1), ColorToQColor(clWindowText)));
    // The first "MMM" run found is the red one, so the cell at column 1 is painted before the one
    // at column 2.
    const auto red = RunOf(*grid, QStringLiteral("MMM"));
    QVERIFY(red);
    QCOMPARE(red->font.color, RGBColor(255, 0, 0));
}

void TestGridLinksWindow::disjunctRowsBuildASetWithCtrl() {
    auto grid = MakeGrid(4, 8);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.MouseActions.DisjunctRowSelect = true;
    grid->SetOptions(grid->Options() | TExtStringGrid::goRowSelect);
    // Clicks column 2 of the given row, optionally with modifiers.
    auto click = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->CellRect(2, row).center());
    };
    // Collects every row from 0 to RowCount() - 1 whose RowSelect flag is set.
    auto selectedRows = [&] {
        QList<int> rows;
        for (int row = 0; row < d.RowCount(); ++row)
            if (grid->RowSelect(row))
                rows << row;
        return rows;
    };
    // A plain click starts the set at {2}, and each Ctrl+click adds a row.
    click(2);
    click(4, Qt::ControlModifier);
    click(6, Qt::ControlModifier);
    QCOMPARE(selectedRows(), (QList<int>{2, 4, 6}));
    // A Ctrl+click on a row already in the set toggles it off.
    click(4, Qt::ControlModifier); // a selected row leaves the set
    QCOMPARE(selectedRows(), (QList<int>{2, 6}));
    // Focus is cleared before the shot. Row 2, still selected, is painted in SelectionColor, while
    // row 4, now out of the set, is back to clWindow.
    grid->clearFocus();
    d.SelectionColor = RGBColor(0, 0, 255);
    QImage image = Shot(*grid);
    QCOMPARE(image.pixelColor(grid->CellRect(1, 2).center()), QColor(0, 0, 255));
    QCOMPARE(image.pixelColor(grid->CellRect(1, 4).center()), ColorToQColor(clWindow));
    click(3); // a plain click starts a new set
    QCOMPARE(selectedRows(), QList<int>{3});
    // Rows outside the grid are refused through the API only.
    QVERIFY_THROWS_EXCEPTION(EExtGridError, grid->RowSelect(8));
    QVERIFY_THROWS_EXCEPTION(EExtGridError, grid->SetRowSelect(-1, true));
}

void TestGridLinksWindow::headerPressesSelectWholeColumnsAndRows() {
    auto grid = MakeGrid(5, 6);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    QTest::mouseMove(grid->viewport(), grid->CellRect(2, 0).center());
    // With the MouseActions switches off, hovering a header keeps the arrow cursor.
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::ArrowCursor); // switch off
    d.MouseActions.ColSelect = true;
    d.MouseActions.RowSelect = true;
    d.MouseActions.AllSelect = true;
    // The point is shifted one pixel from the earlier move, so a new position is delivered and the
    // header cursor is re-evaluated.
    QTest::mouseMove(grid->viewport(), grid->CellRect(2, 0).center() + QPoint(0, 1));
    QCOMPARE(grid->viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 0).center());
    // A column-header click selects column 2 over every non-fixed row, 1 to 5.
    QCOMPARE(grid->Selection(), QRect(QPoint(2, 1), QPoint(2, 5)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 3).center());
    // A row-header click selects row 3 across the non-fixed columns, 1 to 4.
    QCOMPARE(grid->Selection(), QRect(QPoint(1, 3), QPoint(4, 3)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 0).center());
    // The corner cell selects every non-fixed cell.
    QCOMPARE(grid->Selection(), QRect(QPoint(1, 1), QPoint(4, 5)));
}

void TestGridLinksWindow::ownCursorsAndBitmapsAreBuiltIn() {
    // Every listed id must give a 32×32 image and a bitmap cursor. Id 8009 is left out and falls
    // back to a null image and the arrow cursor.
    for (int id : {8000, 8001, 8002, 8003, 8004, 8005, 8006, 8007, 8008, 8010, 8011, 8012}) {
        const QImage image = GridResources::CursorImage(id);
        QVERIFY2(image.size() == QSize(32, 32), qPrintable(QString::number(id)));
        QCOMPARE(GridResources::Cursor(id).shape(), Qt::BitmapCursor);
    }
    QVERIFY(GridResources::CursorImage(8009).isNull());
    QCOMPARE(GridResources::Cursor(8009).shape(), Qt::ArrowCursor);
    for (const char* name : {"INTLI1", "INTLI2", "INTLI3"})
        QVERIFY(!GridResources::Bitmap(QString::fromLatin1(name)).isNull());
    // A name with a path part is refused, even though the base name resolves.
    QVERIFY(GridResources::Bitmap(QStringLiteral("../INTLI1")).isNull());
    // Pins the mapping from pan direction pairs to cursor ids.
    QCOMPARE(GridResources::PanCursorId(0, 0), 8000);
    QCOMPARE(GridResources::PanCursorId(0, 1), 8001);
    QCOMPARE(GridResources::PanCursorId(-1, 0), 8002);
    QCOMPARE(GridResources::PanCursorId(1, -1), 8005);
    QCOMPARE(GridResources::PanCursorId(-1, 1), 8008);
}

void TestGridLinksWindow::followsItsWindowOnlyWithSizeWithForm() {
    QWidget window;
    window.resize(600, 400);
    // Both grids are children of the window; the first is deleted by hand below while the second
    // stays.
    auto* first = new TExtStringGrid(&window);
    auto* second = new TExtStringGrid(&window);
    first->setGeometry(10, 10, 200, 150);
    second->setGeometry(220, 10, 200, 150);
    first->Data().SizeWithForm = true;
    second->Data().SizeWithForm = true;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window grows by 50 by 30, and each grid grows by the same amount: 200×150 becomes
    // 250×180.
    window.resize(650, 430);
    QCOMPARE(first->size(), QSize(250, 180));
    QCOMPARE(second->size(), QSize(250, 180));
    // One grid going away leaves the other following on its own.
    delete first;
    // Shrinking the window by 20 by 10 takes the remaining grid from 250×180 to 230×170.
    window.resize(630, 420);
    QCOMPARE(second->size(), QSize(230, 170));
    // With SizeWithForm off the grid keeps its size through the next resize.
    second->Data().SizeWithForm = false;
    window.resize(700, 500);
    QCOMPARE(second->size(), QSize(230, 170));
    // Never down to nothing.
    second->Data().SizeWithForm = true;
    // Going from 700×500 to 400×100 is a change of -300 by -400, larger than the grid itself, and
    // the grid keeps 230×170.
    window.resize(400, 100);
    QCOMPARE(second->size(), QSize(230, 170));
}

void TestGridLinksWindow::scrollStyleFollowsItsSetters() {
    auto grid = MakeGrid(3, 3);
    // No window is shown; the setters write the scroll bars' style sheets directly. Width 12 gives
    // the vertical bar a width and the horizontal bar a height, and switching proportional off
    // clears the sheet.
    grid->SetScrollProportional(true);
    grid->SetScrollType(ssEncarta);
    grid->SetScrollWidth(12);
    QVERIFY(grid->verticalScrollBar()->styleSheet().contains(QStringLiteral("width: 12px")));
    QVERIFY(grid->horizontalScrollBar()->styleSheet().contains(QStringLiteral("height: 12px")));
    grid->SetScrollProportional(false);
    QVERIFY(grid->verticalScrollBar()->styleSheet().isEmpty());
}

void TestGridLinksWindow::stretchesTheLastColumnWhenColumnsChange() {
    auto grid = MakeGrid(3, 3);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    // With Stretch on, changing the column count resizes the last column to fill the viewport. For
    // 4 columns, column 3 gets the client width minus three 65-pixel columns minus 1. For 2
    // columns, column 1 gets the client width minus 65 minus 1.
    d.ColumnSize.Stretch = true;
    d.SetColCount(4);
    const int client = grid->viewport()->width();
    QCOMPARE(d.ColWidths(3), client - 3 * 65 - 1);
    d.SetColCount(2);
    QCOMPARE(d.ColWidths(1), client - 65 - 1);
}

// The test class is declared in this .cpp, so its moc output is included right after the main.
QOR_GUI_TEST_MAIN(TestGridLinksWindow)
#include "GridLinksWindowTest.moc"
