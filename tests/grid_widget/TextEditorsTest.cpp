// The grid's multi-line text editor and edit masks, through real keys on an offscreen grid.
#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "GridEditing.h"
#include "GridEditors.h"
#include "GridMemoEdit.h"
#include "GridUnderTest.h"
#include "GuiTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

// Registering TEditorType as a metatype lets the QtTest data columns below hold editor types and
// lets QFETCH read them back.
Q_DECLARE_METATYPE(TEditorType)

namespace {

using QorTest::Focused;
using QorTest::MakeEditingGrid;

// Types text into the focused editor; a "\n" in it is Ctrl+Enter, "\b" Backspace and "<" the
// Left key.
void TypeText(const QString& text) {
    // Each character is its own key click, so the three marker characters become real keys.
    // Focused() is looked up again for every character, so after a key that moves focus the next
    // character goes to the new widget.
    for (QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
        else if (c == u'\b')
            QTest::keyClick(Focused(), Qt::Key_Backspace);
        else if (c == u'<')
            QTest::keyClick(Focused(), Qt::Key_Left);
        else
            QTest::keyClicks(Focused(), QString(c));
    }
}

} // namespace

// QtTest runs these private slots in the order declared. Each slot ending in _data fills the rows
// for the slot of the same name without the suffix, and that slot runs once per row.
class TestTextEditors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void multiLineEditor_data();
    void multiLineEditor();
    void upAndDownLeaveOnlyFromTheEdgeLines();
    void cellGrowsWithTheTextTyped();
    void typingReplacesAndAClickPlacesTheCaret();
    void multiLineCompletion_data();
    void multiLineCompletion();
    void multiLineHistoryFeedsCompletion();
    void maskedEditor_data();
    void maskedEditor();
    void fullMaskAdvancesAndFirstPositionIsSelected();
    void refusedValueShownIsWhatAnUnchangedEditorKeeps_data();
    void refusedValueShownIsWhatAnUnchangedEditorKeeps();
};

// The written line break follows the break the cell already has: a CR LF cell gets CR LF, a lone
// CR cell gets CR, and an empty cell gets CR LF. For example, "a\rb" with Ctrl+Enter and "c" typed
// becomes "a\rb\rc". With Multilinecells off, Ctrl+Enter inserts nothing, so "a\nb" typed is
// written as "ab", yet the breaks already in a cell survive.
void TestTextEditors::multiLineEditor_data() {
    QTest::addColumn<TEditorType>("type");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("typed"); // "\n" is Ctrl+Enter
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<bool>("memo"); // the multi-line editor opens
    QTest::addColumn<QString>("expected");

    // An int, because the closeKey column holds ints and the rows also pass Tab and Escape cast to
    // int.
    const int enter = Qt::Key_Return;
    QTest::newRow("new line in CR LF cell") << etText << true << "one\r\ntwo"
                                            << "\nthree" << enter << true << "one\r\ntwo\r\nthree";
    QTest::newRow("new line in CR cell") << etText << true << "a\rb"
                                         << "\nc" << enter << true << "a\rb\rc";
    QTest::newRow("new line in one-line cell") << etText << true << ""
                                               << "p\nq" << int(Qt::Key_Tab) << true << "p\r\nq";
    QTest::newRow("escape writes nothing") << etText << true << "x"
                                           << "\nabc" << int(Qt::Key_Escape) << true << "x";
    QTest::newRow("wrap only: no new line") << etText << false << ""
                                            << "a\nb" << enter << true << "ab";
    QTest::newRow("wrap only keeps existing lines") << etText << false << "a\r\nb"
                                                    << "\nc" << enter << true << "a\r\nb\r\nc";
    // Nothing is typed here, so the mixed "\n" and trailing "\r" are written back exactly as they
    // were, not rebuilt into CR LF pairs.
    QTest::newRow("unchanged cell stays as it was") << etText << true << "a\nb\r"
                                                    << "" << enter << true << "a\nb\r";
    QTest::newRow("upper case") << etUpperCase << true << ""
                                << "ab\ncd" << enter << true << "AB\r\nCD";
    QTest::newRow("mixed case") << etMixedCase << true << ""
                                << "mc donald" << enter << true << "Mc Donald";
    // Password and numeric editors stay one-line even with Multilinecells on. The numeric editor
    // drops the 'x' and ignores Ctrl+Enter, so "1x2" is written as "12".
    QTest::newRow("password stays one line") << etPassword << true << ""
                                             << "ab" << enter << false << "ab";
    QTest::newRow("numbers stay one line") << etNumeric << true << ""
                                           << "1x2" << enter << false << "12";
}

