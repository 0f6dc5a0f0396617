// The spin edit of the send window and the grid's drag and drop.
#include "EsgEditBtn.h"
#include "ExtGridData.h"
#include "ExtGridXlsx.h"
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

// QtTest runs initTestCase before every other slot and calls each _data slot for its matching
// test. m_files holds the files that the drop cases load.
class TestSpinAndDrop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spinValuesReadAndBound();
    void spinStepsByKindAndCaret();
    void spinFiltersTypedAndCommittedText();
    void spinTimeReadsTheLocaleForms_data();
    void spinTimeReadsTheLocaleForms();
    void spinTimeIsBoundedOnLeaving();
    void spinButtonRepeatsWhileHeld();
    void editButtonsActOnThePress();
    // Runs before any test, so list.csv, book.xlsx and broken.xlsx exist by the time a drop case
    // loads them.
    void initTestCase();
    void dropsGoThePasteWay_data();
    void dropsGoThePasteWay();
    void dragsCarryTheCopyText_data();
    void dragsCarryTheCopyText();
    void dragsStartPastTheDragDistance();

private:
    // Temporary directory that holds the files initTestCase writes; it is removed together with
    // the test object.
    QTemporaryDir m_files;
};

// Value reads the text as it stands, while BoundedValue clamps it into MinValue..MaxValue. So 12
// reads as 12 but bounds to 10, and -4 bounds to 1. Empty text, letters and an 11-digit number
// past the int range all give 1 here.
void TestSpinAndDrop::spinValuesReadAndBound() {
    // The send window's connections: 1 to 10.
    TExtSpinEdit cone;
    cone.MinValue = 1;
    cone.MaxValue = 10;
    cone.SetValue(1);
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
    cone.show();
    cone.setFocus();
    cone.setText(QStringLiteral("12"));
    // Leaving the field writes the bounded value back into the text, so 12 becomes 10.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&cone, &out);
    QCOMPARE(cone.text(), QStringLiteral("10"));
    // Equal bounds bound nothing; 64-bit steps stay in the 32-bit range.
    TExtSpinEdit free;
    free.SetValue(std::numeric_limits<int32_t>::max());
    free.Increment = 5;
    // Stepping 5 up from the int32 maximum stays at the maximum instead of wrapping to a negative
    // number.
    free.UpClick();
    QCOMPARE(free.Value(), std::numeric_limits<int32_t>::max());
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
    // The 64-bit literal carries all 32 bits; HexValue returns it unsigned, so it compares equal
    // to 0xFFFFFFFFu.
    hex.SetHexValue(0xFFFFFFFFll);
    QCOMPARE(hex.HexValue(), 0xFFFFFFFFu); // the top bit is a value bit
    // TEsgSpinEdit refuses the hex kind: after SetSpinType(sptHex) it still reports sptNormal.
    TEsgSpinEdit esg;
    esg.SetSpinType(sptHex);
    QCOMPARE(esg.SpinType(), sptNormal);
}

void TestSpinAndDrop::spinStepsByKindAndCaret() {
    TExtSpinEdit spin;
    spin.SetSpinType(sptDate);
    spin.SetDateValue(QDateTime(QDate(2023, 1, 31), QTime(0, 0)));
    // The caret in the month section steps the month, wherever the format puts it.
    const QString format = TExtSpinEdit::DateFormat();
    const QString text = spin.text();
    int monthSection = 0;
    int section = 0;
    for (QChar c : format) {
        if (c == u'M') {
            monthSection = section;
            break;
        }
        if (!c.isLetter())
            ++section;
    }
    int caret = 0;
    for (int s = 0; s < monthSection; ++s)
        caret = int(text.indexOf(QRegularExpression(QStringLiteral("[^0-9]")), caret)) + 1;
    spin.setCursorPosition(caret);
    // January 31 stepped one month up gives February 28, since 2023 has no February 29.
    spin.UpClick();
    QCOMPARE(spin.DateValue().date(), QDate(2023, 2, 28));
    spin.SetSpinType(sptTime);
    // Carets at 0, 4 and 7 fall in the hours, minutes and seconds of text such as 10:59:59. Each
    // step adds one unit and carries: 10:59:59 becomes 11:59:59, then 12:00:59 after a minute,
    // then 12:01:00 after a second.
    spin.SetTimeValue(QDateTime(QDate(1899, 12, 30), QTime(10, 59, 59)));
    struct Case {
        int caret;
        QTime after;
    } cases[] = {{0, QTime(11, 59, 59)}, {4, QTime(12, 0, 59)}, {7, QTime(12, 1, 0)}};
    for (const Case& c : cases) {
        spin.setCursorPosition(c.caret);
        spin.UpClick();
        QCOMPARE(spin.TimeValue().time(), c.after);
    }
    spin.SetSpinType(sptFloat);
    spin.IncrementFloat = 0.5;
    spin.SetPrecision(2);
    spin.SetFloatValue(1);
    // A float step adds IncrementFloat and writes the result with Precision decimals, so 1 + 0.5
    // shows as 1.50.
    spin.UpClick();
    QCOMPARE(spin.text(), QStringLiteral("1.50"));
}

