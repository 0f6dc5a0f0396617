// Radio groups, cell buttons, check-box releases and fixed cells pressed as buttons, driven by
// real mouse and key events on an offscreen grid.
#include "CellLayout.h"
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridEditing.h"
#include "GuiTestMain.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// Real column 1 is hidden, so displayed column 2 shows real column 3: events must name 3.
constexpr int kShown = 2;
// DataColumnIndex maps displayed column kShown to this real column while column 1 is hidden. Row
// kRow is made 60 pixels high so its controls fit.
constexpr int kReal = 3;
constexpr int kRow = 2;

// Column widths are set by displayed index (kShown), while cell contents and controls are set by
// real index (kReal). The grid is shown and focused, but callers must still wait for the window to
// become active before sending events.
std::unique_ptr<TExtStringGrid> MakeGrid() {
    auto grid = std::make_unique<TExtStringGrid>();
    ExtGridData& d = grid->Data();
    d.SetColCount(6);
    d.SetRowCount(6);
    d.SetEnableGraphics(true);
    d.HideColumn(1);
    d.SetColWidths(kShown, 160);
    d.SetRowHeights(kRow, 60);
    grid->SetOptions(grid->Options() | TExtStringGrid::goEditing);
    grid->resize(480, 300);
    grid->show();
    grid->activateWindow();
    grid->setFocus();
    return grid;
}

// One event as "what(col, row, value)", so that a list of them compares readably.
QString Ev(const char* what, int col, int row, int value = 0) {
    // Bool values passed as value print as 0 or 1, so check-box states compare the same way as
    // radio indexes.
    return QStringLiteral("%1(%2, %3, %4)").arg(QLatin1String(what)).arg(col).arg(row).arg(value);
}

} // namespace

class TestCellControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void radioPressChoosesTheItemUnderTheMouse_data();
    void radioPressChoosesTheItemUnderTheMouse();
    void choosingCellsMoveOnWithEnterAndNeverEdit_data();
    void choosingCellsMoveOnWithEnterAndNeverEdit();
    void cellButtonClicksOnTheRelease_data();
    void cellButtonClicksOnTheRelease();
    void checkBoxReleaseReportsItsState_data();
    void checkBoxReleaseReportsItsState();
    void fixedCellsLookPressedWhileHeld_data();
    void fixedCellsLookPressedWhileHeld();
};

// Items are pressed by position, so index 3 falls just past the third item. A miss still reports
// the release with the unchanged choice. Only a group whose start index is -1 writes the chosen
// item's name into the cell; a group with its own index leaves "keep" alone.
void TestCellControls::radioPressChoosesTheItemUnderTheMouse_data() {
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("startIndex"); // -1: the cell text holds the choice
    QTest::addColumn<int>("item");       // pressed item; 3 is past the last one
    QTest::addColumn<int>("chosen");     // the group's choice afterwards
    QTest::addColumn<QString>("text");   // the cell text afterwards

    QTest::newRow("column, own index") << true << 0 << 1 << 1 << "keep";
    QTest::newRow("column, text choice") << true << -1 << 2 << 2 << "gamma";
    QTest::newRow("column, below the items") << true << 0 << 3 << 0 << "keep";
    QTest::newRow("row, text choice") << false << -1 << 1 << 1 << "beta";
    QTest::newRow("row, own index, first item") << false << 2 << 0 << 0 << "keep";
    QTest::newRow("row, past the items") << false << 2 << 3 << 2 << "keep";
}

