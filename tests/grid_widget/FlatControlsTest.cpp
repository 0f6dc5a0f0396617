// The flat combo box and the spin buttons' looks, and the spin, picker and button editors
// opened through a grid, driven by real mouse and key events.
#include "EsgEditBtn.h"
#include "ExtSpinEdit.h"
#include "ExtStringGrid.h"
#include "GridEditing.h"
#include "GridEditors.h"
#include "GuiTestMain.h"

#include <QApplication>
#include <QStyleOptionSpinBox>
#include <QtTest>
#include <functional>
#include <memory>

using SpinSetUp = std::function<void(TExtSpinEdit&)>;
// Registering TEditorType and SpinSetUp as metatypes lets them serve as QTest data columns, since
// addColumn and QFETCH only take registered types.
Q_DECLARE_METATYPE(TEditorType)
Q_DECLARE_METATYPE(SpinSetUp)

namespace {

// Each colour differs from the others, so a probed pixel shows which face painted it: kBase is set
// as the text face, kButtonFace as the button face, kParent as the parent window colour, and
// kGlyph fills the glyph image.
const QColor kBase(255, 255, 255);
const QColor kButtonFace(200, 200, 255);
const QColor kParent(255, 220, 220);
const QColor kGlyph(0, 0, 255);

// Renders the widget and reads one pixel, so the point must be in the widget's own coordinates; a
// child's point has to be mapped into this widget first.
QColor PixelOf(QWidget& widget, const QPoint& at) {
    return widget.grab().toImage().pixelColor(at);
}

// A date one step on in the first section of the date format, where a caret at the start
// of the text steps.
QDate StepFirstSection(const QDate& date) {
    // Scans the format for the first of d, M or y and steps that unit by one, skipping separators
    // and any other letters. For example, a format starting with dd turns 2020-01-15 into
    // 2020-01-16, while one starting with MM gives 2020-02-15.
    for (const QChar c : TExtSpinEdit::DateFormat()) {
        if (c == u'd')
            return date.addDays(1);
        if (c == u'M')
            return date.addMonths(1);
        if (c == u'y')
            return date.addYears(1);
    }
    // A format without d, M or y leaves the date as it is.
    return date;
}

// The expected cell text comes from writing the date through SetDates into a throwaway ExtGridData
// and reading cell (1, 1) back, so it follows whatever date form the grid stores rather than a
// form fixed in the test.
QString GridDateText(const QDate& date) {
    ExtGridData data;
    data.SetDates(1, 1, QDateTime(date, QTime(0, 0)));
    return data.Cells(1, 1);
}

// Builds a shown, focused 4 by 4 grid with goEditing on, in which every cell asks for the given
// editor type. Column 2, where the tests edit, is 140 wide. The unique_ptr destroys the grid at
// the end of each test row.
std::unique_ptr<TExtStringGrid> MakeGrid(TEditorType type) {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->Data().SetColCount(4);
    grid->Data().SetRowCount(4);
    grid->SetOptions(grid->Options() | TExtStringGrid::goEditing);
    grid->Data().SetColWidths(2, 140);
    grid->Data().OnGetEditorType = [type](int, int, TEditorType& t) { t = type; };
    grid->resize(400, 200);
    grid->show();
    grid->activateWindow();
    grid->setFocus();
    return grid;
}

} // namespace

class TestFlatControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void flatComboDrawsItsOwnButton_data();
    void flatComboDrawsItsOwnButton();
    void spinButtonsFollowFlatTransparentAndGlyphs_data();
    void spinButtonsFollowFlatTransparentAndGlyphs();
    void editorsThroughTheGridWriteTheirChangedValue_data();
    void editorsThroughTheGridWriteTheirChangedValue();
    void buttonEditorShowsTheClickAnswerAndStoresNothing();
};

// Each row probes one pixel counted from the combo's right edge. With the combo 160 wide, the
// offset (30, 5) reads x = 130: a 14-wide button stays clear of that pixel and leaves the text
// face, while a 32-wide button covers it.
void TestFlatControls::flatComboDrawsItsOwnButton_data() {
    QTest::addColumn<bool>("flat");
    QTest::addColumn<int>("buttonWidth");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("fromRight"); // probe, counted from the right edge
    QTest::addColumn<QColor>("expected");  // invalid: anything but the flat faces
    QTest::newRow("narrow button leaves the text face")
        << true << 14 << true << QPoint(30, 5) << kBase;
    QTest::newRow("wide button covers the probe")
        << true << 32 << true << QPoint(30, 5) << kButtonFace;
    // The disabled row probes 100 pixels in from the right, well inside the text area, and expects
    // the parent's window colour there rather than kBase.
    QTest::newRow("disabled takes the parent's colour")
        << true << 32 << false << QPoint(100, 5) << kParent;
    // An invalid expected colour only asks that the pixel be neither of the flat faces: with flat
    // off, the style's own look is not pinned to any colour.
    QTest::newRow("not flat: the style draws it")
        << false << 32 << true << QPoint(30, 5) << QColor();
}

