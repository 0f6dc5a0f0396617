// The spin edit of the send window and the grid's drag and drop.
#include "EsgEditBtn.h"
#include "ExtGridData.h"
#include "ExtSpinEdit.h"
#include "ExtStringGrid.h"
#include "GridDragDrop.h"
#include "GridEditing.h"
#include "GridEditors.h"
#include "GuiTestMain.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <limits>
#include <memory>

// Each private slot is one test case, and each builds its own widgets, so no state passes from one
// case to the next.
class TestSpinAndDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spinValuesReadAndBound();
    void spinStepsByKindAndCaret();
    void spinFiltersTypedAndCommittedText();
    void editButtonsActOnThePress();
    void dropsTextFilesAndRtf();
    void dragsTheSelectionPastTheDragDistance();
};

// Value() reads the text as written, so "12" and "-4" come back unchanged, while BoundedValue()
// clamps to MinValue..MaxValue. Empty text, letters and a number past the 32-bit range all read as
// 1 in both.
void TestSpinAndDrop::spinValuesReadAndBound() {
    // The send window's connections: 1 to 10.
    TExtSpinEdit cone;
    cone.MinValue = 1;
    cone.MaxValue = 10;
    cone.SetValue(1);
    // Each row holds the text to set, what Value() must return and what BoundedValue() must return
    // under the 1 to 10 bounds.
    struct Case {
        QString text;
        int value;
        int bounded;
    } cases[] = {{"12", 12, 10}, {"", 1, 1}, {"abc", 1, 1}, {"-4", -4, 1}, {"99999999999", 1, 1}};
    for (const Case& c : cases) {
        cone.setText(c.text);
        QCOMPARE(cone.Value(), c.value);
        QCOMPARE(cone.BoundedValue(), c.bounded);
    }
    // Shown and focused first, so that the focus-out event below reaches a widget that had the
    // focus.
    cone.show();
    cone.setFocus();
    cone.setText(QStringLiteral("12"));
    // Losing the focus writes the bounded value back into the text, so "12" becomes "10".
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&cone, &out);
    QCOMPARE(cone.text(), QStringLiteral("10"));
    // Equal bounds bound nothing; 64-bit steps stay in the 32-bit range.
    TExtSpinEdit free;
    free.SetValue(std::numeric_limits<int32_t>::max());
    free.Increment = 5;
    // INT32_MAX plus 5 would wrap to a negative number in 32-bit arithmetic. The step instead
    // leaves the value at the maximum.
    free.UpClick();
    QCOMPARE(free.Value(), std::numeric_limits<int32_t>::max());
    // With no bounds set, a negative value is kept as given.
    free.SetValue(-7);
    QCOMPARE(free.Value(), -7);
    // Hexadecimal: either case reads, writes upper case.
    TExtSpinEdit hex;
    hex.SetSpinType(sptHex);
    hex.setText(QStringLiteral("0x1f"));
    QCOMPARE(hex.HexValue(), 31u);
    hex.setText(QStringLiteral("0x1F"));
    QCOMPARE(hex.HexValue(), 31u);
    hex.SetHexValue(255);
    QCOMPARE(hex.text(), QStringLiteral("0xFF"));
    hex.SetHexValue(0xFFFFFFFFll);
    QCOMPARE(hex.HexValue(), 0xFFFFFFFFu); // the top bit is a value bit
    // The Esg variant refuses the hex kind: after the request SpinType() still reports sptNormal.
    TEsgSpinEdit esg;
    esg.SetSpinType(sptHex);
    QCOMPARE(esg.SpinType(), sptNormal);
}

