// CSV: exact bytes of written rows, how fields are read, delimiter detection and append.
#include "ExtGridCsv.h"
#include "GridFilesSupport.h"

#include <QBuffer>

using namespace GridFilesTest;

namespace {

// Feeds bytes to the CSV reader through an in-memory device. The append flag is passed on
// unchanged: false makes the file's lines the grid's rows, and true adds them after the present
// rows.
void ReadBytes(ExtGridData& grid, const QByteArray& bytes, bool append = false) {
    // QBuffer needs a non-const QByteArray to point at, so the caller's const bytes are copied
    // first.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    // ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes on
    // after a failed open.
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ExtGridCsv::ReadCSVFromDevice(grid, buffer, QStringLiteral("memory"), append);
}

// Returns the first cols cells of one row in column order, so a whole row can be checked with one
// EXPECT_EQ.
QStringList RowOf(const ExtGridData& grid, int row, int cols) {
    QStringList out;
    for (int c = 0; c < cols; ++c)
        out << grid.Cells(c, row);
    return out;
}

// The filter-log-like grid of the golden CSV: one fixed row of titles left out on writing.
void FillLog(ExtGridData& grid) {
    // Five columns by three rows with one fixed row. With IncludeFixedCells false, the title in
    // row 0 is left out of the file and only rows 1 and 2 reach it.
    Shape(grid, 5, 3, 0, 1);
    grid.Delimiter = u';';
    grid.IncludeFixedCells = false;
    grid.SetCells(0, 0, QStringLiteral("title row, not written"));
    // The first row holds plain values and an empty last cell. The second holds cells that need
    // quoting: an embedded delimiter, embedded quotes, a leading quote, a CR LF break, and both a
    // quote and a delimiter.
    const QStringList first = {QStringLiteral("45123"), QStringLiteral("0,5"), QStringLiteral("0"),
                               QStringLiteral("fulano@spam.com"), QString()};
    const QStringList second = {QStringLiteral("a;b"), QStringLiteral("diz \"oi\""),
                                QStringLiteral("\"começa"), QStringLiteral("Linha 1\r\nLinha 2"),
                                QStringLiteral("q\"x;y")};
    for (int c = 0; c < 5; ++c) {
        grid.SetCells(c, 1, first[c]);
        grid.SetCells(c, 2, second[c]);
    }
}

} // namespace

// Writes through a real file so the exact bytes can be compared with the golden file, then reads
// the golden file back into a second grid.
TEST(GridCsv, LogGridIsWrittenAndReadByteForByte) {
    ExtGridData grid;
    FillLog(grid);
    TempFolder dir;
    const QString path = dir.path("Filter.log");
    ExtGridCsv::SaveToCSV(grid, path);
    EXPECT_EQ(GridFilesTest::ReadBytes(path),
              GridFilesTest::ReadBytes(GoldenPath("filterlog.csv")));

    ExtGridData loaded;
    loaded.Delimiter = u';';
    loaded.IncludeFixedCells = false;
    // The grid starts at 2 by 2, so the read must grow it to 5 columns. The file's two lines are
    // placed after the one fixed row, which gives RowCount 3.
    Shape(loaded, 2, 2, 0, 1);
    ExtGridCsv::LoadFromCSV(loaded, GoldenPath("filterlog.csv"));
    EXPECT_EQ(loaded.RowCount(), 3);
    EXPECT_EQ(loaded.ColCount(), 5);
    // Row 0 is left out because the title was never written, so only rows 1 and 2 can make the
    // round trip.
    for (int r = 1; r < 3; ++r)
        EXPECT_EQ(RowOf(loaded, r, 5), RowOf(grid, r, 5)) << r;
}