void TestFlatControls::flatComboDrawsItsOwnButton() {
    QFETCH(bool, flat);
    QFETCH(int, buttonWidth);
    QFETCH(bool, enabled);
    QFETCH(QPoint, fromRight);
    QFETCH(QColor, expected);

    // The parent's Window colour is kParent, so a disabled flat combo that paints with its
    // parent's colour can be told apart from both the base face and the button face.
    QWidget parent;
    QPalette parentPalette = parent.palette();
    parentPalette.setColor(QPalette::Window, kParent);
    parent.setPalette(parentPalette);
    // The combo is parented, so it is deleted with the stack-allocated parent when the test
    // returns.
    auto* combo = new TExtComboBox(&parent);
    QPalette palette = combo->palette();
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Button, kButtonFace);
    combo->setPalette(palette);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    combo->SetFlat(flat);
    combo->SetButtonWidth(buttonWidth);
    combo->setEnabled(enabled);
    combo->setGeometry(10, 10, 160, 24);
    parent.resize(200, 60);
    parent.show();
    // Waiting for exposure ensures grab reads a painted widget rather than an unshown one.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // Converts the right-edge offset into widget coordinates; for example, width 160 with
    // fromRight.x() 30 gives x = 130, at y = 5.
    const QColor seen = PixelOf(*combo, QPoint(combo->width() - fromRight.x(), fromRight.y()));
    // An invalid QColor marks the not-flat row, which has no single expected colour.
    if (expected.isValid())
        QCOMPARE(seen, expected);
    else
        QVERIFY(seen != kButtonFace && seen != kParent);
}

void TestFlatControls::spinButtonsFollowFlatTransparentAndGlyphs_data() {
    QTest::addColumn<SpinSetUp>("setUp");
    QTest::addColumn<bool>("faceShowsBase"); // the button's corner shows the edit behind it
    QTest::addColumn<bool>("glyphShows");    // the up button's middle is the glyph's colour
    using Set = SpinSetUp;
    // A solid 7 by 5 image in kGlyph: if the glyph is drawn over the up button's centre, that
    // pixel reads exactly kGlyph.
    QImage glyph(7, 5, QImage::Format_ARGB32);
    glyph.fill(kGlyph);
    // faceShowsBase expects the edit's base colour to show through at the button's corner, as the
    // flat and transparent rows do; glyphShows expects the glyph colour at the button's centre.
    QTest::newRow("plain") << Set([](TExtSpinEdit&) {}) << false << false;
    QTest::newRow("flat") << Set([](TExtSpinEdit& s) { s.SetSpinFlat(true); }) << true << false;
    QTest::newRow("transparent") << Set([](TExtSpinEdit& s) { s.SetSpinTransparent(true); }) << true
                                 << false;
    QTest::newRow("glyph") << Set([glyph](TExtSpinEdit& s) { s.Button()->SetUpGlyph(glyph); })
                           << false << true;
    QTest::newRow("transparent glyph") << Set([glyph](TExtSpinEdit& s) {
        s.SetSpinTransparent(true);
        s.Button()->SetUpGlyph(glyph);
    }) << true << true;
    // Setting a null QImage after a glyph is expected to bring back the plain look, so neither
    // probe matches.
    QTest::newRow("glyph gone again") << Set([glyph](TExtSpinEdit& s) {
        s.Button()->SetUpGlyph(glyph);
        s.Button()->SetUpGlyph(QImage());
    }) << false << false;
    // With spHorizontal set after the glyph, the centre is expected not to be the glyph colour.
    QTest::newRow("horizontal pair shows arrows") << Set([glyph](TExtSpinEdit& s) {
        s.Button()->SetUpGlyph(glyph);
        s.SetDirection(spHorizontal);
    }) << false << false;
}

void TestFlatControls::spinButtonsFollowFlatTransparentAndGlyphs() {
    QFETCH(SpinSetUp, setUp);
    QFETCH(bool, faceShowsBase);
    QFETCH(bool, glyphShows);

    // The yellow base differs from every colour above, so a corner matching it can only come from
    // the edit's base showing through.
    const QColor base(255, 255, 0);
    TEsgSpinEdit spin;
    QPalette palette = spin.palette();
    palette.setColor(QPalette::Base, base);
    spin.setPalette(palette);
    spin.resize(120, 40);
    // The set-up runs before show, so the first paint already has the flat, transparent or glyph
    // settings.
    setUp(spin);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    TExtTimerSpeedButton* up = spin.Button()->UpButton();
    // PixelOf grabs the whole spin edit, so the button-local point (2, 2), just inside its corner,
    // is mapped into the spin's coordinates.
    const QColor corner = PixelOf(spin, up->mapTo(&spin, QPoint(2, 2)));
    QCOMPARE(corner == base, faceShowsBase);
    // The centre is mapped the same way, to land under a glyph drawn in the middle of the up
    // button.
    const QColor middle = PixelOf(spin, up->mapTo(&spin, up->rect().center()));
    QCOMPARE(middle == kGlyph, glyphShows);
}

