// Sorting rows: compare styles, ties, directions, the sort index list and what travels with
// the rows.
#include "GridTestUtil.h"

#include <gtest/gtest.h>

namespace {

// A grid with one title row and no fixed column: column 0 holds the keys given.
void KeysGrid(ExtGridData& g, const std::vector<QString>& keys) {
    // KeysGrid is called more than once on the same grid in some tests, and each call sets the row
    // count to the number of keys plus the title row. Column 1 gets each key's starting position
    // as text (keys {"10", "9", ""} give "0", "1", "2"), so every row still carries its own second
    // cell.
    g.SetFixedCols(0);
    g.SetColCount(2);
    g.SetRowCount(int(keys.size()) + 1);
    g.SetCells(0, 0, QStringLiteral("title"));
    for (size_t i = 0; i < keys.size(); ++i) {
        g.SetCells(0, int(i) + 1, keys[i]);
        g.SetCells(1, int(i) + 1, QString::number(i));
    }
}

void SetStyle(ExtGridData& g, TSortStyle style) {
    // The handler sets only the style. It ignores the column and leaves both string outputs alone,
    // so every column the sort asks about gets the same style.
    g.OnGetFormat = [style](int, TSortStyle& s, QString&, QString&) { s = style; };
}

TEST(GridSort, EmptyCellsAmongNumbersComeFirst) {
    ExtGridData g;
    KeysGrid(g, {"10", "9", ""});
    // No style handler is set and automatic format is left at its default. The empty key comes
    // before "9" when ascending and after "9" when descending, so it sorts as the smallest value
    // in both directions.
    g.QSort();
    EXPECT_EQ(Column(g, 0), "title||9|10");
    g.SetSortDirection(sdDescending);
    g.QSort();
    EXPECT_EQ(Column(g, 0), "title|10|9|");
}

TEST(GridSort, UnreadableNumbersSortAsZero) {
    ExtGridData g;
    KeysGrid(g, {"5", "abc", "-3", "2"});
    SetStyle(g, ssNumeric);
    // With SortFull off, no later column breaks ties. "abc" reads as 0, so it lands between -3 and
    // 2 (-3 < 0 < 2 < 5).
    g.SortFull = false;
    g.QSort();
    EXPECT_EQ(Column(g, 0), "title|-3|abc|2|5");
}

TEST(GridSort, TextIsByteOrderOfTheCodePage) {
    ExtGridData g;
    // Windows-1252 puts the euro sign (0x80) after "z" and before "é" (0xE9).
    KeysGrid(g, {"é", "b", "€", "B", "a"});
    // With automatic format off and no style handler, keys compare byte by byte. The uppercase "B"
    // therefore comes before every lowercase letter.
    g.SortAutoFormat = false;
    g.QSort();
    EXPECT_EQ(Column(g, 0), "title|B|a|b|€|é");
    SetStyle(g, ssAlphaNoCase);
    // Folding makes "B" and "b" a tie, and SortFull is off, so their order is not fixed. The
    // checks pin only the ends. Column() returns UTF-8, where "€" takes 3 bytes, "|" 1 and "é" 2,
    // which is why the tail length is 6.
    g.SortFull = false;
    g.QSort();
    const std::string folded = Column(g, 0, 1); // "B" and "b" are equal when folded
    EXPECT_EQ(folded.substr(0, 2), "a|");
    EXPECT_EQ(folded.substr(folded.size() - 6), "€|é");
}

TEST(GridSort, TwoDigitYearDateStyles) {
    struct Case {
        TSortStyle style;
        std::vector<QString> keys;
        const char* expected;
    };
    // Each expected string is column 0 from row 1, in ascending order. In the third case the years
    // read 1926, 2000 and 2025. The last case expects "31/02/01" first: it has two separators but
    // names no real day.
    const Case cases[] = {
        // 01/02/03 is 1 February 2003 day-first, 2 January 2003 month-first.
        {ssShortDateEU, {"01/02/03", "15/01/03", "15/02/99"}, "15/02/99|15/01/03|01/02/03"},
        {ssShortDateUS, {"01/02/03", "01/15/03", "12/31/99"}, "12/31/99|01/02/03|01/15/03"},
        // Years up to 25 are 20xx, above 25 19xx; the separator may be "-" or ".".
        {ssShortDateEU, {"01-01-25", "01-01-26", "01.01.00"}, "01-01-26|01.01.00|01-01-25"},
        // Four-digit years stand as written; times order the same day.
        {ssShortDateEU,
         {"02/01/2024 10:00", "02/01/2024 09:30", "31/12/2023"},
         "31/12/2023|02/01/2024 09:30|02/01/2024 10:00"},
        // Texts without two separators are date 0 and come first.
        {ssShortDateEU, {"01/01/01", "1/2"}, "1/2|01/01/01"},
        {ssShortDateEU, {"31/02/01", "01/01/01"}, "31/02/01|01/01/01"},
    };
    for (const Case& c : cases) {
        ExtGridData g;
        KeysGrid(g, c.keys);
        SetStyle(g, c.style);
        g.SortFull = false;
        g.QSort();
        // Streaming the expected text into the failure message shows which case in the loop
        // failed.
        EXPECT_EQ(Column(g, 0, 1), c.expected) << c.expected;
    }
}

TEST(GridSort, AutomaticStyleRecognisesNumbersAndDates) {
    ExtGridData g;
    // Plain text order would put "15/03/2020" before "20/01/2020". The expected order puts it
    // last, so the keys are read day-first as dates.
    KeysGrid(g, {"15/03/2020", "01/12/2019", "20/01/2020"});
    g.QSort();
    EXPECT_EQ(Column(g, 0, 1), "01/12/2019|20/01/2020|15/03/2020");
    KeysGrid(g, {"100", "20", "3"});
    g.QSort();
    EXPECT_EQ(Column(g, 0, 1), "3|20|100");
    // With automatic format off, the same keys sort as text by their first character: "1" < "2" <
    // "3".
    KeysGrid(g, {"100", "20", "3"});
    g.SortAutoFormat = false;
    g.QSort();
    EXPECT_EQ(Column(g, 0, 1), "100|20|3");
}

TEST(GridSort, SortFullDecidesTiesByTheNextColumns) {
    ExtGridData g;
    FillGrid(g,
             {{"t", "a", "b"}, {"x", "2", "z"}, {"x", "1", "y"}, {"a", "9", "q"}, {"x", "1", "w"}});
    // With no fixed column, column 0 is the key. The default full sort breaks the three "x" ties
    // by column 1 and then column 2: (1, w), (1, y), (2, z).
    g.SetFixedCols(0);
    g.QSort();
    EXPECT_EQ(Column(g, 0, 1), "a|x|x|x");
    EXPECT_EQ(Column(g, 1, 1), "9|1|1|2");
    EXPECT_EQ(Column(g, 2, 1), "q|w|y|z");
    // The descending result reverses the tie-breaking columns too, so the later columns follow the
    // direction.
    g.SetSortDirection(sdDescending);
    g.QSort();
    EXPECT_EQ(Column(g, 2, 1), "z|y|w|q");
}

TEST(GridSort, CheckBoxesHiddenColumnsAndHeightsTravelWithTheirRows) {
    ExtGridData g;
    // Graphics must be enabled for check boxes. "T" is the checked text, so the box added to row 2
    // (key "a") together with its cell text reads as checked.
    g.SetEnableGraphics(true);
    g.SetCheckTrue("T");
    FillGrid(g, {{"title", "k", "h"}, {"", "c", "hid-c"}, {"", "a", "hid-a"}, {"", "b", "hid-b"}});
    g.AddCheckBox(0, 2, true, true);
    g.SetCells(0, 2, "T");
    g.SetRowHeights(2, 40);
    g.SetRow(2); // current row on "a"
    g.HideColumn(2);
    g.SetSortColumn(1);
    // Row "a" moves from row 2 to row 1. The test expects its check box, its height of 40, its
    // hidden cell and the current row to move with it. The grid keeps its size, and ColCount
    // reports 2 of the three filled columns while one is hidden.
    g.QSort();
    EXPECT_EQ(Column(g, 1, 1), "a|b|c");
    EXPECT_EQ(Column(g, 2, 1), "hid-a|hid-b|hid-c");
    EXPECT_TRUE(g.HasCheckBox(0, 1));
    EXPECT_FALSE(g.HasCheckBox(0, 2));
    bool state = false;
    g.GetCheckBoxState(0, 1, state);
    EXPECT_TRUE(state);
    EXPECT_EQ(g.RowHeights(1), 40);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.NumHiddenColumns(), 1);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.RowCount(), 4);
}

