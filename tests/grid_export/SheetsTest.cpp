// Workbooks: ours read back by openpyxl, openpyxl's and xlwt's read by us, and workbooks that
// must be refused without touching the grid.
#include "ExportTestSupport.h"
#include "ExtGridSheetReader.h"
#include "ExtGridXlsx.h"
#include "GridColor.h"
#include "Peers.h"
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The tests below skip when either module cannot be imported.
bool HaveWorkbookPython() {
    return ExportTest::PythonHas({QStringLiteral("openpyxl"), QStringLiteral("xlwt")});
}

// Searches the script's "cells" array by A1-style reference. It returns an empty object when no
// cell matches, which the E2 and E3 checks rely on.
QJsonObject CellAt(const QJsonObject& doc, const QString& ref) {
    for (const QJsonValue& v : doc[QStringLiteral("cells")].toArray())
        if (v.toObject()[QStringLiteral("ref")].toString() == ref)
            return v.toObject();
    return {};
}

// Builds a workbook of the named kind at dir/kind+suffix. A script failure is recorded as a test
// failure, but the path is still returned so the caller goes on and fails on the file itself.
QString MakeWorkbook(const QTemporaryDir& dir, const QString& kind, const QString& suffix) {
    const QString path = dir.filePath(kind + suffix);
    QByteArray out;
    QString error;
    if (!ExportTest::RunScript(QStringLiteral("make_workbook.py"), {kind, path}, out, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

TEST(XlsxExport, OpenpyxlReadsValuesTypesWidthsAndLooks) {
    if (!HaveWorkbookPython())
        QOR_SKIP_UNLESS_REQUIRED("python3-openpyxl or python3-xlwt is not installed");
    QTemporaryDir dir;
    ExtGridData grid;
    grid.SetColCount(6);
    grid.SetRowCount(3);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    const QStringList header = {"Text", "Int", "Float", "Zeros", "Hidden", "Password"};
    for (int c = 0; c < 6; ++c)
        grid.SetCells(c, 0, header[c]);
    grid.SetRowTexts(1, {"Ação\r\nsegunda", "42", "-2.5", "007", "hidden", "secret"});
    // These texts only look like a formula or numbers and must stay strings: a leading "=", 20
    // digits, and a trailing zero.
    grid.SetRowTexts(2, {"=not a formula", "12345678901234567890", "1.50", "0", "x", "y"});
    // Column 0 is given a width of 145, which must read back as about 20 in the workbook's width
    // unit (checked at the end).
    grid.SetColWidths(0, 145);
    // The hidden column is left out entirely, so "Password" moves from column F to column E.
    grid.HideColumn(4);
    // Only the data rows are passwords, so the header text "Password" is still written.
    grid.OnIsPasswordCell = [](int col, int row, bool& isPassword) {
        isPassword = col == 5 && row > 0;
    };
    // The callback takes (row, col), so row 1, column 1 is cell B2, the "42" cell.
    grid.OnGetCellColor = [](int row, int col, TGridDrawState, TColor& brush, QFont&,
                             TColor& fontColor) {
        if (row == 1 && col == 1) {
            brush = clYellow;
            fontColor = clRed;
        }
    };
    // A ".xls" name is saved as ".xlsx"; the path returned is the file actually written.
    const QString written =
        ExtGridXlsx::SaveToXLS(grid, dir.filePath(QStringLiteral("log.xls")), "Log");
    EXPECT_EQ(written, dir.filePath(QStringLiteral("log.xlsx")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("log.xls"))));
    // Hidden files count too, so no temporary file may be left next to the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no leftovers

    const QJsonObject doc =
        ExportTest::ScriptJson(QStringLiteral("xlsx_cells.py"), {written}).object();
    // ScriptJson reports a failed script as an object whose "error" holds its standard error.
    ASSERT_FALSE(doc.contains(QStringLiteral("error")))
        << doc[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(doc[QStringLiteral("title")].toString(), QStringLiteral("Log"));
    struct Expect {
        const char* ref;
        QJsonValue value;
        const char* type;
    };
    // "007" and "1.50" stay strings while "0" becomes an int, following IsNumberText; the CRLF
    // inside a cell comes back as LF.
    const std::vector<Expect> expects = {
        {"A1", "Text", "str"},
        {"A2", "Ação\nsegunda", "str"},
        {"B2", 42, "int"},
        {"C2", -2.5, "float"},
        {"D2", "007", "str"},
        {"A3", "=not a formula", "str"},
        {"B3", "12345678901234567890", "str"},
        {"C3", "1.50", "str"},
        {"D3", 0, "int"},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.ref);
        const QJsonObject c = CellAt(doc, QString::fromLatin1(e.ref));
        EXPECT_EQ(c[QStringLiteral("value")], e.value);
        EXPECT_EQ(c[QStringLiteral("type")].toString(), QString::fromLatin1(e.type));
    }
    // The hidden column is not written: the password column comes fifth, and stays empty.
    EXPECT_EQ(CellAt(doc, QStringLiteral("E1"))[QStringLiteral("value")].toString(), "Password");
    EXPECT_TRUE(CellAt(doc, QStringLiteral("E2")).isEmpty());
    EXPECT_TRUE(CellAt(doc, QStringLiteral("E3")).isEmpty());
    EXPECT_TRUE(CellAt(doc, QStringLiteral("A1"))[QStringLiteral("bold")].toBool());
    EXPECT_EQ(CellAt(doc, QStringLiteral("B2"))[QStringLiteral("fill")].toString(),
              QStringLiteral("FFFFFF00"));
    EXPECT_EQ(CellAt(doc, QStringLiteral("B2"))[QStringLiteral("color")].toString(),
              QStringLiteral("FFFF0000"));
    EXPECT_NEAR(doc[QStringLiteral("widths")].toObject()[QStringLiteral("A")].toDouble(), 20.0,
                1.0);
}

// A write that fails, before the workbook is begun or half way through it, says why and leaves
// the old workbook as it was and nothing beside it.
TEST(XlsxExport, FailedWriteKeepsTheOldWorkbook) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old workbook");
    old.close();
    ExtGridData grid;
    grid.SetColCount(2);
    grid.SetRowCount(3);
    grid.SetRowTexts(1, {"new", "42"});
    // Returns the error message, or "no error" when the save succeeds.
    const auto failure = [&](const QString& sheetName) {
        try {
            ExtGridXlsx::SaveToXLS(grid, path, sheetName);
        } catch (const EExtGridError& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    {
        QorTest::ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.error().isEmpty())
            QOR_SKIP_UNLESS_REQUIRED(readOnly.error().toStdString());
        // Here the failure comes only from the read-only folder; an empty sheet name is the
        // default name.
        EXPECT_EQ(failure({}), QStringLiteral("Cannot create file ") + path);
    }
    // Brackets are refused in a sheet name. This fails with the folder writable, so the check sits
    // outside the guard's scope.
    EXPECT_EQ(failure(QStringLiteral("bad[name]")),
              QStringLiteral("Invalid worksheet name bad[name]"));
    // A text too long for a cell in the last row: the rows before it are written by then.
    grid.SetCells(1, 2, QString(32768, u'x'));
    EXPECT_EQ(failure({}), QStringLiteral("Cell text too long for a worksheet: column 1, row 2"));
    // After all three failures the old bytes remain, and no other file sits beside them.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old workbook"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.xlsx"});
}

TEST(XlsxImport, WorkbooksOfOtherWritersAreRead) {
    if (!HaveWorkbookPython())
        QOR_SKIP_UNLESS_REQUIRED("python3-openpyxl or python3-xlwt is not installed");
    QTemporaryDir dir;
    for (const QString& kind : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = MakeWorkbook(dir, kind, QStringLiteral(".") + kind);
        ExtGridData grid;
        // Sets an old cell at column 4, row 4; loading resizes the grid to 4 columns by 5 rows, so
        // column 4 is gone.
        grid.SetCells(4, 4, "old");
        ExtGridSheets::LoadFromXLS(grid, path); // the active sheet (or the first of an .xls)
        // The .xls file's default is its first sheet, so the expected sheet is then asked for by
        // name.
        if (kind == QStringLiteral("xls")) {
            EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("not this one"));
            ExtGridSheets::LoadFromXLS(grid, path, QStringLiteral("Second"));
        }
        EXPECT_EQ(grid.ColCount(), 4);
        EXPECT_EQ(grid.RowCount(), 5);
        EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Name"));
        EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("Ação"));
        EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("42"));
        EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("tab\there"));
        EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("2.5"));
        EXPECT_EQ(grid.Cells(3, 4), QStringLiteral("far")); // D5 stays where it was
        // C5 is empty in the source, so it comes back empty.
        EXPECT_EQ(grid.Cells(2, 4), QString());
        // Loading a named sheet replaces what the previous load put in the grid.
        ExtGridSheets::LoadFromXLS(grid, path, QStringLiteral("First"));
        EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("not this one"));
        try {
            ExtGridSheets::LoadFromXLS(grid, path, QStringLiteral("Third"));
            ADD_FAILURE() << "no error";
        } catch (const EExtGridError& e) {
            // The message names the sheet that was asked for.
            EXPECT_EQ(e.Message(), QStringLiteral("Excel worksheet Third not found"));
        }
    }
}

