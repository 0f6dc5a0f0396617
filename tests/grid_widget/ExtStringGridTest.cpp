/*
 * Qt Test cases drive a TExtStringGrid built by MakeGrid through its ExtGridData core, keyboard
 * and mouse events, and handler callbacks, then check the results through cell geometry, the
 * current cell, stored cell text and images taken by Shot. Several cases install a text-run
 * recorder so that each drawn text segment, with its font and rectangle, can be inspected instead
 * of pixels, and each of them clears the recorder before its vector goes out of scope. Flag
 * changes on the data core are followed by OptionsChanged before the next shot. A grid is waited
 * on with qWaitForWindowExposed before events are sent or pixels read. The expected geometry is
 * 64-pixel columns and 21-pixel rows, each followed by a one-pixel line, so column c starts at x =
 * 65c and row r at y = 22r, with column 0 and row 0 fixed.
 */
#include "ExtStringGrid.h"
#include "GridUnderTest.h"
#include "GuiTestMain.h"
#include "ImageList.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

using QorTest::MakeGrid;
using QorTest::Shot;

// Samples the middle pixel of a cell rectangle taken from CellRect; for QRect(130, 22, 64, 21),
// QRect::center gives (161, 32).
QColor Centre(const QImage& image, const QRect& cell) {
    return image.pixelColor(cell.center());
}

// Whether all four sides of the cell carry the current cell's frame.
bool Framed(const QImage& image, const QRect& cell) {
    // The frame is expected in the highlight colour, compared exactly.
    const QColor mark = ColorToQColor(clHighlight);
    const QPoint c = cell.center();
    // Six probes: the middle of each outer edge, plus one pixel inside the left and bottom edges,
    // so those two sides must be at least two pixels thick. A single mismatch rejects the cell.
    for (const QPoint at : {QPoint(c.x(), cell.top()), QPoint(c.x(), cell.bottom()),
                            QPoint(cell.left(), c.y()), QPoint(cell.right(), c.y()),
                            QPoint(cell.left() + 1, c.y()), QPoint(c.x(), cell.bottom() - 1)})
        if (image.pixelColor(at) != mark)
            return false;
    // Reached only when every probe matched.
    return true;
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order; a slot ending in _data supplies
// the rows for the slot of the same name.
class TestExtStringGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paintsCellColoursBandsAndLines();
    void drawsMarkupOnlyWhenHtmlIsOn();
    void checkBoxTogglesOnClickAndSpaceBeforeClickEvent();
    void checkBoxWordsAreNeverDrawnAsText_data();
    void checkBoxWordsAreNeverDrawnAsText();
    void navigatesByKeysAndHonoursTheSelectVeto();
    void scrollsByWholeRowsWithKeysAndWheel();
    void cellGeometryMatchesPoints();
    void drawsTheSortMark();
    void keepsColumnWidthsBetweenRuns();
    void viewsAnOutsideDataCore();
    void sizesColumnsAndRowsToTheirContents();
    void keepsFourHiddenArrows();
    void keepsFootersAndRightColumnsInPlace();
    void sizesColumnsByDraggingBorders();
    void sortsOnHeaderClickAndPassesRealColumns();
    void rowSelectionFlagsCheckTheirRow();
    void unfocusedSelectionHidesWithoutShowSelection();
    void framesTheCurrentCellChosenByAClick();
    void blinksOnlyWhileABlinkingCellIsShown();
    void hostsAnEditorOverTheCurrentCell();
    void appliesSizeShortcutsFramesAndScrollStyle();
    void tilesTheBackgroundFromTheFirstNormalCell();
    void pansWithTheMiddleButton();
    void writesAScreenshot();
};

