// Inserting and removing rows and columns, hidden rows and the filter, and Find.
#include "GridTestUtil.h"

#include <gtest/gtest.h>

namespace {

// Rows "r0".."r<n-1>" in column 0, "h<i>" in real column 2 which is hidden.
void RowsWithHiddenColumn(ExtGridData& g, int n) {
    // Real column 2 is hidden at the end, so displayed indices skip it while real-column reads
    // still reach it. Expected strings below list a column's cells top to bottom, separated by |.
    g.SetColCount(4);
    g.SetRowCount(n);
    for (int r = 0; r < n; ++r) {
        g.SetCells(0, r, QStringLiteral("r%1").arg(r));
        g.SetCells(2, r, QStringLiteral("h%1").arg(r));
        g.SetCells(3, r, QStringLiteral("v%1").arg(r));
    }
    g.HideColumn(2);
}

TEST(GridRows, InsertRowsMovesCheckBoxesAndAddsEmptyRows) {
    ExtGridData g;
    g.SetEnableGraphics(true);
    RowsWithHiddenColumn(g, 4);
    for (int r = 1; r < 4; ++r)
        g.AddCheckBox(1, r, true, true);
    // Two rows inserted at 1 shift rows 1 to 3 down by two, along with the hidden column and the
    // check boxes. The new rows are empty, have no box and take the default height.
    g.InsertRows(1, 2);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(Column(g, 0), "r0|||r1|r2|r3");
    EXPECT_EQ(Column(g, 2), "h0|||h1|h2|h3");
    EXPECT_FALSE(g.HasCheckBox(1, 1));
    EXPECT_FALSE(g.HasCheckBox(1, 2));
    EXPECT_TRUE(g.HasCheckBox(1, 3));
    EXPECT_EQ(g.RowHeights(1), g.DefaultRowHeight());
    g.InsertRows(6, 1); // at the end
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cells(0, 6), "");
}

TEST(GridRows, RemovedRowsAreGoneForGood) {
    ExtGridData g;
    RowsWithHiddenColumn(g, 6);
    // This drops rows 1 to 3. Growing the count again brings back empty rows, not the removed
    // texts.
    g.RemoveRows(1, 3);
    EXPECT_EQ(Column(g, 0), "r0|r4|r5");
    EXPECT_EQ(Column(g, 2), "h0|h4|h5");
    g.SetRowCount(6);
    EXPECT_EQ(Column(g, 0), "r0|r4|r5|||");
    // Removing more rows than there are keeps one row.
    g.RemoveRows(0, 100);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cells(0, 0), "");
}

TEST(GridRows, RemovingTheCurrentLastRowMovesTheCurrentRow) {
    ExtGridData g;
    RowsWithHiddenColumn(g, 5);
    // Removing the last row while the cursor is on it moves the cursor up to the new last row.
    // Removing a row below the cursor leaves the cursor where it is.
    g.SetRow(4);
    g.RemoveRows(4, 1);
    EXPECT_EQ(g.Row(), 3);
    g.SetRow(1);
    g.RemoveRows(2, 1);
    EXPECT_EQ(g.Row(), 1);
}

