// The grid's editors, keys and mouse through real events on an offscreen grid.
#include "GridEditing.h"
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridColor.h"
#include "GridEditors.h"
#include "GridUnderTest.h"
#include "GuiTestMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>
#include <memory>

// TEditorType is registered so that it can be a QTest data column.
Q_DECLARE_METATYPE(TEditorType)

namespace {

using QorTest::Focused;
using QorTest::MakeEditingGrid;
using QorTest::Press;

} // namespace

class TestGridEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorsOpenFilterAndWriteBack_data();
    void editorsOpenFilterAndWriteBack();
    void refusedValidationKeepsTheEditorOnTheOldText();
    void escapeOnTheGridUndoesOnlyTheLastEdit();
    void comboListOpensOnTheDefaultItem();
    void pastesStrictlyAndNeverCompletesPasswords();
    void navigationKeys_data();
    void navigationKeys();
    void advanceStopsWhereNoCellTakesTheFocus();
    void changingEventsMayRefuseAndAnEditorWritesItsOwnCell();
    void incrementalLookupJumpsToTheTypedPrefix();
    void movesColumnsByTheirHeaders();
    void doubleClickIsTheSecondClickOfAPair();
    void mouseOpensEditorsWhereTheOptionsSay();
    void zoomStaysWithinTenSteps();
    void scrollingClosesTheEditorAsLeavingDoes_data();
    void scrollingClosesTheEditorAsLeavingDoes();
    void textEditorsTakeTheCellColours_data();
    void textEditorsTakeTheCellColours();
    void clickPlacesTheCaretInTheComboEditor();
    void writesAScreenshotOfOpenEditors();
};

// Each row opens an editor on display cell (2, 2), either by typing on the grid or with F2
// followed by typing into the focused editor. It may then press extraKey in the editor and ends
// with closeKey; expected is the cell text afterwards.
void TestGridEditing::editorsOpenFilterAndWriteBack_data() {
    QTest::addColumn<TEditorType>("type");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("typeOnGrid"); // typing opens the editor; else F2 opens it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("extraKey"); // 0: none
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<QString>("expected");

    const int enter = Qt::Key_Return;
    const int escape = Qt::Key_Escape;
    const int tab = Qt::Key_Tab;
    QTest::newRow("text enter") << etText << "abc" << true << "xyz" << 0 << enter << "xyz";
    QTest::newRow("text escape") << etText << "abc" << true << "xyz" << 0 << escape << "abc";
    QTest::newRow("text tab") << etText << "abc" << true << "q" << 0 << tab << "q";
    // Numeric editors drop a minus after a digit, so "12-3" gives "123", but keep a leading one.
    QTest::newRow("numeric sign after digit")
        << etNumeric << "" << true << "12-3" << 0 << enter << "123";
    QTest::newRow("numeric leading sign") << etNumeric << "" << true << "-5" << 0 << enter << "-5";
    // Positive numeric drops both letters and the sign: "a1-2" leaves "12".
    QTest::newRow("positive") << etPositiveNumeric << "" << true << "a1-2" << 0 << enter << "12";
    // A second decimal point is dropped, so "1.2.3" gives "1.23".
    QTest::newRow("float second point") << etFloat << "" << true << "1.2.3" << 0 << enter << "1.23";
    QTest::newRow("upper") << etUpperCase << "" << true << "abc" << 0 << enter << "ABC";
    QTest::newRow("lower") << etLowerCase << "" << true << "ABC" << 0 << enter << "abc";
    // Mixed case capitalises each word and, as expected here, the letter after Mc.
    QTest::newRow("mixed") << etMixedCase << "" << true << "john mcdonald" << 0 << enter
                           << "John McDonald";
    QTest::newRow("password") << etPassword << "secret" << true << "pw" << 0 << enter << "pw";
    // PageUp on the spin adds one, 5 giving 6. At 100 the value stays 100, and an unreadable "abc"
    // is written as 0.
    QTest::newRow("spin page up") << etSpinEdit << "5" << false << "" << int(Qt::Key_PageUp)
                                  << enter << "6";
    QTest::newRow("spin at max") << etSpinEdit << "100" << false << "" << int(Qt::Key_PageUp)
                                 << enter << "100";
    QTest::newRow("spin escape") << etSpinEdit << "5" << false << "" << int(Qt::Key_PageUp)
                                 << escape << "5";
    QTest::newRow("spin unreadable") << etSpinEdit << "abc" << false << "" << 0 << enter << "0";
    QTest::newRow("time spin unchanged")
        << etTimeSpin << "10:20:30" << false << "" << 0 << enter << "10:20:30";
    // With items a, b and c, Down moves from b to c; Escape after it keeps b.
    QTest::newRow("combo list down")
        << etComboList << "b" << false << "" << int(Qt::Key_Down) << enter << "c";
    // The combo edit and edit button rows append to the cell text, so the caret opens at its end.
    QTest::newRow("combo edit typed") << etComboEdit << "b" << false << "zz" << 0 << enter << "bzz";
    QTest::newRow("combo escape") << etComboList << "b" << false << "" << int(Qt::Key_Down)
                                  << escape << "b";
    QTest::newRow("edit button") << etEditButton << "abc" << false << "q" << 0 << enter << "abcq";
    QTest::newRow("num edit button")
        << etNumEditButton << "" << false << "1a-2" << 0 << enter << "12";
    // The float edit button keeps the first comma and drops the second: "-1,5,2" gives "-1,52".
    QTest::newRow("float edit button")
        << etFloatEditButton << "" << false << "-1,5,2" << 0 << enter << "-1,52";
    QTest::newRow("unit unchanged")
        << etUnitEditButton << "12.5 kg" << false << "" << 0 << enter << "12.5 kg";
    QTest::newRow("unit escape") << etUnitEditButton << "12.5 kg" << false << "9" << 0 << escape
                                 << "12.5 kg";
    // Space toggles the check box, but the cell text stays "x".
    QTest::newRow("check box stores nothing")
        << etCheckBox << "x" << false << "" << int(Qt::Key_Space) << enter << "x";
    QTest::newRow("check box escape") << etCheckBox << "x" << false << "" << 0 << escape << "x";
    // A picker opened on text it can't read and closed untouched leaves that text as it was.
    QTest::newRow("picker untouched")
        << etDatePicker << "not a date" << false << "" << 0 << enter << "not a date";
    QTest::newRow("time picker untouched")
        << etTimePicker << "25:99" << false << "" << 0 << enter << "25:99";
    QTest::newRow("picker escape")
        << etDateUpDown << "01/02/2020" << false << "" << int(Qt::Key_Up) << escape << "01/02/2020";
    // etNone makes F2 open nothing, so that row stops right after the key.
    QTest::newRow("none") << etNone << "keep" << false << "" << 0 << enter << "keep";
}