// Which section a step changes is chosen by the caret's position in the text, not by a fixed
// field.
void TestSpinAndDrop::spinStepsByKindAndCaret() {
    TExtSpinEdit spin;
    spin.SetSpinType(sptDate);
    spin.SetDateValue(QDateTime(QDate(2023, 1, 31), QTime(0, 0)));
    // The caret in the month section steps the month, wherever the format puts it.
    const QString format = TExtSpinEdit::DateFormat();
    const QString text = spin.text();
    int monthSection = 0;
    int section = 0;
    // Counts the non-letter characters before the first 'M' of the format to get the month's
    // section index. For a format such as "dd/MM/yyyy" that is 1, and for "MM/dd/yyyy" it is 0.
    for (QChar c : format) {
        if (c == u'M') {
            monthSection = section;
            break;
        }
        if (!c.isLetter())
            ++section;
    }
    // Jumps the caret past one separator per section: indexOf finds the next non-digit from the
    // caret, and +1 lands just after it. For the text "31/01/2023" and section 1 the caret becomes
    // 2 + 1 = 3, inside "01".
    int caret = 0;
    for (int s = 0; s < monthSection; ++s)
        caret = int(text.indexOf(QRegularExpression(QStringLiteral("[^0-9]")), caret)) + 1;
    spin.setCursorPosition(caret);
    spin.UpClick();
    // January 31 plus one month has no day 31, so the day is cut to the month's last day:
    // 2023-02-28.
    QCOMPARE(spin.DateValue().date(), QDate(2023, 2, 28));
    spin.SetSpinType(sptTime);
    spin.SetTimeValue(QDateTime(QDate(1899, 12, 30), QTime(10, 59, 59)));
    // Carets 0, 4 and 7 fall in the hour, minute and second sections. Each step builds on the one
    // before: 10:59:59 becomes 11:59:59, the minute step carries into the hour (12:00:59), and the
    // second step carries into the minute (12:01:00).
    struct Case {
        int caret;
        QTime after;
    } cases[] = {{0, QTime(11, 59, 59)}, {4, QTime(12, 0, 59)}, {7, QTime(12, 1, 0)}};
    for (const Case& c : cases) {
        spin.setCursorPosition(c.caret);
        spin.UpClick();
        QCOMPARE(spin.TimeValue().time(), c.after);
    }
    // 1 plus IncrementFloat 0.5 is 1.5, written with the precision of 2 decimals as "1.50".
    spin.SetSpinType(sptFloat);
    spin.IncrementFloat = 0.5;
    spin.SetPrecision(2);
    spin.SetFloatValue(1);
    spin.UpClick();
    QCOMPARE(spin.text(), QStringLiteral("1.50"));
}

// In the normal kind only digits get through. Typing "1a:2" keeps "12", and a committed
// input-method string with a letter in it is dropped whole, so "3" does not slip in either.
void TestSpinAndDrop::spinFiltersTypedAndCommittedText() {
    TExtSpinEdit spin;
    spin.show();
    spin.setText(QString());
    QTest::keyClicks(&spin, QStringLiteral("1a:2"));
    QCOMPARE(spin.text(), QStringLiteral("12"));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("3x"));
    QApplication::sendEvent(&spin, &commit);
    QCOMPARE(spin.text(), QStringLiteral("12"));
    // The Up key steps like UpClick, here by one: 12 becomes 13.
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.Value(), 13);
    // With the editor disabled, typed keys no longer change the value.
    spin.SetEditorEnabled(false);
    QTest::keyClicks(&spin, QStringLiteral("4"));
    QCOMPARE(spin.Value(), 13);
}

// The button acts on the press itself, and the release adds no second call.
void TestSpinAndDrop::editButtonsActOnThePress() {
    TEsgEditBtn edit;
    edit.resize(120, 22);
    edit.show();
    int clicks = 0;
    edit.OnClickBtn = [&] { ++clicks; };
    QTest::mousePress(edit.Button(), Qt::LeftButton, {}, edit.Button()->rect().center());
    QCOMPARE(clicks, 1); // before the release
    QTest::mouseRelease(edit.Button(), Qt::LeftButton, {}, edit.Button()->rect().center());
    QCOMPARE(clicks, 1);
    TExtComboBox combo;
    // Widths from 14 to 32 are kept, 33 is cut to 32, and 13 gives 18 rather than 14.
    for (const auto& [width, taken] : {std::pair{13, 18}, {14, 14}, {32, 32}, {33, 32}}) {
        combo.SetButtonWidth(width);
        QCOMPARE(combo.ButtonWidth(), taken);
    }
    // The unit menu: one item per unit; an empty list keeps the unit.
    TEsgUnitEditBtn unit;
    unit.resize(120, 22);
    unit.show();
    unit.SetUnitID(QStringLiteral("kg"));
    // With Units empty the menu opens with no actions, so nothing can change the unit.
    unit.ClickButton();
    QVERIFY(unit.UnitMenu()->actions().isEmpty());
    QCOMPARE(unit.UnitID(), QStringLiteral("kg"));
    // The menu is closed before the next ClickButton opens it again.
    unit.UnitMenu()->close();
    unit.Units = {QStringLiteral("g"), QStringLiteral("t")};
    unit.ClickButton();
    QCOMPARE(unit.UnitMenu()->actions().size(), 2);
    // Triggering the second action sets the unit to the second entry of Units.
    unit.UnitMenu()->actions().at(1)->trigger();
    QCOMPARE(unit.UnitID(), QStringLiteral("t"));
    unit.UnitMenu()->close();
    // In a grid the button asks OnEllipsClick, with the real column first.
    TExtStringGrid grid;
    grid.Data().SetColCount(3);
    grid.Data().SetRowCount(3);
    grid.SetOptions(grid.Options() | TExtStringGrid::goEditing);
    grid.resize(300, 120);
    grid.show();
    // Every cell asks for the edit-button editor, so ShowEditor below opens a TGridEditBtn.
    grid.Data().OnGetEditorType = [](int, int, TEditorType& t) { t = etEditButton; };
    grid.Data().SetCells(2, 1, QStringLiteral("old"));
    QVERIFY(grid.SelectCell(2, 1));
    QPoint asked(-1, -1);
    // The handler gets the column and row and may rewrite the value in place. The editor then
    // shows whatever it leaves, here the upper-cased text.
    grid.Editing().OnEllipsClick = [&](int col, int row, QString& value) {
        asked = QPoint(col, row);
        value = value.toUpper();
    };
    QVERIFY(grid.Editing().ShowEditor());
    TGridEditBtn& editor = grid.Editing().EditBtnEditor();
    QTest::mousePress(editor.Button(), Qt::LeftButton, {}, editor.Button()->rect().center());
    QTest::mouseRelease(editor.Button(), Qt::LeftButton, {}, editor.Button()->rect().center());
    QCOMPARE(asked, QPoint(2, 1));
    QCOMPARE(editor.text(), QStringLiteral("OLD"));
    // Closing with true stores the editor's text in the cell, so "OLD" reaches the data.
    QVERIFY(grid.Editing().CloseEditor(true));
    QCOMPARE(grid.Data().Cells(2, 1), QStringLiteral("OLD"));
}