// Checks the fill of a fixed cell, a banded row and a plain row, the colours of the grid lines,
// and that OnGetCellColor overrides the band colour.
void TestExtStringGrid::paintsCellColoursBandsAndLines() {
    auto grid = MakeGrid(5, 6);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    // With bands on, the asserts below expect row 1 to use the info background and row 2 the
    // window colour.
    d.Bands.Active = true;
    d.OptionsChanged();
    QImage image = Shot(*grid);
    const QRect fixed = grid->CellRect(2, 0);
    const QRect first = grid->CellRect(2, 1);
    const QRect second = grid->CellRect(2, 2);
    // Column 2 starts at 2 * 65 = 130 because each 64-pixel column is followed by a one-pixel
    // line, and row 1 starts at 22, after the 21-pixel fixed row and its line.
    QCOMPARE(first, QRect(2 * 65, 22, 64, 21));
    QCOMPARE(Centre(image, fixed), ColorToQColor(clBtnFace));
    QCOMPARE(Centre(image, first), ColorToQColor(clInfoBk));
    QCOMPARE(Centre(image, second), ColorToQColor(clWindow));
    // Normal lines are silver, fixed lines black, each right of and below its cell.
    QCOMPARE(image.pixelColor(second.right() + 1, second.center().y()), QColor(192, 192, 192));
    QCOMPARE(image.pixelColor(fixed.right() + 1, fixed.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(fixed.center().x(), fixed.bottom() + 1), QColor(Qt::black));

    // The colour handler wins over the band.
    d.OnGetCellColor = [](int row, int col, TGridDrawState, TColor& brush, QFont&, TColor&) {
        if (row == 2 && col == 2)
            brush = RGBColor(255, 0, 0);
    };
    // A repaint is requested before the next shot so that the new handler takes part in drawing.
    grid->viewport()->update();
    image = Shot(*grid);
    QCOMPARE(Centre(image, second), QColor(Qt::red));
    QCOMPARE(Centre(image, grid->CellRect(3, 2)), ColorToQColor(clWindow));
}

// Checks that with HTML on, a bold tag becomes a separate bold run inside the cell, and that with
// HTML off the whole string, tags included, is drawn as one plain run.
void TestExtStringGrid::drawsMarkupOnlyWhenHtmlIsOn() {
    auto grid = MakeGrid(3, 3);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    std::vector<TextRun> runs;
    // The recorder keeps a pointer to `runs`, so it is cleared at the end of the case, before the
    // vector is destroyed.
    grid->SetTextRunRecorder(&runs);
    grid->Data().SetCells(1, 1, QStringLiteral("<B>bold</B> x"));
    Shot(*grid);
    // Returns the first run whose text matches exactly, or nullptr, so the QVERIFY below fails
    // instead of dereferencing a missing run.
    auto findRun = [&](const QString& text) -> const TextRun* {
        for (const TextRun& run : runs)
            if (run.text == text)
                return &run;
        return nullptr;
    };
    const TextRun* bold = findRun(QStringLiteral("bold"));
    QVERIFY(bold);
    QVERIFY(bold->font.font.bold());
    QVERIFY(grid->CellRect(1, 1).contains(bold->rect.topLeft()));

    runs.clear();
    // Turning HTML off needs OptionsChanged before the shot, or the old markup parsing would still
    // apply.
    grid->Data().EnableHTML = false;
    grid->Data().OptionsChanged();
    Shot(*grid);
    const TextRun* literal = findRun(QStringLiteral("<B>bold</B> x"));
    QVERIFY(literal);
    QVERIFY(!literal->font.font.bold());
    grid->SetTextRunRecorder(nullptr);
}

// Columns are: the cell text, whether a check box is added, whether graphics are enabled, whether
// a picture is set after the box, and whether the text is expected among the drawn runs. The rows
// expect a check word to stay hidden whenever the cell holds a check box, even with graphics off
// or a picture in its place. The same word in a plain cell, or ordinary text beside a picture, is
// still drawn.
void TestExtStringGrid::checkBoxWordsAreNeverDrawnAsText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<bool>("graphicsOn");
    QTest::addColumn<bool>("imageAfter"); // a picture replaces whatever graphic the cell had
    QTest::addColumn<bool>("drawn");
    QTest::newRow("shown check box") << "F" << true << true << false << false;
    QTest::newRow("check box hidden with the graphics") << "T" << true << false << false << false;
    QTest::newRow("picture in the check box's place") << "F" << true << true << true << false;
    QTest::newRow("picture beside a text") << "note" << false << true << true << true;
    QTest::newRow("the word without a check box") << "F" << false << true << false << true;
}

void TestExtStringGrid::checkBoxWordsAreNeverDrawnAsText() {
    QFETCH(QString, text);
    QFETCH(bool, checkBox);
    QFETCH(bool, graphicsOn);
    QFETCH(bool, imageAfter);
    QFETCH(bool, drawn);
    auto grid = MakeGrid(3, 3);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // Holds a single 16 by 16 solid red image, so picture index 0 used by SetCellImage below
    // exists.
    ImageList images(16, 16);
    QImage cross(16, 16, QImage::Format_ARGB32_Premultiplied);
    cross.fill(Qt::red);
    images.add(cross);
    // The grid gets a pointer to the stack-local list, which is why it is reset to nullptr before
    // the case returns.
    grid->SetGridImages(&images);
    ExtGridData& d = grid->Data();
    // "T" and "F" are made the check words, so the texts in the data rows count as check states.
    d.SetCheckTrue(QStringLiteral("T"));
    d.SetCheckFalse(QStringLiteral("F"));
    d.SetCells(1, 1, text);
    if (checkBox)
        d.AddCheckBox(1, 1, true, true);
    if (imageAfter)
        d.SetCellImage(1, 1, 0, 0, 0);
    // Graphics are switched last, after the text, box and picture are in place.
    d.SetEnableGraphics(graphicsOn);
    std::vector<TextRun> runs;
    grid->SetTextRunRecorder(&runs);
    Shot(*grid);
    grid->SetTextRunRecorder(nullptr);
    grid->SetGridImages(nullptr);
    bool found = false;
    // A run counts only if it has the exact text and starts inside cell (1, 1).
    for (const TextRun& run : runs)
        found |= run.text == text && grid->CellRect(1, 1).contains(run.rect.topLeft());
    QCOMPARE(found, drawn);
}

