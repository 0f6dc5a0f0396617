// The grid file: exact bytes of saved grids, and how the reader takes old and odd files.
#include "ExtGridFile.h"
#include "GridFilesSupport.h"

#include <QBuffer>

using namespace GridFilesTest;

namespace {

// QBuffer needs a non-const array, hence the copy. The name "memory" is what an error would report
// as the file.
void LoadBytes(ExtGridData& grid, const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ExtGridFile::LoadFromDevice(grid, buffer, QStringLiteral("memory"));
}

// The account grid as the application keeps it: 12 columns, three of them hidden.
void FillAccounts(ExtGridData& grid) {
    // 12 columns by 2 rows with row 0 fixed for titles. Only the first eight columns get titles,
    // and the account row fills all twelve.
    Shape(grid, 12, 2, 0, 1);
    const int widths[12] = {20, 90, 80, 70, 120, 120, 150, 60, 40, 30, 30, 30};
    for (int c = 0; c < 12; ++c)
        grid.SetColWidths(c, widths[c]);
    const QStringList titles = {QString(),
                                QStringLiteral("Conta"),
                                QStringLiteral("Usuário"),
                                QStringLiteral("Senha"),
                                QStringLiteral("Servidor POP3"),
                                QStringLiteral("Servidor SMTP"),
                                QStringLiteral("E-mail"),
                                QStringLiteral("Origem")};
    for (int c = 0; c < titles.size(); ++c)
        grid.SetCells(c, 0, titles[c]);
    const QStringList account = {QStringLiteral("T"),
                                 QStringLiteral("Casa"),
                                 QStringLiteral("josé"),
                                 QStringLiteral("**********"),
                                 QStringLiteral("pop.exemplo.com.br"),
                                 QStringLiteral("smtp.exemplo.com.br"),
                                 QStringLiteral("jose@exemplo.com.br"),
                                 QStringLiteral("Usuário"),
                                 QStringLiteral("6B2F0E9A41"),
                                 QStringLiteral("T"),
                                 QStringLiteral("12"),
                                 QStringLiteral("N")};
    for (int c = 0; c < account.size(); ++c)
        grid.SetCells(c, 1, account[c]);
    // Hides columns 8 to 10, the three hidden columns the later saves are tested with.
    grid.HideColumns(8, 10);
}

} // namespace