void TestCellControls::radioPressChoosesTheItemUnderTheMouse() {
    QFETCH(bool, vertical);
    QFETCH(int, startIndex);
    QFETCH(int, item);
    QFETCH(int, chosen);
    QFETCH(QString, text);

    auto grid = MakeGrid();
    // Events sent before the window is active can be lost, which would make the expected lists
    // fail at random.
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    const QStringList items = {QStringLiteral("alpha"), QStringLiteral("beta"),
                               QStringLiteral("gamma")};
    d.SetCells(kReal, kRow, QStringLiteral("keep"));
    d.AddRadioGroup(kReal, kRow, vertical, startIndex, items);
    // Selection starts away from the group so the test can show that a press on a radio item does
    // not move it.
    QVERIFY(grid->SelectCell(1, 1));
    QStringList events;
    // OnClickCell hands over (row, col) while the radio events hand over (col, row); Ev puts all
    // three into column-first order.
    grid->OnRadioClick = [&](int col, int row, int index) {
        events.append(Ev("click", col, row, index));
    };
    grid->OnRadioMouseUp = [&](int col, int row, int index) {
        events.append(Ev("up", col, row, index));
    };
    grid->OnClickCell = [&](int row, int col) { events.append(Ev("cell", col, row, 0)); };

    // Items follow each other from the cell's corner: 12 pixels a line in a column, text
    // width plus 12 in a row.
    const QRect cell = grid->CellRect(kShown, kRow);
    const QFontMetrics metrics(grid->font());
    // For a column, the press lands 30 pixels in, at the middle of item's line: 2 pixels of margin
    // plus item whole lines plus half a line.
    QPoint at = cell.topLeft() + QPoint(30, 2 + item * kRadioItemSize + kRadioItemSize / 2);
    if (!vertical) {
        int left = 0;
        // For a row, each earlier item takes its text width plus one item size, and the press
        // lands 3 pixels into the item, halfway down the cell.
        for (int i = 0; i < item; ++i)
            left += metrics.horizontalAdvance(items.value(i)) + kRadioItemSize;
        at = cell.topLeft() + QPoint(left + 3, cell.height() / 2);
    }
    const QImage before = grid->viewport()->grab(cell).toImage();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);

    QStringList expected;
    // A click event comes only on a hit; the mouse-up event comes every time and carries the
    // group's choice after the press.
    const bool hit = item < int(items.size());
    if (hit)
        expected.append(Ev("click", kReal, kRow, item));
    expected.append(Ev("up", kReal, kRow, chosen));
    QCOMPARE(events, expected); // no cell click: the group takes the press
    int index = -1;
    QVERIFY(d.GetRadioIndex(kReal, kRow, index));
    QCOMPARE(index, chosen);
    QCOMPARE(d.Cells(kReal, kRow), text);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 1));
    // The cell shows the new choice (and nothing changes for a miss).
    const QImage after = grid->viewport()->grab(cell).toImage();
    // A pixel change is expected only when an item was hit and the choice really changed. Pressing
    // the already chosen item, or missing all items, must redraw nothing.
    QCOMPARE(after != before, hit && chosen != startIndex);
}

// With AdvanceOnEnter, Enter moves one displayed column right. F2 and a letter leave the cursor
// where it is, and no key opens an editor on a radio or check-box cell.
void TestCellControls::choosingCellsMoveOnWithEnterAndNeverEdit_data() {
    QTest::addColumn<bool>("radio");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("colAfter");
    QTest::newRow("radio, enter") << true << int(Qt::Key_Return) << kShown + 1;
    QTest::newRow("radio, F2") << true << int(Qt::Key_F2) << kShown;
    QTest::newRow("radio, letter") << true << int(Qt::Key_X) << kShown;
    QTest::newRow("check box, enter") << false << int(Qt::Key_Return) << kShown + 1;
    QTest::newRow("check box, letter") << false << int(Qt::Key_X) << kShown;
}