void TestGridEditing::editorsOpenFilterAndWriteBack() {
    QFETCH(TEditorType, type);
    QFETCH(QString, cell);
    QFETCH(bool, typeOnGrid);
    QFETCH(QString, typed);
    QFETCH(int, extraKey);
    QFETCH(int, closeKey);
    QFETCH(QString, expected);

    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    // The editor is asked for with the real column: column 2 is hidden, display 2 is real 3.
    d.HideColumn(2);
    QPoint asked(-1, -1);
    // Records the real column and row the grid asks an editor type for; with column 2 hidden,
    // display column 2 should ask for column 3.
    d.OnGetEditorType = [&](int col, int row, TEditorType& editor) {
        asked = QPoint(col, row);
        editor = type;
    };
    for (const char* item : {"a", "b", "c"})
        d.AddComboItem(QLatin1String(item));
    // Real cell (3, 2) is the one shown at display cell (2, 2).
    d.SetCells(3, 2, cell);
    QVERIFY(grid->SelectCell(2, 2));
    GridEditing& e = grid->Editing();
    if (typeOnGrid) {
        QTest::keyClicks(grid.get(), typed);
    } else {
        QTest::keyClick(grid.get(), Qt::Key_F2);
        if (type == etNone) {
            QVERIFY(!e.EditActive());
            QCOMPARE(d.Cells(3, 2), expected);
            return;
        }
        QVERIFY(e.EditActive());
        QVERIFY(e.ActiveEditor()->isVisible());
        // The editor sits at the cell's top-left corner; an etButton editor is expected one pixel
        // up and left of it.
        QCOMPARE(e.ActiveEditor()->geometry().topLeft(),
                 grid->CellRect(2, 2).topLeft() - (type == etButton ? QPoint(1, 1) : QPoint()));
        if (!typed.isEmpty())
            QTest::keyClicks(Focused(), typed);
    }
    QCOMPARE(asked, QPoint(3, 2));
    QVERIFY(e.EditActive());
    if (extraKey)
        Press(extraKey);
    Press(closeKey);
    QVERIFY(!e.EditActive());
    QCOMPARE(d.Cells(3, 2), expected);
    // After any close key, the focus is back on the grid; Tab also moves it from display column 2
    // to 3.
    QCOMPARE(Focused(), grid.get());
    if (closeKey == Qt::Key_Tab)
        QCOMPARE(grid->Col(), 3);
}

// A refused value keeps the editor open, and it shows the cell's old text again. A handler that
// accepts can also replace the value that is written.
void TestGridEditing::refusedValidationKeepsTheEditorOnTheOldText() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(1, 1, QStringLiteral("old"));
    int calls = 0;
    grid->Editing().OnCellValidate = [&](int col, int row, QString& value, bool& valid) {
        ++calls;
        QCOMPARE(QPoint(col, row), QPoint(1, 1));
        // The handler is called once per Enter, with the real cell, and refuses only "bad".
        valid = value != QLatin1String("bad");
    };
    QTest::keyClicks(grid.get(), QStringLiteral("bad"));
    Press(Qt::Key_Return);
    QCOMPARE(calls, 1);
    QVERIFY(grid->Editing().EditActive());
    QCOMPARE(d.Cells(1, 1), QStringLiteral("old"));
    QCOMPARE(grid->Editing().TextEditor().text(), QStringLiteral("old"));
    // The editor now holds "old", so typing appends, and the accepted value is "older".
    QTest::keyClicks(Focused(), QStringLiteral("er"));
    Press(Qt::Key_Return);
    QVERIFY(!grid->Editing().EditActive());
    QCOMPARE(d.Cells(1, 1), QStringLiteral("older"));
    // A handler's own value is taken when it accepts.
    grid->Editing().OnCellValidate = [](int, int, QString& value, bool&) {
        value = value.trimmed();
    };
    // Typing on the grid opens a new editor whose text replaces the cell's, so " x " is written
    // trimmed as "x".
    QTest::keyClicks(grid.get(), QStringLiteral(" x "));
    Press(Qt::Key_Return);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("x"));
}

// Escape on the grid restores the text a cell had before the last written edit, and only while the
// cell still holds what that edit wrote.
void TestGridEditing::escapeOnTheGridUndoesOnlyTheLastEdit() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(1, 1, QStringLiteral("kept"));
    // Nothing was edited: Escape leaves the cell as it is.
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("kept"));
    QTest::keyClicks(grid.get(), QStringLiteral("new"));
    Press(Qt::Key_Return);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("new"));
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("kept"));
    // A cell whose text changed under it since the edit is not touched.
    QTest::keyClicks(grid.get(), QStringLiteral("again"));
    Press(Qt::Key_Return);
    // Changing the cell from outside after the edit makes the following Escape leave it alone.
    d.SetCells(1, 1, QStringLiteral("sorted in"));
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("sorted in"));
}

