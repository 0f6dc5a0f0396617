// The arrows that show where a column or row moved by its header will land.
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GuiTestMain.h"

#include <QtTest>
#include <memory>

class TestMoveArrows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrowsPointAtTheGap_data();
    void arrowsPointAtTheGap();
};

void TestMoveArrows::arrowsPointAtTheGap_data() {
    QTest::addColumn<QPoint>("from"); // header cells
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("enhanced"); // EnhRowColMove
    QTest::addColumn<int>("first");     // the arrows shown, -1 for none
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("gapCell");  // the column (row) whose edge is the gap
    QTest::addColumn<bool>("farEdge"); // the gap is its right (bottom) edge

    QTest::newRow("column right") << QPoint(1, 0) << QPoint(3, 0) << true << 1 << 0 << 3 << true;
    QTest::newRow("column left") << QPoint(3, 0) << QPoint(1, 0) << true << 1 << 0 << 1 << false;
    QTest::newRow("row down") << QPoint(0, 1) << QPoint(0, 3) << true << 2 << 3 << 3 << true;
    QTest::newRow("row up") << QPoint(0, 4) << QPoint(0, 2) << true << 2 << 3 << 2 << false;
    QTest::newRow("back on itself")
        << QPoint(2, 0) << QPoint(2, 0) << true << -1 << -1 << 0 << false;
    QTest::newRow("plain move shows none")
        << QPoint(1, 0) << QPoint(3, 0) << false << -1 << -1 << 0 << false;
}

void TestMoveArrows::arrowsPointAtTheGap() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, enhanced);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, gapCell);
    QFETCH(bool, farEdge);

    TExtStringGrid grid;
    grid.Data().SetColCount(5);
    grid.Data().SetRowCount(6);
    grid.Data().EnhRowColMove = enhanced;
    grid.SetOptions(grid.Options() | TExtStringGrid::goColMoving | TExtStringGrid::goRowMoving);
    grid.resize(420, 240);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QWidget* vp = grid.viewport();
    const QPoint start = grid.CellRect(from.x(), from.y()).center();
    const QPoint end = grid.CellRect(to.x(), to.y()).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    // Past the drag distance and back, so that a move starts even onto the pressed header.
    QTest::mouseMove(vp, start + QPoint(12, 12));
    QTest::mouseMove(vp, end);
    for (int direction = 0; direction < 4; ++direction)
        QCOMPARE(grid.Arrow(direction)->isVisible(), direction == first || direction == second);
    if (first >= 0) {
        const bool column = from.y() == 0;
        const QRect cell = column ? grid.CellRect(gapCell, 0) : grid.CellRect(0, gapCell);
        const int gap = column ? (farEdge ? cell.right() + 1 : cell.left())
                               : (farEdge ? cell.bottom() + 1 : cell.top());
        // The first arrow's tip touches the header from outside, the second from the other side.
        const QRect a = grid.Arrow(first)->geometry();
        const QRect b = grid.Arrow(second)->geometry();
        const QPoint tipA = vp->mapFromGlobal(column ? QPoint(a.center().x(), a.top() + 8)
                                                     : QPoint(a.left() + 8, a.center().y()));
        const QPoint tipB = vp->mapFromGlobal(column ? QPoint(b.center().x(), b.top())
                                                     : QPoint(b.left(), b.center().y()));
        QCOMPARE(column ? tipA.x() : tipA.y(), gap);
        QCOMPARE(column ? tipB.x() : tipB.y(), gap);
        QCOMPARE(column ? tipA.y() : tipA.x(), column ? cell.top() : cell.left());
        QCOMPARE(column ? tipB.y() : tipB.x(), column ? cell.bottom() + 1 : cell.right() + 1);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    for (int direction = 0; direction < 4; ++direction)
        QVERIFY(!grid.Arrow(direction)->isVisible());
}

QOR_GUI_TEST_MAIN(TestMoveArrows)
#include "MoveArrowsTest.moc"
