// The mouse held down across the grid: a column or row moved by its header, with the picture
// that follows the mouse, and a selection drawn over the cells; both scroll the grid while
// the mouse stays beyond the cells in sight.
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridEdgeScroller.h"
#include "GridEditing.h"
#include "GridMoveFeedback.h"
#include "GuiTestMain.h"
#include "MoveDragWindow.h"
#include "Wait.h"

#include <QScrollBar>
#include <QtTest>

class TestMouseDragScrolling : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pictureFollowsTheMouse_data();
    void pictureFollowsTheMouse();
    void carriedPastTheVisibleOnes_data();
    void carriedPastTheVisibleOnes();
    void scrollingStopsWhenTheMouseComesBack();
    void selectionFollowsTheMouse_data();
    void selectionFollowsTheMouse();
};

namespace {

constexpr int kCount = 14;

// 14 columns and rows, each header naming its place, too many to show at once.
void Fill(TExtStringGrid& grid, bool enhanced) {
    ExtGridData& d = grid.Data();
    d.SetColCount(kCount);
    d.SetRowCount(kCount);
    for (int i = 0; i < kCount; ++i) {
        d.SetColWidths(i, 50);
        d.SetRowHeights(i, 20);
        d.SetCells(i, 0, QStringLiteral("c%1").arg(i));
        d.SetCells(0, i, QStringLiteral("r%1").arg(i));
    }
    d.EnhRowColMove = enhanced;
    grid.SetOptions(grid.Options() | TExtStringGrid::goColMoving | TExtStringGrid::goRowMoving);
    grid.resize(300, 180);
    grid.show();
}

QString Header(TExtStringGrid& grid, bool column, int index) {
    return column ? grid.Data().Cells(index, 0) : grid.Data().Cells(0, index);
}

} // namespace

void TestMouseDragScrolling::pictureFollowsTheMouse_data() {
    QTest::addColumn<bool>("column");
    QTest::addColumn<bool>("enhanced"); // EnhRowColMove
    QTest::newRow("column") << true << true;
    QTest::newRow("row") << false << true;
    QTest::newRow("plain move shows none") << true << false;
}

void TestMouseDragScrolling::pictureFollowsTheMouse() {
    QFETCH(bool, column);
    QFETCH(bool, enhanced);
    TExtStringGrid grid;
    Fill(grid, enhanced);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QWidget* vp = grid.viewport();
    GridMoveFeedback& feedback = grid.Editing().MoveFeedback();
    const QRect cell = column ? grid.CellRect(2, 0) : grid.CellRect(0, 2);
    const QPoint press = cell.center();
    QTest::mousePress(vp, Qt::LeftButton, {}, press);
    const QPoint step = column ? QPoint(23, 9) : QPoint(9, 23);
    QTest::mouseMove(vp, press + step);
    MoveDragWindow* window = feedback.Window();
    QCOMPARE(window && window->isVisible(), enhanced);
    if (enhanced) {
        // As large as the strip in sight, and moved by the mouse along the move only.
        QCOMPARE(column ? window->width() : window->height(), column ? 51 : 21);
        QCOMPARE(column ? window->height() : window->width(), column ? vp->height() : vp->width());
        const QPoint shown = vp->mapFromGlobal(window->pos());
        QCOMPARE(shown,
                 column ? QPoint(cell.left() + step.x(), 0) : QPoint(0, cell.top() + step.y()));
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, press + step);
    QVERIFY(!window || !window->isVisible());
}

void TestMouseDragScrolling::carriedPastTheVisibleOnes_data() {
    QTest::addColumn<bool>("column");
    QTest::addColumn<bool>("forward"); // towards the last column (row)
    QTest::newRow("column past the right edge") << true << true;
    QTest::newRow("column onto the fixed one") << true << false;
    QTest::newRow("row past the bottom edge") << false << true;
    QTest::newRow("row onto the fixed one") << false << false;
}

// Held beyond the scrolled part, the mouse scrolls the grid to its end; released there, the
// column (row) lands on the outermost one in sight.
void TestMouseDragScrolling::carriedPastTheVisibleOnes() {
    QFETCH(bool, column);
    QFETCH(bool, forward);
    TExtStringGrid grid;
    Fill(grid, true);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QWidget* vp = grid.viewport();
    auto first = [&] { return column ? grid.LeftCol() : grid.TopRow(); };
    if (!forward) {
        if (column)
            grid.SetLeftCol(kCount);
        else
            grid.SetTopRow(kCount);
    }
    const int start = first();
    QVERIFY(forward ? start == 1 : start > 1);
    const int moved = forward ? start : start + 1;
    const QString name = Header(grid, column, moved);
    const QPoint press = (column ? grid.CellRect(moved, 0) : grid.CellRect(0, moved)).center();
    const QPoint outside = forward ? (column ? QPoint(vp->width() + 30, press.y())
                                             : QPoint(press.x(), vp->height() + 30))
                                   : (column ? QPoint(10, press.y()) : QPoint(press.x(), 10));
    QTest::mousePress(vp, Qt::LeftButton, {}, press);
    QTest::mouseMove(vp, press + QPoint(8, 8));
    QTest::mouseMove(vp, outside);
    QVERIFY(grid.Editing().MoveFeedback().Scrolling());
    QScrollBar* bar = column ? grid.horizontalScrollBar() : grid.verticalScrollBar();
    QTRY_COMPARE(bar->value(), forward ? bar->maximum() : 0);
    const int landing = forward ? kCount - 1 : 1;
    // The arrows followed the scroll to the landing place.
    QVERIFY(grid.Arrow(column ? 0 : 2)->isVisible());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, outside);
    QVERIFY(!grid.Editing().MoveFeedback().Scrolling());
    QCOMPARE(Header(grid, column, landing), name);
    QVERIFY(Header(grid, column, moved) != name);
}