// A combo list on text that matches no item opens on the default index; -1 gives the first item
// and 2 gives the third. Escape writes nothing.
void TestGridEditing::comboListOpensOnTheDefaultItem() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.OnGetEditorType = [](int, int, TEditorType& t) { t = etComboList; };
    for (const char* item : {"a", "b", "c"})
        d.AddComboItem(QLatin1String(item));
    d.SetCells(1, 1, QStringLiteral("none of them"));
    // Each pair is the default index set and the item the combo is expected to open on.
    for (const auto& [index, expected] : {std::pair{-1, 0}, std::pair{2, 2}}) {
        d.SetComboDefaultIndex(index);
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QCOMPARE(grid->Editing().ComboEditor().currentIndex(), expected);
        Press(Qt::Key_Escape);
        QCOMPARE(d.Cells(1, 1), QStringLiteral("none of them"));
    }
    // The change event gives the displayed column, the row, the index and its text.
    QList<QVariantList> changes;
    grid->Editing().OnComboChange = [&](int col, int row, int index, const QString& text) {
        changes.append({col, row, index, text});
    };
    QTest::keyClick(grid.get(), Qt::Key_F2);
    // Opening on the default item fires no change event.
    QVERIFY(changes.isEmpty()); // the item it opens on is no choice of the user's
    QComboBox& combo = grid->Editing().ComboEditor();
    combo.showPopup();
    QTRY_VERIFY(combo.view()->isVisible());
    // The combo opened on the default, index 2, so Up moves to index 1, "b", and Return in the
    // list chooses it.
    QTest::keyClick(combo.view(), Qt::Key_Up);
    QTest::keyClick(combo.view(), Qt::Key_Return);
    QVERIFY(!changes.isEmpty());
    // The event carries column 1, row 1, index 1 and its text "b".
    QCOMPARE(changes.last(), (QVariantList{1, 1, 1, QStringLiteral("b")}));
    Press(Qt::Key_Return);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("b"));
}

// Pasted text is filtered as a whole: if any character, sign or point is refused, or the result is
// over LengthLimit, the text is left as it was. Completion from LookupItems is off in a password
// editor, and a password doesn't enter the lookup list.
void TestGridEditing::pastesStrictlyAndNeverCompletesPasswords() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    TEditorType type = etPositiveNumeric;
    // The handler reads type by reference, so each case can change the editor type before
    // ShowEditor.
    d.OnGetEditorType = [&](int, int, TEditorType& t) { t = type; };
    GridEditing& e = grid->Editing();
    struct Case {
        TEditorType type;
        QString before;
        QString pasted;
        int limit;
        QString after;
    } cases[] = {
        {etPositiveNumeric, "12", "3a", 0, "12"},
        {etPositiveNumeric, "12", "34", 0, "1234"},
        {etPositiveNumeric, "12", "-3", 0, "12"},
        {etNumeric, "", "-3", 0, "-3"},
        {etNumeric, "5", "-3", 0, "5"},
        {etFloat, "1", ".5", 0, "1.5"},
        {etFloat, "1.5", ".5", 0, "1.5"},
        {etNumeric, "12", "345", 4, "12"},
        {etMixedCase, "", "two words", 0, "Two Words"},
        {etUpperCaseTyped, "", "ab", 0, "ab"},
    };
    for (const Case& c : cases) {
        type = c.type;
        d.SetCells(1, 1, c.before);
        QVERIFY(e.ShowEditor());
        TExtInplaceEdit& edit = e.TextEditor();
        edit.LengthLimit = int16_t(c.limit);
        edit.setCursorPosition(int(edit.text().size()));
        edit.PasteText(c.pasted);
        Press(Qt::Key_Return);
        QCOMPARE(d.Cells(1, 1), c.after);
        // The limit is cleared so that it doesn't carry over to the next case's editor.
        edit.LengthLimit = 0;
    }
    // An input method commit passes the same filter as typing.
    type = etPositiveNumeric;
    d.SetCells(1, 1, QString());
    QVERIFY(e.ShowEditor());
    // An input method commit of "7x" into an empty positive numeric editor is expected to leave it
    // empty, refused as a whole as a paste is.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("7x"));
    QApplication::sendEvent(&e.TextEditor(), &commit);
    QCOMPARE(e.TextEditor().text(), QString());
    Press(Qt::Key_Escape);
    // Completion comes from LookupItems, but never in a password editor.
    e.Lookup = true;
    d.LookupItems = {QStringLiteral("hunter2")};
    type = etText;
    QTest::keyClicks(grid.get(), QStringLiteral("hu"));
    // "hu" completes to the only lookup item in a text editor.
    QCOMPARE(e.TextEditor().text(), QStringLiteral("hunter2"));
    Press(Qt::Key_Escape);
    type = etPassword;
    // LookupHistory is turned on so that the check below can tell whether the password was added
    // to LookupItems.
    e.LookupHistory = true;
    QTest::keyClicks(grid.get(), QStringLiteral("hu"));
    QCOMPARE(e.TextEditor().text(), QStringLiteral("hu"));
    Press(Qt::Key_Return);
    // The entered password "hu" didn't join the lookup list.
    QCOMPARE(d.LookupItems, QStringList{QStringLiteral("hunter2")});
}