void TestSpinAndDrop::spinFiltersTypedAndCommittedText() {
    TExtSpinEdit spin;
    spin.show();
    spin.setText(QString());
    // Typed keys that are not digits are dropped, so typing 1a:2 leaves 12.
    QTest::keyClicks(&spin, QStringLiteral("1a:2"));
    QCOMPARE(spin.text(), QStringLiteral("12"));
    // An input method commit that contains a non-digit is rejected whole: 3x adds nothing, not
    // even the 3.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("3x"));
    QApplication::sendEvent(&spin, &commit);
    QCOMPARE(spin.text(), QStringLiteral("12"));
    // The Up key steps by one, like the up button.
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.Value(), 13);
    // With the editor disabled typed digits are ignored, but the value read stays 13.
    spin.SetEditorEnabled(false);
    QTest::keyClicks(&spin, QStringLiteral("4"));
    QCOMPARE(spin.Value(), 13);
}

void TestSpinAndDrop::spinTimeReadsTheLocaleForms_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("read");
    QTest::addColumn<QString>("afterHourStep");
    // The typed text may leave out the seconds or use a one-digit hour. After an hour step the
    // field is rewritten in the locale's full time form with seconds, so 10:30 becomes 11:30:00.
    QTest::newRow("without seconds") << "C"
                                     << "10:30" << QTime(10, 30) << "11:30:00";
    QTest::newRow("with seconds") << "C"
                                  << "10:30:15" << QTime(10, 30, 15) << "11:30:15";
    QTest::newRow("one-digit hour") << "C"
                                    << "9:05" << QTime(9, 5) << "10:05:00";
    // Empty text reads as midnight, so one hour step gives 01:00:00.
    QTest::newRow("no time") << "C"
                             << "" << QTime(0, 0) << "01:00:00";
    QTest::newRow("a locale without seconds") << "pt_BR"
                                              << "10:30" << QTime(10, 30) << "11:30:00";
    // Typed digits carry no AM or PM: they read as a 24-hour time, shown as the locale does.
    QTest::newRow("a 12-hour locale") << "en_US"
                                      << "22:30" << QTime(22, 30) << "11:30:00 PM";
}

