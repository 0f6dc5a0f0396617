// The clipboard between two grids and with text from outside, smart filling, and drops from
// other programs, driven through the grid's own operations.
#include "ExtStringGrid.h"
#include "GridClipboardText.h"
#include "GridEditing.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// NotedGrid records each PasteNotify call, so tests can check where a paste landed, which origin
// it reported and whether it came from this grid's own copy.
class NotedGrid : public TExtStringGrid {
public:
    void PasteNotify(QPoint origin, const QRect& pasted, bool fromCopy) override {
        notes.push_back({origin, pasted, fromCopy});
    }
    struct Note {
        QPoint origin;
        QRect pasted;
        bool fromCopy;
    };
    std::vector<Note> notes;
};

// Both grids start editable at 5 by 5. They are resized so their cells have screen area, which the
// drop test needs to map a cell centre to a global point.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        for (TExtStringGrid* g :
             {static_cast<TExtStringGrid*>(&a), static_cast<TExtStringGrid*>(&b)}) {
            g->SetOptions(g->Options() | TExtStringGrid::goEditing);
            g->Data().SetColCount(5);
            g->Data().SetRowCount(5);
            g->resize(500, 300);
        }
    }
    // These helpers use the process-wide clipboard, which both grids share. Tests therefore set
    // it, or copy into it, before each paste they check.
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
    static void setClipboardText(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
    }
    // Both from and to are included: rows 1 to 5 give five texts.
    static QStringList column(ExtGridData& d, int col, int from, int to) {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << d.Cells(col, r);
        return out;
    }

    NotedGrid a;
    NotedGrid b;
};

TEST_F(Clipboard, CopyPasteBetweenGridsGrowsAndNotifies) {
    ExtGridData& d = a.Data();
    d.SetRowTexts(1, {"", "a", "b"});
    d.SetRowTexts(2, {"", "c", "d"});
    a.SetSelection(QRect(QPoint(1, 1), QPoint(2, 2)));
    // A copied block puts a TAB between the cells of a row and CR LF between rows, with no line
    // end after the last row.
    a.CopySelectionToClipboard();
    EXPECT_EQ(clipboardText(), QStringLiteral("a\tb\r\nc\td"));

    // A 2 by 2 paste at (4, 4) needs columns and rows 4 and 5. The 5 by 5 grid is expected to grow
    // to 6 by 6 for it.
    b.SetSelection(QRect(QPoint(4, 4), QPoint(4, 4)));
    ASSERT_GT(b.PasteSelectionFromClipboard().written, 0);
    EXPECT_EQ(b.Data().ColCount(), 6);
    EXPECT_EQ(b.Data().RowCount(), 6);
    EXPECT_EQ(b.Data().Cells(4, 4), QStringLiteral("a"));
    EXPECT_EQ(b.Data().Cells(5, 5), QStringLiteral("d"));
    ASSERT_EQ(b.notes.size(), 1u);
    EXPECT_EQ(b.notes[0].pasted, QRect(QPoint(4, 4), QPoint(5, 5)));
    EXPECT_EQ(b.notes[0].origin, QPoint(-1, -1)); // b itself never copied
    EXPECT_FALSE(b.notes[0].fromCopy);

    // Grid a copied the block at (1, 1), so pasting into a reports that origin with fromCopy true.
    // Grid b got (-1, -1) and false for the same clipboard.
    a.SetSelection(QRect(QPoint(3, 3), QPoint(3, 3)));
    ASSERT_GT(a.PasteSelectionFromClipboard().written, 0);
    ASSERT_EQ(a.notes.size(), 1u);
    EXPECT_EQ(a.notes[0].origin, QPoint(1, 1));
    EXPECT_TRUE(a.notes[0].fromCopy);
}

