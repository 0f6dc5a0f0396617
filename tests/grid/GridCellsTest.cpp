// The cell store, counts, hidden columns, cell graphics, typed access and clearing.
#include "ExtUtil.h"
#include "GridTestUtil.h"

#include <gtest/gtest.h>

namespace {

// A 12-column grid like the account grid, with text in every cell "c<col>r<row>".
void FillTwelve(ExtGridData& g, int rows = 3) {
    g.SetColCount(12);
    g.SetRowCount(rows);
    for (int c = 0; c < 12; ++c) {
        // Widths of 100 + c give each column a width of its own, so a width read through a
        // displayed index shows which real column it maps to. For example, real column 11 has
        // width 111.
        g.SetColWidths(c, 100 + c);
        for (int r = 0; r < rows; ++r)
            g.SetCells(c, r, QStringLiteral("c%1r%2").arg(c).arg(r));
    }
}

TEST(GridCells, DefaultsOfTheBaseGrid) {
    ExtGridData g;
    // A fresh grid starts at 5 by 5 with one fixed row and one fixed column. Other tests rely on
    // this: row 4 is the last row and column 0 is fixed.
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.DefaultColWidth(), 64);
    EXPECT_EQ(g.DefaultRowHeight(), 21);
    // These are the texts that data check boxes compare against and write when toggled.
    EXPECT_EQ(g.CheckTrue(), "Y");
    EXPECT_EQ(g.CheckFalse(), "N");
    // This default format is why SetFloats(2.5) writes "2.50" in FloatAndDateCells.
    EXPECT_EQ(g.FloatFormat(), "%.2f");
    EXPECT_TRUE(g.SortFull);
    EXPECT_TRUE(g.SortAutoFormat);
    EXPECT_EQ(g.Delimiter, QChar(0));
    EXPECT_TRUE(g.IncludeFixedCells);
    EXPECT_EQ(g.Bands.PrimaryColor, clSystemColor + 24);
    EXPECT_EQ(g.ScrollColor, 0x1FFFFFFFu);
    EXPECT_EQ(g.PrintSettings.DateFormat, "dd/mm/yyyy");
    EXPECT_EQ(g.HTMLSettings.Width, 100);
    EXPECT_TRUE(g.Navigation.CopyHTMLTagsToClipboard);
    EXPECT_EQ(g.ColumnSize.Location, clRegistry);
    EXPECT_EQ(g.GetVersionNumber(), 5832705u);
    EXPECT_EQ(g.GetVersionString(), "1.89, July 2000");
}

TEST(GridCells, CountsFollowTheBaseGridRules) {
    ExtGridData g;
    // Asking for zero rows leaves one row, and the fixed row count falls from 1 to 0, so the only
    // row is a normal one.
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    // The same rule holds for columns: with a single column, the fixed column count drops to 0.
    g.SetColCount(1);
    EXPECT_EQ(g.FixedCols(), 0);
    // A count above the maximum throws EExtGridError and leaves the count as it was, which the
    // next check confirms.
    EXPECT_THROW(g.SetRowCount(ExtGridData::kMaxRowCount + 1), EExtGridError);
    EXPECT_THROW(g.SetColCount(ExtGridData::kMaxColCount + 1), EExtGridError);
    EXPECT_EQ(g.RowCount(), 1);
    // The error message is expected to quote the limit, 1000000.
    try {
        g.SetRowCount(2000000);
    } catch (const EExtGridError& e) {
        EXPECT_TRUE(e.Message().contains("1000000"));
    }
}

TEST(GridCells, ChangingTheFixedColumnsStartsTheViewAtTheFirstScrollingColumn) {
    ExtGridData g;
    g.SetColCount(6);
    ASSERT_EQ(g.FixedCols(), 1);
    // With no fixed columns, LeftCol and Col both move to 0, the first column that now scrolls.
    g.SetFixedCols(0);
    EXPECT_EQ(g.LeftCol(), 0); // column 0 is in sight, not hidden until a scroll
    EXPECT_EQ(g.Col(), 0);
    g.SetCol(3);
    g.SetLeftCol(3);
    // Raising the fixed count to 2 while the view and cursor sit at column 3 pulls both back to 2,
    // the first column after the fixed ones.
    g.SetFixedCols(2);
    EXPECT_EQ(g.LeftCol(), 2);
    EXPECT_EQ(g.Col(), 2);
}