// Checks that a check box toggles on a click only with goEditing, that Space toggles it too, and
// that a refusing OnCanEditCell blocks the toggle. The check event is reported before the click
// event.
void TestExtStringGrid::checkBoxTogglesOnClickAndSpaceBeforeClickEvent() {
    auto grid = MakeGrid(4, 4);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetEnableGraphics(true);
    d.SetCheckTrue(QStringLiteral("T"));
    d.SetCheckFalse(QStringLiteral("F"));
    d.AddCheckBox(1, 2, false, true);
    d.SetCells(1, 2, QStringLiteral("F"));
    QStringList events;
    // OnCheckBoxClick receives (col, row, state), while OnClickCell below receives (row, col). For
    // the box at column 1, row 2 the log therefore reads "check 1 2 …" but "click 2 1".
    grid->OnCheckBoxClick = [&](int col, int row, bool state) {
        events << QStringLiteral("check %1 %2 %3").arg(col).arg(row).arg(state);
    };
    grid->OnClickCell = [&](int row, int col) {
        events << QStringLiteral("click %1 %2").arg(row).arg(col);
    };

    const QRect cell = grid->CellRect(1, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(d.Cells(1, 2), QStringLiteral("F")); // without editing a click only selects
    QCOMPARE(events, QStringList{QStringLiteral("click 2 1")});

    // With editing on, the same click flips "F" to "T" and logs the check event with state 1 ahead
    // of the click event.
    grid->SetOptions(grid->Options() | TExtStringGrid::goEditing);
    events.clear();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(d.Cells(1, 2), QStringLiteral("T"));
    QCOMPARE(events, (QStringList{QStringLiteral("check 1 2 1"), QStringLiteral("click 2 1")}));
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 2));

    // The ticked box shows dark pixels inside its 15-pixel square at the cell's left.
    const QImage image = Shot(*grid);
    int dark = 0;
    // Scans x and y from 1 to 15 pixels inside the cell's top-left corner, a 15 by 15 square, and
    // counts pixels with lightness below 100.
    for (int x = cell.left() + 1; x < cell.left() + 16; ++x)
        for (int y = cell.top() + 1; y < cell.top() + 16; ++y)
            dark += image.pixelColor(x, y).lightness() < 100;
    QVERIFY(dark > 5);

    events.clear();
    // Space acts on the current cell (1, 2): it flips the text back to "F" and logs state 0, with
    // no click event.
    QTest::keyClick(grid.get(), Qt::Key_Space);
    QCOMPARE(d.Cells(1, 2), QStringLiteral("F"));
    QCOMPARE(events, QStringList{QStringLiteral("check 1 2 0")});

    // A refusing edit handler keeps the box as it is.
    d.OnCanEditCell = [](int, int, bool& canEdit) { canEdit = false; };
    QTest::keyClick(grid.get(), Qt::Key_Space);
    QCOMPARE(d.Cells(1, 2), QStringLiteral("F"));
}

// The grid has 6 columns and 8 rows, so the normal cells span columns 1 to 5 and rows 1 to 7, and
// the current cell starts at (1, 1).
void TestExtStringGrid::navigatesByKeysAndHonoursTheSelectVeto() {
    auto grid = MakeGrid(6, 8);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 1));
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
    // End moves to the last column, 5; Ctrl+End below moves to the last row, 7.
    QTest::keyClick(grid.get(), Qt::Key_End);
    QCOMPARE(grid->Col(), 5);
    QTest::keyClick(grid.get(), Qt::Key_Home);
    QCOMPARE(grid->Col(), 1); // fixed columns are never current
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->Row(), 7);
    // Shift+Up from row 7 extends the selection to row 6. Selection is a rectangle of (col, row)
    // corners.
    QTest::keyClick(grid.get(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(grid->Selection(), QRect(QPoint(1, 6), QPoint(1, 7)));

    // The handler receives (col, row, can); it refuses column 3, so Right from column 2 lands on
    // column 4.
    grid->OnSelectCell = [](int col, int, bool& can) { can = col != 3; };
    grid->SelectCell(2, 3);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QCOMPARE(grid->Col(), 4); // column 3 refused, skipped
    // SelectCell returns false for a refused column, for the fixed column 0, and for column 9,
    // which is past the last column.
    QVERIFY(!grid->SelectCell(3, 3));
    QVERIFY(!grid->SelectCell(0, 3));
    QVERIFY(!grid->SelectCell(9, 3));

    // With goTabs, Tab from the last column wraps to the first normal column of the next row, and
    // Backtab returns to (5, 3).
    grid->SetOptions(grid->Options() | TExtStringGrid::goTabs);
    grid->SelectCell(5, 3);
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 4));
    QTest::keyClick(grid.get(), Qt::Key_Backtab);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(5, 3));
}

// Uses 100 rows in a 300 by 200 viewport, so only part of the rows fit and scrolling is possible.
void TestExtStringGrid::scrollsByWholeRowsWithKeysAndWheel() {
    auto grid = MakeGrid(4, 100, QSize(300, 200));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    const int visible = grid->VisibleRowCount();
    QVERIFY(visible >= 5);
    QTest::keyClick(grid.get(), Qt::Key_PageDown);
    // PageDown moves the current row down by one page: from row 1 to 1 + VisibleRowCount, and the
    // top row follows.
    QCOMPARE(grid->Row(), 1 + visible);
    QVERIFY(grid->TopRow() > 1);
    QVERIFY(!grid->CellRect(grid->Col(), grid->Row()).isEmpty());
    QCOMPARE(grid->CellRect(1, 0).top(), 0); // the fixed row stays

    grid->SetTopRow(1);
    // An angle delta of -120 is one wheel notch down. It scrolls three rows, from top row 1 to 4,
    // and the scroll bar value is TopRow - 1, since value 0 shows the first normal row.
    QWheelEvent down(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &down);
    QCOMPARE(grid->TopRow(), 4);
    QCOMPARE(grid->verticalScrollBar()->value(), 3);

    // SetTopRow clamps its argument. 1000 yields the last top row at which row 99 is still shown,
    // so TopRow + VisibleRowCount = 100; -5 yields 1.
    grid->SetTopRow(1000);
    const int last = grid->TopRow();
    QVERIFY(last < 100);
    QVERIFY(!grid->CellRect(1, 99).isEmpty());
    QCOMPARE(grid->TopRow() + grid->VisibleRowCount(), 100);
    grid->SetTopRow(-5);
    QCOMPARE(grid->TopRow(), 1);

    // ScrollInView brings row 50 within the visible rows, and setting the scroll bar to 10 gives
    // top row 11, the same offset of one as the wheel case.
    grid->ScrollInView(1, 50);
    QVERIFY(grid->TopRow() <= 50 && 50 < grid->TopRow() + grid->VisibleRowCount());
    grid->verticalScrollBar()->setValue(10);
    QCOMPARE(grid->TopRow(), 11);
}