// What the user types is the value stepped: an hour step keeps the minutes typed.
void TestSpinAndDrop::spinTimeReadsTheLocaleForms() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QTime, read);
    QFETCH(QString, afterHourStep);
    // The default locale is switched for this row. Restore's destructor puts the system locale
    // back however the function ends, including the early return of a failed QCOMPARE.
    QLocale::setDefault(QLocale(locale));
    struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::system()); }
    } restore;
    TExtSpinEdit spin;
    spin.SetSpinType(sptTime);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    // Cleared first, so the typed keys form the whole text.
    spin.setText(QString());
    QTest::keyClicks(&spin, typed);
    QCOMPARE(spin.text(), typed);
    QCOMPARE(spin.TimeValue().time(), read);
    // A caret at 0 is in the hour section, so Up adds 3600 seconds to what was read.
    spin.setCursorPosition(0);
    QTest::keyClick(&spin, Qt::Key_Up);
    QCOMPARE(spin.text(), afterHourStep);
    QCOMPARE(spin.TimeValue().time(), read.addSecs(3600));

    // A grid's time spin reopens on the time it wrote into its cell.
    TExtStringGrid grid;
    grid.Data().SetColCount(3);
    grid.Data().SetRowCount(3);
    grid.SetOptions(grid.Options() | TExtStringGrid::goEditing);
    // Every cell asks for a time spin editor.
    grid.Data().OnGetEditorType = [](int, int, TEditorType& t) { t = etTimeSpin; };
    grid.resize(300, 120);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The cell holds the text the spin wrote after its step, in the current locale's form. F2
    // opens the editor on that cell, and the editor must show that text unchanged.
    grid.Data().SetCells(1, 1, afterHourStep);
    QVERIFY(grid.SelectCell(1, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    QVERIFY(grid.Editing().EditActive());
    QCOMPARE(grid.Editing().SpinEditor().text(), afterHourStep);
}

void TestSpinAndDrop::spinTimeIsBoundedOnLeaving() {
    const QDate day(1899, 12, 30); // the day of a time without a date
    TExtSpinEdit spin;
    spin.SetSpinType(sptTime);
    // The bounds are full date-times on the time-only day, from 08:00 to 17:00.
    spin.MinDateValue = QDateTime(day, QTime(8, 0));
    spin.MaxDateValue = QDateTime(day, QTime(17, 0));
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    struct Case {
        QString text;
        QTime read; // reading does not bound
        QString left;
    } cases[] = {{"18:30", QTime(18, 30), "17:00:00"},
                 {"7:15", QTime(7, 15), "08:00:00"},
                 {"12:00", QTime(12, 0), "12:00"},
                 {"17:00:00", QTime(17, 0), "17:00:00"}};
    // Reading never clamps. Leaving the field clamps an out-of-range time to the nearer bound and
    // writes it with seconds. A time within range keeps the text as typed, so 12:00 stays without
    // seconds.
    for (const Case& c : cases) {
        spin.setText(c.text);
        QCOMPARE(spin.TimeValue().time(), c.read);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&spin, &out);
        QCOMPARE(spin.text(), c.left);
    }
}

// Held down, a spin button steps at the press, then at each tick of its repeat timer (400 ms,
// then 100 ms), while the pointer is on it; the release steps no more. The timer's ticks are
// sent as events.
void TestSpinAndDrop::spinButtonRepeatsWhileHeld() {
    TExtSpinEdit spin;
    spin.resize(120, 26);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    spin.SetValue(0);
    TExtTimerSpeedButton* up = spin.Button()->UpButton();
    const QPoint on = up->rect().center();
    // Instead of waiting for real time, tick sends a QTimerEvent with the button's current timer
    // id. Its QVERIFY also checks that a repeat timer is running.
    auto tick = [up] {
        QVERIFY(up->RepeatTimerId() > 0);
        QTimerEvent event(up->RepeatTimerId());
        QApplication::sendEvent(up, &event);
    };
    // The move reports LeftButton as held, so the button sees the pointer dragged on or off it
    // while pressed.
    auto moveTo = [up](const QPoint& pos) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), up->mapToGlobal(QPointF(pos)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(up, &move);
    };
    // The press itself steps once and starts the timer at the first, longer interval.
    QTest::mousePress(up, Qt::LeftButton, {}, on);
    QCOMPARE(spin.Value(), 1);
    QCOMPARE(up->RepeatInterval(), TExtTimerSpeedButton::kFirstRepeatMs);
    // The first tick steps and switches the timer to the shorter interval.
    tick();
    QCOMPARE(spin.Value(), 2);
    QCOMPARE(up->RepeatInterval(), TExtTimerSpeedButton::kRepeatMs);
    tick();
    QCOMPARE(spin.Value(), 3);
    // With the pointer off the button a tick steps nothing, but the timer keeps running. Moving
    // back on resumes stepping with the next tick.
    moveTo(QPoint(-30, -30));
    tick();
    QCOMPARE(spin.Value(), 3); // off the button
    moveTo(on);
    tick();
    QCOMPARE(spin.Value(), 4);
    // The release stops the timer, which RepeatInterval reports as 0.
    QTest::mouseRelease(up, Qt::LeftButton, {}, on);
    QCOMPARE(spin.Value(), 4);
    QCOMPARE(up->RepeatInterval(), 0);
    // A click is one step, down as up.
    QTest::mouseClick(up, Qt::LeftButton, {}, on);
    QCOMPARE(spin.Value(), 5);
    // The down button steps the other way, from 5 to 4, and its click also leaves no timer
    // running.
    TExtTimerSpeedButton* down = spin.Button()->DownButton();
    QTest::mouseClick(down, Qt::LeftButton, {}, down->rect().center());
    QCOMPARE(spin.Value(), 4);
    QCOMPARE(down->RepeatInterval(), 0);
}