namespace {

// Four columns and five rows, shown at a fixed size so that CellRect centres fall inside the
// viewport. The caller owns the grid through the pointer.
std::unique_ptr<TExtStringGrid> makeGrid() {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->Data().SetColCount(4);
    grid->Data().SetRowCount(5);
    grid->resize(320, 200);
    grid->show();
    return grid;
}

// Sends the enter event first, and the drop only if the enter was accepted. Both copy and move are
// offered, so the returned action shows which one the grid chose, or IgnoreAction when either step
// was refused.
Qt::DropAction drop(TExtStringGrid& grid, QMimeData& mime, const QPoint& at) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &event);
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}

} // namespace

void TestSpinAndDrop::dropsTextFilesAndRtf() {
    auto grid = makeGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    TExtGridData& d = grid->Data();
    // The drop point is the centre of column 2, row 2, so dropped text is laid from that cell.
    const QPoint cell = grid->CellRect(2, 2).center();
    QMimeData text;
    text.setText(QStringLiteral("a\tb\tc\r\nd\te\r\n"));
    QCOMPARE(drop(*grid, text, cell), Qt::IgnoreAction); // OleDropTarget is off
    d.OleDropTarget = true;
    // From outside the program a drop is a copy; the text stops at the grid's edges.
    QCOMPARE(drop(*grid, text, cell), Qt::CopyAction);
    // Tabs split columns and CRLF splits rows: "a" lands in column 2 and "b" in column 3, and "c"
    // would need a fifth column, which the grid lacks.
    QCOMPARE(d.RowTexts(2).mid(1, 3), (QStringList{"", "a", "b"}));
    QCOMPARE(d.RowTexts(3).mid(1, 3), (QStringList{"", "d", "e"}));
    // RTF only while the grid accepts it, and as its plain text.
    QMimeData rtf;
    rtf.setData(QStringLiteral("text/rtf"),
                "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}Hello \\b world\\b0\\par}");
    // The RTF drop is refused before OleDropRTF is set and accepted after. The cell then holds the
    // text with the markup and font table stripped.
    QCOMPARE(drop(*grid, rtf, grid->CellRect(1, 1).center()), Qt::IgnoreAction);
    d.OleDropRTF = true;
    QCOMPARE(drop(*grid, rtf, grid->CellRect(1, 1).center()), Qt::CopyAction);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("Hello world"));
    // One CSV file is loaded; a handler can refuse a drop.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x,y\r\n1,2\r\n3,4\r\n");
    file.close();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(csv)});
    QStringList offered;
    // For a file drop the handler sees column and row -1 and the file's path as the data. Setting
    // allow to false rejects the drop.
    grid->Editing().DragDrop().OnOleDrop = [&](int col, int row, const QString& data, bool& allow) {
        offered << QStringLiteral("%1,%2,%3").arg(col).arg(row).arg(data);
        allow = !data.contains(QLatin1String("refuse"));
    };
    QCOMPARE(drop(*grid, files, cell), Qt::CopyAction);
    QCOMPARE(offered, QStringList{QStringLiteral("-1,-1,") + csv});
    // The file's second line lands in row 1 from column 0, so the file fills the grid from its top
    // left and not from the drop cell.
    QCOMPARE(d.RowTexts(1).mid(0, 2), (QStringList{"1", "2"}));
    QMimeData refused;
    refused.setText(QStringLiteral("refuse"));
    // The handler refuses this text, so the cell must keep its earlier content.
    drop(*grid, refused, grid->CellRect(3, 3).center());
    QVERIFY(d.Cells(3, 3) != QStringLiteral("refuse"));
    // Remote URLs are never taken as files.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("http://127.0.0.1/list.csv"))});
    // ReadDropData is checked on its own here: an http URL yields no entry in files.
    const DroppedData read = ReadDropData(remote, true);
    QVERIFY(read.files.isEmpty());
}