TEST(GridFile, ExampleGridIsWrittenAndReadByteForByte) {
    ExtGridData grid;
    Shape(grid, 2, 2, 0, 0);
    grid.SetColWidths(0, 64);
    grid.SetColWidths(1, 120);
    grid.SetCells(0, 0, QStringLiteral("Name"));
    grid.SetCells(1, 0, QStringLiteral("Server"));
    grid.SetCells(0, 1, QStringLiteral("home"));
    // An empty golden file would make the comparison meaningless, so its absence stops the test
    // here.
    const QByteArray golden = ReadBytes(GoldenPath("example.grid"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(ExtGridFile::SaveToBytes(grid), golden);

    ExtGridData loaded;
    ExtGridFile::LoadFromFile(loaded, GoldenPath("example.grid"));
    EXPECT_EQ(loaded.ColCount(), 2);
    EXPECT_EQ(loaded.RowCount(), 2);
    EXPECT_EQ(loaded.ColWidths(0), 64);
    EXPECT_EQ(loaded.ColWidths(1), 120);
    EXPECT_EQ(AllCells(loaded), AllCells(grid));
}

TEST(GridFile, AccountGridIsSavedWithItsHiddenColumnsShown) {
    ExtGridData grid;
    FillAccounts(grid);
    TempFolder dir;
    const QString path = dir.path("QorContas.ini");
    // Shown and hidden again around the save. The golden file is what a save of all twelve shown
    // columns produces.
    grid.ShowHiddenColumns(8, 10); // as the application does around a save
    ExtGridFile::SaveToFile(grid, path);
    grid.HideColumns(8, 10);
    EXPECT_EQ(ReadBytes(path), ReadBytes(GoldenPath("accounts.grid")));
    // Byte 0xE1 must appear exactly twice: "Usuário" stands in the title of column 2 and in column
    // 7 of the account row.
    EXPECT_EQ(ReadBytes(path).count(char(0xE1)), 2); // "Usuário" in Windows-1252

    // Hidden columns come back as ordinary columns after the shown ones.
    ExtGridData loaded;
    ExtGridFile::LoadFromFile(loaded, path);
    EXPECT_EQ(loaded.ColCount(), 12);
    EXPECT_EQ(loaded.NumHiddenColumns(), 0);
    EXPECT_EQ(loaded.Cells(2, 0), QStringLiteral("Usuário"));
    EXPECT_EQ(loaded.Cells(8, 1), QStringLiteral("6B2F0E9A41"));
    EXPECT_EQ(loaded.ColWidths(6), 150);
    EXPECT_EQ(AllCells(loaded), AllCells(grid));
}

// Saved while still hidden, the size line still counts 12 columns and the hidden cells are
// written. The width line for column 11, past the shown count, carries the default 64 instead of
// the 30 set for it.
TEST(GridFile, HiddenColumnsSavedWhileHiddenKeepTheirCellsAndTheDefaultWidth) {
    ExtGridData grid;
    FillAccounts(grid);
    const QByteArray bytes = ExtGridFile::SaveToBytes(grid);
    EXPECT_TRUE(bytes.startsWith("12,2\r\n"));
    EXPECT_TRUE(bytes.contains("\r\ncw 11,64\r\n")) << bytes.constData(); // beyond ColCount
    EXPECT_TRUE(bytes.contains("\r\n8,1,6B2F0E9A41\r\n"));
    ExtGridData loaded;
    LoadBytes(loaded, bytes);
    // Column 10 was hidden at the save, yet its cell comes back.
    EXPECT_EQ(loaded.Cells(10, 1), QStringLiteral("12"));
}

// Multilinecells is set so the breaks are written in their file form; the bytes must match the
// golden file.
TEST(GridFile, LineBreaksAndControlCharactersHaveTheirFileForm) {
    ExtGridData grid;
    Shape(grid, 3, 2, 0, 0);
    grid.Multilinecells = true;
    grid.SetCells(0, 0, QStringLiteral("Linha 1\r\nLinha 2"));
    grid.SetCells(1, 0, QStringLiteral("a\nb"));
    grid.SetCells(2, 0, QStringLiteral("tab\there"));
    grid.SetCells(0, 1, QStringLiteral("x\x1Ay"));
    grid.SetCells(1, 1, QStringLiteral("back\bspace"));
    grid.SetCells(2, 1, QStringLiteral("t\tab\r\nc\rd"));
    EXPECT_EQ(ExtGridFile::SaveToBytes(grid), ReadBytes(GoldenPath("linebreaks.grid")));

    ExtGridData multi;
    multi.Multilinecells = true;
    ExtGridFile::LoadFromFile(multi, GoldenPath("linebreaks.grid"));
    // Loading with Multilinecells restores the CR LF break, the bare LF and the 0x1A byte. A
    // backspace comes back as a space, and the lone CR in "c\rd" comes back as CR LF.
    EXPECT_EQ(multi.Cells(0, 0), QStringLiteral("Linha 1\r\nLinha 2"));
    EXPECT_EQ(multi.Cells(1, 0), QStringLiteral("a\nb"));
    EXPECT_EQ(multi.Cells(2, 0), QStringLiteral("tab\there"));
    EXPECT_EQ(multi.Cells(0, 1), QStringLiteral("x\x1Ay"));
    EXPECT_EQ(multi.Cells(1, 1), QStringLiteral("back space"));
    EXPECT_EQ(multi.Cells(2, 1), QStringLiteral("t ab\r\nc\r\nd"));

    ExtGridData single; // without multi-line cells only the first line is kept
    ExtGridFile::LoadFromFile(single, GoldenPath("linebreaks.grid"));
    // Without Multilinecells only the text before the first line break is kept ("Linha 1", "t
    // ab"). A bare LF is not such a break here, so "a\nb" stays whole.
    EXPECT_EQ(single.Cells(0, 0), QStringLiteral("Linha 1"));
    EXPECT_EQ(single.Cells(1, 0), QStringLiteral("a\nb"));
    EXPECT_EQ(single.Cells(2, 1), QStringLiteral("t ab"));
}

TEST(GridFile, EndOfFileMarkCountsOnlyAsTheLastByte) {
    ExtGridData grid;
    ExtGridFile::LoadFromFile(grid, GoldenPath("eofmark.grid"));
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 2);
    // The 0x1A byte inside the golden file stays part of the cell text, and reading goes on to
    // "end" in row 1.
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("a\x1A"
                                               "b"));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("end"));
}

TEST(GridFile, LinesEndAtCrAloneOrCrLf) {
    ExtGridData grid;
    // A grid-file line ends at a lone CR or at CR LF. A bare LF stays in the text, so "b\n c" is
    // one cell.
    LoadBytes(grid, QByteArray("2,2\r0,0,a\r\n1,0,b\n c\r0,1,d"));
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("b\n c"));
    EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("d"));
}