// Opens the editor with F2 on cell (2, 2), types a row's keys and closes it with the row's key. It
// checks the editor kind, its geometry, the written text, that focus returns to the grid, and the
// column the close key leaves current.
void TestTextEditors::multiLineEditor() {
    QFETCH(TEditorType, type);
    QFETCH(bool, multiLine);
    QFETCH(QString, cell);
    QFETCH(QString, typed);
    QFETCH(int, closeKey);
    QFETCH(bool, memo);
    QFETCH(QString, expected);

    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    // Word wrap is on so that the "wrap only" rows, where Multilinecells is false, still get the
    // multi-line editor.
    d.WordWrap = true;
    d.Multilinecells = multiLine;
    d.SetRowHeights(2, 60);
    // The handler captures the fetched type by reference and gives that type to every cell it is
    // asked about.
    d.OnGetEditorType = [&](int, int, TEditorType& editor) { editor = type; };
    d.SetCells(2, 2, cell);
    QVERIFY(grid->SelectCell(2, 2));
    GridEditing& e = grid->Editing();
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QVERIFY(e.EditActive());
    QCOMPARE(qobject_cast<QPlainTextEdit*>(e.ActiveEditor()) != nullptr, memo);
    // The editor must cover exactly the cell's rectangle.
    QCOMPARE(e.ActiveEditor()->geometry(), grid->CellRect(2, 2));
    TypeText(typed);
    QTest::keyClick(Focused(), Qt::Key(closeKey));
    QVERIFY(!e.EditActive());
    QCOMPARE(d.Cells(2, 2), expected);
    QCOMPARE(Focused(), grid.get());
    // Tab writes and moves one column to the right, to 3. Enter and Escape leave column 2 current.
    QCOMPARE(grid->Col(), closeKey == Qt::Key_Tab ? 3 : 2);
}

void TestTextEditors::upAndDownLeaveOnlyFromTheEdgeLines() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Multilinecells = true;
    d.SetRowHeights(2, 60);
    d.SetCells(1, 2, QStringLiteral("l1\r\nl2\r\nl3"));
    QVERIFY(grid->SelectCell(1, 2));
    GridEditing& e = grid->Editing();
    QTest::keyClick(grid.get(), Qt::Key_F2); // the caret is on the last line
    auto* memo = qobject_cast<GridMemoEdit*>(e.ActiveEditor());
    QVERIFY(memo);
    // Two Up keys move the caret from the third line to the first while the edit stays open, so Up
    // inside the text never leaves the cell.
    QTest::keyClick(memo, Qt::Key_Up);
    QTest::keyClick(memo, Qt::Key_Up);
    QVERIFY(e.EditActive());
    QCOMPARE(memo->textCursor().blockNumber(), 0);
    // Two Down keys bring the caret back to the last line, still inside the editor.
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Down);
    QVERIFY(e.EditActive());
    QTest::keyClick(memo, Qt::Key_Down); // from the last line the cell below becomes current
    QVERIFY(!e.EditActive());
    QCOMPARE(grid->Row(), 3);
    // Leaving by Down with nothing typed keeps the cell's text unchanged.
    QCOMPARE(d.Cells(1, 2), QStringLiteral("l1\r\nl2\r\nl3"));
}