// Each row presses one key at a start cell with options named in setup, then checks the new
// current cell and the row count. The grid has a header row, so rows 1 to 5 hold data unless setup
// contains "single".
void TestGridEditing::navigationKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<int>("rowCount");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    QTest::newRow("down") << int(Qt::Key_Down) << none << QPoint(1, 1) << "" << QPoint(1, 2) << 6;
    QTest::newRow("up at top") << int(Qt::Key_Up) << none << QPoint(1, 1) << "" << QPoint(1, 1)
                               << 6;
    QTest::newRow("home") << int(Qt::Key_Home) << none << QPoint(3, 2) << "" << QPoint(1, 2) << 6;
    QTest::newRow("end") << int(Qt::Key_End) << none << QPoint(1, 2) << "" << QPoint(4, 2) << 6;
    // A page is four rows, so PageDown from row 1 goes to row 5 and PageUp from 5 back to 1.
    QTest::newRow("page down") << int(Qt::Key_PageDown) << none << QPoint(1, 1) << ""
                               << QPoint(1, 5) << 6;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << none << QPoint(1, 5) << "" << QPoint(1, 1)
                             << 6;
    // Tab from the last column wraps to column 1 of the next row, and Backtab from column 1 wraps
    // back.
    QTest::newRow("tab wraps") << int(Qt::Key_Tab) << none << QPoint(4, 1) << "" << QPoint(1, 2)
                               << 6;
    QTest::newRow("backtab wraps")
        << int(Qt::Key_Backtab) << shift << QPoint(1, 2) << "" << QPoint(4, 1) << 6;
    QTest::newRow("insert refused by option")
        << int(Qt::Key_Insert) << none << QPoint(1, 2) << "" << QPoint(1, 2) << 6;
    // Inserting before keeps the current row at 2, while inserting after moves it to the new row
    // 3; both raise the count to 7.
    QTest::newRow("insert before")
        << int(Qt::Key_Insert) << none << QPoint(1, 2) << "insert" << QPoint(1, 2) << 7;
    QTest::newRow("insert after") << int(Qt::Key_Insert) << none << QPoint(1, 2) << "insertafter"
                                  << QPoint(1, 3) << 7;
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << QPoint(1, 2) << "delete"
                            << QPoint(1, 2) << 5;
    // Deleting the last data row moves the current row up to 4.
    QTest::newRow("delete last row")
        << int(Qt::Key_Delete) << none << QPoint(1, 5) << "delete" << QPoint(1, 4) << 5;
    // With only one data row, Delete keeps the row count at 2 and empties the row.
    QTest::newRow("delete only row empties")
        << int(Qt::Key_Delete) << none << QPoint(1, 1) << "delete single" << QPoint(1, 1) << 2;
    QTest::newRow("enter advances")
        << int(Qt::Key_Return) << none << QPoint(2, 1) << "advance" << QPoint(3, 1) << 6;
    // Enter at the last cell wraps to (1, 1), unless AdvanceInsert is on, which adds row 6 and
    // goes there.
    QTest::newRow("enter at last cell")
        << int(Qt::Key_Return) << none << QPoint(4, 5) << "advance" << QPoint(1, 1) << 6;
    QTest::newRow("enter at last cell adds")
        << int(Qt::Key_Return) << none << QPoint(4, 5) << "advance insert" << QPoint(1, 6) << 7;
    QTest::newRow("shift enter back")
        << int(Qt::Key_Return) << shift << QPoint(1, 3) << "advance" << QPoint(4, 2) << 6;
    // With adTopBottom, Enter at the bottom of column 2 goes to the top of column 3.
    QTest::newRow("enter top bottom")
        << int(Qt::Key_Return) << none << QPoint(2, 5) << "advance down" << QPoint(3, 1) << 6;
    QTest::newRow("enter without advance")
        << int(Qt::Key_Return) << none << QPoint(2, 1) << "" << QPoint(2, 1) << 6;
}