// With no Delimiter set, a comma is written. A CR LF break and a lone CR both come out as a bare
// LF inside a quoted field, and the record still ends in CR LF.
TEST(GridCsv, MultiLineCellsAreQuotedWhateverMultilinecellsSays) {
    for (bool multi : {false, true}) {
        ExtGridData grid;
        Shape(grid, 2, 1, 0, 0);
        grid.Multilinecells = multi;
        grid.SetCells(0, 0, QStringLiteral("um\r\ndois"));
        grid.SetCells(1, 0, QStringLiteral("lone\rcr"));
        EXPECT_EQ(ExtGridCsv::SaveToCSVBytes(grid), QByteArray("\"um\ndois\",\"lone\ncr\"\r\n"));
    }
}

// Each case line is followed by a "next" line. Checking that "next" lands in row 1 and that there
// are exactly two rows shows that no field ran over into the following line.
TEST(GridCsv, FieldsAreReadFromEachLine) {
    struct Case {
        const char* line;
        QStringList fields;
    };
    // Doubled quotes are undone only inside a quoted field. Text after a closing quote is dropped
    // in a middle field but kept with the quote in the last field. An unclosed quote ends at the
    // next delimiter. A bare LF, quoted or not, stays in the field and comes back as CR LF.
    const Case cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"\"a;b\";c", {"a;b", "c"}},
        {"\"\";x", {"", "x"}},
        {"x;\"\"", {"x", ""}},
        {"\"q\"\"x;y\"", {"q\"x;y"}},
        {"\"ends in quote\"\"\";z", {"ends in quote\"", "z"}},   // middle field
        {"z;\"ends in quote\"\"\"", {"z", "ends in quote\""}},   // last field
        {"say \"hi\";say \"hi\"", {"say \"hi\"", "say \"hi\""}}, // unquoted, kept as written
        {"x\"\"y;x\"\"y", {"x\"\"y", "x\"\"y"}},                 // no quotes to undo
        {"\"um\ndois\";tr\nes", {"um\r\ndois", "tr\r\nes"}},     // LF comes back as CR LF
        {"\"ab\"junk;z", {"ab", "z"}},                           // junk after the closing mark
        {"\"abc;def", {"abc", "def"}},                           // no closing mark
        {"a;\"ab\"cd", {"a", "ab\"cd"}},                         // last field with junk
        {"a;", {"a"}},                                           // no field after the end
        {";;", {"", ""}},
        {"^", {"^"}},
    };
    for (const Case& c : cases) {
        ExtGridData grid;
        Shape(grid, 1, 1, 0, 0);
        grid.Delimiter = u';';
        ReadBytes(grid, QByteArray(c.line) + "\r\nnext\r\n");
        EXPECT_EQ(RowOf(grid, 0, int(c.fields.size())), c.fields) << c.line;
        // The cell just past the expected fields must stay empty, so no extra field was made, for
        // example after a trailing delimiter.
        EXPECT_EQ(grid.Cells(int(c.fields.size()), 0), QString()) << c.line;
        EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("next")) << c.line;
        EXPECT_EQ(grid.RowCount(), 2) << c.line;
    }
}

TEST(GridCsv, AnEmptyLineWritesNoCell) {
    ExtGridData grid;
    Shape(grid, 2, 3, 0, 0);
    grid.SetCells(0, 1, QStringLiteral("old"));
    grid.Delimiter = u';';
    // The empty middle line still takes row 1, since "c" lands in row 2, but it sets no cell
    // there.
    ReadBytes(grid, QByteArray("a;b\r\n\r\nc\r\n"));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("old"));
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("c"));
}

TEST(GridCsv, TheDelimiterIsChosenFromTheFirstTwoLines) {
    struct Case {
        const char* file;
        QStringList firstRow;
    };
    const Case cases[] = {
        {"a;b;c\r\nd;e;f\r\n", {"a", "b", "c"}},
        {"a,b;c\r\nd,e;f\r\n", {"a", "b;c"}}, // equal counts: the first candidate wins
        {"a|b\r\nc|d\r\n", {"a", "b"}},
        {"a\tb#c\r\nd\te#f#g\r\n", {"a", "b#c"}}, // "#" counts differ, TAB agrees
        {"a;b;c\r\n", {"a;b;c"}},                 // one line: nothing is split
        {"a;b\r\nc;d;e\r\n", {"a;b"}},            // the lines disagree
        {"a;;b;c\r\nd;e;;f\r\n", {"a", "", "b", "c"}},
    };
    for (const Case& c : cases) {
        ExtGridData grid;
        Shape(grid, 1, 1, 0, 0);
        ReadBytes(grid, QByteArray(c.file));
        EXPECT_EQ(RowOf(grid, 0, int(c.firstRow.size())), c.firstRow) << c.file;
        // The chosen delimiter serves this read only; the grid's own setting stays 0.
        EXPECT_EQ(grid.Delimiter, QChar(0)) << c.file; // a chosen delimiter is not kept
    }
}