void TestCellControls::choosingCellsMoveOnWithEnterAndNeverEdit() {
    QFETCH(bool, radio);
    QFETCH(int, key);
    QFETCH(int, colAfter);

    auto grid = MakeGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Navigation.AdvanceOnEnter = true;
    // DirectEdit is on, so the letter case checks that typing still starts no editor on these
    // cells.
    d.MouseActions.DirectEdit = true;
    d.SetCells(kReal, kRow, QStringLiteral("alpha"));
    if (radio)
        d.AddRadioGroup(kReal, kRow, true, -1, {QStringLiteral("alpha"), QStringLiteral("beta")});
    else
        d.AddCheckBox(kReal, kRow, false, true);
    QVERIFY(grid->SelectCell(kShown, kRow));
    QTest::keyClick(grid.get(), Qt::Key(key));
    QVERIFY(!grid->Editing().EditActive());
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(colAfter, kRow));
    // Neither the keys nor the double click may change the stored text.
    QCOMPARE(d.Cells(kReal, kRow), QStringLiteral("alpha"));
    // Nor does a double click on it open an editor.
    QVERIFY(grid->SelectCell(kShown, kRow));
    // Items start at the cell's top-left corner, so a point near the bottom-right corner of the
    // 60-pixel row misses them. The double click therefore tests the cell itself, not a control.
    const QPoint blank = grid->CellRect(kShown, kRow).bottomRight() - QPoint(4, 4);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, blank);
    QVERIFY(!grid->Editing().EditActive());
}

// hPos and vPos go to AddButton as small alignment codes: 0 places the button at the left or top,
// 1 at the right or bottom, 2 in the centre.
void TestCellControls::cellButtonClicksOnTheRelease_data() {
    QTest::addColumn<int>("hPos");
    QTest::addColumn<int>("vPos");
    QTest::addColumn<bool>("onButton"); // press on the button, else beside it in the cell
    QTest::newRow("centred, on it") << 2 << 2 << true;
    QTest::newRow("right bottom, on it") << 1 << 1 << true;
    QTest::newRow("left top, beside it") << 0 << 0 << false;
}

void TestCellControls::cellButtonClicksOnTheRelease() {
    QFETCH(int, hPos);
    QFETCH(int, vPos);
    QFETCH(bool, onButton);

    auto grid = MakeGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.AddButton(kReal, kRow, 50, 20, QStringLiteral("Go"), uint8_t(hPos), uint8_t(vPos));
    QVERIFY(grid->SelectCell(1, 1));
    QStringList events;
    grid->OnButtonClick = [&](int col, int row) { events.append(Ev("button", col, row, 0)); };
    grid->OnClickCell = [&](int row, int col) { events.append(Ev("cell", col, row, 0)); };
    const QRect cell = grid->CellRect(kShown, kRow);
    const QRect button =
        CellButtonRect(TRect::fromQRect(cell), *d.GetCellGraphic(kReal, kRow)).toQRect();
    QVERIFY(cell.contains(button));
    QPoint at = button.center();
    // The off-button press goes 3 pixels inside the corner farthest from the button; a button at
    // the left and top is pressed near the right and bottom.
    if (!onButton) // the corner opposite the button
        at = QPoint(hPos == 0 ? cell.right() - 3 : cell.left() + 3,
                    vPos == 0 ? cell.bottom() - 3 : cell.top() + 3);
    // This guards the aim, so a layout change cannot turn an on-button case into a miss unnoticed.
    QVERIFY(button.contains(at) == onButton);

    const QImage up = grid->viewport()->grab(button).toImage();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    const QImage held = grid->viewport()->grab(button).toImage();
    // An on-button press must report nothing yet; the click is only sent on release.
    QVERIFY(events.isEmpty() || !onButton); // nothing before the release
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    const QImage released = grid->viewport()->grab(button).toImage();
    if (onButton) {
        QCOMPARE(events, QStringList{Ev("button", kReal, kRow)});
        QVERIFY(held != up);      // drawn pressed while held
        QCOMPARE(released, up);   // and raised again
        // grid->Col() is a displayed column, so 1 means the cursor stayed where the test put it.
        QCOMPARE(grid->Col(), 1); // the press selected nothing
    } else {
        // The cell event names the real column, while the cursor check below uses the displayed
        // one.
        QCOMPARE(events, QStringList{Ev("cell", kReal, kRow)});
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(kShown, kRow));
    }
}