void TestGridEditing::navigationKeys() {
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QPoint, start);
    QFETCH(QString, setup);
    QFETCH(QPoint, expected);
    QFETCH(int, rowCount);
    // The grid gets five columns and six rows, or two rows for the single-row delete case.
    auto grid = MakeEditingGrid(5, setup.contains(QLatin1String("single")) ? 2 : 6);
    grid->resize(420, 160); // four normal rows show: a page is four rows
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Navigation.AllowInsertRow = setup.contains(QLatin1String("insert"));
    d.Navigation.InsertPosition =
        setup.contains(QLatin1String("insertafter")) ? pInsertAfter : pInsertBefore;
    d.Navigation.AllowDeleteRow = setup.contains(QLatin1String("delete"));
    d.Navigation.AdvanceOnEnter = setup.contains(QLatin1String("advance"));
    // Only the "advance insert" setup turns on AdvanceInsert; "insert" alone doesn't.
    d.Navigation.AdvanceInsert = setup.contains(QLatin1String("advance insert"));
    d.Navigation.AdvanceDirection =
        setup.contains(QLatin1String("down")) ? adTopBottom : adLeftRight;
    // Column 1 of each data row holds its own label, so the delete check can see which row's text
    // went.
    for (int r = 1; r < d.RowCount(); ++r)
        d.SetCells(1, r, QStringLiteral("r%1").arg(r));
    QVERIFY(grid->SelectCell(start.x(), start.y()));
    int inserted = -1;
    int deleted = -1;
    grid->Editing().OnAutoInsertRow = [&](int row) { inserted = row; };
    grid->Editing().OnAutoDeleteRow = [&](int row) { deleted = row; };
    // Enter only advances from an open editor, so F2 opens one first.
    if (key == Qt::Key_Return) {
        // Enter in an open editor writes and moves on.
        QTest::keyClick(grid.get(), Qt::Key_F2);
        QVERIFY(grid->Editing().EditActive());
        Press(key, Qt::KeyboardModifiers(mods));
    } else {
        QTest::keyClick(grid.get(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    }
    QCOMPARE(QPoint(grid->Col(), grid->Row()), expected);
    QCOMPARE(d.RowCount(), rowCount);
    // The inserted row's number and its empty first cell are checked only for rows where Insert
    // added a row.
    if (rowCount > 6 && key == Qt::Key_Insert) {
        QCOMPARE(inserted, expected.y());
        QCOMPARE(d.Cells(1, expected.y()), QString());
    }
    // OnAutoDeleteRow gets the row that was current when Delete was pressed.
    if (key == Qt::Key_Delete) {
        QCOMPARE(deleted, start.y());
        if (setup.contains(QLatin1String("single")))
            QCOMPARE(d.Cells(1, 1), QString());
        else
            QVERIFY(d.Cells(1, expected.y()) != QStringLiteral("r%1").arg(start.y()) ||
                    expected.y() != start.y());
    }
}

// When OnCanEditCell refuses every cell, AdvanceCell leaves the current cell where it was in both
// directions. When one cell is allowed, it walks past the refused ones to that cell and opens it.
void TestGridEditing::advanceStopsWhereNoCellTakesTheFocus() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    QVERIFY(grid->SelectCell(2, 2));
    d.OnCanEditCell = [](int, int, bool& canEdit) { canEdit = false; };
    grid->Editing().AdvanceCell(true, false, true);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
    grid->Editing().AdvanceCell(false, false, true);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
    // One editable cell elsewhere is found by walking past the others.
    d.OnCanEditCell = [](int row, int col, bool& canEdit) { canEdit = row == 4 && col == 1; };
    grid->Editing().AdvanceCell(true, true, true);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(1, 4));
    QVERIFY(grid->Editing().EditActive());
}

// With column 1 hidden, display columns and real columns differ by one after it. The change events
// report the real column. OnCellChanging can refuse a move, and an open editor writes its own cell
// before another cell becomes current.
void TestGridEditing::changingEventsMayRefuseAndAnEditorWritesItsOwnCell() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.HideColumn(1);
    GridEditing& e = grid->Editing();
    QStringList seen;
    e.OnRowChanging = [&](int from, int to, bool&) {
        seen << QStringLiteral("row %1>%2").arg(from).arg(to);
    };
    e.OnColChanging = [&](int from, int to, bool&) {
        seen << QStringLiteral("col %1>%2").arg(from).arg(to);
    };
    e.OnCellChanging = [&](int, int, int newRow, int newCol, bool& allow) {
        // The refusal is on the real column 4 of row 3.
        allow = !(newRow == 3 && newCol == 4);
    };
    QVERIFY(grid->SelectCell(1, 1));
    seen.clear();
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    // Right from display column 1 reports real columns 2 to 3, and Down reports rows 1 to 2.
    QCOMPARE(seen, (QStringList{"col 2>3", "row 1>2"}));
    QVERIFY(!grid->SelectCell(3, 3)); // real column 4 on row 3 is refused
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
    // An open editor writes its own cell before another cell becomes current.
    QTest::keyClicks(grid.get(), QStringLiteral("mine"));
    QVERIFY(e.EditActive());
    // Selecting display (1, 4) first closes the editor, which writes "mine" to real cell (3, 2)
    // rather than to the new cell.
    QVERIFY(grid->SelectCell(1, 4));
    QVERIFY(!e.EditActive());
    QCOMPARE(d.Cells(3, 2), QStringLiteral("mine"));
    QCOMPARE(d.Cells(2, 4), QString());
}