TEST(GridSort, FixedRowsAndFootersStay) {
    ExtGridData g;
    FillGrid(g, {{"T", "t"}, {"3", "x"}, {"1", "y"}, {"2", "z"}, {"sum", "f"}});
    g.SetFixedCols(0);
    // Title row 0 and the one footer row ("sum") stay in place; only rows 1 to 3 are sorted.
    g.SetFixedFooters(1);
    g.QSort();
    EXPECT_EQ(Column(g, 0), "T|1|2|3|sum");
}

TEST(GridSort, SortNormalCellsOnlyKeepsColumnZero) {
    ExtGridData g;
    FillGrid(g, {{"#", "k"}, {"1", "c"}, {"2", "a"}, {"3", "b"}});
    // Only column 1 is reordered. The "#" column keeps 1, 2, 3, so its cells no longer follow
    // their rows.
    g.SortNormalCellsOnly = true;
    g.SetSortColumn(1);
    g.QSort();
    EXPECT_EQ(Column(g, 0), "#|1|2|3");
    EXPECT_EQ(Column(g, 1), "k|a|b|c");
}

TEST(GridSort, IndexedSortWithADescendingEntry) {
    ExtGridData g;
    FillGrid(g,
             {{"a", "b", "c"}, {"x", "1", "p"}, {"y", "2", "q"}, {"x", "3", "r"}, {"y", "1", "s"}});
    g.SetFixedCols(0);
    // Column 0 descending puts the "y" rows first. Column 1 ascending then orders "y" as 1 (s), 2
    // (q) and "x" as 1 (p), 3 (r), giving s|q|p|r.
    g.SortIndexes.AddIndex(0, false); // column 0 descending
    g.SortIndexes.AddIndex(1, true);  // then column 1 ascending
    g.SetSortDirection(sdDescending); // ignored by the indexed sort
    g.QSortIndexed();
    EXPECT_EQ(Column(g, 2, 1), "s|q|p|r");
}