void TestSpinAndDrop::editButtonsActOnThePress() {
    TEsgEditBtn edit;
    edit.resize(120, 22);
    edit.show();
    int clicks = 0;
    // OnClickBtn counts calls: the press fires it once and the release does not fire it again.
    edit.OnClickBtn = [&] { ++clicks; };
    QTest::mousePress(edit.Button(), Qt::LeftButton, {}, edit.Button()->rect().center());
    QCOMPARE(clicks, 1); // before the release
    QTest::mouseRelease(edit.Button(), Qt::LeftButton, {}, edit.Button()->rect().center());
    QCOMPARE(clicks, 1);
    TExtComboBox combo;
    // Widths from 14 to 32 are kept and 33 is cut to 32. 13, below the range, falls back to 18
    // rather than to 14.
    for (const auto& [width, taken] : {std::pair{13, 18}, {14, 14}, {32, 32}, {33, 32}}) {
        combo.SetButtonWidth(width);
        QCOMPARE(combo.ButtonWidth(), taken);
    }
    // The unit menu: one item per unit; an empty list keeps the unit.
    TEsgUnitEditBtn unit;
    unit.resize(120, 22);
    unit.show();
    unit.SetUnitID(QStringLiteral("kg"));
    // ClickButton opens the unit menu, which has no actions while Units is empty.
    unit.ClickButton();
    QVERIFY(unit.UnitMenu()->actions().isEmpty());
    QCOMPARE(unit.UnitID(), QStringLiteral("kg"));
    unit.UnitMenu()->close();
    unit.Units = {QStringLiteral("g"), QStringLiteral("t")};
    unit.ClickButton();
    QCOMPARE(unit.UnitMenu()->actions().size(), 2);
    // Triggering the second action picks its unit, t.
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
    grid.Data().OnGetEditorType = [](int, int, TEditorType& t) { t = etEditButton; };
    grid.Data().SetCells(2, 1, QStringLiteral("old"));
    QVERIFY(grid.SelectCell(2, 1));
    QPoint asked(-1, -1);
    // The handler records which cell asked and upper-cases the value it is handed. The editor then
    // shows the changed value.
    grid.Editing().OnEllipsClick = [&](int col, int row, QString& value) {
        asked = QPoint(col, row);
        value = value.toUpper();
    };
    QVERIFY(grid.Editing().ShowEditor());
    TGridEditBtn& editor = grid.Editing().EditBtnEditor();
    QTest::mousePress(editor.Button(), Qt::LeftButton, {}, editor.Button()->rect().center());
    QTest::mouseRelease(editor.Button(), Qt::LeftButton, {}, editor.Button()->rect().center());
    // Column 2, row 1 is the selected cell, passed column first; the editor's text is now upper
    // case.
    QCOMPARE(asked, QPoint(2, 1));
    QCOMPARE(editor.text(), QStringLiteral("OLD"));
    // Closing with true writes the editor's OLD into the cell, as the next check shows.
    QVERIFY(grid.Editing().CloseEditor(true));
    QCOMPARE(grid.Data().Cells(2, 1), QStringLiteral("OLD"));
}