void TestExtStringGrid::cellGeometryMatchesPoints() {
    auto grid = MakeGrid(5, 5);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    struct Case {
        QPoint point;
        QPoint cell;
    };
    // Each point maps to a (col, row) pair. (200, 50) is in column 3 (x 195 to 258) and row 2 (y
    // 44 to 64). (399, 299) lies beyond the fifth column, which ends at x 324, and gives (-1, -1).
    const Case cases[] = {
        {{0, 0}, {0, 0}},   {{63, 20}, {0, 0}},  {{64, 21}, {0, 0}}, // the line belongs left
        {{65, 22}, {1, 1}}, {{200, 50}, {3, 2}}, {{399, 299}, {-1, -1}},
    };
    for (const Case& c : cases)
        QCOMPARE(grid->CellFromPoint(c.point), c.cell);
    // Narrowing column 1 to 10 pixels moves column 2 to x = 65 + 10 + 1 = 76.
    grid->Data().SetColWidths(1, 10);
    QCOMPARE(grid->CellRect(2, 1), QRect(65 + 11, 22, 64, 21));
}

// Compares the header before and after SortShow is turned on. At least 8 pixels of the sort
// column's title cell must change, while the middle row of the next header stays the same.
void TestExtStringGrid::drawsTheSortMark() {
    auto grid = MakeGrid(4, 4);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(2, 0, QStringLiteral("Title"));
    d.SetSortColumn(2);
    QImage before = Shot(*grid);
    d.SortShow = true;
    d.OptionsChanged();
    QImage after = Shot(*grid);
    const QRect cell = grid->CellRect(2, 0);
    int changed = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            changed += before.pixel(x, y) != after.pixel(x, y);
    QVERIFY(changed >= 8);
    // Only the sort column's header gets a mark.
    const QRect other = grid->CellRect(3, 0);
    for (int x = other.left(); x <= other.right(); ++x)
        QCOMPARE(before.pixel(x, other.center().y()), after.pixel(x, other.center().y()));
}

// The first grid lives in the inner block and is destroyed at its closing brace, after two widths
// were changed under the given key and section. The second grid, built without MakeGrid, has the
// same object name and settings.
void TestExtStringGrid::keepsColumnWidthsBetweenRuns() {
    {
        auto grid = MakeGrid(4, 3);
        grid->setObjectName(QStringLiteral("inbox"));
        ExtGridData& d = grid->Data();
        d.ColumnSize.Save = true;
        d.ColumnSize.Key = QStringLiteral("Contas");
        d.ColumnSize.Section = QStringLiteral("ColContas");
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        d.SetColWidths(1, 120);
        d.SetColWidths(3, 33);
    }
    auto grid = std::make_unique<TExtStringGrid>();
    grid->setObjectName(QStringLiteral("inbox"));
    ExtGridData& d = grid->Data();
    d.SetColCount(4);
    d.ColumnSize.Save = true;
    d.ColumnSize.Key = QStringLiteral("Contas");
    d.ColumnSize.Section = QStringLiteral("ColContas");
    // Before it is shown, the new grid still has the default width; the saved widths are in place
    // once the window is exposed, and column 2, which was never changed, stays at 64.
    QCOMPARE(d.ColWidths(1), 64);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QCOMPARE(d.ColWidths(1), 120);
    QCOMPARE(d.ColWidths(3), 33);
    QCOMPARE(d.ColWidths(2), 64);
}

// A data core that the grid does not own is attached. Its text, and a later change to it, appear
// in the next shot without attaching again.
void TestExtStringGrid::viewsAnOutsideDataCore() {
    ExtGridData outside;
    outside.SetColCount(3);
    outside.SetRowCount(3);
    outside.SetCells(1, 1, QStringLiteral("outside"));
    auto grid = MakeGrid(3, 3);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    std::vector<TextRun> runs;
    grid->SetTextRunRecorder(&runs);
    grid->AttachData(&outside);
    Shot(*grid);
    bool seen = false;
    for (const TextRun& run : runs)
        seen |= run.text == QStringLiteral("outside");
    QVERIFY(seen);
    runs.clear();
    outside.SetCells(1, 1, QStringLiteral("changed"));
    Shot(*grid);
    seen = false;
    for (const TextRun& run : runs)
        seen |= run.text == QStringLiteral("changed");
    QVERIFY(seen);
    grid->AttachData(nullptr); // detach before the outside data goes
    grid->SetTextRunRecorder(nullptr);
}

// Builds a grid with check boxes, bands, a sort mark and markup, and saves a PNG to the directory
// named by QOR_BINARY_DIR, or to the temp directory. Only the success of the save is checked.
void TestExtStringGrid::writesAScreenshot() {
    auto grid = MakeGrid(5, 7, QSize(420, 200));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetEnableGraphics(true);
    d.Bands.Active = true;
    d.SortShow = true;
    d.SetSortColumn(2);
    const QStringList titles = {QString(), QStringLiteral("Del"), QStringLiteral("Sender"),
                                QStringLiteral("Subject"), QStringLiteral("Size")};
    for (int c = 0; c < titles.size(); ++c)
        d.SetCells(c, 0, titles[c]);
    for (int r = 1; r < 7; ++r) {
        // Even rows get a ticked box; the cell text is set to the matching check word so that text
        // and box agree.
        d.AddCheckBox(1, r, r % 2 == 0, true);
        d.SetCells(1, r, r % 2 == 0 ? d.CheckTrue() : d.CheckFalse());
        d.SetCells(2, r, QStringLiteral("sender%1@example.com").arg(r));
        d.SetCells(4, r, QString::number(r * 3));
    }
    d.SetCells(3, 1, QStringLiteral("<B>Bold</B> and <FONT color=\"clred\">red</FONT>"));
    d.SetCells(3, 2, QStringLiteral("plain subject"));
    d.OptionsChanged();
    const QImage image = Shot(*grid);
    const QString dir = qEnvironmentVariable("QOR_BINARY_DIR", QDir::tempPath());
    QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("grid_widget_screenshot.png"))));
}