TEST_F(Clipboard, TextFromOutsideIsSplitAsSpreadsheetsWriteIt) {
    struct Case {
        QString text;
        bool unquote; // QuoteMultilineClipboard
        QList<QStringList> rows;
    };
    const std::vector<Case> cases = {
        {"a\tb\r\nc\td", false, {{"a", "b"}, {"c", "d"}}},
        {"a\rb\nc", false, {{"a"}, {"b"}, {"c"}}},
        {"x\r\n", false, {{"x"}, {""}}}, // a trailing line end: one more, empty, cell
        {"a\t\tc", false, {{"a", "", "c"}}},
        {"\"two\nlines\"\t\"say \"\"hi\"\"\"", true, {{"two\r\nlines", "say \"hi\""}}},
        {"\"open quote\tb", true, {{"\"open quote", "b"}}},
        {"\"tab\tinside\"\tnext", true, {{"tab\tinside", "next"}}},
        // Without QuoteMultilineClipboard every mark is text.
        {"\"quoted\"\tsay \"\"hi\"\"", false, {{"\"quoted\"", "say \"\"hi\"\""}}},
        {"\"two\nlines\"", false, {{"\"two"}, {"lines\""}}},
    };
    // SplitPastedText is checked on its own, with the flag standing for QuoteMultilineClipboard.
    // With quoting on, a field in quotes keeps its TABs and line breaks, turns a bare "\n" into
    // "\r\n" and collapses doubled marks, while a quote that never closes stays as text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(GridClipboardText::SplitPastedText(c.text, c.unquote), c.rows);
    }
}

// The grid's own copy and paste give back the cells they took, whatever marks, TABs or line
// breaks the cells hold. Each text sits in a 2 by 2 block beside plain cells, so that a field
// read past its end shows in its neighbours.
TEST_F(Clipboard, CopyThenPasteGivesTheSameCells) {
    struct Case {
        QString text;
        bool needsQuoting; // holds a TAB or a line break: only QuoteMultilineClipboard keeps it
    };
    const std::vector<Case> cases = {
        {"\"quoted\"", false},
        {"say \"\"hi\"\"", false},
        {"\"", false},
        {"\"\"", false},
        {"a\"b", false},
        {"\"open", false},
        {"close\"", false},
        {"\"a\"\"\"", false},
        {"", false},
        {"two\r\nlines", true},
        {"\"quoted\r\nlines\"", true},
        {"ends\r\n", true},
        {"\r\n", true},
        {"tab\there", true},
        {"\"\t\"", true},
        {"\"x\"\t\"y\"", true},
    };
    ExtGridData& from = a.Data();
    ExtGridData& to = b.Data();
    // Texts holding a TAB or a line break are skipped when quoting is off. Without quoting, the
    // split would break those texts into extra fields.
    for (const bool quote : {false, true}) {
        for (const Case& c : cases) {
            if (c.needsQuoting && !quote)
                continue;
            SCOPED_TRACE(testing::Message()
                         << "QuoteMultilineClipboard " << quote << ": " << c.text.toStdString());
            from.QuoteMultilineClipboard = quote;
            to.QuoteMultilineClipboard = quote;
            from.Multilinecells = true;
            // The block is text, "right", "below", text, row by row. The cells at (2, 4) and (4,
            // 2) are checked to be empty afterwards, so a field that ran past its end would show
            // up there.
            const QStringList block = {c.text, "right", "below", c.text};
            from.SetRowTexts(1, {"", block[0], block[1]});
            from.SetRowTexts(2, {"", block[2], block[3]});
            a.SetSelection(QRect(QPoint(1, 1), QPoint(2, 2)));
            a.CopySelectionToClipboard();
            // The target is cleared before each case so that text from the previous case cannot
            // pass for a correct paste.
            to.ClearNonFixedCells();
            b.SetSelection(QRect(QPoint(2, 2), QPoint(2, 2)));
            const TExtStringGrid::PasteOutcome outcome = b.PasteSelectionFromClipboard();
            EXPECT_EQ(outcome.fields, 4);
            EXPECT_EQ(outcome.written, 4);
            EXPECT_EQ(QStringList({to.Cells(2, 2), to.Cells(3, 2), to.Cells(2, 3), to.Cells(3, 3)}),
                      block);
            EXPECT_EQ(to.Cells(2, 4), QString());
            EXPECT_EQ(to.Cells(4, 2), QString());
        }
    }
}