// One fixed column and one fixed row, yet "10" lands at column 5 of row 4. So the five lines fill
// rows 0 to 4, and the widest line sets 6 columns.
TEST(GridCsv, TheRowCountBecomesTheFilesAndColumnsOnlyGrow) {
    ExtGridData grid;
    Shape(grid, 3, 20, 1, 1);
    grid.Delimiter = u',';
    ReadBytes(grid, QByteArray("1\r\n2\r\n3\r\n4\r\n5,6,7,8,9,10\r\n"));
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.Cells(5, 4), QStringLiteral("10"));

    // A one-line file brings RowCount down to 1, but ColCount stays at 6: columns never shrink on
    // a read.
    ReadBytes(grid, QByteArray("x\r\n"));
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.ColCount(), 6);
}

// Three present rows plus two appended lines give 5 rows. The new lines start at row 3, directly
// after "last" in row 2, which stays as it was.
TEST(GridCsv, AppendReadingAddsRowsAfterThePresentOnes) {
    ExtGridData grid;
    Shape(grid, 2, 3, 0, 1);
    grid.IncludeFixedCells = false;
    grid.Delimiter = u';';
    grid.SetCells(0, 2, QStringLiteral("last"));
    ReadBytes(grid, QByteArray("a;b\r\nc;d\r\n"), true);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("last"));
    EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("a"));
    EXPECT_EQ(grid.Cells(1, 4), QStringLiteral("d"));
}

// Appending writes one CR LF record per row. A missing file is created. A file without a final
// line end first gets CR LF. A trailing 0x1A byte, with or without a line end before it, is
// removed before the new row goes in.
TEST(GridCsv, AppendWritingAddsRowsAndStartsTheirOwnLine) {
    ExtGridData grid;
    Shape(grid, 2, 1, 0, 0);
    grid.Delimiter = u';';
    grid.SetCells(0, 0, QStringLiteral("n"));
    grid.SetCells(1, 0, QStringLiteral("ç"));
    TempFolder dir;
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"missing", QByteArray(), QByteArray("n;\xe7\r\n")},
        {"whole", QByteArray("a;b\r\n"), QByteArray("a;b\r\nn;\xe7\r\n")},
        {"unended", QByteArray("a;b"), QByteArray("a;b\r\nn;\xe7\r\n")},
        {"eofmark", QByteArray("a;b\r\n\x1a"), QByteArray("a;b\r\nn;\xe7\r\n")},
        {"unended-eofmark", QByteArray("a;b\x1a"), QByteArray("a;b\r\nn;\xe7\r\n")},
    };
    for (const Case& c : cases) {
        const QString path = dir.path(c.name);
        // A null "before" means the file is never created, so the missing case tests an append to
        // a path that does not exist.
        if (!c.before.isNull()) {
            ASSERT_TRUE(WriteBytes(path, c.before));
        }
        ExtGridCsv::WriteCSV(grid, path, true);
        EXPECT_EQ(GridFilesTest::ReadBytes(path), c.after) << c.name;
    }
    // Two appends to the same new file must give two whole records, one after the other.
    const QString twice = dir.path("twice");
    ExtGridCsv::WriteCSV(grid, twice, true);
    ExtGridCsv::WriteCSV(grid, twice, true);
    EXPECT_EQ(GridFilesTest::ReadBytes(twice), QByteArray("n;\xe7\r\nn;\xe7\r\n"));
}