// Checks content sizing: AutoSizeColumns, the bold text extent, AutoSizeCol growing only,
// AutoSizeRow wrapping, SetRowLines, and StretchRightColumn.
void TestExtStringGrid::sizesColumnsAndRowsToTheirContents() {
    auto grid = MakeGrid(4, 4, QSize(500, 300));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    const QString text = QStringLiteral("a fairly long sender name");
    d.SetCells(2, 3, text);
    d.SetCells(2, 1, QStringLiteral("short"));
    const int width = QFontMetrics(grid->font()).horizontalAdvance(text);
    // With the second argument 10, each normal column becomes its widest text plus 4 pixels of
    // margin plus 10. Column 2 ends at advance + 14, the empty column 3 at 14, and the fixed
    // column 0 stays at 64.
    grid->AutoSizeColumns(false, 10);
    QCOMPARE(d.ColWidths(2), width + 14);
    QCOMPARE(d.ColWidths(3), 4 + 10); // empty column: just the margins
    QCOMPARE(d.ColWidths(0), 64);     // fixed column untouched

    d.SetCells(1, 2, QStringLiteral("<B>Bold</B>"));
    // CellTextExtent measures the markup-stripped text "Bold" with a bold font, not the raw tag
    // string.
    QCOMPARE(grid->CellTextExtent(1, 2).width(), [&] {
        QFont bold = grid->font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(QStringLiteral("Bold"));
    }());
    // After column 1 was set to 300, AutoSizeCol(1, true) leaves it at 300, because its content
    // needs less; it never shrinks a column.
    grid->AutoSizeCol(1, true);
    const int grown = d.ColWidths(1);
    d.SetColWidths(1, 300);
    grid->AutoSizeCol(1, true);
    QCOMPARE(d.ColWidths(1), 300); // only grows
    QVERIFY(grown < 300);

    d.SetCells(3, 2, QStringLiteral("one two three four five six seven eight nine ten"));
    d.SetColWidths(3, 60);
    // The ten words wrap within 60 pixels, so the row grows to more than three line heights.
    grid->AutoSizeRow(2);
    QVERIFY(d.RowHeights(2) > 3 * QFontMetrics(grid->font()).height());

    const int h = QFontMetrics(grid->font()).height();
    // The height is the per-line step h + h / 4, times 2, plus 3. For h = 16 that is (16 + 4) * 2
    // + 3 = 43.
    grid->SetRowLines(1, 2, 3);
    QCOMPARE(d.RowHeights(1), (h + h / 4) * 2 + 3);

    d.ColumnSize.Stretch = true;
    d.SetColWidths(1, 64);
    // The last column takes the remaining client width: the widths of columns 0 to 2, plus three
    // one-pixel lines, plus one more pixel are subtracted from the viewport width.
    grid->StretchRightColumn();
    const int client = grid->viewport()->width();
    const int used = d.ColWidths(0) + d.ColWidths(1) + d.ColWidths(2) + 3;
    QCOMPARE(d.ColWidths(3), client - used - 1);
}

// The grid owns four hidden arrow windows, indexed 0 to 3, each reporting its index as its
// direction. Every mask except direction 2's leaves out the pixel (0, 0), and index 4 returns
// null.
void TestExtStringGrid::keepsFourHiddenArrows() {
    auto grid = MakeGrid(3, 3);
    for (int direction = 0; direction < 4; ++direction) {
        TArrowWindow* arrow = grid->Arrow(direction);
        QVERIFY(arrow);
        QVERIFY(arrow->isHidden());
        QCOMPARE(arrow->Direction(), direction);
        QVERIFY(!arrow->mask().contains(QPoint(0, 0)) || direction == 2);
    }
    // The up arrow's mask covers the head near the top at (5, 3) and the shaft at (5, 7), but not
    // (1, 8) beside the shaft.
    QVERIFY(grid->Arrow(0)->mask().contains(QPoint(5, 3)));  // up: the head
    QVERIFY(grid->Arrow(0)->mask().contains(QPoint(5, 7)));  // and the shaft
    QVERIFY(!grid->Arrow(0)->mask().contains(QPoint(1, 8))); // beside the shaft
    QVERIFY(grid->Arrow(1)->mask().contains(QPoint(5, 6)));  // down: the head at the bottom
    QVERIFY(!grid->Arrow(4));
}

// One footer row (row 59) and one right column (column 11) stay fixed. The test checks that they
// are drawn as fixed cells, are never made current, and keep their place while the normal area
// scrolls.
void TestExtStringGrid::keepsFootersAndRightColumnsInPlace() {
    auto grid = MakeGrid(12, 60, QSize(300, 200));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetFixedFooters(1);
    d.SetFixedRightCols(1);
    const QRect footer = grid->CellRect(2, 59);
    const QRect right = grid->CellRect(11, 3);
    QVERIFY(!footer.isEmpty());
    QVERIFY(!right.isEmpty());
    QVERIFY(footer.bottom() < grid->viewport()->height());
    QCOMPARE(Centre(Shot(*grid), footer), ColorToQColor(clBtnFace));
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid.get(), Qt::Key_End);
    // Ctrl+End then End stop at (10, 58), the last normal cell, not on the footer row or the right
    // column.
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(10, 58)); // never onto a fixed cell
    QCOMPARE(grid->CellRect(0, 59).top(), footer.top());        // the footer stays
    QVERIFY(!grid->CellRect(10, 58).isEmpty());
    QVERIFY(grid->CellRect(10, 58).bottom() < footer.top());
    QCOMPARE(grid->CellRect(11, 58).left(), right.left());
    // Hit testing maps a point in the footer back to row 59, not to the scrolled normal row drawn
    // above it.
    QCOMPARE(grid->CellFromPoint(grid->CellRect(0, 59).center()), QPoint(0, 59));
}