// Without AutoGotoIncremental each key jumps to the next row starting with that letter. With it,
// the typed keys build a prefix, and a prefix with no match keeps the row of the last one that
// matched.
void TestGridEditing::incrementalLookupJumpsToTheTypedPrefix() {
    auto grid = MakeEditingGrid(3, 6);
    // Editing is turned off so typed letters search the rows instead of opening an editor.
    grid->SetOptions(grid->Options() & ~TExtStringGrid::goEditing);
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    const QStringList names = {"Alpha", "Bravo", "Brown", "Charlie", "Delta"};
    for (int r = 0; r < names.size(); ++r)
        d.SetCells(1, r + 1, names[r]);
    d.Navigation.AutoGotoWhenSorted = true;
    struct Case {
        bool incremental;
        QString typed;
        int row;
    } cases[] = {{false, "c", 4}, {false, "bd", 5}, {true, "bro", 3}, {true, "brx", 2}};
    for (const Case& c : cases) {
        d.Navigation.AutoGotoIncremental = c.incremental;
        // Each case starts from row 1, selected and clicked.
        QVERIFY(grid->SelectCell(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
        for (QChar ch : c.typed)
            QTest::keyClick(grid.get(), ch.toLatin1());
        QCOMPARE(grid->Row(), c.row);
    }
    QTest::keyClick(grid.get(), Qt::Key_Backspace);
    // Backspace drops the x, and the gathered text reads in upper case.
    QCOMPARE(grid->Editing().IncrementalText(), QStringLiteral("BR"));
    QCOMPARE(grid->Editing().FindRowByPrefix(QStringLiteral("zz")), -1);
}

// Dragging a column header moves its column, width included, and a click without a drag sorts. Row
// headers in the fixed column move rows the same way.
void TestGridEditing::movesColumnsByTheirHeaders() {
    auto grid = MakeEditingGrid();
    grid->SetOptions(grid->Options() | TExtStringGrid::goColMoving | TExtStringGrid::goRowMoving);
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    // Each cell holds "column.row", so the order after the move can be read off one row.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 6; ++r)
            d.SetCells(c, r, QStringLiteral("%1.%2").arg(c).arg(r));
    d.SetColWidths(1, 50);
    QWidget* vp = grid->viewport();
    const QPoint from = grid->CellRect(1, 0).center();
    const QPoint to = grid->CellRect(3, 0).center();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    // The first 20-pixel move starts the drag before the pointer reaches the target header.
    QTest::mouseMove(vp, from + QPoint(20, 0));
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    // Column 1 dropped on column 3 gives the order 0, 2, 3, 1, 4, and its width of 50 moves to
    // position 3.
    QCOMPARE(d.RowTexts(2).mid(0, 5), (QStringList{"0.2", "2.2", "3.2", "1.2", "4.2"}));
    QCOMPARE(d.ColWidths(3), 50);
    // A click without moving still sorts.
    d.SortShow = true;
    QTest::mouseClick(vp, Qt::LeftButton, {}, grid->CellRect(2, 0).center());
    QCOMPARE(d.SortColumn(), 2);
    // Rows move by their headers in the fixed column.
    const QPoint rowFrom = grid->CellRect(0, 1).center();
    const QPoint rowTo = grid->CellRect(0, 3).center();
    // The text of row 1 is expected at row 3 after its header is dragged there.
    const QString moved = d.Cells(1, 1);
    QTest::mousePress(vp, Qt::LeftButton, {}, rowFrom);
    QTest::mouseMove(vp, rowFrom + QPoint(0, 20));
    QTest::mouseMove(vp, rowTo);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, rowTo);
    QCOMPARE(d.Cells(1, 3), moved);
}

// A double click counts as one click plus one double click and opens the editor. On a check box,
// the two presses toggle it twice. On a header border, a double click fits the column to its
// title.
void TestGridEditing::doubleClickIsTheSecondClickOfAPair() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetEnableGraphics(true);
    d.AddCheckBox(1, 1, false, false);
    int clicks = 0;
    int doubles = 0;
    grid->OnClickCell = [&](int, int) { ++clicks; };
    grid->Editing().OnDblClickCell = [&](int row, int col) {
        ++doubles;
        QCOMPARE(QPoint(col, row), QPoint(2, 2));
    };
    // A real double click: press, release, then the double click and its release.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 2).center());
    // The first press counts as a click, and the second press of the pair arrives as a double
    // click rather than as a second click.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(2, 2).center());
    QCOMPARE(doubles, 1);
    QCOMPARE(clicks, 1);
    QVERIFY(grid->Editing().EditActive());
    QTest::keyClick(Focused(), Qt::Key_Escape);
    // Two clicks on a check box toggle it twice, however quick they are.
    grid->Editing().OnDblClickCell = nullptr;
    const int before = clicks;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
    bool state = true;
    QVERIFY(d.GetCheckBoxState(1, 1, state));
    // The box began unchecked, so two toggles leave it unchecked.
    QCOMPARE(state, false);
    QCOMPARE(clicks - before, 1);
    QVERIFY(!grid->Editing().EditActive());
    // A double click on a header border fits the column.
    grid->SetOptions(grid->Options() | TExtStringGrid::goColSizing);
    d.SetCells(2, 0, QStringLiteral("a much longer title than the column"));
    const QRect header = grid->CellRect(2, 0);
    // A point one pixel inside the header's right edge counts as its border.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       QPoint(header.right() - 1, header.center().y()));
    // The long title makes the fitted width larger than 64.
    QVERIFY(d.ColWidths(2) > 64);
}

// A plain click only selects. DirectEdit opens an editor on a click, and CaretPositioning puts the
// caret at the clicked point. Clicks near a cell's side, right clicks, border drags and typing
// with SizeWhileTyping are then checked on the same grid.
void TestGridEditing::mouseOpensEditorsWhereTheOptionsSay() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    GridEditing& e = grid->Editing();
    QWidget* vp = grid->viewport();
    d.SetCells(2, 2, QStringLiteral("abcdefgh"));
    const QRect cell = grid->CellRect(2, 2);
    // A plain click selects; with DirectEdit it opens, and with CaretPositioning the caret
    // goes where the click was.
    QTest::mouseClick(vp, Qt::LeftButton, {}, cell.center());
    QVERIFY(!e.EditActive());
    d.MouseActions.DirectEdit = true;
    d.MouseActions.CaretPositioning = true;
    // Five pixels into the cell lands before or on the first character, so the caret is at 0 or 1.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(cell.left() + 5, cell.center().y()));
    QVERIFY(e.EditActive());
    QVERIFY(e.TextEditor().cursorPosition() <= 1);
    // A click elsewhere writes the edit and leaves the editor.
    QTest::keyClicks(Focused(), QStringLiteral("Z"));
    // A click elsewhere writes the edit before moving, and DirectEdit opens the new cell.
    QTest::mouseClick(vp, Qt::LeftButton, {}, grid->CellRect(3, 3).center());
    QVERIFY(d.Cells(2, 2).contains(u'Z'));
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(3, 3));
    QVERIFY(e.EditActive()); // DirectEdit opened the new cell
    Press(Qt::Key_Escape);
    // A press near a cell's left or right edge does not open it.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(cell.left() + 1, cell.center().y()));
    QVERIFY(!e.EditActive());
    // The right click reports row first; the column is real.
    QPoint right(-1, -1);
    // The handler's first argument is used as the row; with the click on column 1, row 4, it is
    // expected to give (1, 4).
    e.OnRightClickCell = [&](int row, int col) { right = QPoint(col, row); };
    QTest::mouseClick(vp, Qt::RightButton, {}, grid->CellRect(1, 4).center());
    QCOMPARE(right, QPoint(1, 4));
    // OnColumnSize can refuse a border drag.
    grid->SetOptions(grid->Options() | TExtStringGrid::goColSizing);
    const QRect header = grid->CellRect(1, 0);
    // One pixel past the header's right edge is taken as the column border for the drag.
    const QPoint border(header.right() + 1, header.center().y());
    // The handler refuses column 1, so the 30-pixel drag leaves its width unchanged.
    e.OnColumnSize = [](int col, bool& allow) { allow = col != 1; };
    const int width = d.ColWidths(1);
    QTest::mousePress(vp, Qt::LeftButton, {}, border);
    QTest::mouseMove(vp, border + QPoint(30, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, border + QPoint(30, 0));
    QCOMPARE(d.ColWidths(1), width);
    // SizeWhileTyping.Width widens the column as the text grows.
    d.MouseActions.DirectEdit = false;
    d.SizeWhileTyping.Width = true;
    QVERIFY(grid->SelectCell(1, 1));
    QTest::keyClicks(grid.get(), QStringLiteral("a rather long text for this column"));
    // SizeWhileTyping.Width widens the column past its old width as the text grows, and the editor
    // follows the column's width.
    QVERIFY(d.ColWidths(1) > width);
    QCOMPARE(e.TextEditor().width(), d.ColWidths(1));
    Press(Qt::Key_Return);
}