TEST(GridFile, WithoutFixedCellsTheFormatStartsAtTheFixedCounts) {
    ExtGridData grid;
    Shape(grid, 3, 3, 1, 1);
    grid.IncludeFixedCells = false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetCells(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    // Without fixed cells the size line counts only the non-fixed part (2,2), width lines still
    // cover all three columns, and cells keep their real coordinates starting at 1,1. The fixed
    // cell 0,0 is not written.
    const QByteArray bytes = ExtGridFile::SaveToBytes(grid);
    EXPECT_TRUE(bytes.startsWith("2,2\r\ncw 0,64\r\ncw 1,64\r\ncw 2,64\r\n1,1,11\r\n"))
        << bytes.data();
    EXPECT_FALSE(bytes.contains("0,0,00"));

    ExtGridData loaded;
    loaded.IncludeFixedCells = false;
    Shape(loaded, 2, 2, 1, 1);
    // Reading into a grid with one fixed column and row adds the fixed counts back: size 2,2 gives
    // 3 by 3. Cell 1,0 lies in the fixed row, which the file never touched.
    LoadBytes(loaded, bytes);
    EXPECT_EQ(loaded.ColCount(), 3);
    EXPECT_EQ(loaded.RowCount(), 3);
    EXPECT_EQ(loaded.Cells(2, 2), QStringLiteral("22"));
    EXPECT_EQ(loaded.Cells(1, 0), QString());
}

TEST(GridFile, EmptySizeLineKeepsTheCountsAndReadsTheCells) {
    ExtGridData grid;
    Shape(grid, 4, 3, 0, 0);
    grid.SetCells(3, 2, QStringLiteral("kept"));
    // An empty size line changes neither count, and the cell and width lines after it still apply.
    // The cell at 3,2 survives because the reader clears nothing.
    LoadBytes(grid, QByteArray("\r\n1,1,x\r\ncw 2,99\r\n"));
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("x"));
    EXPECT_EQ(grid.Cells(3, 2), QStringLiteral("kept")); // the reader clears nothing
    EXPECT_EQ(grid.ColWidths(2), 99);

    ExtGridData untouched; // an empty file changes nothing
    Shape(untouched, 4, 3, 0, 0);
    LoadBytes(untouched, QByteArray());
    // Neither an empty file nor one holding only the 0x1A mark may change the shape.
    LoadBytes(untouched, QByteArray("\x1a"));
    EXPECT_EQ(untouched.ColCount(), 4);
    EXPECT_EQ(untouched.RowCount(), 3);
}

TEST(GridFile, MalformedAndOutOfRangeLinesAreSkipped) {
    ExtGridData grid;
    Shape(grid, 3, 3, 0, 0);
    grid.SetCells(0, 0, QStringLiteral("title"));
    const char* lines[] = {
        "",                     // an empty line would otherwise clear cell 0,0
        "no comma at all",      // and so would a line without numbers
        "x,0,text",             // column not a number
        "0,y,text",             // row not a number
        "0,0",                  // no text separator
        "1x,0,text",            // junk after the column
        "-1,0,neg",             // outside the grid
        "3,0,right",            // beyond the last column
        "0,3,below",            // beyond the last row
        "99999999999999,0,big", // beyond any integer
        "cw",                   // width lines: malformed,
        "cw 7,50",              // beyond the columns,
        "cw 1,-5",              // negative
        "cwx,5",
    };
    // The size line matches the grid, so only the bad lines below could change anything.
    QByteArray bytes("3,3\r\n");
    for (const char* line : lines)
        bytes += QByteArray(line) + "\r\n";
    bytes += "2,2,good\r\n";
    LoadBytes(grid, bytes);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("title"));
    EXPECT_EQ(grid.Cells(2, 2), QStringLiteral("good"));
    // The width of column 1 is still the default 64, so "cw 1,-5" was skipped.
    EXPECT_EQ(grid.ColWidths(1), 64);
    EXPECT_EQ(grid.RealColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 3);
}

TEST(GridFile, CommasInTheTextNeedNoEscape) {
    ExtGridData grid;
    // The text is everything after the second comma, commas included. Blanks around a number make
    // the line malformed, so " 0 ,0, lead" is skipped and cell 0,0 stays empty.
    LoadBytes(grid, QByteArray("2,1\r\n1,0,a,b,,c\r\n 0 ,0, lead\r\n"));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("a,b,,c"));
    EXPECT_EQ(grid.Cells(0, 0), QString()); // blanks after a number make the line malformed
}