TEST_F(Clipboard, HiddenAndPasswordCellsAreNeverReadNorWritten) {
    ExtGridData& d = a.Data();
    d.SetRowTexts(1, {"", "one", "hidden", "two", "secret"});
    // Hiding real column 2 makes displayed columns 1 to 3 map to real columns 1, 3 and 4. Column 4
    // is a password cell and is copied as empty, which gives "one\ttwo\t".
    d.HideColumn(2);
    d.OnIsPasswordCell = [](int col, int, bool& isPassword) { isPassword = col == 4; };
    a.SetSelection(QRect(QPoint(1, 1), QPoint(3, 1))); // displayed 1..3: real 1, 3, 4
    a.CopySelectionToClipboard();
    EXPECT_EQ(clipboardText(), QStringLiteral("one\ttwo\t"));

    a.SetSelection(QRect(QPoint(1, 2), QPoint(1, 2)));
    // Pasted at displayed column 1, "x" goes to real column 1 and "y" skips the hidden column to
    // land in real column 3.
    setClipboardText(QStringLiteral("x\ty"));
    ASSERT_GT(a.PasteSelectionFromClipboard().written, 0);
    EXPECT_EQ(d.Cells(1, 2), QStringLiteral("x"));
    EXPECT_EQ(d.Cells(2, 2), QString()); // the hidden cell
    EXPECT_EQ(d.Cells(3, 2), QStringLiteral("y"));

    a.SetSelection(QRect(QPoint(1, 1), QPoint(2, 1)));
    // Cutting displayed columns 1 and 2 clears real columns 1 and 3 and leaves the hidden cell as
    // it was.
    a.CutSelectionToClipboard();
    EXPECT_EQ(d.Cells(1, 1), QString());
    EXPECT_EQ(d.Cells(2, 1), QStringLiteral("hidden"));
    EXPECT_EQ(d.Cells(3, 1), QString());
}

// Each field goes into its cell when the cell takes it; the others keep their text and the
// paste still counts them.
TEST_F(Clipboard, PasteWritesEachCellThatTakesItsField) {
    ExtGridData& d = a.Data();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QPoint at;         // where the paste lands
        QStringList block; // the 2 by 2 cells from there, row by row
        int written;
        bool rtf = false; // the clipboard holds RTF, which goes whole into one cell
    };
    // OnCanEditCell takes the row first and the column second. Here only cell (3, 3) refuses, so
    // "longer" is left out and 3 of the 4 fields are written.
    const auto readOnly33 = [&] {
        d.OnCanEditCell = [](int row, int col, bool& can) { can = !(row == 3 && col == 3); };
    };
    // With MaxEditLength 3, "longer" (6 characters) is refused. A paste at row 0 writes only the
    // row 1 fields, "ef" and "longer". The RTF case brings one field that is longer than 3, so
    // nothing is written.
    const std::vector<Case> cases = {
        {"one read-only cell", readOnly33, {2, 2}, {"ab", "cd", "ef", "before"}, 3},
        {"a text longer than MaxEditLength",
         [&] { d.MaxEditLength = 3; },
         {2, 2},
         {"ab", "cd", "ef", "before"},
         3},
        {"fixed row", [] {}, {2, 0}, {"", "", "ef", "longer"}, 2},
        {"grid not editable",
         [&] { a.SetOptions(a.Options() & ~TExtStringGrid::goEditing); },
         {2, 2},
         {"before", "", "", "before"},
         0},
        {"RTF longer than MaxEditLength",
         [&] { d.MaxEditLength = 3; },
         {2, 2},
         {"before", "", "", "before"},
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the shared settings its arrange step may have changed, because the
        // cases run in turn on the same grid a.
        d.ClearNonFixedCells();
        d.SetCells(2, 2, "before");
        d.SetCells(3, 3, "before");
        d.OnCanEditCell = nullptr;
        d.MaxEditLength = 0;
        d.Navigation.AllowRTFClipboard = c.rtf;
        a.SetOptions(a.Options() | TExtStringGrid::goEditing);
        c.arrange();
        a.SetSelection(QRect(c.at, c.at));
        if (c.rtf) {
            // setMimeData gives the QMimeData object to the clipboard, so the test does not delete
            // it.
            auto* mime = new QMimeData;
            mime->setText(QStringLiteral("bold text"));
            mime->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi bold {\\b text}}");
            QGuiApplication::clipboard()->setMimeData(mime);
        } else {
            setClipboardText(QStringLiteral("ab\tcd\r\nef\tlonger"));
        }
        const TExtStringGrid::PasteOutcome outcome = a.PasteSelectionFromClipboard();
        EXPECT_EQ(outcome.fields, c.rtf ? 1 : 4);
        EXPECT_EQ(outcome.written, c.written);
        const QPoint p = c.at;
        EXPECT_EQ(QStringList({d.Cells(p.x(), p.y()), d.Cells(p.x() + 1, p.y()),
                               d.Cells(p.x(), p.y() + 1), d.Cells(p.x() + 1, p.y() + 1)}),
                  c.block);
    }

    // The grid grows for a paste past its edge only when something goes in.
    d.MaxEditLength = 0;
    d.Navigation.AllowRTFClipboard = false;
    setClipboardText(QStringLiteral("ab\tcd\r\nef\tgh"));
    a.SetSelection(QRect(QPoint(4, 4), QPoint(4, 4)));
    d.OnCanEditCell = [](int, int, bool& can) { can = false; };
    // Every cell refuses, so nothing is written and the grid stays 5 by 5 although the paste
    // reaches past its edge.
    EXPECT_EQ(a.PasteSelectionFromClipboard().written, 0);
    EXPECT_EQ(QSize(d.ColCount(), d.RowCount()), QSize(5, 5));
    EXPECT_EQ(a.PasteText(4, 4, QStringLiteral("ab\tcd")), 2); // fields counted, written or not
    // With only (5, 5) refusing, "ab", "cd" and "ef" go in (3 written). The grid grows to 6 by 6,
    // and the refused cell stays empty.
    d.OnCanEditCell = [](int row, int col, bool& can) { can = !(row == 5 && col == 5); };
    EXPECT_EQ(a.PasteSelectionFromClipboard().written, 3);
    EXPECT_EQ(QSize(d.ColCount(), d.RowCount()), QSize(6, 6));
    EXPECT_EQ(d.Cells(4, 5), QStringLiteral("ef"));
    EXPECT_EQ(d.Cells(5, 5), QString());
}