// Needs no Python: our own writer and reader on their own.
TEST(XlsxImport, OwnWorkbookRoundTripsWithoutFixedCells) {
    QTemporaryDir dir;
    ExtGridData grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    // With IncludeFixedCells false, the fixed row 0 and column 0 are skipped on writing and left
    // alone on reading. So the "fixed" texts are never written and back keeps its title cell.
    grid.IncludeFixedCells = false;
    grid.SetRowTexts(1, {"fixed", "a\tb", "日本"});
    // Row 2 stays empty, and row 3 has an empty middle cell.
    grid.SetRowTexts(3, {"fixed", "", "last"});
    const QString path = ExtGridXlsx::SaveToXLS(grid, dir.filePath(QStringLiteral("r.xlsx")));
    ExtGridData back;
    back.IncludeFixedCells = false;
    back.SetCells(0, 0, "title kept");
    ExtGridSheets::LoadFromXLS(back, path);
    EXPECT_EQ(back.Cells(0, 0), QStringLiteral("title kept"));
    // The empty row 2 keeps its place, so "last" is still in row 3 and the grid has 4 rows.
    EXPECT_EQ(back.RowCount(), 4);
    EXPECT_EQ(back.Cells(1, 1), QStringLiteral("a\tb"));
    EXPECT_EQ(back.Cells(2, 1), QStringLiteral("日本"));
    EXPECT_EQ(back.Cells(2, 3), QStringLiteral("last"));
}