TEST(GridFile, SizeLinesOutsideTheLimitsAreRefusedAndLeaveTheGrid) {
    // The refused size lines are: over 10000 columns, over 1000000 rows, integer overflow, no
    // numbers, one number, and trailing junk. Each must throw before the grid changes, so cell 0,0
    // is never written.
    const char* sizeLines[] = {"10001,1", "1,1000001", "99999999999999,1", "x,y", "5", "5,5 junk"};
    for (const char* sizeLine : sizeLines) {
        ExtGridData grid;
        Shape(grid, 3, 4, 1, 1);
        grid.SetCells(1, 1, QStringLiteral("keep"));
        EXPECT_THROW(LoadBytes(grid, QByteArray(sizeLine) + "\r\n0,0,x\r\n"), EExtGridError)
            << sizeLine;
        EXPECT_EQ(grid.ColCount(), 3) << sizeLine;
        EXPECT_EQ(grid.RowCount(), 4) << sizeLine;
        EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("keep")) << sizeLine;
        EXPECT_EQ(grid.Cells(0, 0), QString()) << sizeLine;
    }
    // Exactly 10000 columns is accepted, and its last column is 9999.
    ExtGridData big; // the limits themselves are allowed
    LoadBytes(big, QByteArray("10000,2\r\n9999,1,last\r\n"));
    EXPECT_EQ(big.ColCount(), 10000);
    EXPECT_EQ(big.Cells(9999, 1), QStringLiteral("last"));
}

TEST(GridFile, SizeLineCountsBelowOneBecomeOne) {
    ExtGridData grid;
    Shape(grid, 3, 3, 1, 1);
    // A column count of 0 and a row count of -4 both become 1. The fixed columns drop from 1 to 0,
    // so the single cell can be loaded.
    LoadBytes(grid, QByteArray("0,-4\r\n0,0,only\r\n"));
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("only"));
}

TEST(GridFile, ProgressIsReportedOnlyWhenItChanges) {
    ExtGridData grid;
    Shape(grid, 2, 3, 0, 0);
    grid.SetCells(0, 0, QStringLiteral("a"));
    grid.SetCells(0, 1, QStringLiteral("b"));
    grid.SetCells(1, 1, QStringLiteral("c"));
    std::vector<int> saved;
    const QByteArray bytes = ExtGridFile::SaveToBytes(grid, [&](int p) { saved.push_back(p); });
    // On saving there is one report per row, matching row over RowCount - 1: 0/2, 1/2 and 2/2 give
    // 0, 50 and 100.
    EXPECT_EQ(saved, (std::vector<int>{0, 50, 100}));

    std::vector<int> loaded; // one report per cell line, repeats left out
    ExtGridData other;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ExtGridFile::LoadFromDevice(other, buffer, QString(), [&](int p) { loaded.push_back(p); });
    EXPECT_EQ(loaded, (std::vector<int>{0, 50}));

    ExtGridData oneRow; // a one-row grid reports 100 and never divides by zero
    Shape(oneRow, 1, 1, 0, 0);
    oneRow.SetCells(0, 0, QStringLiteral("x"));
    std::vector<int> single;
    ExtGridFile::SaveToBytes(oneRow, [&](int p) { single.push_back(p); });
    EXPECT_EQ(single, std::vector<int>{100});
}

TEST(GridFile, PercentagesRoundHalfToEven) {
    // Exact halves go to the even neighbour: 12.5 becomes 12 and 37.5 becomes 38. A zero
    // denominator or a numerator past the denominator gives 100.
    EXPECT_EQ(ExtGridFile::RoundedPercent(1, 8), 12); // 12.5
    EXPECT_EQ(ExtGridFile::RoundedPercent(3, 8), 38); // 37.5
    EXPECT_EQ(ExtGridFile::RoundedPercent(1, 3), 33);
    EXPECT_EQ(ExtGridFile::RoundedPercent(2, 3), 67);
    EXPECT_EQ(ExtGridFile::RoundedPercent(5, 0), 100);
    EXPECT_EQ(ExtGridFile::RoundedPercent(9, 4), 100);
}

TEST(GridFile, LinesLongerThanAReadBlockAreWhole) {
    QByteArray bytes("Linha um\r\n");
    bytes += QByteArray(100, 'x') + "\r" + "\n" + "\r\n" + QByteArray(37, 'y');
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // A 16-byte read block makes the 100-byte line span several blocks, which must still come back
    // as one line.
    ExtGridFile::LineReader reader(buffer, 16);
    QByteArrayView line;
    std::vector<QByteArray> lines;
    while (reader.next(line))
        lines.push_back(line.toByteArray());
    // "\r"+"\n" forms one CR LF, and the following CR LF gives an empty line. The 37 trailing
    // bytes without a line end still count as a line, and no line keeps its line end.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], QByteArray("Linha um"));
    EXPECT_EQ(lines[1], QByteArray(100, 'x'));
    EXPECT_EQ(lines[2], QByteArray());
    EXPECT_EQ(lines[3], QByteArray(37, 'y'));
}