// In tilde mode an empty cell is written as "^" and a CR LF break as "~", both without quotes. A
// delimiter or a quote still forces quoting, with inner quotes doubled.
TEST(GridCsv, TildeModeWritesBlanksAndBreaksWithoutQuotes) {
    ExtGridData grid;
    Shape(grid, 4, 1, 0, 0);
    grid.CSVTildeMode = true;
    grid.Delimiter = u';';
    grid.SetCells(1, 0, QStringLiteral("um\r\ndois"));
    grid.SetCells(2, 0, QStringLiteral("a;b"));
    grid.SetCells(3, 0, QStringLiteral("\"x"));
    const QByteArray bytes = ExtGridCsv::SaveToCSVBytes(grid);
    EXPECT_EQ(bytes, QByteArray("^;um~dois;\"a;b\";\"\"\"x\"\r\n"));

    ExtGridData loaded;
    loaded.CSVTildeMode = true;
    loaded.Delimiter = u';';
    ReadBytes(loaded, bytes);
    // On reading, "~" turns back into CR LF, while "^" stays the text "^" instead of the empty
    // cell that was written.
    EXPECT_EQ(RowOf(loaded, 0, 4), (QStringList{"^", "um\r\ndois", "a;b", "\"x"}));
}

// With OemConvert, cells are written in the OEM code page and read back through it, so the text
// makes the full round trip.
TEST(GridCsv, OemTextIsConvertedBothWays) {
    ExtGridData grid;
    Shape(grid, 2, 1, 0, 0);
    grid.OemConvert = true;
    grid.SetCells(0, 0, QStringLiteral("Usuário"));
    grid.SetCells(1, 0, QStringLiteral("ação"));
    const QByteArray bytes = ExtGridCsv::SaveToCSVBytes(grid);
    EXPECT_EQ(bytes, QByteArray("Usu\xa0rio,a\x87\xc6o\r\n")); // code page 850

    ExtGridData loaded;
    loaded.OemConvert = true;
    loaded.Delimiter = u',';
    ReadBytes(loaded, bytes);
    EXPECT_EQ(RowOf(loaded, 0, 2), (QStringList{"Usuário", "ação"}));
}

TEST(GridCsv, HiddenColumnsAreWrittenOnlyWhenIncluded) {
    ExtGridData grid;
    Shape(grid, 3, 1, 0, 0);
    grid.SetCells(0, 0, QStringLiteral("a"));
    grid.SetCells(1, 0, QStringLiteral("hidden"));
    grid.SetCells(2, 0, QStringLiteral("c"));
    grid.HideColumn(1);
    // A hidden column is skipped on writing unless IncludeHiddenColumns is set.
    EXPECT_EQ(ExtGridCsv::SaveToCSVBytes(grid), QByteArray("a,c\r\n"));
    grid.IncludeHiddenColumns = true;
    EXPECT_EQ(ExtGridCsv::SaveToCSVBytes(grid), QByteArray("a,hidden,c\r\n"));
}

TEST(GridCsv, EndOfFileMarkCountsOnlyAsTheLastByte) {
    ExtGridData grid;
    Shape(grid, 1, 1, 0, 0);
    grid.Delimiter = u';';
    // A 0x1A byte in the middle stays in the cell as a character. Only as the very last byte is it
    // dropped, so the last row reads "d" and there are two rows.
    ReadBytes(grid, QByteArray("a\x1a"
                               "b;c\r\nd\x1a"));
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("a\x1a"
                                               "b"));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("d"));
}

// Progress is the rounded percentage of lines read: 1/3 gives 33, 2/3 gives 67 and 3/3 gives 100,
// one report per line.
TEST(GridCsv, ProgressCountsLines) {
    ExtGridData grid;
    std::vector<int> seen;
    QByteArray bytes("a\r\nb\r\nc\r\n");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ExtGridCsv::ReadCSVFromDevice(grid, buffer, QString(), false,
                                  [&](int p) { seen.push_back(p); });
    EXPECT_EQ(seen, (std::vector<int>{33, 67, 100}));
}