TEST(GridSort, TitleClicksToggleAndBuildTheIndexList) {
    ExtGridData g;
    FillGrid(g, {{"a", "b"}, {"2", "x"}, {"1", "z"}, {"3", "y"}});
    g.SetFixedCols(0);
    int clicked = -1;
    g.OnClickSort = [&](int col) { clicked = col; };
    // While SortShow is off, a title click returns false and nothing is sorted.
    EXPECT_FALSE(g.SortByTitleClick(0, false)); // SortShow is off
    g.SortShow = true;
    EXPECT_TRUE(g.SortByTitleClick(0, false)); // already the sort column: toggles to descending
    EXPECT_EQ(Column(g, 0, 1), "3|2|1");
    EXPECT_TRUE(g.SortByTitleClick(0, false));
    EXPECT_EQ(Column(g, 0, 1), "1|2|3");
    // A click on a new column sorts it ascending and passes the column to OnClickSort.
    EXPECT_TRUE(g.SortByTitleClick(1, false));
    EXPECT_EQ(Column(g, 1, 1), "x|y|z");
    EXPECT_EQ(clicked, 1);
    // OnCanSort refuses column 0, so the click returns false.
    g.OnCanSort = [](int col, bool& doSort) { doSort = col != 0; };
    EXPECT_FALSE(g.SortByTitleClick(0, false));

    g.SortIndexShow = true;
    g.SortByTitleClick(1, false);
    ASSERT_EQ(g.SortIndexes.Count(), 1);
    // A click on the column that is already the list's only entry flips its direction instead of
    // adding an entry.
    g.SortByTitleClick(1, false); // the only entry: direction toggles
    EXPECT_TRUE(TSortIndexList::IsDescending(g.SortIndexes.Items(0)));
    g.OnCanSort = nullptr;
    g.SortByTitleClick(0, true); // shift adds a secondary key
    ASSERT_EQ(g.SortIndexes.Count(), 2);
    g.SortByTitleClick(0, false); // without shift a new list starts
    EXPECT_EQ(g.SortIndexes.Count(), 1);
}

TEST(GridSort, CustomAndRawComparesAndHtml) {
    ExtGridData g;
    KeysGrid(g, {"bb", "a", "ccc"});
    SetStyle(g, ssCustom);
    // This compare orders by length only, giving a (1) < bb (2) < ccc (3).
    g.OnCustomCompare = [](const QString& a, const QString& b, int& res) {
        res = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    };
    g.QSort();
    EXPECT_EQ(Column(g, 0, 1), "a|bb|ccc");
    KeysGrid(g, {"<b>z</b>", "<i>a</i>", "m"});
    // The expected order a, m, z matches the text left once the tags are taken away.
    SetStyle(g, ssHTML);
    g.QSort();
    EXPECT_EQ(Column(g, 0, 1), "<i>a</i>|m|<b>z</b>");
    // A compare that is no order at all still ends, within the rows.
    KeysGrid(g, {"1", "2", "3", "4", "5", "6", "7"});
    SetStyle(g, ssRaw);
    int calls = 0;
    // The result cycles through 0, 1, -1 (calls % 3 gives 1, 2, 0) no matter which rows are
    // compared. The checks require only that the sort ends and that the seven keys are still all
    // present.
    g.OnRawCompare = [&](int, int, int, int& res) { res = (++calls % 3) - 1; };
    g.QSort();
    EXPECT_EQ(g.RowCount(), 8);
    QStringList seen;
    for (int r = 1; r < 8; ++r)
        seen << g.Cells(0, r);
    seen.sort();
    EXPECT_EQ(seen.join(""), "1234567");
}

TEST(GridSort, AThrowingHandlerLeavesTheRowsInPlace) {
    ExtGridData g;
    KeysGrid(g, {"b", "a", "c"});
    SetStyle(g, ssCustom);
    // The exception escapes QSort. The test expects the rows in their old order and Updating()
    // false afterwards, so the update state is closed on this path too.
    g.OnCustomCompare = [](const QString&, const QString&, int&) { throw std::runtime_error("x"); };
    EXPECT_THROW(g.QSort(), std::runtime_error);
    EXPECT_EQ(Column(g, 0, 1), "b|a|c");
    EXPECT_FALSE(g.Updating());
}

} // namespace