TEST(GridCells, TextsRoundTripIncludingWideCharacters) {
    ExtGridData g;
    g.SetColCount(4);
    // The texts include characters outside Latin-1 and a null QString, so both wide storage and an
    // empty write are covered.
    const QString texts[] = {QStringLiteral("plain"), QStringLiteral("Ação €uro “quoted”"),
                             QStringLiteral("日本語 and Ελληνικά"), QString()};
    for (int c = 0; c < 4; ++c)
        g.SetCells(c, 2, texts[c]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g.Cells(c, 2), texts[c]) << c;
    // Rewriting a middle cell keeps its neighbours.
    g.SetCells(1, 2, QStringLiteral("x"));
    EXPECT_EQ(g.Cells(0, 2), texts[0]);
    EXPECT_EQ(g.Cells(1, 2), "x");
    EXPECT_EQ(g.Cells(2, 2), texts[2]);
    // Writing a null QString leaves the cell empty.
    EXPECT_TRUE(g.CellIsEmpty(3, 2));
    // Outside the grid: reads are empty, writes are ignored.
    g.SetCells(4, 2, QStringLiteral("beyond"));
    g.SetCells(0, 5, QStringLiteral("beyond"));
    // A negative column is outside the grid as well.
    g.SetCells(-1, 0, QStringLiteral("beyond"));
    EXPECT_EQ(g.Cells(4, 2), "");
    EXPECT_EQ(g.Cells(0, 5), "");
    EXPECT_EQ(g.Cells(0, -1), "");
}

TEST(GridCells, CellsNeverComeBackFromBeyondTheCounts) {
    ExtGridData g;
    // Cell (4,4) is the last cell of the default 5 by 5 grid; shrinking to 3 by 3 discards it, so
    // regrowing shows it empty.
    g.SetCells(4, 4, QStringLiteral("corner"));
    g.SetCells(1, 1, QStringLiteral("kept"));
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetColCount(5);
    g.SetRowCount(5);
    EXPECT_EQ(g.Cells(4, 4), "");
    EXPECT_EQ(g.Cells(1, 1), "kept");
    // Shrinking to 2 columns keeps column 1, so its text survives. Shrinking to 1 column drops it,
    // so after regrowing it is gone.
    g.SetColCount(2);
    g.SetColCount(5);
    EXPECT_EQ(g.Cells(1, 1), "kept");
    g.SetColCount(1);
    g.SetColCount(5);
    EXPECT_EQ(g.Cells(1, 1), "");
}

TEST(GridCells, HidingColumnsEightToTenOfTwelve) {
    ExtGridData g;
    FillTwelve(g);
    // Hiding real columns 8 to 10 makes ColCount the shown count (9), while RealColCount stays at
    // 12.
    g.HideColumn(8);
    g.HideColumn(9);
    g.HideColumn(10);
    EXPECT_EQ(g.ColCount(), 9);
    EXPECT_EQ(g.NumHiddenColumns(), 3);
    EXPECT_EQ(g.RealColCount(), 12);
    // Cells is indexed by real column, so hidden column 9 still reads its text.
    EXPECT_EQ(g.Cells(9, 1), "c9r1");
    // DataColumnIndex maps displayed to real. Columns before the hidden block map to themselves (7
    // to 7), and displayed 8 is the first shown column after the block, real 11.
    EXPECT_EQ(g.DataColumnIndex(8), 11);
    EXPECT_EQ(g.DataColumnIndex(7), 7);
    // DisplayColumnIndex is the inverse mapping: real 11 gives displayed 8.
    EXPECT_EQ(g.DisplayColumnIndex(11), 8);
    // ColWidths takes a displayed index: displayed 8 is real 11, whose width was 100 + 11 = 111.
    EXPECT_EQ(g.ColWidths(8), 111);
    EXPECT_FALSE(g.IsColumnVisible(9));
    // Hidden cells stay readable and writable by real column.
    g.SetCells(9, 1, QStringLiteral("T"));
    EXPECT_EQ(g.Cells(9, 1), "T");
    // Hiding again changes nothing.
    g.HideColumn(9);
    EXPECT_EQ(g.NumHiddenColumns(), 3);
    // Showing the columns in any order puts each one back at its real position with its own width,
    // as the loop checks.
    g.ShowHiddenColumn(10);
    g.ShowHiddenColumn(8);
    g.ShowHiddenColumn(9);
    EXPECT_EQ(g.ColCount(), 12);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(g.ColWidths(c), 100 + c) << c;
}