TEST_F(Clipboard, SmartFillMakesSeriesAndCopies) {
    ExtGridData& d = a.Data();
    // With smart clipboard on, two seeds pasted over a five-row selection fill the other three
    // cells as a series. For example, 1 and 3 give a step of 2, so the next cells are 5, 7, 9.
    d.Navigation.AllowSmartClipboard = true;
    d.SetRowCount(8);
    struct Case {
        QString pasted;
        QStringList expected; // the column from row 1
    };
    const std::vector<Case> cases = {
        {"1\r\n3", {"1", "3", "5", "7", "9"}},
        {"0.5\r\n1", {"0.5", "1", "1.5", "2", "2.5"}},
        // Months and days both differ: the step is the whole difference, 28 days.
        {"31/01/2026\r\n28/02/2026",
         {"31/01/2026", "28/02/2026", "28/03/2026", "25/04/2026", "23/05/2026"}},
        {"15/01/2026\r\n15/02/2026",
         {"15/01/2026", "15/02/2026", "15/03/2026", "15/04/2026", "15/05/2026"}},
        {"01/12/2025\r\n01/01/2026",
         {"01/12/2025", "01/01/2026", "01/02/2026", "01/03/2026", "01/04/2026"}},
        {"10:00\r\n10:30", {"10:00", "10:30", "11:00", "11:30", "12:00"}},
        {"1/2\r\nx/y", {"1/2", "x/y", "", "", ""}}, // seeds that are no dates fill nothing
        {"a\r\nb", {"a", "b", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        d.ClearNonFixedCells();
        setClipboardText(c.pasted);
        a.SetSelection(QRect(QPoint(1, 1), QPoint(1, 5)));
        ASSERT_GT(a.PasteSelectionFromClipboard().written, 0);
        EXPECT_EQ(column(d, 1, 1, 5), c.expected);
    }
    d.ClearNonFixedCells();
    // A single value pasted over a 2 by 3 selection is copied into all six cells.
    setClipboardText(QStringLiteral("same"));
    a.SetSelection(QRect(QPoint(1, 1), QPoint(2, 3)));
    ASSERT_GT(a.PasteSelectionFromClipboard().written, 0);
    for (int col = 1; col <= 2; ++col)
        EXPECT_EQ(column(d, col, 1, 3), QStringList({"same", "same", "same"}));
}

TEST_F(Clipboard, RtfTravelsWholeOnlyForRtfCells) {
    ExtGridData& d = a.Data();
    // For a cell holding RTF, the copy is expected to carry the RTF bytes and a plain-text form
    // ("bold text"), and pasting it back puts the whole RTF into one cell.
    d.Navigation.AllowRTFClipboard = true;
    const QString rtf = QStringLiteral("{\\rtf1\\ansi bold {\\b text}}");
    d.SetCells(1, 1, rtf);
    d.SetCells(1, 2, "plain");
    a.SetSelection(QRect(QPoint(1, 1), QPoint(1, 1)));
    a.CopySelectionToClipboard();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->data(QStringLiteral("text/rtf")), rtf.toLatin1());
    EXPECT_EQ(mime->text(), QStringLiteral("bold text"));
    a.SetSelection(QRect(QPoint(3, 3), QPoint(3, 3)));
    ASSERT_GT(a.PasteSelectionFromClipboard().written, 0);
    EXPECT_EQ(d.Cells(3, 3), rtf);

    // The plain cell is copied without any RTF format.
    a.SetSelection(QRect(QPoint(1, 2), QPoint(1, 2)));
    a.CopySelectionToClipboard();
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
}

TEST_F(Clipboard, DropsPasteTextAndLoadOneFile) {
    // The grid is shown so its viewport mapping gives a real global point for the centre of cell
    // (2, 2).
    a.show();
    ExtGridData& d = a.Data();
    const QPoint cell22 = a.viewport()->mapToGlobal(a.CellRect(2, 2).center());
    // The dropped text splits like a paste: "p" and "q" fill (2, 2) and (3, 2).
    a.DropText(cell22, QStringLiteral("p\tq"));
    EXPECT_EQ(d.Cells(2, 2), QStringLiteral("p"));
    EXPECT_EQ(d.Cells(3, 2), QStringLiteral("q"));

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x,y\r\n1,2\r\n");
    file.close();
    std::vector<QString> asked;
    bool allow = false;
    // A file drop asks the handler with column and row -1, since the file is not aimed at one
    // cell. When the handler refuses, (0, 0) stays empty.
    a.OnOleDrop = [&](int col, int row, const QString& data, bool& ok) {
        EXPECT_EQ(col, -1);
        EXPECT_EQ(row, -1);
        asked.push_back(data);
        ok = allow;
    };
    a.DropFiles(cell22, {csv});
    EXPECT_EQ(d.Cells(0, 0), QString()); // refused by the handler
    allow = true;
    // A drop of two files loads nothing and does not call the handler, so asked keeps its single
    // entry.
    a.DropFiles(cell22, {csv, csv});
    EXPECT_EQ(asked.size(), 1u); // two files: nothing, not even the question
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(csv)});
    // With the handler now allowing it, the one-file URL drop loads the CSV from (0, 0): "x" there
    // and "2" at (1, 1).
    a.DropMimeData(cell22, *mime);
    delete mime;
    EXPECT_EQ(d.Cells(0, 0), QStringLiteral("x"));
    EXPECT_EQ(d.Cells(1, 1), QStringLiteral("2"));
}

} // namespace