TEST(XlsxImport, HostileAndDamagedWorkbooksAreRefusedAndGridKept) {
    if (!HaveWorkbookPython())
        QOR_SKIP_UNLESS_REQUIRED("python3-openpyxl or python3-xlwt is not installed");
    QTemporaryDir dir;
    // A comma-separated text file given an .xlsx name.
    QFile text(dir.filePath(QStringLiteral("text.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Name,Count\r\n");
    text.close();
    struct Case {
        QString path;
        ExtGridSheets::ReadLimits limits;
        QString reason; // part of the message
        QString sheet = {};
    };
    ExtGridSheets::ReadLimits fewCells;
    // A limit of 3 cells is exceeded by the 4 by 5 sample workbooks.
    fewCells.maxCells = 3;
    // Each reason only has to appear somewhere in the message; the .xls case also names a sheet.
    const std::vector<Case> cases = {
        {MakeWorkbook(dir, "bomb", ".xlsx"), {}, "unpacks to more than"},
        {MakeWorkbook(dir, "entities", ".xlsx"), {}, "document type"},
        {MakeWorkbook(dir, "truncated", ".xlsx"), {}, "not a workbook"},
        {MakeWorkbook(dir, "garbage", ".xlsx"), {}, "not a workbook"},
        {MakeWorkbook(dir, "xlsx", ".xlsx"), fewCells, "more than 3 cells"},
        {MakeWorkbook(dir, "xls", ".xls"), fewCells, "more than 3 cells", "Second"},
        {text.fileName(), {}, "not a workbook"},
        // A string table that makes libfreexl read outside its buffers (as the locale has it):
        // its reader process dies or refuses, the program goes on.
        {ExportTest::Script(QStringLiteral("freexl-overflow.xls")), {}, "Cannot read workbook"},
        {dir.filePath(QStringLiteral("missing.xlsx")), {}, "Cannot open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ExtGridData grid;
        // Each case starts from a grid with "kept" at column 1, row 1. After the refused load,
        // both that cell and the row count must be unchanged.
        grid.SetCells(1, 1, "kept");
        const int rows = grid.RowCount();
        try {
            ExtGridSheets::LoadFromXLS(grid, c.path, c.sheet, c.limits);
            ADD_FAILURE() << "no error";
        } catch (const EExtGridError& e) {
            EXPECT_TRUE(e.Message().contains(c.reason)) << e.Message().toStdString();
        }
        EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("kept"));
        EXPECT_EQ(grid.RowCount(), rows);
    }
}

// Reading a missing file must throw and must not leave an override cursor behind.
TEST(XlsxImport, HourglassIsRestoredWhenReadingFails) {
    ExtGridData grid;
    EXPECT_THROW(ExtGridSheets::LoadFromXLS(grid, QStringLiteral("/nonexistent/x.xlsx")),
                 EExtGridError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(XlsxExport, ColumnLettersAndNumberTexts) {
    const std::vector<std::pair<int, const char*>> letters = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"}, {16384, "XFD"}};
    for (const auto& [n, s] : letters)
        EXPECT_EQ(ExtGridSheets::ColumnLetters(n), QString::fromLatin1(s));
    // Only plain decimal texts count as numbers. Refused are leading zeros, trailing zeros after
    // the point, a point at either end, negative zero, exponents, empty text, inner spaces, and
    // the 16-digit integer shown.
    const std::vector<std::pair<const char*, bool>> numbers = {
        {"0", true},    {"42", true},    {"-7", true},  {"3.25", true},
        {"007", false}, {"1.50", false}, {"1.", false}, {".5", false},
        {"-0", false},  {"1e5", false},  {"", false},   {"1234567890123456", false},
        {"12 3", false}};
    for (const auto& [text, number] : numbers) {
        // IsNumberText also gives the parsed value through this out-parameter; only the verdict is
        // checked here.
        double value = 0;
        EXPECT_EQ(ExtGridXlsx::IsNumberText(QString::fromLatin1(text), value), number) << text;
    }
}

} // namespace