void TestSpinAndDrop::dragsTheSelectionPastTheDragDistance() {
    auto grid = makeGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    TExtGridData& d = grid->Data();
    d.SetCells(1, 1, QStringLiteral("one"));
    d.SetCells(2, 1, QStringLiteral("two"));
    // QRect points are (column, row): the selection spans columns 1 and 2 of row 1.
    grid->SetSelection(QRect(QPoint(1, 1), QPoint(2, 1)));
    TGridDragDrop& dd = grid->Editing().DragDrop();
    std::vector<std::pair<QString, bool>> started;
    std::unique_ptr<QMimeData> carried;
    // Stands in for the real drag. It records the carried text and whether RTF was offered, keeps
    // the mime data for the later drop and reports a copy.
    dd.StartDrag = [&](std::unique_ptr<QMimeData> data) {
        started.emplace_back(data->text(), data->hasFormat(QStringLiteral("text/rtf")));
        carried = std::move(data);
        return Qt::CopyAction;
    };
    const QRect r = grid->CellRect(1, 1);
    // One pixel inside the left border of cell (1,1), where the press may start a drag.
    const QPoint edge(r.left() + 1, r.center().y());
    QWidget* vp = grid->viewport();
    // Without OleDropSource, a press on the edge is a plain press.
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    QTest::mouseMove(vp, edge + QPoint(40, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(40, 0));
    QVERIFY(started.empty());
    d.OleDropSource = true;
    // The selection is set again, so that the drag carries both cells.
    grid->SetSelection(QRect(QPoint(1, 1), QPoint(2, 1)));
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    // One pixel short of the start distance, with the left button still held: no drag yet.
    QMouseEvent small(QEvent::MouseMove, QPointF(edge + QPoint(distance - 1, 0)),
                      vp->mapToGlobal(QPointF(edge + QPoint(distance - 1, 0))), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(vp, &small);
    QVERIFY(started.empty());
    // Past the start distance, so this move starts exactly one drag.
    QMouseEvent far(QEvent::MouseMove, QPointF(edge + QPoint(distance + 2, 0)),
                    vp->mapToGlobal(QPointF(edge + QPoint(distance + 2, 0))), Qt::NoButton,
                    Qt::LeftButton, {});
    QApplication::sendEvent(vp, &far);
    QCOMPARE(started.size(), size_t(1));
    // A tab between the two cells and CRLF at the end of the row, the same form that text drops
    // are read in.
    QCOMPARE(started[0].first, QStringLiteral("one\ttwo\r\n"));
    QVERIFY(!started[0].second);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(distance + 2, 0));
    // What one grid carries another lays into its cells.
    auto other = makeGrid();
    other->Data().OleDropTarget = true;
    QVERIFY(carried);
    // Laid from column 2 of row 3, so "one" and "two" land in columns 2 and 3.
    QCOMPARE(drop(*other, *carried, other->CellRect(2, 3).center()), Qt::CopyAction);
    QCOMPARE(other->Data().RowTexts(3).mid(2, 2), (QStringList{"one", "two"}));
    // RTF goes along only from a cell that holds RTF.
    d.SetCells(1, 1, QStringLiteral("{\\rtf1 rich}"));
    grid->SetSelection(QRect(QPoint(1, 1), QPoint(1, 1)));
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    // The same far move event is sent again after a new press, which starts a second drag from the
    // RTF cell.
    QApplication::sendEvent(vp, &far);
    QCOMPARE(started.size(), size_t(2));
    QVERIFY(started[1].second);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(distance + 2, 0));
}

QOR_GUI_TEST_MAIN(TestSpinAndDrop)
#include "test_spin_and_drop.moc"