// With SizeWhileTyping on for both directions, extra lines make the row taller at once. The column
// widens only when a line no longer fits, and the editor follows the cell as it grows.
void TestTextEditors::cellGrowsWithTheTextTyped() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Multilinecells = true;
    d.SizeWhileTyping.Height = true;
    d.SizeWhileTyping.Width = true;
    QVERIFY(grid->SelectCell(1, 1));
    const int height = d.RowHeights(1);
    const int width = d.ColWidths(1);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    TypeText(QStringLiteral("a\nb\nc"));
    // Three lines typed through Ctrl+Enter must enlarge row 1 before the edit ends.
    QVERIFY(d.RowHeights(1) > height);
    QCOMPARE(d.ColWidths(1), width); // short lines leave the column as it is
    TypeText(QStringLiteral("\na line much wider than the column"));
    QVERIFY(d.ColWidths(1) > width);
    QWidget* editor = grid->Editing().ActiveEditor();
    QCOMPARE(editor->geometry(), grid->CellRect(1, 1));
    // A plain Return, without Ctrl, ends the multi-line edit and writes the text with CR LF
    // breaks.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("a\r\nb\r\nc\r\na line much wider than the column"));
}

// A character typed on the grid opens the multi-line editor and replaces the text. With DirectEdit
// and CaretPositioning, a click on the current cell opens it with the caret where the click was.
void TestTextEditors::typingReplacesAndAClickPlacesTheCaret() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Multilinecells = true;
    d.SetRowHeights(1, 60);
    d.SetCells(1, 1, QStringLiteral("old\r\nlines"));
    QVERIFY(grid->SelectCell(1, 1));
    GridEditing& e = grid->Editing();
    // A character typed on the grid opens the editor and replaces the whole text.
    QTest::keyClicks(grid.get(), QStringLiteral("z"));
    QVERIFY(qobject_cast<GridMemoEdit*>(e.ActiveEditor()));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("z"));
    // A click on the current cell opens it with the caret where the click was.
    d.SetCells(1, 1, QStringLiteral("abcdef\r\nghijkl"));
    d.MouseActions.DirectEdit = true;
    d.MouseActions.CaretPositioning = true;
    const QRect cell = grid->CellRect(1, 1);
    // The click falls a few pixels inside the cell's top-left corner. The caret must therefore
    // land in the first line, at offset 0 or 1, depending on the font.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(5, 8));
    auto* memo = qobject_cast<GridMemoEdit*>(e.ActiveEditor());
    QVERIFY(memo);
    QCOMPARE(memo->textCursor().blockNumber(), 0);
    QVERIFY(memo->CursorPosition() <= 1);
    // Escape discards the edit, so the cell keeps the text set before the click.
    QTest::keyClick(memo, Qt::Key_Escape);
    QCOMPARE(d.Cells(1, 1), QStringLiteral("abcdef\r\nghijkl"));
}

// The items are "apple pie", "apricot", "first\r\nsecond" and "azure". Typing "apr" completes to
// the first item with that prefix, with the added rest selected, and the typed case is kept. After
// Backspace no completion happens until the next key: "apx\bp" leaves "app" and completes to
// "apple pie". In "z<a" the caret has text after it, so "a" is not completed. A limit of 5 cuts
// "apricot" to "apric", leaving "ic" selected. A limit of 0 gives the whole item.
void TestTextEditors::multiLineCompletion_data() {
    QTest::addColumn<bool>("multiLine"); // Multilinecells, else word wrap opens the editor
    QTest::addColumn<bool>("lookup");
    QTest::addColumn<int>("limit"); // LengthLimit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");

    QTest::newRow("first item with the prefix") << false << true << 0 << "apr"
                                                << "apricot"
                                                << "icot";
    QTest::newRow("typed case kept") << false << true << 0 << "APR"
                                     << "APRicot"
                                     << "icot";
    QTest::newRow("off without Lookup") << false << false << 0 << "apr"
                                        << "apr"
                                        << "";
    QTest::newRow("not after Backspace") << false << true << 0 << "apx\b"
                                         << "ap"
                                         << "";
    QTest::newRow("back on after another key") << false << true << 0 << "apx\bp"
                                               << "apple pie"
                                               << "le pie";
    QTest::newRow("text after the caret is kept") << false << true << 0 << "z<a"
                                                  << "az"
                                                  << "";
    QTest::newRow("rest cut to the length limit") << false << true << 5 << "apr"
                                                  << "apric"
                                                  << "ic";
    // In a multi-line cell the item's CR LF shows as a line break, and "first\nse" completes to
    // the second line of the item.
    QTest::newRow("an item's line breaks") << true << true << 0 << "first\nse"
                                           << "first\nsecond"
                                           << "cond";
    // In a one-line cell the same item's break becomes a blank, so "first s" completes to "first
    // second".
    QTest::newRow("one-line cell takes them as blanks") << false << true << 0 << "first s"
                                                        << "first second"
                                                        << "econd";
}