namespace {

// Builds a shown, editable grid of 4 columns by 5 rows that accepts drops. The cases' cell
// positions and the default colCount of 4 assume this size.
std::unique_ptr<TExtStringGrid> MakeGrid() {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->Data().SetColCount(4);
    grid->Data().SetRowCount(5);
    grid->SetOptions(grid->Options() | TExtStringGrid::goEditing);
    grid->Data().OleDropTarget = true;
    grid->resize(320, 200);
    grid->show();
    return grid;
}

// A drop from another program (no source widget): enter, then drop, as Qt delivers them.
Qt::DropAction Drop(TExtStringGrid& grid, QMimeData& mime, const QPoint& at) {
    // Both events offer copy or move. The drop is sent only if the enter event was accepted, and
    // the result is the action the grid chose, or IgnoreAction when it refused.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent event(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(grid.viewport(), &event);
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}

// Expected text of one cell, given column first, then row.
struct CellText {
    int col;
    int row;
    const char* text;
};

// One drop scenario. prepare configures the grid, offer fills the MIME data, then the returned
// action, the listed cells and the column count are checked.
struct DropCase {
    const char* name;
    std::function<void(TExtStringGrid&)> prepare;
    std::function<void(QMimeData&)> offer;
    QPoint at; // the cell dropped on
    Qt::DropAction action;
    std::vector<CellText> cells; // cells afterwards
    // Column count after the drop; only cases that grow or load the grid change it from MakeGrid's
    // 4.
    int colCount = 4;
};

// RTF whose body, with a bold run, reads as Hello world.
const char kRtf[] = "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}Hello \\b world\\b0\\par}";

void OfferText(QMimeData& m, const char* text) {
    m.setText(QString::fromUtf8(text));
}

// Builds the cases from the directory path. The data slot uses it for the row names, and the test
// rebuilds it and takes one case by index, so both see the same order.
std::vector<DropCase> DropCases(const QString& dir) {
    const QString csv = dir + QStringLiteral("/list.csv");
    const QString xlsx = dir + QStringLiteral("/book.xlsx");
    const QString bad = dir + QStringLiteral("/broken.xlsx");
    // urls turns file names into a function that offers them as local file URLs.
    auto urls = [](QStringList names) {
        return [names](QMimeData& m) {
            QList<QUrl> list;
            for (const QString& n : names)
                list << QUrl::fromLocalFile(n);
            m.setUrls(list);
        };
    };
    auto none = [](TExtStringGrid&) {};
    return {
        {"tab and line layout",
         none,
         [](QMimeData& m) { OfferText(m, "a\tb\r\nc\td"); },
         {2, 2},
         Qt::CopyAction,
         {{2, 2, "a"}, {3, 2, "b"}, {2, 3, "c"}, {3, 3, "d"}}},
        {"CR, LF and CR LF end lines alike",
         none,
         [](QMimeData& m) { OfferText(m, "x\ry\nz"); },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, "x"}, {1, 2, "y"}, {1, 3, "z"}}},
        {"a quoted field keeps its line break",
         [](TExtStringGrid& g) { g.Data().QuoteMultilineClipboard = true; },
         [](QMimeData& m) { OfferText(m, "\"one\ntwo\"\tb"); },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, "one\r\ntwo"}, {2, 1, "b"}}},
        {"without quoting, quotation marks are text",
         none,
         [](QMimeData& m) { OfferText(m, "\"one\ntwo\"\tb"); },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, "\"one"}, {1, 2, "two\""}, {2, 2, "b"}}},
        {"the grid grows like a paste",
         none,
         [](QMimeData& m) { OfferText(m, "a\tb\tc\td"); },
         {2, 1},
         Qt::CopyAction,
         {{2, 1, "a"}, {5, 1, "d"}},
         6},
        {"a drop on the selection fills it",
         [](TExtStringGrid& g) {
             // With smart clipboard on, two values dropped on a four-cell selection continue as a
             // series: 1 and 3 go on as 5 and 7.
             g.Data().Navigation.AllowSmartClipboard = true;
             g.SetSelection(QRect(QPoint(1, 1), QPoint(1, 4)));
         },
         [](QMimeData& m) { OfferText(m, "1\r\n3"); },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, "1"}, {1, 2, "3"}, {1, 3, "5"}, {1, 4, "7"}}},
        {"a read-only cell keeps its text, the others take theirs",
         [](TExtStringGrid& g) {
             g.Data().SetCells(2, 2, QStringLiteral("kept"));
             // Only cell (2,2) is refused; because both numbers are equal, the order of the
             // handler's arguments does not matter here.
             g.Data().OnCanEditCell = [](int row, int col, bool& can) {
                 can = !(row == 2 && col == 2);
             };
         },
         [](QMimeData& m) { OfferText(m, "p\tq"); },
         {1, 2},
         Qt::CopyAction,
         {{1, 2, "p"}, {2, 2, "kept"}}},
        {"a grid that cannot be edited takes nothing",
         [](TExtStringGrid& g) {
             // With goEditing cleared the drop still reports a copy, but no cell changes.
             g.SetOptions(g.Options() & ~uint32_t(TExtStringGrid::goEditing));
         },
         [](QMimeData& m) { OfferText(m, "p"); },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, ""}}},
        {"OnOleDrop refuses",
         [](TExtStringGrid& g) {
             // A refusal in OnOleDrop still reports a copy, but it leaves the cell empty.
             g.OnOleDrop = [](int, int, const QString&, bool& allow) { allow = false; };
         },
         [](QMimeData& m) { OfferText(m, "p"); },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, ""}}},
        {"RTF through the RTF reader",
         [](TExtStringGrid& g) { g.Data().OleDropRTF = true; },
         [](QMimeData& m) {
             // With OleDropRTF on, the application/rtf data is read through the RTF reader and
             // wins over the plain text also offered.
             m.setData(QStringLiteral("application/rtf"), kRtf);
             m.setText(QStringLiteral("plain"));
         },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, "Hello world"}}},
        {"RTF not accepted: its text is",
         none,
         [](QMimeData& m) {
             // Without OleDropRTF the RTF is passed over and the plain text is laid in.
             m.setData(QStringLiteral("text/rtf"), kRtf);
             m.setText(QStringLiteral("plain"));
         },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, "plain"}}},
        {"RTF alone, not accepted",
         none,
         [](QMimeData& m) { m.setData(QStringLiteral("text/rtf"), kRtf); },
         {1, 1},
         Qt::IgnoreAction,
         {{1, 1, ""}}},
        {"one CSV file loads, its name is no text",
         none,
         [=](QMimeData& m) {
             // A single CSV URL loads the file from column 0, row 0, whatever cell it is dropped
             // on. The text naming the file is not also pasted into the cell dropped on.
             urls({csv})(m);
             m.setText(csv);
         },
         {2, 2},
         Qt::CopyAction,
         {{0, 1, "1"}, {1, 2, "4"}, {2, 2, ""}}},
        {"one workbook loads",
         none,
         urls({xlsx}),
         {1, 1},
         Qt::CopyAction,
         {{0, 0, "h1"}, {2, 1, "c"}},
         3},
        {"an unreadable workbook changes nothing",
         none,
         urls({bad}),
         {1, 1},
         Qt::CopyAction,
         {{0, 0, ""}}},
        {"two files do nothing", none, urls({csv, xlsx}), {1, 1}, Qt::CopyAction, {{0, 1, ""}}},
        {"text and a file: the text, then the file",
         [](TExtStringGrid& g) {
             // The handler appends which kind it was asked about to cell (0,4); a negative column
             // marks the file call. It refuses data ending in .csv, so the note is laid in and the
             // file is not loaded, and the text is asked about first.
             g.OnOleDrop = [&g](int col, int, const QString& data, bool& allow) {
                 ExtGridData& d = g.Data();
                 d.SetCells(0, 4, d.Cells(0, 4) + QLatin1String(col < 0 ? "file;" : "text;"));
                 allow = !data.endsWith(QLatin1String(".csv"));
             };
         },
         [=](QMimeData& m) {
             urls({csv})(m);
             m.setText(QStringLiteral("note"));
         },
         {3, 3},
         Qt::CopyAction,
         {{3, 3, "note"}, {0, 4, "text;file;"}}},
        {"a remote address is its text, never a file",
         none,
         [](QMimeData& m) { m.setUrls({QUrl(QStringLiteral("http://127.0.0.1/list.csv"))}); },
         {1, 1},
         Qt::CopyAction,
         {{1, 1, "http://127.0.0.1/list.csv"}, {0, 1, ""}}},
    };
}

} // namespace