void TestFlatControls::editorsThroughTheGridWriteTheirChangedValue_data() {
    QTest::addColumn<TEditorType>("type");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    // Date cells hold the grid's own date form; the spin writes its text as it shows it, the
    // picker writes a date in the grid's form.
    const QDate day(2020, 1, 15);
    // The expected date comes from the format itself, so the rows hold whichever section a caret
    // at the start of the text steps.
    const QDate next = StepFirstSection(day);
    // With IncrementFloat set to 0.5 below, one up click turns 1.5 into 2.0, which the cell
    // receives as "2".
    QTest::newRow("float spin") << etFloatSpin << "1.5"
                                << "2";
    // The date spin writes its displayed text, in TExtSpinEdit::DateFormat, while the picker row
    // expects the grid's own date form.
    QTest::newRow("date spin") << etDateSpin << GridDateText(day)
                               << next.toString(TExtSpinEdit::DateFormat());
    QTest::newRow("date picker") << etDateUpDown << GridDateText(day) << GridDateText(next);
}

// Each editor's up arrow is clicked with the mouse, then Enter writes the value.
void TestFlatControls::editorsThroughTheGridWriteTheirChangedValue() {
    QFETCH(TEditorType, type);
    QFETCH(QString, cell);
    QFETCH(QString, expected);

    auto grid = MakeGrid(type);
    // The grid must be the active window before key events can reach it.
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(2, 1, cell);
    QVERIFY(grid->SelectCell(2, 1));
    GridEditing& e = grid->Editing();
    // Sets the float step to 0.5 before the editor opens, which the float spin row relies on for
    // its 1.5 to 2 step.
    e.SpinEditor().IncrementFloat = 0.5;
    QTest::keyClick(grid.get(), Qt::Key_F2);
    // F2 has to open an editor for the click below to have a target.
    QVERIFY(e.EditActive());
    QWidget* editor = e.ActiveEditor();
    // The picker has no button widget to click, so the up arrow's rectangle is asked of the style
    // with a spin box option built from the picker.
    if (type == etDateUpDown) {
        auto* picker = qobject_cast<QDateTimeEdit*>(editor);
        QVERIFY(picker);
        // Selecting section 0 makes the up arrow step the first section, matching
        // StepFirstSection.
        picker->setCurrentSectionIndex(0);
        QStyleOptionSpinBox option;
        option.initFrom(picker);
        option.subControls = QStyle::SC_SpinBoxUp;
        // Both steps are enabled in the option so that the style lays out the up arrow as an
        // active sub-control.
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect upArrow = picker->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                              QStyle::SC_SpinBoxUp, picker);
        QTest::mouseClick(picker, Qt::LeftButton, {}, upArrow.center());
    } else {
        TGridSpin& spin = e.SpinEditor();
        // Moves the caret to the start, so that on date text the spin steps the first section.
        spin.setCursorPosition(0);
        TExtTimerSpeedButton* up = spin.Button()->UpButton();
        QTest::mouseClick(up, Qt::LeftButton, {}, up->rect().center());
    }
    // The click alone must leave the cell as it was; the value is written only when the editor
    // closes.
    QCOMPARE(d.Cells(2, 1), cell); // nothing is written before the editor closes
    // Return goes to the widget that holds the focus, which is the open editor, so that the editor
    // handles Enter itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!e.EditActive());
    QCOMPARE(d.Cells(2, 1), expected);
}

// A button editor shows the cell text, passes it to OnEllipsClick when clicked, and shows the
// handler's changed value. Leaving it with an arrow key writes nothing back to the cell.
void TestFlatControls::buttonEditorShowsTheClickAnswerAndStoresNothing() {
    auto grid = MakeGrid(etButton);
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    ExtGridData& d = grid->Data();
    d.SetCells(2, 1, QStringLiteral("go"));
    QVERIFY(grid->SelectCell(2, 1));
    // (-1, -1) can't be a cell, so a handler that never runs fails the comparison below.
    QPoint asked(-1, -1);
    GridEditing& e = grid->Editing();
    // Records the column and row the handler is given, and upper-cases the value in place, which
    // the button is expected to show.
    e.OnEllipsClick = [&](int col, int row, QString& value) {
        asked = QPoint(col, row);
        value = value.toUpper();
    };
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QVERIFY(e.EditActive());
    auto* button = qobject_cast<QPushButton*>(e.ActiveEditor());
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("go"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QCOMPARE(asked, QPoint(2, 1));
    QCOMPARE(button->text(), QStringLiteral("GO"));
    // The arrows hand the key to the grid; the cell keeps its text.
    QTest::keyClick(button, Qt::Key_Down);
    // Down both closes the editor and moves the grid one row down in the same column.
    QVERIFY(!e.EditActive());
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
    QCOMPARE(d.Cells(2, 1), QStringLiteral("go"));
}

// The test class is declared in this .cpp, so the generated moc file is included after it to
// supply its meta-object code.
QOR_GUI_TEST_MAIN(TestFlatControls)
#include "FlatControlsTest.moc"