TEST(GridRows, InsertAndRemoveColumnsKeepHiddenColumnsInLine) {
    ExtGridData g;
    RowsWithHiddenColumn(g, 3);
    g.SetColWidths(0, 70);
    g.SetColWidths(2, 90); // displayed 2 is real 3
    // Two columns inserted at 1 push later columns right. The hidden real 2 becomes real 4 and
    // stays hidden, and real 3 (width 90) becomes real 5, shown as displayed 4.
    g.InsertCols(1, 2);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.NumHiddenColumns(), 1);
    EXPECT_FALSE(g.IsColumnVisible(4));
    EXPECT_EQ(Column(g, 4), "h0|h1|h2");
    EXPECT_EQ(Column(g, 5), "v0|v1|v2");
    EXPECT_EQ(Column(g, 1), "||");
    EXPECT_EQ(g.ColWidths(0), 70);
    EXPECT_EQ(g.ColWidths(1), 64);
    EXPECT_EQ(g.ColWidths(4), 90);
    EXPECT_EQ(g.DataColumnIndex(4), 5);

    // Removing the inserted pair restores the earlier layout, with the hidden column back at real
    // 2.
    g.RemoveCols(1, 2);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_FALSE(g.IsColumnVisible(2));
    EXPECT_EQ(Column(g, 2), "h0|h1|h2");
    EXPECT_EQ(Column(g, 3), "v0|v1|v2");
    EXPECT_EQ(g.ColWidths(2), 90);
    // Removing the hidden column itself.
    g.RemoveCols(2, 1);
    // Index 2 removed the hidden column, not the "v" column shown at displayed 2, and the shown
    // count stays at 3.
    EXPECT_EQ(g.NumHiddenColumns(), 0);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(Column(g, 2), "v0|v1|v2");
    EXPECT_EQ(Column(g, 3), "||");
}

TEST(GridRows, FilterRoundTripKeepsEveryRowOnce) {
    ExtGridData g;
    g.SetEnableGraphics(true);
    g.SetRowCount(9);
    g.SetColCount(3);
    g.SetCells(1, 0, "title");
    const char* names[] = {"ann", "bob", "amy", "cid", "al", "dan", "abe", "eve"};
    for (int r = 1; r < 9; ++r) {
        g.SetCells(1, r, QString::fromLatin1(names[r - 1]));
        g.SetCells(2, r, QString::number(r));
    }
    g.AddCheckBox(0, 3, true, true);
    g.HideColumn(2);
    const std::string all = Column(g, 1);
    const std::string allHidden = Column(g, 2);
    // Filtering column 1 on "a*" keeps only names starting with a. The fixed title row always
    // stays.
    g.Filter.push_back({1, QStringLiteral("a*")});
    g.SetFilterActive(true);
    EXPECT_EQ(Column(g, 1), "title|ann|amy|al|abe");
    // The hidden column moves with its rows, and the box on real row 3 (amy) now shows at
    // displayed row 2.
    EXPECT_EQ(Column(g, 2), "|1|3|5|7");
    EXPECT_TRUE(g.HasCheckBox(0, 2));
    EXPECT_EQ(g.NumHiddenRows(), 4);
    EXPECT_TRUE(g.IsHiddenRow(2));
    // Displayed rows are title, ann, amy, al and abe. So displayed 2 is real 3, and real 5 (al) is
    // displayed 3.
    EXPECT_EQ(g.RealRowIndex(2), 3);
    EXPECT_EQ(g.DisplayRowIndex(5), 3);
    // A second filter starts again from every row.
    g.Filter[0].Condition = QStringLiteral("*e*");
    g.SetFilterActive(true);
    EXPECT_EQ(Column(g, 1), "title|abe|eve");
    // Switching the filter off restores every row in its first order, hidden column and boxes
    // included. A further on/off cycle gives the same texts, so no row is lost or duplicated.
    g.SetFilterActive(false);
    EXPECT_EQ(Column(g, 1), all);
    EXPECT_EQ(Column(g, 2), allHidden);
    EXPECT_TRUE(g.HasCheckBox(0, 3));
    EXPECT_EQ(g.NumHiddenRows(), 0);
    g.SetFilterActive(true);
    g.SetFilterActive(false);
    EXPECT_EQ(Column(g, 1), all);
}

TEST(GridRows, AFilterNoRowMeetsLeavesOneEmptyRow) {
    ExtGridData g;
    g.SetRowCount(4);
    g.SetFixedFooters(1);
    for (int r = 0; r < 4; ++r)
        g.SetCells(1, r, QStringLiteral("x%1").arg(r));
    g.Filter.push_back({1, QStringLiteral("nothing")});
    // No row matches, so one empty row stays between the title and the footer, and four rows
    // become three. The fixed row count survives both switches.
    g.SetFilterActive(true);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(Column(g, 1), "x0||x3");
    g.SetFilterActive(false);
    EXPECT_EQ(Column(g, 1), "x0|x1|x2|x3");
    EXPECT_EQ(g.FixedRows(), 1);
}