void TestTextEditors::multiLineCompletion() {
    QFETCH(bool, multiLine);
    QFETCH(bool, lookup);
    QFETCH(int, limit);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, selected);

    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.WordWrap = true;
    d.Multilinecells = multiLine;
    d.SetRowHeights(1, 60);
    d.LookupItems = {QStringLiteral("apple pie"), QStringLiteral("apricot"),
                     QStringLiteral("first\r\nsecond"), QStringLiteral("azure")};
    GridEditing& e = grid->Editing();
    e.Lookup = lookup;
    // LengthLimit is a 16-bit field, hence the cast from the int column.
    e.TextEditor().LengthLimit = int16_t(limit);
    QVERIFY(grid->SelectCell(1, 1));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    auto* memo = qobject_cast<GridMemoEdit*>(e.ActiveEditor());
    QVERIFY(memo);
    TypeText(typed);
    QCOMPARE(memo->toPlainText(), text);
    QCOMPARE(memo->textCursor().selectedText(), selected);
    // Enter writes the completed text with the cell's line breaks.
    QTest::keyClick(memo, Qt::Key_Return);
    // The memo holds "\n" breaks, while the cell gets "\r\n". Rows without a break compare
    // unchanged.
    QCOMPARE(d.Cells(1, 1), QString(text).replace(u'\n', QStringLiteral("\r\n")));
}