void TestExtStringGrid::sizesColumnsByDraggingBorders() {
    auto grid = MakeGrid(5, 5, QSize(500, 300));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    // goColSizing allows dragging borders, and AllColumnSize makes a drag on one column resize
    // every normal column as well.
    grid->SetOptions(grid->Options() | TExtStringGrid::goColSizing);
    d.MouseActions.AllColumnSize = true;
    int ended = -1;
    grid->OnEndColumnSize = [&](int col) { ended = col; };
    const QRect header = grid->CellRect(2, 0);
    const QPoint border(header.right() + 1, header.center().y());
    // A point counts as near a border only on the header row and on a column line: not at the
    // header's centre, nor on the same line in a normal row.
    QVERIFY(grid->IsNearBorder(border.x(), border.y()));
    QVERIFY(!grid->IsNearBorder(header.center().x(), border.y()));
    QVERIFY(!grid->IsNearBorder(border.x(), grid->CellRect(2, 2).center().y()));
    // For a move event the event button is NoButton while `buttons` carries the held button,
    // matching how Qt reports drags.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    // Dragging the border of column 2 right by 64 pixels changes its width from 64 to 128 while
    // the button is still down; OnEndColumnSize fires with column 2 on release.
    send(QEvent::MouseButtonPress, border, Qt::LeftButton);
    send(QEvent::MouseMove, border + QPoint(64, 0), Qt::LeftButton);
    QCOMPARE(d.ColWidths(2), 128);
    send(QEvent::MouseButtonRelease, border + QPoint(64, 0), Qt::NoButton);
    QCOMPARE(ended, 2);
    QCOMPARE(d.ColWidths(1), 128); // every other normal column doubled too
    QCOMPARE(d.ColWidths(4), 128);
    QCOMPARE(d.ColWidths(0), 64); // fixed column kept

    // Dragging to zero and out again must not divide by zero.
    d.SetColWidths(2, 64);
    // The border is recomputed, since column 2 was just reset to 64. A drag of 200 pixels to the
    // left clamps column 2, and with it column 1, to zero.
    const QPoint border2(grid->CellRect(2, 0).right() + 1, header.center().y());
    send(QEvent::MouseButtonPress, border2, Qt::LeftButton);
    send(QEvent::MouseMove, border2 - QPoint(200, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, border2 - QPoint(200, 0), Qt::NoButton);
    QCOMPARE(d.ColWidths(2), 0);
    QCOMPARE(d.ColWidths(1), 0);
    grid->viewport()->update();
    // The final shot paints zero-width columns, so that drawing path also runs.
    Shot(*grid);
}

// Checks that after hiding column 1, a click on the header shown at position 1 reports data column
// 2, sorts by that column ascending, and reverses the order on a second click.
void TestExtStringGrid::sortsOnHeaderClickAndPassesRealColumns() {
    auto grid = MakeGrid(4, 5);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SortShow = true;
    const QStringList names = {QStringLiteral("delta"), QStringLiteral("alpha"),
                               QStringLiteral("charlie"), QStringLiteral("bravo")};
    for (int r = 1; r <= 4; ++r)
        d.SetCells(2, r, names[r - 1]);
    // Cells and SortColumn use data columns, while CellRect uses shown positions; DataColumnIndex
    // converts between them.
    d.HideColumn(1); // column 2 is now shown at position 1
    QCOMPARE(d.DataColumnIndex(1), 2);
    QList<int> clicked;
    grid->OnClickCell = [&](int, int col) { clicked << col; };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 0).center());
    QCOMPARE(clicked, QList<int>{2});
    QCOMPARE(d.SortColumn(), 2);
    QCOMPARE(d.Cells(2, 1), QStringLiteral("alpha"));
    QCOMPARE(d.Cells(2, 4), QStringLiteral("delta"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 0).center());
    QCOMPARE(d.Cells(2, 1), QStringLiteral("delta"));
}

// Row-select flags are kept per row. An index outside 0 to 9 throws EExtGridError with the message
// "Invalid row accessed", and SelectToRowSelect flags the rows covered by the rectangular
// selection (rows 2 and 3).
void TestExtStringGrid::rowSelectionFlagsCheckTheirRow() {
    auto grid = MakeGrid(3, 10);
    QVERIFY(!grid->RowSelect(5));
    grid->SetRowSelect(5, true);
    QVERIFY(grid->RowSelect(5));
    bool raised = false;
    try {
        (void)grid->RowSelect(10);
    } catch (const EExtGridError& e) {
        raised = e.Message() == QStringLiteral("Invalid row accessed");
    }
    QVERIFY(raised);
    QVERIFY_THROWS_EXCEPTION(EExtGridError, grid->SetRowSelect(-1, true));
    grid->SetSelection(QRect(QPoint(1, 2), QPoint(2, 3)));
    grid->SelectToRowSelect();
    QVERIFY(grid->RowSelect(2) && grid->RowSelect(3) && !grid->RowSelect(4));
    grid->ClearRowSelect();
    QVERIFY(!grid->RowSelect(5));
}