// The cell starts as "F", so a click that ticks the box reports true. Without goEditing, the
// release reports the state unchanged. In a fixed column the release is reported only when
// SortFixedCols is set, and even then the box does not tick.
void TestCellControls::checkBoxReleaseReportsItsState_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("shownCol");
    QTest::addColumn<bool>("sortFixedCols");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("state");
    QTest::newRow("editing: ticked, then released") << true << kShown << false << true << true;
    QTest::newRow("read only: released as it was") << false << kShown << false << true << false;
    QTest::newRow("fixed column: no release") << true << 0 << false << false << false;
    QTest::newRow("fixed column with SortFixedCols") << true << 0 << true << true << false;
}

void TestCellControls::checkBoxReleaseReportsItsState() {
    QFETCH(bool, editing);
    QFETCH(int, shownCol);
    QFETCH(bool, sortFixedCols);
    QFETCH(bool, reported);
    QFETCH(bool, state);

    auto grid = MakeGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    if (!editing)
        grid->SetOptions(grid->Options() & ~TExtStringGrid::goEditing);
    d.SortFixedCols = sortFixedCols;
    // Maps the displayed column to the real one, so data and events are checked against the real
    // index.
    const int realCol = d.DataColumnIndex(shownCol);
    d.SetCheckTrue(QStringLiteral("T"));
    d.SetCheckFalse(QStringLiteral("F"));
    d.SetCells(realCol, kRow, QStringLiteral("F"));
    d.AddCheckBox(realCol, kRow, true, true);
    QStringList events;
    grid->OnCheckBoxClick = [&](int col, int row, bool s) {
        events.append(Ev("click", col, row, s));
    };
    grid->OnCheckBoxMouseUp = [&](int col, int row, bool s) {
        events.append(Ev("up", col, row, s));
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->CellRect(shownCol, kRow).center());
    QStringList expected;
    // A click event is expected only with editing on and a column at or past FixedCols.
    if (editing && shownCol >= d.FixedCols())
        expected.append(Ev("click", realCol, kRow, true));
    if (reported)
        expected.append(Ev("up", realCol, kRow, state));
    QCOMPARE(events, expected);
}

// The header looks pressed only when fixed cells act as buttons and 3-D edges are on; missing
// either flag keeps it flat.
void TestCellControls::fixedCellsLookPressedWhileHeld_data() {
    QTest::addColumn<bool>("fixedAsButtons");
    QTest::addColumn<bool>("ctl3D");
    QTest::addColumn<bool>("sunk");
    QTest::newRow("fixed as buttons") << true << true << true;
    QTest::newRow("plain fixed cells") << false << true << false;
    QTest::newRow("without 3-D edges") << true << false << false;
}

void TestCellControls::fixedCellsLookPressedWhileHeld() {
    QFETCH(bool, fixedAsButtons);
    QFETCH(bool, ctl3D);
    QFETCH(bool, sunk);

    auto grid = MakeGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    grid->Data().FixedAsButtons = fixedAsButtons;
    grid->SetCtl3D(ctl3D);
    // Row 0 is a fixed row, so this is the header above the shown column.
    const QRect header = grid->CellRect(kShown, 0);
    // The inner edge's left side: light when raised, shadow when sunk.
    const QPoint edge(header.left(), header.center().y());
    // The pixel is sampled on the header's left edge at mid-height, where the raised or sunk edge
    // is drawn.
    const QRgb raised = grid->viewport()->grab().toImage().pixel(edge);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, header.center());
    const QRgb held = grid->viewport()->grab().toImage().pixel(edge);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, header.center());
    const QRgb released = grid->viewport()->grab().toImage().pixel(edge);
    // The white raised edge is checked only with 3-D edges; without them the colour is left
    // unchecked.
    if (ctl3D)
        QCOMPARE(QColor(raised), QColor(Qt::white));
    // Mid-grey (128, 128, 128) at that pixel counts as sunk.
    QCOMPARE(QColor(held) == QColor(128, 128, 128), sunk);
    // Releasing the mouse must draw the header exactly as it was before the press.
    QCOMPARE(released, raised);
}

QOR_GUI_TEST_MAIN(TestCellControls)
#include "CellControlsTest.moc"