// Zoom steps are capped at 10 even after 15 calls, each step widening column 1 by one pixel. A
// Ctrl plus wheel-down turn goes back one step.
void TestGridEditing::zoomStaysWithinTenSteps() {
    auto grid = MakeEditingGrid();
    ExtGridData& d = grid->Data();
    const int width = d.ColWidths(1);
    for (int i = 0; i < 15; ++i)
        grid->Editing().Zoom(1);
    QCOMPARE(grid->Editing().ZoomStep(), 10);
    QCOMPARE(d.ColWidths(1), width + 10);
    // A delta of -120 is one wheel notch down; with Ctrl held, the grid takes it as a zoom step
    // rather than a scroll.
    QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), {},
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    QCOMPARE(grid->Editing().ZoomStep(), 9);
    QCOMPARE(d.ColWidths(1), width + 9);
}

// Each row opens an editor, replaces its text, then scrolls with the wheel or with a scroll-bar
// page step; written is the cell text expected afterwards.
void TestGridEditing::scrollingClosesTheEditorAsLeavingDoes_data() {
    QTest::addColumn<TEditorType>("type");
    QTest::addColumn<bool>("wheel");  // the mouse wheel, else the scroll bar
    QTest::addColumn<bool>("refuse"); // OnCellValidate refuses the value
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("text, wheel") << etText << true << false << "new"
                                 << "new";
    QTest::newRow("spin, wheel") << etSpinEdit << true << false << "42"
                                 << "42";
    QTest::newRow("combo, scroll bar") << etComboEdit << false << false << "typed"
                                       << "typed";
    QTest::newRow("edit button, scroll bar") << etEditButton << false << false << "btn"
                                             << "btn";
    // When the value is refused, the cell keeps its old "7".
    QTest::newRow("refused value") << etSpinEdit << true << true << "42"
                                   << "7";
}

// A scroll of the grid writes and validates the open editor and closes it, as leaving it does;
// an editor whose value is refused stays open on its cell, brought back into sight.
void TestGridEditing::scrollingClosesTheEditorAsLeavingDoes() {
    QFETCH(TEditorType, type);
    QFETCH(bool, wheel);
    QFETCH(bool, refuse);
    QFETCH(QString, typed);
    QFETCH(QString, written);

    // Sixty rows give the grid room to scroll.
    auto grid = MakeEditingGrid(5, 60);
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.OnGetEditorType = [type](int, int, TEditorType& t) { t = type; };
    d.SetCells(2, 2, QStringLiteral("7"));
    GridEditing& e = grid->Editing();
    e.OnCellValidate = [refuse](int, int, QString&, bool& valid) { valid = !refuse; };
    QVERIFY(grid->SelectCell(2, 2));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QVERIFY(e.EditActive());
    // Ctrl+A selects the editor's text, so the typed text replaces "7" rather than joining it.
    QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Focused(), typed);
    // The top row is taken before the scroll, to check that the grid really scrolled.
    const int top = grid->TopRow();
    if (wheel) {
        // The wheel point sits near the viewport's bottom, inside the grid, and the delta of -120
        // scrolls down one notch.
        const QPointF at(20, grid->viewport()->height() - 10);
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    } else {
        grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    QCOMPARE(d.Cells(2, 2), written);
    QCOMPARE(e.EditActive(), refuse);
    if (refuse) {
        QVERIFY(e.ActiveEditor()->isVisible());
        // A refused editor stays on its cell, with the same geometry as the cell's rectangle,
        // after the grid has brought that cell back into view.
        QCOMPARE(e.ActiveEditor()->geometry(), grid->CellRect(2, 2));
    } else {
        QVERIFY(grid->TopRow() > top);
        QCOMPARE(Focused(), grid.get());
    }
}

void TestGridEditing::textEditorsTakeTheCellColours_data() {
    QTest::addColumn<bool>("multiLine"); // the multi-line editor, else the one-line editor
    QTest::newRow("one line") << false;
    QTest::newRow("multi-line") << true;
}