void TestSpinAndDrop::initTestCase() {
    QVERIFY(m_files.isValid());
    QFile csv(m_files.filePath(QStringLiteral("list.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    // Three CSV lines, so a loaded grid has x,y in row 0 and 1,2 and 3,4 in rows 1 and 2.
    csv.write("x,y\r\n1,2\r\n3,4\r\n");
    csv.close();
    // book.xlsx is written by the grid's own workbook saver from a 3 by 2 grid; the workbook case
    // expects 3 columns and these texts.
    ExtGridData book;
    book.SetColCount(3);
    book.SetRowCount(2);
    book.SetRowTexts(0, {"h1", "h2", "h3"});
    book.SetRowTexts(1, {"a", "b", "c"});
    ExtGridXlsx::SaveToXLS(book, m_files.filePath(QStringLiteral("book.xlsx")), {});
    // broken.xlsx holds bytes that do not load as a workbook, so dropping it leaves the grid
    // unchanged.
    QFile bad(m_files.filePath(QStringLiteral("broken.xlsx")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("PK\x03\x04 not really a workbook");
}

// Each row carries only the case's index; the test rebuilds the list and picks the case at that
// index.
void TestSpinAndDrop::dropsGoThePasteWay_data() {
    QTest::addColumn<int>("index");
    const auto cases = DropCases(m_files.path());
    for (size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << int(i);
}

void TestSpinAndDrop::dropsGoThePasteWay() {
    QFETCH(int, index);
    const DropCase c = DropCases(m_files.path()).at(size_t(index));
    auto grid = MakeGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // The case's setup runs on the shown grid, before the MIME data is filled.
    c.prepare(*grid);
    QMimeData mime;
    c.offer(mime);
    // The drop aims at the centre of the case's cell.
    QCOMPARE(Drop(*grid, mime, grid->CellRect(c.at.x(), c.at.y()).center()), c.action);
    ExtGridData& d = grid->Data();
    QCOMPARE(d.ColCount(), c.colCount);
    for (const CellText& cell : c.cells)
        QCOMPARE(d.Cells(cell.col, cell.row), QString::fromUtf8(cell.text));
}

void TestSpinAndDrop::dragsCarryTheCopyText_data() {
    QTest::addColumn<QStringList>("cells"); // row 1 from column 1
    QTest::addColumn<bool>("quoteMultiline");
    QTest::addColumn<bool>("passwordCell"); // the pressed cell
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rtf");
    const QString rich = QStringLiteral("{\\rtf1 rich}");
    QTest::newRow("plain cells") << QStringList{"one", "two"} << false << false << "one\ttwo"
                                 << "";
    // The pressed cell is (1,1). RTF goes with the drag only when that cell holds it and is not a
    // password cell. A password cell's text is also left out of the tab-separated text, leaving
    // the field empty.
    QTest::newRow("an RTF cell: its text, and the RTF")
        << QStringList{rich, "two"} << false << false << "rich\ttwo" << rich;
    QTest::newRow("a password cell gives neither its text nor its RTF")
        << QStringList{rich, "two"} << false << true << "\ttwo"
        << "";
    QTest::newRow("RTF beside the pressed cell stays out")
        << QStringList{"one", rich} << false << false << "one\trich"
        << "";
    // With quoting on, a cell's CR LF becomes a bare LF inside quotation marks, as the copy writes
    // it.
    QTest::newRow("a multi-line cell quoted as the copy quotes it")
        << QStringList{"a\r\nb", "c"} << true << false << "\"a\nb\"\tc"
        << "";
}

void TestSpinAndDrop::dragsCarryTheCopyText() {
    QFETCH(QStringList, cells);
    QFETCH(bool, quoteMultiline);
    QFETCH(bool, passwordCell);
    QFETCH(QString, text);
    QFETCH(QString, rtf);
    auto grid = MakeGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    // OleDropSource lets a press on the edge of a selected cell start a drag; without it the same
    // press is a plain press.
    d.OleDropSource = true;
    d.Multilinecells = true;
    d.QuoteMultilineClipboard = quoteMultiline;
    // Only cell (1,1), the pressed one, is a password cell.
    if (passwordCell)
        d.OnIsPasswordCell = [](int col, int row, bool& password) {
            password = col == 1 && row == 1;
        };
    for (int i = 0; i < cells.size(); ++i)
        d.SetCells(1 + i, 1, cells[i]);
    // The selection covers row 1 from column 1 across every given cell.
    const QRect selection(QPoint(1, 1), QPoint(int(cells.size()), 1));
    grid->SetSelection(selection);
    std::unique_ptr<QMimeData> carried;
    // StartDrag is replaced, so the MIME data the grid would drag is captured here and a copy is
    // reported back.
    grid->Editing().DragDrop().StartDrag = [&](std::unique_ptr<QMimeData> data) {
        carried = std::move(data);
        return Qt::CopyAction;
    };
    const QRect r = grid->CellRect(1, 1);
    // One pixel inside the cell's left edge, where a press on a selected cell begins a drag.
    const QPoint edge(r.left() + 1, r.center().y());
    QWidget* vp = grid->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    const QPoint far = edge + QPoint(QApplication::startDragDistance() + 2, 0);
    // A move sent straight to the viewport with the left button held, two pixels past the
    // start-drag distance.
    QMouseEvent move(QEvent::MouseMove, QPointF(far), vp->mapToGlobal(QPointF(far)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, far);
    QVERIFY(carried);
    QCOMPARE(carried->text(), text);
    // The dragged text equals what SelectionToText gives for the same selection.
    QCOMPARE(carried->text(), grid->SelectionToText());
    // Every RTF MIME type carries the same RTF. When the type is absent, data() is empty, which
    // matches the rows that expect no RTF.
    for (const char* type : kRtfMimeTypes)
        QCOMPARE(QString::fromLatin1(carried->data(QLatin1String(type))), rtf);
}

void TestSpinAndDrop::dragsStartPastTheDragDistance() {
    auto grid = MakeGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(1, 1, QStringLiteral("one"));
    d.SetCells(2, 1, QStringLiteral("two"));
    grid->SetSelection(QRect(QPoint(1, 1), QPoint(2, 1)));
    GridDragDrop& dd = grid->Editing().DragDrop();
    int started = 0;
    std::unique_ptr<QMimeData> carried;
    dd.StartDrag = [&](std::unique_ptr<QMimeData> data) {
        ++started;
        carried = std::move(data);
        return Qt::CopyAction;
    };
    const QRect r = grid->CellRect(1, 1);
    const QPoint edge(r.left() + 1, r.center().y());
    QWidget* vp = grid->viewport();
    // Without OleDropSource, a press on the edge is a plain press.
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    QTest::mouseMove(vp, edge + QPoint(40, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(40, 0));
    QCOMPARE(started, 0);
    d.OleDropSource = true;
    // The selection is set again before the press that should start a drag.
    grid->SetSelection(QRect(QPoint(1, 1), QPoint(2, 1)));
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(vp, Qt::LeftButton, {}, edge);
    // A move one pixel short of the drag distance starts nothing; a move two pixels past it starts
    // exactly one drag.
    QMouseEvent small(QEvent::MouseMove, QPointF(edge + QPoint(distance - 1, 0)),
                      vp->mapToGlobal(QPointF(edge + QPoint(distance - 1, 0))), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(vp, &small);
    QCOMPARE(started, 0);
    QMouseEvent far(QEvent::MouseMove, QPointF(edge + QPoint(distance + 2, 0)),
                    vp->mapToGlobal(QPointF(edge + QPoint(distance + 2, 0))), Qt::NoButton,
                    Qt::LeftButton, {});
    QApplication::sendEvent(vp, &far);
    QCOMPARE(started, 1);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, edge + QPoint(distance + 2, 0));
    // What one grid carries another lays into its cells.
    auto other = MakeGrid();
    QVERIFY(carried);
    // A second grid takes the carried data through the same drop path as an outside program, so
    // one and two land in row 3 from column 2.
    QCOMPARE(Drop(*other, *carried, other->CellRect(2, 3).center()), Qt::CopyAction);
    QCOMPARE(other->Data().RowTexts(3).mid(2, 2), (QStringList{"one", "two"}));
}

QOR_GUI_TEST_MAIN(TestSpinAndDrop)
#include "SpinAndDropTest.moc"