void TestMouseDragScrolling::scrollingStopsWhenTheMouseComesBack() {
    TExtStringGrid grid;
    Fill(grid, true);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QWidget* vp = grid.viewport();
    const QPoint press = grid.CellRect(2, 0).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, press);
    QTest::mouseMove(vp, press + QPoint(8, 0));
    QTest::mouseMove(vp, QPoint(vp->width() + 5, press.y()));
    QTRY_VERIFY(grid.LeftCol() > 1);
    QTest::mouseMove(vp, QPoint(vp->width() / 2, press.y()));
    QVERIFY(!grid.Editing().MoveFeedback().Scrolling());
    // No scroller of the grid runs on, and nothing already on its way moves the grid further.
    for (const GridEdgeScroller* scroller : grid.findChildren<GridEdgeScroller*>())
        QVERIFY(!scroller->Scrolling());
    const int left = grid.LeftCol();
    QVERIFY(QorTest::RunUntilIdle());
    QCOMPARE(grid.LeftCol(), left);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(vp->width() / 2, press.y()));
}

void TestMouseDragScrolling::selectionFollowsTheMouse_data() {
    QTest::addColumn<QPoint>("press");      // a cell in sight
    QTest::addColumn<QPoint>("scrolledTo"); // left column and top row before the press
    QTest::addColumn<QPoint>("mouse");      // -1 before the grid's cells, +1 past them
    QTest::addColumn<QRect>("selection");   // left, top, right, bottom after the scroll
    const int last = kCount - 1;
    QTest::newRow("inside, no scrolling")
        << QPoint(1, 1) << QPoint(1, 1) << QPoint(0, 0) << QRect(QPoint(1, 1), QPoint(3, 3));
    QTest::newRow("past the right edge")
        << QPoint(2, 2) << QPoint(1, 1) << QPoint(1, 0) << QRect(QPoint(2, 2), QPoint(last, 2));
    QTest::newRow("past the bottom edge")
        << QPoint(2, 2) << QPoint(1, 1) << QPoint(0, 1) << QRect(QPoint(2, 2), QPoint(2, last));
    QTest::newRow("past the corner")
        << QPoint(2, 2) << QPoint(1, 1) << QPoint(1, 1) << QRect(QPoint(2, 2), QPoint(last, last));
    QTest::newRow("onto the headers") << QPoint(last, last) << QPoint(last, last) << QPoint(-1, -1)
                                      << QRect(QPoint(1, 1), QPoint(last, last));
}

// With range selection, the selection runs from the pressed cell to the cell under the mouse;
// beyond the cells in sight the grid scrolls to its end and the selection with it.
void TestMouseDragScrolling::selectionFollowsTheMouse() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, scrolledTo);
    QFETCH(QPoint, mouse);
    QFETCH(QRect, selection);
    TExtStringGrid grid;
    Fill(grid, false);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetLeftCol(scrolledTo.x());
    grid.SetTopRow(scrolledTo.y());
    QWidget* vp = grid.viewport();
    const QPoint start = grid.CellRect(press.x(), press.y()).center();
    QVERIFY(!grid.CellRect(press.x(), press.y()).isEmpty());
    auto beyond = [](int side, int inside, int extent) {
        return side < 0 ? 5 : (side > 0 ? extent + 30 : inside);
    };
    const QPoint end = mouse.isNull() ? grid.CellRect(3, 3).center()
                                      : QPoint(beyond(mouse.x(), start.x(), vp->width()),
                                               beyond(mouse.y(), start.y(), vp->height()));
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, end);
    const GridEdgeScroller& scroller = grid.SelectionScroller();
    QCOMPARE(scroller.Scrolling(), !mouse.isNull());
    QTRY_COMPARE(grid.Selection(), selection);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    QVERIFY(!scroller.Scrolling());
    QCOMPARE(grid.Selection(), selection);
}

QOR_GUI_TEST_MAIN(TestMouseDragScrolling)
#include "MouseDragScrollingTest.moc"