// The clipboard keys: each asks its event and acts only when allowed, and only in a grid whose
// navigation allows the shortcuts.
TEST_F(Clipboard, KeysCopyCutAndPasteWhenAllowed) {
    ExtGridData& d = a.Data();
    d.SetRowTexts(1, {"", "a", "b"});
    a.SetSelection(QRect(QPoint(1, 1), QPoint(2, 1)));
    a.show();
    setClipboardText(QStringLiteral("before"));
    // Ctrl+C does nothing until the grid's navigation allows clipboard shortcuts.
    QTest::keyClick(&a, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("before")); // shortcuts not allowed
    d.Navigation.AllowClipboardShortCuts = true;
    bool allowCopy = false;
    // Each copy key first asks OnClipboardCopy, and a false answer leaves the clipboard as it was.
    a.Editing().OnClipboardCopy = [&](bool& allow) { allow = allowCopy; };
    QTest::keyClick(&a, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("before"));
    allowCopy = true;
    // Ctrl+Insert copies like Ctrl+C once the handler allows it. Ctrl+X then empties both copied
    // cells.
    QTest::keyClick(&a, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("a\tb"));
    QTest::keyClick(&a, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(d.Cells(1, 1), QString());
    EXPECT_EQ(d.Cells(2, 1), QString());
    std::vector<std::pair<int, int>> incomplete;
    a.Editing().OnPasteIncomplete = [&](int written, int fields) {
        incomplete.emplace_back(written, fields);
    };
    a.SetSelection(QRect(QPoint(1, 3), QPoint(1, 3)));
    // Shift+Insert pastes the two fields. Since both are written, OnPasteIncomplete is not called.
    QTest::keyClick(&a, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(d.Cells(1, 3), QStringLiteral("a"));
    EXPECT_EQ(d.Cells(2, 3), QStringLiteral("b"));
    EXPECT_TRUE(incomplete.empty());
    // A paste over a read-only cell writes the others and says that one field stayed out.
    d.OnCanEditCell = [](int row, int col, bool& can) { can = !(row == 4 && col == 2); };
    a.SetSelection(QRect(QPoint(1, 4), QPoint(1, 4)));
    QTest::keyClick(&a, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.Cells(1, 4), QStringLiteral("a"));
    EXPECT_EQ(d.Cells(2, 4), QString());
    EXPECT_EQ(incomplete, (std::vector<std::pair<int, int>>{{1, 2}}));
}