TEST(GridCells, TheLastShownColumnIsNeverHidden) {
    ExtGridData g;
    g.SetColCount(2);
    // Both columns are asked to hide, but only one does, so one column always stays shown. Real 0
    // hides and real 1 remains as displayed 0.
    g.HideColumns(0, 1);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.NumHiddenColumns(), 1);
    EXPECT_EQ(g.DataColumnIndex(0), 1);
}

TEST(GridCells, DataColumnIndexPastTheShownColumnsIsInvalid) {
    ExtGridData g;
    FillTwelve(g);
    g.HideColumns(8, 10);
    // With 9 shown columns, displayed indices run 0 to 8; 9, 300 and -1 all give -1.
    EXPECT_EQ(g.DataColumnIndex(9), -1);
    EXPECT_EQ(g.DataColumnIndex(300), -1);
    EXPECT_EQ(g.DataColumnIndex(-1), -1);
    // Reads and writes through the invalid index do nothing.
    g.SetCells(g.DataColumnIndex(9), 1, QStringLiteral("lost"));
    EXPECT_EQ(g.Cells(0, 1), "c0r1");
    EXPECT_EQ(g.Cells(g.DataColumnIndex(9), 1), "");
}

TEST(GridCells, DataCheckBoxesReadTheirText) {
    ExtGridData g;
    g.SetEnableGraphics(true);
    g.SetCheckTrue(QStringLiteral("T"));
    g.SetCheckFalse(QStringLiteral("F"));
    // With true as the fourth argument, the box takes its state from the cell text. The cell is
    // still empty, so the box reads unticked even though the third argument is true.
    g.AddCheckBox(0, 1, true, true);
    EXPECT_EQ(g.Cells(0, 1), "");
    bool state = true;
    ASSERT_TRUE(g.GetCheckBoxState(0, 1, state));
    EXPECT_FALSE(state);
    struct Case {
        const char* text;
        bool ticked;
    };
    // Only an exact match with CheckTrue ticks the box; a different case ("t") or a trailing space
    // ("T ") reads as unticked.
    for (const Case& c : {Case{"T", true}, Case{"t", false}, Case{"T ", false}, Case{"F", false}}) {
        g.SetCells(0, 1, QString::fromLatin1(c.text));
        ASSERT_TRUE(g.GetCheckBoxState(0, 1, state));
        EXPECT_EQ(state, c.ticked) << c.text;
    }
    // Toggling an unrelated text ticks the box.
    g.SetCells(0, 1, QStringLiteral("whatever"));
    // A text that is neither CheckTrue nor CheckFalse counts as unticked, so the first toggle
    // writes CheckTrue and the second writes CheckFalse.
    EXPECT_TRUE(g.ToggleCheckBox(0, 1, false));
    EXPECT_EQ(g.Cells(0, 1), "T");
    EXPECT_TRUE(g.ToggleCheckBox(0, 1, false));
    EXPECT_EQ(g.Cells(0, 1), "F");
    // Asking first: a refusing handler stops the toggle.
    g.OnCanEditCell = [](int, int, bool& canEdit) { canEdit = false; };
    // Passing true makes ToggleCheckBox consult OnCanEditCell first. A refusal returns false and
    // leaves the text unchanged.
    EXPECT_FALSE(g.ToggleCheckBox(0, 1, true));
    EXPECT_EQ(g.Cells(0, 1), "F");
    // Without graphics enabled there is no box.
    g.SetEnableGraphics(false);
    // With graphics off, HasCheckBox is false and GetCellType reports ctNone for this cell.
    EXPECT_FALSE(g.HasCheckBox(0, 1));
    EXPECT_EQ(g.GetCellType(0, 1), ctNone);
}