// The text editor shows the cell in the colours the grid paints it with: those of
// OnGetCellColor for one cell, the grid's own for the next.
void TestGridEditing::textEditorsTakeTheCellColours() {
    QFETCH(bool, multiLine);
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Multilinecells = multiLine;
    const QColor yellow(255, 255, 0);
    const QColor red(255, 0, 0);
    // Only cell (1, 1) gets a yellow brush and red text; other cells keep the grid's colours.
    d.OnGetCellColor = [](int row, int col, TGridDrawState, TColor& brush, QFont&, TColor& text) {
        if (row == 1 && col == 1) {
            brush = RGBColor(255, 255, 0);
            text = RGBColor(255, 0, 0);
        }
    };
    d.SetCells(1, 1, QStringLiteral("i"));
    GridEditing& e = grid->Editing();
    // Opens the editor with F2 after selecting the cell, and returns null if the selection is
    // refused.
    auto openAt = [&](int col, int row) -> QWidget* {
        if (!grid->SelectCell(col, row))
            return nullptr;
        QTest::keyClick(grid.get(), Qt::Key_F2);
        return e.ActiveEditor();
    };
    QWidget* editor = openAt(1, 1);
    QVERIFY(editor);
    QCOMPARE(editor->palette().color(QPalette::Base), yellow);
    QCOMPARE(editor->palette().color(QPalette::Text), red);
    const QImage shot = editor->grab().toImage();
    // A pixel near the editor's right edge, away from the short text, checks that the yellow is
    // actually painted and not just set in the palette.
    QCOMPARE(QColor(shot.pixel(shot.width() - 4, shot.height() / 2)), yellow);
    Press(Qt::Key_Escape);
    editor = openAt(2, 2);
    QVERIFY(editor);
    // The second cell's editor takes the grid's own Color and FontColor, so nothing from the first
    // cell carries over.
    QCOMPARE(editor->palette().color(QPalette::Base), ColorToQColor(grid->Color()));
    QCOMPARE(editor->palette().color(QPalette::Text), ColorToQColor(grid->FontColor()));
    Press(Qt::Key_Escape);
}

// A click that opens the combo editor puts its caret at the clicked character, with nothing
// selected, as the line editors do.
void TestGridEditing::clickPlacesTheCaretInTheComboEditor() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    // Column 2 is widened to 160, which holds the twelve-letter text.
    d.SetColWidths(2, 160);
    d.OnGetEditorType = [](int, int, TEditorType& t) { t = etComboEdit; };
    d.MouseActions.DirectEdit = true;
    d.MouseActions.CaretPositioning = true;
    d.SetCells(2, 2, QStringLiteral("abcdefghijkl"));
    QVERIFY(grid->SelectCell(2, 2));
    const QRect cell = grid->CellRect(2, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 5, cell.center().y()));
    GridEditing& e = grid->Editing();
    QVERIFY(e.EditActive());
    QLineEdit* edit = e.ComboEditor().lineEdit();
    QVERIFY(edit);
    // A click five pixels into the cell puts the caret at 0 or 1, and no text is selected.
    QVERIFY(edit->cursorPosition() <= 1);
    QVERIFY(!edit->hasSelectedText());
    Press(Qt::Key_Escape);
    // Without CaretPositioning the caret stays at the end of the text.
    d.MouseActions.CaretPositioning = false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 5, cell.center().y()));
    QVERIFY(e.EditActive());
    // Without CaretPositioning, the caret sits after all twelve characters.
    QCOMPARE(edit->cursorPosition(), 12);
    Press(Qt::Key_Escape);
}

// Writes a picture of a grid with its date picker open, a grid with its combo list open, and the
// combo's popup list, stacked one below the other. Only the save is checked.
void TestGridEditing::writesAScreenshotOfOpenEditors() {
    auto grid = MakeEditingGrid(4, 5);
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetColWidths(1, 120);
    d.SetColWidths(2, 120);
    d.OnGetEditorType = [](int col, int, TEditorType& t) {
        t = col == 1 ? etComboList : etDatePicker;
    };
    for (const char* item : {"Subject", "Sender", "Domain"})
        d.AddComboItem(QLatin1String(item));
    d.SetCells(1, 1, QStringLiteral("Sender"));
    d.SetCells(2, 2, QStringLiteral("15/03/2024"));
    QVERIFY(grid->SelectCell(2, 2));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QImage date = grid->grab().toImage();
    Press(Qt::Key_Escape);
    QVERIFY(grid->SelectCell(1, 1));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QComboBox& combo = grid->Editing().ComboEditor();
    QCOMPARE(combo.currentText(), QStringLiteral("Sender"));
    combo.showPopup();
    QTRY_VERIFY(combo.view()->isVisible());
    // The popup lives in its own top-level window, so that window is grabbed to capture the list.
    const QImage list = combo.view()->window()->grab().toImage();
    const QImage cell = grid->grab().toImage();
    // The output is as wide as a grid grab and tall enough for two grabs plus the list.
    QImage out(cell.width(), cell.height() * 2 + list.height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.drawImage(0, 0, date);
        p.drawImage(0, cell.height(), cell);
        // The list is drawn under the second grab, starting at the left of the combo's cell.
        p.drawImage(grid->CellRect(1, 1).left(), cell.height() * 2, list);
    }
    // The file goes to the directory named by QOR_BINARY_DIR, or to the temporary directory when
    // that variable isn't set.
    const QString dir = qEnvironmentVariable("QOR_BINARY_DIR", QDir::tempPath());
    QVERIFY(out.save(QDir(dir).filePath(QStringLiteral("grid_editors_screenshot.png"))));
    // The popup is closed before the grid is destroyed.
    combo.hidePopup();
}

QOR_GUI_TEST_MAIN(TestGridEditing)
#include "GridEditingTest.moc"