// Leaving the editor adds its text to the items, line breaks and all, so the next edit
// completes to it; a text already there is not added twice.
void TestTextEditors::multiLineHistoryFeedsCompletion() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Multilinecells = true;
    d.SetRowHeights(1, 60);
    d.SetRowHeights(2, 60);
    GridEditing& e = grid->Editing();
    e.Lookup = true;
    e.LookupHistory = true;
    QVERIFY(grid->SelectCell(1, 1));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    TypeText(QStringLiteral("two\nlines"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    // After the first edit the items hold exactly the committed text, with the memo's break turned
    // into CR LF.
    QCOMPARE(d.LookupItems, QStringList{QStringLiteral("two\r\nlines")});
    QVERIFY(grid->SelectCell(1, 2));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    // "tw" completes to the stored two-line item, and Return accepts the completion with the rest
    // of the item.
    TypeText(QStringLiteral("tw"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCOMPARE(d.Cells(1, 2), QStringLiteral("two\r\nlines"));
    // Writing a text already among the items leaves the list with one entry.
    QCOMPARE(d.LookupItems, QStringList{QStringLiteral("two\r\nlines")});
}

// The mask's second field decides the written value: 1 keeps literals, so "12/03/2024" is written,
// and 0 leaves them out, so "12032024" is written. Characters that a mask position or the editor
// type refuses are dropped, so "1a2b0320x24" fills the date with digits only. Empty positions are
// not written: "000" filled with "12" becomes "12". A paste containing a character the type
// refuses is refused whole, and the cell keeps "555". Once every position is filled, a later
// commit such as "Q" changes nothing.
void TestTextEditors::maskedEditor_data() {
    QTest::addColumn<TEditorType>("type");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("committed"); // by an input method, after the typing
    QTest::addColumn<QString>("pasted");    // with Ctrl+V, after that
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<QString>("expected");

    // Plain char pointers keep the table compact. The loop converts them to QString for the data
    // columns.
    struct Row {
        const char* name;
        TEditorType type;
        const char* mask;
        const char* cell;
        const char* typed;
        const char* committed;
        const char* pasted;
        int closeKey;
        const char* expected;
    };
    const int enter = Qt::Key_Return;
    const Row rows[] = {
        {"date, literals kept", etText, "00/00/0000;1;_", "", "1a2b0320x24", "", "", enter,
         "12/03/2024"},
        {"date, literals left out", etText, "00/00/0000;0;_", "", "12032024", "", "", enter,
         "12032024"},
        {"upper-casing mask", etText, ">LL-000", "", "ab123", "", "", enter, "AB-123"},
        {"escaped literal", etText, "\\L00;0", "", "L42", "", "", enter, "42"},
        {"input method commit filtered", etText, "000;1;_", "", "", "1x2", "", enter, "12"},
        {"input method commit of a case type", etUpperCase, "LLL;1;_", "", "", "a1b", "", enter,
         "AB"},
        {"paste placed by the mask", etText, "00-00;1;_", "", "", "", "12x34", enter, "12-34"},
        {"paste refused whole by the type", etPositiveNumeric, "000;1;_", "555", "", "", "1a2",
         enter, "555"},
        {"tab writes", etText, "000;0;_", "", "45", "", "", int(Qt::Key_Tab), "45"},
        {"escape writes nothing", etText, "000;1;_", "123", "9", "", "", int(Qt::Key_Escape),
         "123"},
        {"unchanged unsuited cell kept", etText, "000;1;_", "abc", "", "", "", enter, "abc"},
        {"type still filters", etPositiveNumeric, "CCC;1;_", "", "a-1b2", "", "", enter, "12"},
        {"lower case under mask", etLowerCase, "CC;1;_", "", "AB", "Q", "", enter, "ab"},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.type << QString::fromUtf8(r.mask) << QString::fromUtf8(r.cell)
                              << QString::fromUtf8(r.typed) << QString::fromUtf8(r.committed)
                              << QString::fromUtf8(r.pasted) << r.closeKey
                              << QString::fromUtf8(r.expected);
}

// Column 1 is hidden, so selecting column 2 edits data column 3. The mask handler must be asked
// for (3, 2), and the result is read from Cells(3, 2).
void TestTextEditors::maskedEditor() {
    QFETCH(TEditorType, type);
    QFETCH(QString, mask);
    QFETCH(QString, cell);
    QFETCH(QString, typed);
    QFETCH(QString, committed);
    QFETCH(QString, pasted);
    QFETCH(int, closeKey);
    QFETCH(QString, expected);

    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.WordWrap = true; // a mask keeps the one-line editor even here
    d.OnGetEditorType = [&](int, int, TEditorType& editor) { editor = type; };
    GridEditing& e = grid->Editing();
    // Starts at (-1, -1), so the compare shows whether the handler was called at all, and with
    // which cell.
    QPoint asked(-1, -1);
    e.OnGetEditMask = [&](int col, int row, QString& m) {
        asked = QPoint(col, row);
        m = mask;
    };
    d.HideColumn(1); // the mask is asked for with the real column
    d.SetCells(3, 2, cell);
    QVERIFY(grid->SelectCell(2, 2));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QVERIFY(e.EditActive());
    QCOMPARE(asked, QPoint(3, 2));
    auto* edit = qobject_cast<TExtInplaceEdit*>(e.ActiveEditor());
    QVERIFY(edit);
    // A non-empty inputMask shows that the mask reached the one-line editor.
    QVERIFY(!edit->inputMask().isEmpty());
    if (!typed.isEmpty())
        QTest::keyClicks(edit, typed);
    if (!committed.isEmpty()) {
        // An input method event carrying only a commit string delivers text without key presses.
        // This checks that the mask and the editor type filter this path too.
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(edit, &commit);
    }
    if (!pasted.isEmpty()) {
        // The test overwrites the system clipboard, and Ctrl+V then pastes into the editor.
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClick(edit, Qt::Key(closeKey));
    QVERIFY(!e.EditActive());
    QCOMPARE(d.Cells(3, 2), expected);
}

// With ImproveMaskSel, the editor opens with its first mask position selected. With AdvanceAuto,
// filling the last empty position of "00:00" ends the edit, writes the value with its literal and
// moves to the next column.
void TestTextEditors::fullMaskAdvancesAndFirstPositionIsSelected() {
    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Navigation.AdvanceAuto = true;
    d.Navigation.AdvanceOnEnter = true;
    d.Navigation.ImproveMaskSel = true;
    GridEditing& e = grid->Editing();
    e.OnGetEditMask = [](int, int, QString& m) { m = QStringLiteral("00:00;1;_"); };
    QVERIFY(grid->SelectCell(1, 1));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    auto* edit = qobject_cast<TExtInplaceEdit*>(e.ActiveEditor());
    QVERIFY(edit);
    QCOMPARE(edit->selectionStart(), 0);
    QCOMPARE(edit->selectedText().size(), 1);
    QTest::keyClicks(edit, QStringLiteral("123"));
    QVERIFY(e.EditActive()); // one position is still empty
    // The fourth digit fills the mask, which writes "12:34" and makes column 2 current without an
    // Enter.
    QTest::keyClick(edit, Qt::Key_4);
    QVERIFY(!e.EditActive());
    QCOMPARE(d.Cells(1, 1), QStringLiteral("12:34"));
    QCOMPARE(grid->Col(), 2);
}

void TestTextEditors::refusedValueShownIsWhatAnUnchangedEditorKeeps_data() {
    QTest::addColumn<bool>("masked"); // else the multi-line editor
    QTest::addColumn<QString>("typed");
    QTest::newRow("masked") << true << "12";
    QTest::newRow("multi-line") << false << "12";
}

// A validation handler refuses and puts its own value in the cell; the editor shows it, and
// Enter without a further change keeps it rather than the text the edit started from.
void TestTextEditors::refusedValueShownIsWhatAnUnchangedEditorKeeps() {
    // Runs once with a digit mask and once with the multi-line editor, so both editors are checked
    // to hold the refused value as their new starting text.
    QFETCH(bool, masked);
    QFETCH(QString, typed);

    auto grid = MakeEditingGrid();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.Multilinecells = !masked;
    d.SetCells(1, 1, QStringLiteral("00"));
    GridEditing& e = grid->Editing();
    if (masked)
        e.OnGetEditMask = [](int, int, QString& m) { m = QStringLiteral("99;1;_"); };
    // The counter makes only the first validation refuse and replace the value with "77". Later
    // calls leave value and valid as they are.
    int calls = 0;
    e.OnCellValidate = [&](int, int, QString& value, bool& valid) {
        if (++calls == 1) {
            value = QStringLiteral("77");
            valid = false;
        }
    };
    QVERIFY(grid->SelectCell(1, 1));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClicks(Focused(), typed);
    QTest::keyClick(Focused(), Qt::Key_Return);
    // The refused commit keeps the editor open and shows the handler's "77", which is also in the
    // cell.
    QVERIFY(e.EditActive());
    QCOMPARE(d.Cells(1, 1), QStringLiteral("77"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    QVERIFY(!e.EditActive());
    // The second Return changes nothing, so "77" is kept. Neither "00" nor the typed "12" returns.
    QCOMPARE(d.Cells(1, 1), QStringLiteral("77"));
}

// The .moc file included after this line is needed because the Q_OBJECT test class is declared
// inside this .cpp file.
QOR_GUI_TEST_MAIN(TestTextEditors)
#include "TextEditorsTest.moc"