TEST(GridRows, HideAndUnhideRowRanges) {
    ExtGridData g;
    RowsWithHiddenColumn(g, 8);
    // Both ends are included, so rows 2 to 3 and 5 to 6 are hidden.
    g.HideRowsByShift(2, 3);
    g.HideRowsByShift(5, 6);
    EXPECT_EQ(Column(g, 0), "r0|r1|r4|r7");
    g.HideRowsByShift(2, 2); // already hidden: nothing
    EXPECT_EQ(g.RowCount(), 4);
    // Unhiding real row 5 puts r5 back in its own place between r4 and r7.
    g.UnHideRows(5, 5);
    EXPECT_EQ(Column(g, 0), "r0|r1|r4|r5|r7");
    g.UnHideRowsAll();
    EXPECT_EQ(Column(g, 0), "r0|r1|r2|r3|r4|r5|r6|r7");
    EXPECT_EQ(Column(g, 2), "h0|h1|h2|h3|h4|h5|h6|h7");
}

TEST(GridRows, FindWithTheApplicationsOptions) {
    ExtGridData g;
    FillGrid(g, {{"Name", "Mail", "x"},
                 {"joe", "spam@x.com", "hidden SPAM"},
                 {"Spammer", "a@b.c", "z"},
                 {"ann", "SPAM", "y"}});
    // With no fixed column, column 0 is searched like any other cell.
    g.SetFixedCols(0);
    g.HideColumn(2);
    // No options: anywhere, case-insensitive, column by column, normal cells only.
    EXPECT_EQ(g.Find("spam", 0), QPoint(0, 2));
    EXPECT_EQ(g.FindNext(), QPoint(1, 1));
    EXPECT_EQ(g.FindNext(), QPoint(1, 3));
    EXPECT_EQ(g.FindNext(), QPoint(-1, -1));
    // Row by row.
    EXPECT_EQ(g.Find("spam", ExtGridData::fnDirectionLeftRight), QPoint(1, 1));
    EXPECT_EQ(g.FindNext(), QPoint(0, 2));
    EXPECT_EQ(g.FindNext(), QPoint(1, 3));
    // Hidden columns are not searched; fixed cells only with their option.
    EXPECT_EQ(g.Find("hidden", 0), QPoint(-1, -1));
    EXPECT_EQ(g.Find("mail", 0), QPoint(-1, -1));
    EXPECT_EQ(g.Find("mail", ExtGridData::fnIncludeFixed), QPoint(1, 0));
}

TEST(GridRows, FindOptionEdgeCases) {
    ExtGridData g;
    FillGrid(g, {{"", ""}, {"", "ABC"}, {"", "xabc"}});
    // An empty search text never matches.
    EXPECT_EQ(g.Find("", 0), QPoint(-1, -1));
    EXPECT_EQ(g.Find("abc", ExtGridData::fnMatchFull), QPoint(1, 1));
    // Matching case skips "ABC" and finds "xabc".
    EXPECT_EQ(g.Find("abc", ExtGridData::fnMatchCase), QPoint(1, 2));
    EXPECT_EQ(g.Find("abc", ExtGridData::fnMatchStart), QPoint(1, 1));
    EXPECT_EQ(g.Find("x*", ExtGridData::fnMatchRegular), QPoint(1, 2));
    g.SetRow(2);
    g.SetCol(0);
    // fnFindInCurrentRow limits the search to row 2, and fnAutoGoto moves the current cell to the
    // hit, so Col becomes 1.
    EXPECT_EQ(g.Find("abc", ExtGridData::fnFindInCurrentRow | ExtGridData::fnAutoGoto),
              QPoint(1, 2));
    EXPECT_EQ(g.Col(), 1);
    ExtGridData none;
    // A one-row grid has only its fixed row, so there is no normal cell to search.
    none.SetRowCount(1);
    EXPECT_EQ(none.Find("x", 0), QPoint(-1, -1));
}

} // namespace