// Without focus the selection is still drawn in the highlight colour; with ShowSelection off the
// unfocused cell shows the window colour.
void TestExtStringGrid::unfocusedSelectionHidesWithoutShowSelection() {
    auto grid = MakeGrid(4, 5);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->SetSelection(QRect(QPoint(1, 1), QPoint(2, 2)));
    grid->clearFocus();
    const QRect selected = grid->CellRect(1, 1);
    QCOMPARE(Centre(Shot(*grid), selected), ColorToQColor(clHighlight));
    grid->Data().ShowSelection = false;
    grid->Data().OptionsChanged();
    QCOMPARE(Centre(Shot(*grid), selected), ColorToQColor(clWindow));
}

// A click makes a cell the current one; the frame says which, whether the grid holds the focus
// or not, on a coloured row too. The style's focus frame shows only after a keyboard focus
// change, so the grid draws its own.
void TestExtStringGrid::framesTheCurrentCellChosenByAClick() {
    auto grid = MakeGrid(4, 5);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // The window is activated so that the click gives the grid keyboard focus.
    grid->activateWindow();
    ExtGridData& d = grid->Data();
    d.OnGetCellColor = [](int row, int, TGridDrawState, TColor& brush, QFont&, TColor&) {
        if (row == 3)
            brush = clYellow;
    };
    const QRect clicked = grid->CellRect(2, 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, clicked.center());
    QVERIFY(grid->hasFocus());
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 3));
    QImage image = Shot(*grid);
    QVERIFY(Framed(image, clicked));
    // The frame is drawn at the cell's edges while the handler's yellow fill stays at its centre.
    QCOMPARE(Centre(image, clicked), QColor(Qt::yellow));
    QVERIFY(!Framed(image, grid->CellRect(1, 1))); // the cell current before
    QVERIFY(!Framed(image, grid->CellRect(2, 0))); // nor its title

    // Losing focus keeps the frame, ShowSelection off removes it only while unfocused, and
    // HideFocusRect removes it even with focus.
    grid->clearFocus();
    QVERIFY(Framed(Shot(*grid), clicked));
    d.ShowSelection = false; // an unfocused grid that shows no selection shows no current cell
    d.OptionsChanged();
    QVERIFY(!Framed(Shot(*grid), clicked));
    grid->setFocus();
    d.HideFocusRect = true;
    d.OptionsChanged();
    QVERIFY(!Framed(Shot(*grid), clicked));
}

// The tick timer runs only while a painted cell holds blinking markup; it is checked after each
// shot because the state follows what was last drawn.
void TestExtStringGrid::blinksOnlyWhileABlinkingCellIsShown() {
    auto grid = MakeGrid(3, 40, QSize(300, 150));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    Shot(*grid);
    QVERIFY(!grid->TickTimerActive());
    grid->Data().SetCells(1, 1, QStringLiteral("<BLINK>new</BLINK>"));
    std::vector<TextRun> runs;
    grid->SetTextRunRecorder(&runs);
    Shot(*grid);
    QVERIFY(grid->TickTimerActive());
    QVERIFY(grid->BlinkPhase());
    // Tick flips the blink phase, and in the dark phase the recorded run's colour is clNone.
    grid->Tick(); // dark phase: the word takes the background colour
    runs.clear();
    Shot(*grid);
    bool dark = false;
    for (const TextRun& run : runs)
        dark |= run.text == QStringLiteral("new") && run.font.color == clNone;
    QVERIFY(dark);
    grid->SetTextRunRecorder(nullptr);
    // After row 1 scrolls out and the grid repaints, no blinking cell is shown and the timer
    // stops.
    grid->SetTopRow(20); // the blinking cell scrolls away
    Shot(*grid);
    QVERIFY(!grid->TickTimerActive());
}

// SetInplaceEditor reparents the widget into the viewport and keeps its geometry on the current
// cell's rectangle. It hides the editor when that cell scrolls out of view, and
// SetInplaceEditor(nullptr) clears it.
void TestExtStringGrid::hostsAnEditorOverTheCurrentCell() {
    auto grid = MakeGrid(4, 40, QSize(300, 150));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    auto* editor = new QWidget;
    grid->SetInplaceEditor(editor);
    QCOMPARE(editor->parentWidget(), grid->viewport());
    QCOMPARE(editor->geometry(), grid->CellRect(1, 1));
    QVERIFY(editor->isVisible());
    grid->SelectCell(2, 3);
    QCOMPARE(editor->geometry(), grid->CellRect(2, 3));
    grid->SetTopRow(20);
    QVERIFY(!editor->isVisible()); // its cell scrolled away
    grid->SetInplaceEditor(nullptr);
    QVERIFY(!grid->InplaceEditor());
}