TEST(GridCells, OwnStateCheckBoxesAndImagesReplaceEachOther) {
    struct Images : GridImageSource {
        int ImageWidth() const override { return 20; }
        int ImageHeight() const override { return 18; }
        int ImageCount() const override { return 5; }
    } images;
    ExtGridData g;
    g.SetEnableGraphics(true);
    // The alignment is set before AddCheckBox so the new cell object records it; the next checks
    // pin the stored VAlign and HAlign values.
    g.SetVAlignment(vtaCenter);
    // With false as the fourth argument, the box keeps its own state: it starts ticked from the
    // third argument, and a toggle flips that stored state.
    g.AddCheckBox(1, 1, true, false);
    EXPECT_EQ(g.GetCellType(1, 1), ctCheckBox);
    EXPECT_EQ(g.Objects(1, 1)->VAlign, 2);
    EXPECT_EQ(g.Objects(1, 1)->HAlign, 3);
    bool state = false;
    EXPECT_TRUE(g.GetCheckBoxState(1, 1, state));
    EXPECT_TRUE(state);
    g.ToggleCheckBox(1, 1, false);
    g.GetCheckBoxState(1, 1, state);
    EXPECT_FALSE(state);
    // A check box reports a 15 by 15 graphic, while an image cell reports the image list's size
    // instead (20 by 18 below).
    EXPECT_EQ(g.GetCellGraphicSize(1, 1), QSize(15, 15));
    int index = -1;
    EXPECT_FALSE(g.GetCellImage(1, 1, index));
    // Without an image list SetCellImage does nothing.
    g.SetCellImage(1, 1, 3, 2, 0);
    EXPECT_EQ(g.GetCellType(1, 1), ctCheckBox);
    g.SetGridImages(&images);
    EXPECT_FALSE(g.GetCellImage(1, 1, index)); // a check box is no image
    // Once an image list is set, SetCellImage replaces the check box and turns the cell into
    // ctImageList with index 3.
    g.SetCellImage(1, 1, 3, 2, 0);
    EXPECT_EQ(g.GetCellType(1, 1), ctImageList);
    EXPECT_TRUE(g.GetCellImage(1, 1, index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(g.GetCellGraphicSize(1, 1), QSize(20, 18));
    // Without an image list, GetCellImage fails for the cell again.
    g.SetGridImages(nullptr);
    EXPECT_FALSE(g.GetCellImage(1, 1, index));
}

TEST(GridCells, IntegerCells) {
    ExtGridData g;
    // An empty cell reads as 0 instead of throwing.
    EXPECT_EQ(g.CellAsInteger(1, 1), 0);
    // Values including INT_MIN and INT_MAX round-trip as plain decimal text.
    for (const int value : {-5, 0, 7, INT_MIN, INT_MAX}) {
        g.SetCellAsInteger(1, 1, value);
        EXPECT_EQ(g.Cells(1, 1), QString::number(value));
    }
    // A row already kept in UTF-16 takes the digits as well.
    g.SetCells(2, 1, QStringLiteral("\u20ac\u4e2d"));
    // Writing the integer into column 1 of that row must not disturb the wide text in column 2.
    g.SetCellAsInteger(1, 1, -5);
    EXPECT_EQ(g.Cells(1, 1), "-5");
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("\u20ac\u4e2d"));
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Leading spaces and a plus sign are accepted. Stray letters, a trailing space, a fraction, a
    // lone sign and anything past INT_MAX, such as 2147483648, are rejected.
    const Case cases[] = {{"  42", true, 42},
                          {"+7", true, 7},
                          {"-2147483648", true, INT_MIN},
                          {"2147483647", true, INT_MAX},
                          {"12a", false, 0},
                          {"2147483648", false, 0},
                          {"99999999999999999999", false, 0},
                          {"-", false, 0},
                          {"4 ", false, 0},
                          {"1.5", false, 0}};
    for (const Case& c : cases) {
        g.SetCells(1, 1, QString::fromLatin1(c.text));
        if (c.ok) {
            EXPECT_EQ(g.CellAsInteger(1, 1), c.value) << c.text;
        } else {
            // A rejected text throws with this exact message and leaves the cell text as it was.
            try {
                g.CellAsInteger(1, 1);
                ADD_FAILURE() << c.text;
            } catch (const EExtGridError& e) {
                EXPECT_STREQ(e.what(), "Cell does not contain integer value");
            }
            EXPECT_EQ(g.Cells(1, 1), QString::fromLatin1(c.text));
        }
    }
}

TEST(GridCells, FloatAndDateCells) {
    ExtGridData g;
    EXPECT_EQ(g.Floats(1, 1), 0.0);
    // Thousands separators are accepted, so "1,234.5" reads as 1234.5.
    g.SetCells(1, 1, QStringLiteral("1,234.5"));
    EXPECT_DOUBLE_EQ(g.Floats(1, 1), 1234.5);
    g.SetCells(1, 1, QStringLiteral("abc"));
    EXPECT_THROW(g.Floats(1, 1), EExtGridError);
    g.SetFloats(1, 1, 2.5);
    EXPECT_EQ(g.Cells(1, 1), "2.50");
    // Dates are read day first: 15/02/1999 is 15 February 1999.
    g.SetCells(2, 1, QStringLiteral("15/02/1999 10:30"));
    EXPECT_EQ(g.Dates(2, 1), QDateTime(QDate(1999, 2, 15), QTime(10, 30)));
    g.SetCells(2, 1, QStringLiteral("yesterday"));
    EXPECT_THROW(g.Dates(2, 1), EExtGridError);
}

TEST(GridCells, ClearNonFixedCellsKeepsTitlesAndEmptiesHiddenColumns) {
    ExtGridData g;
    FillTwelve(g);
    g.SetEnableGraphics(true);
    g.AddCheckBox(0, 1, true, true);
    g.AddCheckBox(3, 2, true, true);
    g.AddCheckBox(9, 2, true, false);
    g.HideColumns(8, 10);
    // After clearing, row 0 and column 0 keep their text, while every other cell, including hidden
    // real columns 8 to 10, is empty. Boxes in normal cells go but the fixed column's box stays,
    // and the column count and widths are untouched.
    g.ClearNonFixedCells();
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(g.Cells(c, 0), QStringLiteral("c%1r0").arg(c));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(g.Cells(0, r), QStringLiteral("c0r%1").arg(r));
    for (int c = 1; c < 12; ++c)
        for (int r = 1; r < 3; ++r)
            EXPECT_EQ(g.Cells(c, r), "") << c << "," << r;
    EXPECT_FALSE(g.HasCheckBox(3, 2));
    EXPECT_FALSE(g.HasCheckBox(9, 2));
    EXPECT_TRUE(g.HasCheckBox(0, 1)); // the fixed column keeps its box
    EXPECT_EQ(g.ColCount(), 9);
    EXPECT_EQ(g.ColWidths(0), 100);
    // Clear empties fixed cells as well and removes the fixed column's box.
    g.Clear();
    EXPECT_EQ(g.Cells(0, 0), "");
    EXPECT_FALSE(g.HasCheckBox(0, 1));
}

TEST(GridCells, BandsAndTheirEmptyCycle) {
    ExtGridData g;
    g.Bands.Active = true;
    g.Bands.PrimaryColor = 0x111111;
    g.Bands.SecondaryColor = 0x222222;
    TColor c = 0;
    QFont f;
    TColor text = clWindowText;
    // With bands active, row 1 gets PrimaryColor and row 2 gets SecondaryColor under the default
    // band lengths.
    g.GetCellColor(1, 1, 0, c, f, text);
    EXPECT_EQ(c, 0x111111u);
    g.GetCellColor(1, 2, 0, c, f, text);
    EXPECT_EQ(c, 0x222222u);
    c = 7;
    g.GetCellColor(0, 2, 0, c, f, text); // fixed column: no band
    EXPECT_EQ(c, 7u);
    // The hook overrides the band colour for column 1, row 2. It receives the row before the
    // column, the reverse of GetCellColor's arguments.
    g.OnGetCellColor = [](int row, int col, TGridDrawState, TColor& brush, QFont&,
                          TColor& fontColor) {
        if (row == 2 && col == 1) {
            brush = 0x333333;
            fontColor = 0x444444;
        }
    };
    g.GetCellColor(1, 2, 0, c, f, text);
    EXPECT_EQ(c, 0x333333u);
    EXPECT_EQ(text, 0x444444u);
    // With both lengths at 0, the band cycle is empty and no colour is applied, so the brush keeps
    // its incoming value of 9.
    g.Bands.PrimaryLength = 0;
    g.Bands.SecondaryLength = 0;
    c = 9;
    g.GetCellColor(1, 3, 0, c, f, text);
    EXPECT_EQ(c, 9u);
    TColor p = 5;
    // The lengths are back at 1, so only the Print setting decides whether the band colour is
    // used.
    g.Bands.PrimaryLength = 1;
    g.Bands.SecondaryLength = 1;
    g.GetCellPrintColor(1, 1, 0, p, f, text); // Print is off
    EXPECT_EQ(p, 5u);
}

TEST(GridCells, PredicatesAskTheirHooks) {
    ExtGridData g;
    // In the default 5-row grid, one fixed footer makes the last row (4) fixed but not row 3.
    g.SetFixedFooters(1);
    EXPECT_TRUE(g.IsFixed(1, 4));
    EXPECT_FALSE(g.IsFixed(1, 3));
    // The hook can mark further cells fixed, here every cell in column 2.
    g.OnIsFixedCell = [](int col, int, bool& fixed) { fixed = col == 2; };
    EXPECT_TRUE(g.IsFixed(2, 1));
    // No cell is editable until SetEditing(true).
    EXPECT_FALSE(g.IsEditable(1, 1));
    g.SetEditing(true);
    EXPECT_TRUE(g.IsEditable(1, 1));
    int seenRow = -1, seenCol = -1;
    // The hook receives the row before the column, so IsEditable(3, 2) shows up as row 2, column
    // 3.
    g.OnCanEditCell = [&](int row, int col, bool& canEdit) {
        seenRow = row;
        seenCol = col;
        canEdit = false;
    };
    EXPECT_FALSE(g.IsEditable(3, 2));
    EXPECT_EQ(seenRow, 2);
    EXPECT_EQ(seenCol, 3);
    EXPECT_FALSE(g.IsPassword(1, 1));
    g.OnIsPasswordCell = [](int col, int, bool& pw) { pw = col == 3; };
    EXPECT_TRUE(g.IsPassword(3, 1));
}

TEST(GridCells, ListenersHearChangesAndBatches) {
    struct Counter : ExtGridData::Listener {
        int cells = 0, rows = 0, counts = 0;
        void cellChanged(int, int) override { ++cells; }
        void rowsChanged() override { ++rows; }
        void countsChanged() override { ++counts; }
    } l;
    ExtGridData g;
    g.AddListener(&l);
    // Outside a batch, each SetCells notifies cellChanged at once.
    g.SetCells(1, 1, QStringLiteral("a"));
    EXPECT_EQ(l.cells, 1);
    // Between BeginUpdate and EndUpdate, notifications are held back: the cell write and both
    // count changes report nothing yet.
    g.BeginUpdate();
    g.SetCells(1, 2, QStringLiteral("b"));
    g.SetRowCount(10);
    g.SetRowCount(12);
    EXPECT_EQ(l.cells, 1);
    EXPECT_EQ(l.counts, 0);
    // EndUpdate sends one countsChanged and one rowsChanged for the whole batch. No cellChanged is
    // sent for the held write, as the count still being 1 below confirms.
    g.EndUpdate();
    EXPECT_EQ(l.counts, 1);
    EXPECT_EQ(l.rows, 1);
    // Once removed, the listener hears nothing more.
    g.RemoveListener(&l);
    g.SetCells(1, 1, QStringLiteral("c"));
    EXPECT_EQ(l.cells, 1);
}

TEST(GridCells, ColumnHeadersWithEscapedBreaks) {
    ExtGridData g;
    g.SetColCount(2);
    // There are three headers for two columns; the extra one has no column and is ignored.
    g.ColumnHeaders = {QStringLiteral("Two\\nlines"), QStringLiteral("B"), QStringLiteral("C")};
    g.ApplyColumnHeaders();
    // An escaped \n in a header becomes a real break containing \r.
    EXPECT_EQ(g.Cells(0, 0), ExtUtil::EscapedNewlinesToBreaks(QStringLiteral("Two\\nlines")));
    EXPECT_TRUE(g.Cells(0, 0).contains(u'\r'));
    EXPECT_EQ(g.Cells(1, 0), "B");
    EXPECT_EQ(g.Cells(2, 0), "");
    ExtGridData none;
    // Without a fixed row, the headers have no row to go into, and row 0 stays empty.
    none.SetFixedRows(0);
    none.ColumnHeaders = {QStringLiteral("A")};
    none.ApplyColumnHeaders();
    EXPECT_EQ(none.Cells(0, 0), "");
}

} // namespace