void TestExtStringGrid::appliesSizeShortcutsFramesAndScrollStyle() {
    auto grid = MakeGrid(4, 30, QSize(300, 150));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    // SetFixedColWidth and SetFixedRowHeight resize only fixed columns and rows; normal column 1
    // keeps 64.
    grid->SetFixedColWidth(30);
    grid->SetFixedRowHeight(25);
    QCOMPARE(grid->FixedColWidth(), 30);
    QCOMPARE(grid->FixedRowHeight(), 25);
    QCOMPARE(d.ColWidths(1), 64);
    d.SetFixedCols(0);
    // With no fixed columns, the call has nothing to resize, so column 0 keeps the 30 set above.
    grid->SetFixedColWidth(99); // no fixed columns: nothing changes
    QCOMPARE(d.ColWidths(0), 30);
    d.SetFixedCols(1);

    d.SetCells(2, 5, QStringLiteral("wide enough text"));
    // Turning auto size on sizes columns as AutoSizeColumns does, with the 4-pixel margin plus 10:
    // advance + 14.
    grid->SetAutoSize(true);
    QCOMPARE(d.ColWidths(2),
             QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("wide enough text")) + 14);

    // SelectionRectangle draws a black outline one pixel inside the selection's outer edges; the
    // centre of the top-left selected cell is not black.
    d.SelectionRectangle = true;
    grid->SetSelection(QRect(QPoint(1, 2), QPoint(2, 3)));
    const QImage image = Shot(*grid);
    const QRect cell = grid->CellRect(1, 2);
    QCOMPARE(image.pixelColor(cell.left() + 1, cell.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(cell.center().x(), cell.top() + 1), QColor(Qt::black));
    QVERIFY(image.pixelColor(cell.center()) != QColor(Qt::black));

    d.ScrollType = ssFlat;
    d.ScrollWidth = 10;
    d.ScrollColor = RGBColor(255, 0, 0);
    // ApplyScrollStyle turns the flat style, width and colour into a scroll bar style sheet; RGB
    // 255, 0, 0 appears there as "#ff0000".
    grid->ApplyScrollStyle();
    QVERIFY(grid->verticalScrollBar()->styleSheet().contains(QStringLiteral("width: 10px")));
    QVERIFY(grid->verticalScrollBar()->styleSheet().contains(QStringLiteral("#ff0000")));
}

void TestExtStringGrid::tilesTheBackgroundFromTheFirstNormalCell() {
    auto grid = MakeGrid(4, 6);
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    // A 100 by 40 picture: left half red, right half blue.
    QImage picture(100, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int x = 50; x < 100; ++x)
        for (int y = 0; y < 40; ++y)
            picture.setPixelColor(x, y, Qt::blue);
    d.BackGround.Bitmap = picture;
    int drawn = 0;
    // Counts OnDrawCell calls; a 4 by 6 grid has 24 cells, and each must be drawn at least once.
    grid->OnDrawCell = [&](int, int, const QRect&, TGridDrawState, QPainter&) { ++drawn; };
    d.OptionsChanged();
    // The selection is moved to (3, 5) and focus cleared, so that highlighting stays off the cells
    // probed below.
    grid->SetSelection(QRect(QPoint(3, 5), QPoint(3, 5)));
    grid->clearFocus();
    QImage image = Shot(*grid);
    QVERIFY(drawn >= 24);
    // Column 1 starts the tiles; column 2 starts 64 pixels into the picture (blue part).
    QCOMPARE(image.pixelColor(grid->CellRect(1, 1).topLeft() + QPoint(2, 2)), QColor(Qt::red));
    QCOMPARE(image.pixelColor(grid->CellRect(2, 1).topLeft() + QPoint(2, 2)), QColor(Qt::blue));
    QCOMPARE(Centre(image, grid->CellRect(1, 0)), ColorToQColor(clBtnFace)); // fixed: no picture

    // With bdFixed at (0, 0), the picture is placed once at the viewport origin instead of tiled.
    // Cell (1, 1) starts at x 65, inside the blue half, and cell (2, 3) at (130, 66) lies past the
    // 100 by 40 picture.
    d.BackGround.Display = bdFixed;
    d.BackGround.Left = 0;
    d.BackGround.Top = 0;
    d.OptionsChanged();
    image = Shot(*grid);
    QCOMPARE(image.pixelColor(grid->CellRect(1, 1).topLeft() + QPoint(2, 2)), QColor(Qt::blue));
    QCOMPARE(Centre(image, grid->CellRect(2, 3)), ColorToQColor(clWindow)); // outside the picture
}

// A middle click starts panning and the tick timer. Each PanStep moves the current cell one step
// toward the side of the offset from the click point, with small offsets (3 or -4 pixels) counted
// as no movement on that axis.
void TestExtStringGrid::pansWithTheMiddleButton() {
    auto grid = MakeGrid(8, 50, QSize(300, 200));
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.IntelliPan = ipBoth;
    const QPoint origin(150, 100);
    QTest::mouseClick(grid->viewport(), Qt::MiddleButton, {}, origin);
    QVERIFY(grid->Panning());
    QVERIFY(grid->TickTimerActive());
    // Traced from (1, 1): (3, 40) gives (1, 2); (40, 40) gives (2, 3); (-40, -4) gives (1, 3); and
    // (-40, -40) leaves column 1, the first normal column, and moves to row 2.
    grid->PanStep(origin + QPoint(3, 40)); // below: one row down
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 2));
    grid->PanStep(origin + QPoint(40, 40));
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 3));
    grid->PanStep(origin + QPoint(-40, -4)); // left only
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 3));
    grid->PanStep(origin + QPoint(-40, -40)); // at the edge of the normal area
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 2));
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    QVERIFY(!grid->Panning());

    // ipVertical drops the horizontal part of the step, so (40, 40) changes only the row. A second
    // middle click ends panning, and ipNone does not start it.
    d.IntelliPan = ipVertical;
    QTest::mouseClick(grid->viewport(), Qt::MiddleButton, {}, origin);
    grid->PanStep(origin + QPoint(40, 40));
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 3));
    QTest::mouseClick(grid->viewport(), Qt::MiddleButton, {}, origin);
    QVERIFY(!grid->Panning());
    d.IntelliPan = ipNone;
    QTest::mouseClick(grid->viewport(), Qt::MiddleButton, {}, origin);
    QVERIFY(!grid->Panning());
}

QOR_GUI_TEST_MAIN(TestExtStringGrid)
#include "ExtStringGridTest.moc"
